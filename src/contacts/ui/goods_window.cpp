/*
 * Lists articles from the Products table in a grid, next to a category tree whose clicks set a
 * path of the form kRootPath plus a category name. Every listing goes through runList, which asks
 * GoodsStore for SQL and bindings from a GoodsQuery built from the keyword, the name combo, the
 * category in that path and the remembered sort column and direction. Add and edit open a modal
 * GoodsEditor whose saved signal reruns the query. Deletion, clearing and spreadsheet import also
 * go through GoodsStore. The import panel stays hidden until the grid's context menu shows it, and
 * finishing an import reloads both the full list and the tree.
 */
#include "contacts/ui/goods_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QSqlRecord>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "contacts/grid_list_model.h"
#include "contacts/ui/goods_editor.h"
#include "contacts/ui/grid_helpers.h"
#include "platform/message_sink.h"

namespace contacts::ui {

namespace {

// Same button setup as the editor's: autoDefault off so Enter in the search fields never clicks a
// command.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// The path shown for the whole catalogue; a category's path is this followed by its name, and
// category() strips it back off.
const QString kRootPath = kAllCategories + QStringLiteral("\\");

}  // namespace

GoodsWindow::GoodsWindow(QSqlDatabase db, platform::MessageSink& sink, grid::GridHelpers* grids, QWidget* parent)
    : QDialog(parent), store_(db), db_(db), sink_(sink), grids_(grids) {
    setObjectName(QStringLiteral("Tfrm_GoodsManage"));
    setModal(true);
    // openGoodsWindow keeps the window on the stack, so closing must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);

    edtPath_ = new QLineEdit(kRootPath, this);
    edtPath_->setObjectName(QStringLiteral("edtPath"));
    edtPath_->setReadOnly(true);
    keyEdit_ = new QLineEdit(this);
    keyEdit_->setObjectName(QStringLiteral("KeyEdit"));
    cbGoodName_ = new QComboBox(this);
    cbGoodName_->setObjectName(QStringLiteral("cbGoodName"));
    cbGoodName_->setMinimumContentsLength(12);
    auto* search = new QHBoxLayout;
    search->addWidget(edtPath_);
    auto* keyLabel = new QLabel(QStringLiteral("商品关键字："), this);
    keyLabel->setBuddy(keyEdit_);
    search->addWidget(keyLabel);
    search->addWidget(keyEdit_, 1);
    auto* nameLabel = new QLabel(QStringLiteral("商品名："), this);
    nameLabel->setBuddy(cbGoodName_);
    search->addWidget(nameLabel);
    search->addWidget(cbGoodName_);
    auto* btQur = button(this, "btQur", QStringLiteral("查询(&C)"));
    search->addWidget(btQur);

    model_ = new grid::ListModel(this);
    model_->setSource(db, QStringLiteral("Products"), QStringLiteral("ID"));
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setToolTip(QStringLiteral("按住ctrl点击方可多选"));
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    grid_->verticalHeader()->setDefaultSectionSize(22);

    // Import panel
    pBrowse_ = new QGroupBox(QStringLiteral("导入商品"), this);
    pBrowse_->setObjectName(QStringLiteral("pBrowse"));
    importFile_ = new QLineEdit(pBrowse_);
    importFile_->setObjectName(QStringLiteral("ed_file"));
    importFile_->setReadOnly(true);
    auto* btBrowse = button(pBrowse_, "btBrowse", QStringLiteral("浏览.."));
    btStart_ = button(pBrowse_, "btStart", QStringLiteral("开始导入"));
    btStart_->setEnabled(false);
    ckAlert_ = new QCheckBox(QStringLiteral("发现重复记录，请提示我"), pBrowse_);
    ckAlert_->setObjectName(QStringLiteral("ckAlert"));
    byName_ = new QRadioButton(QStringLiteral("仅仅依据商品名判断是否重复"), pBrowse_);
    byName_->setObjectName(QStringLiteral("rabt_qc"));
    auto* byNameSpec = new QRadioButton(QStringLiteral("依据商品名和品牌型号判断是否重复"), pBrowse_);
    byNameSpec->setObjectName(QStringLiteral("rabt_qczh"));
    byNameSpec->setChecked(true);
    progress_ = new QProgressBar(pBrowse_);
    // Progress is kept in thousandths; importFile scales the store's fraction to this range.
    progress_->setRange(0, 1000);
    progress_->hide();
    lblResult_ = new QLabel(pBrowse_);
    lblResult_->setObjectName(QStringLiteral("lblResult"));
    auto* btDone = button(pBrowse_, "btDone", QStringLiteral("完  成"));
    auto* pl = new QVBoxLayout(pBrowse_);
    pl->addWidget(new QLabel(QStringLiteral("请选择Excel数据文件来源："), pBrowse_));
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(importFile_, 1);
    fileRow->addWidget(btBrowse);
    fileRow->addWidget(btStart_);
    pl->addLayout(fileRow);
    auto* optRow = new QHBoxLayout;
    optRow->addWidget(ckAlert_);
    optRow->addWidget(byName_);
    optRow->addWidget(byNameSpec);
    optRow->addStretch();
    optRow->addWidget(btDone);
    pl->addLayout(optRow);
    pl->addWidget(progress_);
    pl->addWidget(lblResult_);
    pBrowse_->hide();

    // Commands
    auto* btSelAll = button(this, "btSelAll", QStringLiteral("全部"));
    auto* btClassifyAll = button(this, "btClassifyAll", QStringLiteral("分类内所有"));
    auto* btInsert = button(this, "btInsert", QStringLiteral("添加"));
    auto* btEdit = button(this, "btEdit", QStringLiteral("修改"));
    auto* btDelete = button(this, "btDelete", QStringLiteral("删除选中"));
    auto* btClearAll = button(this, "btClearAll", QStringLiteral("清 空"));
    btRefresh_ = button(this, "btRefresh", QStringLiteral("刷新"));
    // Stays disabled until the model first resets, which the initial listing at the end of the
    // constructor triggers.
    btRefresh_->setEnabled(false);
    auto* btClose = button(this, "btClose", QStringLiteral("关 闭(&X)"));
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {btSelAll, btClassifyAll, btInsert, btEdit, btDelete, btClearAll, btRefresh_})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(btClose);

