#include "bills/export_invoice/ui/export_invoice_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QToolBar>
#include <QToolButton>

#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "printing/amount_words.h"
#include "store/settings.h"
#include "templates/ui/item_controls.h"

namespace bills::export_invoice::ui {

using bills::ui::BillFormFrame;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kDefaultRate = QStringLiteral("100:100");

QString n(int i) { return QString::number(i); }

// Items whose drop-down list is a dictionary of the common entries.
const char* const kCommonLists[][2] = {
    {"zdKaiPRen", "开票人"},   {"zdPortMid", "转运港"},   {"zdPortFrom", "启运港"}, {"zdPortDest", "目的港"},
    {"zdYunSTool", "运输方式"}, {"zdTrustNo", "信用证号"}, {"zdShouHType", "收汇方式"}, {"zdTradeType", "贸易方式"}};

// Every item that takes typed text, in the order of the form.
const char* const kTextItems[] = {
    "zdXiaoHComp", "zdXiaoHAddr", "zdXiaoHPhone", "zdXiaoHFax", "zdXiaoHBank", "zdXiaoHAcct", "zdGouHComp",
    "zdGouHAddr",  "zdGouHPhone", "zdGouHBank",   "zdGouHAcct", "zdCheckDMNo", "zdCheckNo",   "zdKaiPRen",
    "zdHeTNo",     "zdTrustNo",   "zdTradeType",  "zdShouHType", "zdYunSTool", "zdPortFrom",  "zdPortMid",
    "zdPortDest",  "zdExchRate",  "zdDef1",       "zdDef2",     "zdDef3",      "zdRemark",    "zdJEDX",
    "zdJEXX"};
const char* const kLineItems[] = {"zdOrdNo", "zdGoodName", "zdUnit", "zdAmount", "zdPrice", "zdSum", "zdD2Price"};
const char* const kTotalItems[] = {"zdWaiHJXX", "ZDWAIHJDX", "zdRmbHJXX", "zdRmbHJDX", "zdFobWaiHJXX", "zdFobRmbHJXX"};

}  // namespace

ExportInvoiceWindow::ExportInvoiceWindow(bills::ui::BillContext context, QWidget* parent)
    : BillFormFrame(bills::BillKindInfo::exportInvoice(), std::move(context), parent) {
    buildFrame();
    customizeToolbar();
    wireItems();
    currencyChanged(optionList(QStringLiteral("cfgMoneyType"))->currentText());
}

