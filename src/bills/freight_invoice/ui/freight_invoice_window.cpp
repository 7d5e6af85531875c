#include "bills/freight_invoice/ui/freight_invoice_window.h"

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

#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "printing/amount_words.h"
#include "templates/ui/item_controls.h"

namespace bills::freight_invoice::ui {

using bills::ui::BillFormFrame;

namespace {

const QString kHint = QStringLiteral("提示");
const QString kPayeePlaceholder = QStringLiteral("单击我或红圈选择收款人...:)");

QString n(int i) { return QString::number(i); }

bool isLineItem(const QString& name, const char* prefix, int* line) {
    const QLatin1String p(prefix);
    if (!name.startsWith(p, Qt::CaseInsensitive) || name.size() != p.size() + 1 || !name.back().isDigit()) return false;
    const int l = name.back().digitValue();
    if (l < 1 || l > kLines) return false;
    *line = l;
    return true;
}

}  // namespace

FreightInvoiceWindow::FreightInvoiceWindow(bills::ui::BillContext context, QWidget* parent)
    : BillFormFrame(bills::BillKindInfo::freightInvoice(), std::move(context), parent) {
    buildFrame();
    wireItems();
    setMoneyName(optionList(QStringLiteral("cfgMoneyType"))->currentText());
}

std::vector<BillFormFrame::ItemDecl> FreightInvoiceWindow::itemDecls() const {
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    add(QStringLiteral("ZDINCOMP"), ItemKind::Combo, QStringLiteral("收款单位"));
    add(QStringLiteral("zdInShuiHao"), ItemKind::Edit, QStringLiteral("税号"));
    add(QStringLiteral("zdInBank"), ItemKind::Edit, QStringLiteral("收款人开户银行"));
    add(QStringLiteral("zdInBankAcct"), ItemKind::Edit, QStringLiteral("收款人开户行账号"));
    add(QStringLiteral("zdGKMC"), ItemKind::Combo, QStringLiteral("付款单位"));
    add(QStringLiteral("zdGKShuiHao"), ItemKind::Edit, QStringLiteral("税号"));
    add(QStringLiteral("zdFPDM"), ItemKind::Combo);
    add(QStringLiteral("zdPJBH"), ItemKind::Combo);
    add(QStringLiteral("KPRen"), ItemKind::Combo, QStringLiteral("开票人"));
    add(QStringLiteral("SKRen"), ItemKind::Combo, QStringLiteral("收款人"));
    for (int i = 1; i <= kLines; ++i) {
        add(QStringLiteral("zdSFNR") + n(i), ItemKind::Combo, QStringLiteral("收费内容"));
        add(QStringLiteral("zdHuoHao") + n(i));
        add(QStringLiteral("zdGuiGe") + n(i));
        add(QStringLiteral("zdDW") + n(i), ItemKind::Combo, QStringLiteral("计量单位"));
        add(QStringLiteral("zdSL") + n(i));
        add(QStringLiteral("zdDJ") + n(i));
        add(QStringLiteral("zdJEXX") + n(i));
        add(QStringLiteral("zdJE") + n(i), ItemKind::Edit, i == 1 ? QStringLiteral("点击输入") : QString());
    }
    for (const QString& u : printing::moneyBoxNames()) add(QStringLiteral("zddx") + u);
    add(QStringLiteral("zdHJJEXX"));
    add(QStringLiteral("zdHJJE"));
    add(QStringLiteral("zdJEDX"));
    add(QStringLiteral("inputJEXX"), ItemKind::Edit, QStringLiteral("金额大写(只需输入小写,回车自动转换大写),"));
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi"}) add(QLatin1String(nm));
    add(QStringLiteral("zdRemark"), ItemKind::Memo, QStringLiteral("备注"));
    for (int i = 1; i <= 10; ++i) add(QStringLiteral("zdDef") + n(i), ItemKind::Edit, QStringLiteral("自定义") + n(i));
    for (int i = 1; i <= 32; ++i) add(QStringLiteral("lb_") + n(i), ItemKind::Label);
    const char* labels[][2] = {{"lbHuoHao", "货号"}, {"lbGoodName", "品名"}, {"lbUnit", "单位"}, {"lbAmount", "数量"},
                               {"lbGuiGe", "规格"},   {"lbPrice", "单价"},   {"lbJE", "金额"}};
    for (const auto& l : labels) add(QLatin1String(l[0]), ItemKind::Label, QString::fromUtf8(l[1]));
    return s;
}

QCheckBox* FreightInvoiceWindow::option(const QString& name) const { return shortbar()->findChild<QCheckBox*>(name); }

QComboBox* FreightInvoiceWindow::optionList(const QString& name) const {
    return shortbar()->findChild<QComboBox*>(name);
}

QLineEdit* FreightInvoiceWindow::edit(const QString& name) const { return qobject_cast<QLineEdit*>(item(name)); }

void FreightInvoiceWindow::buildOptions(QHBoxLayout* bar) {
    auto* box = new QWidget(shortbar());
    auto* g = new QGridLayout(box);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(1);
    int col = 0, row = 0;
    auto place = [&](QWidget* w) {
        g->addWidget(w, row, col++);
        if (col >= 8) {
            col = 0;
            ++row;
        }
    };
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
    check("cfgWantPrintRQ", QStringLiteral("打日期"), true);
    QStringList money = context().lookups ? context().lookups->loadMoneyTypeList() : QStringList();
    if (!money.contains(QStringLiteral("人民币"))) money.prepend(QStringLiteral("人民币"));
    list("cfgMoneyType", QStringLiteral("币种："), money, QStringLiteral("人民币"));
    list("cfgJEDXFormat", QStringLiteral("大写格式："),
         {QStringLiteral("       00.00 十位发票"), QStringLiteral("      000.00 百位发票"),
          QStringLiteral("     0000.00 千位发票"), QStringLiteral("    00000.00 万位发票"),
          QStringLiteral("   000000.00 十万位发票"), QStringLiteral("  0000000.00 百万位发票"),
          QStringLiteral(" 00000000.00 千万位发票"), QStringLiteral("000000000.00 亿位发票")},
         QStringLiteral("     0000.00 千位发票"));
    list("cfgDateFormat", QStringLiteral("日期格式："), printing::fullDateFormats(), QStringLiteral("YYYY年MM月DD日"));
    check("cfg2YearChar", QStringLiteral("两位年"), false);
    check("cfgJEDXRMBChecked", QStringLiteral("大写带\"人民币\""), false);
    check("cfgJEDXFormatNoStandard", QStringLiteral("非标准大写"), false);
    check("cfgJEDXYuan", QStringLiteral("大写圆"), false);
    check("cfgTotalJEWithSheep", QStringLiteral("合计￥"), true);
    check("cfgHJJENeedQianFF", QStringLiteral("合计千分符"), true);
    check("cfgHJJEXXWithYuan", QStringLiteral("总计小写带元"), false);
    check("cfgJENeedSheep", QStringLiteral("小计￥"), false);
    check("cfgJEXXNeedQianFF", QStringLiteral("小计千分符"), false);
    auto* notice = new QLabel(
        QStringLiteral("警告：本软件仅用于替代手写和Excel套打票据工作;若用于打印国地税发票,请先咨询当地税局规定;"
                       "禁止用于打印联网发票等非法目的,违者责任自负。"),
        box);
    notice->setObjectName(QStringLiteral("lbNotice"));
    notice->setWordWrap(true);
    QFont f = notice->font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
    notice->setFont(f);
    g->addWidget(notice, row + 1, 0, 1, 8);
    bar->addWidget(box);
}

QString FreightInvoiceWindow::optionKey(const QString& controlName) const {
    if (controlName == QLatin1String("cfgMoneyType")) return QStringLiteral("cfgDefaultMoney");
    return controlName;
}

void FreightInvoiceWindow::wireItems() {
    for (const char* nm : {"lbHuoHao", "lbGoodName", "lbUnit", "lbAmount", "lbGuiGe", "lbPrice", "lbJE"})
        if (auto* l = qobject_cast<QLabel*>(item(QLatin1String(nm)))) l->setText(l->toolTip());
    for (int i = 1; i <= kLines; ++i) {
        const int line = i;
        connect(edit(QStringLiteral("zdSL") + n(i)), &QLineEdit::textEdited, this,
                [this, line] { lineQuantityPriceStep(line); });
        connect(edit(QStringLiteral("zdDJ") + n(i)), &QLineEdit::editingFinished, this, [this, line] {
            if (!isLoading) lineQuantityPriceStep(line);
        });
        QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(i));
        connect(box, &QLineEdit::returnPressed, this, [this, line] {
            if (!isLoading && !inLineStep_) lineAmountStep(line);
        });
        box->installEventFilter(this);
        // Any change of a line amount makes the invoice unsaved.
        connect(box, &QLineEdit::textChanged, this, [this] { markUnsaved(); });
        QLineEdit* je = edit(QStringLiteral("zdJE") + n(i));
        je->setReadOnly(true);
        je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        je->installEventFilter(this);
        edit(QStringLiteral("zdDJ") + n(i))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit(QStringLiteral("zdSL") + n(i))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item(QStringLiteral("zdSFNR") + n(i))->installEventFilter(this);
        item(QStringLiteral("zdDW") + n(i))->installEventFilter(this);
    }
    edit(QStringLiteral("zdHJJE"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (const QString& u : printing::moneyBoxNames()) {
        QLineEdit* e = edit(QStringLiteral("zddx") + u);
        e->setAlignment(Qt::AlignCenter);
        e->setReadOnly(true);
    }
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi"}) edit(QLatin1String(nm))->setReadOnly(true);
    for (const char* nm : {"zdHJJE", "zdJEDX"}) {
        QLineEdit* e = edit(QLatin1String(nm));
        e->setReadOnly(true);
        e->installEventFilter(this);
    }
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    input->installEventFilter(this);
    connect(input, &QLineEdit::editingFinished, this, [this] { finishTotalEntry(); });

    // Only these mark the invoice unsaved; the line amounts do so above.
    trackChanges(QStringLiteral("zdGKShuiHao"));
    for (int i = 1; i <= 10; ++i) {
        trackChanges(QStringLiteral("zdDef") + n(i));
        item(QStringLiteral("zdDef") + n(i))->installEventFilter(this);
    }

    for (const char* nm : {"ZDINCOMP", "zdGKMC", "KPRen", "SKRen"}) item(QLatin1String(nm))->installEventFilter(this);

    fetchCode_ = new QComboBox(panelImgBg());
    fetchCode_->setObjectName(QStringLiteral("cbFetchCode"));
    fetchCode_->setEditable(true);
    fetchCode_->setInsertPolicy(QComboBox::NoInsert);
    fetchCode_->setToolTip(QStringLiteral("[系统管理]-[基础资料管理]  添加预置列表"));
    fetchCode_->installEventFilter(this);
    fetchCode_->lineEdit()->installEventFilter(this);
    fetchCode_->hide();

    // Options.
    connect(optionList(QStringLiteral("cfgMoneyType")), &QComboBox::currentTextChanged, this,
            [this](const QString& name) {
                if (name != moneyName_) {
                    setMoneyName(name);
                    markUnsaved();  // the invoice keeps its currency
                }
                rerunAmounts(true);
            });
    for (const char* nm : {"cfgJEDXRMBChecked", "cfgJEDXFormatNoStandard", "cfgJEDXYuan", "cfgTotalJEWithSheep",
                           "cfgHJJENeedQianFF", "cfgHJJEXXWithYuan"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { rerunAmounts(false); });
    for (const char* nm : {"cfgJENeedSheep", "cfgJEXXNeedQianFF"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { rerunAmounts(true); });
    connect(optionList(QStringLiteral("cfgDateFormat")), &QComboBox::currentTextChanged, this,
            [this] { fillDateItems(); });
    connect(option(QStringLiteral("cfg2YearChar")), &QCheckBox::toggled, this, [this] { fillDateItems(); });
    connect(option(QStringLiteral("cfgWantPrintRQ")), &QCheckBox::toggled, this, [this] { applyDateVisibility(); });

    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpHKR"))) z->setToolTip(QStringLiteral("点击选取收款单位"));
    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpSKR"))) z->setToolTip(QStringLiteral("点击选取付款单位"));
}

// ---------------------------------------------------------------- parties

void FreightInvoiceWindow::setReceiver(const contacts::TPerson& p) {
    setItemText(QStringLiteral("ZDINCOMP"), p.Name);
    setItemText(QStringLiteral("zdInShuiHao"), p.Identity);
    setItemText(QStringLiteral("zdInBank"), p.Bank);
    setItemText(QStringLiteral("zdInBankAcct"), p.BankAcct);
}

void FreightInvoiceWindow::setSender(const contacts::TPerson& p) { setItemText(QStringLiteral("zdGKMC"), p.Name); }

// "存收款人" stores the payee, with no unit type.
QString FreightInvoiceWindow::counterPartyName() const {
    const QString name = itemText(QStringLiteral("ZDINCOMP"));
    return name == kPayeePlaceholder ? QString() : name;
}

void FreightInvoiceWindow::fillCounterPartyForSave(contacts::TPerson& p) const {
    p.UnitType.clear();
    p.Group.clear();
}

void FreightInvoiceWindow::fillListOnEntry(QComboBox* combo) {
    if (!combo || combo->count() > 0) return;
    const QString keep = combo->currentText();
    QStringList values;
    const QString name = combo->objectName();
    if (name.compare(QLatin1String("ZDINCOMP"), Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOwnUnit);
    } else if (name.compare(QLatin1String("zdGKMC"), Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOtherUnit);
    } else if (context().lookups && !combo->toolTip().isEmpty()) {
        const bool own = name.compare(QLatin1String("KPRen"), Qt::CaseInsensitive) == 0 ||
                         name.compare(QLatin1String("SKRen"), Qt::CaseInsensitive) == 0;
        if (own) values = context().lookups->loadDMListByName(combo->toolTip(), QString::number(currentTypeId));
        if (values.isEmpty()) values = context().lookups->loadDMListByName(combo->toolTip(), QStringLiteral("0"));
    }
    values.removeDuplicates();
    const QSignalBlocker block(combo);
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
}

// ---------------------------------------------------------------- free items

void FreightInvoiceWindow::beginFreeItem(int i) {
    QWidget* target = item(QStringLiteral("zdDef") + n(i));
    if (!target || target->isHidden()) return;
    markUnsaved();
    freeItem_ = target->objectName();
    fetchCode_->setGeometry(target->geometry());
    const QSignalBlocker block(fetchCode_);
    fetchCode_->clear();
    QStringList values;
    if (context().lookups) {
        values = context().lookups->loadDMListByName(target->toolTip(), QString::number(currentTypeId));
        if (values.isEmpty()) values = context().lookups->loadDMListByName(target->toolTip(), QStringLiteral("0"));
    }
    fetchCode_->addItems(values);
    fetchCode_->setCurrentIndex(-1);
    fetchCode_->setEditText(itemText(freeItem_));
    fetchCode_->show();
    fetchCode_->raise();
    fetchCode_->setFocus();
}

void FreightInvoiceWindow::finishFreeItem() {
    if (freeItem_.isEmpty()) return;
    setItemText(freeItem_, fetchCode_->currentText());
    freeItem_.clear();
    fetchCode_->hide();
}

// ---------------------------------------------------------------- currency

void FreightInvoiceWindow::setMoneyName(const QString& name) {
    moneyName_ = name.isEmpty() ? QStringLiteral("人民币") : name;
    moneyCodeCached_ = false;
    moneyCode_.clear();
    QComboBox* list = optionList(QStringLiteral("cfgMoneyType"));
    const int i = list->findText(moneyName_);
    if (i >= 0 && list->currentIndex() != i) {
        const QSignalBlocker block(list);
        list->setCurrentIndex(i);
    }
}

QString FreightInvoiceWindow::getMoneyCode() {
    if (!moneyCodeCached_) {
        moneyCode_ = context().lookups ? context().lookups->getMoneyCodeByName(moneyName_) : QString();
        moneyCodeCached_ = true;
    }
    return moneyCode_;
}

// ---------------------------------------------------------------- amounts

void FreightInvoiceWindow::writeCapitalBoxes(const std::array<QString, 11>& boxes) {
    const auto& names = printing::moneyBoxNames();
    for (int i = 0; i < 11; ++i) setItemText(QStringLiteral("zddx") + names[i], boxes[i]);
}

void FreightInvoiceWindow::lineQuantityPriceStep(int line) {
    if (isLoading) return;
    QLineEdit* sl = edit(QStringLiteral("zdSL") + n(line));
    QLineEdit* dj = edit(QStringLiteral("zdDJ") + n(line));
    const auto amount = freight_invoice::lineAmount(sl->text(), dj->text());
    if (!amount) {
        sink().inform(kBadLineMessage, kHint);
        sl->clear();
        dj->clear();
        sl->setFocus();
        return;
    }
    edit(QStringLiteral("zdJEXX") + n(line))->setText(*amount);
    lineAmountStep(line);
}

void FreightInvoiceWindow::refuseLine(int line, const QString& message) {
    // The line loses the amount; the total is the other lines' again.
    QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(line));
    box->clear();
    box->hide();
    setItemText(QStringLiteral("zdJE") + n(line), QString());
    sink().inform(message, kAmountCaption);
    lastTotalValid_ = false;
    const auto sum = SumAllJE();
    setJEXX(centsText(sum.value_or(0), false));
}

void FreightInvoiceWindow::lineAmountStep(int line) {
    inLineStep_ = true;
    QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(line));
    const QString text = box->text().trimmed();
    if (box->text() != text) box->setText(text);
    Cents value = 0;
    if (!text.isEmpty()) {
        const auto v = parseCents(text);
        if (!v) {
            refuseLine(line, kBadAmountMessage);
            inLineStep_ = false;
            return;
        }
        value = *v;
    }
    const auto sum = SumAllJE();
    if (sum && (*sum >= kTotalLimitCents || *sum < 0)) {
        refuseLine(line, kRangeMessage);
        inLineStep_ = false;
        return;
    }
    const QString je = QStringLiteral("zdJE") + n(line);
    if (!text.isEmpty())
        setItemText(je, lineText(value, option(QStringLiteral("cfgJEXXNeedQianFF"))->isChecked(),
                                 option(QStringLiteral("cfgJENeedSheep"))->isChecked(), getMoneyCode()));
    else
        setItemText(je, QString());
    if (isZeroLineText(itemText(je)) && itemText(QStringLiteral("zdSFNR") + n(line)).isEmpty()) setItemText(je, QString());
    box->hide();
    setJEXX(centsText(sum.value_or(0), false));
    inLineStep_ = false;
}

std::optional<Cents> FreightInvoiceWindow::SumAllJE() {
    Cents total = 0;
    // Every line counts, whether or not the template shows it.
    for (int i = 1; i <= kLines; ++i) {
        const QString t = itemText(QStringLiteral("zdJEXX") + n(i)).trimmed();
        if (t.isEmpty()) continue;
        const auto v = parseCents(t);
        if (!v) {
            sink().error(QStringLiteral("金额汇总合计失败-") + t, QStringLiteral("错误"));
            return std::nullopt;
        }
        total += *v;
    }
    return total;
}

void FreightInvoiceWindow::setJEXX(const QString& totalText) {
    if (lastTotalValid_ && totalText == lastTotalText_) return;
    lastTotalText_ = totalText;
    lastTotalValid_ = true;
    Cents value = 0;
    switch (checkTotal(totalText, &value)) {
        case TotalCheck::OutOfRange:
            sink().inform(kRangeMessage, kAmountCaption);
            return;
        case TotalCheck::NotANumber:
            sink().inform(kNotNumberMessage, kAmountCaption);
            return;
        case TotalCheck::Ok:
            break;
    }
    TotalOptions o;
    o.totalWithCode = option(QStringLiteral("cfgTotalJEWithSheep"))->isChecked();
    o.totalThousands = option(QStringLiteral("cfgHJJENeedQianFF"))->isChecked();
    o.totalWithYuan = option(QStringLiteral("cfgHJJEXXWithYuan"))->isChecked();
    o.rmbPrefix = option(QStringLiteral("cfgJEDXRMBChecked"))->isChecked();
    o.nonStandard = option(QStringLiteral("cfgJEDXFormatNoStandard"))->isChecked();
    o.yuanAsCircle = option(QStringLiteral("cfgJEDXYuan"))->isChecked();
    const TotalTexts t = totalTexts(value, o, getMoneyCode(), moneyName_);
    if (value == 0) setItemText(QStringLiteral("inputJEXX"), QString());
    setItemText(QStringLiteral("zdHJJEXX"), t.figures);
    setItemText(QStringLiteral("zdHJJE"), t.printed);
    writeCapitalBoxes(t.boxes);
    setItemText(QStringLiteral("zdJEDX"), t.capitals);
}

void FreightInvoiceWindow::rerunAmounts(bool lines) {
    if (lines)
        for (int i = 1; i <= kLines; ++i)
            if (!itemText(QStringLiteral("zdJEXX") + n(i)).trimmed().isEmpty()) lineAmountStep(i);
    lastTotalValid_ = false;
    setJEXX(itemText(QStringLiteral("zdHJJEXX")));
}

void FreightInvoiceWindow::beginLineAmountEntry(int line) {
    QLineEdit* je = edit(QStringLiteral("zdJE") + n(line));
    QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(line));
    box->setGeometry(je->geometry());
    box->show();
    box->raise();
    box->setFocus();
}

bool FreightInvoiceWindow::beginTotalEntry(const QString& entered) {
    const bool jeHidden = !itemVisible(QStringLiteral("zdJE1")) && !itemVisible(QStringLiteral("zdDJ1"));
    const bool allowed = entered == QLatin1String("zdHJJE") ? jeHidden && !itemVisible(QStringLiteral("zdJEDX"))
                                                            : jeHidden;
    QLineEdit* target = edit(entered);
    if (!allowed) {
        target->setReadOnly(true);
        target->setToolTip(entered == QLatin1String("zdHJJE")
                               ? QStringLiteral("汇总无需输入,只需输入项目金额，自动汇总!")
                               : QStringLiteral("大写无需输入,只需输入项目单价金额，自动汇总!"));
        return false;
    }
    target->setToolTip(QStringLiteral("点击输入小写金额，回车自动变大写!"));
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    input->setGeometry(target->geometry());
    input->show();
    input->raise();
    input->selectAll();
    input->setFocus();
    return true;
}

void FreightInvoiceWindow::finishTotalEntry() {
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    if (input->isHidden() && !isLoading) return;
    const QString cleaned = printing::normalizeNumberText(input->text());
    input->setText(cleaned);
    input->hide();
    lastTotalValid_ = false;
    setJEXX(cleaned);
}

void FreightInvoiceWindow::finishPendingEntry() {
    if (!edit(QStringLiteral("inputJEXX"))->isHidden()) finishTotalEntry();
}

// ---------------------------------------------------------------- dates

void FreightInvoiceWindow::fillDateItems() {
    const QDate d = SelDate()->date();
    const bool twoDigit = option(QStringLiteral("cfg2YearChar")) && option(QStringLiteral("cfg2YearChar"))->isChecked();
    setItemText(QStringLiteral("zdNian"), printing::yearItemText(d.year(), twoDigit));
    setItemText(QStringLiteral("zdYue"), printing::twoDigitItemText(d.month()));
    setItemText(QStringLiteral("zdRi"), printing::twoDigitItemText(d.day()));
    QComboBox* fmt = optionList(QStringLiteral("cfgDateFormat"));
    setItemText(QStringLiteral("zdNianYueRi"),
                printing::fullDateText(QDateTime(d, QTime::currentTime()),
                                       fmt ? fmt->currentText() : printing::defaultFullDateFormat()));
}

void FreightInvoiceWindow::applyDateVisibility() {
    const bool on = option(QStringLiteral("cfgWantPrintRQ"))->isChecked();
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi", "SelDate"}) {
        if (on) templates::ui::setFormCtlPositionFromIni(QLatin1String(nm), layoutCache(), this);
        else if (QWidget* w = item(QLatin1String(nm))) w->hide();
    }
    if (on) fillDateItems();
}

