#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>

class QTableView;
class QWidget;

namespace platform {
class MessageSink;
}
namespace store {
class Settings;
}

namespace grid {

class SpreadsheetLauncher;

// The main window's services for the data grids of list windows: column
// layout in Config.ini, the column chooser, selected keys, deleting and
// export to a spreadsheet. A grid is a QTableView whose objectName names
// its layout keys; deletes and the fast export need a grid::ListModel.
class GridHelpers {
public:
    GridHelpers(store::Settings& settings, platform::MessageSink& sink);
    ~GridHelpers();

    // Section = section upper-cased, key = GRIDNAME.W<column>, value = the
    // width or -1 for a hidden column. Nothing happens without an open list.
    void GridColsWidthSave(QTableView* grid, const QString& section);
    // Stored widths; 0 or below hides the column, a column without a key
    // fits its heading and the cells of the first screen.
    void GridColsWidthLoad(QTableView* grid, const QString& section);
    // The column chooser (GridColumnsDialog), modal.
    void GridColsConfigration(QTableView* grid, const QString& section, QWidget* parent = nullptr);

    // Values of field in the selected rows, in selection order, joined by
    // "," into out; mode "STR" quotes each in "'". Number of rows.
    int GridSelectedFetch(QTableView* grid, const QString& field, QString& out,
                          const QString& mode = QString());
    // The same values, for binding.
    QVariantList selectedValues(QTableView* grid, const QString& field, const QString& mode,
                                bool* ok = nullptr);

    // Deletes every row of the listed query after confirmation; reruns the
    // list. Rows deleted, 0 when nothing happened, -1 on failure.
    int GridDeleteCurrentList(QTableView* grid);
    // Deletes the selected rows from table by keyField after confirmation;
    // nothing selected does nothing. Reruns the list.
    int GridSelectedDelete(QTableView* grid, const QString& table, const QString& objectWord,
                           const QString& mode, const QString& keyField);

    // Asks where to save (proposing caption + time in the export folder),
    // writes the shown columns of the whole list to that .xlsx file
    // (headings and cells from the same fields) and opens it in a
    // spreadsheet program; when none can, says where the file is and offers
    // to open its folder. The written file, empty when nothing was exported.
    QString ExportGrid2Excel(QTableView* grid, const QString& caption);
    // The save dialog (parent, proposed path) → the chosen path, empty when
    // cancelled; a file dialog when unset.
    std::function<QString(QWidget*, const QString&)> askSavePath;

    // Where exports are written; Temp/Export under the run path by default.
    void setExportFolder(const QString& folder) { exportFolder_ = folder; }
    QString exportFolder() const { return exportFolder_; }
    SpreadsheetLauncher& launcher() { return *launcher_; }
    store::Settings& settings() { return settings_; }
    platform::MessageSink& sink() { return sink_; }

private:
    store::Settings& settings_;
    platform::MessageSink& sink_;
    std::unique_ptr<SpreadsheetLauncher> launcher_;
    QString exportFolder_;
};

}  // namespace grid