std::vector<BillFormFrame::ItemDecl> ExportInvoiceWindow::itemDecls() const {
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    add(QStringLiteral("zdXiaoHComp"), ItemKind::Combo, QStringLiteral("销货方单位"));
    add(QStringLiteral("zdXiaoHAddr"), ItemKind::Memo, QStringLiteral("销方地址"));
    add(QStringLiteral("zdXiaoHPhone"), ItemKind::Edit, QStringLiteral("销货方电话"));
    add(QStringLiteral("zdXiaoHFax"), ItemKind::Edit, QStringLiteral("销货方传真"));
    add(QStringLiteral("zdXiaoHBank"));
    add(QStringLiteral("zdXiaoHAcct"));
    add(QStringLiteral("zdGouHComp"), ItemKind::Combo, QStringLiteral("购货方单位"));
    add(QStringLiteral("zdGouHAddr"), ItemKind::Memo, QStringLiteral("购方地址"));
    add(QStringLiteral("zdGouHPhone"), ItemKind::Edit, QStringLiteral("购方联系电话"));
    add(QStringLiteral("zdGouHBank"));
    add(QStringLiteral("zdGouHAcct"));
    add(QStringLiteral("zdCheckDMNo"), ItemKind::Edit, QStringLiteral("单号或编号"));
    add(QStringLiteral("zdCheckNo"), ItemKind::Edit, QStringLiteral("单号或编号"));
    add(QStringLiteral("zdNian"), ItemKind::Edit, QStringLiteral("年"));
    add(QStringLiteral("zdYue"), ItemKind::Edit, QStringLiteral("月"));
    add(QStringLiteral("zdRi"), ItemKind::Edit, QStringLiteral("日"));
    add(QStringLiteral("zdNianYueRi"), ItemKind::Edit, QStringLiteral("年月日"));
    for (const auto& l : kCommonLists) add(QLatin1String(l[0]), ItemKind::Combo, QString::fromUtf8(l[1]));
    add(QStringLiteral("zdHeTNo"), ItemKind::Combo, QStringLiteral("合同号码"));
    add(QStringLiteral("zdExchRate"), ItemKind::Combo, QStringLiteral("当期汇率"));
    add(QStringLiteral("zdWaiBiName"), ItemKind::Edit, QStringLiteral("外币名称"));
    for (int i = 1; i <= kLines; ++i) {
        add(QStringLiteral("zdOrdNo") + n(i));
        add(QStringLiteral("zdGoodName") + n(i), ItemKind::Combo, QStringLiteral("商品名称"));
        add(QStringLiteral("zdUnit") + n(i), ItemKind::Combo, QStringLiteral("计量单位"));
        add(QStringLiteral("zdAmount") + n(i));
        add(QStringLiteral("zdPrice") + n(i));
        add(QStringLiteral("zdSum") + n(i));
        add(QStringLiteral("zdD2Price") + n(i));
    }
    add(QStringLiteral("zdWaiHJXX"), ItemKind::Edit, QStringLiteral("外币小写"));
    add(QStringLiteral("ZDWAIHJDX"), ItemKind::Edit, QStringLiteral("外币大写"));
    add(QStringLiteral("zdRmbHJXX"), ItemKind::Edit, QStringLiteral("人民币小写"));
    add(QStringLiteral("zdRmbHJDX"), ItemKind::Edit, QStringLiteral("人民币大写"));
    add(QStringLiteral("zdFobWaiHJXX"));
    add(QStringLiteral("zdFobRmbHJXX"));
    for (int i = 1; i <= 3; ++i) add(QStringLiteral("zdDef") + n(i), ItemKind::Combo, QStringLiteral("自定义") + n(i));
    add(QStringLiteral("zdRemark"), ItemKind::Memo, QStringLiteral("备注说明"));
    add(QStringLiteral("zdLabel1"), ItemKind::Label);
    add(QStringLiteral("zdJEDX"), ItemKind::Edit, QStringLiteral("点击输入小写金额"));
    add(QStringLiteral("zdJEXX"), ItemKind::Edit, QStringLiteral("金额小写"));
    return s;
}

QCheckBox* ExportInvoiceWindow::option(const QString& name) const {
    return shortbar()->findChild<QCheckBox*>(name);
}

QComboBox* ExportInvoiceWindow::optionList(const QString& name) const {
    return shortbar()->findChild<QComboBox*>(name);
}

QLineEdit* ExportInvoiceWindow::edit(const QString& name) const { return qobject_cast<QLineEdit*>(item(name)); }