// ---------------------------------------------------------------- frame hooks

void FreightInvoiceWindow::afterOptionsLoaded() {
    const QString money = optionValue(QStringLiteral("cfgDefaultMoney"));
    setMoneyName(money.isEmpty() ? optionList(QStringLiteral("cfgMoneyType"))->currentText() : money);
    applyDateVisibility();
}

void FreightInvoiceWindow::afterTemplateLoaded() {
    for (int i = 1; i <= kLines; ++i)
        if (!itemText(QStringLiteral("zdJEXX") + n(i)).trimmed().isEmpty()) lineAmountStep(i);
    lastTotalValid_ = false;
    const auto sum = SumAllJE();
    setJEXX(centsText(sum.value_or(0), false));
    fillDateItems();
}

void FreightInvoiceWindow::clearBillValues() {
    for (int i = 1; i <= kLines; ++i) {
        for (const char* f : {"zdSFNR", "zdGuiGe", "zdHuoHao", "zdSL", "zdJE", "zdDJ", "zdJEXX"})
            setItemText(QLatin1String(f) + n(i), QString());
        if (auto* dw = qobject_cast<QComboBox*>(item(QStringLiteral("zdDW") + n(i)))) {
            dw->clear();
            dw->setEditText(QString());
        }
    }
    setItemText(QStringLiteral("zdRemark"), QString());
    // Every total, word and box goes: a new invoice prints none of the old amounts.
    lastTotalValid_ = false;
    setJEXX(QStringLiteral("0"));
    setItemText(QStringLiteral("zdJEDX"), QString());
    setItemText(QStringLiteral("zdHJJE"), QString());
    setItemText(QStringLiteral("zdHJJEXX"), QString());
    setItemText(QStringLiteral("inputJEXX"), QString());
    lastTotalValid_ = false;
}

