/*
 * Edits the drop-down dictionaries of one template. The combo box picks the template id, the list
 * box picks a dictionary name, and the grid shows that list's entries together with their row ids.
 * Typed entries stay only on screen until savePending hands new and changed rows to
 * DictionaryEditor. That happens before every switch of template, list or common-content filter,
 * after a delete, on the save button and when the dialog closes. While code refills the widgets,
 * filling_ is set, so their change signals neither reload the grid nor mark entries dirty.
 */
#include "shell/ui/dictionary_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/message_sink.h"
#include "platform/ui/message_box_sink.h"

namespace shell {

namespace {
// Item data roles on a column-0 cell: kRowId holds the stored row id (0 for a row added here and
// not yet saved), and kDirty is set once the user edits the text.
constexpr int kRowId = Qt::UserRole;
constexpr int kDirty = Qt::UserRole + 1;

// Creates a push button with an object name, so the button can be found by name.
QPushButton* button(const char* name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
}  // namespace

// ownSink_ is made only when no sink is given, and sink_ points at whichever sink is in use.
// editor_ is built from *sink_, so it relies on ownSink_ and sink_ being declared before editor_.
DictionaryWindow::DictionaryWindow(store::Database& db, platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      db_(db),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      editor_(db, *sink_) {
    setObjectName(QStringLiteral("Tfm_DMConfig"));
    setWindowTitle(QStringLiteral("青岚软件-字典管理"));
    auto* heading = new QLabel(QStringLiteral("下拉列表字典管理"), this);
    QFont f = heading->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    heading->setFont(f);

    auto* l1 = new QLabel(QStringLiteral("1、选择适用单据类型："), this);
    coCheckType_ = new QComboBox(this);
    coCheckType_->setObjectName(QStringLiteral("Co_CheckType"));
    l1->setBuddy(coCheckType_);
    auto* note = new QLabel(QStringLiteral("(若用于所有单据，请选择[适用所有单据])"), this);

    auto* l2 = new QLabel(QStringLiteral("2、选择字典名称："), this);
    listBoxNames_ = new QListWidget(this);
    listBoxNames_->setObjectName(QStringLiteral("listBoxNames"));
    l2->setBuddy(listBoxNames_);
    edtNewName_ = new QComboBox(this);
    edtNewName_->setObjectName(QStringLiteral("edtNewName"));
    edtNewName_->setEditable(true);
    edtNewName_->setInsertPolicy(QComboBox::NoInsert);
    edtNewName_->addItems({QStringLiteral("计量单位"), QStringLiteral("收费内容"), QStringLiteral("开票人"),
                           QStringLiteral("收款人"), QStringLiteral("始发站"), QStringLiteral("发件人签名"),
                           QStringLiteral("国家"), QStringLiteral("备注"), QStringLiteral("物品内容"),
                           QStringLiteral("自定义1"), QStringLiteral("自定义2")});
    auto* btAddName = button("btAddName", QStringLiteral("2.1增加"), this);

    lbEntries_ = new QLabel(this);
    grid_ = new QTableWidget(0, 2, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("字典内容"), QStringLiteral("单据号")});
    grid_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A click on an entry starts editing it at once.
    grid_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                           QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    ckCommon_ = new QCheckBox(QStringLiteral("显示公共字典内容"), this);
    ckCommon_->setObjectName(QStringLiteral("ckCommon"));
    ckCommon_->setChecked(true);
    auto* btAdd = button("btAdd", QStringLiteral("+添加"), this);
    auto* btEdit = button("btEdit", QStringLiteral("E 修改"), this);
    auto* btDelete = button("btDelete", QStringLiteral("- 删除"), this);
    auto* btSave = button("btSave", QStringLiteral("保存并刷新"), this);
    auto* btClose = button("btClose", QStringLiteral("4、关  闭 (&X)"), this);

    auto* left = new QVBoxLayout;
    left->addWidget(l2);
    left->addWidget(listBoxNames_);
    auto* addRow = new QHBoxLayout;
    addRow->addWidget(edtNewName_, 1);
    addRow->addWidget(btAddName);
    left->addLayout(addRow);
    auto* right = new QVBoxLayout;
    right->addWidget(lbEntries_);
    right->addWidget(grid_);
    right->addWidget(ckCommon_);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {btAdd, btEdit, btDelete, btSave}) tools->addWidget(b);
    tools->addStretch();
    tools->addWidget(btClose);
    right->addLayout(tools);
    auto* top = new QHBoxLayout;
    top->addWidget(l1);
    top->addWidget(coCheckType_, 1);
    top->addWidget(note);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(right, 2);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addLayout(top);
    lay->addLayout(body);
    resize(760, 480);

