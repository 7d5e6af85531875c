/*
 * Reads CSV and other delimited text as a SpreadsheetReader with one sheet. openText finds the
 * encoding from a byte order mark, or by trying UTF-8 and then GB18030 on the first megabyte,
 * picks the delimiter from the first record, and calls selectSheet(0), which seeks past the mark
 * and resets the decoder and buffer. nextRow() parses records one character at a time from buf and
 * calls more() to decode further 1 MiB chunks. pos marks the next unread character, and more()
 * drops everything before it. A chunk that fails to decode keeps the lines before the bad bytes
 * and then ends the sheet with an error.
 */
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/spreadsheet_formats.h"

namespace platform {

namespace {

constexpr qint64 kChunk = 1 << 20;

const QString kUnknownEncoding = QStringLiteral(
    "文件的文字编码无法识别（既不是 UTF-8，也不是 GBK/GB18030），请用表格软件另存为 UTF-8 编码的 "
    "CSV 后再导入");

// Shop exports write long numbers as ="0123456789012345678" so that a
// spreadsheet keeps every digit; the clerk sees the digits.
QString shownText(QString s) {
    // Only a field that begins with =" and ends with " is changed: ="0123" gives 0123, and doubled
    // quotes inside become single ones.
    if (s.size() >= 3 && s.startsWith(QLatin1String("=\"")) && s.endsWith(u'"')) {
        s = s.mid(2, s.size() - 3);
        s.replace(QLatin1String("\"\""), QLatin1String("\""));
    }
    return s;
}

class TextTableReader : public SpreadsheetReader {
  public:
    QFile file;
    QStringDecoder::Encoding encoding = QStringDecoder::Utf8;
    // When set, makeDecoder ignores encoding and decodes as GB18030.
    bool gb18030 = false;
    // Bytes of the byte order mark, skipped by each selectSheet().
    qint64 bomSize = 0;
    QChar delimiter = u',';
    QStringDecoder decoder;
    QString buf;
    qsizetype pos = 0;
    bool eof = false;
    // Set by more() when a chunk failed to decode; endOfText() turns it into the error once the
    // kept text is used up.
    bool badEncoding = false;
    // Records read so far, blank ones included, so row->number counts records and not physical
    // lines.
    int record = 0;

    QStringList sheetNames() const override {
        return {QFileInfo(file.fileName()).completeBaseName()};
    }
    // An empty file reports 1.0.
    double progress() const override {
        return file.size() > 0 ? double(file.pos()) / double(file.size()) : 1.0;
    }

    QStringDecoder makeDecoder() const {
        return gb18030 ? QStringDecoder("GB18030") : QStringDecoder(encoding);
    }

    bool selectSheet(int index) override {
        clearError();
        // Only index 0 exists.
        if (index != 0) return fail(QStringLiteral("没有这个工作表"));
        file.seek(bomSize);
        decoder = makeDecoder();
        buf.clear();
        pos = 0;
        eof = false;
        badEncoding = false;
        record = 0;
        return true;
    }

    // Makes at least one more character available; false at the end.
    bool more() {
        if (eof) return false;
        // Dropping consumed text keeps buf to the unread part, so positions start again from 0.
        if (pos > 0) {
            buf.remove(0, pos);
            pos = 0;
        }
        while (!eof) {
            const QByteArray bytes = file.read(kChunk);
            if (bytes.isEmpty()) {
                eof = true;
                break;
            }
            const qsizetype before = buf.size();
            buf += decoder.decode(bytes);
            if (decoder.hasError()) {
                // Keep the whole lines before the bad bytes; the error is
                // reported once they are read.
                qsizetype bad = buf.indexOf(QChar::ReplacementCharacter, before);
                if (bad < 0) bad = buf.size();
                const qsizetype lineEnd = buf.lastIndexOf(u'\n', bad);
                buf.truncate(lineEnd < pos ? pos : lineEnd + 1);
                badEncoding = true;
                eof = true;
                return pos < buf.size();
            }
            // A chunk that decodes to nothing new, its bytes held back as an incomplete character,
            // makes the loop read again.
            if (buf.size() > before) return true;
        }
        return pos < buf.size();
    }

    // Returns false either way; it sets the error only when the text ended at bad bytes, naming
    // the record after the last one read.
    bool endOfText() {
        if (badEncoding)
            return fail(QStringLiteral("文件第%1行的文字编码与文件开头不一致，无法继续读取").arg(record + 1));
        return false;
    }

