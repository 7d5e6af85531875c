/*
 * A dialog that keeps a table of express-slip receivers, lets the user filter, edit, bulk-fill,
 * regroup and delete them, and prints one slip per row through the ExpressSlipWindow it is given.
 * The grid is fed by ReceiverGridModel. Its query is built from a ListFilter that currentFilter
 * reads off the filter bar, date fields and tab bar, and ALoadGridData reruns it after most
 * commands and then refreshes the counts. A print run collects ids (all listed or only selected),
 * takes a SlipFiller snapshot of the slip window's settings, sends each row to the printer and
 * marks the printed ids afterwards. The running_ flag is shared by every command: while it is set
 * the grid is disabled, most commands return at once and column visibility is cached. Window
 * geometry, splitter width and column widths are read from the user ini on the first show and
 * written back on close.
 */
#include "batch/ui/batch_print_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QDateTimeEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlRecord>
#include <QSplitter>
#include <QTabBar>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "batch/slip_fill.h"
#include "bills/express/express_items.h"
#include "bills/express/ui/express_slip_window.h"
#include "contacts/grid_list_model.h"
#include "contacts/ui/grid_helpers.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "store/settings.h"
#include "store/sql.h"

namespace batch::ui {

using bills::express::ui::ExpressSlipWindow;

// The list of the grid; a cell edited in place is written to the table at once.
class ReceiverGridModel : public grid::ListModel {
public:
    // The model keeps a reference to the list, so the list must outlive the model.
    ReceiverGridModel(ReceiverList& list, QObject* parent) : grid::ListModel(parent), list_(list) {}
    // Called only after an in-place edit has been written and the model refreshed; the window uses
    // it to refresh the counts.
    std::function<void()> edited;

    // Only the ID column (compared case-insensitively), the entry-time column and the printed
    // column stay read-only. Every other column becomes editable in place.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = grid::ListModel::flags(index);
        const QString column = record().fieldName(index.column());
        if (column.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0 && column != kEntryTimeColumn &&
            column != kPrintedColumn)
            f |= Qt::ItemIsEditable;
        return f;
    }
    // Reads the row's key through the base model, then writes the text to the table by id and
    // column name. If updateCell fails it returns false without refreshing, so the view keeps the
    // old value.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) return false;
        const qint64 id = grid::ListModel::data(this->index(index.row(), keyColumn())).toLongLong();
        if (!list_.updateCell(id, record().fieldName(index.column()), value.toString())) return false;
        refresh();
        if (edited) edited();
        return true;
    }

private:
    // Not owned; the window owns the list.
    ReceiverList& list_;
};

namespace {
const QString kCaption = QStringLiteral("青岚软件-批量打印快递单-收件人");
// Key under which the grid column widths and visibility are stored.
const QString kSection = QStringLiteral("TfrmMutiPrint");
// Ini section that holds the saved splitter width.
const QString kIniSection = QStringLiteral("TFRMMUTIPRINT");
const QString kLeftWidthKey = QStringLiteral("LeftWidth");
// Upper bound in pixels for the left column, both while laying out and when a saved width is
// restored.
constexpr int kLeftMax = 400;
const QString kHelpCaption = QStringLiteral("青岚提示");
// The order matters. currentFilter maps index 1 to unprinted and 2 to printed, and ALoadGridData
// and the context menu treat index 3 as the temporary group.
const QStringList kTabs = {QStringLiteral("【所有】"), QStringLiteral("【未打印】"), QStringLiteral("【已打印】"),
                           QStringLiteral("【临时打印】")};
// The order matters. chooseDateRange maps indexes 0 to 5 onto the day counts in its back table, 6
// to the start of the month, 7 to the start of the year, and 8 to a range the user picks by hand.
const QStringList kDateNodes = {QStringLiteral("今天"),     QStringLiteral("最近三天"),   QStringLiteral("最近一周"),
                                QStringLiteral("最近一个月"), QStringLiteral("最近三个月"), QStringLiteral("最近一年"),
                                QStringLiteral("本月内"),   QStringLiteral("本年度内"),   QStringLiteral("其他日期")};

// autoDefault is off so that no button in the dialog becomes the default one. Pressing Enter in
// the key field then only runs the query instead of also clicking a button.
QPushButton* button(QWidget* parent, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// The list and the model need the database, so list_ must exist before build runs. If the second
// connection cannot be opened, the error is shown and the list falls back to the slip window's own
// connection.
BatchPrintWindow::BatchPrintWindow(ExpressSlipWindow* express, QWidget* parent)
    : QDialog(parent), express_(express) {
    setObjectName(QStringLiteral("TfrmMutiPrint"));
    setWindowTitle(kCaption);
    auto& ctx = express->context();
    // The list keeps a connection of its own to the same file.
    QString why;
    if (!db_.openSecond(*ctx.db, &why)) ctx.sink->error(why, kCaption);
    list_ = std::make_unique<ReceiverList>(db_.isOpen() ? db_.db() : ctx.db->db());
    if (!list_->ok()) ctx.sink->error(list_->lastError(), kCaption);
    // Without settings, grids_ stays null. Export, delete, column configuration and width saving
    // then do nothing.
    if (ctx.settings) grids_ = std::make_unique<grid::GridHelpers>(*ctx.settings, *ctx.sink);
    build();
    resize(1000, 640);
}

BatchPrintWindow::~BatchPrintWindow() = default;

// Builds the widgets that currentFilter later reads. The tab bar and the model are created here,
// but nothing is loaded until showEvent calls ALoadGridData.
void BatchPrintWindow::build() {
    auto* outer = new QVBoxLayout(this);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    split_ = split;
    left_ = buildLeft();
    // The left column keeps every button readable and never takes more than
    // kLeftMax pixels from the list.
    left_->setMinimumWidth(left_->minimumSizeHint().width());
    // For example, a minimum hint of 450 gives a maximum of 450, while a hint of 200 gives a
    // maximum of 400.
    left_->setMaximumWidth(std::max(kLeftMax, left_->minimumSizeHint().width()));
    split->addWidget(left_);
    split->setChildrenCollapsible(false);
    auto* right = new QWidget(split);
    auto* rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(buildFilter());
    fillPanel_ = buildFillPanel();
    fillPanel_->hide();
    rl->addWidget(fillPanel_);
    rl->addWidget(buildActions());
    tabs_ = new QTabBar(right);
    tabs_->setObjectName(QStringLiteral("tabPrinted"));
    for (const QString& t : kTabs) tabs_->addTab(t);
    // Connected only after the tabs are added, so adding the first tab does not trigger a reload
    // during construction.
    connect(tabs_, &QTabBar::currentChanged, this, &BatchPrintWindow::selectTab);
    rl->addWidget(tabs_);
    grid_ = new QTableView(right);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With AnyKeyPressed, typing on a selected cell starts editing it. The edit goes through
    // ReceiverGridModel::setData.
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    grid_->setContextMenuPolicy(Qt::CustomContextMenu);
    model_ = new ReceiverGridModel(*list_, this);
    model_->setSource(list_->db(), QStringLiteral("ReceiverList"), QStringLiteral("ID"));
    model_->edited = [this] { updateCounts(); };
    grid_->setModel(model_);
    // The selection-changed connection has to be made after setModel, because selectionModel
    // belongs to the model that was just set.
    connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateCounts(); });
    connect(grid_, &QWidget::customContextMenuRequested, this, &BatchPrintWindow::showContextMenu);
    rl->addWidget(grid_, 1);
    split->addWidget(right);
    // Only the right pane takes the extra width when the window grows.
    split->setStretchFactor(1, 1);
    outer->addWidget(split, 1);
    auto* bottom = new QHBoxLayout;
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("StatusBar1"));
    bottom->addWidget(status_, 1);
    bottom->addWidget(buildHelp(this));
    outer->addLayout(bottom);
}