void ExportInvoiceWindow::buildOptions(QHBoxLayout* bar) {
    auto* box = new QWidget(shortbar());
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    int col = 0, row = 0;
    auto place = [&](QWidget* w) { g->addWidget(w, row, col++); };
    auto check = [&](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        place(c);
    };
    auto list = [&](const char* name, const QString& caption, const QStringList& items, const QString& def) {
        place(new QLabel(caption, box));
        auto* c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        const int i = c->findText(def);
        c->setCurrentIndex(i >= 0 ? i : 0);
        place(c);
    };
    check("cfgNoPrtDate", QStringLiteral("不打印出票日期"), false);
    check("cfgJEDXWithMoneyName", QStringLiteral("大写前置币种"), false);
    check("cfgRMBJEDXWithRMB", QStringLiteral("人民币大写带\"人民币\""), true);
    check("cfgTotalJEWithSheep", QStringLiteral("合计小写带币种"), false);
    const int checksWide = col;
    row = 1;
    col = 0;
    list("cfgDateFormat", QStringLiteral("日期格式："), printing::fullDateFormats(), QStringLiteral("YYYY年MM月DD日"));
    QStringList money = context().lookups ? context().lookups->loadMoneyTypeList() : QStringList();
    if (!money.contains(QStringLiteral("人民币"))) money.prepend(QStringLiteral("人民币"));
    list("cfgMoneyType", QStringLiteral("外币币种:"), money, QStringLiteral("人民币"));
    place(new QLabel(QStringLiteral("汇率:"), box));
    rateEdit_ = new QLineEdit(kDefaultRate, box);
    rateEdit_->setObjectName(QStringLiteral("edtHuiLv"));
    rateEdit_->setToolTip(QStringLiteral("汇率格式(如: 100:670)"));
    rateEdit_->setMaxLength(40);
    rateEdit_->setFixedWidth(110);
    place(rateEdit_);
    auto* notice = new QLabel(
        QStringLiteral("提醒：本软件仅用于替代手写票据工作;若用于打印国地税发票,请先咨询当地税局规定;禁止用于非法目的,违者责任自负。"),
        box);
    notice->setObjectName(QStringLiteral("lbNotice"));
    notice->setWordWrap(true);
    QFont f = notice->font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
    notice->setFont(f);
    g->addWidget(notice, 2, 0, 1, std::max(col, checksWide));
    bar->addWidget(box);
}

QString ExportInvoiceWindow::optionKey(const QString& controlName) const {
    if (controlName == QLatin1String("cfgMoneyType")) return QStringLiteral("cfgDefaultMoney");
    return controlName;
}