    // A template change made by loadFor is skipped here; loadFor calls Co_CheckTypeChange itself
    // once the combo box is filled.
    connect(coCheckType_, &QComboBox::currentIndexChanged, this, [this] {
        if (!filling_) Co_CheckTypeChange();
    });
    // savePending must run before loadEntries; loadEntries replaces shownName_ and the grid rows,
    // which would drop the typed edits of the list being left.
    connect(listBoxNames_, &QListWidget::currentRowChanged, this, [this] {
        if (filling_) return;
        savePending();
        loadEntries();
    });
    // The filter changes which rows the grid holds, so pending edits are saved before the rows are
    // replaced.
    connect(ckCommon_, &QCheckBox::toggled, this, [this] {
        savePending();
        loadEntries();
    });
    // Only the value column is editable. Items that loadEntries, btAddClick or savePending's flag
    // reset create or change are ignored because filling_ is set then.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!filling_ && it->column() == 0) it->setData(kDirty, true);
    });
    connect(btAddName, &QPushButton::clicked, this, &DictionaryWindow::btAddNameClick);
    connect(btAdd, &QPushButton::clicked, this, &DictionaryWindow::btAddClick);
    connect(btEdit, &QPushButton::clicked, this, &DictionaryWindow::btEditClick);
    connect(btDelete, &QPushButton::clicked, this, &DictionaryWindow::btDeleteClick);
    connect(btSave, &QPushButton::clicked, this, &DictionaryWindow::btSaveClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

DictionaryWindow::~DictionaryWindow() = default;

// Selects the entry whose id matches, or index 0 when none does. For choices with ids 0, 3 and 7,
// an argument of 7 picks index 2 and an argument of 9 picks index 0.
void DictionaryWindow::loadFor(int currentCheckTypeId) {
    filling_ = true;
    coCheckType_->clear();
    int pick = 0;
    for (const auto& [id, name] : editor_.templateChoices()) {
        if (id == currentCheckTypeId) pick = coCheckType_->count();
        coCheckType_->addItem(name, id);
    }
    coCheckType_->setCurrentIndex(pick);
    filling_ = false;
    Co_CheckTypeChange();
}

// Pending edits are saved before typeId_ changes. Saved entries carry the template id from their
// grid row, not typeId_. The title ends with the id, for example "(单据号=5)".
void DictionaryWindow::Co_CheckTypeChange() {
    savePending();
    typeId_ = coCheckType_->currentData().toInt();
    setWindowTitle(QStringLiteral("字典设置-") + coCheckType_->currentText() +
                   QStringLiteral("(单据号=") + QString::number(typeId_) + u')');
    loadNames();
}

// Returns an empty string when no list is selected, for example when the template has no lists.
QString DictionaryWindow::currentName() const {
    const QListWidgetItem* it = listBoxNames_->currentItem();
    return it ? it->text() : QString();
}

// Filling the list box under filling_ keeps currentRowChanged from loading entries once per added
// item. The grid is then loaded once for the first name, or emptied when there are no names.
void DictionaryWindow::loadNames() {
    filling_ = true;
    listBoxNames_->clear();
    listBoxNames_->addItems(editor_.listNames(typeId_));
    if (listBoxNames_->count() > 0) listBoxNames_->setCurrentRow(0);
    filling_ = false;
    loadEntries();
}

// The check box's state goes to the editor as its third argument. Each row gets an editable value
// cell that holds the row id, and a read-only cell with the entry's template id. The name is also
// copied into the new-name box.
void DictionaryWindow::loadEntries() {
    const QString name = currentName();
    shownName_ = name;
    lbEntries_->setText(QStringLiteral("3、[") + name +
                        QStringLiteral("]已有字典内容：(\"单据号=0\"表示公用内容)"));
    filling_ = true;
    grid_->setRowCount(0);
    if (!name.isEmpty()) {
        edtNewName_->setEditText(name);
        for (const DictionaryEditor::Entry& e : editor_.entries(typeId_, name, ckCommon_->isChecked())) {
            const int r = grid_->rowCount();
            grid_->insertRow(r);
            auto* v = new QTableWidgetItem(e.value);
            v->setData(kRowId, e.rowId);
            auto* id = new QTableWidgetItem(QString::number(e.typeId));
            id->setFlags(id->flags() & ~Qt::ItemIsEditable);
            grid_->setItem(r, 0, v);
            grid_->setItem(r, 1, id);
        }
    }
    filling_ = false;
}

// Returns false only when the editor rejects the save. In that case the error goes to the sink and
// the dirty flags stay set, so a later call tries the same rows again.
bool DictionaryWindow::savePending() {
    // The list the grid shows: when another list is clicked, the list box
    // has already moved on before the typed entries are saved.
    const QString name = shownName_;
    std::vector<DictionaryEditor::Entry> changed;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* v = grid_->item(r, 0);
        if (!v) continue;
        const int rowId = v->data(kRowId).toInt();
        // A new row nobody typed into stays out of the list.
        if (rowId <= 0 && v->text().trimmed().isEmpty()) continue;
        // Stored rows go out only when edited; a row with id 12 that the user never touched is
        // skipped.
        if (rowId > 0 && !v->data(kDirty).toBool()) continue;
        changed.push_back({rowId, v->text(), grid_->item(r, 1)->text().toInt()});
    }
    // Nothing to send, or no list shown, counts as success.
    if (changed.empty() || name.isEmpty()) return true;
    QString why;
    if (!editor_.saveEntries(name, changed, &why)) {
        sink_->error(why);
        return false;
    }
    // Clearing the flag changes item data, which emits itemChanged; filling_ stops the handler
    // from setting the flag again.
    filling_ = true;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (QTableWidgetItem* v = grid_->item(r, 0)) v->setData(kDirty, false);
    filling_ = false;
    return true;
}

