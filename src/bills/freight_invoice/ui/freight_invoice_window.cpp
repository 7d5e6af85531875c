/*
 * Runs the freight invoice form on top of the line-amount frame. itemDecls declares the controls,
 * the constructor builds and wires them, and the base class handles amounts and saving through the
 * hooks overridden here. Combo lists are filled on first focus, from the person store or the
 * lookup dictionaries. Each shown free item zdDef1 … zdDef10 gets one shared editable pick list
 * laid over it on focus, and its text is copied back when focus leaves. Saving and reopening go
 * through freight_invoice_logic, which adds the currency option and date to the row.
 */
#include "bills/freight_invoice/ui/freight_invoice_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>

#include "bills/freight_invoice/freight_invoice_items.h"
#include "bills/freight_invoice/freight_invoice_logic.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"

namespace bills::freight_invoice::ui {

using bills::ui::BillFormFrame;
using bills::ui::LineAmountForm;
namespace items = bills::freight_invoice::items;
using items::kLines;

namespace {

const QString kPayeePlaceholder = QStringLiteral("单击我或红圈选择收款人...:)");

}  // namespace

FreightInvoiceWindow::FreightInvoiceWindow(bills::ui::BillContext context, QWidget* parent)
    : LineAmountForm(bills::BillKindInfo::freightInvoice(), AmountRules::freightInvoice(), std::move(context),
                     parent) {
    // wireItems and the currency lookup below fetch controls by name, so they come after
    // buildFrame.
    buildFrame();
    wireAmounts();
    wireItems();
    setMoneyName(optionList(QStringLiteral("cfgMoneyType"))->currentText());
}

std::vector<BillFormFrame::ItemDecl> FreightInvoiceWindow::itemDecls() const {
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k = ItemKind::Edit, const QString& hint = QString()) {
        s.push_back({name, k, hint});
    };
    add(items::ZDINCOMP, ItemKind::Combo, QStringLiteral("收款单位"));
    add(items::zdInShuiHao, ItemKind::Edit, QStringLiteral("税号"));
    add(items::zdInBank, ItemKind::Edit, QStringLiteral("收款人开户银行"));
    add(items::zdInBankAcct, ItemKind::Edit, QStringLiteral("收款人开户行账号"));
    add(items::zdGKMC, ItemKind::Combo, QStringLiteral("付款单位"));
    add(items::zdGKShuiHao, ItemKind::Edit, QStringLiteral("税号"));
    add(items::zdFPDM, ItemKind::Combo);
    add(items::zdPJBH, ItemKind::Combo);
    add(items::KPRen, ItemKind::Combo, QStringLiteral("开票人"));
    add(items::SKRen, ItemKind::Combo, QStringLiteral("收款人"));
    LineDecls decls;
    decls.description = ItemKind::Combo;
    decls.descriptionHint = QStringLiteral("收费内容");
    decls.unitHint = QStringLiteral("计量单位");
    decls.firstAmountHint = QStringLiteral("点击输入");
    decls.totalInputHint = QStringLiteral("金额大写(只需输入小写,回车自动转换大写),");
    declareAmountItems(s, decls);
    for (const QString& nm : {items::zdNian, items::zdYue, items::zdRi, items::zdNianYueRi}) add(nm);
    add(items::zdRemark, ItemKind::Memo, QStringLiteral("备注"));
    for (int i = 1; i <= 10; ++i) add(items::zdDef(i), ItemKind::Edit, QStringLiteral("自定义%1").arg(i));
    // lb_1 … lb_32 are template labels only and are not in any saved column.
    for (int i = 1; i <= 32; ++i) add(items::lb_(i), ItemKind::Label);
    return s;
}

void FreightInvoiceWindow::buildOptions(QHBoxLayout* bar) {
    OptionRows rows(shortbar());
    addAmountOptions(rows);
    rows.notice(QStringLiteral("警告：本软件仅用于替代手写和Excel套打票据工作;若用于打印国地税发票,请先咨询当地税局规定;"
                               "禁止用于打印联网发票等非法目的,违者责任自负。"));
    bar->addWidget(rows.widget(), 1);
}

