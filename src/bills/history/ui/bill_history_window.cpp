/*
 * Lists the saved bills of one HistoryKind in a modal dialog, with filters and commands on the
 * right, a date tree and list commands on the left, a context menu on the grid, and for some kinds
 * a floating panel for pre-entering invoice numbers. The constructor builds every widget, restores
 * the saved form layout from the user ini file and then runs the first query. Each query goes one
 * way: readFilters fills a HistoryFilter, buildHistoryQuery turns it into SQL plus a field-state
 * per filter, paintStates colours the filters, then summarize and model_->runQuery fill the count,
 * total and grid. lastKey_ lets btQurClick skip a query equal to the last one that succeeded, so
 * commands that change rows go through refreshNow. Row writes go through a HistoryStore built on
 * the spot for each command, and the event filter drives the lazy combo lists and the party edits'
 * Enter and focus-out handling.
 */
#include "bills/history/ui/bill_history_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "bills/history/history_list_model.h"
#include "bills/history/history_store.h"
#include "bills/history/ui/history_grid.h"
#include "bills/ui/bill_form_frame.h"
#include "contacts/person_store.h"
#include "contacts/ui/grid_helpers.h"
#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "platform/ui/input_value_dialog.h"
#include "store/database.h"
#include "store/settings.h"
#include "templates/catalog.h"

namespace bills::history::ui {

namespace {

// Captions and message prefixes shared by the error and hint boxes below.
const QString kFailed = QStringLiteral("失败");
const QString kHint = QStringLiteral("提示");
const QString kDbError = QStringLiteral("数据库错误,Error=");
// Column names that setBillColumn writes to and that nSearchOnlineClick reads the slip number
// from.
const QString kSlipNumber = QStringLiteral("快递单号");
const QString kRemark = QStringLiteral("备注");

// Sets only the Base role, the background of an edit, date edit or combo. A null widget is
// ignored, so the optional filters (template_, states_, the amount edits) can be passed without a
// check.
void paint(QWidget* w, const QColor& colour) {
    if (!w) return;
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    w->setPalette(p);
}

// Applied shows yellow and Invalid red; Empty falls out of the switch to white.
QColor colourOf(FieldState s) {
    switch (s) {
        case FieldState::Applied: return Qt::yellow;
        case FieldState::Invalid: return Qt::red;
        case FieldState::Empty: break;
    }
    return Qt::white;
}

// Trims the text of an edit and writes it back.
QString trimmedText(QLineEdit* e) {
    // A null edit reads as empty, so filters a kind does not create simply add nothing. The text
    // is written back only when trimming changed it, so an unchanged edit is not touched.
    if (!e) return {};
    const QString t = e->text().trimmed();
    if (t != e->text()) e->setText(t);
    return t;
}

// Same as the edit version, but the trimmed text is written back only into an editable combo; a
// fixed list keeps its selected item and only the returned value is trimmed.
QString trimmedText(QComboBox* c) {
    if (!c) return {};
    const QString t = c->currentText().trimmed();
    if (c->isEditable() && t != c->currentText()) c->setEditText(t);
    return t;
}

// Buttons are not auto-default, so Enter in a filter field does not press whichever button last
// had focus; btQur_ is made the one default button in buildWindow.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// Red text for the count and total labels above the grid.
QLabel* redLabel(QWidget* parent, const char* name) {
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Qt::red);
    l->setPalette(p);
    return l;
}

}  // namespace

// A grid-helper object from the context is shared; without one the window creates its own and
// keeps it in ownGrids_, and grids_ points at whichever is in use.
BillHistoryWindow::BillHistoryWindow(const HistoryKind& kind, HistoryContext context, QWidget* parent)
    : QDialog(parent), kind_(kind), ctx_(std::move(context)) {
    if (ctx_.grids) {
        grids_ = ctx_.grids;
    } else {
        ownGrids_ = std::make_unique<grid::GridHelpers>(*ctx_.settings, *ctx_.sink);
        grids_ = ownGrids_.get();
    }
    // The list is sorted on the key column until a header is clicked; btQurClick always shows that
    // sort as descending.
    sortColumn_ = kKeyColumn;
    buildWindow();
    platform::FormFaceLoad(this, ctx_.settings->userIni());
    // building_ is cleared only after the saved form layout is loaded. While it is set, ticking
    // anyDate_ does not move focus, toggling contains_ does not run a query and party focus-out is
    // ignored.
    building_ = false;
    // Opens on every bill, newest first.
    btQurClick();
}

// The filter is removed from the number and template combos and their line edits, and from each
// party edit; template_ is null for kinds without a template filter, hence the checks.
BillHistoryWindow::~BillHistoryWindow() {
    // Children still get focus events while the dialog is torn down.
    for (QObject* o : std::initializer_list<QObject*>{number_, number_ ? number_->lineEdit() : nullptr, template_,
                                                      template_ ? template_->lineEdit() : nullptr})
        if (o) o->removeEventFilter(this);
    for (QLineEdit* e : parties_) e->removeEventFilter(this);
}

