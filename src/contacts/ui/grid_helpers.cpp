/*
 * Keeps the column layout, selection and export logic of list grids in one place. Column widths go
 * to the user ini under an upper-cased section, one key per column built from the grid's
 * objectName. Loading fits columns that have no stored width to their contents and, on an empty
 * list, remembers those fitted widths in a grid property, so a later save drops them instead of
 * storing them. Selection helpers read one field of the selected rows, and the delete helper binds
 * those values as keys. Deletes, selection reads and export wrap their row walks in a Frozen
 * guard. Export writes the shown columns in view order to an .xlsx file and hands it to the
 * spreadsheet launcher.
 */
#include "contacts/ui/grid_helpers.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTableView>

#include "contacts/grid_export.h"
#include "contacts/grid_list_model.h"
#include "contacts/grid_sql.h"
#include "contacts/spreadsheet_launcher.h"
#include "contacts/ui/grid_columns_dialog.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/settings.h"

namespace grid {

namespace {

// Used both as the default passed to the ini read and as the lower bound of any fitted width.
constexpr int kDefaultWidth = 40;

bool listOpen(QTableView* grid) {
    if (!grid || !grid->model()) return false;
    // A ListModel reports whether its query is open; any other model counts as open once it has at
    // least one column.
    if (auto* list = qobject_cast<ListModel*>(grid->model())) return list->isOpen();
    return grid->model()->columnCount() > 0;
}

// A width no one could have dragged to (a grid closed before it was ever
// laid out): no width at all, the column fits itself instead.
bool noWidth(QTableView* grid, int width) {
    // With a minimum section size of 20, widths 1 to 19 count as no width. A width of 0 is left to
    // the callers, and negative widths mean hidden.
    return width > 0 && width < std::max(grid->horizontalHeader()->minimumSectionSize(), 16);
}

// Grid property: the widths fitted to an empty list, by column.
const char* const kEmptyFit = "bpEmptyListWidths";

QString widthKey(QTableView* grid, int column) {
    // A grid named dbgList gives DBGLIST.W0, DBGLIST.W1 and so on; two grids with the same
    // objectName in one section share these keys.
    return grid->objectName().toUpper() + QStringLiteral(".W") + QString::number(column);
}

// The column holding field: by the query's field name, else by heading.
int columnOf(QAbstractItemModel* model, const QString& field) {
    // The SQL field name is tried first because it can differ from the displayed heading; the
    // heading match ignores case, and -1 means neither matched.
    if (auto* sql = qobject_cast<QSqlQueryModel*>(model)) {
        const int c = sql->record().indexOf(field);
        if (c >= 0) return c;
    }
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Freezes a grid's drawing while a helper walks its rows.
class Frozen {
public:
    // Held as a local, so the destructor re-enables painting and restores the cursor on every
    // return path.
    explicit Frozen(QTableView* g) : g_(g) {
        g_->setUpdatesEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Frozen() {
        QApplication::restoreOverrideCursor();
        g_->setUpdatesEnabled(true);
    }

private:
    QTableView* g_;
};

// Heading and the cells of the rows a screen shows, within sensible bounds.
int fittedWidth(QTableView* grid, int column) {
    constexpr int kMaxFitted = 360;
    const int heading = grid->horizontalHeader()->sectionSizeHint(column);
    int cells = 0;
    QAbstractItemModel* m = grid->model();
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    // At least 600 pixels' worth of rows is sampled even in a small viewport: with 30-pixel rows
    // and a 400-pixel viewport that is 600 / 30 + 1 = 21 rows.
    const int screenRows = std::max(grid->viewport()->height(), 600) / rowHeight + 1;
    const QFontMetrics fm(grid->font());
    // Room for the focus frame on both sides plus 8 pixels beyond the text.
    const int pad = 2 * grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 8;
    for (int r = 0; r < std::min(m->rowCount(), screenRows); ++r)
        cells = std::max(cells, fm.horizontalAdvance(m->index(r, column).data(Qt::DisplayRole).toString()) + pad);
    // The result stays within 40 to 360: a heading hint of 120 and a widest cell of 500 give 360,
    // and an empty column with a 20-pixel heading gives 40.
    return std::clamp(std::max(heading, cells), kDefaultWidth, kMaxFitted);
}

}  // namespace

GridHelpers::GridHelpers(store::Settings& settings, platform::MessageSink& sink)
    : settings_(settings),
      sink_(sink),
      launcher_(std::make_unique<SpreadsheetLauncher>(settings)),
      exportFolder_(settings.runPath() + QStringLiteral("Temp/Export/")) {}

GridHelpers::~GridHelpers() = default;

void GridHelpers::GridColsWidthSave(QTableView* grid, const QString& section) {
    // Without an open list the grid's widths mean nothing, so the stored layout is left untouched.
    if (!listOpen(grid)) return;
    if (section.isEmpty()) {
        sink_.error(QStringLiteral("保存表格列宽异常！"));
        return;
    }
    platform::IniFile& ini = settings_.OpenUserIniFile();
    const QString sec = section.toUpper();
    ini.beginBatch();
    // A width fitted to the headings of an empty list, left as it was, is
    // no width: stored, it would squeeze the first names listed later.
    const QVariantMap emptyFit = grid->property(kEmptyFit).toMap();
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const int w = grid->isColumnHidden(c) ? -1 : grid->columnWidth(c);
        const QVariant fitted = emptyFit.value(QString::number(c));
        // Deleting the key makes the next load fit the column again. A width of 0, an implausibly
        // small width, or one still equal to the empty-list fit all count as unset; hidden columns
        // store -1.
        if (w == 0 || noWidth(grid, w) || (fitted.isValid() && fitted.toInt() == w))
            ini.deleteKey(sec, widthKey(grid, c));
        else
            ini.writeInteger(sec, widthKey(grid, c), w);
    }
    ini.endBatch();
}

void GridHelpers::GridColsWidthLoad(QTableView* grid, const QString& section) {
    if (section.isEmpty()) {
        sink_.error(QStringLiteral("保存表格列宽异常！"));
        return;
    }
    platform::IniFile& ini = settings_.OpenUserIniFile();
    // The empty-section check comes before the open-list check, so an empty section is reported
    // even for a grid that has no open list.
    if (!listOpen(grid)) return;
    const QString sec = section.toUpper();
    const bool empty = grid->model()->rowCount() == 0;
    QVariantMap emptyFit;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString key = widthKey(grid, c);
        // A missing key starts at 0 and is replaced by a fitted width just below; for a key that
        // exists, readInteger is given 40 as its default.
        int w = ini.valueExists(sec, key) ? ini.readInteger(sec, key, kDefaultWidth) : 0;
        // A column nobody sized fits its heading and what the first screen shows.
        if (!ini.valueExists(sec, key) || noWidth(grid, w)) {
            w = fittedWidth(grid, c);
            // Only fits made while the list has no rows are recorded, because those reflect the
            // headings alone.
            if (empty) emptyFit.insert(QString::number(c), w);
        }
        // A stored -1 or 0 hides the column; a fitted width is at least 40, so a column with no
        // stored width is always shown.
        if (w > 0) {
            grid->setColumnHidden(c, false);
            grid->setColumnWidth(c, w);
        } else {
            grid->setColumnHidden(c, true);
        }
    }
    // The property is replaced on each load, so loading a list with rows clears what an earlier
    // empty load recorded.
    grid->setProperty(kEmptyFit, emptyFit);
}

void GridHelpers::GridColsConfigration(QTableView* grid, const QString& section, QWidget* parent) {
    if (!listOpen(grid)) return;
    // With no parent given, the dialog is centred on the window that holds the grid.
    GridColumnsDialog dlg(*this, grid, section, parent ? parent : grid->window());
    dlg.exec();
}

QVariantList GridHelpers::selectedValues(QTableView* grid, const QString& field, const QString& mode,
                                         bool* ok) {
    QVariantList out;
    // ok turns false only for a missing field name or an unknown column; no open list or no
    // selection model returns an empty list with ok still true.
    if (ok) *ok = true;
    if (field.isEmpty()) {
        if (ok) *ok = false;
        sink_.error(QStringLiteral("DBGrid记录选取失败~") + QStringLiteral("没有指定列名~"));
        return out;
    }
    if (!listOpen(grid) || !grid->selectionModel()) return out;
    const int col = columnOf(grid->model(), field);
    if (col < 0) {
        if (ok) *ok = false;
        sink_.error(QStringLiteral("DBGrid记录选取失败~") + field);
        return out;
    }
    const bool asText = mode.toUpper() == QLatin1String("STR");
    Frozen frozen(grid);
    // selectedRows(col) lists only rows whose every column is selected, each as its index in col,
    // so a partly selected row is skipped.
    for (const QModelIndex& row : grid->selectionModel()->selectedRows(col)) {
        const QVariant v = grid->model()->data(row, Qt::EditRole);
        // STR mode turns each value into text; otherwise the model's own type is kept for binding.
        out << (asText ? QVariant(v.toString()) : v);
    }
    return out;
}

int GridHelpers::GridSelectedFetch(QTableView* grid, const QString& field, QString& out,
                                   const QString& mode) {
    out.clear();
    const QVariantList values = selectedValues(grid, field, mode);
    const bool quote = mode.toUpper() == QLatin1String("STR");
    QStringList parts;
    // Values 3 and 7 give '3','7' in STR mode and 3,7 otherwise; the return is the value count,
    // here 2.
    for (const QVariant& v : values) parts << (quote ? u'\'' + v.toString() + u'\'' : v.toString());
    out = parts.join(u',');
    return int(values.size());
}

int GridHelpers::GridDeleteCurrentList(QTableView* grid) {
    auto* list = grid ? qobject_cast<ListModel*>(grid->model()) : nullptr;
    if (!list || !list->isOpen()) return 0;
    if (!sink_.askYesNo(QStringLiteral("此操作将删除当前查询到的所有记录，确定删除吗？"),
                        QStringLiteral("警告")))
        return 0;
    QString why;
    int n;
    {
        Frozen frozen(grid);
        // The list is re-run inside the frozen scope even when the delete failed, so the grid
        // shows what is left before painting resumes.
        n = deleteListed(*list, &why);
        list->refresh();
    }
    if (n < 0) {
        sink_.error(QStringLiteral("删除出现异常！"));
        return -1;
    }
    sink_.inform(QString::number(n) + QStringLiteral("条记录删除成功！"));
    return n;
}

int GridHelpers::GridSelectedDelete(QTableView* grid, const QString& table, const QString& objectWord,
                                    const QString& mode, const QString& keyField) {
    auto* list = grid ? qobject_cast<ListModel*>(grid->model()) : nullptr;
    if (!list) return 0;
    bool ok = true;
    const QVariantList keys = selectedValues(grid, keyField, mode, &ok);
    // selectedValues has already reported a missing field or column, so a false ok returns
    // quietly, as does an empty selection.
    if (!ok || keys.isEmpty()) return 0;
    const QString word = objectWord.isEmpty() ? QStringLiteral("数据记录") : objectWord;
    if (!sink_.askYesNo(QStringLiteral("确认要删除所选中的") + QString::number(keys.size()) +
                            QStringLiteral("个") + word + QStringLiteral("吗?"),
                        QStringLiteral("删除确认")))
        return 0;
    QString why;
    // The delete runs on the list's own database connection; the list is refreshed only after a
    // successful delete.
    const int n = deleteByKeys(list->database(), table, keyField, keys, &why);
    if (n < 0) {
        sink_.error(QStringLiteral("删除失败，错误=") + why);
        return -1;
    }
    list->refresh();
    sink_.inform(QString::number(n) + QStringLiteral("个") + word + QStringLiteral("删除成功！"),
                 QStringLiteral("提示"));
    return n;
}

QString GridHelpers::ExportGrid2Excel(QTableView* grid, const QString& caption) {
    if (!listOpen(grid) || grid->model()->rowCount() == 0) {
        sink_.inform(QStringLiteral("没有可导出的数据~"));
        return {};
    }
    // Headings and cells both follow the columns the grid shows, in the
    // order it shows them.
    std::vector<ExportColumn> columns;
    QHeaderView* head = grid->horizontalHeader();
    // Columns are walked in visual order, so a column dragged elsewhere is exported where it
    // appears; logicalIndex maps each position back to the model column.
    for (int v = 0; v < head->count(); ++v) {
        const int c = head->logicalIndex(v);
        if (grid->isColumnHidden(c)) continue;
        columns.push_back({c, grid->model()->headerData(c, Qt::Horizontal).toString()});
    }
    QString name = store::DataFolder::plainFileName(caption);
    if (name.isEmpty()) name = QStringLiteral("导出");
    QDir().mkpath(exportFolder_);
    // The proposal is name-yyyyMMdd-hhmmss.xlsx in the export folder, which is created first so
    // the save dialog can open there.
    const QString proposed = QDir(exportFolder_).filePath(
        name + u'-' + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
        QStringLiteral(".xlsx"));
    // The clerk says where the file goes; the proposal is the usual place.
    QString file = askSavePath ? askSavePath(grid->window(), proposed)
                               : QFileDialog::getSaveFileName(grid->window(), QStringLiteral("导出Excel"), proposed,
                                                              QStringLiteral("Excel 工作簿 (*.xlsx)"));
    if (file.isEmpty()) return {};
    // A name typed without the extension gets .xlsx appended; one already ending in .XLSX in any
    // case is kept as typed.
    if (!file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)) file += QStringLiteral(".xlsx");
    QString why;
    bool ok;
    {
        Frozen frozen(grid);
        ok = exportModel(grid->model(), columns, file, &why);
    }
    if (!ok) {
        sink_.error(QStringLiteral("数据导出Excel出错,错误提示:") + why);
        return {};
    }
    // When no program can open it the clerk learns where it is, not only
    // that the spreadsheet programs did not start.
    platform::RecordingMessageSink quiet;
    if (launcher_->openExcelApplication(file, quiet) == SpreadsheetLauncher::Opened::None) {
        const QString folder = QFileInfo(file).absolutePath();
        if (sink_.askYesNo(QStringLiteral("数据已导出到：\n") + QDir::toNativeSeparators(file) +
                               QStringLiteral("\n\n没有找到可以打开它的表格软件(WPS或者Office)。\n要打开所在的文件夹吗？"),
                           QStringLiteral("导出Excel")))
            launcher_->openWithDesktop(folder);
    }
    // The path is returned whether or not a program opened it; only an empty result means nothing
    // was written.
    return file;
}

}  // namespace grid