void FreightInvoiceWindow::wireItems() {
    // Each line's description and unit combos get the filter, so eventFilter can load their lists
    // on first focus.
    for (int i = 1; i <= kLines; ++i) {
        item(items::zdSFNR(i))->installEventFilter(this);
        item(items::zdDW(i))->installEventFilter(this);
    }
    for (const QString& nm : {items::zdNian, items::zdYue, items::zdRi, items::zdNianYueRi})
        qobject_cast<QLineEdit*>(item(nm))->setReadOnly(true);

    // Only these mark the invoice unsaved; the line amounts do so on their own.
    trackChanges(items::zdGKShuiHao);
    for (int i = 1; i <= 10; ++i) {
        trackChanges(items::zdDef(i));
        item(items::zdDef(i))->installEventFilter(this);
    }
    for (const QString& nm : {items::ZDINCOMP, items::zdGKMC, items::KPRen, items::SKRen})
        item(nm)->installEventFilter(this);

    // One combo serves all ten free items and stays hidden until beginFreeItem moves it over the
    // item in focus. Its line edit gets the filter too, because focus may sit there rather than on
    // the combo.
    fetchCode_ = new QComboBox(panelImgBg());
    fetchCode_->setObjectName(QStringLiteral("cbFetchCode"));
    fetchCode_->setEditable(true);
    fetchCode_->setInsertPolicy(QComboBox::NoInsert);
    fetchCode_->setToolTip(QStringLiteral("[系统管理]-[基础资料管理]  添加预置列表"));
    fetchCode_->installEventFilter(this);
    fetchCode_->lineEdit()->installEventFilter(this);
    fetchCode_->hide();

    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpHKR"))) z->setToolTip(QStringLiteral("点击选取收款单位"));
    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpSKR"))) z->setToolTip(QStringLiteral("点击选取付款单位"));
}

// ---------------------------------------------------------------- parties

void FreightInvoiceWindow::setReceiver(const contacts::TPerson& p) {
    setItemText(items::ZDINCOMP, p.Name);
    setItemText(items::zdInShuiHao, p.Identity);
    setItemText(items::zdInBank, p.Bank);
    setItemText(items::zdInBankAcct, p.BankAcct);
}

void FreightInvoiceWindow::setSender(const contacts::TPerson& p) { setItemText(items::zdGKMC, p.Name); }

// "存收款人" stores the payee, with no unit type.
QString FreightInvoiceWindow::pickZoneAnchor(bool ownSide) const { return ownSide ? items::ZDINCOMP : items::zdGKMC; }

QString FreightInvoiceWindow::counterPartyName() const {
    const QString name = itemText(items::ZDINCOMP);
    // While the payee combo still shows the placeholder prompt, it counts as having no name.
    return name == kPayeePlaceholder ? QString() : name;
}

void FreightInvoiceWindow::fillCounterPartyForSave(contacts::TPerson& p) const {
    // A saved payee is stored without a unit type or a group.
    p.UnitType.clear();
    p.Group.clear();
}

void FreightInvoiceWindow::fillListOnEntry(QComboBox* combo) {
    // A list loads only while it is empty, so each combo reads its source once.
    if (!combo || combo->count() > 0) return;
    const QString keep = combo->currentText();
    QStringList values;
    const QString name = combo->objectName();
    if (name.compare(items::ZDINCOMP, Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOwnUnit);
    } else if (name.compare(items::zdGKMC, Qt::CaseInsensitive) == 0) {
        if (context().persons) values = context().persons->loadCompanyList(contacts::kOtherUnit);
    } else if (context().lookups && !combo->toolTip().isEmpty()) {
        const bool own = name.compare(items::KPRen, Qt::CaseInsensitive) == 0 ||
                         name.compare(items::SKRen, Qt::CaseInsensitive) == 0;
        // The issuer and collector combos try the list for the current bill type first. Other
        // combos, and these two when that list is empty, use type 0. The combo's tooltip names the
        // dictionary, and a combo without a tooltip gets no list.
        if (own) values = context().lookups->loadDMListByName(combo->toolTip(), QString::number(currentTypeId()));
        if (values.isEmpty()) values = context().lookups->loadDMListByName(combo->toolTip(), QStringLiteral("0"));
    }
    values.removeDuplicates();
    // Signals stay blocked while the items go in. The index is reset before the kept text is
    // restored, so filling neither replaces nor reports a change to what the user typed.
    const QSignalBlocker block(combo);
    combo->addItems(values);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
}

// ---------------------------------------------------------------- free items