// Builds the two columns of the dialog. buildPopup must run before N5_ is enabled or disabled near
// the end, and the pre-entry panel is built last so it floats above the grid.
void BillHistoryWindow::buildWindow() {
    setObjectName(kind_.windowName);
    setWindowTitle(kind_.caption);
    // Wide enough for the list's first columns and the amount beside them.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // The size is clamped to the screen less a margin: on the 1366x768 fallback it is min(1240,
    // 1326) by min(640, 708), that is 1240x640; on a 1024x600 screen it becomes 984x540.
    resize(std::min(1240, screen.width() - 40), std::min(640, screen.height() - 60));

    auto* outer = new QHBoxLayout(this);

    // Left: the date tree and the list commands.
    auto* left = new QVBoxLayout;
    tree_ = new QTreeWidget(this);
    tree_->setObjectName(QStringLiteral("ATreeView1"));
    tree_->setHeaderHidden(true);
    tree_->setMaximumWidth(150);
    // The tree holds only top-level date nodes. Both a click and keyboard activation pass the node
    // text to ATreeView1Click.
    for (const QString& node : dateTreeNodes()) tree_->addTopLevelItem(new QTreeWidgetItem({node}));
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (item) ATreeView1Click(item->text(0));
    });
    connect(tree_, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        if (item) ATreeView1Click(item->text(0));
    });
    left->addWidget(tree_, 1);
    pri_ = button(this, "pri", QStringLiteral("导出Excel(&P)"));
    btFailedSelects_ = button(this, "btFailedSelects", QStringLiteral("作废选中(&F)"));
    del_ = button(this, "del", QStringLiteral("删除选中(&D)"));
    btDeleteList_ = button(this, "btDeleteList", QStringLiteral("删除列出(&C)"));
    DelAll_ = button(this, "DelAll", QStringLiteral("清空所有(&Y)"));
    connect(pri_, &QPushButton::clicked, this, &BillHistoryWindow::priClick);
    connect(btFailedSelects_, &QPushButton::clicked, this, &BillHistoryWindow::btFailedSelectsClick);
    connect(del_, &QPushButton::clicked, this, &BillHistoryWindow::delClick);
    connect(btDeleteList_, &QPushButton::clicked, this, &BillHistoryWindow::btDeleteListClick);
    connect(DelAll_, &QPushButton::clicked, this, &BillHistoryWindow::DelAllClick);
    for (QPushButton* b : {pri_, btFailedSelects_, del_, btDeleteList_, DelAll_}) left->addWidget(b);
    // The void button is hidden for kinds that cannot void; btFailedSelectsClick checks canVoid
    // again.
    btFailedSelects_->setVisible(kind_.canVoid);
    // Only kinds with pre-entry get the "领用联号票据" button; it opens the panel built by
    // buildPreEntryPanel.
    if (kind_.preEntry) {
        btGetNumbers_ = button(this, "btGetNumbers", QStringLiteral("领用联号票据"));
        connect(btGetNumbers_, &QPushButton::clicked, this, &BillHistoryWindow::btGetNumbersClick);
        left->addWidget(btGetNumbers_);
    }
    outer->addLayout(left);

    // Right: filters, commands, summary, grid, status line.
    auto* right = new QVBoxLayout;
    right->addWidget(buildFilters());

    auto* commands = new QHBoxLayout;
    btQur_ = button(this, "btQur", QStringLiteral("查 询(&Q)"));
    btAll_ = button(this, "btAll", QStringLiteral("全 部(&A)"));
    btOpenView_ = button(this, "btOpenView", QStringLiteral("打开(&O)"));
    dblOpen_ = new QCheckBox(QStringLiteral("双击打开"), this);
    dblOpen_->setObjectName(QStringLiteral("ckDblOpen"));
    btClose_ = button(this, "btClose", QStringLiteral("关 闭(&X)"));
    // Enter anywhere in the filters runs the query through this default button, except in party
    // edits, where the event filter takes the Enter key.
    btQur_->setDefault(true);
    connect(btQur_, &QPushButton::clicked, this, &BillHistoryWindow::btQurClick);
    connect(btAll_, &QPushButton::clicked, this, &BillHistoryWindow::btAllClick);
    connect(btOpenView_, &QPushButton::clicked, this, &BillHistoryWindow::btOpenViewClick);
    connect(btClose_, &QPushButton::clicked, this, &QDialog::reject);
    for (QWidget* w : std::initializer_list<QWidget*>{btQur_, btAll_, btOpenView_, dblOpen_, btClose_})
        commands->addWidget(w);
    commands->addStretch(1);
    right->addLayout(commands);

    auto* summary = new QHBoxLayout;
    count_ = redLabel(this, "lbCount");
    total_ = redLabel(this, "lbTotal");
    // The total is hidden when the kind has no total label, and totalText then returns an empty
    // string.
    total_->setVisible(!kind_.totalLabel.isEmpty());
    summary->addWidget(count_);
    summary->addWidget(total_);
    summary->addStretch(1);
    right->addLayout(summary);

    grid_ = new HistoryGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    // The model reads kind_.table keyed by kKeyColumn, and cell edits in it are written back by
    // the model itself; a failed write comes back as writeFailed.
    model_ = new HistoryListModel(kind_, this);
    model_->setSource(ctx_.db->db(), kind_.table, kKeyColumn);
    grid_->setModel(model_);
    // Editable kinds start editing on a key press only; with no double-click trigger, a double
    // click stays free to open the bill.
    grid_->setEditTriggers(kind_.editable ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                          : QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setSectionsClickable(true);
    grid_->horizontalHeader()->setSortIndicatorShown(true);
    // A header click does not sort the model locally; it sets a new sort column and queries again.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, &BillHistoryWindow::DBGrid1TitleClick);
    connect(grid_, &QAbstractItemView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(model_, &HistoryListModel::writeFailed, this,
            [this](const QString& why) { ctx_.sink->error(kDbError + why, kFailed); });
    right->addWidget(grid_, 1);
    // Builds the context menu, which sets N5_ used just below.
    buildPopup();

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    right->addWidget(status_);
    outer->addLayout(right, 1);

    // "双击打开": "1" or missing means ticked.
    dblOpen_->setChecked(ctx_.settings->userIni().readString(QStringLiteral("Config"), kind_.dblOpenKey,
                                                              QStringLiteral("1")) == QLatin1String("1"));
    // The tick is saved each time it changes, as "1" or "0" under the kind's own key.
    connect(dblOpen_, &QCheckBox::toggled, this, [this](bool on) {
        ctx_.settings->setINIConfigByname(kind_.dblOpenKey, on ? QStringLiteral("1") : QStringLiteral("0"));
    });

    // Opening a bill needs both context callbacks and a bill window of this kind. When any is
    // missing, the button and the menu action are disabled, and btOpenViewClick also returns when
    // the button is disabled, so a double click opens nothing.
    const bool canOpen = ctx_.billWindowAvailable && ctx_.newBillWindow &&
                         ctx_.billWindowAvailable(kind_.bill->windowName);
    btOpenView_->setEnabled(canOpen);
    N5_->setEnabled(canOpen);

    if (kind_.preEntry) buildPreEntryPanel();
}

// Builds the filter group as a grid: row 0 holds the number and either the template or the status
// filter, then one row per party, the date row, the optional amount row, and the match-mode box on
// column 4 spanning all of those rows.
QWidget* BillHistoryWindow::buildFilters() {
    auto* box = new QGroupBox(QStringLiteral("查询条件"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto* g = new QGridLayout(box);
    int row = 0;
    auto label = [&](const QString& text, int r, int c) {
        auto* l = new QLabel(text, box);
        g->addWidget(l, r, c);
        return l;
    };

    label(kind_.numberLabel, row, 0);
    // The number combo is editable without inserting typed text into its list. The filter sits on
    // the combo and on its line edit, since focus can arrive on either, and a focus-in fills the
    // list once.
    number_ = new QComboBox(box);
    number_->setObjectName(QStringLiteral("cb_PJBH"));
    number_->setEditable(true);
    number_->setInsertPolicy(QComboBox::NoInsert);
    number_->lineEdit()->setMaxLength(1000);
    number_->installEventFilter(this);
    number_->lineEdit()->installEventFilter(this);
    g->addWidget(number_, row, 1);
    // Only kinds with a template filter create template_; elsewhere it stays null and reads as an
    // empty filter.
    if (!kind_.templateFilter.isEmpty()) {
        label(QStringLiteral("模板种类："), row, 2);
        template_ = new QComboBox(box);
        template_->setObjectName(kind_.templateFilter);
        // Either a fixed list filled now, with picking an item running the query, or an editable
        // combo whose list is filled on first focus through filterTypeNameEnter.
        if (kind_.templateListAtCreation) {
            template_->addItem(QString());
            template_->addItems(ctx_.catalog->loadHistoryTypeNameList(kind_.table));
            connect(template_, &QComboBox::activated, this, [this] { btQurClick(); });
        } else {
            template_->setEditable(true);
            template_->setInsertPolicy(QComboBox::NoInsert);
            template_->lineEdit()->setMaxLength(1000);
            template_->lineEdit()->installEventFilter(this);
        }
        template_->installEventFilter(this);
        template_->setMinimumWidth(140);
        g->addWidget(template_, row, 3);
    }
    if (!kind_.statusFilter.isEmpty()) {
        label(QStringLiteral("票据状态："), row, 2);
        states_ = new QComboBox(box);
        states_->setObjectName(kind_.statusFilter);
        // The blank first entry means no status filter; resetFiltersAsAll returns to it with index
        // 0.
        states_->addItems({QString(), kStatusUnused, kStatusUsed, kStatusVoid});
        g->addWidget(states_, row, 3);
    }
    ++row;

    // The i-th edit, pick button and PartyFilter all share index i: parties_ and pickButtons_ are
    // pushed in step, with a null pick button where the party has none.
    for (size_t i = 0; i < kind_.parties.size(); ++i) {
        const PartyFilter& p = kind_.parties[i];
        label(p.label, row, 0);
        auto* e = new QLineEdit(box);
        e->setObjectName(p.objectName);
        e->setMaxLength(1000);
        e->setToolTip(p.hint);
        e->installEventFilter(this);
        g->addWidget(e, row, 1, 1, 2);
        parties_.push_back(e);
        QPushButton* pick = nullptr;
        if (!p.pickUnitType.isEmpty()) {
            pick = new QPushButton(QStringLiteral("选"), box);
            // Button names follow the party index: party 0 gets Button3, party 1 Button4, party 2
            // Button5.
            pick->setObjectName(i == 0 ? QStringLiteral("Button3") : QStringLiteral("Button%1").arg(3 + i));
            pick->setAutoDefault(false);
            pick->setMaximumWidth(32);
            // The pick button works only when the context gives a person picker.
            pick->setEnabled(bool(ctx_.fetchOnePerson));
            connect(pick, &QPushButton::clicked, this, [this, i] { partyPick(int(i)); });
            g->addWidget(pick, row, 3, Qt::AlignLeft);
        }
        pickButtons_.push_back(pick);
        ++row;
    }

    label(kind_.dateLabel, row, 0);
    auto* dates = new QHBoxLayout;
    // Both dates start at today and stay disabled, since "不限日期" starts ticked.
    date1_ = new QDateEdit(QDate::currentDate(), box);
    date1_->setObjectName(QStringLiteral("Date1"));
    date2_ = new QDateEdit(QDate::currentDate(), box);
    date2_->setObjectName(QStringLiteral("Date2"));
    for (QDateEdit* d : {date1_, date2_}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    anyDate_ = new QCheckBox(QStringLiteral("不限日期"), box);
    anyDate_->setObjectName(QStringLiteral("ckNomatterRQ"));
    anyDate_->setChecked(true);
    date1_->setEnabled(false);
    date2_->setEnabled(false);
    dates->addWidget(date1_);
    dates->addWidget(new QLabel(QStringLiteral("到"), box));
    dates->addWidget(date2_);
    dates->addWidget(anyDate_);
    dates->addStretch(1);
    g->addLayout(dates, row, 1, 1, 3);
    connect(anyDate_, &QCheckBox::toggled, this, [this](bool on) {
        date1_->setEnabled(!on);
        date2_->setEnabled(!on);
        if (!on && !building_) date1_->setFocus();
    });
    // Choosing an end date unticks "不限日期", so the date range takes effect; changing only the start
    // date does not.
    connect(date2_, &QDateEdit::dateChanged, this, [this] { anyDate_->setChecked(false); });
    ++row;

    // Amount edits exist only for kinds with an amount filter; otherwise they stay null and
    // readFilters reads them as empty.
    if (kind_.amountFilter) {
        label(QStringLiteral("金额："), row, 0);
        auto* amounts = new QHBoxLayout;
        amountFrom_ = new QLineEdit(box);
        amountFrom_->setObjectName(QStringLiteral("edtJEFrom"));
        amountTo_ = new QLineEdit(box);
        amountTo_->setObjectName(QStringLiteral("edtJETo"));
        for (QLineEdit* e : {amountFrom_, amountTo_}) {
            e->setMaxLength(40);
            e->setAlignment(Qt::AlignRight);
        }
        amounts->addWidget(amountFrom_);
        amounts->addWidget(new QLabel(QStringLiteral("到"), box));
        amounts->addWidget(amountTo_);
        amounts->addStretch(1);
        g->addLayout(amounts, row, 1, 1, 3);
        ++row;
    }

    // The match-mode box spans every row built above, since row now holds their count.
    auto* match = new QGroupBox(QStringLiteral("匹配方式"), box);
    match->setObjectName(QStringLiteral("RadioMatch"));
    auto* ml = new QVBoxLayout(match);
    exact_ = new QRadioButton(QStringLiteral("精确查询"), match);
    exact_->setObjectName(QStringLiteral("rbExact"));
    contains_ = new QRadioButton(QStringLiteral("模糊查询"), match);
    contains_->setObjectName(QStringLiteral("rbContains"));
    contains_->setChecked(true);
    ml->addWidget(exact_);
    ml->addWidget(contains_);
    // Only contains_ is connected: choosing either button toggles contains_, so each change of
    // mode runs exactly one query.
    connect(contains_, &QRadioButton::toggled, this, [this] {
        if (!building_) btQurClick();
    });
    // Column 1, holding the edits, takes the spare width.
    g->addWidget(match, 0, 4, row, 1);
    g->setColumnStretch(1, 1);
    return box;
}

// Builds the grid's context menu. The express-slip actions exist only for kinds with
// expressExtras; afterListChanged treats nInputKDDNo_ as standing for all three.
void BillHistoryWindow::buildPopup() {
    popup_ = new QMenu(grid_);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    auto add = [this](const char* name, const QString& caption, void (BillHistoryWindow::*fn)()) {
        QAction* a = popup_->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, fn);
        return a;
    };
    N5_ = add("N5", QStringLiteral("打开查看"), &BillHistoryWindow::btOpenViewClick);
    add("nRefresh", QStringLiteral("刷新"), &BillHistoryWindow::nRefreshClick);
    add("nRemeberWidth", QStringLiteral("【记住表格列宽】"), &BillHistoryWindow::nRemeberWidthClick);
    add("nHideShowColumn", QStringLiteral("【显示/隐藏数据列】"), &BillHistoryWindow::nHideShowColumnClick);
    if (kind_.expressExtras) {
        popup_->addSeparator();
        nInputKDDNo_ = add("nInputKDDNo", QStringLiteral("补录入单号"), &BillHistoryWindow::nInputKDDNoClick);
        nInputKDDNo_->setShortcut(QKeySequence(QStringLiteral("Alt+Z")));
        nInputRemark_ = add("nInputRemark", QStringLiteral("补录备注"), &BillHistoryWindow::nInputRemarkClick);
        nInputRemark_->setShortcut(QKeySequence(QStringLiteral("Alt+S")));
        nSearchOnline_ = add("nSearchOnline", QStringLiteral("网上查单"), &BillHistoryWindow::nSearchOnlineClick);
        nSearchOnline_->setShortcut(QKeySequence(QStringLiteral("Ctrl+F")));
        // The shortcuts work anywhere in the window.
        addActions({nInputKDDNo_, nInputRemark_, nSearchOnline_});
    }
    // For a scroll view the requested position is relative to the viewport, so it is mapped from
    // there to global coordinates.
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->exec(grid_->viewport()->mapToGlobal(at)); });
}

// The panel is a child frame of the dialog outside every layout, moved over the grid when shown.
// It starts hidden, and "结束登记" only hides it again.
void BillHistoryWindow::buildPreEntryPanel() {
    preEntry_ = new QFrame(this);
    preEntry_->setObjectName(QStringLiteral("panelPreEntry"));
    preEntry_->setFrameShape(QFrame::Box);
    // A filled background keeps the grid from showing through the floating frame.
    preEntry_->setAutoFillBackground(true);
    auto* g = new QGridLayout(preEntry_);
    edtBH1_ = new QLineEdit(preEntry_);
    edtBH1_->setObjectName(QStringLiteral("edtBH1"));
    edtBH2_ = new QLineEdit(preEntry_);
    edtBH2_->setObjectName(QStringLiteral("edtBH2"));
    edtFPDM_ = new QLineEdit(preEntry_);
    edtFPDM_->setObjectName(QStringLiteral("edtFPDM"));
    CtlLen_ = new QSpinBox(preEntry_);
    CtlLen_->setObjectName(QStringLiteral("CtlLen"));
    // The digit count runs from 4 to 20, defaulting to 8 like PreEntry::digits.
    CtlLen_->setRange(4, 20);
    CtlLen_->setValue(8);
    cbTempName_ = new QComboBox(preEntry_);
    cbTempName_->setObjectName(QStringLiteral("cbTempName"));
    for (QLineEdit* e : {edtBH1_, edtBH2_, edtFPDM_}) e->setMaxLength(40);
    g->addWidget(new QLabel(QStringLiteral("编号从"), preEntry_), 0, 0);
    g->addWidget(edtBH1_, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("到"), preEntry_), 0, 2);
    g->addWidget(edtBH2_, 0, 3);
    g->addWidget(new QLabel(QStringLiteral("发票代码"), preEntry_), 1, 0);
    g->addWidget(edtFPDM_, 1, 1, 1, 3);
    // The digit count sits inside its sentence, where the blank is.
    auto* digits = new QHBoxLayout;
    digits->addWidget(new QLabel(QStringLiteral("编号固定为"), preEntry_));
    digits->addWidget(CtlLen_);
    digits->addWidget(new QLabel(QStringLiteral("位数字，缺少前面补零!"), preEntry_));
    g->addLayout(digits, 2, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("模板种类"), preEntry_), 3, 0);
    g->addWidget(cbTempName_, 3, 1, 1, 3);
    auto* start = button(preEntry_, "btStartReg", QStringLiteral("开始登记"));
    auto* end = button(preEntry_, "btEndReg", QStringLiteral("结束登记"));
    connect(start, &QPushButton::clicked, this, &BillHistoryWindow::btStartRegClick);
    connect(end, &QPushButton::clicked, preEntry_, &QWidget::hide);
    g->addWidget(start, 4, 1);
    g->addWidget(end, 4, 3);
    preEntry_->adjustSize();
    preEntry_->hide();
}