QWidget* BatchPrintWindow::buildLeft() {
    auto* w = new QWidget(this);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(w);
    tree_->setObjectName(QStringLiteral("ATreeView1"));
    tree_->setHeaderLabel(QStringLiteral("录入日期"));
    for (const QString& n : kDateNodes) tree_->addTopLevelItem(new QTreeWidgetItem({n}));
    // The range is chosen from the node's text, which chooseDateRange looks up in kDateNodes.
    connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* it) { chooseDateRange(it->text(0)); });
    l->addWidget(tree_, 1);
    date1_ = new QDateTimeEdit(w);
    date1_->setObjectName(QStringLiteral("Date1"));
    date1_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    date1_->setCalendarPopup(true);
    date2_ = new QDateTimeEdit(w);
    date2_->setObjectName(QStringLiteral("Date2"));
    date2_->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    date2_->setCalendarPopup(true);
    anyDate_ = new QCheckBox(QStringLiteral("不限日期时间"), w);
    anyDate_->setObjectName(QStringLiteral("ckNomatterRQ"));
    // Checked by default so the first listing is not limited by date. showEvent fills the date
    // fields but leaves this box as it is.
    anyDate_->setChecked(true);
    l->addWidget(new QLabel(QStringLiteral("起:"), w));
    l->addWidget(date1_);
    l->addWidget(new QLabel(QStringLiteral("止:"), w));
    l->addWidget(date2_);
    l->addWidget(anyDate_);

    auto* fetch = new QGroupBox(QStringLiteral("1.外部数据获取  "), w);
    auto* fl = new QVBoxLayout(fetch);
    auto* fromExcel = button(fetch, "btFromExcel", QStringLiteral("导入Excel "));
    auto* fromStr = button(fetch, "btFromStr", QStringLiteral("识别复制串或输入"));
    auto* fromAddr = button(fetch, "btFromAddr", QStringLiteral("选取地址本"));
    fl->addWidget(fromExcel);
    fl->addWidget(fromStr);
    fl->addWidget(fromAddr);
    fromExcel->setToolTip(QStringLiteral("从Excel表格导入收件人"));
    // The grid is reloaded after the import, even when no import hook is set.
    connect(fromExcel, &QPushButton::clicked, this, [this] {
        if (importSpreadsheet) importSpreadsheet(this);
        ALoadGridData();
    });
    // Unlike the import, opening the recognizer does not reload the grid here.
    connect(fromStr, &QPushButton::clicked, this, [this] {
        if (openRecognizer) openRecognizer(this);
    });
    connect(fromAddr, &QPushButton::clicked, this, &BatchPrintWindow::btFromAddrClick);
    l->addWidget(fetch);
    auto* toExcel = button(w, "btToExcel", QStringLiteral("导出到Excel(列出)"));
    auto* delListed = button(w, "btDelListOut", QStringLiteral("删除当前列出条目"));
    auto* clear = button(w, "btClear", QStringLiteral("清空系统所有条目"));
    connect(toExcel, &QPushButton::clicked, this, [this] {
        if (grids_) grids_->ExportGrid2Excel(grid_, QStringLiteral("批量打印导出Excel"));
    });
    connect(delListed, &QPushButton::clicked, this, &BatchPrintWindow::deleteListed);
    connect(clear, &QPushButton::clicked, this, &BatchPrintWindow::btClearClick);
    l->addWidget(toExcel);
    l->addWidget(delListed);
    l->addWidget(clear);
    return w;
}

