#include "bills/receipts/ui/receipt_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QTableView>
#include <QHeaderView>
#include <QVBoxLayout>

#include "bills/receipts/goods_query.h"
#include "bills/receipts/receipt_logic.h"
#include "contacts/grid_list_model.h"
#include "contacts/ui/grid_helpers.h"
#include "store/database.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "templates/ui/item_controls.h"

namespace bills::receipts::ui {

using bills::ui::BillFormFrame;

namespace {

const QString kPlaceholder = QStringLiteral("单击我或红圈选择收款人...:)");
const QString kAmountCaption = QStringLiteral("金额输入");
const QStringList kUnits = {QStringLiteral("YY"), QStringLiteral("QW"), QStringLiteral("BW"),
                            QStringLiteral("SW"), QStringLiteral("WY"), QStringLiteral("QY"),
                            QStringLiteral("BY"), QStringLiteral("SY"), QStringLiteral("Y"),
                            QStringLiteral("J"),  QStringLiteral("F")};

QString n(int i) { return QString::number(i); }

}  // namespace

ReceiptWindow::ReceiptWindow(bills::ui::BillContext context, QWidget* parent)
    : BillFormFrame(bills::BillKindInfo::receipt(), std::move(context), parent) {
    buildFrame();
    wireItems();
    buildGoodsPanel();
    setMoneyName(optionList(QStringLiteral("cfgMoneyType"))->currentText());
}

ReceiptWindow::~ReceiptWindow() = default;

std::vector<BillFormFrame::ItemDecl> ReceiptWindow::itemDecls() const {
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    add(QStringLiteral("zdInComp"), ItemKind::Edit, QStringLiteral("收款单位"));
    for (const char* nm : {"zdInShuiHao", "zdInAddr", "zdInPhone", "zdInBank", "zdInBankAcct"})
        add(QLatin1String(nm));
    add(QStringLiteral("zdGKMC"), ItemKind::Combo);
    for (const char* nm : {"zdGKShuiHao", "zdGKAddr", "zdGKPhone"}) add(QLatin1String(nm));
    add(QStringLiteral("zdPJBH"), ItemKind::Combo);
    add(QStringLiteral("zdFPDM"), ItemKind::Combo);
    add(QStringLiteral("KPRen"), ItemKind::Combo, QStringLiteral("开票人"));
    add(QStringLiteral("SKRen"), ItemKind::Combo, QStringLiteral("收款人"));
    for (int i = 1; i <= 5; ++i) {
        add(QStringLiteral("zdSFNR") + n(i), ItemKind::Edit, QStringLiteral("双击鼠标选取"));
        add(QStringLiteral("zdHuoHao") + n(i));
        add(QStringLiteral("zdGuiGe") + n(i));
        add(QStringLiteral("zdDW") + n(i), ItemKind::Combo);
        add(QStringLiteral("zdSL") + n(i));
        add(QStringLiteral("zdDJ") + n(i));
        add(QStringLiteral("zdJE") + n(i));
        add(QStringLiteral("zdJEXX") + n(i));
    }
    for (int line = 1; line <= 6; ++line)
        for (const QString& u : kUnits) add(QStringLiteral("zd") + u + n(line));
    for (const QString& u : kUnits) add(QStringLiteral("zddx") + u);
    add(QStringLiteral("zdHJJEXX"));
    add(QStringLiteral("zdHJJE"));
    add(QStringLiteral("zdJEDX"));
    add(QStringLiteral("inputJEXX"));
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi"}) add(QLatin1String(nm));
    add(QStringLiteral("zdRemark"), ItemKind::Memo);
    for (int i = 1; i <= 10; ++i) add(QStringLiteral("zdDef") + n(i), ItemKind::Edit, QStringLiteral("自定义") + n(i));
    add(QStringLiteral("zdCodeAuto"), ItemKind::Edit, QStringLiteral("验证码"));
    for (int i = 1; i <= 3; ++i) add(QStringLiteral("cgDef") + n(i));
    add(QStringLiteral("cgGKMC"));
    add(QStringLiteral("cgSKRen"));
    for (int i = 1; i <= 5; ++i) add(QStringLiteral("cgJE") + n(i));
    add(QStringLiteral("cgHJJE"));
    add(QStringLiteral("cgNianYueRi"));
    const char* labels[][2] = {{"lbHuoHao", "货号"}, {"lbGoodName", "品名"}, {"lbUnit", "单位"},
                               {"lbAmount", "数量"}, {"lbGuiGe", "规格"},   {"lbPrice", "单价"},
                               {"lbJE", "金额"}};
    for (const auto& l : labels) add(QLatin1String(l[0]), ItemKind::Label, QString::fromUtf8(l[1]));
    for (int i = 1; i <= 10; ++i) add(QStringLiteral("zdLine") + n(i), ItemKind::Line);
    return s;
}

QCheckBox* ReceiptWindow::option(const QString& name) const { return shortbar()->findChild<QCheckBox*>(name); }

QComboBox* ReceiptWindow::optionList(const QString& name) const {
    return shortbar()->findChild<QComboBox*>(name);
}

QLineEdit* ReceiptWindow::edit(const QString& name) const { return qobject_cast<QLineEdit*>(item(name)); }

void ReceiptWindow::buildOptions(QHBoxLayout* bar) {
    auto* box = new QWidget(shortbar());
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(1);
    // Rows of related options, each as wide as its entries need: a shared
    // grid would squeeze the lists to the width of a tick box.
    QHBoxLayout* row = nullptr;
    auto newRow = [&] {
        if (row) row->addStretch(1);
        row = new QHBoxLayout;
        row->setSpacing(8);
        rows->addLayout(row);
    };
    auto check = [&](const char* name, const QString& caption, bool on) {
        auto* c = new QCheckBox(caption, box);
        c->setObjectName(QLatin1String(name));
        c->setChecked(on);
        row->addWidget(c);
        return c;
    };
    auto list = [&](const char* name, const QString& caption, const QStringList& items, const QString& def) {
        auto* l = new QLabel(caption, box);
        auto* c = new QComboBox(box);
        c->setObjectName(QLatin1String(name));
        c->addItems(items);
        const int i = c->findText(def);
        c->setCurrentIndex(i >= 0 ? i : 0);
        l->setBuddy(c);
        row->addWidget(l);
        row->addWidget(c);
        return c;
    };
    newRow();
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
    list("cfgDateFormat", QStringLiteral("日期格式："), printing::fullDateFormats(),
         QStringLiteral("YYYY年MM月DD日"));
    check("cfg2YearChar", QStringLiteral("两位年"), false);
    newRow();
    check("cfgJEDXRMBChecked", QStringLiteral("大写带\"人民币\""), false);
    check("cfgJEDXFormatNoStandard", QStringLiteral("非标准大写"), false);
    check("cfgJEDXYuan", QStringLiteral("大写圆"), false);
    check("cfgTotalJEWithSheep", QStringLiteral("合计￥"), true);
    check("cfgHJJENeedQianFF", QStringLiteral("合计千分符"), true);
    check("cfgHJJEXXWithYuan", QStringLiteral("总计小写带元"), false);
    check("cfgJENeedSheep", QStringLiteral("小计￥"), false);
    check("cfgJEXXNeedQianFF", QStringLiteral("小计千分符"), false);
    newRow();
    list("cfgCodeSeeds", QStringLiteral("验证码构成："),
         {QStringLiteral("0123456789"), QStringLiteral("0123456789ABCDEF"),
          QStringLiteral("0123456789+-*\\/<>"), QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
          QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-*\\/<>")},
         QStringLiteral("0123456789"));
    auto spin = [&](const char* name, const QString& caption, int low, int value) {
        auto* l = new QLabel(caption, box);
        auto* sp = new QSpinBox(box);
        sp->setObjectName(QLatin1String(name));
        sp->setRange(low, 64);
        sp->setValue(value);
        l->setBuddy(sp);
        row->addWidget(l);
        row->addWidget(sp);
    };
    spin("cfgCodeLen", QStringLiteral("验证码位数:"), 1, 20);
    spin("cfgCodeSpinWidth", QStringLiteral("分割位数:"), 0, 0);
    check("cfgAutoCodeBuild", QStringLiteral("验证码自动生成"), true);
    row->addStretch(1);
    auto* notice = new QLabel(
        QStringLiteral("声明警告：本软件仅用于替代手写和Excel打印票据工作；若用于打印国地税发票,请先咨询当地税局许可规定。"
                       "禁止用于非法目的,违者责任由软件使用者承担。"),
        box);
    notice->setObjectName(QStringLiteral("lbNotice"));
    notice->setWordWrap(true);
    QFont f = notice->font();
    f.setPointSizeF(std::max(6.0, f.pointSizeF() - 2));
    notice->setFont(f);
    rows->addWidget(notice);
    bar->addWidget(box, 1);
}

QString ReceiptWindow::optionKey(const QString& controlName) const {
    if (controlName == QLatin1String("cfgMoneyType")) return QStringLiteral("cfgDefaultMoney");
    return controlName;
}

void ReceiptWindow::wireItems() {
    // Column headings carry their caption, not only a hint.
    for (const char* nm : {"lbHuoHao", "lbGoodName", "lbUnit", "lbAmount", "lbGuiGe", "lbPrice", "lbJE"})
        if (auto* l = qobject_cast<QLabel*>(item(QLatin1String(nm)))) l->setText(l->toolTip());
    for (int i = 1; i <= 5; ++i) {
        const int line = i;
        connect(edit(QStringLiteral("zdSL") + n(i)), &QLineEdit::textEdited, this,
                [this, line] { lineQuantityPriceStep(line); });
        connect(edit(QStringLiteral("zdDJ") + n(i)), &QLineEdit::editingFinished, this, [this, line] {
            if (!isLoading) lineQuantityPriceStep(line);
        });
        QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(i));
        // Enter here; leaving the box (changed or not) in eventFilter.
        connect(box, &QLineEdit::returnPressed, this, [this, line] {
            if (!isLoading && !inLineStep_) lineAmountStep(line);
        });
        box->installEventFilter(this);
        connect(box, &QLineEdit::textEdited, this, [this] { markUnsaved(); });
        QLineEdit* je = edit(QStringLiteral("zdJE") + n(i));
        je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        je->installEventFilter(this);
        edit(QStringLiteral("zdDJ") + n(i))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        twin(QStringLiteral("zdJE") + n(i), QStringLiteral("cgJE") + n(i));
    }
    edit(QStringLiteral("zdHJJE"))->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int line = 1; line <= 6; ++line)
        for (const QString& u : kUnits) edit(QStringLiteral("zd") + u + n(line))->setAlignment(Qt::AlignCenter);
    for (const QString& u : kUnits) edit(QStringLiteral("zddx") + u)->setAlignment(Qt::AlignCenter);

