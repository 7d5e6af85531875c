// Legacy workbooks (BIFF8 of Excel 97 and later, BIFF5/7 of Excel 95) read
// straight from their records. Everything in the file is counted and
// checked before use: the file may be broken or built to hurt.

#include <QHash>
#include <QLocale>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/cell_format.h"
#include "platform/compound_file.h"
#include "platform/gbk.h"
#include "platform/spreadsheet_formats.h"

namespace platform {

namespace {

// Record types of the workbook stream as they appear in each record's 16-bit header; any type not
// listed is passed over.
enum Record : quint16 {
    kFormula = 0x0006,
    kEof = 0x000A,
    kDateMode = 0x0022,
    kFilePass = 0x002F,
    kContinue = 0x003C,
    kCodePage = 0x0042,
    kBoundSheet = 0x0085,
    kMulRk = 0x00BD,
    kRString = 0x00D6,
    kXf = 0x00E0,
    kSst = 0x00FC,
    kLabelSst = 0x00FD,
    kDimensions = 0x0200,
    kNumber = 0x0203,
    kLabel = 0x0204,
    kBoolErr = 0x0205,
    kString = 0x0207,
    kRow = 0x0208,
    kRk = 0x027E,
    kFormat = 0x041E,
    kBof = 0x0809,
    // BOF of BIFF2, 3 and 4
    kBof2 = 0x0009,
    kBof3 = 0x0209,
    kBof4 = 0x0409,
};

QString encryptedMessage() {
    return QStringLiteral("文件设置了密码，请先在表格软件中取消密码并另存后再导入");
}

// The records of the workbook stream, one at a time.
class Records {
  public:
    // Set by XlsReader::load before the first call to next.
    CompoundStream* stream = nullptr;
    qint64 pos = 0;  // of the next record
    quint16 type = 0;
    int len = 0;
    // Large enough for the largest body a 16-bit length allows, with 8 bytes to spare.
    char body[65536 + 8];

    // False at the end of the stream, with error set when a record is cut.
    bool next(QString* error) {
        char h[4];
        // Fewer than 4 bytes left is a plain end of stream: false with no error.
        if (pos + 4 > stream->size()) return false;
        if (!stream->read(pos, h, 4)) return failRead(error);
        type = qFromLittleEndian<quint16>(h);
        len = qFromLittleEndian<quint16>(h + 2);
        // A body the stream cannot supply makes next fail with the damaged-file message, unless an
        // earlier message is already set.
        if (!stream->read(pos + 4, body, len)) return failRead(error);
        pos += 4 + len;
        return true;
    }
    // Type of the following record without moving pos, or 0 when no full header remains; Continued
    // uses it to see whether a CONTINUE follows.
    quint16 peekType() {
        char h[2];
        return pos + 4 <= stream->size() && stream->read(pos, h, 2)
                   ? qFromLittleEndian<quint16>(h)
                   : 0;
    }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(body + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(body + at); }
    double f64(int at) const {
        const quint64 bits = qFromLittleEndian<quint64>(body + at);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

  private:
    static bool failRead(QString* error) {
        if (error && error->isEmpty()) *error = damagedFileMessage();
        return false;
    }
};

// A record's body followed by its CONTINUE records, read as one run of
// bytes, except that characters of a string restart at each CONTINUE with a
// flag byte of their own saying whether they are 8 or 16 bits wide.
class Continued {
  public:
    Continued(Records& r, int from) : rec_(r), at_(from) {}
    QString error;

