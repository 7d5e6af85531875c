/*
 * Lets the user choose which columns of one grid are visible, working on two lists of column
 * entries rather than on the grid until Apply is pressed. fill() sorts every model column into the
 * shown or hidden list by the grid's current hidden state and tags each entry with its logical
 * column index. The hide and show buttons, or a double click, move the selected entries across.
 * btApplyClick() applies both lists to the grid and stores the layout through GridHelpers under
 * the section given at construction. The dialog's own size and position are loaded from the user
 * ini on show and saved there on close.
 */
#include "contacts/ui/grid_columns_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "contacts/ui/grid_helpers.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "store/settings.h"

namespace grid {

namespace {

void moveSelected(QListWidget* from, QListWidget* to) {
    // Appended at the end, in list order; neither list is sorted.
    for (int i = 0; i < from->count();) {
        if (from->item(i)->isSelected()) {
            QListWidgetItem* it = from->takeItem(i);
            it->setSelected(false);
            to->addItem(it);
        } else {
            ++i;
        }
    }
}

}  // namespace

GridColumnsDialog::GridColumnsDialog(GridHelpers& helpers, QTableView* grid, const QString& section,
                               QWidget* parent)
    : QDialog(parent), helpers_(helpers), grid_(grid), section_(section) {
    setObjectName(QStringLiteral("TfrmGridConfig"));
    setWindowTitle(QStringLiteral("表格栏目配置"));
    auto* group = new QGroupBox(QStringLiteral("表格数据列配置"), this);
    lbShow_ = new QListWidget(group);
    lbShow_->setObjectName(QStringLiteral("lbShow"));
    lbShow_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbHide_ = new QListWidget(group);
    lbHide_->setObjectName(QStringLiteral("lbHide"));
    lbHide_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    auto* btHide = new QPushButton(QStringLiteral("隐藏"), group);
    btHide->setObjectName(QStringLiteral("btHide"));
    auto* btShow = new QPushButton(QStringLiteral("显示"), group);
    btShow->setObjectName(QStringLiteral("btShow"));
    auto* btApply = new QPushButton(QStringLiteral("应用修改"), this);
    btApply->setObjectName(QStringLiteral("btApply"));
    auto* btClose = new QPushButton(QStringLiteral("关 闭"), this);
    btClose->setObjectName(QStringLiteral("btClose"));

    auto* mid = new QVBoxLayout;
    mid->addStretch();
    mid->addWidget(btHide);
    mid->addWidget(btShow);
    mid->addStretch();
    auto* g = new QGridLayout(group);
    auto* l1 = new QLabel(QStringLiteral("需要的数据列："), group);
    l1->setBuddy(lbShow_);
    auto* l2 = new QLabel(QStringLiteral("不需要的数据列："), group);
    l2->setBuddy(lbHide_);
    g->addWidget(l1, 0, 0);
    g->addWidget(l2, 0, 2);
    g->addWidget(lbShow_, 1, 0);
    g->addLayout(mid, 1, 1);
    g->addWidget(lbHide_, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btApply);
    buttons->addWidget(btClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(group);
    lay->addLayout(buttons);
    resize(460, 380);

    connect(btHide, &QPushButton::clicked, this, &GridColumnsDialog::btHideClick);
    connect(btShow, &QPushButton::clicked, this, &GridColumnsDialog::btShowClick);
    connect(btApply, &QPushButton::clicked, this, &GridColumnsDialog::btApplyClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbShow_, &QListWidget::itemDoubleClicked, this, &GridColumnsDialog::btHideClick);
    connect(lbHide_, &QListWidget::itemDoubleClicked, this, &GridColumnsDialog::btShowClick);
    // Filled only here, so a change to the grid's columns while the dialog is open is not
    // reflected in the lists.
    fill();
}

GridColumnsDialog::~GridColumnsDialog() = default;

void GridColumnsDialog::fill() {
    lbShow_->clear();
    lbHide_->clear();
    // A grid without a model leaves both lists empty, and Apply then reports an error instead of
    // writing anything.
    if (!grid_ || !grid_->model()) return;
    QAbstractItemModel* m = grid_->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        auto* it = new QListWidgetItem(m->headerData(c, Qt::Horizontal).toString());
        // The logical column index travels with the entry, so Apply finds the right column in
        // whatever order the entries were moved.
        it->setData(Qt::UserRole, c);
        (grid_->isColumnHidden(c) ? lbHide_ : lbShow_)->addItem(it);
    }
}

void GridColumnsDialog::showEvent(QShowEvent* e) {
    platform::FormFaceLoad(this, helpers_.settings().userIni());
    QDialog::showEvent(e);
}

void GridColumnsDialog::done(int r) {
    // done() runs for accept, reject and the close button alike, so the form face is saved however
    // the dialog closes.
    platform::FormFaceSave(this, helpers_.settings().userIni());
    QDialog::done(r);
}

void GridColumnsDialog::btHideClick() { moveSelected(lbShow_, lbHide_); }

void GridColumnsDialog::btShowClick() { moveSelected(lbHide_, lbShow_); }

void GridColumnsDialog::btApplyClick() {
    if (!grid_ || !grid_->model()) {
        helpers_.sink().error(QStringLiteral("设置出现意外错误~") + QStringLiteral("没有数据"));
        return;
    }
    for (int i = 0; i < lbShow_->count(); ++i) {
        const int c = lbShow_->item(i)->data(Qt::UserRole).toInt();
        grid_->setColumnHidden(c, false);
        // A column shown again after being squeezed to zero width would still be invisible, so it
        // gets 50 pixels; any width of 1 or more is kept.
        if (grid_->columnWidth(c) < 1) grid_->setColumnWidth(c, 50);
    }
    for (int i = 0; i < lbHide_->count(); ++i)
        grid_->setColumnHidden(lbHide_->item(i)->data(Qt::UserRole).toInt(), true);
    // Saving writes -1 for each hidden column, so the choice survives the next GridColsWidthLoad.
    helpers_.GridColsWidthSave(grid_, section_);
    helpers_.sink().inform(QStringLiteral("栏目显示设置成功~"));
}

}  // namespace grid