// ------------------------------------------------------------------ query

HistoryFilter BillHistoryWindow::readFilters() {
    // Copies every filter into a HistoryFilter, trimming each text and writing trimmed text back
    // into the widgets. The dates are read even when "不限日期" is ticked; anyDate tells the query
    // builder to ignore them.
    HistoryFilter f;
    f.number = trimmedText(number_);
    f.templateName = trimmedText(template_);
    f.status = trimmedText(states_);
    for (QLineEdit* e : parties_) f.parties << trimmedText(e);
    f.anyDate = anyDate_->isChecked();
    f.from = date1_->date();
    f.to = date2_->date();
    f.amountFrom = trimmedText(amountFrom_);
    f.amountTo = trimmedText(amountTo_);
    f.contains = contains_->isChecked();
    return f;
}

// Colours each filter by the state buildHistoryQuery gave it. The party loop stops at the shorter
// of the two lists, so a mismatch in size cannot index past either.
void BillHistoryWindow::paintStates(const HistoryQuery& q) {
    paint(number_, colourOf(q.number));
    paint(template_, colourOf(q.templateName));
    paint(states_, colourOf(q.status));
    for (size_t i = 0; i < parties_.size() && i < q.parties.size(); ++i) paint(parties_[i], colourOf(q.parties[i]));
    // Any date state other than Empty, Invalid included, paints both date edits yellow.
    const QColor dates = q.dates == FieldState::Empty ? QColor(Qt::white) : QColor(Qt::yellow);
    paint(date1_, dates);
    paint(date2_, dates);
    const auto amount = [](QLineEdit* e, FieldState s) {
        if (!e) return;
        // An invalid amount has its typed text replaced by the marker "非法数字" as well as being
        // painted red.
        if (s == FieldState::Invalid) e->setText(QStringLiteral("非法数字"));
        paint(e, colourOf(s));
    };
    amount(amountFrom_, q.amountFrom);
    amount(amountTo_, q.amountTo);
}

