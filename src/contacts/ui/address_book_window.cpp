/*
 * A dialog showing the address book: a tree of unit types, provinces and groups beside a grid
 * backed by grid::ListModel, with quick and advanced search and commands to add, edit, delete and
 * export contacts. Each filter change is written into query_, then runSearch() builds the SQL and
 * reloads the model, and afterQuery() refreshes the status, column widths and sort indicator.
 * refreshTree() rebuilds the tree's children from PersonStore after changes. With
 * setPickMode(true) the same window serves as a picker: a double-click stores the contact and
 * accepts.
 */
#include "contacts/ui/address_book_window.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "contacts/grid_list_model.h"
#include "contacts/person_store.h"
#include "contacts/ui/contact_services.h"
#include "contacts/ui/grid_helpers.h"
#include "contacts/ui/contact_editor.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "store/database.h"
#include "store/settings.h"

namespace contacts {

namespace {

// The settings section for this window's column widths.
const QString kSection = QStringLiteral("Tfm_PersonManage");
// Shown as the search box's tooltip and, through eventFilter, when the label is clicked.
const QString kKeyHint = QStringLiteral("默认查找单位、联系人、电话、手机、地址、助记码几项。");
// Selected rows: white on blue (0x0C93DC as the colour value 14455564 reads).
const QColor kSelected(0x0C, 0x93, 0xDC);

// Buttons are not auto-default, so Return in a line edit runs only its returnPressed handler and
// presses no button of the dialog.
QPushButton* button(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

}  // namespace

AddressBookWindow::AddressBookWindow(ContactServices& services, QWidget* parent)
    : QDialog(parent), s_(services) {
    setObjectName(QStringLiteral("Tfm_PersonManage"));
    setWindowTitle(QStringLiteral("单位及客户资料管理"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    lbTitle_ = new QLabel(QStringLiteral("单位及客户资料管理"), this);
    lbTitle_->setObjectName(QStringLiteral("lbTitle"));
    QFont f = lbTitle_->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    lbTitle_->setFont(f);
    tab_ = new QTabBar(this);
    tab_->setObjectName(QStringLiteral("TabSet1"));
    tab_->addTab(QStringLiteral("【全部分组】"));

    // Search row and the advanced panel.
    auto* lbKey = new QLabel(QStringLiteral("?查找关键字："), this);
    lbKey->setObjectName(QStringLiteral("lbKey"));
    lbKey->setCursor(Qt::WhatsThisCursor);
    // The filter lets a click on the label show the search hint.
    lbKey->installEventFilter(this);
    keyEdit_ = new QLineEdit(this);
    keyEdit_->setObjectName(QStringLiteral("KeyEdit"));
    keyEdit_->setToolTip(kKeyHint);
    lbKey->setBuddy(keyEdit_);
    auto* btSearch = button(this, "btSearch", QStringLiteral("查询(&C)"));
    auto* btAll = button(this, "btAll", QStringLiteral("全部(&A)"));
    btAdvanced_ = button(this, "btAdvanced", QStringLiteral("高级"));
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(lbKey);
    searchRow->addWidget(keyEdit_, 1);
    for (QPushButton* b : {btSearch, btAll, btAdvanced_}) searchRow->addWidget(b);

    advancedPanel_ = new QWidget(this);
    advancedPanel_->setObjectName(QStringLiteral("pnlAdvanced"));
    column1_ = new QComboBox(advancedPanel_);
    column1_->setObjectName(QStringLiteral("Column1"));
    equalOrContain1_ = new QComboBox(advancedPanel_);
    equalOrContain1_->setObjectName(QStringLiteral("EqualOrContain1"));
    equalOrContain1_->addItems({QStringLiteral("包含"), QStringLiteral("等于")});
    key1_ = new QLineEdit(advancedPanel_);
    key1_->setObjectName(QStringLiteral("key1"));
    auto* btExact = button(advancedPanel_, "btExact", QStringLiteral("精确查询"));
    auto* adv = new QHBoxLayout(advancedPanel_);
    adv->setContentsMargins(0, 0, 0, 0);
    adv->addWidget(column1_);
    adv->addWidget(equalOrContain1_);
    adv->addWidget(key1_, 1);
    adv->addWidget(btExact);
    advancedPanel_->hide();

    // Tree and grid.
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("TreeView1"));
    tree_->setHeaderHidden(true);
    tree_->setMinimumWidth(5);
    tree_->setMaximumWidth(400);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The six top nodes keep fixed positions: refreshTree addresses them by index 0 to 5, with
    // provinces under index 4 and groups under index 5.
    for (const QString& t : {QStringLiteral("全部单位"), kOwnUnit, kOtherUnit, kDefaultDrawerGroup,
                             PersonQuery::kRegionHeading, PersonQuery::kGroupHeading})
        tree_->addTopLevelItem(new QTreeWidgetItem(QStringList{t}));

    model_ = new grid::ListModel(this);
    // ID is the key column, which currentId and gridDoubleClick use to find a row's contact.
    model_->setSource(s_.db->db(), QStringLiteral("CKPersonalInfoTable"), QStringLiteral("ID"));
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter takes over wheel events; see eventFilter.
    grid_->viewport()->installEventFilter(this);
    QPalette pal = grid_->palette();
    pal.setColor(QPalette::Highlight, kSelected);
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::Inactive, QPalette::Highlight, kSelected);
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    grid_->setPalette(pal);
    auto* split = new QSplitter(this);
    split->addWidget(tree_);
    split->addWidget(grid_);
    split->setStretchFactor(1, 1);
    split->setSizes({160, 640});

    // Command buttons.
    auto* btAdd = button(this, "btAdd", QStringLiteral("添 加"));
    auto* btEdit = button(this, "btEdit", QStringLiteral("修 改"));
    auto* btDelete = button(this, "btDeleteSelected", QStringLiteral("删除选中"));
    auto* btDeleteList = button(this, "btDeleteList", QStringLiteral("删除列出"));
    auto* btDefault = button(this, "btDefaultDrawer", QStringLiteral("设为默认出票人"));
    auto* btExport = button(this, "btExport", QStringLiteral("Excel导出"));
    auto* btImport = button(this, "btImport", QStringLiteral("Excel导入"));
    // Import is offered only when the services provide openImport.
    btImport->setEnabled(bool(s_.openImport));
    btRefresh_ = button(this, "btRefresh", QStringLiteral("刷新(&R)"));
    // Refresh stays disabled until dataChanged() records a change made in this window.
    btRefresh_->setEnabled(false);
    auto* btFirst = button(this, "btFirst", QStringLiteral("|<"));
    auto* btLast = button(this, "btLast", QStringLiteral(">|"));
    btShowDeleteAll_ = button(this, "btShowDeleteAll", QStringLiteral("删除所有点击我->>"));
    btDeleteAll_ = button(this, "btDeleteAll", QStringLiteral("删除所有"));
    btDeleteAll_->hide();
    auto* btClose = button(this, "btClose", QStringLiteral("关 闭(&X)"));
    auto* commands = new QHBoxLayout;
    for (QPushButton* b : {btAdd, btEdit, btDelete, btDeleteList, btDefault, btExport, btImport, btRefresh_,
                           btFirst, btLast})
        commands->addWidget(b);
    commands->addStretch();
    commands->addWidget(btShowDeleteAll_);
    commands->addWidget(btDeleteAll_);
    commands->addWidget(btClose);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    for (auto*& l : status_) {
        l = new QLabel(status);
        l->setMinimumWidth(180);
        status->addWidget(l);
    }

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(lbTitle_);
    lay->addWidget(tab_);
    lay->addLayout(searchRow);
    lay->addWidget(advancedPanel_);
    lay->addWidget(split, 1);
    lay->addLayout(commands);
    lay->addWidget(status);
    resize(900, 560);

    // Grid context menu.
    auto* gridMenu = new QMenu(this);
    gridMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // The first entry is a disabled caption.
    gridMenu->addAction(QStringLiteral("选择该单位"))->setEnabled(false);
    rowActions_ << gridMenu->addAction(QStringLiteral("添加新单位"), this, &AddressBookWindow::btAddClick)
                << gridMenu->addAction(QStringLiteral("修改单位信息"), this, &AddressBookWindow::btEditClick)
                << gridMenu->addAction(QStringLiteral("删除该单位"), this, &AddressBookWindow::btDeleteSelectedClick)
                << gridMenu->addAction(QStringLiteral("设为默认出票人"), this,
                                       &AddressBookWindow::btDefaultDrawerClick);
    gridMenu->addSeparator();
    gridMenu->addAction(QStringLiteral("【记住列宽】当前数据"), this,
                        [this] { s_.grids->GridColsWidthSave(grid_, kSection); });
    gridMenu->addAction(QStringLiteral("【显示/隐藏】数据列"), this,
                        [this] { s_.grids->GridColsConfigration(grid_, kSection, this); });
    gridMenu->addAction(QStringLiteral("【刷新】"), this, &AddressBookWindow::btRefreshClick);
    // The row actions are disabled while the list is empty; the width, column and refresh entries
    // stay available.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this, gridMenu](const QPoint& at) {
        const bool rows = model_->rowCount() > 0;
        for (QAction* a : rowActions_) a->setEnabled(rows);
        gridMenu->popup(grid_->viewport()->mapToGlobal(at));
    });

