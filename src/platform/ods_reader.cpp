/*
 * Reads OpenDocument spreadsheets out of a zip archive. openOds hands the archive to an OdsReader;
 * load() makes one pass over content.xml to collect the sheet names, and selectSheet(0) opens a
 * second stream over the same part and stops just inside the chosen table element. nextRow() reads
 * table-row elements from that position and calls cellText() for each cell to build the shown
 * text. A row marked number-rows-repeated is handed out again from pending/pendingLeft rather than
 * read from the XML again. fail() keeps the first error, so once reading has failed every later
 * nextRow() returns false.
 */
#include <vector>

#include "platform/cell_format.h"
#include "platform/spreadsheet_formats.h"
#include "platform/zip_archive.h"

namespace platform {

namespace {

const QString kBadXml = QStringLiteral("表格文件内容有误，无法读取（%1）");

// Repeats a writer may claim; LibreOffice pads sheets with 1,048,576 empty
// rows and 1,024 empty columns, which are skipped, not expanded.
constexpr int kMaxRows = 1048576;

class OdsReader : public SpreadsheetReader {
  public:
    std::unique_ptr<ZipArchive> zip;
    QStringList names;
    // The stream that nextRow() reads. selectSheet() replaces it each time, and progress() reports
    // 0 while it is null.
    std::unique_ptr<ZipMember> member;
    QXmlStreamReader xml;
    int rowNumber = 0;  // last row read
    // A copy of the last row with content whose repeat count was above 1; pendingLeft is how many
    // more copies nextRow() must return before it reads XML again.
    SheetRow pending;   // a row repeated by number-rows-repeated
    int pendingLeft = 0;
    bool ended = false;

    // Uses its own ZipMember over content.xml, so the stream that selectSheet() opens later starts
    // at the top of the part.
    bool load(QString* error) {
        // Sheet names: one pass over the table elements, skipping their content.
        ZipMember m(*zip);
        if (!m.openMember(QStringLiteral("content.xml"), error)) return false;
        QXmlStreamReader r(&m);
        while (nextXmlToken(r, error)) {
            if (!r.isStartElement()) continue;
            if (r.name() == QLatin1String("table") && r.prefix() == QLatin1String("table")) {
                names << r.attributes().value(QLatin1String("table:name")).toString();
                r.skipCurrentElement();
            }
        }
        // Read to its end, so the checksum vouches for every sheet read later.
        if (m.failure().isEmpty()) m.finish();
        if (!m.failure().isEmpty()) {
            if (error) *error = m.failure();
            return false;
        }
        // nextXmlToken returns false both at the end and on an error; only a filled error string
        // tells the two apart.
        if (error && !error->isEmpty()) return false;
        if (names.isEmpty()) {
            if (error) *error = QStringLiteral("文件中没有工作表");
            return false;
        }
        return true;
    }

    QStringList sheetNames() const override { return names; }
    double progress() const override { return member ? member->progress() : 0.0; }

    bool selectSheet(int index) override {
        // All row state is reset before the index check, so a failed selection leaves no stream
        // and nextRow() returns false.
        clearError();
        xml.clear();
        member.reset();
        rowNumber = 0;
        pendingLeft = 0;
        ended = false;
        if (index < 0 || index >= names.size()) return fail(QStringLiteral("没有这个工作表"));
        sheet_ = index;
        member = std::make_unique<ZipMember>(*zip);
        QString error;
        if (!member->openMember(QStringLiteral("content.xml"), &error)) return fail(error);
        xml.setDevice(member.get());
        int seen = 0;
        while (nextXmlToken(xml, &error)) {
            if (xml.isStartElement() && xml.name() == QLatin1String("table") &&
                xml.prefix() == QLatin1String("table")) {
                // seen is compared before it is incremented, so index 0 matches the first table;
                // for index 2, two tables are skipped whole and the third one's start element is
                // where reading stops.
                if (seen++ == index) return true;
                xml.skipCurrentElement();
            }
        }
        if (!error.isEmpty()) return fail(error);
        if (!member->failure().isEmpty()) return fail(member->failure());
        return fail(QStringLiteral("没有这个工作表"));
    }