// Runs the query built from the current filters and sort column, and shows its count, total and
// rows.
void BillHistoryWindow::btQurClick() {
    const HistoryFilter f = readFilters();
    const HistoryQuery q = buildHistoryQuery(kind_, f, sortColumn_);
    paintStates(q);
    // Filters are painted before the date check, so the colours already show when the message
    // about a reversed range appears and the list stays as it was.
    if (q.dateError) {
        ctx_.sink->inform(QStringLiteral("日期选择有误:\"") + f.from.toString(QStringLiteral("yyyy-MM-dd")) +
                              u'>' + f.to.toString(QStringLiteral("yyyy-MM-dd")) + u'"',
                          QStringLiteral("日期输入"));
        return;
    }
    // A query identical to the last successful one is skipped; refreshNow and resetFiltersAsAll
    // call forgetLastQuery first to make it run again.
    if (q.key() == lastKey_) return;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The count and total first: when the database refuses, the list keeps
    // what it showed.
    const HistorySummary s = summarize(ctx_.db->db(), q);
    QString error = s.error;
    // runQuery runs only when the summary succeeded; error carries the reason from whichever step
    // failed.
    const bool ok = s.ok && model_->runQuery(q.sql, q.binds, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // Clearing lastKey_ makes the next click retry the same query.
        lastKey_.clear();
        ctx_.sink->error(kDbError + error, kFailed);
        afterListChanged();
        return;
    }
    lastKey_ = q.key();
    // After the rows change, the grid forgets its selection anchor.
    grid_->forgetAnchor();
    count_->setText(QStringLiteral("( 共检索到 ") + QString::number(s.count) + QStringLiteral("条记录)"));
    total_->setText(kind_.totalLabel + formatTotal(s.total));
    // The sort indicator is set only when the sort column is among the shown ones, and always as
    // descending. For 12 rows the count label reads "( 共检索到 12条记录)".
    const int sortAt = model_->column(sortColumn_);
    if (sortAt >= 0) grid_->horizontalHeader()->setSortIndicator(sortAt, Qt::DescendingOrder);
    grids_->GridColsWidthLoad(grid_, kind_.windowName);
    placeAmountColumn();
    afterListChanged();
    // A limit of 0 turns the large-result warning off; otherwise it shows only when the count
    // exceeds the limit.
    if (kind_.rowWarningLimit > 0 && s.count > kind_.rowWarningLimit) ctx_.sink->inform(kind_.rowWarningText, kHint);
}

