/*
 * A dialog that lists templates from TemplateManager in a grid, filtered by tab, bill kind and
 * search key, and runs commands on the current or selected rows. build gives widgets and actions
 * fixed object names, and button and menuItem find them later by those names, so the names must
 * stay in step. Every command ends with refresh, which reloads the rows, keeps the current
 * template selected while it is still listed, and sets which buttons and menu items are enabled
 * for the tab. The window layout is loaded from the user ini on the first show and saved on close.
 */
#include "templates/ui/template_manager_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "platform/ui/form_face.h"
#include "platform/ui/input_value_dialog.h"
#include "platform/ui/message_box_sink.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/ui/picture_window.h"

namespace templates::ui {

namespace {

// The grid's column order. refresh fills the cells in this order, and ColCount sizes the table.
enum Column { ColId, ColName, ColDefault, ColCommon, ColVisible, ColFirstName, ColPicture, ColCount };

}  // namespace

// sink_ reads ownSink_ and manager_ reads sink_, so these members need this declaration order.
// Without a sink in services, the window owns a message-box sink.
TemplateManagerWindow::TemplateManagerWindow(const TemplateServices& services, int openerTemplateId, QWidget* parent)
    : QDialog(parent),
      services_(services),
      ownSink_(services.sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(services.sink ? services.sink : ownSink_.get()),
      manager_(std::make_unique<TemplateManager>(*services.db, *services.catalog, *sink_, services.runPath)),
      openerId_(openerTemplateId) {
    setObjectName(QStringLiteral("TfrmCheckTypeMng"));
    setWindowTitle(QStringLiteral("票据模板管理"));
    build();
    resize(820, 520);
    // Enter in the key field searches; it must not also press a button.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

TemplateManagerWindow::~TemplateManagerWindow() = default;

void TemplateManagerWindow::build() {
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabControl1"));
    // The tab order must match tab(), which maps indices 1 to 3 to Common, Default and Hidden and
    // any other index to InUse.
    for (const char* t : {"所有可用模板", "常用的模板", "默认的模板", "隐藏的模板"}) tabs_->addTab(QString::fromUtf8(t));

    cbCheckTypeName_ = new QComboBox(this);
    cbCheckTypeName_->setObjectName(QStringLiteral("cbCheckTypeName"));
    cbCheckTypeName_->setMinimumWidth(160);
    auto* btRefresh = new QPushButton(QStringLiteral("过滤模板(&F)"), this);
    btRefresh->setObjectName(QStringLiteral("btRefresh"));
    auto* btAll = new QPushButton(QStringLiteral("全部模板列表"), this);
    btAll->setObjectName(QStringLiteral("btALL"));
    edtKey_ = new QLineEdit(this);
    edtKey_->setObjectName(QStringLiteral("edtKey"));
    auto* btSearch = new QPushButton(QStringLiteral("查询"), this);
    btSearch->setObjectName(QStringLiteral("btSearch"));
    auto* filters = new QHBoxLayout;
    filters->addWidget(cbCheckTypeName_);
    filters->addWidget(btRefresh);
    filters->addWidget(btAll);
    filters->addSpacing(12);
    filters->addWidget(new QLabel(QStringLiteral("查询关键字:"), this));
    filters->addWidget(edtKey_, 1);
    filters->addWidget(btSearch);

    grid_ = new QTableWidget(0, ColCount, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("编号"), QStringLiteral("模板种类"), QStringLiteral("默认"),
                                      QStringLiteral("常用"), QStringLiteral("是否启用"),
                                      QStringLiteral("TypeFirstName"), QStringLiteral("底图")});
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->verticalHeader()->hide();
    grid_->setColumnHidden(ColFirstName, true);
    // The lines after this loop override four of these widths, so the columns end at 35, 260, 40,
    // 40 and 70.
    const int widths[] = {35, 200, 30, 30, 50};
    for (int i = 0; i < 5; ++i) grid_->setColumnWidth(i, widths[i]);
    grid_->setColumnWidth(ColName, 260);  // the full names of this build are longer
    grid_->setColumnWidth(ColDefault, 40);
    grid_->setColumnWidth(ColCommon, 40);
    grid_->setColumnWidth(ColVisible, 70);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Wheel events on the viewport go to eventFilter, which moves the current row instead of
    // scrolling.
    grid_->viewport()->installEventFilter(this);

    auto* side = new QVBoxLayout;
    // Each side button gets an object name, so that button() can find it, and is connected to a
    // member slot.
    auto addButton = [&](const char* name, const char* caption, void (TemplateManagerWindow::*fn)()) {
        auto* b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, fn);
        side->addWidget(b);
        return b;
    };
    addButton("btSetToDefault", "设置为【默认】模板", &TemplateManagerWindow::setDefaultClick);
    addButton("btSet2Common", "设置为【常用】模板", &TemplateManagerWindow::makeCommonClick);
    addButton("btNoCommon", "从常用模板【移出】(&M)", &TemplateManagerWindow::removeCommonClick);
    addButton("btHide", "【隐藏选中】票据模版(&H)", &TemplateManagerWindow::hideClick);
    addButton("btShow", "【启用】选中票据模版(&H)", &TemplateManagerWindow::showClick);
    addButton("btDelete", "【删除选中】票据模板(&K)", &TemplateManagerWindow::deleteClick);
    side->addSpacing(16);
    addButton("btImportTMP", "外部【导入】模板", &TemplateManagerWindow::importClick);
    side->addStretch(1);
    auto* btClose = new QPushButton(QStringLiteral("  关   闭 (&X)"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
    side->addWidget(btClose);

    label4_ = new QLabel(QStringLiteral("<a href=\"#\">更多模板到青岚网站下载或定制&gt;&gt;</a>"), this);
    label4_->setObjectName(QStringLiteral("Label4"));
    // The link is enabled only when openOnlineUpdate is provided; the lambda checks for it again
    // at click time.
    label4_->setEnabled(bool(services_.openOnlineUpdate));
    connect(label4_, &QLabel::linkActivated, this, [this] {
        if (services_.openOnlineUpdate) services_.openOnlineUpdate();
    });

    auto* body = new QHBoxLayout;
    body->addWidget(grid_, 1);
    body->addLayout(side);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(tabs_);
    lay->addLayout(filters);
    lay->addLayout(body, 1);
    lay->addWidget(label4_, 0, Qt::AlignRight);

    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    // Menu actions are named so that menuItem can find them. updateMenu copies the enabled state
    // of six of them from the buttons.
    auto addItem = [&](const char* name, const char* caption, void (TemplateManagerWindow::*fn)()) {
        QAction* a = popup_->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    addItem("nDefault", "设为默认模板", &TemplateManagerWindow::setDefaultClick);
    addItem("nCommon", "设为常用模板", &TemplateManagerWindow::makeCommonClick);
    addItem("nNoCommon", "移出常用模板", &TemplateManagerWindow::removeCommonClick);
    popup_->addSeparator();
    addItem("nHide", "隐藏模板-停用", &TemplateManagerWindow::hideClick);
    addItem("nShowing", "启用模板-不隐藏", &TemplateManagerWindow::showClick);
    popup_->addSeparator();
    addItem("nCloneTemplate", "克隆为新模板", &TemplateManagerWindow::cloneClick);
    addItem("N1", "模板重命名", &TemplateManagerWindow::renameClick);
    addItem("nProperty", "模板设计", &TemplateManagerWindow::designClick);
    addItem("nDelete", "删除选中模板", &TemplateManagerWindow::deleteClick);
    popup_->addSeparator();
    addItem("nImport", "导入模板", &TemplateManagerWindow::importClick);
    addItem("nRefresh", "刷新", &TemplateManagerWindow::refresh);

    // Changing tab reloads at once. Changing kind only relabels two buttons and forgets the
    // opener; the grid reloads when the filter button is pressed.
    connect(tabs_, &QTabBar::currentChanged, this, [this] { refresh(); });
    connect(cbCheckTypeName_, &QComboBox::currentIndexChanged, this, [this] { kindChanged(); });
    connect(btRefresh, &QPushButton::clicked, this, &TemplateManagerWindow::refresh);
    connect(btAll, &QPushButton::clicked, this, &TemplateManagerWindow::showAll);
    connect(btSearch, &QPushButton::clicked, this, &TemplateManagerWindow::search);
    connect(edtKey_, &QLineEdit::returnPressed, this, &TemplateManagerWindow::search);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { showPictureOfRow(row); });
    // The enabled states are recomputed just before the menu opens.
    connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateMenu();
        popup_->popup(grid_->viewport()->mapToGlobal(p));
    });

    // Signals are blocked while the kind list is filled, so kindChanged does not run and clear
    // openerId_ before the first refresh.
    const QSignalBlocker block(cbCheckTypeName_);
    cbCheckTypeName_->addItems(manager_->kindFilterItems());
    cbCheckTypeName_->setCurrentIndex(0);
}

QPushButton* TemplateManagerWindow::button(const QString& name) const { return findChild<QPushButton*>(name); }

QAction* TemplateManagerWindow::menuItem(const QString& name) const { return popup_->findChild<QAction*>(name); }

TemplateTab TemplateManagerWindow::tab() const {
    switch (tabs_->currentIndex()) {
        case 1: return TemplateTab::Common;
        case 2: return TemplateTab::Default;
        case 3: return TemplateTab::Hidden;
        default: return TemplateTab::InUse;
    }
}

// Signals are blocked so that moving the tab does not refresh on its own. Each caller calls
// refresh itself afterwards.
void TemplateManagerWindow::setTab(TemplateTab t) {
    const QSignalBlocker block(tabs_);
    tabs_->setCurrentIndex(int(t));
}

// The saved layout and the first load apply only to the first show, so a later show keeps the
// current filter.
void TemplateManagerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (shownOnce_) return;
    shownOnce_ = true;
    if (services_.settings) platform::FormFaceLoad(this, services_.settings->userIni());
    refresh();
}