bool FreightInvoiceWindow::savePreCheck() {
    if (itemVisible(QStringLiteral("zddxY")) && itemText(QStringLiteral("zddxY")).isEmpty()) {
        sink().inform(QStringLiteral("金额超过发票范围或者非法，拒绝保存~"), kHint);
        return false;
    }
    return true;
}

bool FreightInvoiceWindow::savePreconditions() {
    const QString t = printing::normalizeNumberText(itemText(QStringLiteral("zdHJJEXX")));
    const auto v = parseCents(t);
    if (t.isEmpty() || !v || *v == 0) {
        sink().inform(QStringLiteral("金额为空,不能保存！"), kHint);
        return false;
    }
    return true;
}

bool FreightInvoiceWindow::savedItem(const QString& itemName) const {
    // What writeColumns stores; line texts, boxes, words and dates derive from it.
    static const QSet<QString> saved = [] {
        QSet<QString> s;
        for (const char* nm : {"zdPJBH", "zdRemark", "zdFPDM", "zdGKMC", "zdGKShuiHao", "KPRen", "SKRen", "zdHJJEXX"})
            s.insert(QString::fromLatin1(nm).toLower());
        for (int i = 1; i <= kLines; ++i)
            for (const char* f : {"zdSFNR", "zdHuoHao", "zdGuiGe", "zdDW", "zdSL", "zdDJ", "zdJEXX"})
                s.insert((QLatin1String(f) + n(i)).toLower());
        for (int i = 1; i <= 10; ++i) s.insert(QStringLiteral("zddef") + n(i));
        return s;
    }();
    return saved.contains(itemName.toLower());
}