    // The total in figures drives everything derived from it.
    connect(edit(QStringLiteral("zdHJJEXX")), &QLineEdit::textChanged, this, [this](const QString& t) {
        markUnsaved();
        setJEXX(t);
        bool ok = false;
        const double v = t.trimmed().toDouble(&ok);
        if (t.trimmed() == QLatin1String("0") || !(ok && v > 0)) {
            setItemText(QStringLiteral("zdJEDX"), QString());
            setItemText(QStringLiteral("zdHJJE"), QString());
        }
    });
    for (const char* nm : {"zdHJJE", "zdJEDX"}) {
        QLineEdit* e = edit(QLatin1String(nm));
        e->setReadOnly(true);
        e->installEventFilter(this);
    }
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    input->installEventFilter(this);
    connect(input, &QLineEdit::editingFinished, this, [this] { finishTotalEntry(); });

    twin(QStringLiteral("zdHJJE"), QStringLiteral("cgHJJE"));
    twin(QStringLiteral("zdNianYueRi"), QStringLiteral("cgNianYueRi"));
    twin(QStringLiteral("zdGKMC"), QStringLiteral("cgGKMC"));
    twin(QStringLiteral("SKRen"), QStringLiteral("cgSKRen"));
    for (int i = 1; i <= 3; ++i) twin(QStringLiteral("zdDef") + n(i), QStringLiteral("cgDef") + n(i));

