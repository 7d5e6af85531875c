/*
 * Builds the receipt bill window on top of LineAmountForm. It declares the items a receipt
 * template can place and adds the verification-code options. It keeps the printed cg twins in step
 * with their entry items, fills drop-down lists from the address book and lookups on first focus,
 * and offers a goods picker panel under each line's description. The constructor runs buildFrame
 * before any wiring, because every later step looks its items and options up by name. Saving and
 * reopening go through writeColumns and readColumns, which map items to named row columns; a
 * line's column name has its line number appended.
 */
#include "bills/receipts/ui/receipt_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

#include "bills/receipts/goods_query.h"
#include "bills/receipts/receipt_items.h"
#include "bills/receipts/receipt_logic.h"
#include "contacts/grid_list_model.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "contacts/ui/grid_helpers.h"
#include "platform/message_sink.h"
#include "store/database.h"

namespace bills::receipts::ui {

using bills::ui::BillFormFrame;
using bills::ui::LineAmountForm;
namespace items = bills::receipts::items;
using items::kLines;

namespace {

// The text compared with the customer item when saving: a customer item that holds exactly this
// text is stored as an empty customer name.
const QString kPlaceholder = QStringLiteral("单击我或红圈选择收款人...:)");

}  // namespace

// Order matters. buildFrame creates the items and options by calling the virtual itemDecls and
// buildOptions, which reach this class's overrides because the object is already a ReceiptWindow
// in this body. Every later step looks those controls up by name.
ReceiptWindow::ReceiptWindow(bills::ui::BillContext context, QWidget* parent)
    : LineAmountForm(bills::BillKindInfo::receipt(), AmountRules::receipt(), std::move(context), parent) {
    buildFrame();
    wireAmounts();
    wireItems();
    buildGoodsPanel();
    // optionList returns null when no cfgMoneyType list exists, so that list must be among the
    // options buildFrame made. setMoneyName treats an empty text as the default currency.
    setMoneyName(optionList(QStringLiteral("cfgMoneyType"))->currentText());
}

ReceiptWindow::~ReceiptWindow() = default;

// Lists every control buildFrame creates for this kind, in order; a hint, when given, becomes the
// control's tooltip. Items that a template of the kind lists but that are not declared here are
// still created later by ensureKindItems.
std::vector<BillFormFrame::ItemDecl> ReceiptWindow::itemDecls() const {
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    add(items::zdInComp, ItemKind::Edit, QStringLiteral("收款单位"));
    for (const QString& nm : {items::zdInShuiHao, items::zdInAddr, items::zdInPhone, items::zdInBank,
                              items::zdInBankAcct})
        add(nm);
    // The customer, drawer and payee combos get their lists from fillListOnEntry on first focus.
    // The bill number and code combos are not handled there.
    add(items::zdGKMC, ItemKind::Combo);
    for (const QString& nm : {items::zdGKShuiHao, items::zdGKAddr, items::zdGKPhone}) add(nm);
    add(items::zdPJBH, ItemKind::Combo);
    add(items::zdFPDM, ItemKind::Combo);
    add(items::KPRen, ItemKind::Combo, QStringLiteral("开票人"));
    add(items::SKRen, ItemKind::Combo, QStringLiteral("收款人"));
    LineDecls decls;
    decls.descriptionHint = QStringLiteral("双击鼠标选取");
    // declareAmountItems appends LineAmountForm's per-line and total amount items at this point,
    // between the parties and the date items, and passes the description hint on with them.
    declareAmountItems(s, decls);
    for (const QString& nm : {items::zdNian, items::zdYue, items::zdRi, items::zdNianYueRi}) add(nm);
    add(items::zdRemark, ItemKind::Memo);
    for (int i = 1; i <= 10; ++i) add(items::zdDef(i), ItemKind::Edit, QStringLiteral("自定义%1").arg(i));
    add(items::zdCodeAuto, ItemKind::Edit, QStringLiteral("验证码"));
    // The cg items are printed second copies; twin in wireItems makes each follow its zd source.
    for (int i = 1; i <= 3; ++i) add(items::cgDef(i));
    add(items::cgGKMC);
    add(items::cgSKRen);
    for (int i = 1; i <= kLines; ++i) add(items::cgJE(i));
    add(items::cgHJJE);
    add(items::cgNianYueRi);
    // Ruled lines are plain horizontal frames with no value; they take part only in layout.
    for (int i = 1; i <= 10; ++i) add(items::zdLine(i), ItemKind::Line);
    return s;
}

// Builds the receipt's option rows: LineAmountForm's amount options first, then a second row for
// the verification code. Every option name starts with cfg, so optionControls finds it for
// remembering and reloading per template.
void ReceiptWindow::buildOptions(QHBoxLayout* bar) {
    OptionRows rows(shortbar());
    addAmountOptions(rows);
    rows.newRow();
    rows.list("cfgCodeSeeds", QStringLiteral("验证码构成："),
              {QStringLiteral("0123456789"), QStringLiteral("0123456789ABCDEF"),
               QStringLiteral("0123456789+-*\\/<>"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
               QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-*\\/<>")},
              QStringLiteral("0123456789"));
    // The code length ranges from 1 to 64 and defaults to 20. The group width ranges from 0 to 64,
    // and 0 means the code is not split.
    rows.spin("cfgCodeLen", QStringLiteral("验证码位数:"), 1, 64, 20);
    rows.spin("cfgCodeSpinWidth", QStringLiteral("分割位数:"), 0, 64, 0);
    rows.check("cfgAutoCodeBuild", QStringLiteral("验证码自动生成"), true);
    // notice closes the current row and leaves none open, so any later option would first need
    // newRow.
    rows.notice(
        QStringLiteral("声明警告：本软件仅用于替代手写和Excel打印票据工作；若用于打印国地税发票,请先咨询当地税局许可规定。"
                       "禁止用于非法目的,违者责任由软件使用者承担。"));
    // A stretch factor of 1 gives the option block the bar's free width, ahead of the remember
    // button that buildFrame appends after this call.
    bar->addWidget(rows.widget(), 1);
}

// The printed twin of the full date counts as a date item too, so applyDateVisibility hides and
// shows it along with the base date items.
QStringList ReceiptWindow::dateItems() const { return BillFormFrame::dateItems() << items::cgNianYueRi; }

// Runs once, from the constructor after buildFrame; a second call would connect every handler
// twice.
void ReceiptWindow::wireItems() {
    // Each line amount's printed twin copies its entry item on every text change, including
    // changes made through setItemText.
    for (int i = 1; i <= kLines; ++i) twin(items::zdJE(i), items::cgJE(i));

    // The total in figures drives everything derived from it.
    connect(qobject_cast<QLineEdit*>(item(items::zdHJJEXX)), &QLineEdit::textChanged, this, [this](const QString& t) {
        // Every change of the figure total marks the bill unsaved before setJEXX works on it; the
        // text is parsed to cents only to decide whether to clear below.
        markUnsaved();
        setJEXX(t);
        const auto c = parseCents(t);
        // When the trimmed text is "0", or parseCents yields nothing or a value not above zero,
        // the capital words and the printed total are emptied. Otherwise they are left as setJEXX
        // set them.
        if (t.trimmed() == QLatin1String("0") || !(c && *c > 0)) {
            setItemText(items::zdJEDX, QString());
            setItemText(items::zdHJJE, QString());
        }
    });

    // From here on, the twins of the total, full date, customer name and payee follow their entry
    // items. A value already present is copied only at its source's next change.
    twin(items::zdHJJE, items::cgHJJE);
    twin(items::zdNianYueRi, items::cgNianYueRi);
    twin(items::zdGKMC, items::cgGKMC);
    twin(items::SKRen, items::cgSKRen);
    // Only the first three custom items have printed twins.
    for (int i = 1; i <= 3; ++i) twin(items::zdDef(i), items::cgDef(i));

    // Edits whose change makes the bill unsaved.
    for (const QString& nm : {items::zdInComp, items::zdInShuiHao, items::zdInAddr, items::zdInPhone, items::zdInBank,
                              items::zdInBankAcct, items::zdGKMC, items::zdGKShuiHao, items::zdGKAddr,
                              items::zdGKPhone})
        trackChanges(nm);
    // trackChanges marks the bill unsaved on any change without asking savedItem, here for both
    // parties and all ten custom items.
    for (int i = 1; i <= 10; ++i) trackChanges(items::zdDef(i));

    // Lists filled when first entered.
    for (const QString& nm : {items::zdGKMC, items::KPRen, items::SKRen, items::zdDW(1)})
        item(nm)->installEventFilter(this);
    // Activating a customer entry looks that name up in the address book. A found contact fills
    // the customer items through setCustomer; without a person store nothing happens.
    auto* customer = qobject_cast<QComboBox*>(item(items::zdGKMC));
    connect(customer, &QComboBox::activated, this, [this, customer](int i) {
        if (!context().persons) return;
        if (const auto p = context().persons->fetchPersonByName(customer->itemText(i))) setCustomer(*p);
    });
    // These three items are filtered for their double-click, which draws a new verification code
    // in eventFilter.
    for (const QString& nm : {items::zdCodeAuto, items::zdInBank, items::zdInBankAcct})
        item(nm)->installEventFilter(this);

    // The verification code anew with its options.
    connect(optionList(QStringLiteral("cfgCodeSeeds")), &QComboBox::currentTextChanged, this,
            [this] { newVerificationCode(); });
    // A change of the seed alphabet, length or group width draws a new code at once, so the code
    // shown follows the options. The spin boxes are found by name, so they must exist under the
    // option bar.
    for (const char* nm : {"cfgCodeLen", "cfgCodeSpinWidth"})
        connect(shortbar()->findChild<QSpinBox*>(QLatin1String(nm)), &QSpinBox::valueChanged, this,
                [this] { newVerificationCode(); });
    // The handler does not read the check box, so a code is drawn whichever way it is toggled.
    connect(option(QStringLiteral("cfgAutoCodeBuild")), &QCheckBox::toggled, this, [this] { newVerificationCode(); });
}

// ---------------------------------------------------------------- verification code

void ReceiptWindow::newVerificationCode() {
    // Reads the three code options as they stand now, from the controls buildOptions created.
    const QString seeds = optionList(QStringLiteral("cfgCodeSeeds"))->currentText();
    const int len = shortbar()->findChild<QSpinBox*>(QStringLiteral("cfgCodeLen"))->value();
    const int group = shortbar()->findChild<QSpinBox*>(QStringLiteral("cfgCodeSpinWidth"))->value();
    const QString code = receipts::verificationCode(seeds, len, group);
    // verificationCode returns empty for an empty alphabet or a length below 1, and the item then
    // keeps its old code. Example: the alphabet "0123456789ABCDEF", length 8 and group 4 give two
    // blocks of four hex characters.
    if (!code.isEmpty()) setItemText(items::zdCodeAuto, code);
}

// ---------------------------------------------------------------- parties

void ReceiptWindow::setCustomer(const contacts::TPerson& p) {
    // Each setItemText here fires the item's change signals, so the printed name twin and the
    // unsaved mark follow outside a loading scope.
    setItemText(items::zdGKMC, p.Name);
    setItemText(items::zdGKShuiHao, p.Identity);
    setItemText(items::zdGKPhone, p.Phone);
    setItemText(items::zdGKAddr, p.Address);
}

// Used both for a picked own side and for a stored seller name found in the address book; the bank
// items are filled too.
void ReceiptWindow::setOurCompany(const contacts::TPerson& p) {
    setItemText(items::zdInShuiHao, p.Identity);
    setItemText(items::zdInComp, p.Name);
    setItemText(items::zdInAddr, p.Address);
    setItemText(items::zdInPhone, p.Phone);
    setItemText(items::zdInBank, p.Bank);
    setItemText(items::zdInBankAcct, p.BankAcct);
}

// initFormType places the own-side zone by the seller name and the other zone by the customer
// name.
QString ReceiptWindow::pickZoneAnchor(bool ownSide) const { return ownSide ? items::zdInComp : items::zdGKMC; }

QString ReceiptWindow::counterPartyName() const { return itemText(items::zdGKMC); }

// watchItem filters every item, so this runs for any combo that gains focus. A list that already
// has entries, or a combo of no handled name, returns false, so each list is filled at most once
// while it stays non-empty. Names compare case-insensitively.
bool ReceiptWindow::fillListOnEntry(QComboBox* combo) {
    if (!combo || combo->count() > 0) return false;
    const QString name = combo->objectName();
    auto is = [&name](const QString& item) { return name.compare(item, Qt::CaseInsensitive) == 0; };
    QStringList values;
    if (is(items::zdGKMC)) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOtherUnit);
    } else if (is(items::KPRen) || is(items::SKRen)) {
        // The template's own entries, else the common ones.
        const QString dict = is(items::KPRen) ? QStringLiteral("开票人") : QStringLiteral("收款人");
        if (context().lookups) {
            // The lookup dictionary for this template's ID comes first; if it gives nothing, the
            // shared entries stored under "0" are used.
            values = context().lookups->loadDMListByName(dict, QString::number(currentTypeId()));
            if (values.isEmpty()) values = context().lookups->loadDMListByName(dict, QStringLiteral("0"));
        }
    } else if (is(items::zdDW(1))) {
        if (context().lookups) values = context().lookups->loadDMListByName(QStringLiteral("计量单位"), QStringLiteral("0"));
    } else {
        return false;
    }
    // The typed text survives the fill. With signals blocked, no change handler or unsaved mark
    // runs. Index -1 selects no entry, and the text is then put back as edit text.
    const QString keep = combo->currentText();
    const QSignalBlocker block(combo);
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
    return true;
}

// Extends the frame's filter, which is shared by every item control and by the goods grid. Focus
// fills lists, double-clicks open the picker or draw a code, and keys can close the goods panel.
// No event is consumed here; each one goes on to LineAmountForm.
bool ReceiptWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) {
        // After a first fill, focus gained by a click opens the list once that click is handled,
        // so the entries just loaded appear.
        if (auto* c = qobject_cast<QComboBox*>(w); c && fillListOnEntry(c)) openListAfterClick(c, event);
    }
    if (w && event->type() == QEvent::MouseButtonDblClick) {
        const QString name = w->objectName();
        // Double-clicking line n's description opens the picker for line n.
        for (int n = 1; n <= kLines; ++n)
            if (name == items::zdSFNR(n)) showGoodsList(n);
        if (name == items::zdCodeAuto || name == items::zdInBank || name == items::zdInBankAcct) newVerificationCode();
    }
    // Keys matter only while the goods panel is open. Escape, Return or Enter in any description
    // item (matched by name prefix), or Escape in the grid, hides the panel; the key is still
    // passed on.
    if (w && event->type() == QEvent::KeyPress && goodsPanel_ && goodsPanel_->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool description = w->objectName().startsWith(QLatin1String("zdSFNR"));
        if ((description && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) ||
            (w == goodsGrid_ && key == Qt::Key_Escape))
            goodsPanel_->hide();
    }
    return LineAmountForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------- goods