    // Tree context menu.
    auto* treeMenu = new QMenu(this);
    treeMenu->addAction(QStringLiteral("【刷新】"), this, &AddressBookWindow::refreshTree);
    treeMenu->addAction(QStringLiteral("全部展开"), tree_, &QTreeWidget::expandAll);
    treeMenu->addAction(QStringLiteral("全部关闭"), tree_, &QTreeWidget::collapseAll);
    treeMenu->addAction(QStringLiteral("分组如何添加?"), this, [this] {
        s_.sink->inform(QStringLiteral("分组无需添加，当有一个单位的分组属性设置为\"分组A\"时，就会自动添加一个\"分组A\"的组。"));
    });
    connect(tree_, &QWidget::customContextMenuRequested, this,
            [this, treeMenu](const QPoint& at) { treeMenu->popup(tree_->viewport()->mapToGlobal(at)); });

    connect(btSearch, &QPushButton::clicked, this, &AddressBookWindow::btSearchClick);
    // Return in the key box runs a quick search and keeps advanced mode as it is, whereas the
    // search button ends advanced mode.
    connect(keyEdit_, &QLineEdit::returnPressed, this, [this] {
        query_.key = keyEdit_->text();
        runSearch();
    });
    connect(btAll, &QPushButton::clicked, this, &AddressBookWindow::btAllClick);
    connect(btAdvanced_, &QPushButton::clicked, this, &AddressBookWindow::btAdvancedClick);
    connect(btExact, &QPushButton::clicked, this, &AddressBookWindow::btExactClick);
    connect(key1_, &QLineEdit::returnPressed, this, &AddressBookWindow::btExactClick);
    // Only user clicks reach treeNodeClick; selectNode changes the current node with the tree's
    // signals blocked.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) { treeNodeClick(it); });
    connect(grid_, &QTableView::doubleClicked, this, &AddressBookWindow::gridDoubleClick);
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &AddressBookWindow::headerClick);
    // Column 1 is 全称 in columns() order, so the title shows the clicked contact's full name.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        const QString name = model_->data(model_->index(i.row(), 1)).toString();
        setWindowTitle((pickMode_ ? QStringLiteral("选择单位-当前选中:") : QStringLiteral("单位、客户管理-当前选中:")) +
                       name);
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AddressBookWindow::updateSelectionInfo);
    connect(btAdd, &QPushButton::clicked, this, &AddressBookWindow::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &AddressBookWindow::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &AddressBookWindow::btDeleteSelectedClick);
    connect(btDeleteList, &QPushButton::clicked, this, &AddressBookWindow::btDeleteListClick);
    connect(btDefault, &QPushButton::clicked, this, &AddressBookWindow::btDefaultDrawerClick);
    connect(btExport, &QPushButton::clicked, this, &AddressBookWindow::btExportClick);
    // The list reloads after the import dialog returns.
    connect(btImport, &QPushButton::clicked, this, [this] {
        if (!s_.openImport) return;
        s_.openImport(this);
        btRefreshClick();
    });
    connect(btRefresh_, &QPushButton::clicked, this, &AddressBookWindow::btRefreshClick);
    connect(btFirst, &QPushButton::clicked, this, [this] {
        if (model_->rowCount() > 0) grid_->selectRow(0);
    });
    connect(btLast, &QPushButton::clicked, this, [this] {
        while (model_->canFetchMore()) model_->fetchMore();
        if (model_->rowCount() > 0) grid_->selectRow(model_->rowCount() - 1);
    });
    connect(btShowDeleteAll_, &QPushButton::clicked, this, &AddressBookWindow::btShowDeleteAllClick);
    connect(btDeleteAll_, &QPushButton::clicked, this, &AddressBookWindow::btDeleteAllClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);

    // Creation: the tree, the initial order and the count.
    refreshTree();
    query_.sortColumn = QStringLiteral("全称");
    query_.sortDir = QStringLiteral("DESC");
    showTotal();
}