    // Edits whose change makes the bill unsaved.
    for (const char* nm : {"zdInComp", "zdInShuiHao", "zdInAddr", "zdInPhone", "zdInBank", "zdInBankAcct",
                           "zdGKMC", "zdGKShuiHao", "zdGKAddr", "zdGKPhone", "zdDef1", "zdDef2", "zdDef3",
                           "zdDef4", "zdDef5", "zdDef6", "zdDef7", "zdDef8", "zdDef9", "zdDef10"})
        trackChanges(QLatin1String(nm));

    // Lists filled when first entered.
    for (const char* nm : {"zdGKMC", "KPRen", "SKRen", "zdDW1"}) item(QLatin1String(nm))->installEventFilter(this);
    auto* customer = qobject_cast<QComboBox*>(item(QStringLiteral("zdGKMC")));
    connect(customer, &QComboBox::activated, this, [this, customer](int i) {
        if (!context().persons) return;
        if (const auto p = context().persons->fetchPersonByName(customer->itemText(i))) setCustomer(*p);
    });
    for (const char* nm : {"zdCodeAuto", "zdInBank", "zdInBankAcct"}) item(QLatin1String(nm))->installEventFilter(this);

    // Options.
    connect(optionList(QStringLiteral("cfgMoneyType")), &QComboBox::currentTextChanged, this,
            [this](const QString& name) {
                setMoneyName(name);
                markUnsaved();  // the bill keeps its currency
                rerunAmounts(true);
            });
    for (const char* nm : {"cfgJEDXFormat"})
        connect(optionList(QLatin1String(nm)), &QComboBox::currentTextChanged, this, [this] { rerunAmounts(false); });
    for (const char* nm : {"cfgJEDXRMBChecked", "cfgJEDXFormatNoStandard", "cfgJEDXYuan", "cfgTotalJEWithSheep",
                           "cfgHJJENeedQianFF", "cfgHJJEXXWithYuan"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { rerunAmounts(false); });
    for (const char* nm : {"cfgJENeedSheep", "cfgJEXXNeedQianFF"})
        connect(option(QLatin1String(nm)), &QCheckBox::toggled, this, [this] { rerunAmounts(true); });
    connect(optionList(QStringLiteral("cfgDateFormat")), &QComboBox::currentTextChanged, this,
            [this] { fillDateItems(); });
    connect(option(QStringLiteral("cfg2YearChar")), &QCheckBox::toggled, this, [this] { fillDateItems(); });
    connect(option(QStringLiteral("cfgWantPrintRQ")), &QCheckBox::toggled, this, [this] { applyDateVisibility(); });
    connect(optionList(QStringLiteral("cfgCodeSeeds")), &QComboBox::currentTextChanged, this,
            [this] { newVerificationCode(); });
    for (const char* nm : {"cfgCodeLen", "cfgCodeSpinWidth"})
        connect(shortbar()->findChild<QSpinBox*>(QLatin1String(nm)), &QSpinBox::valueChanged, this,
                [this] { newVerificationCode(); });
    connect(option(QStringLiteral("cfgAutoCodeBuild")), &QCheckBox::toggled, this, [this] { newVerificationCode(); });
}

// ---------------------------------------------------------------- currency

void ReceiptWindow::setMoneyName(const QString& name) {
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

QString ReceiptWindow::getMoneyCode() {
    if (!moneyCodeCached_) {
        setMoneyName(moneyName_);
        moneyCode_ = context().lookups ? context().lookups->getMoneyCodeByName(moneyName_) : QString();
        moneyCodeCached_ = true;
    }
    return moneyCode_;
}

// ---------------------------------------------------------------- amounts

void ReceiptWindow::writeBoxes(int line, const printing::MoneyGrid& grid) {
    const auto& names = printing::moneyBoxNames();
    for (int i = 0; i < 11; ++i) {
        setItemText(QStringLiteral("zd") + names[i] + n(line), grid.figures[i]);
        if (line == printing::kTotalLine) setItemText(QStringLiteral("zddx") + names[i], grid.capitals[i]);
    }
}

void ReceiptWindow::clearBoxes(int line) { writeBoxes(line, printing::MoneyGrid{}); }

void ReceiptWindow::lineQuantityPriceStep(int line) {
    if (isLoading) return;
    QLineEdit* sl = edit(QStringLiteral("zdSL") + n(line));
    QLineEdit* dj = edit(QStringLiteral("zdDJ") + n(line));
    const auto product = receipts::lineProduct(sl->text(), dj->text());
    if (!product.ok) {
        sink().inform(QStringLiteral("非法的数量或单价(必须是英文半角的数字和.)！"), QStringLiteral("提示"));
        sl->clear();
        dj->clear();
        sl->setFocus();
        return;
    }
    edit(QStringLiteral("zdJEXX") + n(line))->setText(receipts::plainDecimalText(product.amount));
    lineAmountStep(line);
}

void ReceiptWindow::lineAmountStep(int line) {
    inLineStep_ = true;
    QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(line));
    const QString text = box->text().trimmed();
    double value = 0;
    if (!text.isEmpty()) {
        bool ok = false;
        value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value)) {
            setItemText(QStringLiteral("zdJEDX"), QString());
            setItemText(QStringLiteral("zdJE") + n(line), QString());
            box->clear();
            box->hide();
            setItemText(QStringLiteral("zdHJJE"), QStringLiteral("错误,非法的数值或溢出！"));
            inLineStep_ = false;
            return;
        }
    }
    const QString code = getMoneyCode();
    if (!text.isEmpty())
        setItemText(QStringLiteral("zdJE") + n(line),
                    receipts::lineAmountText(value, option(QStringLiteral("cfgJEXXNeedQianFF"))->isChecked(),
                                             option(QStringLiteral("cfgJENeedSheep"))->isChecked(), code));
    else
        setItemText(QStringLiteral("zdJE") + n(line), QString());
    writeBoxes(line, printing::WriteToJEGrid(code, line, value, option(QStringLiteral("cfgJENeedSheep"))->isChecked()));
    setJEXX(receipts::plainDecimalText(SumAllJE()));
    if (receipts::isZeroAmountText(itemText(QStringLiteral("zdJE") + n(line))) &&
        itemText(QStringLiteral("zdSFNR") + n(line)).isEmpty())
        setItemText(QStringLiteral("zdJE") + n(line), QString());
    box->hide();
    inLineStep_ = false;
}

