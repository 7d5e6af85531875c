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
};

XlsxSheet readXlsxSheet(const QString& path);

}  // namespace testsupport