bool FreightInvoiceWindow::keyItemFilled() const {
    const auto v = parseCents(itemText(QStringLiteral("zdHJJEXX")));
    return v && *v != 0;
}

ItemValues FreightInvoiceWindow::itemValues() const {
    ItemValues v;
    for (const char* nm : {"zdFPDM", "zdGKMC", "zdGKShuiHao", "KPRen", "SKRen", "zdRemark", "zdHJJEXX", "zdPJBH"})
        v.insert(QLatin1String(nm), itemText(QLatin1String(nm)));
    for (int i = 1; i <= kLines; ++i)
        for (const char* f : {"zdSFNR", "zdHuoHao", "zdGuiGe", "zdDW", "zdSL", "zdDJ", "zdJEXX"})
            v.insert(QLatin1String(f) + n(i), itemText(QLatin1String(f) + n(i)));
    for (int i = 1; i <= 10; ++i) v.insert(QStringLiteral("zdDef") + n(i), itemText(QStringLiteral("zdDef") + n(i)));
    return v;
}

void FreightInvoiceWindow::writeColumns(BillRow& row) {
    std::array<bool, 10> visible{};
    for (int i = 1; i <= 10; ++i) visible[i - 1] = itemVisible(QStringLiteral("zdDef") + n(i));
    const BillRow mine = rowFromItems(itemValues(), optionList(QStringLiteral("cfgMoneyType"))->currentText(),
                                      SelDate()->date(), visible);
    for (auto it = mine.begin(); it != mine.end(); ++it) row.insert(it.key(), it.value());
}