    // The shown text of one cell; the reader stands on its start element.
    QString cellText() {
        // Depth starts at 1 for the cell's own start element, so the loop ends on the cell's end
        // element. Each text:p after the first adds a newline, text:s adds text:c spaces clamped
        // to 1–1000 (a missing attribute gives 1), and character data counts only inside child
        // elements.
        const auto a = xml.attributes();
        const QString type = a.value(QLatin1String("office:value-type")).toString();
        const QString value = a.value(QLatin1String("office:value")).toString();
        const QString dateValue = a.value(QLatin1String("office:date-value")).toString();
        QString text;
        int paragraphs = 0;
        QString err;
        int depth = 1;
        while (depth > 0 && nextXmlToken(xml, &err)) {
            if (xml.isStartElement()) {
                ++depth;
                const auto n = xml.name();
                if (n == QLatin1String("p")) {
                    if (paragraphs++) text += u'\n';
                } else if (n == QLatin1String("s")) {
                    const int c = xml.attributes().value(QLatin1String("text:c")).toInt();
                    text += QString(std::clamp(c, 1, 1000), u' ');
                } else if (n == QLatin1String("tab")) {
                    text += u'\t';
                } else if (n == QLatin1String("line-break")) {
                    text += u'\n';
                } else if (n == QLatin1String("annotation")) {
                    xml.skipCurrentElement();  // comments are not cell text
                    // skipCurrentElement consumes the annotation's end element, so depth is
                    // brought back here and not in the end-element branch.
                    --depth;
                }
            } else if (xml.isEndElement()) {
                --depth;
            } else if (xml.isCharacters() && depth > 1) {
                text += xml.text();
            }
        }
        if (!err.isEmpty()) fail(err);
        // Date cells return their stored office:date-value, not the shown text: its first 19
        // characters with T turned into a space, and a time of 00:00:00 dropped so that only the
        // date remains.
        if (type == QLatin1String("date") && !dateValue.isEmpty()) {
            QString t = dateValue.left(19);
            t.replace(u'T', u' ');
            if (t.endsWith(QLatin1String(" 00:00:00"))) t.chop(9);
            return t;
        }
        // A float cell whose shown text is empty or in exponent form returns generalNumber of the
        // stored value, so every digit of a long number is kept.
        if (type == QLatin1String("float") && !value.isEmpty() &&
            (text.contains(u'E') || text.contains(u'e') || text.isEmpty()))
            return generalNumber(value);  // a long id shown in scientific notation
        return text;
    }

    bool nextRow(SheetRow* row) override {
        row->cells.clear();
        // Repeated copies are served before any XML is read, and row->number keeps counting so
        // that each copy gets its own sheet row.
        if (pendingLeft > 0) {
            --pendingLeft;
            *row = pending;
            row->number = ++rowNumber;
            return true;
        }
        if (failed() || ended || !member) return false;
        QString err;
        while (nextXmlToken(xml, &err)) {
            if (xml.isEndElement() && xml.name() == QLatin1String("table") &&
                xml.prefix() == QLatin1String("table")) {
                ended = true;
                return false;
            }
            if (!xml.isStartElement() || xml.name() != QLatin1String("table-row")) continue;
            // A missing or non-numeric attribute gives 0, which max() raises to 1; the same holds
            // for the column repeat below.
            const int repeat = std::max(
                1, xml.attributes().value(QLatin1String("table:number-rows-repeated")).toInt());
            QStringList cells;
            int col = 0;
            QString e2;
            while (nextXmlToken(xml, &e2)) {
                if (xml.isEndElement() && xml.name() == QLatin1String("table-row")) break;
                if (!xml.isStartElement()) continue;
                if (xml.name() == QLatin1String("table-cell") ||
                    xml.name() == QLatin1String("covered-table-cell")) {
                    const int reps =
                        std::max(1, xml.attributes()
                                        .value(QLatin1String("table:number-columns-repeated"))
                                        .toInt());
                    const QString text = cellText();
                    if (failed()) return false;
                    // Empty cells only advance col; a later cell with text pads the gap with empty
                    // strings, so trailing empty cells are never added. For "a", an empty cell
                    // repeated 3 times, then "b", the result is a, "", "", "", b.
                    if (!text.isEmpty()) {
                        // Copies stop at maxColumns_, while col still advances beyond it.
                        for (int k = 0; k < reps && col + k < maxColumns_; ++k) {
                            while (cells.size() < col + k) cells.append(QString());
                            cells.append(text);
                        }
                    }
                    // 64-bit arithmetic with a cap at 2^24 keeps a huge columns-repeated value
                    // from overflowing int.
                    col = int(std::min<qint64>(qint64(col) + reps, 1 << 24));
                } else {
                    // Other children of the row are skipped whole, so their text is not taken for
                    // cells.
                    xml.skipCurrentElement();
                }
            }
            if (!e2.isEmpty()) return fail(e2);
            // A row without text yields nothing; rowNumber still advances by its repeat count so
            // later rows keep their sheet numbers.
            if (cells.isEmpty()) {
                rowNumber = int(std::min<qint64>(qint64(rowNumber) + repeat, kMaxRows + 1));
                continue;
            }
            row->cells = cells;
            row->number = ++rowNumber;
            if (repeat > 1) {
                pending = *row;
                // A repeated row is returned at most kMaxRows times in total, one of them now.
                pendingLeft = std::min(repeat, kMaxRows) - 1;
            }
            return true;
        }
        // The loop ended without the table's end element. The reason reported is, in order of
        // preference, a token error, a member failure, an XML error, or else a stream that simply
        // stopped.
        if (!err.isEmpty()) return fail(err);
        if (!member->failure().isEmpty()) return fail(member->failure());
        if (xml.hasError()) return fail(kBadXml.arg(xml.errorString()));
        return fail(kBadXml.arg(QStringLiteral("工作表数据不完整")));
    }
};

}  // namespace

// Takes ownership of the archive. Returns nullptr with a message when load() or the first sheet
// fails, using a generic message when load() gave no reason.
std::unique_ptr<SpreadsheetReader> openOds(std::unique_ptr<ZipArchive> zip, QString* error) {
    auto r = std::make_unique<OdsReader>();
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
