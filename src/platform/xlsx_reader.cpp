/*
 * Reads an xlsx workbook from a zip archive as a stream of rows. load follows the package
 * relationships from the root to the workbook part and collects the worksheets, the 1904 date flag
 * and the number format of each cell style, then opens the shared-string part. selectSheet opens
 * one worksheet member and reads up to its sheetData, taking the declared size on the way. nextRow
 * and nextRowUtf8 then pull one row per call, reading further shared strings only when a cell's
 * index needs them. openXlsx loads and selects sheet 0. Before a sheet is open, errors go to the
 * caller's QString; after that they go to the reader's fail state.
 */
#include <QHash>
#include <QList>
#include <climits>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_format.h"
#include "platform/spreadsheet_formats.h"
#include "platform/xml_scanner.h"
#include "platform/zip_archive.h"

namespace platform {

namespace {

// Used for malformed or incomplete XML; the %1 gets the specific cause, such as an unfinished part
// or a mismatched tag.
const QString kBadXml = QStringLiteral("表格文件内容有误，无法读取（%1）");
// Used only for row or column numbers past the worksheet limits below.
const QString kDamaged = QStringLiteral("表格文件已损坏（%1），请重新取得文件");

// The most rows and columns a worksheet has: a number past them is damage.
constexpr qint64 kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

// Resolves a relationship target against the folder of its source part. A leading '/' means the
// package root. ".." drops the last folder, and at the root it is simply ignored. "." and empty
// steps are skipped. For example, base "xl" and target "../docProps/app.xml" give
// "docProps/app.xml".
QString joinPath(const QString& base, const QString& target) {
    if (target.startsWith(u'/')) return target.mid(1);
    QStringList parts = base.isEmpty() ? QStringList() : base.split(u'/');
    for (const QString& p : target.split(u'/')) {
        if (p == QLatin1String("..")) {
            if (!parts.isEmpty()) parts.removeLast();
        } else if (!p.isEmpty() && p != QLatin1String(".")) {
            parts << p;
        }
    }
    return parts.join(u'/');
}

// The relationship's type URI and its target, already resolved to a path in the archive.
struct Rel {
    QString type;
    QString target;
};

// Relationships of a part: Id -> (type, resolved target).
QHash<QString, Rel> readRels(const ZipArchive& zip, const QString& partPath, QString* error) {
    QHash<QString, Rel> rels;
    // The part "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". The root (empty partPath) has
    // slash -1 and gives "_rels/.rels".
    const int slash = partPath.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : partPath.left(slash);
    const QString relsPath = (folder.isEmpty() ? QString() : folder + u'/') +
                             QStringLiteral("_rels/") + partPath.mid(slash + 1) +
                             QStringLiteral(".rels");
    // A part without a rels file simply has no relationships; this is not an error.
    if (!zip.contains(relsPath)) return rels;
    // A failed read is reported through *error; callers check it, since an empty hash cannot tell
    // a failure from no relationships.
    const QByteArray xml = zip.read(relsPath, error);
    QXmlStreamReader r(xml);
    while (nextXmlToken(r, error)) {
        if (r.isStartElement() && r.name() == QLatin1String("Relationship")) {
            const auto a = r.attributes();
            // External targets are outside the archive, so there is nothing to read.
            if (a.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
            // On a duplicate Id, the later entry replaces the earlier one.
            rels.insert(a.value(QLatin1String("Id")).toString(),
                        {a.value(QLatin1String("Type")).toString(),
                         joinPath(folder, a.value(QLatin1String("Target")).toString())});
        }
    }
    return rels;
}

// Digits of a whole number, spaces around allowed; -1 when it is none.
qint64 wholeNumber(std::string_view s) {
    // For example, " 42 " gives 42, "+7" gives 7, and "-3", "4.0" or "" give -1. The limit of 12
    // digits keeps n far from overflowing qint64.
    auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    if (s.empty() || s.size() > 12) return -1;
    qint64 n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

// Column index (from 0) of a reference such as "AB12"; -1 when none,
// kMaxSheetColumns when past the last column.
int columnOfBytes(std::string_view ref) {
    // Letters count as bijective base 26, with A=1 and Z=26. For "AB12": A gives 1, B gives
    // 1*26+2=28, the loop stops at '1', and the result is 27. A reference with no leading letter
    // gives -1.
    int n = 0;
    size_t i = 0;
    for (; i < ref.size(); ++i) {
        const char c = ref[i];
        if (c >= 'A' && c <= 'Z')
            n = n * 26 + (c - 'A' + 1);
        else if (c >= 'a' && c <= 'z')
            n = n * 26 + (c - 'a' + 1);
        else
            break;
        // Once n passes the limit it stays at kMaxSheetColumns+1, so a long run of letters cannot
        // overflow; the result is then kMaxSheetColumns.
        if (n > kMaxSheetColumns) n = kMaxSheetColumns + 1;
    }
    return i == 0 ? -1 : n - 1;
}

// Cell text as stored, with its _xHHHH_ escapes undone.
QString textOf(std::string_view utf8) {
    const QString s = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    // The unescape pass is skipped unless the "_x" marker occurs at all.
    return utf8.find("_x") == std::string_view::npos ? s : unescapeXmlText(s);
}

// The overloads let readRow's template clear and test either kind of row.
void clearRow(SheetRow* row) { row->cells.clear(); }
void clearRow(SheetRowUtf8* row) {
    row->text.clear();
    row->ends.clear();
}
bool rowEmpty(const SheetRow* row) { return row->cells.isEmpty(); }
bool rowEmpty(const SheetRowUtf8* row) { return row->ends.empty(); }

// Streams one selected worksheet at a time over the zip archive, with workbook-wide shared
// strings, styles and the date system.
class XlsxReader : public SpreadsheetReader {
  public:
    // Declared first, so it is destroyed after the members that read from it.
    std::unique_ptr<ZipArchive> zip;
    struct Sheet {
        QString name;
        QString path;
    };
    std::vector<Sheet> sheets;
    // Shared strings as decoded UTF-8, one after another: a workbook of
    // 100,000 rows holds ~700,000 of them, as QStrings ~3x the memory.
    // They are read as far as the rows need them: writers number them in
    // the order of first use, so opening reads those of the first rows and
    // the rest come with the rows (on an import's reading thread, instead
    // of all of them before the first row is stored).
    std::string sharedText;
    // End offset in sharedText of each item. Item i spans [sharedEnds[i-1], sharedEnds[i]), and
    // the first item starts at 0.
    std::vector<quint32> sharedEnds;
    // Both are non-null only while part of the shared-string member is still unread; they are
    // reset once its end is reached.
    std::unique_ptr<ZipMember> sharedMember;
    std::unique_ptr<XmlScanner> sharedXml;
    // Once set, every later shared-string read fails with this message.
    QString sharedError;
    // One entry per <xf> of <cellXfs>, indexed by a cell's s attribute.
    std::vector<NumberFormat> styles;
    bool date1904 = false;

    std::unique_ptr<ZipMember> member;
    std::unique_ptr<XmlScanner> xml;
    // Row count from the sheet's <dimension>, clamped to 0..kMaxSheetRows; it is 0 when absent.
    int dimensionRows = 0;
    // Number of the last row started. A row with a missing or non-increasing r takes lastRow+1.
    int lastRow = 0;
    int dataDepth = 0;  // nesting inside <sheetData>
    // inData is true inside a non-empty <sheetData>. ended is set when it closes, or when the
    // sheet has none.
    bool inData = false;
    bool ended = false;

    bool load(QString* error);
    QStringList sheetNames() const override {
        QStringList n;
        for (const Sheet& s : sheets) n << s.name;
        return n;
    }
    bool selectSheet(int index) override;
    bool nextRow(SheetRow* row) override { return readRow(row); }
    bool nextRowUtf8(SheetRowUtf8* row) override { return readRow(row); }
    int declaredRows() const override { return dimensionRows; }
    double progress() const override { return member ? member->progress() : 0.0; }

  private:
    // A sheet that reads wrong may be a damaged member: that is said first.
    bool sheetFail(const QString& why) { return fail(member && !member->finish() ? member->failure() : why); }
    bool openSharedStrings(const QString& path, QString* error);
    // Reads shared strings until there are more than index, or to the end
    // (index -1); false with sharedError when the member is damaged.
    bool readSharedStrings(qint64 index);
    // The view points into sharedText, so it is valid only until more shared strings are appended.
    std::string_view sharedUtf8(std::string_view index);
    bool cellParts(bool* hasInline);
    QString shownText(std::string_view type, int style, std::string_view value, bool hasInline);
    std::string_view shownUtf8(std::string_view type, int style, std::string_view value, bool hasInline);
    // One row into either kind of row: the walk over the XML is the same.
    template <class Row>
    bool readRow(Row* row);
    void put(SheetRow* row, int col, std::string_view type, int style, std::string_view value, bool hasInline);
    void put(SheetRowUtf8* row, int col, std::string_view type, int style, std::string_view value, bool hasInline);
    // Scratch space reused from cell to cell.
    std::string attr_, value_, inline_, type_, utf8_;
};

bool XlsxReader::load(QString* error) {
    // Fallback path, used when the root relationships name no officeDocument.
    QString officeDoc = QStringLiteral("xl/workbook.xml");
    for (const Rel& rel : readRels(*zip, QString(), error))
        if (rel.type.endsWith(QLatin1String("/officeDocument"))) officeDoc = rel.target;
    // readRels has no failure return, so the error text is the only signal.
    if (error && !error->isEmpty()) return false;
    const QByteArray wb = zip->read(officeDoc, error);
    // If an empty part leaves no message, openXlsx supplies a general one.
    if (wb.isEmpty()) return false;
    const QHash<QString, Rel> rels = readRels(*zip, officeDoc, error);
    if (error && !error->isEmpty()) return false;
    QXmlStreamReader r(wb);
    while (nextXmlToken(r, error)) {
        if (!r.isStartElement()) continue;
        if (r.name() == QLatin1String("workbookPr")) {
            const auto v = r.attributes().value(QLatin1String("date1904"));
            date1904 = v == QLatin1String("1") || v == QLatin1String("true");
        } else if (r.name() == QLatin1String("sheet")) {
            const auto a = r.attributes();
            QString id;
            // The id attribute is matched by local name, whatever its namespace prefix is.
            for (const auto& at : a)
                if (at.name() == QLatin1String("id")) id = at.value().toString();
            const auto it = rels.constFind(id);
            // Sheets with a missing relationship or one not of worksheet type are left out, so
            // sheet indices count worksheets only.
            if (it == rels.constEnd() || !it->type.endsWith(QLatin1String("/worksheet"))) continue;
            sheets.push_back(
                {unescapeXmlText(a.value(QLatin1String("name")).toString()), it->target});
        }
    }
    if (error && !error->isEmpty()) return false;
    if (sheets.empty()) {
        if (error) *error = QStringLiteral("文件中没有工作表");
        return false;
    }
    // Shared strings and styles do not depend on each other, so the hash order does not matter.
    for (const Rel& rel : rels) {
        if (rel.type.endsWith(QLatin1String("/sharedStrings"))) {
            if (!openSharedStrings(rel.target, error)) return false;
        } else if (rel.type.endsWith(QLatin1String("/styles"))) {
            const QByteArray st = zip->read(rel.target, error);
            if (st.isEmpty()) return false;
            QHash<int, QString> codes;
            QXmlStreamReader s(st);
            bool inXfs = false;
            while (nextXmlToken(s, error)) {
                if (s.isStartElement()) {
                    const auto a = s.attributes();
                    // Custom codes must appear before the xf elements that use them. Any id
                    // without a custom code falls back to the built-in formats.
                    if (s.name() == QLatin1String("numFmt")) {
                        codes.insert(a.value(QLatin1String("numFmtId")).toInt(),
                                     a.value(QLatin1String("formatCode")).toString());
                    } else if (s.name() == QLatin1String("cellXfs")) {
                        inXfs = true;
                    } else if (inXfs && s.name() == QLatin1String("xf")) {
                        const int id = a.value(QLatin1String("numFmtId")).toInt();
                        styles.push_back(codes.contains(id)
                                             ? NumberFormat::fromCode(codes.value(id))
                                             : NumberFormat::builtin(id));
                    }
                } else if (s.isEndElement() && s.name() == QLatin1String("cellXfs")) {
                    inXfs = false;
                }
            }
            if (error && !error->isEmpty()) return false;
        }
    }
    return true;
}

bool XlsxReader::openSharedStrings(const QString& path, QString* error) {
    sharedMember = std::make_unique<ZipMember>(*zip);
    if (!sharedMember->openMember(path, error)) return false;
    sharedXml = std::make_unique<XmlScanner>(*sharedMember);
    if (!sharedXml->begin()) sharedError = sharedMember->finish() ? sharedXml->error() : sharedMember->failure();
    // Reading item 0 now makes a part that is broken at its start fail at load, not in the middle
    // of the rows.
    if (readSharedStrings(0)) return true;
    if (error) *error = sharedError;
    return false;
}

bool XlsxReader::readSharedStrings(qint64 index) {
    // A recorded failure is sticky, so a damaged part never yields a partial index.
    if (!sharedError.isEmpty()) return false;
    if (!sharedXml) return true;  // all read
    XmlScanner& s = *sharedXml;
    auto failed = [&](const QString& why) {
        sharedError = sharedMember->finish() ? why : sharedMember->failure();
        return false;
    };
    std::string text;
    // An index of -1 never satisfies the condition, so the loop runs to the member's end.
    while (index < 0 || qint64(sharedEnds.size()) <= index) {
        const XmlScanner::Token& t = s.next();
        if (t.type == XmlScanner::Error) return failed(s.error());
        if (t.type == XmlScanner::Eof) {
            // End of data with elements still open means the part was cut short.
            if (s.depth() > 0) return failed(kBadXml.arg(QStringLiteral("共享文本不完整")));
            sharedXml.reset();
            sharedMember.reset();
            return true;
        }
        if (t.type != XmlScanner::Start || t.local != "si") continue;
        // The text runs of the item; phonetic guides are not shown in the cell.
        text.clear();
        std::string_view plain;
        // Fast path for the common <si><t>text</t></si>. Anything else, such as rich-text runs, is
        // walked token by token.
        if (!t.empty && s.plainText("<t>", "</t></si>", &plain)) {
            text = plain;
        } else if (!t.empty) {
            // outer is the depth outside <si>, so an End token back at that depth is </si>.
            const int outer = s.depth() - 1;
            for (;;) {
                const XmlScanner::Token& u = s.next();
                if (u.type == XmlScanner::Error) return failed(s.error());
                // The outer loop's next call sees the end of data again and checks the depth
                // there.
                if (u.type == XmlScanner::Eof) break;
                if (u.type == XmlScanner::End && s.depth() == outer) break;
                if (u.type != XmlScanner::Start) continue;
                if (u.local == "rPh") {
                    if (!s.skipElement()) return failed(s.error());
                } else if (u.local == "t") {
                    if (!s.readElementText(&text)) return failed(s.error());
                }
            }
        }
        // Offsets are stored as quint32, so total text past 4 GiB is refused.
        if (sharedText.size() + text.size() > std::numeric_limits<quint32>::max())
            return failed(kBadXml.arg(QStringLiteral("共享文本过多")));
        sharedText += text;
        // Empty items also get an end, so item numbers stay aligned with the indices cells use.
        sharedEnds.push_back(quint32(sharedText.size()));
    }
    return true;
}

// With ends {3,3,8}, item 1 is empty (3..3) and item 2 is bytes 3..8. A non-numeric index gives
// empty text.
std::string_view XlsxReader::sharedUtf8(std::string_view index) {
    const qint64 i = wholeNumber(index);
    if (i < 0) return {};
    // A failed read also puts the reader itself into the failed state, which readRow checks after
    // each put.
    if (i >= qint64(sharedEnds.size()) && !readSharedStrings(i)) {
        fail(sharedError);
        return {};
    }
    // An index past the end of a fully read part shows as an empty cell, not as an error.
    if (i >= qint64(sharedEnds.size())) return {};
    const quint32 from = i == 0 ? 0 : sharedEnds[size_t(i) - 1];
    return std::string_view(sharedText).substr(from, sharedEnds[size_t(i)] - from);
}

bool XlsxReader::selectSheet(int index) {
    // All sheet state is reset first, so a failed select leaves no sheet open.
    clearError();
    xml.reset();
    member.reset();
    dimensionRows = 0;
    lastRow = 0;
    inData = false;
    ended = false;
    if (index < 0 || index >= int(sheets.size())) return fail(QStringLiteral("没有这个工作表"));
    sheet_ = index;
    member = std::make_unique<ZipMember>(*zip);
    QString error;
    if (!member->openMember(sheets[index].path, &error)) return fail(error);
    xml = std::make_unique<XmlScanner>(*member);
    if (!xml->begin()) return sheetFail(xml->error());
    // Read up to the rows, taking the declared size on the way.
    for (;;) {
        const XmlScanner::Token& t = xml->next();
        if (t.type == XmlScanner::Error) return sheetFail(xml->error());
        if (t.type == XmlScanner::Eof) break;
        if (t.type != XmlScanner::Start) continue;
        if (t.local == "dimension") {
            if (xml->attribute("ref", &attr_)) {
                const std::string_view ref(attr_);
                const size_t colon = ref.find(':');
                std::string_view last = colon == std::string_view::npos ? ref : ref.substr(colon + 1);
                // "A1:D250" keeps "D250", the letters are stripped, and "250" gives 250. A single
                // "A1" gives 1. A value that is not a number clamps to 0.
                while (!last.empty() && ((last.front() >= 'A' && last.front() <= 'Z') ||
                                         (last.front() >= 'a' && last.front() <= 'z')))
                    last.remove_prefix(1);
                dimensionRows = int(std::clamp<qint64>(wholeNumber(last), 0, kMaxSheetRows));
            }
        } else if (t.local == "sheetData") {
            // A self-closing <sheetData/> has no rows. dataDepth is the depth inside sheetData,
            // where each <row> opens and closes.
            inData = !t.empty;
            ended = t.empty;
            dataDepth = xml->depth();
            return true;
        }
    }
    // Reaching the end with elements still open means the member is truncated; a complete sheet
    // without sheetData just has no rows.
    if (xml->depth() > 0) return sheetFail(kBadXml.arg(QStringLiteral("工作表数据不完整")));
    ended = true;  // a sheet without rows
    return true;
}

// The value and inline text of a cell whose content is more than a <v>.
bool XlsxReader::cellParts(bool* hasInline) {
    value_.clear();
    inline_.clear();
    *hasInline = false;
    const int outer = xml->depth() - 1;
    for (;;) {
        const XmlScanner::Token& t = xml->next();
        if (t.type == XmlScanner::Error) return sheetFail(xml->error());
        if (t.type == XmlScanner::Eof) return sheetFail(kBadXml.arg(QStringLiteral("工作表数据不完整")));
        if (t.type == XmlScanner::End && xml->depth() == outer) break;
        if (t.type != XmlScanner::Start) continue;
        bool ok = true;
        if (t.local == "v") {
            value_.clear();
            ok = xml->readElementText(&value_);
        } else if (t.local == "is") {
            *hasInline = true;
            const int isOuter = xml->depth() - 1;
            const bool selfClosed = t.empty;  // t is the scanner's token, changing below
            while (ok && !selfClosed) {
                const XmlScanner::Token& u = xml->next();
                if (u.type == XmlScanner::Error || u.type == XmlScanner::Eof) {
                    ok = false;
                } else if (u.type == XmlScanner::End && xml->depth() == isOuter) {
                    break;
                } else if (u.type == XmlScanner::Start) {
                    if (u.local == "rPh")
                        ok = xml->skipElement();  // phonetic guide text is not shown in the cell
                    else if (u.local == "t")
                        ok = xml->readElementText(&inline_);
                }
            }
        } else {
            ok = xml->skipElement();  // <f>, extensions
        }
        // The scanner gives no message when the data ends inside <is>, so a general one is used.
        if (!ok) return sheetFail(xml->error().isEmpty() ? kBadXml.arg(QStringLiteral("工作表数据不完整")) : xml->error());
    }
    return true;
}

QString XlsxReader::shownText(std::string_view type, int style, std::string_view value, bool hasInline) {
    // When hasInline is set, it takes precedence over any type other than "s".
    if (type == "s") return textOf(sharedUtf8(value));
    if (type == "inlineStr" || hasInline) return textOf(inline_);
    if (type == "str") return textOf(value);
    if (type == "b") return value == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    if (type == "e") return QString::fromUtf8(value.data(), qsizetype(value.size()));
    // A value like YYYY-MM-DDT00:00:00 becomes YYYY-MM-DD. Otherwise left(19) keeps the time to
    // whole seconds and drops any fraction or zone.
    if (type == "d") {
        // ISO date text: the date, and the time only when there is one
        QString t = QString::fromUtf8(value.data(), qsizetype(value.size()));
        t.replace(u'T', u' ');
        if (t.endsWith(QLatin1String(" 00:00:00"))) t.chop(9);
        return t.left(19);
    }
    // Numeric cells without a value stay empty, whatever their style.
    if (value.empty()) return QString();
    // An out-of-range style index, including the -1 of a non-numeric s, uses a default
    // NumberFormat.
    const NumberFormat& f =
        style >= 0 && style < int(styles.size()) ? styles[style] : NumberFormat();
    return formatNumber(QString::fromUtf8(value.data(), qsizetype(value.size())).trimmed(), f, date1904);
}

// Text kinds return views without converting through QString. Those views point into sharedText,
// inline_, the scanner's value or utf8_, so they are valid only until the next cell.
std::string_view XlsxReader::shownUtf8(std::string_view type, int style, std::string_view value, bool hasInline) {
    std::string_view text;
    if (type == "s") {
        text = sharedUtf8(value);
    } else if (type == "inlineStr" || hasInline) {
        text = inline_;
    } else if (type == "str") {
        text = value;
    } else {  // numbers, dates, truth values and errors as the sheet shows them
        utf8_ = shownText(type, style, value, hasInline).toStdString();
        return utf8_;
    }
    if (text.find("_x") == std::string_view::npos) return text;
    utf8_ = textOf(text).toStdString();
    return utf8_;
}

void XlsxReader::put(SheetRow* row, int col, std::string_view type, int style, std::string_view value,
                     bool hasInline) {
    // Empty text adds no cell. Any gap up to col is padded with empty strings, and a repeated
    // column overwrites the earlier value.
    const QString text = shownText(type, style, value, hasInline);
    if (text.isEmpty()) return;
    while (row->cells.size() < col) row->cells.append(QString());
    if (row->cells.size() == col)
        row->cells.append(text);
    else
        row->cells[col] = text;
}

void XlsxReader::put(SheetRowUtf8* row, int col, std::string_view type, int style, std::string_view value,
                     bool hasInline) {
    const std::string_view text = shownUtf8(type, style, value, hasInline);
    if (text.empty()) return;
    // The gap gets ends equal to the current text size. For ends {2} with text "ab", col 3 and
    // "xyz": ends become {2,2,2}, then text "abxyz" and ends {2,2,2,5}.
    if (col >= row->size()) {
        row->ends.resize(size_t(col), quint32(row->text.size()));  // cells between are empty
        row->text.append(text);
        row->ends.push_back(quint32(row->text.size()));
        return;
    }
    // A column met again or out of order: rare, so the row is laid out anew.
    std::vector<std::string> cells;
    for (int i = 0; i < row->size(); ++i) cells.emplace_back(row->cell(i));
    // col is below the current cell count here, so the index is in range.
    cells[size_t(col)] = text;
    row->text.clear();
    row->ends.clear();
    for (const std::string& c : cells) {
        row->text += c;
        row->ends.push_back(quint32(row->text.size()));
    }
}

// Returns true only for a closed row that has at least one cell, skipping empty rows. It returns
// false at the end of sheetData or on failure; failed() tells these apart.
template <class Row>
bool XlsxReader::readRow(Row* row) {
    clearRow(row);
    // After the end or a failure, every call returns false without reading.
    if (failed() || ended || !inData) return false;
    int number = 0;
    int nextCol = 0;
    bool inRow = false;
    for (;;) {
        const XmlScanner::Token& t = xml->next();
        if (t.type == XmlScanner::Error) return sheetFail(xml->error());
        if (t.type == XmlScanner::Eof) return sheetFail(kBadXml.arg(QStringLiteral("工作表数据不完整")));
        if (t.type == XmlScanner::Start) {
            if (t.local == "row") {
                inRow = !t.empty;
                qint64 r = 0;
                if (xml->attribute("r", &attr_)) {
                    r = wholeNumber(attr_);
                    // Digits too many to read are a number past the limit too.
                    if (r < 0 && !attr_.empty() &&
                        attr_.find_first_not_of("0123456789 \t\r\n+") == std::string::npos)
                        r = kMaxSheetRows + 1;
                }
                // Row numbers only increase. With lastRow 5: r=10 gives 10, while r=3 or no r
                // gives 6.
                const qint64 at = r > lastRow ? r : qint64(lastRow) + 1;
                if (at > kMaxSheetRows)
                    return fail(kDamaged.arg(QStringLiteral("行号超过了工作表最多的%1行").arg(kMaxSheetRows)));
                number = int(at);
                lastRow = number;
                nextCol = 0;
                clearRow(row);
            } else if (inRow && t.local == "c") {
                int col = -1;
                qint64 style = 0;
                type_.clear();
                size_t at = 0;
                std::string_view name, raw;
                // Only the single-letter attributes r, t and s matter, so longer names are skipped
                // without decoding.
                while (xml->nextAttribute(&at, &name, &raw)) {
                    if (name.size() != 1) continue;
                    // The decoded text goes into attr_, which is reused for the next attribute.
                    // type_ copies it, and col and style are taken from it at once.
                    if (raw.find('&') != std::string_view::npos) {
                        attr_.clear();
                        XmlScanner::decode(raw, &attr_, true);
                        raw = attr_;
                    }
                    if (name == "r")
                        col = columnOfBytes(raw);
                    else if (name == "t")
                        type_ = raw;
                    else if (name == "s")
                        style = wholeNumber(raw);
                }
                // A cell without r goes right after the previous cell of the row.
                if (col < 0) col = nextCol;
                if (col >= kMaxSheetColumns)
                    return fail(kDamaged.arg(QStringLiteral("列号超过了工作表最多的%1列（XFD）").arg(kMaxSheetColumns)));
                nextCol = col + 1;
                // A self-closing cell has no value but still moves nextCol on.
                if (t.empty) continue;
                std::string_view value;
                bool hasInline = false;
                // Fast path for a cell holding just <v>...</v>; anything else goes through
                // cellParts.
                if (!xml->plainText("<v>", "</v></c>", &value)) {
                    if (!cellParts(&hasInline)) return false;
                    value = value_;
                }
                // Columns at or past maxColumns_ are parsed but not stored.
                if (col < maxColumns_) put(row, col, type_, int(style), value, hasInline);
                if (failed()) return false;  // a shared string that could not be read
            } else if (!xml->skipElement()) {
                return sheetFail(xml->error());
            }
        } else if (t.type == XmlScanner::End) {
            if (t.local == "row") {
                // A </row> must close an open row at the depth rows open at, or the tags are
                // mismatched.
                if (!inRow || xml->depth() != dataDepth) return sheetFail(kBadXml.arg(QStringLiteral("标记不匹配")));
                inRow = false;
                // An empty row does not end the call; the walk continues with the next row.
                if (!rowEmpty(row)) {
                    row->number = number;
                    return true;
                }
            } else if (t.local == "sheetData") {
                if (inRow || xml->depth() != dataDepth - 1) return sheetFail(kBadXml.arg(QStringLiteral("标记不匹配")));
                ended = true;
                // The rows read are only as good as the whole member, and
                // the shared strings theirs.
                if (!member->finish()) return fail(member->failure());
                if (!readSharedStrings(-1)) return fail(sharedError);
                // A false result with no failure recorded marks the normal end of the rows.
                return false;
            }
        }
    }
}

}  // namespace

// Takes ownership of the archive. A load failure with no message of its own gets a general one; a
// select failure reports the reader's error.
std::unique_ptr<SpreadsheetReader> openXlsx(std::unique_ptr<ZipArchive> zip, QString* error) {
    auto r = std::make_unique<XlsxReader>();
    r->zip = std::move(zip);
    QString e;
    if (!r->load(&e)) {
        if (error) *error = e.isEmpty() ? QStringLiteral("文件无法读取") : e;
        return nullptr;
    }
    if (!r->selectSheet(0)) {
        if (error) *error = r->error();
        return nullptr;
    }
    return r;
}

}  // namespace platform