    bool atEnd() { return at_ >= rec_.len && rec_.peekType() != kContinue; }
    // Copies n bytes, moving into the next CONTINUE body whenever the current one is used up;
    // false when none follows before n bytes are read.
    bool bytes(char* out, int n) {
        while (n > 0) {
            if (at_ >= rec_.len && !nextSegment()) return false;
            const int k = std::min(n, rec_.len - at_);
            std::memcpy(out, rec_.body + at_, size_t(k));
            at_ += k;
            out += k;
            n -= k;
        }
        return true;
    }
    // Same walk as bytes without copying; n is 64-bit because it can come from a 32-bit phonetic
    // size.
    bool skip(qint64 n) {
        while (n > 0) {
            if (at_ >= rec_.len && !nextSegment()) return false;
            const int k = int(std::min<qint64>(n, rec_.len - at_));
            at_ += k;
            n -= k;
        }
        return true;
    }
    bool u8(quint8* v) { return bytes(reinterpret_cast<char*>(v), 1); }
    bool u16(quint16* v) {
        char b[2];
        if (!bytes(b, 2)) return false;
        *v = qFromLittleEndian<quint16>(b);
        return true;
    }
    bool u32(quint32* v) {
        char b[4];
        if (!bytes(b, 4)) return false;
        *v = qFromLittleEndian<quint32>(b);
        return true;
    }
    // A CONTINUE met in the middle begins with its own flag byte, whose bit 0 sets the width from
    // there on, e.g. 10 characters may be 4 wide ones in one record and 6 narrow ones in the next.
    bool chars(int count, bool wide, QString* out) {
        out->clear();
        out->reserve(count);
        while (count > 0) {
            if (at_ >= rec_.len) {
                quint8 flags = 0;
                if (!nextSegment() || !u8(&flags)) return false;
                wide = flags & 1;
            }
            const int avail = rec_.len - at_;
            // k is how many whole characters fit in what is left: 7 bytes give 3 wide characters
            // or 7 narrow ones.
            const int k = std::min(count, wide ? avail / 2 : avail);
            if (k == 0) {
                // half a character left before the next record
                error = craftedFileMessage(QStringLiteral("文字在续接记录处被截断"));
                return false;
            }
            if (wide) {
                const qsizetype old = out->size();
                out->resize(old + k);
                qFromLittleEndian<quint16>(rec_.body + at_, k, out->data() + old);
                at_ += 2 * k;
            } else {
                out->append(QLatin1StringView(rec_.body + at_, k));
                at_ += k;
            }
            count -= k;
        }
        return true;
    }

    // A BIFF8 string: its length (1 or 2 bytes), flags, and after the
    // characters any rich-text runs and phonetic data, which are skipped.
    bool string8(int lengthBytes, QString* out) {
        quint16 count = 0;
        quint8 flags = 0, shortCount = 0;
        if (lengthBytes == 1) {
            if (!u8(&shortCount)) return false;
            count = shortCount;
        } else if (!u16(&count)) {
            return false;
        }
        if (!u8(&flags)) return false;
        // Flag bit 3 announces a count of 4-byte rich-text runs and bit 2 a 32-bit phonetic size;
        // both come before the characters.
        quint16 runs = 0;
        quint32 extra = 0;
        if ((flags & 0x08) && !u16(&runs)) return false;
        if ((flags & 0x04) && !u32(&extra)) return false;
        // E.g. flags 0x09 with 2 runs: the characters are read 16 bits wide, then 8 bytes of runs
        // are skipped.
        return chars(count, flags & 1, out) && skip(qint64(runs) * 4) && skip(extra);
    }