// The amount stands far right in the table, after every line of the bill;
// it is shown right after the party (or the date), where a clerk looks.
void BillHistoryWindow::placeAmountColumn() {
    // The anchor is the first column of the first party filter, or the date column when the kind
    // has no party or that party lists no column.
    const int amount = model_->column(kind_.amountColumn);
    const QString anchor = kind_.parties.empty() || kind_.parties[0].columns.isEmpty() ? kind_.dateColumn
                                                                                       : kind_.parties[0].columns[0];
    const int after = model_->column(anchor);
    if (amount < 0 || after < 0) return;
    QHeaderView* h = grid_->horizontalHeader();
    // Only visual order changes. With the anchor at visual 2 the target is 3, and an amount at
    // visual 9 moves to 3; an amount already at 3 or further left stays put, and a missing column
    // leaves everything unchanged.
    const int to = h->visualIndex(after) + 1;
    if (h->visualIndex(amount) > to) h->moveSection(h->visualIndex(amount), to);
}

// Enables the commands that need rows; "删除列出" and "清空所有" are left as they are.
void BillHistoryWindow::afterListChanged() {
    const bool rows = model_->rowCount() > 0;
    del_->setEnabled(rows);
    pri_->setEnabled(rows);
    if (nInputKDDNo_) {
        nInputKDDNo_->setEnabled(rows);
        nInputRemark_->setEnabled(rows);
        // Online tracking needs a vendor-site callback that returns a non-empty site.
        nSearchOnline_->setEnabled(rows && ctx_.vendorSite && !ctx_.vendorSite().isEmpty());
    }
}

// Forces the current filters to be queried again, even when they equal the last query.
void BillHistoryWindow::refreshNow() {
    forgetLastQuery();
    btQurClick();
}