double ReceiptWindow::SumAllJE() {
    double sum = 0;
    for (int i = 1; i <= 5; ++i) {
        const QString t = itemText(QStringLiteral("zdJEXX") + n(i)).trimmed();
        if (t.isEmpty()) continue;
        if (!itemVisible(QStringLiteral("zdJE") + n(i)) && !itemVisible(QStringLiteral("zdY") + n(i))) continue;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok) {
            sink().error(QStringLiteral("金额汇总合计失败-") + t, QStringLiteral("错误"));
            return 0;
        }
        sum += v;
    }
    const auto limit = receipts::amountLimit(optionList(QStringLiteral("cfgJEDXFormat"))->currentText());
    // Compare in cents: 0.1 + 0.2 must not overflow a limit of 0.30.
    if (std::llround(sum * 100) > std::llround(limit.limit * 100)) {
        sink().inform(receipts::overflowMessage(sum, limit), QStringLiteral("提示"));
        return 0;
    }
    return sum;
}

void ReceiptWindow::setJEXX(const QString& totalText) {
    if (lastTotalValid_ && totalText == lastTotalText_) return;
    lastTotalText_ = totalText;
    lastTotalValid_ = true;
    double value = 0;
    switch (receipts::checkTotal(totalText, &value)) {
        case receipts::TotalCheck::OutOfRange:
            sink().inform(receipts::kTotalRangeMessage, kAmountCaption);
            return;
        case receipts::TotalCheck::NotANumber:
            sink().inform(receipts::kTotalNotNumberMessage, kAmountCaption);
            return;
        case receipts::TotalCheck::Ok:
            break;
    }
    if (value != 0) {
        receipts::TotalOptions o;
        o.totalWithSign = option(QStringLiteral("cfgTotalJEWithSheep"))->isChecked();
        o.totalThousands = option(QStringLiteral("cfgHJJENeedQianFF"))->isChecked();
        o.totalWithYuan = option(QStringLiteral("cfgHJJEXXWithYuan"))->isChecked();
        o.lineSign = option(QStringLiteral("cfgJENeedSheep"))->isChecked();
        o.rmbPrefix = option(QStringLiteral("cfgJEDXRMBChecked"))->isChecked();
        o.nonStandard = option(QStringLiteral("cfgJEDXFormatNoStandard"))->isChecked();
        o.yuanAsCircle = option(QStringLiteral("cfgJEDXYuan"))->isChecked();
        const auto t = receipts::totalTexts(value, o, getMoneyCode(), moneyName_);
        setItemText(QStringLiteral("zdHJJEXX"), t.figures);
        setItemText(QStringLiteral("zdHJJE"), t.printed);
        writeBoxes(printing::kTotalLine, t.grid);
        setItemText(QStringLiteral("zdJEDX"), t.capitals);
        setItemText(QStringLiteral("cgHJJE"), itemText(QStringLiteral("zdHJJE")));
    } else {
        setItemText(QStringLiteral("inputJEXX"), QString());
        setItemText(QStringLiteral("zdJEDX"), QString());
        setItemText(QStringLiteral("zdHJJEXX"), QStringLiteral("0.00"));
        setItemText(QStringLiteral("zdHJJE"), QString());
        setItemText(QStringLiteral("cgHJJE"), itemText(QStringLiteral("zdHJJE")));
        clearBoxes(printing::kTotalLine);
    }
}