  private:
    // Steps into the following record only if it is a CONTINUE; at_ then restarts at 0 of its
    // body, and a failed read lands in error.
    bool nextSegment() {
        if (rec_.peekType() != kContinue) return false;
        if (!rec_.next(&error)) return false;
        at_ = 0;
        return true;
    }
    Records& rec_;
    int at_;
};

// Bit 1 marks a 30-bit signed integer in the upper bits; otherwise the upper 30 bits are the top
// of a double whose lower bits are zero. Bit 0 means divide by 100.
double rkValue(quint32 rk) {
    double v;
    if (rk & 2) {
        // The arithmetic shift keeps the sign: rk 22 (5 shifted left 2, plus 2) gives 5, and rk
        // 4939 (1234 shifted, plus 3) gives 12.34.
        v = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 1) ? v / 100 : v;
}

QString errorText(int code) {
    switch (code) {
        case 0x00:
            return QStringLiteral("#NULL!");
        case 0x07:
            return QStringLiteral("#DIV/0!");
        case 0x0F:
            return QStringLiteral("#VALUE!");
        case 0x17:
            return QStringLiteral("#REF!");
        case 0x1D:
            return QStringLiteral("#NAME?");
        case 0x24:
            return QStringLiteral("#NUM!");
        case 0x2A:
            return QStringLiteral("#N/A");
        default:
            return QStringLiteral("#N/A");
    }
}

QString boolText(bool v) { return v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Minimum body of each cell record: row, column, style and the value.
int minimumLength(quint16 type) {
    // -1 marks a type that is not a cell; selectSheet and nextRow use that to tell cell records
    // from the rest.
    switch (type) {
        case kNumber:
            return 14;
        case kRk:
            return 10;
        case kMulRk:
            return 6;
        case kLabelSst:
            return 10;
        case kLabel:
        case kRString:
        case kBoolErr:
            return 8;
        case kFormula:
            return 20;
        default:
            return -1;
    }
}

// load walks the globals once for code page, date mode, formats, styles, shared strings and sheet
// offsets. selectSheet seeks to one sheet and reads up to its first cell; nextRow then streams one
// row per call until that sheet's EOF.
class XlsReader : public SpreadsheetReader {
  public:
    CompoundFile file;
    CompoundStream stream;
    Records rec;
    int biff = 8;
    int codepage = 1252;
    std::optional<QStringDecoder> decoder;
    bool date1904 = false;
    // The SST strings in file order; a LABELSST cell holds an index into this list.
    QStringList shared;
    // One NumberFormat per XF record in file order; a cell's style index selects it.
    std::vector<NumberFormat> styles;
    struct Sheet {
        QString name;
        qint64 offset;
    };
    std::vector<Sheet> sheets;

    // where reading a sheet stands
    qint64 sheetStart = 0, sheetEnd = 0;
    int dimensionRows = 0;
    int depth = 0;  // of charts and other parts nested in the sheet
    bool ended = true;
    bool replay = false;  // the record read last starts the next row
    int currentRow = -1;
    QStringList cells;
    // A text formula result sits in the STRING record after the formula; these remember which cell
    // gets it, and formulaRow -1 means none is waiting.
    int formulaRow = -1, formulaColumn = -1;  // waiting for its STRING

    bool load(QString* error);
    QStringList sheetNames() const override {
        QStringList n;
        for (const Sheet& s : sheets) n << s.name;
        return n;
    }
    bool selectSheet(int index) override;
    bool nextRow(SheetRow* row) override;
    int declaredRows() const override { return dimensionRows; }
    double progress() const override {
        if (sheetEnd <= sheetStart) return 0.0;
        return std::clamp(double(rec.pos - sheetStart) / double(sheetEnd - sheetStart), 0.0, 1.0);
    }

  private:
    void setCodepage(int cp) {
        codepage = cp;
        if (biff == 8) return;  // its strings carry their own encoding
        QByteArray name = "cp" + QByteArray::number(cp);
        // Code pages 10000 and 32768 get the decoder name macintosh; every other number becomes cp
        // plus the number, e.g. cp1251.
        if (cp == 10000 || cp == 32768) name = "macintosh";
        decoder.emplace(name.constData());
    }
    bool readSst(QString* error);
    QString bytesText(const char* p, int n);
    // A string of BIFF5: its length (1 or 2 bytes) and bytes in the code page.
    bool string5(Continued& c, int lengthBytes, QString* out);
    bool readString(Continued& c, int lengthBytes, QString* out) {
        return biff == 8 ? c.string8(lengthBytes, out) : string5(c, lengthBytes, out);
    }
    QString numberText(double v, int style) const;
    void put(int column, const QString& text);
    bool finishRow(SheetRow* row);
};

QString XlsReader::bytesText(const char* p, int n) {
    // The three GBK-family code pages go through fromGbk rather than the decoder.
    if (codepage == 936 || codepage == 20936 || codepage == 54936)
        return fromGbk(QByteArray(p, n));
    if (decoder && decoder->isValid()) {
        decoder->resetState();
        return decoder->decode(QByteArrayView(p, n));
    }
    return QString::fromLatin1(p, n);
}

bool XlsReader::string5(Continued& c, int lengthBytes, QString* out) {
    quint16 count = 0;
    quint8 shortCount = 0;
    if (lengthBytes == 1) {
        if (!c.u8(&shortCount)) return false;
        count = shortCount;
    } else if (!c.u16(&count)) {
        return false;
    }
    QByteArray raw(count, '\0');
    if (!c.bytes(raw.data(), count)) return false;
    *out = bytesText(raw.constData(), count);
    return true;
}

QString XlsReader::numberText(double v, int style) const {
    if (!std::isfinite(v)) return QString();
    if (v == 0) v = 0;  // no "-0"
    // Whole numbers below 1e21 get neither exponent nor decimals (3.0 gives "3"); others use the
    // shortest text that reads back the same, e.g. 0.1.
    const QString raw = v == std::floor(v) && std::fabs(v) < 1e21
                            ? QString::number(v, 'f', 0)
                            : QString::number(v, 'g', QLocale::FloatingPointShortest);
    static const NumberFormat general;
    const NumberFormat& f = style >= 0 && style < int(styles.size()) ? styles[style] : general;
    return formatNumber(raw, f, date1904);
}

bool XlsReader::readSst(QString* error) {
    if (rec.len < 8) {
        *error = damagedFileMessage();
        return false;
    }
    const quint32 count = rec.u32(4);
    // Strings start at byte 8, after both counts. Each needs at least 3 bytes, so with 300 bytes
    // left and a claimed count of 4 billion, 101 entries are reserved.
    Continued c(rec, 8);
    // Reserve by what the stream can hold, never by the count it claims.
    shared.reserve(qsizetype(std::min<qint64>(count, (stream.size() - rec.pos) / 3 + 1)));
    QString s;
    for (quint32 i = 0; i < count; ++i) {
        if (c.atEnd()) {
            *error = craftedFileMessage(QStringLiteral("共享文字表的条数与内容不符"));
            return false;
        }
        // A string cut inside a CONTINUE keeps the message Continued set; any other failure is
        // reported as damage.
        if (!c.string8(2, &s)) {
            *error = !c.error.isEmpty() ? c.error : damagedFileMessage();
            return false;
        }
        shared.append(s);
    }
    return true;
}

// Reads the globals from offset 0 up to their EOF; a record that cannot be read stops the load
// with its message.
bool XlsReader::load(QString* error) {
    rec.stream = &stream;
    rec.pos = 0;
    if (!rec.next(error)) {
        if (error->isEmpty()) *error = damagedFileMessage();
        return false;
    }
    if (rec.type == kBof2 || rec.type == kBof3 || rec.type == kBof4) {
        *error = QStringLiteral("这是很早期的 Excel 文件格式，无法读取。请用表格软件打开它，"
                                "另存为 Excel 工作簿（.xlsx）后再导入");
        return false;
    }
    if (rec.type != kBof || rec.len < 4 || rec.u16(2) != 0x0005) {
        *error = damagedFileMessage();
        return false;
    }
    // Version 0x0500 in the BOF marks BIFF5/7; every other value is read as BIFF8.
    biff = rec.u16(0) == 0x0500 ? 5 : 8;
    setCodepage(biff == 8 ? 1200 : 1252);
    QHash<int, QString> codes;
    std::vector<quint16> xfFormats;
    bool complete = false;
    // The loop ends at the globals' EOF, at the end of the stream with error still empty, or at a
    // cut record with error set.
    while (!complete && rec.next(error)) {
        switch (rec.type) {
            case kEof:
                complete = true;
                break;
            case kFilePass:
                *error = encryptedMessage();
                return false;
            case kCodePage:
                if (rec.len >= 2) setCodepage(rec.u16(0));
                break;
            case kDateMode:
                if (rec.len >= 2) date1904 = rec.u16(0) != 0;
                break;
            // FORMAT holds a 16-bit format id and then the format code as a string, with a 2-byte
            // length in BIFF8 and a 1-byte length in BIFF5.
            case kFormat: {
                if (rec.len < 3) break;
                const int id = rec.u16(0);
                Continued c(rec, 2);
                QString code;
                if (!readString(c, biff == 8 ? 2 : 1, &code)) {
                    *error = !c.error.isEmpty() ? c.error : damagedFileMessage();
                    return false;
                }
                codes.insert(id, code);
                break;
            }
            case kXf:
                // Only the format id at offset 2 of each XF is kept; the order of the XF records
                // gives the style index that cells refer to.
                if (rec.len >= 4) xfFormats.push_back(rec.u16(2));
                break;
            case kBoundSheet: {
                if (rec.len < 7) {
                    *error = damagedFileMessage();
                    return false;
                }
                // Offset of the sheet's BOF in the stream; only worksheets (kind 0) are listed, so
                // sheet indexes skip charts and macro sheets.
                const qint64 offset = rec.u32(0);
                const int kind = quint8(rec.body[5]);  // 0 worksheet, else chart, macros, code
                Continued c(rec, 6);
                QString name;
                if (!readString(c, 1, &name)) {
                    *error = !c.error.isEmpty() ? c.error : damagedFileMessage();
                    return false;
                }
                if (kind == 0) sheets.push_back({name, offset});
                break;
            }
            // BIFF5 has no SST; its text cells carry their strings in LABEL records.
            case kSst:
                if (biff == 8 && !readSst(error)) return false;
                break;
            default:
                break;
        }
    }
    if (!error->isEmpty()) return false;
    if (!complete) {
        *error = damagedFileMessage();
        return false;
    }
    if (sheets.empty()) {
        *error = QStringLiteral("文件中没有工作表");
        return false;
    }
    // Each distinct format id is resolved once: a FORMAT record's code wins, and any other id is
    // taken as built-in. E.g. 500 XFs naming id 14 build one format.
    QHash<int, NumberFormat> byId;
    styles.reserve(xfFormats.size());
    for (quint16 id : xfFormats) {
        auto it = byId.find(id);
        if (it == byId.end())
            it = byId.insert(id, codes.contains(id) ? NumberFormat::fromCode(codes.value(id))
                                                    : NumberFormat::builtin(id));
        styles.push_back(*it);
    }
    return true;
}

void XlsReader::put(int column, const QString& text) {
    if (text.isEmpty() || column >= maxColumns_) return;
    while (cells.size() < column) cells.append(QString());
    if (cells.size() == column)
        cells.append(text);
    else
        cells[column] = text;
}

// Returns false when the row has no cells; row numbers are 1-based, so currentRow 0 is reported as
// row 1.
bool XlsReader::finishRow(SheetRow* row) {
    if (cells.isEmpty()) return false;
    row->number = currentRow + 1;
    row->cells = std::move(cells);
    cells = QStringList();
    return true;
}

bool XlsReader::selectSheet(int index) {
    clearError();
    cells.clear();
    currentRow = formulaRow = -1;
    replay = false;
    ended = true;
    dimensionRows = 0;
    depth = 0;
    sheetStart = sheetEnd = 0;
    if (index < 0 || index >= int(sheets.size())) return fail(QStringLiteral("没有这个工作表"));
    sheet_ = index;
    sheetStart = sheets[size_t(index)].offset;
    // The sheet ends at the nearest other sheet's offset beyond its start, else at the end of the
    // stream; this bound is used only for progress.
    sheetEnd = stream.size();
    for (const Sheet& s : sheets)
        if (s.offset > sheetStart && s.offset < sheetEnd) sheetEnd = s.offset;
    rec.pos = sheetStart;
    QString e;
    if (!rec.next(&e) || rec.type != kBof || rec.len < 4)
        return fail(e.isEmpty() ? damagedFileMessage() : e);
    // Up to the first cell: the size the sheet declares.
    while (rec.next(&e)) {
        // DIMENSIONS gives the row limit as 32 bits at offset 4 in BIFF8 and 16 bits at offset 2
        // in BIFF5; it is capped at 1048576.
        if (rec.type == kDimensions) {
            const qint64 rows = biff == 8 ? (rec.len >= 8 ? rec.u32(4) : 0)
                                          : (rec.len >= 4 ? rec.u16(2) : 0);
            dimensionRows = int(std::min<qint64>(rows, 1 << 20));
        } else if (rec.type == kEof || rec.type == kBof || rec.type == kRow ||
                   minimumLength(rec.type) > 0) {
            // The first record of the sheet's body stays in rec with replay set, so nextRow
            // handles it instead of reading past it.
            replay = true;
            break;
        }
    }
    if (!e.isEmpty()) return fail(e);
    ended = false;
    return true;
}

// Cells gather while records name the same row. E.g. row 0's cells followed by a NUMBER in row 1
// return row number 1 holding row 0's cells, and the next call starts with that NUMBER.
bool XlsReader::nextRow(SheetRow* row) {
    row->cells.clear();
    if (failed() || ended) return false;
    QString e;
    QString text;
    for (;;) {
        if (replay) {
            replay = false;
        } else if (!rec.next(&e)) {
            return fail(e.isEmpty() ? damagedFileMessage() : e);  // no end of sheet
        }
        const quint16 type = rec.type;
        // BOF and EOF inside the sheet open and close nested parts such as embedded charts; their
        // records are skipped while depth is above 0.
        if (type == kBof) {
            ++depth;
            continue;
        }
        if (type == kEof) {
            if (depth > 0) {
                --depth;
                continue;
            }
            ended = true;
            return finishRow(row);
        }
        if (depth > 0) continue;
        // A STRING with no formula waiting is ignored; one that follows a text formula fills that
        // formula's cell.
        if (type == kString) {
            if (formulaRow < 0) continue;
            Continued c(rec, 0);
            if (!readString(c, 2, &text))
                return fail(!c.error.isEmpty() ? c.error : damagedFileMessage());
            if (formulaRow == currentRow) put(formulaColumn, text);
            formulaRow = -1;
            continue;
        }
        const int need = minimumLength(type);
        if (need < 0) continue;
        if (rec.len < need) return fail(damagedFileMessage());
        // Cells come row by row. A row met again further on (no known
        // writer does that) is passed on as a row of its own: holding rows
        // back would cost the memory streaming saves.
        const int r = rec.u16(0);
        if (r != currentRow) {
            if (!cells.isEmpty()) {
                // The row is complete; this record begins the next one.
                replay = true;
                return finishRow(row);
            }
            currentRow = r;
        }
        // Any other cell record between a text formula and its STRING drops the waiting string.
        formulaRow = -1;
        const int col = rec.u16(2);
        const int style = rec.u16(4);
        switch (type) {
            case kNumber:
                put(col, numberText(rec.f64(6), style));
                break;
            case kRk:
                put(col, numberText(rkValue(rec.u32(6)), style));
                break;
            case kMulRk:
                // MULRK holds 6-byte pairs of style and RK from offset 4, then the last column; a
                // 20-byte body holds two pairs, for columns col and col+1.
                for (int i = 0; 6 + 6 * i + 6 <= rec.len; ++i)
                    put(col + i, numberText(rkValue(rec.u32(6 + 6 * i)), rec.u16(4 + 6 * i)));
                break;
            case kLabelSst: {
                const quint32 i = rec.u32(6);
                if (i >= quint32(shared.size()))
                    return fail(craftedFileMessage(QStringLiteral("共享文字的编号超出范围")));
                put(col, shared.at(i));
                break;
            }
            case kLabel:
            case kRString: {
                Continued c(rec, 6);
                if (!readString(c, 2, &text))
                    return fail(!c.error.isEmpty() ? c.error : damagedFileMessage());
                put(col, text);
                break;
            }
            case kBoolErr:
                // Byte 7 nonzero means byte 6 is an error code; otherwise byte 6 is the boolean.
                put(col, rec.body[7] ? errorText(quint8(rec.body[6])) : boolText(rec.body[6]));
                break;
            // The result is 8 bytes at offset 6; when its top two bytes are 0xFFFF it is not a
            // number, and byte 6 tells text, boolean or error. Any other kind adds no cell.
            case kFormula:
                // The value the formula had when the file was saved.
                if (rec.u16(12) != 0xFFFF) {
                    put(col, numberText(rec.f64(6), style));
                } else if (rec.body[6] == 0) {
                    formulaRow = r;  // text: in the STRING record that follows
                    formulaColumn = col;
                } else if (rec.body[6] == 1) {
                    put(col, boolText(rec.body[8]));
                } else if (rec.body[6] == 2) {
                    put(col, errorText(quint8(rec.body[8])));
                }
                break;
            default:
                break;
        }
    }
}

}  // namespace

// Opens the compound file, finds the workbook stream under either of its two names, loads the
// globals and selects the first sheet; any failure returns null, with the message in error when
// error is not null.
std::unique_ptr<SpreadsheetReader> openXls(const QString& path, QString* error) {
    auto r = std::make_unique<XlsReader>();
    QString e;
    auto failWith = [&](const QString& why) -> std::unique_ptr<SpreadsheetReader> {
        if (error) *error = why;
        return nullptr;
    };
    if (!r->file.open(path, &e)) return failWith(e);
    if (!r->file.openStream({QStringLiteral("Workbook"), QStringLiteral("Book")}, &r->stream, &e))
        return failWith(e.isEmpty()
                            ? QStringLiteral("文件中没有 Excel 工作簿（可能是其他 Office 文档）")
                            : e);
    if (!r->load(&e)) return failWith(e);
    if (!r->selectSheet(0)) return failWith(r->error());
    return r;
}

}  // namespace platform