void TemplateManagerWindow::closeEvent(QCloseEvent* event) {
    if (services_.settings) platform::FormFaceSave(this, services_.settings->userIni());
    QDialog::closeEvent(event);
}

bool TemplateManagerWindow::eventFilter(QObject* watched, QEvent* event) {
    // The wheel steps the current row like the arrow keys.
    if (watched == grid_->viewport() && event->type() == QEvent::Wheel && grid_->rowCount() > 0) {
        // Example: wheel up (positive delta) on row 0 clamps to row 0, and wheel down on the last
        // row stays there. The event is consumed even at zero delta, so the grid never scrolls by
        // wheel while it has rows.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
            const int row = std::clamp(grid_->currentRow() + (delta > 0 ? -1 : 1), 0, grid_->rowCount() - 1);
            grid_->setCurrentCell(row, ColName);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The button captions name the chosen kind unless the kind is empty or the all-kinds entry.
// Clearing openerId_ lets the user's choice override the opener's kind from now on.
void TemplateManagerWindow::kindChanged() {
    const QString kind = cbCheckTypeName_->currentText();
    const bool all = kind.isEmpty() || kind == TemplateManager::allKinds();
    button(QStringLiteral("btSetToDefault"))
        ->setText(all ? QStringLiteral("设置为【默认】模板") : QStringLiteral("设置为【默认】") + kind);
    button(QStringLiteral("btSet2Common"))
        ->setText(all ? QStringLiteral("设置为【常用】模板") : QStringLiteral("设置为【常用】") + kind);
    openerId_ = 0;
}

void TemplateManagerWindow::refresh() {
    // Runs only on the first refresh after opening from a template: the kind combo jumps to that
    // template's kind when the combo lists it.
    if (openerId_ > 0) {
        const QString kind = services_.catalog->loadCheckTypeFirstNameByID(openerId_);
        const int i = cbCheckTypeName_->findText(kind);
        if (i >= 0) cbCheckTypeName_->setCurrentIndex(i);  // also forgets the opener
        openerId_ = 0;
    }
    // The current id is read before the grid is cleared, so the same template stays current after
    // reloading. If it is gone, row 0 is chosen, and no row on an empty list.
    const int keep = currentId();
    const TemplateFilter filter{tab(), cbCheckTypeName_->currentText(), edtKey_->text()};
    const auto rows = manager_->list(filter);
    grid_->clearContents();
    grid_->setRowCount(int(rows.size()));
    int select = rows.empty() ? -1 : 0;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TemplateRow& t = rows[size_t(r)];
        const QString cells[] = {QString::number(t.id), t.typeName, t.isDefault, t.isCommon,
                                 t.visiable,            t.firstName, t.imgFile};
        for (int c = 0; c < ColCount; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
        // The id is also stored as UserRole data, which selectedIds and currentId read instead of
        // parsing the cell text.
        grid_->item(r, ColId)->setData(Qt::UserRole, t.id);
        if (t.id == keep) select = r;
    }
    if (select >= 0) grid_->setCurrentCell(select, ColName);
    setWindowTitle(TemplateManager::caption(cbCheckTypeName_->currentText(), int(rows.size())));
    const TabCommands c = commandsForTab(tab());
    const std::pair<const char*, bool> states[] = {{"btSetToDefault", c.setDefault}, {"btSet2Common", c.makeCommon},
                                                   {"btNoCommon", c.removeCommon},   {"btHide", c.hide},
                                                   {"btShow", c.show},               {"btDelete", c.remove}};
    for (const auto& [name, on] : states) button(QString::fromLatin1(name))->setEnabled(on);
    updateMenu();
    // The key is cleared after each load, so a search filters for one refresh only.
    edtKey_->clear();
}

// Six menu items copy their button's enabled state, so refresh sets the buttons before calling
// this. Design depends only on the tab, and clone needs at least one row.
void TemplateManagerWindow::updateMenu() {
    const std::pair<const char*, const char*> follow[] = {{"nDefault", "btSetToDefault"}, {"nCommon", "btSet2Common"},
                                                          {"nNoCommon", "btNoCommon"},    {"nHide", "btHide"},
                                                          {"nShowing", "btShow"},         {"nDelete", "btDelete"}};
    for (const auto& [item, b] : follow) menuItem(QString::fromLatin1(item))->setEnabled(button(QString::fromLatin1(b))->isEnabled());
    const TabCommands c = commandsForTab(tab());
    menuItem(QStringLiteral("nProperty"))->setEnabled(c.design());
    menuItem(QStringLiteral("nCloneTemplate"))->setEnabled(grid_->rowCount() > 0);
}

void TemplateManagerWindow::showAll() {
    cbCheckTypeName_->setCurrentIndex(0);
    setTab(TemplateTab::InUse);
    refresh();
}

// refresh filters by the trimmed text. An empty key still refreshes but puts focus back in the
// field.
void TemplateManagerWindow::search() {
    edtKey_->setText(edtKey_->text().trimmed());
    if (edtKey_->text().isEmpty()) edtKey_->setFocus();
    refresh();
}

// Only fully selected rows count, as selectedRows requires. The ids come from ColId's UserRole and
// are sorted ascending before they reach the manager.
QList<int> TemplateManagerWindow::selectedIds() const {
    QList<int> out;
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows(ColId))
        out << i.data(Qt::UserRole).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

// Gives 0 when there is no current row; every command treats 0 as nothing chosen.
int TemplateManagerWindow::currentId() const {
    const int row = grid_->currentRow();
    const QTableWidgetItem* it = row >= 0 ? grid_->item(row, ColId) : nullptr;
    return it ? it->data(Qt::UserRole).toInt() : 0;
}

// Works on the current row, not the whole selection. On success the Default tab is selected so the
// change is visible after the refresh.
void TemplateManagerWindow::setDefaultClick() {
    if (grid_->rowCount() == 0 || currentId() <= 0) {
        sink_->inform(QStringLiteral("没有选中要设置的票据模板！"));
        return;
    }
    if (manager_->setDefault(currentId())) setTab(TemplateTab::Default);
    refresh();
}

void TemplateManagerWindow::makeCommonClick() {
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) return;
    // A negative result leaves the tab as it is; the grid reloads either way.
    if (manager_->makeCommon(ids) >= 0) setTab(TemplateTab::Common);
    refresh();
}

void TemplateManagerWindow::removeCommonClick() {
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) return;
    if (manager_->removeCommon(ids) >= 0) setTab(TemplateTab::Common);
    refresh();
}