    bool nextRow(SheetRow* row) override {
        row->cells.clear();
        if (failed()) return false;
        for (;;) {
            // Each pass of this loop reads one record; a blank record yields no row, and the loop
            // goes on to the next.
            if (pos >= buf.size() && !more()) return endOfText();
            QStringList cells;
            QString field;
            bool quoted = false, wasQuoted = false, endOfRecord = false;
            auto endField = [&] {
                // Fields beyond maxColumns_ are dropped, though their input is still consumed.
                if (cells.size() < maxColumns_) cells.append(shownText(field));
                field.clear();
                wasQuoted = false;
            };
            while (!endOfRecord) {
                // End of input ends the record and its last field even without a line break, and
                // also inside an open quote.
                if (pos >= buf.size() && !more()) {
                    endField();
                    break;
                }
                const QChar c = buf[pos++];
                if (quoted) {
                    // Inside quotes a doubled quote is a literal quote; a single one closes the
                    // quotes, but the field goes on, so "ab"c gives abc.
                    if (c == u'"') {
                        // more() is called when the quote is the last buffered character, so the
                        // lookahead can see the next chunk.
                        if (pos >= buf.size()) more();
                        if (pos < buf.size() && buf[pos] == u'"') {
                            field += u'"';
                            ++pos;
                        } else {
                            quoted = false;
                        }
                    } else {
                        field += c;
                    }
                } else if (c == u'"' && field.isEmpty() && !wasQuoted) {
                    quoted = wasQuoted = true;
                } else if (c == u'"' && field == QLatin1String("=")) {
                    // ="..." : read the quoted part as text, keep the marker
                    field += c;
                    // The quotes stay in the field for shownText to strip later, and a delimiter
                    // inside them stays text: ="1,2" remains one field and is shown as 1,2.
                    bool inner = true;
                    while (inner) {
                        if (pos >= buf.size() && !more()) break;
                        const QChar d = buf[pos++];
                        field += d;
                        if (d == u'"') {
                            if (pos >= buf.size()) more();
                            if (pos < buf.size() && buf[pos] == u'"')
                                field += buf[pos++];
                            else
                                inner = false;
                        }
                    }
                } else if (c == delimiter) {
                    endField();
                } else if (c == u'\n' || c == u'\r') {
                    // Both \r\n and a lone \r end a record.
                    if (c == u'\r') {
                        if (pos >= buf.size()) more();
                        if (pos < buf.size() && buf[pos] == u'\n') ++pos;
                    }
                    endField();
                    endOfRecord = true;
                } else {
                    field += c;
                }
            }
            ++record;
            while (!cells.isEmpty() && cells.last().isEmpty()) cells.removeLast();
            if (!cells.isEmpty()) {
                row->number = record;
                row->cells = cells;
                return true;
            }
            // A blank record at the end of the input ends the sheet.
            if (eof && pos >= buf.size()) return endOfText();
        }
    }
};

}  // namespace

std::unique_ptr<SpreadsheetReader> openText(const QString& path, QString* error) {
    auto r = std::make_unique<TextTableReader>();
    r->file.setFileName(path);
    if (!r->file.open(QIODevice::ReadOnly)) {
        if (error) *error = QStringLiteral("文件无法打开（%1）").arg(r->file.errorString());
        return nullptr;
    }
    // The first megabyte serves for the byte order mark, the binary check, the encoding check and
    // the delimiter count; selectSheet() later resets the file position.
    const QByteArray sample = r->file.read(kChunk);
    if (sample.startsWith("\xEF\xBB\xBF")) {
        r->bomSize = 3;
    } else if (sample.startsWith("\xFF\xFE")) {
        r->encoding = QStringDecoder::Utf16LE;
        r->bomSize = 2;
    } else if (sample.startsWith("\xFE\xFF")) {
        r->encoding = QStringDecoder::Utf16BE;
        r->bomSize = 2;
    } else {
        // A zero byte without a UTF-16 byte order mark is taken as binary content.
        if (sample.contains('\0')) {
            if (error) *error = QStringLiteral("文件不是表格文件，也不是文本（CSV）文件，无法读取");
            return nullptr;
        }
        // A sample cut inside a character is not an error: the decoder
        // holds the incomplete bytes.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString probe = utf8.decode(sample);  // decoding is lazy: keep the result
        // Text that is not valid UTF-8 is tried as GB18030; failing both, or lacking that codec,
        // gives kUnknownEncoding. Files with a byte order mark skip these checks.
        if (utf8.hasError()) {
            QStringDecoder gb("GB18030");
            if (!gb.isValid()) {
                if (error) *error = kUnknownEncoding;
                return nullptr;
            }
            const QString gbProbe = gb.decode(sample);
            if (gb.hasError()) {
                if (error) *error = kUnknownEncoding;
                return nullptr;
            }
            r->gb18030 = true;
        }
    }
    // The delimiter: what the first record uses most, outside quotes.
    {
        QStringDecoder d = r->makeDecoder();
        // Only the first 64 KiB after the byte order mark is counted, and counting stops at the
        // first line break outside quotes.
        const QString text = d.decode(sample.mid(r->bomSize, 64 * 1024));
        int commas = 0, tabs = 0, semis = 0;
        bool q = false;
        for (QChar c : text) {
            if (c == u'"')
                q = !q;
            else if (q)
                continue;
            else if (c == u'\n' || c == u'\r')
                break;
            else if (c == u',')
                ++commas;
            else if (c == u'\t')
                ++tabs;
            else if (c == u';')
                ++semis;
        }
        // Ties favour the comma: tabs must outnumber commas, and semicolons must outnumber both. A
        // header "a;b,c" has one semicolon and one comma, so the comma is kept.
        if (tabs > commas && tabs >= semis)
            r->delimiter = u'\t';
        else if (semis > commas && semis > tabs)
            r->delimiter = u';';
    }
    // Seeks past the byte order mark and sets up the decoder; the result is not checked, since
    // index 0 always succeeds.
    r->selectSheet(0);
    return r;
}

}  // namespace platform