void ReceiptWindow::buildGoodsPanel() {
    // The goods panel is a child of the form panel, so it floats over the form picture at the line
    // it serves. It starts hidden, and showGoodsList places and shows it.
    goodsPanel_ = new QFrame(panelImgBg());
    goodsPanel_->setObjectName(QStringLiteral("PanelGoodList"));
    goodsPanel_->setFrameShape(QFrame::Box);
    goodsPanel_->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(goodsPanel_);
    v->setContentsMargins(2, 2, 2, 2);
    auto* row = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption, std::function<void()> fn) {
        auto* b = new QPushButton(caption, goodsPanel_);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        if (fn) connect(b, &QPushButton::clicked, this, fn);
        row->addWidget(b);
        return b;
    };
    // Empties the goods fields of the line the panel serves and closes the panel.
    button("btGoodsClear", QStringLiteral("[选空]"), [this] { clearGoodsLine(); });
    // After the modal goods catalogue returns, the model is refreshed so its changes show. The
    // button is disabled when the context gives no catalogue command.
    button("btGoodsManage", QStringLiteral("[管理商品]"), [this] {
        if (!context().manageGoods) return;
        context().manageGoods(this);
        if (goodsModel_) goodsModel_->refresh();
    })->setEnabled(bool(context().manageGoods));
    // Column widths and shown columns are stored under this window's object name.
    button("btGoodsSaveWidths", QStringLiteral("[保存列宽]"), [this] {
        if (!gridHelpers_) return;
        gridHelpers_->GridColsWidthSave(goodsGrid_, objectName());
        sink().inform(QStringLiteral("商品各列宽已保存！"), QStringLiteral("提示"));
    });
    button("btGoodsColumns", QStringLiteral("[管理显示列]"),
           [this] {
               if (gridHelpers_) gridHelpers_->GridColsConfigration(goodsGrid_, objectName(), this);
           });
    button("btGoodsClose", QStringLiteral("[关闭]"), [this] { goodsPanel_->hide(); });
    row->addStretch(1);
    v->addLayout(row);
    goodsGrid_ = new QTableView(goodsPanel_);
    goodsGrid_->setObjectName(QStringLiteral("gridGoods"));
    goodsGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    goodsGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    goodsGrid_->setAlternatingRowColors(true);
    QPalette p = goodsGrid_->palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(225, 234, 253));  // 16640737
    goodsGrid_->setPalette(p);
    goodsGrid_->verticalHeader()->hide();
    goodsGrid_->installEventFilter(this);
    // The model reads the Products table keyed on ID, and only when a database is present; each
    // search in loadDataGoods replaces its rows.
    goodsModel_ = new grid::ListModel(goodsGrid_);
    if (context().db) goodsModel_->setSource(context().db->db(), QStringLiteral("Products"), QStringLiteral("ID"));
    goodsGrid_->setModel(goodsModel_);
    // A single click on a row picks it into the current line.
    connect(goodsGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { pickGoodsRow(i.row()); });
    v->addWidget(goodsGrid_);
    goodsPanel_->hide();
    // Grid helpers need the settings store; without one, the width and column buttons do nothing.
    if (context().settings) gridHelpers_ = std::make_unique<grid::GridHelpers>(*context().settings, sink());
    // Each description item is filtered for its double-click and keys. Typing in it (textEdited,
    // which setItemText does not fire) reloads the open panel's list for the typed text.
    for (int i = 1; i <= kLines; ++i) {
        auto* e = qobject_cast<QLineEdit*>(item(items::zdSFNR(i)));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (goodsPanel_->isVisible()) loadDataGoods(t);
        });
    }
}