// Clears the filters to "everything" without touching the date values; only "不限日期" is ticked.
// Template and status are cleared only when the kind asks for it.
void BillHistoryWindow::resetFiltersAsAll() {
    number_->setEditText(QString());
    anyDate_->setChecked(true);
    for (QLineEdit* e : parties_) e->clear();
    if (amountFrom_) amountFrom_->clear();
    if (amountTo_) amountTo_->clear();
    // An editable combo is cleared to blank text; a fixed list goes back to its blank first item.
    if (template_ && kind_.allClearsTemplate) {
        if (template_->isEditable()) template_->setEditText(QString());
        else template_->setCurrentIndex(0);
    }
    if (states_ && kind_.allClearsStatus) states_->setCurrentIndex(0);
    forgetLastQuery();
}

void BillHistoryWindow::btAllClick() {
    resetFiltersAsAll();
    btQurClick();
}

// Every node first resets the filters. A node with a date range sets both dates and queries;
// "其他日期" only prepares a range for the user; any other node leaves the reset filters without
// querying.
void BillHistoryWindow::ATreeView1Click(const QString& node) {
    const QDate today = QDate::currentDate();
    resetFiltersAsAll();
    if (const auto range = dateTreeRange(node, today)) {
        date1_->setDate(range->first);
        date2_->setDate(range->second);
        anyDate_->setChecked(false);
        btQurClick();
        return;
    }
    // The prefilled range runs from 548 days before today to today, and the start date gets focus
    // so the clerk can narrow it.
    if (node != QStringLiteral("其他日期")) return;
    ctx_.sink->inform(QStringLiteral("请选择右侧限定的起始年月日~再点击【查询】按钮"), kHint);
    anyDate_->setChecked(false);
    date2_->setDate(today);
    date1_->setDate(today.addDays(-548));
    date1_->setFocus();
}

// Ignores clicks outside the model's columns.
void BillHistoryWindow::DBGrid1TitleClick(int column) {
    if (column < 0 || column >= model_->columnCount()) return;
    // Only a column of the table itself becomes part of the query.
    const QString name = resolveSortColumn(HistoryStore(ctx_.db->db(), kind_).columns(),
                                           model_->record().fieldName(column));
    // An empty name means the clicked column is not one of the table's own, so the sort stays as
    // it was.
    if (name.isEmpty()) return;
    sortColumn_ = name;
    btQurClick();
}

// ------------------------------------------------------------------- open

int BillHistoryWindow::currentRow() const {
    // Returns -1 when the list is empty; otherwise the current cell's row, then the first selected
    // row, then row 0.
    if (model_->rowCount() == 0) return -1;
    const QModelIndex cur = grid_->currentIndex();
    if (cur.isValid()) return cur.row();
    const QList<int> sel = grid_->selectedRowNumbers();
    return sel.isEmpty() ? 0 : sel.first();
}

// A double click opens the bill only while "双击打开" is ticked.
void BillHistoryWindow::DBGrid1DblClick() {
    if (dblOpen_->isChecked()) btOpenViewClick();
}

// Opens the bill of the current row in a bill window of this kind, then closes the history dialog.
void BillHistoryWindow::btOpenViewClick() {
    const int row = currentRow();
    if (row < 0 || !btOpenView_->isEnabled()) return;
    const QString id = model_->text(row, kKeyColumn);
    const QString templateName = model_->text(row, kTemplateColumn);
    const QString windowName = kind_.bill->windowName;
    QWidget* open = ctx_.openBillWindow ? ctx_.openBillWindow() : nullptr;
    auto* frame = qobject_cast<bills::ui::BillFormFrame*>(open);
    // An open window is reused only when it is a bill form of this same kind.
    if (frame && frame->kind().windowName != windowName) frame = nullptr;
    // Another bill window is open: the user must agree to close it, or nothing opens.
    if (open && !frame) {
        const QString caption = QStringLiteral("查看历史单据");
        if (!ctx_.sink->askYesNo(QStringLiteral("自动关闭已打开的单据吗？"), caption)) {
            ctx_.sink->inform(QStringLiteral("请先关闭正在编辑的单据模块！"), caption);
            return;
        }
        if (ctx_.closeAllBillWindows) ctx_.closeAllBillWindows();
    }
    // When no window can be reused or created, the history dialog stays open.
    if (!frame) frame = ctx_.newBillWindow(windowName);
    if (!frame) return;
    // Loads the old bill by template name and key into the frame; accept then closes the dialog
    // through done, which saves its layout.
    frame->BrowseOldCheck(templateName, id);
    accept();
}

// ------------------------------------------------------------ row commands

void BillHistoryWindow::btFailedSelectsClick() {
    // Voids the selected rows through HistoryStore::voidRows and reports how many changed.
    if (!kind_.canVoid) return;
    bool ok = true;
    // When ok comes back false, the command stops without a message of its own.
    const QVariantList keys = grids_->selectedValues(grid_, kKeyColumn, QString(), &ok);
    if (!ok) return;
    if (keys.isEmpty()) {
        ctx_.sink->inform(QStringLiteral("没有点中要作废的票据!（按住ctrl+点击，可多选哦）"), kHint);
        return;
    }
    QString error;
    const int n = HistoryStore(ctx_.db->db(), kind_).voidRows(keys, &error);
    if (n < 0) {
        ctx_.sink->error(QStringLiteral("错误,Error=") + error, kFailed);
        return;
    }
    // The list is refreshed before the success message, so the voided rows already show their new
    // status while it is on screen.
    refreshNow();
    ctx_.sink->inform(QStringLiteral("成功作废") + QString::number(n) + QStringLiteral("条记录！"), kHint);
}

// Deleting is left to the grid helper; the list is queried again only when it reports a nonzero
// result.
void BillHistoryWindow::delClick() {
    if (grids_->GridSelectedDelete(grid_, kind_.table, kind_.deleteWord, QString(), kKeyColumn) != 0) refreshNow();
}

void BillHistoryWindow::btDeleteListClick() {
    if (grids_->GridDeleteCurrentList(grid_) != 0) refreshNow();
}

