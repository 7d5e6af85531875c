#include "platform/xlsx_writer.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <vector>

#include "platform/gbk.h"

// The workbook is written with QuaZip rather than libxlsxwriter: both
// libraries export the same unversioned minizip symbols (zipOpen, zipClose
// ...), and whichever the dynamic linker binds first breaks the other, so the
// two cannot share a process. The format needed here is small: one sheet of
// inline text cells, two cell styles and the column widths.

namespace platform {

namespace {

// A cell holds at most this many characters.
constexpr int kMaxCellChars = 32767;
// Widest column the fitting gives, in character widths.
constexpr int kMaxColumnWidth = 80;
// Beyond this the sheet entry needs ZIP64 sizes.
constexpr qint64 kZip64Threshold = 0xF0000000LL;

// Display width of a text in a spreadsheet column: a CJK character is about
// two Latin ones wide, and only the longest line counts.
int textWidth(const QString& text) {
    int best = 0;
    for (const QString& line : text.split(u'\n')) best = std::max(best, gbkByteLength(line));
    return best;
}

// XML text: markup escaped, and characters XML cannot carry written the way
// spreadsheet files escape them (_xHHHH_).
QString xmlText(const QString& s) {
    QString out;
    out.reserve(s.size() + 8);
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '&') out += QLatin1String("&amp;");
        else if (u == '<') out += QLatin1String("&lt;");
        else if (u == '>') out += QLatin1String("&gt;");
        else if ((u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0xFFFE || u == 0xFFFF)
            out += QStringLiteral("_x%1_").arg(u, 4, 16, QLatin1Char('0')).toUpper().replace(
                QLatin1String("_X"), QLatin1String("_x"));
        else out += c;
    }
    return out;
}

QString columnName(int c) {
    QString name;
    for (int n = c + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

const char* kContentTypes =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>)";

const char* kRootRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>)";

const char* kWorkbook =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char* kWorkbookRels =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>)";

// Style 1: header (bold, 9 pt, text); style 2: cells (9 pt, text). Number
// format 49 is the built-in "@".
const char* kStyles =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><fonts count="3"><font><sz val="11"/><name val="宋体"/><family val="3"/><charset val="134"/></font><font><sz val="9"/><name val="宋体"/><family val="3"/><charset val="134"/></font><font><b/><sz val="9"/><name val="宋体"/><family val="3"/><charset val="134"/></font></fonts><fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills><borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="49" fontId="2" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyFont="1"/><xf numFmtId="49" fontId="1" fillId="0" borderId="0" xfId="0" applyNumberFormat="1" applyFont="1"/></cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>)";

}  // namespace

struct XlsxWriter::Impl {
    QString target;
    QString partial;
    std::unique_ptr<QTemporaryFile> body;  // the rows, until finish() knows the widths
    int row = 0;
    std::vector<int> widths;
    QString bodyError;

    void discard() {
        body.reset();
        if (!partial.isEmpty()) QFile::remove(partial);
        partial.clear();
    }

    bool write(const QStringList& cells, int style, QString* error) {
        if (!body) {
            if (error) *error = QStringLiteral("no open workbook");
            return false;
        }
        if (row >= maxRows) {
            if (error)
                *error = QStringLiteral("more than %1 rows do not fit on one worksheet").arg(maxRows);
            return false;
        }
        if (int(widths.size()) < cells.size()) widths.resize(cells.size(), 0);
        const QString r = QString::number(row + 1);
        QString xml = QStringLiteral("<row r=\"") + r + QStringLiteral("\">");
        const QString s = QString::number(style);
        for (int c = 0; c < cells.size(); ++c) {
            const QString text = cells[c].left(kMaxCellChars);
            widths[c] = std::max(widths[c], textWidth(text));
            const QString ref = columnName(c) + r;
            if (text.isEmpty()) {
                xml += QStringLiteral("<c r=\"") + ref + QStringLiteral("\" s=\"") + s + QStringLiteral("\"/>");
                continue;
            }
            xml += QStringLiteral("<c r=\"") + ref + QStringLiteral("\" s=\"") + s +
                   QStringLiteral("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") + xmlText(text) +
                   QStringLiteral("</t></is></c>");
        }
        xml += QStringLiteral("</row>");
        const QByteArray bytes = xml.toUtf8();
        if (body->write(bytes) != bytes.size()) {
            if (error) *error = body->errorString();
            return false;
        }
        ++row;
        return true;
    }
};