// Runs the search built by receipts::loadDataGoods for the text; showGoodsList passes empty text.
// On failure the message sink shows the error and the grid is left as it was.
void ReceiptWindow::loadDataGoods(const QString& text) {
    const auto q = receipts::loadDataGoods(text);
    QString error;
    if (!goodsModel_->runQuery(q.sql, q.binds, &error)) {
        sink().error(QStringLiteral("查找错误，") + error, QStringLiteral("错误"));
        return;
    }
    // Column 0 is hidden after every query; pickGoodsRow reads columns 1 to 5.
    goodsGrid_->hideColumn(0);
    if (gridHelpers_) gridHelpers_->GridColsWidthLoad(goodsGrid_, objectName());
}

// Records the line for the pick, then places the panel 2 pixels up into the bottom of that
// description. Its width is the room right of the field, at most 560 and at least 300, and its
// height is 250. Example: a 900-wide form panel and a field at x 500 give min(560, 400) = 400; a
// field at x 750 gives 150, which is raised to 300.
void ReceiptWindow::showGoodsList(int line) {
    goodsLine_ = line;
    QWidget* field = item(items::zdSFNR(line));
    const int w = std::min(560, panelImgBg()->width() - field->x());
    goodsPanel_->setGeometry(field->x(), field->y() + field->height() - 2, std::max(w, 300), 250);
    loadDataGoods(QString());
    goodsPanel_->show();
    goodsPanel_->raise();
}

