#pragma once

#include <QString>
#include <vector>

class QAbstractItemModel;

namespace grid {

// One shown column of a grid: where its values come from and its heading.
struct ExportColumn {
    int modelColumn;
    QString heading;
};

// Writes the heading row and then every row of the model's list to an .xlsx
// file, each cell taken from the column its heading names. A ListModel's
// list is read again from the database in one pass, so rows the view never
// fetched are exported too without being kept in memory. false with the
// reason; no file is left behind then.
bool exportModel(QAbstractItemModel* model, const std::vector<ExportColumn>& columns,
                 const QString& path, QString* error = nullptr, int* rows = nullptr);

}  // namespace grid