// Builds a row of flat link-style buttons. The first one opens a help page through the optional
// hook; the others show fixed help texts through the message sink.
QWidget* BatchPrintWindow::buildHelp(QWidget* parent) {
    auto* g = new QWidget(parent);
    g->setObjectName(QStringLiteral("panelHelp"));
    auto* l = new QHBoxLayout(g);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    auto link = [&](const char* name, const QString& caption, std::function<void()> fn) {
        auto* b = button(g, name, caption);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { color: #1a56c8; text-align: left; padding: 1px 2px; }"));
        connect(b, &QPushButton::clicked, this, std::move(fn));
        l->addWidget(b);
    };
    // Returns a closure that copies the text and caption, so it stays valid after buildHelp
    // returns.
    auto tell = [this](const QString& text, const QString& caption) {
        return [this, text, caption] { express_->context().sink->inform(text, caption); };
    };
    link("lbPaperSet", QStringLiteral("【怎样设置批打纸张?】"), [this] {
        if (openVendorPage) openVendorPage(QStringLiteral("/kdd/help/paperset.htm?"));
    });
    link("lbPrintNotes", QStringLiteral("【批量打印其他注意】"),
         tell(QStringLiteral("1.如果是从打印机后面链条自动走纸，打印前要添加和快递单一样大小的纸张规格，否则走纸会跳页。\n"
                             "  添加纸张规格说明请参见手册或软件右侧在线服务中心【纸张设置】的网页链接；\n\n"
                             "2.如果是从打印机前方平推进纸，请撕下快递单一张张放，打印一张退一张。"),
              QStringLiteral("提示")));
    link("lbHowMulti", QStringLiteral("【怎样点击多选?】"),
         tell(QStringLiteral("按住Ctrl或Shift键不放开，然后鼠标左键点击表格中的条目可选中多个条目！"), kHelpCaption));
    link("lbHowSelected", QStringLiteral("【怎样仅打印选中条目?】"),
         tell(QStringLiteral("选中要打印的条目后，鼠标右击它们，在弹出的菜单中点击“【批量打印选中】条目”"), kHelpCaption));
    link("lbHowHide", QStringLiteral("【怎样隐藏不用的数据列?】"),
         tell(QStringLiteral("鼠标右击表格，在弹出的菜单中点击“【隐藏/显示】表格列”,把不需要的列加入到不需要的列表。"),
              kHelpCaption));
    return g;
}

// The two read-only count fields are written only by ALoadGridData and updateCounts.
QWidget* BatchPrintWindow::buildFilter() {
    auto* g = new QGroupBox(QStringLiteral("2.【过滤查询】(只列出想要的)"), this);
    g->setObjectName(QStringLiteral("gbFilter"));
    auto* l = new QHBoxLayout(g);
    filterFields_ = new QComboBox(g);
    filterFields_->setObjectName(QStringLiteral("cbFilterFields"));
    filterFields_->setMinimumContentsLength(10);
    equalType_ = new QComboBox(g);
    equalType_->setObjectName(QStringLiteral("cbEqualType"));
    equalType_->addItems({QStringLiteral("包含"), QStringLiteral("等于")});
    keyEdit_ = new QLineEdit(g);
    keyEdit_->setObjectName(QStringLiteral("keyEdit"));
    auto* query = button(g, "_btRefreash", QStringLiteral("查 询"));
    auto* all = button(g, "btAll", QStringLiteral("全 部"));
    descending_ = new QCheckBox(QStringLiteral("倒序"), g);
    descending_->setObjectName(QStringLiteral("ckOrderTypeDesc"));
    listCount_ = new QLineEdit(QStringLiteral("0"), g);
    listCount_->setObjectName(QStringLiteral("edtListCount"));
    listCount_->setReadOnly(true);
    listCount_->setMaximumWidth(60);
    selectedCount_ = new QLineEdit(QStringLiteral("0"), g);
    selectedCount_->setObjectName(QStringLiteral("edtSelectedCount"));
    selectedCount_->setReadOnly(true);
    selectedCount_->setMaximumWidth(60);
    l->addWidget(new QLabel(QStringLiteral("筛选列:"), g));
    l->addWidget(filterFields_);
    l->addWidget(equalType_);
    l->addWidget(keyEdit_, 1);
    l->addWidget(query);
    l->addWidget(all);
    l->addWidget(descending_);
    l->addWidget(new QLabel(QStringLiteral("共列出"), g));
    l->addWidget(listCount_);
    l->addWidget(new QLabel(QStringLiteral("选中"), g));
    l->addWidget(selectedCount_);
    // The query button, Enter in the key field, the match type and the order box each reload the
    // grid. Changing the filter column does not reload; the user has to query.
    connect(query, &QPushButton::clicked, this, [this] { ALoadGridData(); });
    connect(keyEdit_, &QLineEdit::returnPressed, this, [this] { ALoadGridData(); });
    // This clears only the key and the date limit. The filter column, the tab and the order stay
    // as they are.
    connect(all, &QPushButton::clicked, this, [this] {
        keyEdit_->clear();
        anyDate_->setChecked(true);
        ALoadGridData();
    });
    connect(equalType_, &QComboBox::currentIndexChanged, this, [this] { ALoadGridData(); });
    connect(descending_, &QCheckBox::toggled, this, [this] { ALoadGridData(); });
    return g;
}

QWidget* BatchPrintWindow::buildActions() {
    auto* w = new QWidget(this);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* first = button(w, "btFirst", QStringLiteral("|<"));
    auto* last = button(w, "btLast", QStringLiteral(">|"));
    auto* top = button(w, "btSelectTop", QStringLiteral("选中前 N 条"));
    auto* fill = button(w, "btFillColumn", QStringLiteral("批量填充列"));
    fill->setToolTip(QStringLiteral("将一下列表收件人的某项填入同一值"));
    auto* del = button(w, "btDelSelect", QStringLiteral("删除选中条目"));
    // The start button is enabled by updateCounts once rows are listed and no run is going on. The
    // stop button is enabled only by setRunning.
    startButton_ = button(w, "btStartPrintAll", QStringLiteral("3.【开始】批量打印列出条目"));
    startButton_->setEnabled(false);
    stopButton_ = button(w, "btStopPrint", QStringLiteral("停止打印"));
    stopButton_->setEnabled(false);
    progress_ = new QProgressBar(w);
    progress_->setObjectName(QStringLiteral("pbPrint"));
    // The format shows rows done out of the total. The text stays hidden until printRows sets the
    // range to the row count.
    progress_->setFormat(QStringLiteral("%v/%m"));
    progress_->setRange(0, 1);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    progress_->setMaximumWidth(160);
    for (QWidget* b : {static_cast<QWidget*>(first), static_cast<QWidget*>(last), static_cast<QWidget*>(top),
                       static_cast<QWidget*>(fill), static_cast<QWidget*>(del)})
        l->addWidget(b);
    l->addStretch(1);
    l->addWidget(progress_);
    l->addWidget(startButton_);
    l->addWidget(stopButton_);
    connect(first, &QPushButton::clicked, this, [this] {
        if (model_->rowCount() > 0) grid_->selectRow(0);
    });
    // The model can load rows in batches, so all pending rows are fetched first. Otherwise the
    // last row of the loaded batch would be selected instead of the true last row.
    connect(last, &QPushButton::clicked, this, [this] {
        while (model_->canFetchMore()) model_->fetchMore();
        if (model_->rowCount() > 0) grid_->selectRow(model_->rowCount() - 1);
    });
    connect(top, &QPushButton::clicked, this, &BatchPrintWindow::btSelectTopClick);
    connect(fill, &QPushButton::clicked, this, &BatchPrintWindow::btFillColumnClick);
    connect(del, &QPushButton::clicked, this, &BatchPrintWindow::deleteSelected);
    connect(startButton_, &QPushButton::clicked, this, [this] { btStartPrintAllClick(); });
    connect(stopButton_, &QPushButton::clicked, this, &BatchPrintWindow::stopRun);
    return w;
}

// The panel starts hidden and is shown or hidden by btFillColumnClick, its close button, a
// double-click (through eventFilter), or applyFillColumn.
QGroupBox* BatchPrintWindow::buildFillPanel() {
    auto* g = new QGroupBox(QStringLiteral("批量填充列"), this);
    g->setObjectName(QStringLiteral("panelModify"));
    auto* v = new QVBoxLayout(g);
    auto* row = new QHBoxLayout;
    fillTarget_ = new QComboBox(g);
    fillTarget_->setObjectName(QStringLiteral("cbField"));
    row->addWidget(fillTarget_);
    row->addWidget(new QLabel(QStringLiteral("="), g));
    for (int i = 0; i < 3; ++i) {
        fillParts_[i] = new QComboBox(g);
        fillParts_[i]->setObjectName(QStringLiteral("cbField%1").arg(i + 1));
        fillParts_[i]->setEditable(true);
        fillParts_[i]->setMinimumContentsLength(8);
        if (i > 0) row->addWidget(new QLabel(QStringLiteral("+"), g));
        row->addWidget(fillParts_[i]);
        // activated fires only when the user picks an entry, not when setCurrentText is called
        // during a refill. So only a real choice unchecks the "make empty" box.
        connect(fillParts_[i], &QComboBox::activated, this, [this] { fillEmpty_->setChecked(false); });
    }
    fillEmpty_ = new QCheckBox(QStringLiteral("置空"), g);
    fillEmpty_->setObjectName(QStringLiteral("ckEmpty"));
    connect(fillEmpty_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) return;
        // Checking the box blanks the edit text of all three parts. Unchecking it leaves the parts
        // as they are.
        for (QComboBox* c : fillParts_) c->setCurrentText(QString());
    });
    auto* apply = button(g, "btApply", QStringLiteral("应用修改"));
    auto* close = button(g, "btClosePanel", QStringLiteral("关闭"));
    connect(apply, &QPushButton::clicked, this, &BatchPrintWindow::applyFillColumn);
    connect(close, &QPushButton::clicked, g, &QWidget::hide);
    g->installEventFilter(this);
    row->addWidget(fillEmpty_);
    row->addWidget(apply);
    row->addWidget(close);
    v->addLayout(row);
    // Changing the target column rebuilds the part lists, because the first part's suggestions
    // depend on the target.
    connect(fillTarget_, &QComboBox::currentTextChanged, this, [this] { refillFillSources(); });
    for (const QString& t :
         {QStringLiteral("【技巧】：可进行多次拼合达到多列合并的目的！也可用于批量修改某列为固定文字或置空。"),
          QStringLiteral("例如（多列拼加）：       @地址 = @省 + @市 + @地址"),
          QStringLiteral("例如（前置特定句子）：   @地址 = 收货地址: + @地址 "),
          QStringLiteral("例如（后置特定句子）：   @地址 = @地址 + 【务必本人签收】"),
          QStringLiteral("例如（前后置特定句子）： @内件说明 = 光盘数: +  @数量  + 张."),
          QStringLiteral("例如（置为特定句子）：   @内件说明 =  文件或发票")})
        v->addWidget(new QLabel(t, g));
    return g;
}