void ExportInvoiceWindow::customizeToolbar() {
    renameButton(QStringLiteral("btNew"), QStringLiteral("btNewCheck"), QStringLiteral("新建(&N)"));
    renameButton(QStringLiteral("btOpen"), QStringLiteral("btOpenCheck"), QStringLiteral("打开(&O)"));
    // This form saves, copies and prints one copy in its own way; it has no
    // repeated print and no contact to store.
    if (QToolButton* b = button(QStringLiteral("btSaveCheck"))) {
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] { btSaveCheckClick(); });
    }
    if (QToolButton* b = button(QStringLiteral("btSaveAs"))) {
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] { btSaveAsClick(); });
    }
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
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi", "zdWaiBiName", "zdWaiHJXX", "ZDWAIHJDX",
                           "zdRmbHJXX", "zdRmbHJDX", "zdFobWaiHJXX", "zdFobRmbHJXX"}) {
        edit(QLatin1String(nm))->setReadOnly(true);
        item(QLatin1String(nm))->installEventFilter(this);
    }
    for (const char* nm : {"zdWaiHJXX", "zdRmbHJXX", "zdFobWaiHJXX", "zdFobRmbHJXX"})
        edit(QLatin1String(nm))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setItemText(QStringLiteral("zdWaiBiName"), QStringLiteral("美元"));
    setItemText(QStringLiteral("zdExchRate"), kDefaultRate);
    for (const char* nm : {"zdXiaoHComp", "zdGouHComp"})
        qobject_cast<QComboBox*>(item(QLatin1String(nm)))->lineEdit()->setMaxLength(80);

    for (int i = 1; i <= kLines; ++i) {
        const int line = i;
        QLineEdit* amount = edit(QStringLiteral("zdAmount") + n(i));
        QLineEdit* price = edit(QStringLiteral("zdPrice") + n(i));
        QLineEdit* fob = edit(QStringLiteral("zdD2Price") + n(i));
        amount->setMaxLength(12);
        for (QLineEdit* e : {amount, price, fob, edit(QStringLiteral("zdSum") + n(i)), edit(QStringLiteral("zdOrdNo") + n(i))})
            if (e != edit(QStringLiteral("zdOrdNo") + n(i))) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit(QStringLiteral("zdSum") + n(i))->setReadOnly(true);
        connect(amount, &QLineEdit::editingFinished, this, [this, line, amount] {
            if (!isLoading && amount->isModified()) lineStep(line, amount);
            amount->setModified(false);
        });
        connect(price, &QLineEdit::editingFinished, this, [this, line, price] {
            if (!isLoading && price->isModified()) lineStep(line, price);
            price->setModified(false);
        });
        connect(fob, &QLineEdit::editingFinished, this, [this, line, fob] {
            if (!isLoading && fob->isModified()) fobStep(line);
            fob->setModified(false);
        });
    }

    // Every typed change makes the invoice unsaved.
    for (const char* nm : kTextItems) trackChanges(QLatin1String(nm));
    for (int i = 1; i <= kLines; ++i)
        for (const char* f : kLineItems) trackChanges(QLatin1String(f) + n(i));

    // Lists filled on first entry.
    for (const auto& l : kCommonLists) item(QLatin1String(l[0]))->installEventFilter(this);
    for (int i = 1; i <= kLines; ++i) {
        item(QStringLiteral("zdGoodName") + n(i))->installEventFilter(this);
        item(QStringLiteral("zdUnit") + n(i))->installEventFilter(this);
    }
    for (int i = 1; i <= 3; ++i) item(QStringLiteral("zdDef") + n(i))->installEventFilter(this);

    // Parties.
    auto* seller = qobject_cast<QComboBox*>(item(QStringLiteral("zdXiaoHComp")));
    auto* buyer = qobject_cast<QComboBox*>(item(QStringLiteral("zdGouHComp")));
    seller->installEventFilter(this);
    buyer->installEventFilter(this);
    buyer->lineEdit()->installEventFilter(this);
    connect(seller, &QComboBox::activated, this, [this, seller](int i) { companyChosen(true, seller->itemText(i)); });
    connect(buyer, &QComboBox::activated, this, [this, buyer](int i) { companyChosen(false, buyer->itemText(i)); });
    connect(buyer, &QComboBox::editTextChanged, this, [this](const QString& t) { buyerTextChanged(t); });

    auto* rate = qobject_cast<QComboBox*>(item(QStringLiteral("zdExchRate")));
    connect(rate->lineEdit(), &QLineEdit::editingFinished, this, [this, rate] {
        if (!isLoading && rate->lineEdit()->isModified()) recomputeTotals();
        rate->lineEdit()->setModified(false);
    });

    // Options.
    connect(optionList(QStringLiteral("cfgMoneyType")), &QComboBox::currentTextChanged, this,
            [this](const QString& name) { currencyChanged(name); });
    connect(rateEdit_, &QLineEdit::textEdited, this, [this](const QString& t) { rateTyped(t); });
    for (const char* nm : {"cfgJEDXWithMoneyName", "cfgRMBJEDXWithRMB", "cfgTotalJEWithSheep"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { recomputeTotals(); });
    connect(optionList(QStringLiteral("cfgDateFormat")), &QComboBox::currentTextChanged, this,
            [this] { fillDateItems(); });
    connect(option(QStringLiteral("cfgNoPrtDate")), &QCheckBox::toggled, this, [this] { applyDateVisibility(); });

    connect(this, &BillFormFrame::billSaved, this,
            [this](int id) { setWindowTitle(QStringLiteral("出口商品发票-单号：") + QString::number(id)); });
}

// ---------------------------------------------------------------- parties

void ExportInvoiceWindow::setReceiver(const contacts::TPerson& p) {
    setItemText(QStringLiteral("zdGouHComp"), p.Name);
    setItemText(QStringLiteral("zdGouHAddr"), p.Address);
    setItemText(QStringLiteral("zdGouHPhone"), p.Phone);
    setItemText(QStringLiteral("zdGouHAcct"), p.BankAcct);
    setItemText(QStringLiteral("zdGouHBank"), p.Bank);
}

