/*
 * Picks the reader for a file by its content and holds helpers shared by the format readers.
 * open() checks the path and reads the first 4096 bytes. Zip archives go to the ODS or XLSX reader
 * depending on their members, and compound documents go to openXls unless they hold an encrypted
 * package. HTML or XML markup is refused with advice, and any other file goes to openText. The
 * helpers parse cell references, undo _xHHHH_ escapes, refuse DTDs while reading XML, and encode
 * rows as UTF-8 for nextRowUtf8.
 */
#include "platform/spreadsheet_reader.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>

#include "platform/file_target.h"
#include "platform/spreadsheet_formats.h"
#include "platform/zip_archive.h"

namespace platform {

SpreadsheetReader::~SpreadsheetReader() = default;

// Reads into scratch_ through the virtual nextRow(). It allows 3 bytes per UTF-16 unit, which is
// enough for any UTF-8 output, encodes each cell straight into that buffer, records where the cell
// ends, and then trims. For the cells "ab" and "中", room is 9, ends become 2 and 5, and text is 5
// bytes.
bool SpreadsheetReader::nextRowUtf8(SheetRowUtf8* row) {
    row->text.clear();
    row->ends.clear();
    if (!nextRow(&scratch_)) return false;
    row->number = scratch_.number;
    size_t room = 0;
    for (const QString& cell : scratch_.cells) room += size_t(cell.size()) * 3;
    row->text.resize(room);
    char* const start = row->text.data();
    char* end = start;
    QStringEncoder utf8(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    for (const QString& cell : scratch_.cells) {
        end = utf8.appendToBuffer(end, cell);
        row->ends.push_back(quint32(end - start));
    }
    row->text.resize(size_t(end - start));
    return true;
}

// Bijective base 26: for column 27, n starts at 28, giving 'B', then n becomes 1, giving 'A' in
// front, so the result is "AB".
QString columnLetters(int column) {
    QString name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// Leading letters of either case are read as base-26 digits 1–26, and reading stops at the first
// non-letter; "AB12" gives n = 28 and returns 27. No leading letter, or a value beyond 2^24, gives
// -1.
int columnOfRef(QStringView ref) {
    int n = 0, i = 0;
    for (; i < ref.size(); ++i) {
        const char16_t c = ref[i].unicode();
        if (c >= u'A' && c <= u'Z')
            n = n * 26 + (c - u'A' + 1);
        else if (c >= u'a' && c <= u'z')
            n = n * 26 + (c - u'a' + 1);
        else
            break;
        if (n > (1 << 24)) return -1;
    }
    return i == 0 ? -1 : n - 1;
}

// Skips any letters (QChar::isLetter, not only ASCII) and parses the rest as an int: "AB12" gives
// 12, while "AB" or "A1x" gives 0.
int rowOfRef(QStringView ref) {
    int i = 0;
    while (i < ref.size() && ref[i].isLetter()) ++i;
    bool ok = false;
    const int r = ref.mid(i).toInt(&ok);
    return ok ? r : 0;
}

// True only when a token other than the end of the document was read. Only the first error message
// is kept in *error, and raising an error on a DTD makes the reader stop there.
bool nextXmlToken(QXmlStreamReader& r, QString* error) {
    if (r.atEnd()) return false;
    const auto t = r.readNext();
    if (t == QXmlStreamReader::DTD) {
        r.raiseError(QStringLiteral("含有文档类型声明"));
    }
    if (r.hasError()) {
        if (error && error->isEmpty())
            *error = QStringLiteral("表格文件内容有误，无法读取（%1）").arg(r.errorString());
        return false;
    }
    return !r.atEnd();
}

// _x followed by four hex digits and _ becomes that UTF-16 unit, so "a_x000D_b" gives a, a
// carriage return, b. A sequence without four hex digits is copied as it is.
QString unescapeXmlText(const QString& s) {
    if (!s.contains(QLatin1String("_x"))) return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == u'_' && i + 6 < s.size() && s[i + 1] == u'x' && s[i + 6] == u'_') {
            bool ok = false;
            const ushort code = QStringView(s).mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

namespace {

// Builds the UTF-16LE form of an ASCII pattern by putting a zero byte after each character, then
// scans the whole file in 1 MiB chunks from offset 0. The last pattern-length bytes of each chunk
// are put in front of the next, so a match split across two chunks is still found.
bool containsUtf16(QFile& f, const char* ascii) {
    QByteArray pattern;
    for (const char* p = ascii; *p; ++p) {
        pattern += *p;
        pattern += '\0';
    }
    f.seek(0);
    QByteArray tail;
    while (!f.atEnd()) {
        QByteArray chunk = tail + f.read(1 << 20);
        if (chunk.contains(pattern)) return true;
        tail = chunk.right(pattern.size());
    }
    return false;
}

}  // namespace

std::unique_ptr<SpreadsheetReader> SpreadsheetReader::open(const QString& path, QString* error) {
    auto failWith = [&](const QString& why) -> std::unique_ptr<SpreadsheetReader> {
        if (error) *error = why;
        return nullptr;
    };
    QFile f(path);
    // A problem that inputFileProblem reports refuses the file before it is opened; the message is
    // the reason followed by the path.
    if (const QString why = inputFileProblem(path); !why.isEmpty())
        return failWith(QStringLiteral("%1：%2").arg(why, path));
    if (!f.open(QIODevice::ReadOnly))
        return failWith(QStringLiteral("文件无法打开（%1）").arg(f.errorString()));
    const QByteArray head = f.read(4096);
    if (head.isEmpty()) return failWith(QStringLiteral("文件是空的"));

    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06")) {
        f.close();
        auto zip = std::make_unique<ZipArchive>();
        QString e;
        if (!zip->open(path, &e)) return failWith(e);
        // An archive that holds both content.xml and xl/workbook.xml is not taken as ODS and goes
        // to openXlsx.
        if (zip->contains(QStringLiteral("content.xml")) &&
            !zip->contains(QStringLiteral("xl/workbook.xml")))
            return openOds(std::move(zip), error);
        if (zip->contains(QStringLiteral("_rels/.rels")) ||
            zip->contains(QStringLiteral("xl/workbook.xml")))
            return openXlsx(std::move(zip), error);
        return failWith(QStringLiteral("这是一个压缩包，不是表格文件"));
    }
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
        // Office files with a password are kept in this container as an
        // encrypted package, whatever their own format.
        if (containsUtf16(f, "EncryptedPackage"))
            return failWith(
                QStringLiteral("文件设置了密码，请先在表格软件中取消密码并另存后再导入"));
        f.close();
        return openXls(path, error);
    }
    // The markup test ignores case, surrounding whitespace and a UTF-8 byte order mark.
    const QByteArray lower = head.toLower();
    const QByteArray start = lower.trimmed().startsWith("\xEF\xBB\xBF")
                                 ? lower.trimmed().mid(3).trimmed()
                                 : lower.trimmed();
    if (start.startsWith('<')) {
        if (lower.contains("<html") || lower.contains("<table") || lower.contains("<!doctype html"))
            return failWith(
                QStringLiteral("这个文件其实是网页（HTML）格式，只是名字叫%1。请用表格软件打开它，"
                               "另存为 Excel 工作簿（.xlsx）或 CSV 后再导入")
                    .arg(QFileInfo(path).suffix().isEmpty()
                             ? QStringLiteral("表格文件")
                             : QStringLiteral(".") + QFileInfo(path).suffix()));
        return failWith(
            QStringLiteral("这个文件是 XML 格式，不是能直接读取的表格文件。请用表格软件打开它，"
                           "另存为 Excel 工作簿（.xlsx）或 CSV 后再导入"));
    }
    // f is closed so that openText can open the path itself.
    f.close();
    return openText(path, error);
}

}  // namespace platform