void FreightInvoiceWindow::beginFreeItem(int i) {
    QWidget* target = item(items::zdDef(i));
    // A hidden free item gets no pick list and is not marked unsaved.
    if (!target || target->isHidden()) return;
    markUnsaved();
    // freeItem_ records which item the overlay edits until finishFreeItem writes the text back.
    freeItem_ = target->objectName();
    fetchCode_->setGeometry(target->geometry());
    const QSignalBlocker block(fetchCode_);
    fetchCode_->clear();
    QStringList values;
    if (context().lookups) {
        // Same dictionary rule as fillListOnEntry: the item's tooltip names the list, the current
        // type is tried first, then 0.
        values = context().lookups->loadDMListByName(target->toolTip(), QString::number(currentTypeId()));
        if (values.isEmpty()) values = context().lookups->loadDMListByName(target->toolTip(), QStringLiteral("0"));
    }
    fetchCode_->addItems(values);
    fetchCode_->setCurrentIndex(-1);
    // The overlay starts from the item's current text with nothing selected in the list.
    fetchCode_->setEditText(itemText(freeItem_));
    fetchCode_->show();
    fetchCode_->raise();
    fetchCode_->setFocus();
}

void FreightInvoiceWindow::finishFreeItem() {
    // With no item in progress nothing is copied, so a second focus-out after finishing does
    // nothing.
    if (freeItem_.isEmpty()) return;
    setItemText(freeItem_, fetchCode_->currentText());
    freeItem_.clear();
    fetchCode_->hide();
}

// ---------------------------------------------------------------- frame hooks

void FreightInvoiceWindow::clearBillValues() {
    for (int i = 1; i <= kLines; ++i) {
        for (const QString& nm : {items::zdSFNR(i), items::zdGuiGe(i), items::zdHuoHao(i), items::zdSL(i), items::zdJE(i),
                                  items::zdDJ(i), items::zdJEXX(i)})
            setItemText(nm, QString());
        // The unit combos also lose their list items, so fillListOnEntry loads them again on the
        // next focus.
        if (auto* dw = qobject_cast<QComboBox*>(item(items::zdDW(i)))) {
            dw->clear();
            dw->setEditText(QString());
        }
    }
    setItemText(items::zdRemark, QString());
    // Every total, word and box goes: a new invoice prints none of the old amounts.
    forgetTotal();
    setJEXX(QStringLiteral("0"));
    for (const QString& nm : {items::zdJEDX, items::zdHJJE, items::zdHJJEXX, items::inputJEXX}) setItemText(nm, QString());
    // forgetTotal runs again after setJEXX and after the four total texts are emptied, so the
    // total is forgotten after those steps as well as before.
    forgetTotal();
}

void FreightInvoiceWindow::writeColumns(BillRow& row) {
    ItemValues v;
    for (const QString& nm : columnItems()) v.insert(nm, itemText(nm));
    std::array<bool, 10> visible{};
    // Free items hidden by the template are flagged false and write no column.
    for (int i = 1; i <= 10; ++i) visible[i - 1] = itemVisible(items::zdDef(i));
    const BillRow mine =
        rowFromItems(v, optionList(QStringLiteral("cfgMoneyType"))->currentText(), SelDate()->date(), visible);
    // Each column from rowFromItems overwrites an entry of the same name already in row. Other
    // entries stay.
    for (auto it = mine.begin(); it != mine.end(); ++it) row.insert(it.key(), it.value());
}

void FreightInvoiceWindow::readColumns(const BillRow& row) {
    const ItemValues values = itemsFromRow(row);
    setMoneyName(row.value(QStringLiteral("币种")));
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key() != items::zdHJJEXX) setItemText(it.key(), it.value());
    for (int i = 1; i <= kLines; ++i) lineAmountStep(i);
    setItemText(items::inputJEXX, values.value(items::zdHJJEXX));
    finishTotalEntry();
}

bool FreightInvoiceWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w) return LineAmountForm::eventFilter(watched, event);
    const QString name = w->objectName();
    if (event->type() == QEvent::FocusIn) {
        if (name.startsWith(QLatin1String("zdDef"), Qt::CaseInsensitive)) {
            bool ok = false;
            // The number follows the five-letter prefix, so zdDef10 gives 10. Any other suffix, or
            // a value outside 1 … 10, opens no pick list.
            const int i = name.mid(5).toInt(&ok);
            if (ok && i >= 1 && i <= 10) beginFreeItem(i);
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && c != fetchCode_) {
            fillListOnEntry(c);
        }
    }
    // Only the overlay's focus-out finishes an entry, and not while the overlay is hidden or a
    // bill is loading.
    if (event->type() == QEvent::FocusOut && !w->isHidden() && !isLoading() && (w == fetchCode_ || w == fetchCode_->lineEdit())) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus moving to the drop-down popup, to another window, or between the combo and its own
        // line edit keeps the entry open.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !fetchCode_->hasFocus() &&
            !fetchCode_->lineEdit()->hasFocus())
            finishFreeItem();
    }
    return LineAmountForm::eventFilter(watched, event);
}

}  // namespace bills::freight_invoice::ui