// After confirmation, every row of the table is deleted through HistoryStore::clearAll. A failure
// shows a fixed message without the database reason.
void BillHistoryWindow::DelAllClick() {
    const QString caption = QStringLiteral("确认");
    if (!ctx_.sink->askYesNo(QStringLiteral("清空操作将删除所有保存的历史开票数据，确定要清空吗？"), caption)) return;
    const int n = HistoryStore(ctx_.db->db(), kind_).clearAll();
    if (n < 0) {
        ctx_.sink->error(QStringLiteral("清空失败！"), caption);
        return;
    }
    ctx_.sink->inform(QStringLiteral("清空成功！共删除") + QString::number(n) + QStringLiteral("条记录"), kHint);
    refreshNow();
    // With the table empty, the button stays disabled for the rest of this dialog.
    DelAll_->setEnabled(false);
}

// The export title is the kind's caption followed by today's date in yyyy-MM-dd.
void BillHistoryWindow::priClick() {
    grids_->ExportGrid2Excel(grid_, kind_.exportCaption + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

// Widths are saved under the window name, the same key btQurClick loads them from after each
// query.
void BillHistoryWindow::nRemeberWidthClick() { grids_->GridColsWidthSave(grid_, kind_.windowName); }

void BillHistoryWindow::nHideShowColumnClick() { grids_->GridColsConfigration(grid_, kind_.windowName, this); }

void BillHistoryWindow::nRefreshClick() { refreshNow(); }

// ------------------------------------------------------------ filter aids

void BillHistoryWindow::partyExit(int i) {
    // Runs when a party edit loses focus. A kind with an exit picker opens it; otherwise a text
    // starting with '%' is taken as a contact code.
    const PartyFilter& p = kind_.parties.at(size_t(i));
    QLineEdit* e = parties_.at(size_t(i));
    if (!p.exitPickUnitType.isEmpty()) {
        // picking_ keeps a second picker from opening while one is already up.
        if (!ctx_.fetchOnePerson || picking_) return;
        picking_ = true;
        const auto person = ctx_.fetchOnePerson(this, p.exitPickUnitType, p.exitPickTitle);
        picking_ = false;
        if (person) e->setText(person->Name.isEmpty() ? person->Contactor : person->Name);
        return;
    }
    // For example "%zs" looks up the code "zs"; a text without the '%' is left alone.
    if (!p.mnemonicOnExit || !e->text().startsWith(u'%')) return;
    const QString code = e->text().mid(1).trimmed();
    if (code.isEmpty()) {
        e->clear();
        return;
    }
    QString error;
    const auto name = nameByCodePrefix(ctx_.db->db(), code, &error);
    if (!error.isEmpty()) {
        ctx_.sink->error(QStringLiteral("简码提取错误！"), QStringLiteral("简码输入"));
        return;
    }
    // A match writes the contact's full name; with no match the text becomes the code without its
    // '%'. On a query error the text is left as typed.
    e->setText(name ? *name : code);
}

// Runs when Enter is pressed in a party edit; the event filter swallows the key, so the default
// query button is not pressed from here.
void BillHistoryWindow::partyEnter(int i) {
    const PartyFilter& p = kind_.parties.at(size_t(i));
    QLineEdit* e = parties_.at(size_t(i));
    // Such a party moves focus to the query button instead of looking anything up.
    if (p.enterMovesToQuery) {
        btQur_->setFocus();
        return;
    }
    // Enter looks up the typed text as an input code only where the kind asks for it and a person
    // store exists.
    if (!p.mnemonicOnEnter || !ctx_.persons) return;
    const QString code = e->text().trimmed();
    if (code.isEmpty()) return;
    if (const auto person = ctx_.persons->fetchPersonByInputCode(code)) {
        // Express kinds fall back to the contact person when the unit name is empty; an empty
        // result leaves the typed text.
        const QString name = person->Name.isEmpty() && kind_.expressExtras ? person->Contactor : person->Name;
        if (!name.isEmpty()) e->setText(name);
    }
}

void BillHistoryWindow::partyPick(int i) {
    const PartyFilter& p = kind_.parties.at(size_t(i));
    // Same guard as partyExit: no picker, no pick type, or a picker already open.
    if (!ctx_.fetchOnePerson || p.pickUnitType.isEmpty() || picking_) return;
    picking_ = true;
    const auto person = ctx_.fetchOnePerson(this, p.pickUnitType, p.pickTitle);
    picking_ = false;
    if (!person) return;
    // Unlike partyEnter, the edit is set even to an empty name.
    const QString name = person->Name.isEmpty() && kind_.expressExtras ? person->Contactor : person->Name;
    parties_.at(size_t(i))->setText(name);
}

// Fills a combo's list once, on first focus; a combo that already has items is left alone.
void BillHistoryWindow::fillIfEmpty(QComboBox* combo, const QStringList& values) {
    if (!combo || combo->count() > 0) return;
    // Filling must not put an entry into the filter.
    const QString text = combo->currentText();
    // Adding items to an empty combo selects the first one, so the index is cleared and the typed
    // text restored.
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(text);
}

// Only the editable template combo is filled lazily; the fixed list was filled at creation.
void BillHistoryWindow::filterTypeNameEnter() {
    if (template_ && template_->isEditable())
        fillIfEmpty(template_, ctx_.catalog->loadHistoryTypeNameList(kind_.table));
}

// Kinds with numberList get the stored bill numbers of their number column as suggestions.
void BillHistoryWindow::cb_PJBHEnter() {
    if (kind_.numberList) fillIfEmpty(number_, ctx_.catalog->loadCheckNOList(kind_.table, QString(), kind_.numberColumn));
}

bool BillHistoryWindow::eventFilter(QObject* watched, QEvent* event) {
    // Focus-in on a combo or its line edit fills its list. The check on number_ always runs, since
    // number_ exists for every kind.
    if (event->type() == QEvent::FocusIn) {
        if (template_ && (watched == template_ || watched == template_->lineEdit())) filterTypeNameEnter();
        else if (watched == number_ || watched == number_->lineEdit()) cb_PJBHEnter();
    }
    // Party edits need Enter and focus-out handling; other events go on to QDialog.
    for (size_t i = 0; i < parties_.size(); ++i) {
        if (watched != parties_[i]) continue;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                partyEnter(int(i));
                // Returning true keeps Enter from reaching the dialog and pressing its default
                // button.
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && !building_) {
            const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
            // Only focus moved by Tab, Backtab, the mouse or a shortcut triggers the exit step;
            // focus lost to another window, such as the picker itself, does not.
            if (why != Qt::TabFocusReason && why != Qt::BacktabFocusReason && why != Qt::MouseFocusReason &&
                why != Qt::ShortcutFocusReason)
                continue;
            if (kind_.parties[i].exitPickUnitType.isEmpty()) {
                // The code becomes a name before the click that moved the focus runs.
                partyExit(int(i));
            } else {
                // The picker opens after that click has done its work.
                QPointer<BillHistoryWindow> self(this);
                // The dialog may be closed or gone by the time the zero timer fires, hence the
                // guarded pointer and the visibility check.
                QTimer::singleShot(0, this, [self, i] {
                    if (self && self->isVisible()) self->partyExit(int(i));
                });
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --------------------------------------------------------- express extras

QString BillHistoryWindow::askValue(const QString& title, const QString& def) {
    // The context can supply its own value prompt; otherwise the platform dialog asks for a
    // string.
    if (ctx_.askValue) return ctx_.askValue(this, title, def, QStringLiteral("STRING"));
    return platform::giveMeAnValue(this, title, def, QStringLiteral("STRING"));
}

// Asks for a new value of one column of the current row, with the current value as default, and
// writes it by key.
void BillHistoryWindow::setBillColumn(const QString& column, const QString& title) {
    const int row = currentRow();
    if (row < 0) return;
    const QString value = askValue(title, model_->text(row, column));
    // An empty answer, whether cancelled or blank, leaves the row unchanged.
    if (value.isEmpty()) return;
    QString error;
    if (!HistoryStore(ctx_.db->db(), kind_).updateCell(model_->text(row, kKeyColumn), column, value, &error)) {
        ctx_.sink->error(kDbError + error, kFailed);
        return;
    }
    refreshNow();
}

void BillHistoryWindow::nInputKDDNoClick() {
    if (nInputKDDNo_ && nInputKDDNo_->isEnabled()) setBillColumn(kSlipNumber, QStringLiteral("补录,输入已发出的快递单号"));
}

void BillHistoryWindow::nInputRemarkClick() {
    if (nInputRemark_ && nInputRemark_->isEnabled()) setBillColumn(kRemark, QStringLiteral("补录,输入备注内容:"));
}

// Opens the vendor's tracking page for the current row's slip number and template.
void BillHistoryWindow::nSearchOnlineClick() {
    const int row = currentRow();
    if (row < 0 || !ctx_.vendorSite) return;
    const QUrl url = trackingUrl(ctx_.vendorSite(), model_->text(row, kTemplateColumn), model_->text(row, kSlipNumber),
                                 ctx_.productParams ? ctx_.productParams() : QString());
    // trackingUrl gives an invalid URL when the site is empty, and then nothing opens.
    if (!url.isValid() || url.isEmpty()) return;
    if (ctx_.openUrl) ctx_.openUrl(url);
    else platform::openUrl(url);
}

// ------------------------------------------------------------- pre-entry

void BillHistoryWindow::btGetNumbersClick() {
    // Refills the template list from the bill kind's names on every opening.
    if (!preEntry_) return;
    cbTempName_->clear();
    cbTempName_->addItems(ctx_.catalog->loadCheckTypeLastNameList(kind_.bill->kindName));
    // A single template is preselected; with several, none is, so the user must choose.
    cbTempName_->setCurrentIndex(cbTempName_->count() == 1 ? 0 : -1);
    preEntry_->adjustSize();
    const QRect area = grid_->geometry();
    // The grid's geometry and the panel share the dialog as parent. For a grid at 170,150 sized
    // 800x400, the centre is 569,349, and a 300x200 panel moves to 419,249.
    preEntry_->move(area.center() - QPoint(preEntry_->width() / 2, preEntry_->height() / 2));
    preEntry_->show();
    preEntry_->raise();
    edtBH1_->setFocus();
}

// Hands the panel's raw texts to preEnterNumbers, which checks them and reports through the
// message sink.
void BillHistoryWindow::btStartRegClick() {
    if (!preEntry_) return;
    HistoryStore::PreEntry r;
    r.from = edtBH1_->text();
    r.to = edtBH2_->text();
    r.code = edtFPDM_->text();
    r.digits = CtlLen_->value();
    r.templateName = cbTempName_->currentText();
    // repaint rather than update, so each number shows while the entry loop is still running.
    const int n = HistoryStore(ctx_.db->db(), kind_).preEnterNumbers(r, *ctx_.sink, [this](const QString& text) {
        status_->setText(text);
        status_->repaint();
    });
    // -1 means refused or failed with the reason already shown; the panel stays open for another
    // range either way.
    if (n >= 0) refreshNow();
}

// Each way of closing the dialog passes through done, so the form layout loaded in the constructor
// is saved here.
void BillHistoryWindow::done(int result) {
    platform::FormFaceSave(this, ctx_.settings->userIni());
    QDialog::done(result);
}

QString BillHistoryWindow::countText() const { return count_->text(); }
// Empty for kinds without a total label, matching the hidden total_.
QString BillHistoryWindow::totalText() const { return kind_.totalLabel.isEmpty() ? QString() : total_->text(); }

// Picks the window class by the identity of the kind object, then shows it modally.
void showHistoryWindow(const HistoryKind& kind, const HistoryContext& context, QWidget* parent) {
    std::unique_ptr<BillHistoryWindow> w;
    // Each named kind is compared by address, so only those exact objects match; any other kind
    // opens a FreightInvoiceHistoryWindow.
    if (&kind == &HistoryKind::receipts()) w = std::make_unique<ReceiptHistoryWindow>(context, parent);
    else if (&kind == &HistoryKind::express()) w = std::make_unique<ExpressHistoryWindow>(context, parent);
    else if (&kind == &HistoryKind::exportInvoice()) w = std::make_unique<ExportInvoiceHistoryWindow>(context, parent);
    else w = std::make_unique<FreightInvoiceHistoryWindow>(context, parent);
    // exec blocks until the dialog closes, and the unique_ptr then deletes it.
    w->exec();
}

}  // namespace bills::history::ui