void TemplateManagerWindow::hideClick() {
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) return;
    manager_->setVisible(ids, false);
    refresh();
}

void TemplateManagerWindow::showClick() {
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) return;
    manager_->setVisible(ids, true);
    refresh();
}

void TemplateManagerWindow::deleteClick() {
    const QList<int> ids = selectedIds();
    if (ids.isEmpty()) return;
    manager_->deleteTemplates(ids);
    refresh();
}

// The prompt uses askText from the services when it is given, else the platform input dialog. The
// grid reloads only when the manager returns a positive id.
void TemplateManagerWindow::cloneClick() {
    if (currentId() <= 0) return;
    auto ask = [this](const QString& title, const QString& def) {
        return services_.askText ? services_.askText(this, title, def)
                                 : platform::giveMeAnValue(this, title, def, QStringLiteral("string"));
    };
    if (manager_->cloneTemplate(currentId(), ask) > 0) refresh();
}

void TemplateManagerWindow::renameClick() {
    if (currentId() <= 0) return;
    auto ask = [this](const QString& title, const QString& def) {
        return services_.askText ? services_.askText(this, title, def)
                                 : platform::giveMeAnValue(this, title, def, QStringLiteral("string"));
    };
    if (manager_->renameTemplate(currentId(), ask)) refresh();
}