    auto* right = new QWidget(this);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addLayout(search);
    rl->addWidget(grid_, 1);
    rl->addWidget(pBrowse_);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 640});
    auto* main = new QVBoxLayout(this);
    main->addWidget(split, 1);
    main->addLayout(commands);

    connect(btQur, &QPushButton::clicked, this, &GoodsWindow::btQurClick);
    connect(keyEdit_, &QLineEdit::returnPressed, this, &GoodsWindow::btQurClick);
    connect(cbGoodName_, &QComboBox::activated, this, &GoodsWindow::btQurClick);
    connect(btSelAll, &QPushButton::clicked, this, &GoodsWindow::btSelAllClick);
    connect(btClassifyAll, &QPushButton::clicked, this, &GoodsWindow::btClassifyAllClick);
    connect(btInsert, &QPushButton::clicked, this, &GoodsWindow::btInsertClick);
    connect(btEdit, &QPushButton::clicked, this, &GoodsWindow::btEditClick);
    connect(grid_, &QTableView::doubleClicked, this, &GoodsWindow::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &GoodsWindow::btDeleteClick);
    connect(btClearAll, &QPushButton::clicked, this, &GoodsWindow::btClearAllClick);
    connect(btRefresh_, &QPushButton::clicked, this, &GoodsWindow::btRefreshClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &GoodsWindow::sortBy);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { btRefresh_->setEnabled(true); });
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A child's path is its root's text, a backslash and its own text, which equals kRootPath
        // plus the category; the root item itself gives kRootPath.
        const QString path = item->parent() ? item->parent()->text(0) + u'\\' + item->text(0) : kRootPath;
        // Clicking the category already shown does not query again.
        if (path == edtPath_->text()) return;
        edtPath_->setText(path);
        btQurClick();
    });
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("添加 商品分类"), this, [this] {
            sink_.inform(QStringLiteral("商品分类无需单独添加，当你添加一个新分类商品时，自动添加分类。"));
        });
        menu.addAction(QStringLiteral("刷新"), this, &GoodsWindow::rebuildTree);
        menu.exec(tree_->viewport()->mapToGlobal(at));
    });
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("选取选中de商品"), this, &GoodsWindow::btEditClick);
        menu.addAction(QStringLiteral("选取并关闭"), this, [this] {
            btEditClick();
            close();
        });
        menu.addAction(QStringLiteral("导入商品"), this, &GoodsWindow::showImportPanel);
        menu.addAction(QStringLiteral("商品导出Excel"), this, [this] {
            if (grids_) grids_->ExportGrid2Excel(grid_, QStringLiteral("商品导出Excel"));
        });
        menu.addAction(QStringLiteral("记住表格列宽"), this, [this] {
            if (grids_) grids_->GridColsWidthSave(grid_, objectName());
        });
        menu.exec(grid_->viewport()->mapToGlobal(at));
    });
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("选择Excel数据文件"), QString(),
            QStringLiteral("Excel(*.xls *.xlsx *.csv *.et *.ods *.txt);;Excel(*.xls)"));
        if (path.isEmpty()) return;
        importFile_->setText(path);
        btStart_->setEnabled(true);
    });
    // Uses the file chosen through the browse button, which enabled this button.
    connect(btStart_, &QPushButton::clicked, this, [this] { importFile(importFile_->text()); });
    connect(btDone, &QPushButton::clicked, this, [this] {
        pBrowse_->hide();
        btRefreshClick();
    });

    resize(860, 560);
    // Names are filled first so the combo sits on kAllGoods before the first listing.
    refillNames();
    btSelAllClick();
    rebuildTree();
    // Widths are loaded here once and again after every query in runList.
    if (grids_) grids_->GridColsWidthLoad(grid_, objectName());
}