// The whole table, counted afresh: another process may have imported since.
void AddressBookWindow::showTotal() {
    // Uses a new PersonStore on each call. Panel 1 holds the total and panel 0 the selection
    // count.
    status_[1]->setText(QStringLiteral("系统共有[") + QString::number(PersonStore(*s_.db).countPersons()) +
                        QStringLiteral("]条."));
}

AddressBookWindow::~AddressBookWindow() = default;

// The editor is created on first use and then reused, so the saved connection is made only once.
ContactEditor* AddressBookWindow::editor() {
    if (!editor_) {
        editor_ = new ContactEditor(s_, this);
        // A save from this window shows in the list at once.
        connect(editor_, &ContactEditor::saved, this, [this] {
            // Reloads with the current filters and enables Refresh.
            runSearch();
            dataChanged();
        });
    }
    return editor_;
}

QString AddressBookWindow::statusText(int panel) const {
    // Only panels 0 and 1 exist; any other index gives an empty string.
    return panel >= 0 && panel < 2 ? status_[panel]->text() : QString();
}

void AddressBookWindow::setPickMode(bool on) {
    pickMode_ = on;
    // Switching mode discards any earlier pick.
    picked_.reset();
    grid_->setToolTip(on ? QStringLiteral("鼠标双击选择指定的单位！") : QString());
}