void ReceiptWindow::rerunAmounts(bool lines) {
    bool fromLines = false;
    for (int i = 1; i <= 5; ++i) {
        if (itemText(QStringLiteral("zdJEXX") + n(i)).trimmed().isEmpty()) continue;
        if (lines) lineAmountStep(i);
        if (itemVisible(QStringLiteral("zdJE") + n(i)) || itemVisible(QStringLiteral("zdY") + n(i))) fromLines = true;
    }
    lastTotalValid_ = false;
    // The total of the lines again, not the total shown: after an overflow
    // that is 0 and a wider format must bring the sum back.
    // (The line steps have just summed them.)
    setJEXX(fromLines && !lines ? receipts::plainDecimalText(SumAllJE()) : itemText(QStringLiteral("zdHJJEXX")));
}

void ReceiptWindow::beginLineAmountEntry(int line) {
    QLineEdit* je = edit(QStringLiteral("zdJE") + n(line));
    QLineEdit* box = edit(QStringLiteral("zdJEXX") + n(line));
    box->setGeometry(je->geometry());
    box->show();
    box->raise();
    box->setFocus();
}

bool ReceiptWindow::beginTotalEntry(const QString& entered) {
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
    target->setReadOnly(false);
    target->setToolTip(QStringLiteral("点击输入小写金额，回车自动变大写!"));
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    input->setGeometry(target->geometry());
    input->show();
    input->raise();
    input->selectAll();
    input->setFocus();
    return true;
}

void ReceiptWindow::finishTotalEntry() {
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    if (input->isHidden() && !isLoading) return;
    const QString cleaned = printing::normalizeNumberText(input->text());
    input->hide();
    lastTotalValid_ = false;
    setJEXX(cleaned);
}

void ReceiptWindow::finishPendingEntry() {
    if (!edit(QStringLiteral("inputJEXX"))->isHidden()) finishTotalEntry();
}

// ---------------------------------------------------------------- dates, code