void ExportInvoiceWindow::setSender(const contacts::TPerson& p) {
    setItemText(QStringLiteral("zdXiaoHComp"), p.Name);
    setItemText(QStringLiteral("zdXiaoHAddr"), p.Address);
    setItemText(QStringLiteral("zdXiaoHPhone"), p.Phone);
    setItemText(QStringLiteral("zdXiaoHAcct"), p.BankAcct);
    setItemText(QStringLiteral("zdXiaoHBank"), p.Bank);
}

QString ExportInvoiceWindow::counterPartyName() const { return itemText(QStringLiteral("zdGouHComp")); }

void ExportInvoiceWindow::companyChosen(bool seller, const QString& name) {
    if (!context().persons) return;
    if (const auto p = context().persons->fetchPersonByName(name)) seller ? setSender(*p) : setReceiver(*p);
}

void ExportInvoiceWindow::buyerTextChanged(const QString& text) {
    // A saved invoice reopens with its own buyer details, not the book's.
    if (isLoading || !context().persons) return;
    const QString name = text.trimmed();
    if (name.isEmpty()) return;
    const auto p = context().persons->fetchPersonByName(name);
    if (!p) return;
    setItemText(QStringLiteral("zdGouHAddr"), p->Address);
    setItemText(QStringLiteral("zdGouHAcct"), p->BankAcct);
    setItemText(QStringLiteral("zdGouHBank"), p->Bank);
    setItemText(QStringLiteral("zdGouHPhone"), p->Phone);
}

void ExportInvoiceWindow::fillListOnEntry(QComboBox* combo) {
    if (!combo || combo->count() > 0) return;
    const QString keep = combo->currentText();
    QStringList values;
    const QString name = combo->objectName();
    if (name.compare(QLatin1String("zdXiaoHComp"), Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOwnUnit);
    } else if (name.compare(QLatin1String("zdGouHComp"), Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOtherUnit);
    } else if (context().lookups && !combo->toolTip().isEmpty()) {
        const bool own = name.startsWith(QLatin1String("zdDef"), Qt::CaseInsensitive);
        values = context().lookups->loadDMListByName(combo->toolTip(),
                                                     own ? QString::number(currentTypeId) : QStringLiteral("0"));
    }
    values.removeDuplicates();
    const QSignalBlocker block(combo);
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
}

// ---------------------------------------------------------------- amounts

void ExportInvoiceWindow::lineStep(int line, QLineEdit* left) {
    const QString sumName = QStringLiteral("zdSum") + n(line);
    auto compute = [this, line] {
        return export_invoice::lineSum(itemText(QStringLiteral("zdAmount") + n(line)),
                                       itemText(QStringLiteral("zdPrice") + n(line)));
    };
    auto refuse = [&] {
        // The value just typed goes; the line is what the rest of it makes.
        if (left) {
            left->clear();
            left->setFocus();
        }
        const auto again = compute();
        setItemText(sumName, again.state == LineSum::State::Ok ? again.text : QString());
    };
    const auto r = compute();
    switch (r.state) {
        case LineSum::State::Empty:
            setItemText(sumName, QString());
            break;
        case LineSum::State::NotANumber:
            setItemText(sumName, QString());
            sink().inform(notANumberMessage(r.badText), kHint);
            break;
        case LineSum::State::OutOfRange:
            sink().inform(kRangeMessage, kRangeCaption);
            refuse();
            break;
        case LineSum::State::Ok:
            setItemText(sumName, r.text);
            if (recomputeTotals()) return;
            refuse();
            break;
    }
    recomputeTotals();
}

void ExportInvoiceWindow::fobStep(int line) {
    if (recomputeTotals()) return;
    QLineEdit* fob = edit(QStringLiteral("zdD2Price") + n(line));
    fob->clear();
    fob->setFocus();
    recomputeTotals();
}