// ---------------------------------------------------------------- list

ListFilter BatchPrintWindow::currentFilter() const {
    ListFilter f;
    f.key = keyEdit_->text();
    // A filter entry may join several columns with '|', like the three presets rebuildFilterList
    // puts first. Each name becomes a separate key column.
    f.keyColumns = filterFields_->currentText().split(u'|', Qt::SkipEmptyParts);
    f.keyEquals = equalType_->currentText() == QStringLiteral("等于");
    f.descending = descending_->isChecked();
    f.anyDate = anyDate_->isChecked();
    f.from = date1_->dateTime();
    f.to = date2_->dateTime();
    // Tabs 0 and 3 both map to Any. The temporary-group condition for tab 3 is added by
    // ALoadGridData.
    const int tab = tabs_ ? tabs_->currentIndex() : 0;
    f.printed = tab == 1 ? ListFilter::Printed::Unprinted
                : tab == 2 ? ListFilter::Printed::Printed
                           : ListFilter::Printed::Any;
    return f;
}

void BatchPrintWindow::ALoadGridData(const QString& group) {
    // The counts are reset first. If the query fails, updateCounts still sets them from whatever
    // the model holds.
    listCount_->setText(QStringLiteral("0"));
    selectedCount_->setText(QStringLiteral("0"));
    ListFilter f = currentFilter();
    // The tab 【临时打印】 lists the rows put aside into that group.
    f.group = group.isEmpty() && tabs_ && tabs_->currentIndex() == 3 ? kTempGroup : group;
    QVariantList binds;
    const QString sql = list_->listQuery(f, &binds);
    QString why;
    if (!model_->runQuery(sql, binds, &why)) express_->context().sink->error(why, kCaption);
    // The filter list is built only once, from the first loaded record.
    if (!filterListBuilt_) rebuildFilterList();
    // Saved column widths are applied again after every query.
    if (grids_) grids_->GridColsWidthLoad(grid_, kSection);
    updateCounts();
}