void ReceiptWindow::fillDateItems() {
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

void ReceiptWindow::applyDateVisibility() {
    const bool on = option(QStringLiteral("cfgWantPrintRQ"))->isChecked();
    for (const char* nm : {"zdNian", "zdYue", "zdRi", "zdNianYueRi", "cgNianYueRi", "SelDate"}) {
        if (on) templates::ui::setFormCtlPositionFromIni(QLatin1String(nm), layoutCache(), this);
        else if (QWidget* w = item(QLatin1String(nm))) w->hide();
    }
    if (on) fillDateItems();
}

void ReceiptWindow::newVerificationCode() {
    const QString seeds = optionList(QStringLiteral("cfgCodeSeeds"))->currentText();
    const int len = shortbar()->findChild<QSpinBox*>(QStringLiteral("cfgCodeLen"))->value();
    const int group = shortbar()->findChild<QSpinBox*>(QStringLiteral("cfgCodeSpinWidth"))->value();
    const QString code = receipts::verificationCode(seeds, len, group);
    if (!code.isEmpty()) setItemText(QStringLiteral("zdCodeAuto"), code);
}

// ---------------------------------------------------------------- parties

void ReceiptWindow::setCustomer(const contacts::TPerson& p) {
    setItemText(QStringLiteral("zdGKMC"), p.Name);
    setItemText(QStringLiteral("zdGKShuiHao"), p.Identity);
    setItemText(QStringLiteral("zdGKPhone"), p.Phone);
    setItemText(QStringLiteral("zdGKAddr"), p.Address);
}

void ReceiptWindow::setOurCompany(const contacts::TPerson& p) {
    setItemText(QStringLiteral("zdInShuiHao"), p.Identity);
    setItemText(QStringLiteral("zdInComp"), p.Name);
    setItemText(QStringLiteral("zdInAddr"), p.Address);
    setItemText(QStringLiteral("zdInPhone"), p.Phone);
    setItemText(QStringLiteral("zdInBank"), p.Bank);
    setItemText(QStringLiteral("zdInBankAcct"), p.BankAcct);
}

QString ReceiptWindow::counterPartyName() const { return itemText(QStringLiteral("zdGKMC")); }

bool ReceiptWindow::fillListOnEntry(QComboBox* combo) {
    if (!combo || combo->count() > 0) return false;
    const QString keep = combo->currentText();
    QStringList values;
    const QString name = combo->objectName();
    if (name.compare(QLatin1String("zdGKMC"), Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOtherUnit);
    } else if (context().lookups) {
        const QString dict = name.compare(QLatin1String("KPRen"), Qt::CaseInsensitive) == 0   ? QStringLiteral("开票人")
                             : name.compare(QLatin1String("SKRen"), Qt::CaseInsensitive) == 0 ? QStringLiteral("收款人")
                                                                                              : QStringLiteral("计量单位");
        if (dict != QStringLiteral("计量单位"))
            values = context().lookups->loadDMListByName(dict, QString::number(currentTypeId));
        if (values.isEmpty()) values = context().lookups->loadDMListByName(dict, QStringLiteral("0"));
    }
    const QSignalBlocker block(combo);
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
    return true;
}

bool ReceiptWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonPress)) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("zdJE")) && name.size() == 5 && name[4].isDigit()) {
            beginLineAmountEntry(name.right(1).toInt());
            return event->type() == QEvent::MouseButtonPress;
        }
        if (name == QLatin1String("zdHJJE") || name == QLatin1String("zdJEDX")) {
            beginTotalEntry(name);
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && event->type() == QEvent::FocusIn) {
            if (fillListOnEntry(c)) openListAfterClick(c, event);
        }
    }
    // Leaving an amount input finishes it even when nothing was typed, so the
    // box never stays over its item.
    if (w && event->type() == QEvent::FocusOut && !w->isHidden() && !isLoading) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            const QString name = w->objectName();
            if (name == QLatin1String("inputJEXX")) finishTotalEntry();
            else if (name.startsWith(QLatin1String("zdJEXX")) && name.size() == 7 && name[6].isDigit() &&
                     !inLineStep_)
                lineAmountStep(name.right(1).toInt());
        }
    }
    if (w && event->type() == QEvent::MouseButtonDblClick) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("zdSFNR")) && name.size() == 7) showGoodsList(name.right(1).toInt());
        if (name == QLatin1String("zdCodeAuto") || name == QLatin1String("zdInBank") ||
            name == QLatin1String("zdInBankAcct"))
            newVerificationCode();
    }
    if (w && event->type() == QEvent::KeyPress && goodsPanel_ && goodsPanel_->isVisible()) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool description = w->objectName().startsWith(QLatin1String("zdSFNR"));
        if ((description && (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)) ||
            (w == goodsGrid_ && key == Qt::Key_Escape))
            goodsPanel_->hide();
    }
    if (w && w->objectName() == QLatin1String("inputJEXX") && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        const QString t = k->text();
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            finishTotalEntry();
            return true;
        }
        // Letters, blanks and signs never belong in an amount.
        if (t.size() == 1) {
            const QChar c = t[0];
            if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u' ' || c == u'-') return true;
        }
    }
    return BillFormFrame::eventFilter(watched, event);
}

// ---------------------------------------------------------------- goods

void ReceiptWindow::buildGoodsPanel() {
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
    button("btGoodsClear", QStringLiteral("[选空]"), [this] { clearGoodsLine(); });
    button("btGoodsManage", QStringLiteral("[管理商品]"), [this] {
        if (!context().manageGoods) return;
        context().manageGoods(this);
        if (goodsModel_) goodsModel_->refresh();
    })->setEnabled(bool(context().manageGoods));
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
    goodsModel_ = new grid::ListModel(goodsGrid_);
    if (context().db) goodsModel_->setSource(context().db->db(), QStringLiteral("Products"), QStringLiteral("ID"));
    goodsGrid_->setModel(goodsModel_);
    connect(goodsGrid_, &QTableView::clicked, this, [this](const QModelIndex& i) { pickGoodsRow(i.row()); });
    v->addWidget(goodsGrid_);
    goodsPanel_->hide();
    if (context().settings) gridHelpers_ = std::make_unique<grid::GridHelpers>(*context().settings, sink());
    for (int i = 1; i <= 5; ++i) {
        QLineEdit* e = edit(QStringLiteral("zdSFNR") + n(i));
        e->installEventFilter(this);
        connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (goodsPanel_->isVisible()) loadDataGoods(t);
        });
    }
}

void ReceiptWindow::loadDataGoods(const QString& text) {
    const auto q = receipts::loadDataGoods(text);
    QString error;
    if (!goodsModel_->runQuery(q.sql, q.binds, &error)) {
        sink().error(QStringLiteral("查找错误，") + error, QStringLiteral("错误"));
        return;
    }
    goodsGrid_->hideColumn(0);
    if (gridHelpers_) gridHelpers_->GridColsWidthLoad(goodsGrid_, objectName());
}

