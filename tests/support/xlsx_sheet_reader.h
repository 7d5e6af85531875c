#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// The first worksheet of an .xlsx file read back: every row as its cell
// texts (gaps filled with empty texts), plus the style index of each cell.
struct XlsxSheet {
    bool ok = false;
    QString error;
    QList<QStringList> rows;
    QList<QList<int>> styles;
    QList<double> columnWidths;  // <cols>, by column
    QString stylesXml;           // xl/styles.xml as written
    // What each cell style index stands for.
    struct Style {
        int numFmtId = 0;
        bool bold = false;
        double fontSize = 0;
    };
    QList<Style> cellStyles;
    Style styleAt(int row, int column) const { return cellStyles.value(styles.value(row).value(column)); }
    QString sheetXml;  // xl/worksheets/sheet1.xml as written
};

XlsxSheet readXlsxSheet(const QString& path);

}  // namespace testsupport