void AddressBookWindow::setTitle(const QString& title) {
    if (title.isEmpty()) return;
    setWindowTitle(title);
    lbTitle_->setText(title);
    // The customTitle property stops showEvent, runAll and btRefreshClick from replacing a
    // caller's title with the row count.
    setProperty("customTitle", true);
}

void AddressBookWindow::setTabText(const QString& text) { tab_->setTabText(0, text); }

void AddressBookWindow::showAll() { btAllClick(); }

// Only sets the tab and the filter; the list reloads on the next runSearch, which showEvent
// performs.
void AddressBookWindow::showUnitType(const QString& unitType) {
    setTabText(QStringLiteral("【") + unitType + QStringLiteral("】"));
    query_.unitType = unitType;
}

void AddressBookWindow::showEvent(QShowEvent* e) {
    // Each showing clears the quick-search key and reloads with the remaining filters, so a reused
    // window keeps its unit type and group but not the key.
    keyEdit_->clear();
    query_.key.clear();
    runSearch();
    if (!property("customTitle").toBool())
        setWindowTitle(QStringLiteral("单位及客户资料管理(") + QString::number(totalRows()) + u')');
    // Layout is loaded only when settings are available.
    if (s_.settings) platform::FormFaceLoad(this, s_.settings->userIni());
    QDialog::showEvent(e);
}

void AddressBookWindow::done(int r) {
    // Accept, reject and the close button all end in done, so widths and layout are saved however
    // the window closes.
    s_.grids->GridColsWidthSave(grid_, kSection);
    if (s_.settings) platform::FormFaceSave(this, s_.settings->userIni());
    QDialog::done(r);
}

int AddressBookWindow::totalRows() const { return model_->totalRows(); }

// Falls back from the current index to the first selected row and then to row 0, so commands act
// on the first row when nothing is chosen. The result is 0 when there are no rows or no key
// column.
int AddressBookWindow::currentId() const {
    QModelIndex i = grid_->currentIndex();
    if (!i.isValid()) {
        const auto rows = grid_->selectionModel()->selectedRows();
        if (!rows.isEmpty()) i = rows.first();
    }
    if (!i.isValid() && model_->rowCount() > 0) i = model_->index(0, 0);
    if (!i.isValid() || model_->keyColumn() < 0) return 0;
    return model_->data(model_->index(i.row(), model_->keyColumn())).toInt();
}