// An empty or rejected name leaves the list as it was. After a success the names are reloaded and
// the new name is selected. That selection goes through currentRowChanged, which loads its
// entries.
void DictionaryWindow::btAddNameClick() {
    savePending();
    const QString name = edtNewName_->currentText().trimmed();
    if (!editor_.addList(typeId_, name)) {
        if (name.isEmpty()) edtNewName_->setFocus();
        return;
    }
    loadNames();
    const auto found = listBoxNames_->findItems(name, Qt::MatchExactly);
    if (!found.isEmpty()) listBoxNames_->setCurrentItem(found.first());
}

// The new row starts with row id 0 and the current template id. It is added under filling_, then
// opened for editing at once.
void DictionaryWindow::btAddClick() {
    if (currentName().isEmpty()) return;
    filling_ = true;
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    auto* v = new QTableWidgetItem(QStringLiteral(" "));
    v->setData(kRowId, 0);
    auto* id = new QTableWidgetItem(QString::number(typeId_));
    id->setFlags(id->flags() & ~Qt::ItemIsEditable);
    grid_->setItem(r, 0, v);
    grid_->setItem(r, 1, id);
    filling_ = false;
    grid_->setCurrentCell(r, 0);
    grid_->editItem(v);
}

// With no current row, the first row is edited.
void DictionaryWindow::btEditClick() {
    if (grid_->rowCount() == 0) return;
    const int r = std::max(0, grid_->currentRow());
    grid_->setCurrentCell(r, 0);
    grid_->editItem(grid_->item(r, 0));
}

// Confirmation comes before the empty check, so an empty grid still asks first. A row that was
// never stored is only removed from the grid. A stored row is deleted through the editor, and when
// that fails the row stays.
void DictionaryWindow::btDeleteClick() {
    if (!sink_->askYesNo(QStringLiteral("确认删除字典项目吗？"))) return;
    if (grid_->rowCount() == 0) {
        sink_->inform(QStringLiteral("对不起，没有内容可删除！"));
        return;
    }
    const int r = std::max(0, grid_->currentRow());
    const int rowId = grid_->item(r, 0)->data(kRowId).toInt();
    if (rowId > 0) {
        QString why;
        if (!editor_.deleteEntry(rowId, &why)) {
            sink_->error(why);
            return;
        }
    }
    grid_->removeRow(r);
    // Saves the other rows' edits before the grid is reloaded.
    savePending();
    // When the last entry is gone, the names are reloaded and the same name is selected again if
    // it is still listed.
    if (grid_->rowCount() == 0) {
        const QString name = currentName();
        loadNames();
        const auto found = listBoxNames_->findItems(name, Qt::MatchExactly);
        if (!found.isEmpty()) listBoxNames_->setCurrentItem(found.first());
        return;
    }
    loadEntries();
}

void DictionaryWindow::btSaveClick() {
    // Moving the current cell ends an open edit and keeps its text.
    if (grid_->currentRow() >= 0) grid_->setCurrentCell(grid_->currentRow(), 1);
    // The grid is reloaded only after a successful save, so rejected text stays visible.
    if (savePending()) loadEntries();
}

// Every way of closing the dialog (button, Escape, window close) saves first. The dialog closes
// even when that save fails.
void DictionaryWindow::done(int r) {
    savePending();
    QDialog::done(r);
}

}  // namespace shell