void BatchPrintWindow::rebuildFilterList() {
    // The flag is set before filling, so later column changes never reach the list, even if the
    // first record had no columns.
    filterListBuilt_ = true;
    const QSignalBlocker block(filterFields_);
    filterFields_->clear();
    filterFields_->addItems({QStringLiteral("联系人|全称|电话"), QStringLiteral("电话|手机"), QStringLiteral("省|市|镇区")});
    const QSqlRecord r = model_->record();
    // Starts at index 1, so the record's first column is left out of the filter choices.
    for (int i = 1; i < r.count(); ++i) filterFields_->addItem(r.fieldName(i));
    filterFields_->setCurrentIndex(0);
}

void BatchPrintWindow::updateCounts() {
    const int rows = model_->totalRows();
    // A negative total is shown as 0. The selected count is shown only when rows exist, and the
    // start button needs rows and no active run.
    listCount_->setText(QString::number(std::max(0, rows)));
    selectedCount_->setText(rows > 0 ? QString::number(grid_->selectionModel()->selectedRows().size())
                                     : QStringLiteral("0"));
    startButton_->setEnabled(!running_ && rows > 0);
}

QList<qint64> BatchPrintWindow::listedIds() const {
    while (model_->canFetchMore()) model_->fetchMore();
    QList<qint64> ids;
    const int key = model_->keyColumn();
    for (int r = 0; r < model_->rowCount(); ++r) ids << model_->data(model_->index(r, key)).toLongLong();
    return ids;
}

QList<qint64> BatchPrintWindow::selectedIds() const {
    QList<qint64> ids;
    const int key = model_->keyColumn();
    // selectedRows(key) yields one index in the key column for each fully selected row.
    for (const QModelIndex& i : grid_->selectionModel()->selectedRows(key)) ids << i.data().toLongLong();
    return ids;
}

// A negative id reports an error and still reloads. Zero reloads nothing and shows nothing. A
// positive id reloads the grid.
qint64 BatchPrintWindow::addReceiverAndGoods(const contacts::TPersonKDD& p) {
    const qint64 id = list_->addReceiverAndGoods(p);
    if (id < 0) express_->context().sink->error(QStringLiteral("添加失败！"), kCaption);
    if (id != 0) ALoadGridData();
    return id;
}

void BatchPrintWindow::selectTab(int index) {
    status_->setText(QStringLiteral("当前页选框:") + kTabs.value(index));
    // The temporary tab drops the date limit, so rows put aside show up whatever their entry date.
    if (index == 3) anyDate_->setChecked(true);
    ALoadGridData();
}

// For example, the second node has index 1, so back is 2 and the range is from today minus two
// days at 00:00 to today at 23:59:59, which covers three calendar days. Node 8 only reaches back
// 548 days and waits for the user to query. An unknown text gives today only and reloads.
void BatchPrintWindow::chooseDateRange(const QString& node) {
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime endOfToday(now.date(), QTime(23, 59, 59));
    const QDate today = now.date();
    QDate from = today;
    const int i = kDateNodes.indexOf(node);
    static const int back[] = {0, 2, 6, 30, 90, 365};
    if (i >= 0 && i < 6) from = today.addDays(-back[i]);
    else if (i == 6) from = QDate(today.year(), today.month(), 1);
    else if (i == 7) from = QDate(today.year(), 1, 1);
    else if (i == 8) {
        express_->context().sink->inform(QStringLiteral("请选择右侧限定的起始年月日~再点击【查询】按钮"), kCaption);
        from = today.addDays(-548);
    }
    date1_->setDateTime(QDateTime(from, QTime(0, 0)));
    date2_->setDateTime(endOfToday);
    anyDate_->setChecked(false);
    if (i != 8) ALoadGridData();
}

// ---------------------------------------------------------------- printing

bool BatchPrintWindow::columnShown(const QString& column) const {
    if (const auto it = columnShown_.constFind(column); it != columnShown_.cend()) return it.value();
    const int c = model_->record().indexOf(column);
    const bool shown = c > 0 && !grid_->isColumnHidden(c);
    // Looked up afresh for every run (the user may hide columns between runs).
    if (running_) columnShown_.insert(column, shown);
    return shown;
}

// Captures the slip window's current values plus its handset visibility, destination-is-city
// option and amount format. One snapshot is used for a whole run.
SlipFiller BatchPrintWindow::fillerFromWindow() const {
    SlipRules rules;
    rules.handsetHidden = !express_->itemVisible(bills::express::items::skrHandset);
    const QCheckBox* destIsCity = express_->option(QStringLiteral("cfgDestSiteIsCity"));
    rules.destIsCity = destIsCity && destIsCity->isChecked();
    if (const QComboBox* format = express_->optionList(QStringLiteral("cfgJEDXFormat")))
        rules.amountFormat = format->currentText();
    return SlipFiller(express_->currentValues(), rules);
}