void ReceiptWindow::pickGoodsRow(int row) {
    // Rows outside the model are ignored. Columns 1 to 5 go to the line's zdSFNR, zdHuoHao,
    // zdGuiGe, zdDW and zdDJ. An empty or "0" quantity becomes 1, then lineQuantityPriceStep works
    // the line over with these values.
    if (row < 0 || row >= goodsModel_->rowCount()) return;
    auto cell = [this, row](int col) { return goodsModel_->index(row, col).data().toString(); };
    const int n = goodsLine_;
    setItemText(items::zdSFNR(n), cell(1));
    setItemText(items::zdHuoHao(n), cell(2));
    setItemText(items::zdGuiGe(n), cell(3));
    setItemText(items::zdDW(n), cell(4));
    setItemText(items::zdDJ(n), cell(5));
    const QString qty = itemText(items::zdSL(n)).trimmed();
    if (qty.isEmpty() || qty == QLatin1String("0")) setItemText(items::zdSL(n), QStringLiteral("1"));
    // The focus moves to the quantity only when this template shows that item.
    if (itemVisible(items::zdSL(n))) item(items::zdSL(n))->setFocus();
    lineQuantityPriceStep(goodsLine_);
    goodsPanel_->hide();
}

// Clears the six goods items of the line the panel was last opened for, then reruns
// lineQuantityPriceStep on the emptied line.
void ReceiptWindow::clearGoodsLine() {
    const int n = goodsLine_;
    for (const QString& nm : {items::zdSFNR(n), items::zdHuoHao(n), items::zdGuiGe(n), items::zdDJ(n), items::zdDW(n),
                              items::zdSL(n)})
        setItemText(nm, QString());
    lineQuantityPriceStep(goodsLine_);
    goodsPanel_->hide();
}