QString GoodsWindow::category() const {
    QString path = edtPath_->text();
    // Example: kRootPath followed by a category name gives that name; kRootPath alone gives an
    // empty string, which btClassifyAllClick treats as the whole catalogue.
    if (path.startsWith(kRootPath)) path = path.mid(kRootPath.size());
    return path;
}

void GoodsWindow::refillNames() {
    cbGoodName_->clear();
    // kAllGoods is put at index 0, where btClassifyAllClick resets the combo and which btQurClick
    // reads as no name filter.
    cbGoodName_->addItem(kAllGoods);
    cbGoodName_->addItems(store_.distinctNamesDescending());
}

void GoodsWindow::runList(const GoodsQuery& q) {
    QVariantList binds;
    const QString sql = store_.listSql(q, &binds);
    model_->runQuery(sql, binds);  // a failed query leaves the grid empty
    // Reloaded after each query because the model reset can resize the columns.
    if (grids_) grids_->GridColsWidthLoad(grid_, objectName());
}

void GoodsWindow::btQurClick() {
    const QString name = cbGoodName_->currentText().trimmed();
    // With no keyword and no real name, the search falls back to everything in the current
    // category.
    if (keyEdit_->text().trimmed().isEmpty() && (name.isEmpty() || name == kAllGoods)) {
        btClassifyAllClick();
        return;
    }
    GoodsQuery q;
    q.key = keyEdit_->text();
    q.name = name;
    q.category = category();
    q.sortColumn = sortColumn_;
    q.sortDirection = sortDirection_;
    runList(q);
}

void GoodsWindow::btSelAllClick() {
    edtPath_->setText(kRootPath);
    // Defaults apply only while unset, so a sort chosen in the header survives a "全部".
    if (sortColumn_.isEmpty()) sortColumn_ = QStringLiteral("商品名");
    if (sortDirection_.isEmpty()) sortDirection_ = QStringLiteral("DESC");
    GoodsQuery q;
    q.sortColumn = sortColumn_;
    q.sortDirection = sortDirection_;
    runList(q);
    setWindowTitle(QStringLiteral("商品分类管理(%1)").arg(store_.count()));
    keyEdit_->clear();
    // Refilled after every full listing so names added by saves or imports appear in the combo.
    refillNames();
}

void GoodsWindow::btClassifyAllClick() {
    keyEdit_->clear();
    // Moves the name combo back to kAllGoods, so the listing is filtered by category alone.
    cbGoodName_->setCurrentIndex(0);
    const QString c = category();
    if (c.isEmpty()) {
        btSelAllClick();
        return;
    }
    GoodsQuery q;
    q.category = c;
    // A category listing ignores the remembered sort order.
    q.sorted = false;
    runList(q);
}

void GoodsWindow::sortBy(int column) {
    const QString name = model_->headerData(column, Qt::Horizontal).toString();
    // Headers that are not store columns are ignored, so only those names reach the SQL as sort
    // column.
    if (!GoodsStore::columns().contains(name)) return;
    sortColumn_ = name;
    // Toggles the direction: ASC in any case becomes DESC, anything else, empty included, becomes
    // ASC; after btSelAllClick's default DESC the first header click sorts ascending.
    sortDirection_ = sortDirection_.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                           : QStringLiteral("ASC");
    GoodsQuery q;
    q.key = keyEdit_->text();
    // Unlike btQurClick, the name is passed untrimmed and may be kAllGoods; the store decides what
    // that means.
    q.name = cbGoodName_->currentText();
    q.category = category();
    q.sortColumn = sortColumn_;
    q.sortDirection = sortDirection_;
    runList(q);
}

void GoodsWindow::btRefreshClick() {
    btQurClick();
    setWindowTitle(QStringLiteral("商品信息管理(%1)").arg(store_.count()));
}