ItemValues ExportInvoiceWindow::itemValues() const {
    ItemValues v;
    for (const char* nm : kTextItems) v.insert(QLatin1String(nm), itemText(QLatin1String(nm)));
    for (int i = 1; i <= kLines; ++i)
        for (const char* f : kLineItems) v.insert(QLatin1String(f) + n(i), itemText(QLatin1String(f) + n(i)));
    for (const char* nm : kTotalItems) v.insert(QLatin1String(nm), itemText(QLatin1String(nm)));
    return v;
}

void ExportInvoiceWindow::applyTotals(const Totals& t) {
    setItemText(QStringLiteral("zdWaiHJXX"), t.waiXX);
    setItemText(QStringLiteral("ZDWAIHJDX"), t.waiDX);
    setItemText(QStringLiteral("zdRmbHJXX"), t.rmbXX);
    setItemText(QStringLiteral("zdRmbHJDX"), t.rmbDX);
    setItemText(QStringLiteral("zdFobWaiHJXX"), t.fobWaiXX);
    setItemText(QStringLiteral("zdFobRmbHJXX"), t.fobRmbXX);
}

bool ExportInvoiceWindow::recomputeTotals() {
    if (inTotals_) return true;
    inTotals_ = true;
    QStringList sums, fobs;
    for (int i = 1; i <= kLines; ++i) {
        sums << itemText(QStringLiteral("zdSum") + n(i));
        fobs << itemText(QStringLiteral("zdD2Price") + n(i));
    }
    TotalOptions o;
    o.codeInFigures = option(QStringLiteral("cfgTotalJEWithSheep"))->isChecked();
    o.nameBeforeWords = option(QStringLiteral("cfgJEDXWithMoneyName"))->isChecked();
    o.rmbWordsPrefix = option(QStringLiteral("cfgRMBJEDXWithRMB"))->isChecked();
    // The rate as it is used, full-width colons replaced.
    const QString rateText = itemText(QStringLiteral("zdExchRate"));
    const Rate rate = parseRate(rateText);
    if (rate.cleaned != rateText) setItemText(QStringLiteral("zdExchRate"), rate.cleaned);
    const Totals t = computeTotals(sums, fobs, rate.cleaned, o, moneyCode_, moneyName_);
    bool ok = true;
    switch (t.error) {
        case Totals::Error::None:
            applyTotals(t);
            break;
        case Totals::Error::Rate:
            applyTotals(t);
            sink().inform(t.message, kHint);
            break;
        case Totals::Error::OutOfRange:
            sink().inform(t.message, kRangeCaption);
            ok = false;
            break;
        case Totals::Error::BadSum:
        case Totals::Error::BadFob: {
            sink().inform(t.message, kHint);
            QLineEdit* bad = edit((t.badIsFob ? QStringLiteral("zdD2Price") : QStringLiteral("zdSum")) + n(t.badLine));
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
    if (name != moneyName_) markUnsaved();  // the invoice keeps its currency
    moneyName_ = name.isEmpty() ? QStringLiteral("人民币") : name;
    moneyCode_ = context().lookups ? context().lookups->getMoneyCodeByName(moneyName_) : QString();
    setItemText(QStringLiteral("zdWaiBiName"), moneyName_);
    QString remembered = context().settings ? context().settings->getConfigByname(moneyName_).trimmed() : QString();
    if (remembered.isEmpty()) remembered = kDefaultRate;
    rateEdit_->setText(remembered);
    rateTyped(remembered);
    recomputeTotals();
}

void ExportInvoiceWindow::rateTyped(const QString& text) {
    const QString invoiceRate = itemText(QStringLiteral("zdExchRate"));
    const auto r = export_invoice::rateTyped(text, invoiceRate);
    if (r.barText != rateEdit_->text()) {
        const int pos = rateEdit_->cursorPosition();
        rateEdit_->setText(r.barText);
        rateEdit_->setCursorPosition(std::min<int>(pos, int(r.barText.size())));
    }
    if (!r.takeIt) return;
    setItemText(QStringLiteral("zdExchRate"), r.barText);
    if (!recomputeTotals()) {
        // A rate that would take a total out of range is not taken.
        setItemText(QStringLiteral("zdExchRate"), invoiceRate);
        recomputeTotals();
    }
}

void ExportInvoiceWindow::rememberRate() {
    if (!context().settings || !rateEdit_->text().contains(u':')) return;
    context().settings->setConfigByname(moneyName_, rateEdit_->text());
}

// ---------------------------------------------------------------- dates

void ExportInvoiceWindow::fillDateItems() {
    const QDate d = SelDate()->date();
    setItemText(QStringLiteral("zdNian"), printing::yearItemText(d.year(), false));
    setItemText(QStringLiteral("zdYue"), printing::twoDigitItemText(d.month()));
    setItemText(QStringLiteral("zdRi"), printing::twoDigitItemText(d.day()));
    QComboBox* fmt = optionList(QStringLiteral("cfgDateFormat"));
    setItemText(QStringLiteral("zdNianYueRi"),
                printing::fullDateText(QDateTime(d, QTime::currentTime()),
                                       fmt ? fmt->currentText() : printing::defaultFullDateFormat()));
}

void ExportInvoiceWindow::applyDateVisibility() {
    const bool hide = option(QStringLiteral("cfgNoPrtDate"))->isChecked();
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi", "SelDate"}) {
        if (!hide) templates::ui::setFormCtlPositionFromIni(QLatin1String(nm), layoutCache(), this);
        else if (QWidget* w = item(QLatin1String(nm))) w->hide();
    }
    if (!hide) fillDateItems();
}

// ---------------------------------------------------------------- frame hooks

void ExportInvoiceWindow::afterOptionsLoaded() {
    const QString money = optionValue(QStringLiteral("cfgDefaultMoney"));
    QComboBox* list = optionList(QStringLiteral("cfgMoneyType"));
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
        const auto r = export_invoice::lineSum(itemText(QStringLiteral("zdAmount") + n(i)),
                                               itemText(QStringLiteral("zdPrice") + n(i)));
        setItemText(QStringLiteral("zdSum") + n(i), r.state == LineSum::State::Ok ? r.text : QString());
    }
    recomputeTotals();
}