bool AddressBookWindow::runSearch() {
    const auto sql = query_.search(*s_.sink);
    // A refused advanced search has already shown its message through the sink; the list stays as
    // it was.
    if (!sql) return false;
    if (sql->all) {
        // The full list goes through runAll, which also clears the advanced and unit-type filters
        // and the key.
        runAll();
        return true;
    }
    // A failed query leaves the list empty without a message.
    if (!model_->runQuery(sql->sql, sql->binds)) model_->closeList();
    // Keeps the tree's current node on the unit-type node after a filtered search.
    if (!query_.unitType.isEmpty()) selectNode(query_.unitType);
    afterQuery();
    return true;
}

void AddressBookWindow::runAll() {
    // Only the advanced search, unit type and key are reset; group and sort order stay in query_
    // for later searches and for btAddClick.
    query_.advKey.clear();
    query_.advanced = false;
    query_.unitType.clear();
    advancedPanel_->hide();
    const auto sql = query_.all();
    if (!model_->runQuery(sql.sql, sql.binds)) model_->closeList();
    selectNode(PersonQuery::kAllGroups);
    const int n = totalRows();
    if (!property("customTitle").toBool())
        setWindowTitle(QStringLiteral("单位及客户资料管理(") + QString::number(n) + u')');
    afterQuery();
    keyEdit_->clear();
    query_.key.clear();
}

// Called after every reload and deletion, so the total, column widths, sort arrow and selection
// count match the new list.
void AddressBookWindow::afterQuery() {
    showTotal();
    s_.grids->GridColsWidthLoad(grid_, kSection);
    // The arrow shows only when sortColumn is one of columns(); view column indexes equal
    // columns() indexes because head() selects them in that order.
    const int sortCol = PersonQuery::columns().indexOf(query_.sortColumn);
    grid_->horizontalHeader()->setSortIndicatorShown(sortCol >= 0);
    if (sortCol >= 0)
        grid_->horizontalHeader()->setSortIndicator(
            sortCol, query_.sortDir == QLatin1String("ASC") ? Qt::AscendingOrder : Qt::DescendingOrder);
    updateSelectionInfo();
}

void AddressBookWindow::updateSelectionInfo() {
    // Counts whole selected rows against the model total, for example 选中[2/35]条.
    const int selected = int(grid_->selectionModel()->selectedRows().size());
    status_[0]->setText(QStringLiteral("选中[") + QString::number(selected) + u'/' +
                        QString::number(totalRows()) + QStringLiteral("]条"));
}

void AddressBookWindow::selectNode(const QString& text) {
    // The tree's signals are blocked while the current item changes. Only top nodes are compared,
    // so a text that matches only a province or group selects nothing.
    const QSignalBlocker block(tree_);
    for (int i = 0; i < tree_->topLevelItemCount(); ++i)
        if (tree_->topLevelItem(i)->text(0) == text) tree_->setCurrentItem(tree_->topLevelItem(i));
}

void AddressBookWindow::refreshTree() {
    // Replaces the construction-time text "全部单位" with kAllGroups, which is what runAll's
    // selectNode looks for.
    tree_->topLevelItem(0)->setText(0, PersonQuery::kAllGroups);
    tree_->topLevelItem(1)->setText(0, kOwnUnit);
    tree_->topLevelItem(2)->setText(0, kOtherUnit);
    tree_->topLevelItem(3)->setText(0, kDefaultDrawerGroup);
    PersonStore store(*s_.db);
    const std::pair<int, QStringList> children[] = {{4, store.loadPersonTableProvinceList()},
                                                    {5, store.loadPersonTableGroupList()}};
    for (const auto& [at, names] : children) {
        QTreeWidgetItem* heading = tree_->topLevelItem(at);
        // Old children are taken out and deleted before the lists are reloaded, so repeated
        // refreshes do not duplicate entries.
        qDeleteAll(heading->takeChildren());
        for (const QString& n : names) heading->addChild(new QTreeWidgetItem(QStringList{n}));
    }
    tree_->expandAll();
}

void AddressBookWindow::treeNodeClick(QTreeWidgetItem* node) {
    if (!node) return;
    QStringList path;
    // Walks up through the parents, prepending each text, to build the path from the top node
    // down.
    for (QTreeWidgetItem* n = node; n; n = n->parent()) path.prepend(n->text(0));
    keyEdit_->clear();
    key1_->clear();
    const QString shown = query_.clickNode(path);
    // An empty result means a heading was clicked: the filters are cleared, but the list and tab
    // stay as they are.
    if (shown.isEmpty()) return;
    setTabText(QStringLiteral("【") + shown + QStringLiteral("】"));
    // A region node sets query_.key; putting it in the box shows which quick search is running.
    keyEdit_->setText(query_.key);
    runSearch();
}