// Preview path. Values go into the slip window's controls inside a loading scope. The amount
// control's exit handler runs only when it had text or receives text. Once the scope is closed,
// the filled slip is taken as a new one.
bool BatchPrintWindow::fillFromRow(const QHash<QString, QString>& row) {
    if (!express_ || row.isEmpty()) return false;
    const auto shown = [this](const QString& c) { return columnShown(c); };
    {
        const auto loading = express_->loadingScope();
        for (const SlipValue& v : fillerFromWindow().entries(row, shown)) {
            const bool hadText = !express_->itemText(v.control).isEmpty();
            express_->setItemText(v.control, v.value);
            // A blank amount stays blank.
            if (v.control == bills::express::items::zdJEDX1 && (hadText || !v.value.isEmpty())) express_->zdJEDX1Exit();
        }
    }
    express_->takeFilledAsNew();
    return true;
}

// The id comes as text. A blank id or a row that no longer exists is reported through the sink and
// returns false.
bool BatchPrintWindow::SendToCheckByID(const QString& id) {
    auto& sink = *express_->context().sink;
    if (id.trimmed().isEmpty()) {
        sink.inform(QStringLiteral("没有选中有效的记录~"), kCaption);
        return false;
    }
    const QHash<QString, QString> row = list_->row(id.toLongLong());
    if (row.isEmpty()) {
        sink.inform(QStringLiteral("调用错误，找不到记录，编号=") + id, kCaption);
        return false;
    }
    return fillFromRow(row);
}

// The grid is disabled so the selection and cells cannot change mid-run. updateCounts then turns
// the start button off or on again.
void BatchPrintWindow::setRunning(bool on) {
    running_ = on;
    grid_->setEnabled(!on);
    stopButton_->setEnabled(on);
    updateCounts();
}

BatchPrintWindow::RunResult BatchPrintWindow::btStartPrintAllClick() {
    // A second start during a run returns an empty result with started false.
    if (running_) return {};
    return printRows(listedIds());
}

BatchPrintWindow::RunResult BatchPrintWindow::printSelected() {
    if (running_) return {};
    return printRows(selectedIds());
}

// If PrintPrepare is not Ready or the printer is not ready, the run aborts with started false and
// the print transaction is never begun. Otherwise every id is visited in order: missing rows are
// skipped, and the loop ends early when stop is requested.
BatchPrintWindow::RunResult BatchPrintWindow::printRows(const QList<qint64>& ids) {
    RunResult result;
    if (!express_ || ids.isEmpty()) return result;
    auto& sink = *express_->context().sink;
    setRunning(true);
    stopRequested_ = false;
    if (express_->PrintPrepare() != printing::PrintJob::Prepared::Ready || !express_->context().print->printerReady) {
        setRunning(false);
        return result;
    }
    // The print transaction begun here is ended after the loop, whether the run finished or was
    // stopped.
    express_->PrinterTransBegin(0);
    result.started = true;
    progress_->setRange(0, int(ids.size()));
    progress_->setValue(0);
    progress_->setTextVisible(true);
    // The slips are made from what the window shows, which the run leaves as it is.
    const SlipFiller filler = fillerFromWindow();
    const auto shown = [this](const QString& c) { return columnShown(c); };
    int done = 0;
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (qint64 id : ids) {
        // The flag is set by stopRun during processEvents below. The row being checked is not
        // counted in done, so it is included in the remaining count.
        if (stopRequested_) {
            result.stopped = true;
            break;
        }
        const QHash<QString, QString> row = list_->row(id);
        if (!row.isEmpty()) {
            // A page is opened only for a row that prints: a skipped or stopped
            // row leaves no blank page.
            if (!result.printed.isEmpty()) express_->NewCheckPage();
            printing::MapValueSource values = filler.valuesFor(row, shown);
            express_->SendCheckToPrinter(values);
            result.printed << id;
        } else {
            result.skipped << id;
        }
        ++done;
        if (onRowPrinted) onRowPrinted(done, int(ids.size()));
        // The stop button and the progress are served a few times a second;
        // painting the windows after every row would cost more than the row.
        if (sinceEvents.elapsed() >= 100 || done == ids.size()) {
            progress_->setValue(done);
            // This is the only point where the stop button and a close request can act. For
            // example, a stop pressed during row 3 of 10 leaves done at 3, and the message reports
            // 7 rows not printed.
            QCoreApplication::processEvents();
            sinceEvents.restart();
        }
        if (!express_) break;
    }
    // Cleared so the next run reads column visibility again.
    columnShown_.clear();
    if (express_) express_->PrinterTransEnd();
    // Only ids that were actually sent are marked. Skipped and unreached rows stay unprinted.
    if (!list_->markPrinted(result.printed)) sink.error(list_->lastError(), kCaption);
    setRunning(false);
    ALoadGridData();
    QString text = QStringLiteral("批量打印结束，共打印 %1 张。").arg(result.printed.size());
    // The remaining count is ids.size() minus done.
    if (result.stopped) text += QStringLiteral("\r\n打印已停止，其余 %1 条未打印。").arg(ids.size() - done);
    if (!result.skipped.isEmpty()) {
        QStringList s;
        for (qint64 id : result.skipped) s << QString::number(id);
        text += QStringLiteral("\r\n以下条目未能填入快递单，已跳过(编号)：") + s.join(QStringLiteral("，"));
    }
    sink.inform(text, kCaption);
    return result;
}

// ---------------------------------------------------------------- commands