void FreightInvoiceWindow::readColumns(const BillRow& row) {
    const ItemValues items = itemsFromRow(row);
    setMoneyName(row.value(QStringLiteral("币种")));
    for (auto it = items.begin(); it != items.end(); ++it)
        if (it.key() != QLatin1String("zdHJJEXX")) setItemText(it.key(), it.value());
    for (int i = 1; i <= kLines; ++i) lineAmountStep(i);
    edit(QStringLiteral("inputJEXX"))->setText(items.value(QStringLiteral("zdHJJEXX")));
    finishTotalEntry();
}

bool FreightInvoiceWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return BillFormFrame::eventFilter(watched, event);
    const QString name = w->objectName();
    int line = 0;
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress) {
        if (isLineItem(name, "zdJE", &line)) {
            beginLineAmountEntry(line);
            return event->type() == QEvent::MouseButtonPress;
        }
        if (name == QLatin1String("zdHJJE") || name == QLatin1String("zdJEDX")) {
            beginTotalEntry(name);
        } else if (name.startsWith(QLatin1String("zdDef"), Qt::CaseInsensitive) && event->type() == QEvent::FocusIn) {
            bool ok = false;
            const int i = name.mid(5).toInt(&ok);
            if (ok && i >= 1 && i <= 10) beginFreeItem(i);
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && c != fetchCode_ && event->type() == QEvent::FocusIn) {
            fillListOnEntry(c);
        }
    }
    if (event->type() == QEvent::FocusOut && !w->isHidden() && !isLoading) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (name == QLatin1String("inputJEXX")) finishTotalEntry();
            else if (isLineItem(name, "zdJEXX", &line) && !inLineStep_) lineAmountStep(line);
            else if ((w == fetchCode_ || w == fetchCode_->lineEdit()) && !fetchCode_->hasFocus() &&
                     !fetchCode_->lineEdit()->hasFocus())
                finishFreeItem();
        }
    }
    if (event->type() == QEvent::KeyPress && name == QLatin1String("inputJEXX")) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            finishTotalEntry();
            return true;
        }
        // Letters and blanks never belong in an amount; the minus sign does.
        const QString t = k->text();
        if (t.size() == 1) {
            const QChar c = t[0];
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ') return true;
        }
    }
    return BillFormFrame::eventFilter(watched, event);
}

}  // namespace bills::freight_invoice::ui
