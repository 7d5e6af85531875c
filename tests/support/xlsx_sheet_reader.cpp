/*
 * Reads back the first worksheet of an .xlsx zip. It pulls the sheet, shared-strings and styles
 * entries, resolves string cells through the shared-string list, and records each cell's style
 * index beside its text. Style indices are mapped to number format, boldness and font size by
 * pairing cellXfs entries with the fonts list. A missing entry reads as empty, so a file without
 * styles still yields rows, while a missing sheet sets error.
 */
#include "support/xlsx_sheet_reader.h"

#include <QXmlStreamReader>

#include "platform/zip_archive.h"

namespace testsupport {

namespace {

// An absent entry gives an empty array, and read errors are discarded.
QByteArray entry(const platform::ZipArchive& zip, const QString& name) {
    if (!zip.contains(name)) return {};
    QString error;
    return zip.read(name, &error);
}

// Builds the table by position: the nth xf in cellXfs becomes style n, taking bold and size from
// the font its fontId names.
QList<XlsxSheet::Style> cellStyles(const QByteArray& xml) {
    QList<std::pair<bool, double>> fonts;
    QList<XlsxSheet::Style> out;
    QXmlStreamReader r(xml);
    bool inFonts = false, inXfs = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            const auto n = r.name();
            if (n == QLatin1String("fonts")) inFonts = true;
            else if (n == QLatin1String("cellXfs")) inXfs = true;
            else if (inFonts && n == QLatin1String("font")) fonts.append({false, 0});
            else if (inFonts && n == QLatin1String("b")) fonts.last().first = true;
            else if (inFonts && n == QLatin1String("sz"))
                fonts.last().second = r.attributes().value(QLatin1String("val")).toDouble();
            else if (inXfs && n == QLatin1String("xf")) {
                // An out-of-range fontId yields a default font: not bold, size 0.
                const auto f = fonts.value(r.attributes().value(QLatin1String("fontId")).toInt());
                out.append({r.attributes().value(QLatin1String("numFmtId")).toInt(), f.first, f.second});
            }
        } else if (r.isEndElement()) {
            if (r.name() == QLatin1String("fonts")) inFonts = false;
            else if (r.name() == QLatin1String("cellXfs")) inXfs = false;
        }
    }
    return out;
}

// Reads the leading letters as base 26 with A=1, then shifts to zero-based: "B3" gives 2-1=1, and
// "AA1" gives 26+1-1=26.
int columnIndex(const QString& ref) {
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter()) break;
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return n - 1;
}

// Collects the text of each si entry in order, joining all of its t runs, so rich-text pieces
// become one string.
QStringList sharedStrings(const QByteArray& xml) {
    QStringList out;
    QXmlStreamReader r(xml);
    QString cur;
    bool in = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("si")) {
            in = true;
            cur.clear();
        } else if (in && r.isStartElement() && r.name() == QLatin1String("t")) {
            cur += r.readElementText();
        } else if (r.isEndElement() && r.name() == QLatin1String("si")) {
            out << cur;
            in = false;
        }
    }
    return out;
}

}  // namespace

XlsxSheet readXlsxSheet(const QString& path) {
    XlsxSheet s;
    platform::ZipArchive zip;
    if (!zip.open(path, &s.error)) return s;
    const QByteArray sheet = entry(zip, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QStringList shared = sharedStrings(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
    const QByteArray styles = entry(zip, QStringLiteral("xl/styles.xml"));
    s.stylesXml = QString::fromUtf8(styles);
    s.cellStyles = cellStyles(styles);
    s.sheetXml = QString::fromUtf8(sheet);
    if (sheet.isEmpty()) {
        s.error = QStringLiteral("no xl/worksheets/sheet1.xml");
        return s;
    }
    QXmlStreamReader r(sheet);
    QStringList row;
    QList<int> rowStyles;
    while (!r.atEnd()) {
        r.readNext();
        // Only start elements and the end of a row matter here. A row's end appends the cells
        // gathered since that row started.
        if (!r.isStartElement() && !(r.isEndElement() && r.name() == QLatin1String("row"))) continue;
        if (r.isEndElement()) {
            s.rows << row;
            s.styles << rowStyles;
            continue;
        }
        if (r.name() == QLatin1String("col")) {
            const int min = r.attributes().value(QLatin1String("min")).toInt();
            while (s.columnWidths.size() < min) s.columnWidths << 0;
            // Only the min column of a col range gets the width; earlier columns without their own
            // entry stay 0.
            s.columnWidths[min - 1] = r.attributes().value(QLatin1String("width")).toDouble();
        } else if (r.name() == QLatin1String("row")) {
            row.clear();
            rowStyles.clear();
        } else if (r.name() == QLatin1String("c")) {
            const int col = columnIndex(r.attributes().value(QLatin1String("r")).toString());
            const QString type = r.attributes().value(QLatin1String("t")).toString();
            const int style = r.attributes().value(QLatin1String("s")).toInt();
            QString text;
            // Consumes the cell's children up to its end tag, concatenating the text of any t or v
            // element.
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && (r.name() == QLatin1String("t") || r.name() == QLatin1String("v")))
                    text += r.readElementText();
            }
            // For a shared-string cell the text is an index into the shared list, and a bad index
            // gives an empty text.
            if (type == QLatin1String("s")) text = shared.value(text.toInt());
            // Pads skipped columns with empty texts and style 0 so the cell lands at the index its
            // letters give.
            while (row.size() <= col) {
                row << QString();
                rowStyles << 0;
            }
            row[col] = text;
            rowStyles[col] = style;
        }
    }
    if (r.hasError()) {
        s.error = r.errorString();
        return s;
    }
    s.ok = true;
    return s;
}

}  // namespace testsupport