// ---------------------------------------------------------------- frame hooks

void ReceiptWindow::afterOptionsLoaded() {
    // The base finishes its option handling first, then a code is drawn with the options of the
    // template just loaded.
    LineAmountForm::afterOptionsLoaded();
    newVerificationCode();
}

// btNewClick calls this inside a loading scope, so these sets leave the saved state alone.
// Parties, dates and custom items carry over to the next bill; only the lines, remark, words and
// totals are emptied.
void ReceiptWindow::clearBillValues() {
    for (int i = 1; i <= kLines; ++i) {
        for (const QString& nm : {items::zdSFNR(i), items::zdGuiGe(i), items::zdHuoHao(i), items::zdDW(i),
                                  items::zdSL(i), items::zdJE(i), items::zdDJ(i), items::zdJEXX(i)})
            setItemText(nm, QString());
        // The boxes of the emptied lines go too: the new bill prints none of the old amounts.
        clearLineBoxes(i);
    }
    for (const QString& nm : {items::zdRemark, items::zdJEDX, items::zdHJJE}) setItemText(nm, QString());
    // The total is reset only after every line is clear: forgetTotal runs, then the figure is set
    // to "0".
    forgetTotal();
    setJEXX(QStringLiteral("0"));
}

// Each new bill gets a fresh verification code.
void ReceiptWindow::afterNew() { newVerificationCode(); }