void ReceiptWindow::showGoodsList(int line) {
    goodsLine_ = line;
    QWidget* field = item(QStringLiteral("zdSFNR") + n(line));
    const int w = std::min(560, panelImgBg()->width() - field->x());
    goodsPanel_->setGeometry(field->x(), field->y() + field->height() - 2, std::max(w, 300), 250);
    loadDataGoods(QString());
    goodsPanel_->show();
    goodsPanel_->raise();
}

void ReceiptWindow::pickGoodsRow(int row) {
    if (row < 0 || row >= goodsModel_->rowCount()) return;
    auto cell = [this, row](int col) { return goodsModel_->index(row, col).data().toString(); };
    const QString s = n(goodsLine_);
    setItemText(QStringLiteral("zdSFNR") + s, cell(1));
    setItemText(QStringLiteral("zdHuoHao") + s, cell(2));
    setItemText(QStringLiteral("zdGuiGe") + s, cell(3));
    setItemText(QStringLiteral("zdDW") + s, cell(4));
    setItemText(QStringLiteral("zdDJ") + s, cell(5));
    const QString qty = itemText(QStringLiteral("zdSL") + s).trimmed();
    if (qty.isEmpty() || qty == QLatin1String("0")) setItemText(QStringLiteral("zdSL") + s, QStringLiteral("1"));
    if (itemVisible(QStringLiteral("zdSL") + s)) item(QStringLiteral("zdSL") + s)->setFocus();
    lineQuantityPriceStep(goodsLine_);
    goodsPanel_->hide();
}

void ReceiptWindow::clearGoodsLine() {
    const QString s = n(goodsLine_);
    for (const char* f : {"zdSFNR", "zdHuoHao", "zdGuiGe", "zdDJ", "zdDW", "zdSL"})
        setItemText(QLatin1String(f) + s, QString());
    lineQuantityPriceStep(goodsLine_);
    goodsPanel_->hide();
}

// ---------------------------------------------------------------- frame hooks

void ReceiptWindow::afterOptionsLoaded() {
    const QString money = optionValue(QStringLiteral("cfgDefaultMoney"));
    setMoneyName(money.isEmpty() ? optionList(QStringLiteral("cfgMoneyType"))->currentText() : money);
    applyDateVisibility();
    newVerificationCode();
}

void ReceiptWindow::afterTemplateLoaded() {
    // Lines and total again with the new template's options and visibility.
    for (int i = 1; i <= 5; ++i)
        if (!itemText(QStringLiteral("zdJEXX") + n(i)).trimmed().isEmpty()) lineAmountStep(i);
    lastTotalValid_ = false;
    setJEXX(receipts::plainDecimalText(SumAllJE()));
}

void ReceiptWindow::clearBillValues() {
    for (int i = 1; i <= 5; ++i)
        for (const char* f : {"zdSFNR", "zdGuiGe", "zdHuoHao", "zdDW", "zdSL", "zdJE", "zdDJ", "zdJEXX"})
            setItemText(QLatin1String(f) + n(i), QString());
    setItemText(QStringLiteral("zdRemark"), QString());
    setItemText(QStringLiteral("zdJEDX"), QString());
    setItemText(QStringLiteral("zdHJJE"), QString());
    // Boxes and total of the emptied lines go too, so the new bill prints none of the old amounts.
    for (int i = 1; i <= 5; ++i) clearBoxes(i);
    lastTotalValid_ = false;
    setJEXX(QStringLiteral("0"));
}

void ReceiptWindow::afterNew() { newVerificationCode(); }