void TemplateManagerWindow::designClick() {
    if (currentId() <= 0) return;
    // Without an offset window the user is told so and nothing changes.
    if (!services_.openOffset) {
        sink_->inform(QStringLiteral("打印偏移调整窗口还没有提供，敬请期待~"));
        return;
    }
    services_.openOffset(this, currentId());
    refresh();
}

void TemplateManagerWindow::importClick() {
    if (!services_.openImport) return;
    services_.openImport(this);
    refresh();
}

// Looks the picture up by the row's full name. A row without a picture path does nothing, and a
// file that cannot be read reports the reader's error.
void TemplateManagerWindow::showPictureOfRow(int row) {
    const QTableWidgetItem* it = grid_->item(row, ColName);
    if (!it) return;
    const QString path = manager_->picturePath(it->text());
    if (path.isEmpty()) return;
    QImageReader reader(path);
    const QImage image = reader.read();
    if (image.isNull()) {
        sink_->error(reader.errorString());
        return;
    }
    // The picture is shown modally, so the manager waits until the picture is clicked away.
    PictureWindow w(this);
    w.showPicture(it->text(), image);
    w.exec();
}

// Runs the manager modally; the window exists only for the length of this call.
void openTemplateManager(const TemplateServices& services, int openerTemplateId, QWidget* parent) {
    TemplateManagerWindow w(services, openerTemplateId, parent);
    w.exec();
}

}  // namespace templates::ui