// Decides, through watchItem, which items' changes mark the bill unsaved; names compare
// case-insensitively.
bool ReceiptWindow::savedItem(const QString& itemName) const {
    // The seller's name and the customer's address and phone are stored too.
    for (const QString& nm : {items::zdInComp, items::zdGKAddr, items::zdGKPhone})
        if (itemName.compare(nm, Qt::CaseInsensitive) == 0) return true;
    return LineAmountForm::savedItem(itemName);
}

namespace {
// Line columns: item → column, n = the line.
struct LineColumn {
    QString (*item)(int);
    const char* column;
};
const LineColumn kLineColumns[] = {{items::zdSFNR, "收费内容"}, {items::zdHuoHao, "货号"}, {items::zdGuiGe, "规格"},
                                   {items::zdDW, "单位"},       {items::zdSL, "数量"},     {items::zdDJ, "单价"}};
}  // namespace

// Fills the bill row for saving, after save has added the template name and tick captions. Hidden
// line and custom items are not written.
void ReceiptWindow::writeColumns(BillRow& row) {
    row.insert(QStringLiteral("票据编号"), itemText(items::zdPJBH));
    row.insert(QStringLiteral("币种"), optionList(QStringLiteral("cfgMoneyType"))->currentText());
    row.insert(QStringLiteral("合计金额"), itemText(items::zdHJJEXX));
    row.insert(QStringLiteral("备注"), itemText(items::zdRemark));
    row.insert(QStringLiteral("票据代码"), itemText(items::zdFPDM));
    row.insert(QStringLiteral("销货方名称"), itemText(items::zdInComp));
    const QString customer = itemText(items::zdGKMC);
    // The placeholder text is saved as an empty customer.
    row.insert(QStringLiteral("顾客名称"), customer == kPlaceholder ? QString() : customer);
    row.insert(QStringLiteral("顾客地址"), itemText(items::zdGKAddr));
    row.insert(QStringLiteral("顾客税号"), itemText(items::zdGKShuiHao));
    row.insert(QStringLiteral("顾客电话"), itemText(items::zdGKPhone));
    row.insert(QStringLiteral("开票人"), itemText(items::KPRen));
    row.insert(QStringLiteral("收款人"), itemText(items::SKRen));
    // The bill date is taken from SelDate as yyyy-MM-dd, whatever format the printed date uses.
    row.insert(QStringLiteral("出票日期"), SelDate()->date().toString(QStringLiteral("yyyy-MM-dd")));
    for (int i = 1; i <= kLines; ++i) {
        for (const LineColumn& c : kLineColumns)
            if (itemVisible(c.item(i))) row.insert(QString::fromUtf8(c.column) + QString::number(i), itemText(c.item(i)));
        // A line neither shown as an amount nor in boxes keeps its stored amount.
        if (itemVisible(items::zdJE(i)) || itemVisible(items::zdBox(QStringLiteral("Y"), i)))
            row.insert(QStringLiteral("金额%1").arg(i), itemText(items::zdJEXX(i)));
    }
    // Only visible custom items are written.
    for (int i = 1; i <= 10; ++i)
        if (itemVisible(items::zdDef(i))) row.insert(QStringLiteral("自定义%1").arg(i), itemText(items::zdDef(i)));
}