void ExportInvoiceWindow::clearBillValues() {
    for (const char* nm : {"zdGouHComp", "zdGouHPhone", "zdGouHAddr", "zdGouHBank", "zdGouHAcct", "zdRemark"})
        setItemText(QLatin1String(nm), QString());
    // The goods lines stay for the next buyer; the totals are theirs again.
    recomputeTotals();
}

bool ExportInvoiceWindow::savePreconditions() {
    if (itemText(QStringLiteral("zdGouHComp")).trimmed().isEmpty()) {
        sink().inform(QStringLiteral("购货单位不能为空"), kHint);
        return false;
    }
    if (itemText(QStringLiteral("zdWaiHJXX")).trimmed().isEmpty()) {
        sink().inform(QStringLiteral("购货及金额项目必须填写才能保存~"), kHint);
        return false;
    }
    return true;
}

bool ExportInvoiceWindow::btSaveCheckClick() {
    QToolButton* b = button(QStringLiteral("btSaveCheck"));
    b->setEnabled(false);
    // Saving is never refused for being unchanged; a used invoice from the
    // history is asked about and saved as a new one.
    if (!isHistory) isSaved = false;
    const bool ok = save();
    b->setEnabled(true);
    if (ok) button(QStringLiteral("btSaveAs"))->setEnabled(true);
    showSaveMessage = true;
    return ok;
}

