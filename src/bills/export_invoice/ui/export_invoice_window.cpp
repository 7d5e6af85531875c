/*
 * Runs the export goods invoice window on the BillFormFrame base. It declares the items, adds the
 * option-bar controls, rewires toolbar buttons, and keeps each line's sales amount and the six
 * totals in step through an AmountSheet. An edit flows through editingFinished to lineStep or
 * fobStep and then to recomputeTotals. recomputeTotals reads every sum and FOB value, the option
 * checks, the currency and the rate, and writes the totals back. Saving and reopening go through
 * writeColumns and readColumns, which delegate to rowFromItems and itemsFromRow and then recompute
 * the derived items.
 */
#include "bills/export_invoice/ui/export_invoice_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include "bills/export_invoice/export_invoice_items.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "store/settings.h"

namespace bills::export_invoice::ui {

using bills::ui::BillFormFrame;
namespace items = bills::export_invoice::items;
using items::kLines;

namespace {

const QString kHint = QStringLiteral("提示");
// Used as the option bar's starting text, the invoice's starting rate, and the rate of any
// currency with nothing remembered in settings.
const QString kDefaultRate = QStringLiteral("100:100");

// Items whose drop-down list is a dictionary of the common entries.
const std::pair<QString, const char*> kCommonLists[] = {
    {items::zdKaiPRen, "开票人"},   {items::zdPortMid, "转运港"},   {items::zdPortFrom, "启运港"},
    {items::zdPortDest, "目的港"},  {items::zdYunSTool, "运输方式"}, {items::zdTrustNo, "信用证号"},
    {items::zdShouHType, "收汇方式"}, {items::zdTradeType, "贸易方式"}};

// Every item that takes typed text, in the order of the form.
const QStringList& textItems() {
    // Used three ways: for change tracking, by itemValues, and, less zdJEDX and zdJEXX, by
    // savedItem. An item left out here is neither tracked nor saved.
    static const QStringList l = {
        items::zdXiaoHComp, items::zdXiaoHAddr, items::zdXiaoHPhone, items::zdXiaoHFax,  items::zdXiaoHBank,
        items::zdXiaoHAcct, items::zdGouHComp,  items::zdGouHAddr,   items::zdGouHPhone, items::zdGouHBank,
        items::zdGouHAcct,  items::zdCheckDMNo, items::zdCheckNo,    items::zdKaiPRen,   items::zdHeTNo,
        items::zdTrustNo,   items::zdTradeType, items::zdShouHType,  items::zdYunSTool,  items::zdPortFrom,
        items::zdPortMid,   items::zdPortDest,  items::zdExchRate,   items::zdDef(1),    items::zdDef(2),
        items::zdDef(3),    items::zdRemark,    items::zdJEDX,       items::zdJEXX};
    return l;
}
// The seven per-line name makers, in the same order as kLine in export_invoice_logic.cpp. They are
// looped for change tracking, value collection and savedItem.
QString (*const kLineItems[])(int) = {items::zdOrdNo, items::zdGoodName, items::zdUnit,   items::zdAmount,
                                      items::zdPrice, items::zdSum,      items::zdD2Price};
const QStringList& totalItems() {
    // Read-only, derived items. They are written only by applyTotals and are never read back from
    // a saved row.
    static const QStringList l = {items::zdWaiHJXX, items::ZDWAIHJDX,    items::zdRmbHJXX,
                                  items::zdRmbHJDX, items::zdFobWaiHJXX, items::zdFobRmbHJXX};
    return l;
}

}  // namespace

ExportInvoiceWindow::ExportInvoiceWindow(bills::ui::BillContext context, QWidget* parent)
    : BillFormFrame(bills::BillKindInfo::exportInvoice(), std::move(context), parent),
      sheet_(AmountRules::exportInvoice()) {
    // The order matters. The frame and its option bar must exist before the toolbar and items are
    // touched, and wireItems' connections must be in place before the first currencyChanged.
    buildFrame();
    customizeToolbar();
    wireItems();
    // Brings the currency name item, the rate bar and the totals into line with the currency
    // option's starting value.
    currencyChanged(optionList(QStringLiteral("cfgMoneyType"))->currentText());
}

// Declares each item with its kind and an optional hint. The date items, zdWaiBiName, zdLabel1 and
// the totals are declared here but are not in textItems, so they are shown but not stored.
std::vector<BillFormFrame::ItemDecl> ExportInvoiceWindow::itemDecls() const {
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    add(items::zdXiaoHComp, ItemKind::Combo, QStringLiteral("销货方单位"));
    add(items::zdXiaoHAddr, ItemKind::Memo, QStringLiteral("销方地址"));
    add(items::zdXiaoHPhone, ItemKind::Edit, QStringLiteral("销货方电话"));
    add(items::zdXiaoHFax, ItemKind::Edit, QStringLiteral("销货方传真"));
    add(items::zdXiaoHBank);
    add(items::zdXiaoHAcct);
    add(items::zdGouHComp, ItemKind::Combo, QStringLiteral("购货方单位"));
    add(items::zdGouHAddr, ItemKind::Memo, QStringLiteral("购方地址"));
    add(items::zdGouHPhone, ItemKind::Edit, QStringLiteral("购方联系电话"));
    add(items::zdGouHBank);
    add(items::zdGouHAcct);
    add(items::zdCheckDMNo, ItemKind::Edit, QStringLiteral("单号或编号"));
    add(items::zdCheckNo, ItemKind::Edit, QStringLiteral("单号或编号"));
    add(items::zdNian, ItemKind::Edit, QStringLiteral("年"));
    add(items::zdYue, ItemKind::Edit, QStringLiteral("月"));
    add(items::zdRi, ItemKind::Edit, QStringLiteral("日"));
    add(items::zdNianYueRi, ItemKind::Edit, QStringLiteral("年月日"));
    // Each common-list item is a combo whose hint is its dictionary name from kCommonLists.
    for (const auto& [name, dict] : kCommonLists) add(name, ItemKind::Combo, QString::fromUtf8(dict));
    add(items::zdHeTNo, ItemKind::Combo, QStringLiteral("合同号码"));
    add(items::zdExchRate, ItemKind::Combo, QStringLiteral("当期汇率"));
    add(items::zdWaiBiName, ItemKind::Edit, QStringLiteral("外币名称"));
    for (int i = 1; i <= kLines; ++i) {
        add(items::zdOrdNo(i));
        add(items::zdGoodName(i), ItemKind::Combo, QStringLiteral("商品名称"));
        add(items::zdUnit(i), ItemKind::Combo, QStringLiteral("计量单位"));
        add(items::zdAmount(i));
        add(items::zdPrice(i));
        add(items::zdSum(i));
        add(items::zdD2Price(i));
    }
    add(items::zdWaiHJXX, ItemKind::Edit, QStringLiteral("外币小写"));
    add(items::ZDWAIHJDX, ItemKind::Edit, QStringLiteral("外币大写"));
    add(items::zdRmbHJXX, ItemKind::Edit, QStringLiteral("人民币小写"));
    add(items::zdRmbHJDX, ItemKind::Edit, QStringLiteral("人民币大写"));
    add(items::zdFobWaiHJXX);
    add(items::zdFobRmbHJXX);
    for (int i = 1; i <= 3; ++i) add(items::zdDef(i), ItemKind::Combo, QStringLiteral("自定义%1").arg(i));
    add(items::zdRemark, ItemKind::Memo, QStringLiteral("备注说明"));
    add(items::zdLabel1, ItemKind::Label);
    add(items::zdJEDX, ItemKind::Edit, QStringLiteral("点击输入小写金额"));
    add(items::zdJEXX, ItemKind::Edit, QStringLiteral("金额小写"));
    return s;
}

// The option names given here are the ones option() and optionList() look up later, so renaming
// one breaks those lookups. rateEdit_ is created only in this method, yet wireItems and
// currencyChanged use it.
void ExportInvoiceWindow::buildOptions(QHBoxLayout* bar) {
    OptionRows rows(shortbar());
    rows.check("cfgNoPrtDate", QStringLiteral("不打印出票日期"), false);
    rows.check("cfgJEDXWithMoneyName", QStringLiteral("大写前置币种"), false);
    rows.check("cfgRMBJEDXWithRMB", QStringLiteral("人民币大写带\"人民币\""), true);
    rows.check("cfgTotalJEWithSheep", QStringLiteral("合计小写带币种"), false);
    rows.newRow();
    rows.list("cfgDateFormat", QStringLiteral("日期格式："), printing::fullDateFormats(),
              QStringLiteral("YYYY年MM月DD日"));
    rows.list("cfgMoneyType", QStringLiteral("外币币种:"), moneyTypeList(), QStringLiteral("人民币"));
    rows.add(new QLabel(QStringLiteral("汇率:")));
    // Holds the rate as typed for the chosen currency, separate from the invoice's own zdExchRate.
    // rateTyped decides when the typed text is copied across.
    rateEdit_ = new QLineEdit(kDefaultRate);
    rateEdit_->setObjectName(QStringLiteral("edtHuiLv"));
    rateEdit_->setToolTip(QStringLiteral("汇率格式(如: 100:670)"));
    rateEdit_->setMaxLength(40);
    rateEdit_->setFixedWidth(110);
    rows.add(rateEdit_);
    rows.notice(QStringLiteral(
        "提醒：本软件仅用于替代手写票据工作;若用于打印国地税发票,请先咨询当地税局规定;禁止用于非法目的,违者责任自负。"));
    bar->addWidget(rows.widget());
}

void ExportInvoiceWindow::customizeToolbar() {
    renameButton(QStringLiteral("btNew"), QStringLiteral("btNewCheck"), QStringLiteral("新建(&N)"));
    renameButton(QStringLiteral("btOpen"), QStringLiteral("btOpenCheck"), QStringLiteral("打开(&O)"));
    // This form saves, copies and prints one copy in its own way; it has no
    // repeated print and no contact to store.
    if (QToolButton* b = button(QStringLiteral("btSaveCheck"))) {
        // Removes every connection from this button's clicked signal to this window, so only this
        // window's handler runs.
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] { btSaveCheckClick(); });
    }
    if (QToolButton* b = button(QStringLiteral("btSaveAs"))) {
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] { btSaveAsClick(); });
    }
    // Hiding the QAction hides its button in the toolbar. Matching goes through widgetForAction
    // because the buttons are known only by object name.
    for (const char* nm : {"btMultiPrintF", "btSaveSKR"}) {
        QWidget* b = button(QLatin1String(nm));
        for (QAction* a : toolBarCheck()->actions())
            if (toolBarCheck()->widgetForAction(a) == b) a->setVisible(false);
    }
    if (auto* r = shortbar()->findChild<QToolButton*>(QStringLiteral("btRemember"))) {
        r->setObjectName(QStringLiteral("btRmember"));
        // After the options are stored: the rate of the chosen currency.
        connect(r, &QToolButton::clicked, this, [this] { rememberRate(); });
    }
    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpHKR"))) z->setToolTip(QStringLiteral("点击选取寄件人"));
    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpSKR"))) z->setToolTip(QStringLiteral("点击选取收件人"));
}