// BrowseOldCheck calls this inside a loading scope, so none of these sets marks the bill unsaved.
void ReceiptWindow::readColumns(const BillRow& row) {
    setItemText(items::zdPJBH, row.value(QStringLiteral("票据编号")));
    setItemText(items::zdRemark, row.value(QStringLiteral("备注")));
    setMoneyName(row.value(QStringLiteral("币种")));
    setItemText(items::zdFPDM, row.value(QStringLiteral("票据代码")));
    const QString seller = row.value(QStringLiteral("销货方名称"));
    // A stored seller name that matches an address book contact restores the whole own side, bank
    // details included. An unknown name sets only the seller item, and an empty one leaves the
    // seller items as they are.
    if (!seller.trimmed().isEmpty()) {
        const auto p = context().persons ? context().persons->fetchPersonByName(seller) : std::nullopt;
        if (p) setOurCompany(*p);
        else setItemText(items::zdInComp, seller);
    }
    setItemText(items::zdGKMC, row.value(QStringLiteral("顾客名称")));
    setItemText(items::zdGKAddr, row.value(QStringLiteral("顾客地址")));
    setItemText(items::zdGKShuiHao, row.value(QStringLiteral("顾客税号")));
    setItemText(items::zdGKPhone, row.value(QStringLiteral("顾客电话")));
    setItemText(items::KPRen, row.value(QStringLiteral("开票人")));
    setItemText(items::SKRen, row.value(QStringLiteral("收款人")));
    for (int i = 1; i <= kLines; ++i) {
        for (const LineColumn& c : kLineColumns)
            setItemText(c.item(i), row.value(QString::fromUtf8(c.column) + QString::number(i)));
        setItemText(items::zdJEXX(i), row.value(QStringLiteral("金额%1").arg(i)));
    }
    // The line steps run only once all five lines are filled. The stored total then goes into the
    // entry item, and finishTotalEntry runs on it once.
    for (int i = 1; i <= kLines; ++i) lineAmountStep(i);
    setItemText(items::inputJEXX, row.value(QStringLiteral("合计金额")));
    finishTotalEntry();
    // All ten custom items are set from the row, hidden or not.
    for (int i = 1; i <= 10; ++i) setItemText(items::zdDef(i), row.value(QStringLiteral("自定义%1").arg(i)));
}

}  // namespace bills::receipts::ui
