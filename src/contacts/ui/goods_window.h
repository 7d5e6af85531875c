#pragma once

#include <QDialog>

#include "contacts/goods.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTreeWidget;

namespace grid {
class GridHelpers;
class ListModel;
}  // namespace grid
namespace platform {
class MessageSink;
}

namespace contacts::ui {

// The goods catalogue (form Tfrm_GoodsManage): category tree, search,
// grid, changes, spreadsheet import and export.
class GoodsWindow : public QDialog {
    Q_OBJECT

public:
    GoodsWindow(QSqlDatabase db, platform::MessageSink& sink, grid::GridHelpers* grids, QWidget* parent = nullptr);

    void btQurClick();
    void btSelAllClick();
    void btClassifyAllClick();
    void btInsertClick();
    void btEditClick();
    void btDeleteClick();
    void btClearAllClick();
    void btRefreshClick();
    void rebuildTree();
    void sortBy(int column);
    // The import panel's "开始导入" on a file.
    GoodsStore::ImportResult importFile(const QString& path);

    QTableView* grid() const { return grid_; }
    grid::ListModel* model() const { return model_; }
    QTreeWidget* tree() const { return tree_; }
    QString category() const;

signals:
    // An editor was opened (tests drive it before it runs).
    void editorOpened(QDialog* editor);

private:
    void refillNames();
    void runList(const GoodsQuery& q);
    void openEditor(const Article* from);
    void showImportPanel();

    GoodsStore store_;
    QSqlDatabase db_;
    platform::MessageSink& sink_;
    grid::GridHelpers* grids_;
    grid::ListModel* model_;
    QTableView* grid_;
    QTreeWidget* tree_;
    QLineEdit* edtPath_;
    QLineEdit* keyEdit_;
    QComboBox* cbGoodName_;
    QPushButton* btRefresh_;
    QString sortColumn_ = QStringLiteral("商品名");
    QString sortDirection_ = QStringLiteral("DESC");
    // import panel
    QGroupBox* pBrowse_;
    QLineEdit* importFile_;
    QPushButton* btStart_;
    QCheckBox* ckAlert_;
    QRadioButton* byName_;
    QProgressBar* progress_;
    QLabel* lblResult_;
};

// Opens the catalogue modally ("商品管理", its tool bar button, the receipt's "[管理商品]").
void openGoodsWindow(QSqlDatabase db, platform::MessageSink& sink, grid::GridHelpers* grids, QWidget* parent);

}  // namespace contacts::ui