XlsxWriter::XlsxWriter() : d(std::make_unique<Impl>()) {}

XlsxWriter::~XlsxWriter() { abort(); }

bool XlsxWriter::open(const QString& path, QString* error) {
    abort();
    const QFileInfo fi(path);
    const QString dir = fi.absolutePath();
    if (!QFileInfo(dir).isDir()) {
        if (error) *error = QStringLiteral("%1: no such folder").arg(QDir::toNativeSeparators(dir));
        return false;
    }
    // Reserve a unique partial name beside the target; creating it is also
    // the honest test of whether the folder takes a file.
    QTemporaryFile probe(dir + QStringLiteral("/.") + fi.completeBaseName() +
                         QStringLiteral("-XXXXXX.part"));
    probe.setAutoRemove(false);
    if (!probe.open()) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(dir), probe.errorString());
        return false;
    }
    d->partial = probe.fileName();
    probe.close();
    d->target = fi.absoluteFilePath();
    d->body = std::make_unique<QTemporaryFile>();
    if (!d->body->open()) {
        if (error) *error = d->body->errorString();
        d->discard();
        return false;
    }
    d->row = 0;
    d->widths.clear();
    return true;
}

bool XlsxWriter::writeHeader(const QStringList& cells, QString* error) { return d->write(cells, 1, error); }

bool XlsxWriter::writeRow(const QStringList& cells, QString* error) { return d->write(cells, 2, error); }

bool XlsxWriter::finish(QString* error) {
    if (!d->body) {
        if (error) *error = QStringLiteral("no open workbook");
        return false;
    }
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        d->discard();
        return false;
    };
    if (!d->body->flush()) return fail(d->body->errorString());

    QString sheetHead = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    if (!d->widths.empty()) {
        sheetHead += QStringLiteral("<cols>");
        for (int c = 0; c < int(d->widths.size()); ++c) {
            const int w = std::min(kMaxColumnWidth, std::max(4, d->widths[c] + 2));
            sheetHead += QStringLiteral("<col min=\"%1\" max=\"%1\" width=\"%2\" customWidth=\"1\"/>")
                             .arg(c + 1)
                             .arg(w);
        }
        sheetHead += QStringLiteral("</cols>");
    }
    sheetHead += QStringLiteral("<sheetData>");

    QuaZip zip(d->partial);
    zip.setZip64Enabled(d->body->size() > kZip64Threshold);
    if (!zip.open(QuaZip::mdCreate))
        return fail(QStringLiteral("%1: zip error %2").arg(d->partial).arg(zip.getZipError()));
    auto entry = [&](const char* name, const QByteArray& data) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(QString::fromLatin1(name)))) return false;
        const bool ok = f.write(data) == data.size();
        f.close();
        return ok && f.getZipError() == 0;
    };
    bool ok = entry("[Content_Types].xml", kContentTypes) && entry("_rels/.rels", kRootRels) &&
              entry("xl/workbook.xml", kWorkbook) && entry("xl/_rels/workbook.xml.rels", kWorkbookRels) &&
              entry("xl/styles.xml", kStyles);
    if (ok) {
        QuaZipFile f(&zip);
        ok = f.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("xl/worksheets/sheet1.xml")));
        if (ok) ok = f.write(sheetHead.toUtf8()) >= 0;
        if (ok) ok = d->body->seek(0);
        QByteArray chunk;
        while (ok && !d->body->atEnd()) {
            chunk = d->body->read(1 << 20);
            ok = !chunk.isEmpty() && f.write(chunk) == chunk.size();
        }
        if (ok) ok = f.write(QByteArrayLiteral("</sheetData></worksheet>")) >= 0;
        f.close();
        ok = ok && f.getZipError() == 0;
    }
    zip.close();
    if (!ok || zip.getZipError() != 0)
        return fail(QStringLiteral("%1: zip error %2").arg(d->partial).arg(zip.getZipError()));
    d->body.reset();
    // rename(2) replaces an existing target in one step.
    if (std::rename(QFile::encodeName(d->partial).constData(), QFile::encodeName(d->target).constData()) !=
        0)
        return fail(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(d->target),
                                                 QString::fromLocal8Bit(std::strerror(errno))));
    d->partial.clear();
    // The partial file was private to this process; the finished one gets
    // the permissions any new file of the user gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(d->target).constData(), 0666 & ~mask);
    return true;
}

void XlsxWriter::abort() { d->discard(); }

int XlsxWriter::rowsWritten() const { return d->row; }

}  // namespace platform