void GoodsWindow::rebuildTree() {
    tree_->clear();
    auto* root = new QTreeWidgetItem(tree_, {kAllCategories});
    for (const QString& c : store_.distinctCategories()) new QTreeWidgetItem(root, {c});
    root->setExpanded(true);
}

void GoodsWindow::openEditor(const Article* from) {
    // The editor lives only during exec, so receivers of editorOpened must not keep its pointer.
    GoodsEditor editor(db_, sink_, this);
    if (from) editor.setArticle(*from);
    // Each save in the editor reruns the current query, so the grid is up to date while the editor
    // is still open.
    connect(&editor, &GoodsEditor::saved, this, &GoodsWindow::btQurClick);
    emit editorOpened(&editor);
    editor.exec();
}

void GoodsWindow::btInsertClick() { openEditor(nullptr); }

void GoodsWindow::btEditClick() {
    const QModelIndex cur = grid_->currentIndex();
    if (model_->rowCount() == 0 || !cur.isValid()) {
        sink_.inform(QStringLiteral("没有商品可修改，请先选中或添加一个商品！"));
        return;
    }
    auto value = [&](const QString& column) {
        // Columns are looked up by header name; one missing from the result gives an empty field
        // instead of failing.
        const int c = model_->record().indexOf(column);
        return c < 0 ? QString() : model_->data(model_->index(cur.row(), c)).toString();
    };
    Article a;
    a.id = value(QStringLiteral("ID"));
    a.name = value(QStringLiteral("商品名"));
    a.shortCode = value(QStringLiteral("简码"));
    a.number = value(QStringLiteral("货号"));
    a.model = value(QStringLiteral("规格"));
    a.price = value(QStringLiteral("单价"));
    a.wholesale = value(QStringLiteral("批价"));
    a.unit = value(QStringLiteral("单位"));
    a.category = value(QStringLiteral("分类"));
    a.remark = value(QStringLiteral("备注"));
    openEditor(&a);
}

void GoodsWindow::btDeleteClick() {
    // One index per fully selected row, taken from the key column, so each index's data is that
    // row's identifier.
    const QModelIndexList rows = grid_->selectionModel()->selectedRows(model_->keyColumn());
    if (rows.isEmpty()) return;
    if (!sink_.askYesNo(QStringLiteral("真的要删除选中的商品信息吗?"), QStringLiteral("删除确认"))) return;
    QList<qint64> ids;
    for (const QModelIndex& i : rows) ids << i.data().toLongLong();
    QString error;
    if (!store_.deleteIds(ids, &error)) sink_.error(QStringLiteral("删除失败,") + error);
    // The list is reloaded even after a failed deletion, to show what is actually stored.
    btQurClick();
}

void GoodsWindow::btClearAllClick() {
    if (!sink_.askYesNo(QStringLiteral("清空将删除所有商品信息，且不可恢复！确定要清空吗？"), QStringLiteral("确认")))
        return;
    QString error;
    // The store's error text is not shown, only a fixed failure message.
    if (!store_.clearAll(&error)) sink_.error(QStringLiteral("清空失败！"), QStringLiteral("确认"));
    btQurClick();
}

void GoodsWindow::showImportPanel() {
    pBrowse_->show();
    lblResult_->setText(QStringLiteral("导入准备就绪！"));
}

GoodsStore::ImportResult GoodsWindow::importFile(const QString& path) {
    progress_->setValue(0);
    progress_->show();
    lblResult_->setText(QStringLiteral("正在验证数据文件有效性！"));
    // byName_ checked means duplicates are judged by name alone, otherwise by name and model; the
    // callback's fraction 0.25 becomes 250 of 1000, and processEvents keeps the bar painted during
    // the import.
    const auto r = store_.importFile(path, byName_->isChecked(), ckAlert_->isChecked(), sink_, 0, [this](double f) {
        progress_->setValue(int(f * 1000));
        QCoreApplication::processEvents();
    });
    // When the import did not run, the same file must be chosen again before another start.
    if (!r.ran) btStart_->setEnabled(false);
    progress_->hide();
    lblResult_->setText(r.endText);
    btSelAllClick();
    // The tree is rebuilt because imported rows can bring new categories.
    rebuildTree();
    return r;
}

// Blocks until the window is closed; the window is destroyed on return.
void openGoodsWindow(QSqlDatabase db, platform::MessageSink& sink, grid::GridHelpers* grids, QWidget* parent) {
    GoodsWindow w(db, sink, grids, parent);
    w.exec();
}

}  // namespace contacts::ui