void AddressBookWindow::btSearchClick() {
    // A quick search ends advanced mode and drops its key.
    advancedPanel_->hide();
    key1_->clear();
    query_.advKey.clear();
    query_.advanced = false;
    query_.key = keyEdit_->text();
    runSearch();
}

void AddressBookWindow::btAllClick() { runAll(); }

void AddressBookWindow::btAdvancedClick() {
    const bool show = !advancedPanel_->isVisible();
    // The column list is filled once, on first opening.
    if (show && column1_->count() == 0) column1_->addItems(PersonQuery::searchColumns());
    advancedPanel_->setVisible(show);
    // ">>" while the panel is open and "<<" while it is closed.
    btAdvanced_->setText(show ? QStringLiteral(">>") : QStringLiteral("<<"));
    if (show) key1_->setFocus();
}

void AddressBookWindow::btExactClick() {
    // Unit type is cleared before the checks, so even a refused advanced search drops that filter.
    query_.unitType.clear();
    const QString k = key1_->text().trimmed();
    // The trimmed key is written back, so the box shows what was searched.
    key1_->setText(k);
    if (column1_->currentText().isEmpty()) {
        s_.sink->inform(QStringLiteral("请选择要查询的列."));
        column1_->setFocus();
        return;
    }
    if (k.isEmpty()) {
        s_.sink->inform(QStringLiteral("请输入精确查询的关键字"));
        key1_->setFocus();
        return;
    }
    query_.advanced = true;
    query_.advColumn = column1_->currentText();
    query_.advKey = k;
    query_.advEqual = equalOrContain1_->currentText() == QStringLiteral("等于");
    // The quick-search key is taken as well, so both searches combine with AND.
    query_.key = keyEdit_->text();
    runSearch();
}

void AddressBookWindow::headerClick(int column) {
    // Header sections map one to one onto columns(); any other index is ignored.
    if (column < 0 || column >= PersonQuery::columns().size()) return;
    query_.sortBy(PersonQuery::columns().at(column));
    runSearch();
}

void AddressBookWindow::gridDoubleClick(const QModelIndex& index) {
    if (!index.isValid() || model_->keyColumn() < 0) return;
    TPerson p;
    p.ID = model_->data(model_->index(index.row(), model_->keyColumn())).toInt();
    // A row whose contact can no longer be loaded is ignored.
    if (PersonStore(*s_.db).loadPersonByID(p) != 1) return;
    picked_ = p;
    // In pick mode the dialog closes with the contact; otherwise a double-click opens the editor
    // on that row.
    if (pickMode_) {
        accept();
        return;
    }
    grid_->setCurrentIndex(index);
    btEditClick();
}

std::vector<TPerson> AddressBookWindow::selectedPersons() const {
    std::vector<TPerson> out;
    PersonStore store(*s_.db);
    // selectedValues gives the ID column of the selected rows. Each contact is reloaded in full,
    // skipping IDs of 0 or less and IDs no longer stored.
    for (const QVariant& id : s_.grids->selectedValues(grid_, QStringLiteral("ID"), QString())) {
        TPerson p;
        p.ID = id.toInt();
        if (p.ID > 0 && store.loadPersonByID(p) == 1) out.push_back(p);
    }
    return out;
}

void AddressBookWindow::btAddClick() {
    ContactEditor* e = editor();
    e->clearFields();
    // New contacts default to kOtherUnit unless the own-unit filter is active. The current group
    // is filled in unless it is the default drawer or all groups.
    e->setUnitType(query_.unitType == kOwnUnit ? kOwnUnit : kOtherUnit);
    if (!query_.group.isEmpty() && query_.group != kDefaultDrawerGroup && query_.group != PersonQuery::kAllGroups)
        e->setGroup(query_.group);
    e->exec();
    // The tree is rebuilt after the editor closes, because a saved contact may bring a new
    // province or group.
    refreshTree();
}