void ExportInvoiceWindow::wireItems() {
    for (const QString& nm : QStringList{items::zdNian, items::zdYue, items::zdRi, items::zdNianYueRi, items::zdWaiBiName} +
                                 totalItems()) {
        // The date, currency name and total items are derived, so they cannot be typed into. The
        // event filter lets a click on some of them recompute the totals.
        edit(nm)->setReadOnly(true);
        item(nm)->installEventFilter(this);
    }
    for (const QString& nm : {items::zdWaiHJXX, items::zdRmbHJXX, items::zdFobWaiHJXX, items::zdFobRmbHJXX})
        edit(nm)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItemText(items::zdWaiBiName, QStringLiteral("美元"));
    setItemText(items::zdExchRate, kDefaultRate);
    for (const QString& nm : {items::zdXiaoHComp, items::zdGouHComp})
        qobject_cast<QComboBox*>(item(nm))->lineEdit()->setMaxLength(80);

    for (int i = 1; i <= kLines; ++i) {
        const int line = i;
        QLineEdit* amount = edit(items::zdAmount(i));
        QLineEdit* price = edit(items::zdPrice(i));
        QLineEdit* fob = edit(items::zdD2Price(i));
        amount->setMaxLength(12);
        for (QLineEdit* e : {amount, price, fob, edit(items::zdSum(i))}) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit(items::zdSum(i))->setReadOnly(true);
        // editingFinished also fires on Return or focus loss with nothing changed, so isModified
        // gates the step. Resetting the flag keeps the same edit from running twice. isLoading
        // skips the step while the frame fills in values.
        connect(amount, &QLineEdit::editingFinished, this, [this, line, amount] {
            if (!isLoading() && amount->isModified()) lineStep(line, amount);
            amount->setModified(false);
        });
        connect(price, &QLineEdit::editingFinished, this, [this, line, price] {
            if (!isLoading() && price->isModified()) lineStep(line, price);
            price->setModified(false);
        });
        connect(fob, &QLineEdit::editingFinished, this, [this, line, fob] {
            if (!isLoading() && fob->isModified()) fobStep(line);
            fob->setModified(false);
        });
    }

    // Every typed change makes the invoice unsaved.
    for (const QString& nm : textItems()) trackChanges(nm);
    for (int i = 1; i <= kLines; ++i)
        for (auto f : kLineItems) trackChanges(f(i));

    // Lists filled on first entry.
    for (const auto& [name, dict] : kCommonLists) item(name)->installEventFilter(this);
    for (int i = 1; i <= kLines; ++i) {
        item(items::zdGoodName(i))->installEventFilter(this);
        item(items::zdUnit(i))->installEventFilter(this);
    }
    for (int i = 1; i <= 3; ++i) item(items::zdDef(i))->installEventFilter(this);

    // Parties.
    auto* seller = qobject_cast<QComboBox*>(item(items::zdXiaoHComp));
    auto* buyer = qobject_cast<QComboBox*>(item(items::zdGouHComp));
    seller->installEventFilter(this);
    buyer->installEventFilter(this);
    // Return is delivered to the combo's line edit, so the line edit needs the filter too for the
    // lookup in eventFilter.
    buyer->lineEdit()->installEventFilter(this);
    connect(seller, &QComboBox::activated, this, [this, seller](int i) { companyChosen(true, seller->itemText(i)); });
    connect(buyer, &QComboBox::activated, this, [this, buyer](int i) { companyChosen(false, buyer->itemText(i)); });
    // Runs on every keystroke and on every programmatic change of the text. buyerTextChanged
    // ignores anything that isn't an exact stored name.
    connect(buyer, &QComboBox::editTextChanged, this, [this](const QString& t) { buyerTextChanged(t); });

    auto* rate = qobject_cast<QComboBox*>(item(items::zdExchRate));
    connect(rate->lineEdit(), &QLineEdit::editingFinished, this, [this, rate] {
        // Only a changed rate recomputes. recomputeTotals also rewrites the rate in its cleaned
        // form.
        if (!isLoading() && rate->lineEdit()->isModified()) recomputeTotals();
        rate->lineEdit()->setModified(false);
    });

    // Options.
    connect(optionList(QStringLiteral("cfgMoneyType")), &QComboBox::currentTextChanged, this,
            [this](const QString& name) { currencyChanged(name); });
    // textEdited fires only for user typing, not for setText. This is why currencyChanged calls
    // rateTyped itself after setting the bar.
    connect(rateEdit_, &QLineEdit::textEdited, this, [this](const QString& t) { rateTyped(t); });
    for (const char* nm : {"cfgJEDXWithMoneyName", "cfgRMBJEDXWithRMB", "cfgTotalJEWithSheep"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { recomputeTotals(); });

    connect(this, &BillFormFrame::billSaved, this,
            [this](int id) { setWindowTitle(QStringLiteral("出口商品发票-单号：") + QString::number(id)); });
}

QLineEdit* ExportInvoiceWindow::edit(const QString& name) const { return qobject_cast<QLineEdit*>(item(name)); }

// ---------------------------------------------------------------- parties

void ExportInvoiceWindow::setReceiver(const contacts::TPerson& p) {
    setItemText(items::zdGouHComp, p.Name);
    setItemText(items::zdGouHAddr, p.Address);
    setItemText(items::zdGouHPhone, p.Phone);
    setItemText(items::zdGouHAcct, p.BankAcct);
    setItemText(items::zdGouHBank, p.Bank);
}

void ExportInvoiceWindow::setSender(const contacts::TPerson& p) {
    setItemText(items::zdXiaoHComp, p.Name);
    setItemText(items::zdXiaoHAddr, p.Address);
    setItemText(items::zdXiaoHPhone, p.Phone);
    setItemText(items::zdXiaoHAcct, p.BankAcct);
    setItemText(items::zdXiaoHBank, p.Bank);
}

QString ExportInvoiceWindow::pickZoneAnchor(bool ownSide) const {
    return ownSide ? items::zdXiaoHComp : items::zdGouHComp;
}

QString ExportInvoiceWindow::counterPartyName() const { return itemText(items::zdGouHComp); }

// Without a person store, or for an unknown name, the party items stay as they were.
void ExportInvoiceWindow::companyChosen(bool seller, const QString& name) {
    if (!context().persons) return;
    if (const auto p = context().persons->fetchPersonByName(name)) seller ? setSender(*p) : setReceiver(*p);
}

// Unlike setReceiver, this leaves the company name alone. Writing it here would fire
// editTextChanged again from inside its own handler.
void ExportInvoiceWindow::buyerTextChanged(const QString& text) {
    // A saved invoice reopens with its own buyer details, not the book's.
    if (isLoading() || !context().persons) return;
    const QString name = text.trimmed();
    if (name.isEmpty()) return;
    const auto p = context().persons->fetchPersonByName(name);
    if (!p) return;
    setItemText(items::zdGouHAddr, p->Address);
    setItemText(items::zdGouHAcct, p->BankAcct);
    setItemText(items::zdGouHBank, p->Bank);
    setItemText(items::zdGouHPhone, p->Phone);
}

void ExportInvoiceWindow::fillListOnEntry(QComboBox* combo) {
    // A list that already has entries is left alone, so each list is filled once, on first entry.
    if (!combo || combo->count() > 0) return;
    const QString keep = combo->currentText();
    QStringList values;
    const QString name = combo->objectName();
    if (name.compare(items::zdXiaoHComp, Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOwnUnit);
    } else if (name.compare(items::zdGouHComp, Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOtherUnit);
    } else if (context().lookups && !combo->toolTip().isEmpty()) {
        // zdDef lists are looked up under the current template type id; every other dictionary is
        // looked up under "0". The dictionary name is read from the combo's tooltip.
        const bool own = name.startsWith(QLatin1String("zdDef"), Qt::CaseInsensitive);
        values = context().lookups->loadDMListByName(combo->toolTip(),
                                                     own ? QString::number(currentTypeId()) : QStringLiteral("0"));
    }
    values.removeDuplicates();
    // Blocking the signals keeps addItems and setCurrentIndex from firing activated or
    // editTextChanged. After the list is filled, the text the clerk had is put back.
    const QSignalBlocker block(combo);
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
}

// ---------------------------------------------------------------- amounts

void ExportInvoiceWindow::lineStep(int line, QLineEdit* left) {
    const QString sumName = items::zdSum(line);
    auto compute = [this, line] {
        return sheet_.saleLine(itemText(items::zdAmount(line)), itemText(items::zdPrice(line)));
    };
    using State = AmountSheet::SaleLine::State;
    // refuse empties the box just typed, returns focus to it, and recomputes the line from what
    // remains. For example, if a huge quantity is refused, the sum becomes empty because the
    // quantity is now empty.
    auto refuse = [&] {
        // The value just typed goes; the line is what the rest of it makes.
        if (left) {
            left->clear();
            left->setFocus();
        }
        const auto again = compute();
        setItemText(sumName, again.state == State::Ok ? again.text : QString());
    };
    const auto r = compute();
    switch (r.state) {
        case State::Empty:
            setItemText(sumName, QString());
            break;
        case State::NotANumber:
            setItemText(sumName, QString());
            sink().inform(AmountSheet::notANumberMessage(r.badText), kHint);
            break;
        // The line amount itself is out of range, so it is refused before any total is tried.
        case State::OutOfRange:
            sink().inform(kRangeMessage, kAmountCaption);
            refuse();
            break;
        case State::Ok:
            setItemText(sumName, r.text);
            // A line that is valid alone can still push a total out of range. In that case the
            // typed value is refused too.
            if (recomputeTotals()) return;
            refuse();
            break;
    }
    // Runs after every branch except a successful Ok, so the totals follow the cleared or refused
    // line.
    recomputeTotals();
}

void ExportInvoiceWindow::fobStep(int line) {
    // A FOB value that takes a total out of range is cleared and focused, and the totals are
    // computed again without it.
    if (recomputeTotals()) return;
    QLineEdit* fob = edit(items::zdD2Price(line));
    fob->clear();
    fob->setFocus();
    recomputeTotals();
}

// Collects every text item, line item and total. rowFromItems uses only the ones its tables and
// hand-written columns name.
ItemValues ExportInvoiceWindow::itemValues() const {
    ItemValues v;
    for (const QString& nm : textItems()) v.insert(nm, itemText(nm));
    for (int i = 1; i <= kLines; ++i)
        for (auto f : kLineItems) v.insert(f(i), itemText(f(i)));
    for (const QString& nm : totalItems()) v.insert(nm, itemText(nm));
    return v;
}

void ExportInvoiceWindow::applyTotals(const AmountSheet::ForeignTotals& t) {
    setItemText(items::zdWaiHJXX, t.waiXX);
    setItemText(items::ZDWAIHJDX, t.waiDX);
    setItemText(items::zdRmbHJXX, t.rmbXX);
    setItemText(items::zdRmbHJDX, t.rmbDX);
    setItemText(items::zdFobWaiHJXX, t.fobWaiXX);
    setItemText(items::zdFobRmbHJXX, t.fobRmbXX);
}

bool ExportInvoiceWindow::recomputeTotals() {
    // A call made while one is already running returns true at once, so nested triggers don't work
    // on half-written totals.
    if (inTotals_) return true;
    inTotals_ = true;
    QStringList sums, fobs;
    for (int i = 1; i <= kLines; ++i) {
        sums << itemText(items::zdSum(i));
        fobs << itemText(items::zdD2Price(i));
    }
    AmountOptions o;
    o.totalWithCode = option(QStringLiteral("cfgTotalJEWithSheep"))->isChecked();
    o.nameBeforeWords = option(QStringLiteral("cfgJEDXWithMoneyName"))->isChecked();
    o.rmbWordsPrefix = option(QStringLiteral("cfgRMBJEDXWithRMB"))->isChecked();
    sheet_.setOptions(o);
    // Options and currency are set on the sheet on every call, so a toggled option or a changed
    // currency shows up in the next totals.
    sheet_.setCurrency(moneyName(), getMoneyCode());
    // The rate as it is used, full-width colons replaced.
    const QString rateText = itemText(items::zdExchRate);
    const Rate rate = parseRate(rateText);
    // The cleaned rate is written back only when it differs, so an unchanged rate causes no extra
    // text change.
    if (rate.cleaned != rateText) setItemText(items::zdExchRate, rate.cleaned);
    const auto t = sheet_.foreignTotals(sums, fobs, rate.cleaned);
    using Error = AmountSheet::ForeignTotals::Error;
    bool ok = true;
    switch (t.error) {
        case Error::None:
            applyTotals(t);
            break;
        // A rate problem still applies the totals and only informs the clerk.
        case Error::Rate:
            applyTotals(t);
            sink().inform(t.message, kHint);
            break;
        // Nothing is written and false is returned, so the caller can undo the input that caused
        // it.
        case Error::OutOfRange:
            sink().inform(t.message, kAmountCaption);
            ok = false;
            break;
        case Error::BadSum:
        case Error::BadFob: {
            sink().inform(t.message, kHint);
            // The box named as bad is emptied, and the whole computation runs again without it.
            // The guard is lowered first so the repeat is not cut short.
            QLineEdit* bad = edit(t.badIsFob ? items::zdD2Price(t.badLine) : items::zdSum(t.badLine));
            bad->clear();
            bad->setFocus();
            inTotals_ = false;
            return recomputeTotals();
        }
    }
    inTotals_ = false;
    return ok;
}

// ---------------------------------------------------------------- currency and rate

void ExportInvoiceWindow::currencyChanged(const QString& name) {
    // Only a real change of currency marks the invoice unsaved. Choosing the same name again does
    // not.
    if (name != moneyName()) markUnsaved();  // the invoice keeps its currency
    setMoneyName(name);
    setItemText(items::zdWaiBiName, moneyName());
    // The remembered rate is the one rememberRate stored under this currency name. An empty or
    // missing entry falls back to kDefaultRate.
    QString remembered = context().settings ? context().settings->getConfigByname(moneyName()).trimmed() : QString();
    if (remembered.isEmpty()) remembered = kDefaultRate;
    rateEdit_->setText(remembered);
    // Offers the new bar text to the invoice. It is taken only if it differs from the invoice rate
    // and contains an inner colon.
    rateTyped(remembered);
    recomputeTotals();
}

void ExportInvoiceWindow::rateTyped(const QString& text) {
    const QString invoiceRate = itemText(items::zdExchRate);
    const auto r = export_invoice::rateTyped(text, invoiceRate);
    if (r.barText != rateEdit_->text()) {
        // The text is rewritten only when the full-width colon was removed. The cursor goes back
        // to where it was, clamped to the new length.
        const int pos = rateEdit_->cursorPosition();
        rateEdit_->setText(r.barText);
        rateEdit_->setCursorPosition(std::min<int>(pos, int(r.barText.size())));
    }
    if (!r.takeIt) return;
    setItemText(items::zdExchRate, r.barText);
    // If the new rate takes a total out of range, the old invoice rate is put back and the totals
    // are computed again.
    if (!recomputeTotals()) {
        // A rate that would take a total out of range is not taken.
        setItemText(items::zdExchRate, invoiceRate);
        recomputeTotals();
    }
}

void ExportInvoiceWindow::rememberRate() {
    // Bar text without an ASCII colon is not stored.
    if (!context().settings || !rateEdit_->text().contains(u':')) return;
    context().settings->setConfigByname(moneyName(), rateEdit_->text());
}

// ---------------------------------------------------------------- frame hooks

void ExportInvoiceWindow::afterOptionsLoaded() {
    const QString money = optionValue(QStringLiteral("cfgDefaultMoney"));
    QComboBox* list = optionList(QStringLiteral("cfgMoneyType"));
    // Selecting the stored default currency with signals blocked keeps currencyChanged from
    // running twice. It runs once, explicitly, just below.
    if (!money.isEmpty() && list->findText(money) >= 0) {
        const QSignalBlocker block(list);
        list->setCurrentIndex(list->findText(money));
    }
    currencyChanged(list->currentText());
    applyDateVisibility();
    fillDateItems();
}

void ExportInvoiceWindow::afterTemplateLoaded() {
    for (int i = 1; i <= kLines; ++i) {
        // Every line's sum is rebuilt from the template's quantity and price, with no messages. A
        // line that is not Ok gets an empty sum.
        const auto r = sheet_.saleLine(itemText(items::zdAmount(i)), itemText(items::zdPrice(i)));
        setItemText(items::zdSum(i), r.state == AmountSheet::SaleLine::State::Ok ? r.text : QString());
    }
    recomputeTotals();
}

void ExportInvoiceWindow::clearBillValues() {
    // Only the buyer's details and the remark are cleared.
    for (const QString& nm : {items::zdGouHComp, items::zdGouHPhone, items::zdGouHAddr, items::zdGouHBank,
                              items::zdGouHAcct, items::zdRemark})
        setItemText(nm, QString());
    // The goods lines stay for the next buyer; the totals are theirs again.
    recomputeTotals();
}

bool ExportInvoiceWindow::savePreconditions() {
    if (itemText(items::zdGouHComp).trimmed().isEmpty()) {
        sink().inform(QStringLiteral("购货单位不能为空"), kHint);
        return false;
    }
    // The foreign total in figures is empty when no line has a valid sum, so an invoice without
    // amounts is refused.
    if (itemText(items::zdWaiHJXX).trimmed().isEmpty()) {
        sink().inform(QStringLiteral("购货及金额项目必须填写才能保存~"), kHint);
        return false;
    }
    return true;
}

bool ExportInvoiceWindow::btSaveCheckClick() {
    QToolButton* b = button(QStringLiteral("btSaveCheck"));
    // The button stays disabled while the save runs, so a second click cannot start another save.
    b->setEnabled(false);
    // Saving is never refused for being unchanged; a used invoice from the
    // history is asked about and saved as a new one.
    if (!isHistory()) markChanged();
    const bool ok = save();
    b->setEnabled(true);
    // Copying is offered only after a successful save.
    if (ok) button(QStringLiteral("btSaveAs"))->setEnabled(true);
    return ok;
}

void ExportInvoiceWindow::btSaveAsClick() {
    // id -1 is a bill not yet in the table, so there is no row to copy from.
    if (billId() == -1) {
        if (showSaveMessage()) sink().inform(QStringLiteral("  未保存单据不需要复制！   "), kHint);
        return;
    }
    // After markNew the next save inserts a new row. The copy button stays disabled until that
    // save succeeds.
    markNew();
    setWindowTitle(QStringLiteral("出口商品发票-") + currentTemplateName() + QStringLiteral(" ID=-1"));
    if (showSaveMessage()) sink().inform(QStringLiteral("单据复制成功！"), kHint);
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
}

// Compared in lower case, so the frame's item names match whatever their case. The set is built
// once, on the first call.
bool ExportInvoiceWindow::savedItem(const QString& itemName) const {
    // What writeColumns stores; sums, totals and date items derive from it.
    static const QSet<QString> saved = [] {
        QSet<QString> s;
        for (const QString& nm : textItems()) s.insert(nm.toLower());
        s.remove(items::zdJEDX.toLower());
        s.remove(items::zdJEXX.toLower());
        for (int i = 1; i <= kLines; ++i)
            for (auto f : kLineItems) s.insert(f(i).toLower());
        return s;
    }();
    return saved.contains(itemName.toLower());
}

bool ExportInvoiceWindow::keyItemFilled() const { return !itemText(items::zdGouHComp).trimmed().isEmpty(); }

void ExportInvoiceWindow::writeColumns(BillRow& row) {
    // The invoice's columns are merged over the row the frame has filled, and any key present in
    // both takes this window's value.
    const BillRow mine = rowFromItems(itemValues(), moneyName(), getMoneyCode(), SelDate()->date());
    for (auto it = mine.begin(); it != mine.end(); ++it) row.insert(it.key(), it.value());
}

void ExportInvoiceWindow::readColumns(const BillRow& row) {
    // The currency first: its remembered rate must not replace the invoice's own.
    QComboBox* list = optionList(QStringLiteral("cfgMoneyType"));
    const QString money = row.value(QStringLiteral("币种"));
    // An empty 币种 keeps the currency already selected.
    if (!money.isEmpty()) {
        const QSignalBlocker block(list);
        const int i = list->findText(money);
        if (i >= 0) list->setCurrentIndex(i);
    }
    // currencyChanged may set the invoice rate from the remembered rate. The loop below then
    // overwrites it with the row's own rate.
    currencyChanged(money.isEmpty() ? list->currentText() : money);
    const ItemValues values = itemsFromRow(row);
    for (auto it = values.begin(); it != values.end(); ++it) setItemText(it.key(), it.value());
    const QString rate = values.value(items::zdExchRate);
    // The bar shows the saved rate only when the row has one. Otherwise the remembered rate set
    // above stays in the bar.
    if (!rate.trimmed().isEmpty()) {
        const QSignalBlocker block(rateEdit_);
        rateEdit_->setText(rate);
    }
    // Sales amounts from quantity and price, then every total.
    for (int i = 1; i <= kLines; ++i) {
        const auto r = sheet_.saleLine(values.value(items::zdAmount(i)), values.value(items::zdPrice(i)));
        // Only an Ok or Empty line is rewritten. For any other state the 销售额 value read from the
        // row stays as stored.
        if (r.state == AmountSheet::SaleLine::State::Ok) setItemText(items::zdSum(i), r.text);
        else if (r.state == AmountSheet::SaleLine::State::Empty) setItemText(items::zdSum(i), QString());
    }
    recomputeTotals();
}

bool ExportInvoiceWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) {
        // Any filtered combo that gains focus fills its list then, on first entry.
        if (auto* c = qobject_cast<QComboBox*>(w)) fillListOnEntry(c);
    }
    if (w && event->type() == QEvent::MouseButtonPress) {
        const QString name = w->objectName();
        // A click on the foreign words, the RMB words or the FOB foreign total, or on the
        // background image, recomputes the totals.
        for (const QString& nm : {items::ZDWAIHJDX, items::zdRmbHJDX, items::zdFobWaiHJXX})
            if (name.compare(nm, Qt::CaseInsensitive) == 0) recomputeTotals();
        if (w == bgImage()) recomputeTotals();
    }
    if (w && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        auto* buyer = qobject_cast<QComboBox*>(item(items::zdGouHComp));
        // Return in the buyer box looks the text up first as a name, then as an input code, and
        // fills all buyer details on a match.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && buyer &&
            (w == buyer || w == buyer->lineEdit()) && context().persons) {
            const QString t = buyer->currentText().trimmed();
            auto p = context().persons->fetchPersonByName(t);
            if (!p) p = context().persons->fetchPersonByInputCode(t);
            if (p) setReceiver(*p);
        }
    }
    // The event is always passed on to the base, so this filter never consumes an event.
    return BillFormFrame::eventFilter(watched, event);
}

}  // namespace bills::export_invoice::ui