void BatchPrintWindow::btSelectTopClick() {
    const int rows = model_->totalRows();
    if (rows <= 0) return;
    auto& ctx = express_->context();
    const QString text = ctx.askValue ? ctx.askValue(this, QStringLiteral("输入重复打印的张数"), QStringLiteral("1"),
                                                     QStringLiteral("integer"))
                                      : QInputDialog::getText(this, kCaption, QStringLiteral("输入重复打印的张数"),
                                                              QLineEdit::Normal, QStringLiteral("1"));
    if (text.isEmpty()) return;
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0) {
        ctx.sink->inform(QStringLiteral("输入错误的数字！"), kCaption);
        return;
    }
    while (model_->canFetchMore() && model_->rowCount() < n) model_->fetchMore();
    grid_->clearSelection();
    const int last = std::min(n, model_->rowCount());
    if (last > 0)
        grid_->selectionModel()->select(QItemSelection(model_->index(0, 0), model_->index(last - 1, model_->columnCount() - 1)),
                                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
    updateCounts();
}

// Works as a toggle: a second click hides the panel. The targets are every column except ID,
// prefixed with '@'.
void BatchPrintWindow::btFillColumnClick() {
    const QSqlRecord r = model_->record();
    if (r.count() == 0) {
        express_->context().sink->inform(QStringLiteral("列表为空，没法儿修改，加点批打收件人资料再试吧 :)"), kCaption);
        return;
    }
    if (fillPanel_->isVisible()) {
        fillPanel_->hide();
        return;
    }
    const QSignalBlocker block(fillTarget_);
    fillTarget_->clear();
    for (int i = 0; i < r.count(); ++i)
        if (r.fieldName(i).compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
            fillTarget_->addItem(u'@' + r.fieldName(i));
    // Signals are blocked and no target is preset, so the sources are refilled once, explicitly,
    // on the next line.
    fillTarget_->setCurrentIndex(-1);
    refillFillSources();
    fillPanel_->show();
    // The panel takes room from the list: the window grows to the screen.
    showMaximized();
}

// For the remarks target or the two goods-content targets, the first part offers distinct values
// from DMTable. Other targets get two preset prefixes instead. Every part gets the '@' column
// names, and the third also gets two unit words. The text already in each part is kept.
void BatchPrintWindow::refillFillSources() {
    QStringList columns;
    for (int i = 0; i < fillTarget_->count(); ++i) columns << fillTarget_->itemText(i);
    const QString target = fillTarget_->currentText();
    QStringList first;
    QString dict;
    if (target == QStringLiteral("@备注")) dict = QStringLiteral("备注");
    else if (target == QStringLiteral("@内件说明") || target == QStringLiteral("@物品内容")) dict = QStringLiteral("物品内容");
    if (!dict.isEmpty())
        first = store::queryTexts(list_->db(), QStringLiteral("SELECT DISTINCT DMValue FROM DMTable WHERE DMName = ?"), {dict});
    for (int i = 0; i < 3; ++i) {
        const QString keep = fillParts_[i]->currentText();
        const QSignalBlocker block(fillParts_[i]);
        fillParts_[i]->clear();
        if (i == 0) fillParts_[i]->addItems(dict.isEmpty() ? QStringList{QStringLiteral("光盘数:"), QStringLiteral("书刊数:")} : first);
        fillParts_[i]->addItems(columns);
        if (i == 2) fillParts_[i]->addItems({QStringLiteral("个"), QStringLiteral("本")});
        // The text is restored after the refill, even if it is no longer in the list.
        fillParts_[i]->setCurrentText(keep);
    }
}

void BatchPrintWindow::applyFillColumn() {
    auto& sink = *express_->context().sink;
    QString column = fillTarget_->currentText();
    if (column.isEmpty()) {
        sink.inform(QStringLiteral("请选择要批量改写列~"), kCaption);
        return;
    }
    // Strips '@' to get the column name. The parts are passed on unchanged, '@' references
    // included, and fillColumn interprets them.
    column.remove(u'@');
    QStringList parts;
    for (QComboBox* c : fillParts_) parts << c->currentText();
    // All three parts being empty means blanking the column, which needs a yes from the user.
    if (parts.join(QString()).isEmpty() &&
        !sink.askYesNo(QStringLiteral("你确信要置空所有的[") + column + QStringLiteral("]列吗？"), kCaption))
        return;
    const int n = list_->fillColumn(column, parts);
    if (n > 0)
        sink.inform(QString::number(n) + QStringLiteral("条收件人的【") + column + QStringLiteral("】修改成功！"), kCaption);
    else
        sink.inform(QStringLiteral("没有修改任何记录或修改失败~"), kCaption);
    // The grid is reloaded and the panel closed whether or not any row changed.
    ALoadGridData();
    fillPanel_->hide();
}

void BatchPrintWindow::btClearClick() {
    auto& sink = *express_->context().sink;
    // The confirmation text warns that the running ID is reset. The grid is reloaded even if
    // clearing fails.
    if (!sink.askYesNo(QStringLiteral("提示：确认要【清空系统所有列表】的收件人吗？清除后流水ID后会重置，清除操作将无法恢复！"),
                       QStringLiteral("确认")))
        return;
    if (!list_->clearAll()) sink.error(QStringLiteral("清空失败！"), QStringLiteral("确认"));
    ALoadGridData();
}

void BatchPrintWindow::btFromAddrClick() {
    auto& ctx = express_->context();
    if (!ctx.fetchPersons) return;
    // Every contact selected when the address book closes becomes a receiver.
    int added = 0;
    for (const contacts::TPerson& p : ctx.fetchPersons(
             this, QStringLiteral("往来单位"),
             QStringLiteral("选取收件人（按住Ctrl或Shift可选多个，双击或关闭窗口即添加选中的）"))) {
        contacts::TPersonKDD k;
        // Only the TPerson part is copied. Group is cleared so the receiver lands in the main list
        // rather than the temporary group, and the destination is taken from the city.
        static_cast<contacts::TPerson&>(k) = p;
        k.Group.clear();
        k.DestSite = p.City;
        const qint64 id = list_->addReceiverAndGoods(k);
        // An id of 0 is neither counted nor reported.
        if (id > 0) ++added;
        else if (id < 0) ctx.sink->error(QStringLiteral("添加失败！"), kCaption);
    }
    if (added > 0) {
        ALoadGridData();
        status_->setText(QStringLiteral("已从地址本添加 %1 个收件人").arg(added));
    }
}

// An empty group means the main receiver list. Returns 0 when nothing is selected or a run is
// active, and the negative count on failure, in which case nothing is reloaded.
int BatchPrintWindow::moveSelectedTo(const QString& group) {
    if (running_) return 0;
    const QList<qint64> ids = selectedIds();
    if (ids.isEmpty()) return 0;
    const int n = list_->moveToGroup(ids, group);
    if (n < 0) {
        express_->context().sink->error(QStringLiteral("异常-") + list_->lastError(), kCaption);
        return n;
    }
    ALoadGridData();
    status_->setText(QStringLiteral("已移动 %1 条到【%2】").arg(n).arg(group.isEmpty() ? QStringLiteral("收件人列表") : group));
    return n;
}

// Deletion by ID in the ReceiverList table is done by the grid helper. Only the counts are updated
// here.
void BatchPrintWindow::deleteSelected() {
    if (running_ || !grids_) return;
    grids_->GridSelectedDelete(grid_, QStringLiteral("ReceiverList"), QStringLiteral("收件条目"), QString(),
                               QStringLiteral("ID"));
    updateCounts();
}

void BatchPrintWindow::deleteListed() {
    if (running_ || !grids_) return;
    grids_->GridDeleteCurrentList(grid_);
    updateCounts();
}

// No menu is shown during a run. n is taken once when the menu opens and is used both in the
// captions and to enable actions.
void BatchPrintWindow::showContextMenu(const QPoint& at) {
    if (running_) return;
    QMenu menu(this);
    const qsizetype n = selectedIds().size();
    menu.addAction(QStringLiteral("【批量打印所有】列出条目"), this, [this] { btStartPrintAllClick(); })
        ->setEnabled(model_->totalRows() > 0);
    menu.addAction(QStringLiteral("【批量打印选中】条目(%1条)").arg(n), this, [this] { printSelected(); })->setEnabled(n > 0);
    menu.addAction(QStringLiteral("【预览】第1个"), this, [this] {
        // Previews the first selected row, or the first listed row when nothing is selected. On
        // success the dialog hides so the slip window can be seen.
        const QList<qint64> ids = selectedIds().isEmpty() ? listedIds().mid(0, 1) : selectedIds().mid(0, 1);
        if (ids.isEmpty()) return;
        if (SendToCheckByID(QString::number(ids.first()))) hide();
    });
    QMenu* move = menu.addMenu(QStringLiteral("【移动到】.."));
    // Each move target is enabled only from the other side: the temporary group from the other
    // tabs, and the main list from the temporary tab.
    const bool inTemp = tabs_->currentIndex() == 3;
    move->addAction(QStringLiteral("【临时打印】(%1条)").arg(n), this, [this] { moveSelectedTo(kTempGroup); })
        ->setEnabled(n > 0 && !inTemp);
    move->addAction(QStringLiteral("【收件人列表】(%1条)").arg(n), this, [this] { moveSelectedTo(QString()); })
        ->setEnabled(n > 0 && inTemp);
    menu.addSeparator();
    menu.addAction(QStringLiteral("【删除】选中条目(%1条)").arg(n), this, &BatchPrintWindow::deleteSelected)->setEnabled(n > 0);
    menu.addAction(QStringLiteral("【删除】所有列出条目"), this, &BatchPrintWindow::deleteListed);
    menu.addAction(QStringLiteral("【清空】系统所有条目"), this, &BatchPrintWindow::btClearClick);
    menu.addSeparator();
    menu.addAction(QStringLiteral("【隐藏/显示】表格列"), this, [this] {
        if (grids_) grids_->GridColsConfigration(grid_, kSection, this);
    });
    menu.addAction(QStringLiteral("【记住】当前表格列宽"), this, [this] {
        if (grids_) grids_->GridColsWidthSave(grid_, kSection);
    });
    menu.exec(grid_->viewport()->mapToGlobal(at));
}

// Geometry is restored only on the first show. For example, a saved width of 520 in a 1000-pixel
// window gives sizes 400 and 480.
void BatchPrintWindow::showEvent(QShowEvent* e) {
    if (!placed_) {
        placed_ = true;
        if (store::Settings* st = express_->context().settings) {
            platform::FormFaceLoad(this, st->userIni());
            const int left = st->userIni().readInteger(kIniSection, kLeftWidthKey, 0);
            if (left > 0) split_->setSizes({std::min(left, kLeftMax), std::max(1, width() - left)});
        }
    }
    QDialog::showEvent(e);
    // Every show resets the date fields to the last three days and reloads. Whether the date limit
    // applies still depends on the checkbox.
    date2_->setDateTime(QDateTime::currentDateTime());
    date1_->setDateTime(QDateTime::currentDateTime().addDays(-3));
    ALoadGridData();
}

bool BatchPrintWindow::eventFilter(QObject* watched, QEvent* e) {
    // A double-click on the fill-column panel closes it.
    if (watched == fillPanel_ && e->type() == QEvent::MouseButtonDblClick) {
        fillPanel_->hide();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

void BatchPrintWindow::closeEvent(QCloseEvent* e) {
    // A close during a run only requests a stop and is ignored, so the user has to close again
    // once the run has ended.
    if (running_) {
        stopRun();
        e->ignore();
        return;
    }
    // Widths are saved only when the model is open.
    if (grids_ && model_->isOpen()) grids_->GridColsWidthSave(grid_, kSection);
    if (store::Settings* st = express_->context().settings) {
        platform::FormFaceSave(this, st->userIni());
        // Saves the left column's current width, which showEvent caps at kLeftMax when restoring
        // it.
        st->userIni().writeInteger(kIniSection, kLeftWidthKey, left_->width());
    }
    QDialog::closeEvent(e);
}

}  // namespace batch::ui