bool ReceiptWindow::savePreCheck() {
    if (itemVisible(QStringLiteral("zddxY")) && itemText(QStringLiteral("zddxY")).isEmpty()) {
        sink().inform(QStringLiteral("金额超过发票范围或者非法，拒绝保存~"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool ReceiptWindow::savePreconditions() {
    const QString t = printing::normalizeNumberText(itemText(QStringLiteral("zdHJJEXX")));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (t.isEmpty() || !ok || v == 0) {
        sink().inform(QStringLiteral("金额为空,不能保存！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

bool ReceiptWindow::savedItem(const QString& itemName) const {
    // The controls writeColumns stores; amounts, boxes and dates derive from them.
    static const QSet<QString> saved = [] {
        QSet<QString> s;
        for (const char* nm : {"zdPJBH", "zdRemark", "zdFPDM", "zdInComp", "zdGKMC", "zdGKAddr", "zdGKShuiHao",
                               "zdGKPhone", "KPRen", "SKRen", "zdHJJEXX"})
            s.insert(QString::fromLatin1(nm).toLower());
        for (int i = 1; i <= 5; ++i)
            for (const char* f : {"zdSFNR", "zdHuoHao", "zdGuiGe", "zdDW", "zdSL", "zdDJ", "zdJEXX"})
                s.insert((QLatin1String(f) + n(i)).toLower());
        for (int i = 1; i <= 10; ++i) s.insert(QStringLiteral("zddef") + n(i));
        return s;
    }();
    return saved.contains(itemName.toLower());
}

bool ReceiptWindow::keyItemFilled() const {
    bool ok = false;
    const double v = itemText(QStringLiteral("zdHJJEXX")).trimmed().toDouble(&ok);
    return ok && v != 0;
}

void ReceiptWindow::writeColumns(BillRow& row) {
    row.insert(QStringLiteral("票据编号"), itemText(QStringLiteral("zdPJBH")));
    row.insert(QStringLiteral("币种"), optionList(QStringLiteral("cfgMoneyType"))->currentText());
    row.insert(QStringLiteral("合计金额"), itemText(QStringLiteral("zdHJJEXX")));
    row.insert(QStringLiteral("备注"), itemText(QStringLiteral("zdRemark")));
    row.insert(QStringLiteral("票据代码"), itemText(QStringLiteral("zdFPDM")));
    row.insert(QStringLiteral("销货方名称"), itemText(QStringLiteral("zdInComp")));
    const QString customer = itemText(QStringLiteral("zdGKMC"));
    row.insert(QStringLiteral("顾客名称"), customer == kPlaceholder ? QString() : customer);
    row.insert(QStringLiteral("顾客地址"), itemText(QStringLiteral("zdGKAddr")));
    row.insert(QStringLiteral("顾客税号"), itemText(QStringLiteral("zdGKShuiHao")));
    row.insert(QStringLiteral("顾客电话"), itemText(QStringLiteral("zdGKPhone")));
    row.insert(QStringLiteral("开票人"), itemText(QStringLiteral("KPRen")));
    row.insert(QStringLiteral("收款人"), itemText(QStringLiteral("SKRen")));
    row.insert(QStringLiteral("出票日期"), SelDate()->date().toString(QStringLiteral("yyyy-MM-dd")));
    const char* fields[][2] = {{"zdSFNR", "收费内容"}, {"zdHuoHao", "货号"}, {"zdGuiGe", "规格"},
                               {"zdDW", "单位"},       {"zdSL", "数量"},     {"zdDJ", "单价"}};
    for (int i = 1; i <= 5; ++i) {
        for (const auto& f : fields) {
            const QString ctl = QLatin1String(f[0]) + n(i);
            if (itemVisible(ctl)) row.insert(QString::fromUtf8(f[1]) + n(i), itemText(ctl));
        }
        if (itemVisible(QStringLiteral("zdJE") + n(i)) || itemVisible(QStringLiteral("zdY") + n(i)))
            row.insert(QStringLiteral("金额") + n(i), itemText(QStringLiteral("zdJEXX") + n(i)));
    }
    for (int i = 1; i <= 10; ++i)
        if (itemVisible(QStringLiteral("zdDef") + n(i)))
            row.insert(QStringLiteral("自定义") + n(i), itemText(QStringLiteral("zdDef") + n(i)));
}

void ReceiptWindow::readColumns(const BillRow& row) {
    setItemText(QStringLiteral("zdPJBH"), row.value(QStringLiteral("票据编号")));
    setItemText(QStringLiteral("zdRemark"), row.value(QStringLiteral("备注")));
    setMoneyName(row.value(QStringLiteral("币种")));
    setItemText(QStringLiteral("zdFPDM"), row.value(QStringLiteral("票据代码")));
    const QString seller = row.value(QStringLiteral("销货方名称"));
    if (!seller.trimmed().isEmpty()) {
        const auto p = context().persons ? context().persons->fetchPersonByName(seller) : std::nullopt;
        if (p) setOurCompany(*p);
        else setItemText(QStringLiteral("zdInComp"), seller);
    }
    setItemText(QStringLiteral("zdGKMC"), row.value(QStringLiteral("顾客名称")));
    setItemText(QStringLiteral("zdGKAddr"), row.value(QStringLiteral("顾客地址")));
    setItemText(QStringLiteral("zdGKShuiHao"), row.value(QStringLiteral("顾客税号")));
    setItemText(QStringLiteral("zdGKPhone"), row.value(QStringLiteral("顾客电话")));
    setItemText(QStringLiteral("KPRen"), row.value(QStringLiteral("开票人")));
    setItemText(QStringLiteral("SKRen"), row.value(QStringLiteral("收款人")));
    const char* fields[][2] = {{"zdSFNR", "收费内容"}, {"zdHuoHao", "货号"}, {"zdGuiGe", "规格"},
                               {"zdDW", "单位"},       {"zdSL", "数量"},     {"zdDJ", "单价"},
                               {"zdJEXX", "金额"}};
    for (int i = 1; i <= 5; ++i)
        for (const auto& f : fields) setItemText(QLatin1String(f[0]) + n(i), row.value(QString::fromUtf8(f[1]) + n(i)));
    for (int i = 1; i <= 5; ++i) lineAmountStep(i);
    QLineEdit* input = edit(QStringLiteral("inputJEXX"));
    input->setText(row.value(QStringLiteral("合计金额")));
    finishTotalEntry();
    for (int i = 1; i <= 10; ++i)
        setItemText(QStringLiteral("zdDef") + n(i), row.value(QStringLiteral("自定义") + n(i)));
}

}  // namespace bills::receipts::ui