void AddressBookWindow::btEditClick() {
    // Checks only that the list has rows; currentId chooses the row.
    if (model_->rowCount() == 0) {
        s_.sink->inform(QStringLiteral("没有单位可修改，请先选中一个要修改的单位！"));
        return;
    }
    ContactEditor* e = editor();
    e->clearFields();
    e->loadPerson(currentId());
    e->exec();
    refreshTree();
}

// Only enables Refresh.
void AddressBookWindow::dataChanged() { btRefresh_->setEnabled(true); }

void AddressBookWindow::btDeleteSelectedClick() {
    // Deletes the selected rows by ID; only a positive count refreshes the tree and status.
    if (s_.grids->GridSelectedDelete(grid_, QStringLiteral("CKPersonalInfoTable"), QStringLiteral("单位信息"),
                                     QString(), QStringLiteral("ID")) > 0) {
        dataChanged();
        refreshTree();
        afterQuery();
    }
}

void AddressBookWindow::btDeleteListClick() {
    if (s_.grids->GridDeleteCurrentList(grid_) > 0) {
        dataChanged();
        refreshTree();
        afterQuery();
    }
}

void AddressBookWindow::btShowDeleteAllClick() {
    const bool show = !btDeleteAll_->isVisible();
    btDeleteAll_->setVisible(show);
    // The window grows or shrinks by 120 pixels along with the button, unless it is maximized.
    if (!isMaximized()) resize(width() + (show ? 120 : -120), height());
}

void AddressBookWindow::btDeleteAllClick() {
    // With an empty unitType, deleteAllPersons empties the whole table.
    if (!s_.sink->askYesNo(QStringLiteral("警告:此操作将删除所有") + query_.unitType +
                           QStringLiteral("的资料,且不可恢复,建议此操作在导出备份后进行!确定立即清空吗？")))
        return;
    if (PersonStore(*s_.db).deleteAllPersons(query_.unitType) < 0)
        s_.sink->error(QStringLiteral("清空失败！"), QStringLiteral("确认"));
    // The list and tree reload even after a failure.
    dataChanged();
    runSearch();
    refreshTree();
}

void AddressBookWindow::btDefaultDrawerClick() {
    if (model_->rowCount() == 0) {
        s_.sink->inform(QStringLiteral("没有单位资料可设置，请先选中一个要设置的单位资料！"));
        return;
    }
    QString why;
    // Uses the row chosen through currentId's fallbacks.
    if (!PersonStore(*s_.db).setDefaultDrawer(currentId(), &why)) {
        s_.sink->error(why);
        return;
    }
    s_.sink->inform(QStringLiteral("默认出票人设置成功！"));
    // Other windows are told before the list reloads. Open bill windows are then closed, since
    // they were filled in with the old drawer.
    if (s_.defaultDrawerChanged) s_.defaultDrawerChanged();
    runSearch();
    dataChanged();
    if (s_.billWindowOpen && s_.billWindowOpen()) {
        s_.sink->inform(QStringLiteral("默认出票人已经修改，请重新填开票据！"));
        if (s_.closeAllBillWindows) s_.closeAllBillWindows();
    }
}

void AddressBookWindow::btRefreshClick() {
    runSearch();
    if (!property("customTitle").toBool())
        setWindowTitle(QStringLiteral("单位、客户管理(") + QString::number(totalRows()) + u')');
    refreshTree();
}

void AddressBookWindow::btExportClick() { s_.grids->ExportGrid2Excel(grid_, QStringLiteral("单位信息导出")); }

bool AddressBookWindow::eventFilter(QObject* watched, QEvent* event) {
    // A click on the label shows the hint and is consumed.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("lbKey")) {
        s_.sink->inform(kKeyHint);
        return true;
    }
    // The wheel moves the current row, one row per notch.
    if (watched == grid_->viewport() && event->type() == QEvent::Wheel) {
        // One notch is 120 in angleDelta units; smaller deltas give 0 steps and are swallowed.
        // Scrolling down moves to higher rows. For example, a delta of -240 with current row 3
        // selects row 5, and with no current row the count starts at row 0. The result is clamped
        // to the loaded rows.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        if (steps == 0 || model_->rowCount() == 0) return true;
        const int row = std::clamp(std::max(0, grid_->currentIndex().row()) - steps, 0, model_->rowCount() - 1);
        grid_->selectRow(row);
        return true;
    }
    // Every other event goes on to the normal handling.
    return QDialog::eventFilter(watched, event);
}

}  // namespace contacts