void ExportInvoiceWindow::btSaveAsClick() {
    if (billId == -1) {
        if (showSaveMessage) sink().inform(QStringLiteral("  未保存单据不需要复制！   "), kHint);
        return;
    }
    isHistory = false;
    billId = -1;
    isSaved = false;
    setWindowTitle(QStringLiteral("出口商品发票-") + currentTemplateName() + QStringLiteral(" ID=") + QString::number(billId));
    if (showSaveMessage) sink().inform(QStringLiteral("单据复制成功！"), kHint);
    button(QStringLiteral("btSaveAs"))->setEnabled(false);
}

bool ExportInvoiceWindow::savedItem(const QString& itemName) const {
    // What writeColumns stores; sums, totals and date items derive from it.
    static const QSet<QString> saved = [] {
        QSet<QString> s;
        for (const char* nm : kTextItems) s.insert(QString::fromLatin1(nm).toLower());
        s.remove(QStringLiteral("zdjedx"));
        s.remove(QStringLiteral("zdjexx"));
        for (int i = 1; i <= kLines; ++i)
            for (const char* f : kLineItems) s.insert((QLatin1String(f) + n(i)).toLower());
        return s;
    }();
    return saved.contains(itemName.toLower());
}

bool ExportInvoiceWindow::keyItemFilled() const { return !itemText(QStringLiteral("zdGouHComp")).trimmed().isEmpty(); }

void ExportInvoiceWindow::writeColumns(BillRow& row) {
    const BillRow mine = rowFromItems(itemValues(), moneyName_, moneyCode_, SelDate()->date());
    for (auto it = mine.begin(); it != mine.end(); ++it) row.insert(it.key(), it.value());
}

void ExportInvoiceWindow::readColumns(const BillRow& row) {
    // The currency first: its remembered rate must not replace the invoice's own.
    QComboBox* list = optionList(QStringLiteral("cfgMoneyType"));
    const QString money = row.value(QStringLiteral("币种"));
    if (!money.isEmpty()) {
        const QSignalBlocker block(list);
        const int i = list->findText(money);
        if (i >= 0) list->setCurrentIndex(i);
    }
    currencyChanged(money.isEmpty() ? list->currentText() : money);
    const ItemValues items = itemsFromRow(row);
    for (auto it = items.begin(); it != items.end(); ++it) setItemText(it.key(), it.value());
    const QString rate = items.value(QStringLiteral("zdExchRate"));
    if (!rate.trimmed().isEmpty()) {
        const QSignalBlocker block(rateEdit_);
        rateEdit_->setText(rate);
    }
    // Sales amounts from quantity and price, then every total.
    for (int i = 1; i <= kLines; ++i) {
        const auto r = export_invoice::lineSum(items.value(QStringLiteral("zdAmount") + n(i)),
                                               items.value(QStringLiteral("zdPrice") + n(i)));
        if (r.state == LineSum::State::Ok) setItemText(QStringLiteral("zdSum") + n(i), r.text);
        else if (r.state == LineSum::State::Empty) setItemText(QStringLiteral("zdSum") + n(i), QString());
    }
    recomputeTotals();
}

bool ExportInvoiceWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && event->type() == QEvent::FocusIn) {
        if (auto* c = qobject_cast<QComboBox*>(w)) fillListOnEntry(c);
    }
    if (w && event->type() == QEvent::MouseButtonPress) {
        const QString name = w->objectName();
        if (name.compare(QLatin1String("ZDWAIHJDX"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("zdRmbHJDX"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("zdFobWaiHJXX"), Qt::CaseInsensitive) == 0 || w == bgImage())
            recomputeTotals();
    }
    if (w && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        auto* buyer = qobject_cast<QComboBox*>(item(QStringLiteral("zdGouHComp")));
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && buyer &&
            (w == buyer || w == buyer->lineEdit()) && context().persons) {
            const QString t = buyer->currentText().trimmed();
            auto p = context().persons->fetchPersonByName(t);
            if (!p) p = context().persons->fetchPersonByInputCode(t);
            if (p) setReceiver(*p);
        }
    }
    return BillFormFrame::eventFilter(watched, event);
}

}  // namespace bills::export_invoice::ui
