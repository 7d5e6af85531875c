#include "support/xlsx_sheet_reader.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <QXmlStreamReader>

namespace testsupport {

namespace {

QByteArray entry(QuaZip& zip, const QString& name) {
    if (!zip.setCurrentFile(name)) return {};
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

int columnIndex(const QString& ref) {
    int n = 0;
    for (QChar c : ref) {
        if (!c.isLetter()) break;
        n = n * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return n - 1;
}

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
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip)) {
        s.error = QStringLiteral("cannot unzip %1 (%2)").arg(path).arg(zip.getZipError());
        return s;
    }
    const QByteArray sheet = entry(zip, QStringLiteral("xl/worksheets/sheet1.xml"));
    const QStringList shared = sharedStrings(entry(zip, QStringLiteral("xl/sharedStrings.xml")));
    s.stylesXml = QString::fromUtf8(entry(zip, QStringLiteral("xl/styles.xml")));
    if (sheet.isEmpty()) {
        s.error = QStringLiteral("no xl/worksheets/sheet1.xml");
        return s;
    }
    QXmlStreamReader r(sheet);
    QStringList row;
    QList<int> rowStyles;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() && !(r.isEndElement() && r.name() == QLatin1String("row"))) continue;
        if (r.isEndElement()) {
            s.rows << row;
            s.styles << rowStyles;
            continue;
        }
        if (r.name() == QLatin1String("col")) {
            const int min = r.attributes().value(QLatin1String("min")).toInt();
            while (s.columnWidths.size() < min) s.columnWidths << 0;
            s.columnWidths[min - 1] = r.attributes().value(QLatin1String("width")).toDouble();
        } else if (r.name() == QLatin1String("row")) {
            row.clear();
            rowStyles.clear();
        } else if (r.name() == QLatin1String("c")) {
            const int col = columnIndex(r.attributes().value(QLatin1String("r")).toString());
            const QString type = r.attributes().value(QLatin1String("t")).toString();
            const int style = r.attributes().value(QLatin1String("s")).toInt();
            QString text;
            while (!(r.isEndElement() && r.name() == QLatin1String("c")) && !r.atEnd()) {
                r.readNext();
                if (r.isStartElement() && (r.name() == QLatin1String("t") || r.name() == QLatin1String("v")))
                    text += r.readElementText();
            }
            if (type == QLatin1String("s")) text = shared.value(text.toInt());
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
