/*
 * The express slip window, built on BillFormFrame: it declares the slip's item controls, adds its
 * options and toolbar buttons, and applies the widget-free rules of express_logic (amount formats,
 * fee cleaning, mobile and phone merging, address font sizes, party blocks, saved columns) to the
 * live controls. One eventFilter receives focus, key and mouse events from the party, address,
 * phone, fee and amount controls and from five hidden pop-up combos, and routes them to pop-up
 * handling, amount conversion, phone filling and font sizing. Three groups of state are shared
 * between methods: popupTarget_ and popupFilled_ for the pop-ups, jedxTyped_, jedxShown_ and
 * jedxConverting_ for the amount field, and companyListLoaded_ for the two company lists. The
 * constructor's order matters: wireItems and setDropDownCounts look up controls by name and
 * dereference them, so they run after buildFrame.
 */
#include "bills/express/ui/express_slip_window.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QTextBlock>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "bills/express/express_items.h"
#include "bills/express/express_logic.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "printing/amount_words.h"
#include "printing/print_job.h"
#include "templates/layout_cache.h"
#include "templates/ui/item_controls.h"

namespace bills::express::ui {

using bills::ui::BillFormFrame;
namespace items = bills::express::items;

namespace {

// Title of the message box that rejects an invalid amount.
const QString kHint = QStringLiteral("提示");

// Object names are compared case-insensitively; a null widget never matches.
bool named(const QWidget* w, const QString& name) {
    return w && w->objectName().compare(name, Qt::CaseInsensitive) == 0;
}

// The first widget after (or before) w that takes the keyboard by Tab.
QWidget* neighbourInTabOrder(QWidget* w, bool forward, QWidget* skip) {
    // Walks the focus chain from w in the given direction and returns the first visible, enabled,
    // Tab-focusable widget.
    QWidget* n = w;
    // The 500-step cap ends the walk even when the chain loops without coming back to w.
    for (int guard = 0; guard < 500; ++guard) {
        n = forward ? n->nextInFocusChain() : n->previousInFocusChain();
        // A broken chain, or a wrap back to w, means there is no neighbour.
        if (!n || n == w) return nullptr;
        // The pop-up list and its children are passed over, so Tab from a list never lands on that
        // list again.
        if (n == skip || skip->isAncestorOf(n)) continue;
        // Widgets that hand their focus to a proxy are not returned.
        if (n->isVisible() && n->isEnabled() && (n->focusPolicy() & Qt::TabFocus) &&
            !n->focusProxy())
            return n;
    }
    return nullptr;
}

}  // namespace

// Order of the build steps: frame, then toolbar changes, then the hidden pop-up lists, then wiring
// of the controls, then the drop-down heights.
ExpressSlipWindow::ExpressSlipWindow(bills::ui::BillContext context, QWidget* parent)
    : BillFormFrame(expressKindInfo(), std::move(context), parent) {
    buildFrame();
    customizeToolbar();
    createPopups();
    wireItems();
    setDropDownCounts();
}

// ---------------------------------------------------------------- controls

std::vector<BillFormFrame::ItemDecl> ExpressSlipWindow::itemDecls() const {
    // The declarations come in this order, one per control, with its kind (edit, combo or memo)
    // and a UTF-8 hint; the two party blocks come first, followed by the bill details, the fees,
    // the amount, the date parts and the custom fields.
    std::vector<ItemDecl> s;
    auto add = [&s](const QString& name, ItemKind k, const char* hint = "") {
        s.push_back({name, k, QString::fromUtf8(hint)});
    };
    const auto E = ItemKind::Edit;
    const auto C = ItemKind::Combo;
    const auto M = ItemKind::Memo;
    add(items::zdHKR, C, "寄件单位");
    add(items::zdHKRLXR, E, "寄方联系人");
    add(items::zdHKRS, E, "寄方所在省");
    add(items::zdHKRXS, E, "寄方所在县/市");
    add(items::edtFJRTown, E, "发件人镇/区");
    add(items::zdHkrDZ, M, "寄方地址");
    add(items::zdhkrDH, E, "寄方联系电话");
    add(items::hkrHandset, E, "寄件方手机");
    add(items::edtCountryFrom, E, "寄方所在国家");
    add(items::zdHKRYB, E, "寄方邮编");
    add(items::zdJFKHBM, E, "寄方客户编号");
    add(items::zdSign, C, "寄件人签名");
    add(items::cbFromSite, C, "始发站");
    add(items::zdSKR, C, "收件单位");
    add(items::zdSKRLXR, E, "收方联系人");
    add(items::zdSKRS, E, "收方所在省");
    add(items::zdSKRXS, E, "收方所在县/市");
    add(items::edtSJRTown, E, "收件人镇/区");
    add(items::zdSkrDZ, M, "收件方地址");
    add(items::zdskrDH, E, "收方联系电话");
    add(items::skrHandset, E, "收方手机");
    add(items::edtCountryDest, E, "收方所在国家");
    add(items::zdSKRYB, E, "收方邮编");
    add(items::zdSFKHBM, E, "收方客户编号");
    add(items::cbDestSite, C, "目的站");
    add(items::zdPJBH, E, "速递单号");
    add(items::zdUserCode, C, "快递帐号");
    add(items::zdWPNR, M, "物品内容");
    add(items::edtAmount, C, "件数");
    add(items::edtWeight, E, "重量");
    add(items::zdTiJi, E, "体积");
    add(items::zdBz, M, "备注说明");
    add(items::edtMoney, E, "总费用");
    add(items::zdYunFee, E, "运费");
    add(items::zdBJJE, E, "保价金额");
    add(items::zdBJFee, E, "保价费");
    add(items::zdDaisJE, E, "代收金额");
    add(items::zdShouxuFee, E, "手续费");
    add(items::zdJiaJiFee, E, "加急费");
    add(items::zdBaoZFee, E, "包装费");
    add(items::zdSongHFee, E, "送货费");
    add(items::zdQiTaFee, E, "其他费");
    // The amount field has no hint.
    add(items::zdJEDX1, E);
    add(items::zdNian, E, "寄出年");
    add(items::zdYue, E, "寄出月");
    add(items::zdRi, E, "寄出日");
    add(items::zdTime, E, "寄出时");
    add(items::zdDef(1), C, "自定义1");
    add(items::zdDef(2), C, "自定义2");
    add(items::zdDef(3), E, "自定义3");
    add(items::zdDef(4), E, "自定义4");
    add(items::zdDef(5), E, "自定义5");
    add(items::zdTxt(1), E, "固定文字");
    add(items::zdTxt(2), E, "固定文字");
    return s;
}

// Only direct children of panelImgBg are searched, which is where createPopups puts the five
// pop-up combos.
QComboBox* ExpressSlipWindow::popupList(const QString& name) const {
    return panelImgBg()->findChild<QComboBox*>(name, Qt::FindDirectChildrenOnly);
}

// Null when the item is missing or is not a plain-text memo.
QPlainTextEdit* ExpressSlipWindow::memo(const QString& name) const {
    return qobject_cast<QPlainTextEdit*>(item(name));
}

// Five checkboxes start unticked and the amount format list starts on the figures format; the
// names given here are the keys that option() and optionList() use later in this window.
void ExpressSlipWindow::buildOptions(QHBoxLayout* bar) {
    OptionRows rows(shortbar());
    rows.check("cfgWantPrintRQ", QStringLiteral("打印日期"), false);
    rows.check("ckHandset2Phone", QStringLiteral("合并手机到电话"), false, QStringLiteral("当手机不可填写时才有效！"));
    rows.check("ckPrintFJROnly", QStringLiteral("仅打印发件人"), false);
    rows.check("ckPrintSJROnly", QStringLiteral("仅打印收件方"), false);
    rows.check("cfgDestSiteIsCity", QStringLiteral("目的站=城市"), false);
    rows.list("cfgJEDXFormat", QStringLiteral("金额大写1格式:"), amountFormats(), kFiguresFormat);
    bar->addWidget(rows.widget());
}

void ExpressSlipWindow::customizeToolbar() {
    // The New and Open buttons are renamed and get new captions with their accelerators.
    renameButton(QStringLiteral("btNew"), QStringLiteral("btNewCheck"), QStringLiteral("新建(&N)"));
    renameButton(QStringLiteral("btOpen"), QStringLiteral("btOpenCheck"),
                 QStringLiteral("打开(&O)"));
    renameButton(QStringLiteral("btSaveSKR"), QStringLiteral("btSaveSKRen"),
                 QStringLiteral("存收件人"));
    // The receiver save button is looked up again under the name passed here as its old one.
    if (QToolButton* b = button(QStringLiteral("btSaveSKR"))) {
        // The pick placeholder is no receiver: the block loses it before it is stored.
        disconnect(b, &QToolButton::clicked, this, nullptr);
        connect(b, &QToolButton::clicked, this, [this] {
            if (itemText(items::zdSKR) == printing::kReceiverPlaceholder)
                setItemText(items::zdSKR, QString());
            btSaveSKRClick();
        });
    }
    renameButton(QStringLiteral("btUpOrDown"), QStringLiteral("btPosition"), QString());
    renameButton(QStringLiteral("btClose"), QStringLiteral("btClose"), QStringLiteral("关闭&C"));

    // New buttons go onto the same toolbar as the renamed buttons.
    QToolBar* bar = toolBarCheck();
    // Creates a text-only button and puts it in front of the toolbar action that hosts `before`.
    // If several actions match, the last one is used; when `before` is null or not on this bar,
    // the button is appended at the end.
    auto insertBefore = [bar](QWidget* before, const char* name, const QString& caption) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setText(caption);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setFocusPolicy(Qt::TabFocus);
        // Waits for the address recogniser and the batch list.
        b->setEnabled(false);
        QAction* at = nullptr;
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == before) at = a;
        if (at)
            bar->insertWidget(at, b);
        else
            bar->addWidget(b);
        return b;
    };
    // The address-string button goes in front of Open and the batch-print button in front of
    // btMultiPrintF; both start disabled.
    insertBefore(button(QStringLiteral("btOpen")), "btPaste", QStringLiteral("地址串识别(&W)"));
    insertBefore(button(QStringLiteral("btMultiPrintF")), "btMultiPrintS",
                 QStringLiteral("批量打印"));

    // The remember button in the short bar keeps the object name btRmember as written.
    if (auto* r = shortbar()->findChild<QToolButton*>(QStringLiteral("btRemember"))) {
        r->setObjectName(QStringLiteral("btRmember"));
        r->setText(QStringLiteral("记住选项"));
    }
    // The two click zones over the party blocks get tooltips, and the receiver zone is renamed
    // shpskr.
    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpHKR")))
        z->setToolTip(QStringLiteral("点击选取寄件人"));
    if (auto* z = panelImgBg()->findChild<QLabel*>(QStringLiteral("shpSKR"))) {
        z->setObjectName(QStringLiteral("shpskr"));
        z->setToolTip(QStringLiteral("点击选取收件人"));
    }
}

void ExpressSlipWindow::setDropDownCounts() {
    // With no primary screen, a height of 768 is assumed.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int h = screen ? screen->geometry().height() : 768;
    // Visible rows of the company lists depend on screen height: 768 gives 23 rows, 800 to 899
    // gives 35, and 900 or more gives 50.
    const int parties = h <= 799 ? 23 : (h > 899 ? 50 : 35);
    for (const QString& nm : {items::zdHKR, items::zdSKR})
        if (auto* c = qobject_cast<QComboBox*>(item(nm)))
            c->setMaxVisibleItems(parties);
    // The type list shows 26 rows up to a 1000-pixel height and 35 above that.
    cbFirstTypeName()->setMaxVisibleItems(h <= 1000 ? 26 : 35);
}

void ExpressSlipWindow::createPopups() {
    // Each pop-up is an editable combo that inserts nothing and stays hidden until showPopupFor
    // lays it over an edit. This window filters both the combo and its line edit. Registering it
    // in popupFilled_ as unfilled is what eventFilter uses to tell a pop-up from an item control.
    auto make = [this](const char* name, int maxLength) {
        auto* c = new QComboBox(panelImgBg());
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->lineEdit()->setMaxLength(maxLength);
        c->hide();
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        popupFilled_.insert(c, false);
        return c;
    };
    QComboBox* provinces = make("Cb_S", 50);
    make("Cb_XS", 50);
    QComboBox* country = make("cbCountry", 50);
    // This start text is replaced by the target's own text each time showPopupFor opens the list.
    country->setEditText(QStringLiteral("中国"));
    make("cbBZ", 200);
    QComboBox* goods = make("cb_zdWPNR", 80);
    // These two copy every change at once; the others when they are left.
    for (QComboBox* live : {provinces, goods})
        connect(live, &QComboBox::editTextChanged, this, [this, live](const QString& t) {
            // While popupTarget_ holds no target for the list, nothing is written.
            if (QWidget* target = popupTarget_.value(live)) setItemText(target->objectName(), t);
        });
    // The city list also writes when an entry is picked from its drop-down, not only when it is
    // left.
    QComboBox* cities = popupList(QStringLiteral("Cb_XS"));
    connect(cities, &QComboBox::activated, this, [this, cities] {
        if (QWidget* target = popupTarget_.value(cities))
            setItemText(target->objectName(), cities->currentText());
    });
}

void ExpressSlipWindow::wireItems() {
    // Every tracked control has its changes tracked. The two handsets also fill an empty phone,
    // and the receiver city also feeds the destination site; all the others pass an empty
    // callback.
    for (const QString& name : trackedItems()) {
        std::function<void()> fn;
        if (name == items::hkrHandset)
            fn = [this] { handsetChanged(false); };
        else if (name == items::skrHandset)
            fn = [this] { handsetChanged(true); };
        else if (name == items::zdSKRXS)
            fn = [this] { zdSKRXSChange(); };
        trackChanges(name, fn);
    }
    auto combo = [this](const QString& nm) { return qobject_cast<QComboBox*>(item(nm)); };
    // These combos are used without a null check, so they must exist once buildFrame has run.
    combo(items::zdHKR)->lineEdit()->setMaxLength(80);
    combo(items::zdSKR)->lineEdit()->setMaxLength(80);
    combo(items::zdSign)->lineEdit()->setMaxLength(50);
    combo(items::zdUserCode)->lineEdit()->setMaxLength(50);
    // Piece counts offered: 1 to 10, then 20, 30, 50 and 100, which makes 14 entries.
    QStringList pieces;
    for (int i = 1; i <= 10; ++i) pieces << QString::number(i);
    pieces << QStringLiteral("20") << QStringLiteral("30") << QStringLiteral("50")
           << QStringLiteral("100");
    {
        QComboBox* amount = combo(items::edtAmount);
        // The list is filled with signals blocked and left with no entry and empty text, so a new
        // slip starts with a blank piece count.
        const QSignalBlocker block(amount);
        amount->addItems(pieces);
        amount->setCurrentIndex(-1);
        amount->setEditText(QString());
    }

    // Both company combos are filtered on the combo and its line edit, for the list load on entry
    // and the lookup on Enter. Picking an entry fills the matching party block.
    for (const QString& nm : {items::zdHKR, items::zdSKR}) {
        QComboBox* c = combo(nm);
        const bool sender = nm == items::zdHKR;
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        connect(c, &QComboBox::activated, this,
                [this, c, sender](int i) { companyChosen(c, i, sender); });
    }
    // These four combos fill their dictionary lists the first time they are entered.
    for (const QString& nm : {items::zdSign, items::cbFromSite, items::zdDef(1), items::zdDef(2)})
        combo(nm)->installEventFilter(this);
    // Province, city and country edits open their pop-ups; phones may take the hidden handset; the
    // amount field converts on entry and exit.
    for (const QString& nm : {items::zdHKRS, items::zdSKRS, items::zdHKRXS, items::zdSKRXS, items::edtCountryFrom,
                           items::edtCountryDest, items::zdhkrDH, items::zdskrDH, items::zdJEDX1})
        item(nm)->installEventFilter(this);
    // Fee edits are tidied by cleanFeeText when they lose focus.
    for (const QString& nm : feeItems()) item(nm)->installEventFilter(this);
    // The viewport is filtered too, because mouse events reach the viewport rather than the memo;
    // popupOwner maps them back to the memo.
    for (const QString& nm : {items::zdHkrDZ, items::zdSkrDZ, items::zdBz, items::zdWPNR}) {
        QPlainTextEdit* m = memo(nm);
        m->installEventFilter(this);
        m->viewport()->installEventFilter(this);
    }

    // Either print-side checkbox re-applies both sides, since the two can be ticked together.
    connect(option(QStringLiteral("ckPrintFJROnly")), &QCheckBox::toggled, this,
            [this] { applyPrintSides(); });
    connect(option(QStringLiteral("ckPrintSJROnly")), &QCheckBox::toggled, this,
            [this] { applyPrintSides(); });
    connect(option(QStringLiteral("ckHandset2Phone")), &QCheckBox::toggled, this,
            [this](bool on) { handsetToPhoneToggled(on); });
    // Ticking the option copies the current receiver city to the destination site at once;
    // unticking leaves the site as it is.
    connect(option(QStringLiteral("cfgDestSiteIsCity")), &QCheckBox::toggled, this,
            [this](bool on) {
                if (on && !itemText(items::zdSKRXS).isEmpty()) zdSKRXSChange();
            });
    // A format change converts again from the typed figures. For example, typed 116.5 showing
    // words becomes 116.5 once more and is then converted into the new format's cells. Clearing
    // jedxShown_ keeps zdJEDX1Exit from taking its nothing-new return.
    connect(optionList(QStringLiteral("cfgJEDXFormat")), &QComboBox::currentTextChanged, this,
            [this] {
                if (jedxTyped_.isEmpty()) return;
                setItemText(items::zdJEDX1, jedxTyped_);
                jedxShown_.clear();
                zdJEDX1Exit();
            });
}

// ---------------------------------------------------------------- parties

void ExpressSlipWindow::setReceiver(const contacts::TPerson* p) {
    // A null person yields all-empty values, so this also clears the receiver block; the address
    // fonts are then fitted to the new text.
    for (const auto& [name, value] : receiverBlock().values(p)) setItemText(name, value);
    applyAddressFonts();
}

void ExpressSlipWindow::setSender(const contacts::TPerson* p) {
    for (const auto& [name, value] : senderBlock().values(p)) setItemText(name, value);
    applyAddressFonts();
}

// Reads the ten receiver controls into a person of the other-unit kind; the pick placeholder is
// not kept as a company name.
contacts::TPerson ExpressSlipWindow::receiverAsPerson() const {
    const PartyBlock& b = receiverBlock();
    contacts::TPerson p;
    p.Name = itemText(b.company);
    if (p.Name == printing::kReceiverPlaceholder) p.Name.clear();
    p.Contactor = itemText(b.contact);
    p.Province = itemText(b.province);
    p.City = itemText(b.city);
    p.Town = itemText(b.town);
    p.Address = itemText(b.address);
    p.Zipcode = itemText(b.zipcode);
    p.Phone = itemText(b.phone);
    p.Handset = itemText(b.handset);
    p.Country = itemText(b.country);
    p.UnitType = contacts::kOtherUnit;
    return p;
}

// The sender company is the anchor of the own side and the receiver company the anchor of the
// other side.
QString ExpressSlipWindow::pickZoneAnchor(bool ownSide) const { return ownSide ? items::zdHKR : items::zdSKR; }

QString ExpressSlipWindow::counterPartyName() const {
    return itemText(items::zdSKR);
}

// Copies every receiver field except the company name and the unit type, which the caller's person
// keeps.
void ExpressSlipWindow::fillCounterPartyForSave(contacts::TPerson& p) const {
    const contacts::TPerson r = receiverAsPerson();
    p.Contactor = r.Contactor;
    p.Province = r.Province;
    p.City = r.City;
    p.Town = r.Town;
    p.Address = r.Address;
    p.Zipcode = r.Zipcode;
    p.Phone = r.Phone;
    p.Handset = r.Handset;
    p.Country = r.Country;
}

// Open pop-ups are left first, so text they still hold reaches its edit before the pick fills the
// block.
void ExpressSlipWindow::beforePartyPick(bool) {
    closePopups();
}

void ExpressSlipWindow::companyEnter(bool sender) {
    // The typed company is trimmed and looked up by name first, then by input code. Empty text, no
    // person store or no match leaves the block untouched.
    const QString text =
        itemText(sender ? items::zdHKR : items::zdSKR).trimmed();
    if (text.isEmpty() || !context().persons) return;
    auto p = context().persons->fetchPersonByName(text);
    if (!p) p = context().persons->fetchPersonByInputCode(text);
    if (!p) return;
    if (sender)
        setSender(&*p);
    else
        setReceiver(&*p);
}

void ExpressSlipWindow::companyChosen(QComboBox* combo, int index, bool sender) {
    // Ignored while loading, so restoring a slip does not overwrite its fields from the store.
    // Also ignored for index -1, when nothing is picked.
    if (isLoading() || !context().persons || index < 0) return;
    const auto p = context().persons->fetchPersonByName(combo->itemText(index));
    if (!p) return;
    if (sender)
        setSender(&*p);
    else
        setReceiver(&*p);
}

void ExpressSlipWindow::loadCompanyList(QComboBox* combo, bool sender) {
    // Slot 0 belongs to the sender list and slot 1 to the receiver list. Each is loaded at most
    // once per window, and the flag is set before the fetch, so an empty result is not fetched
    // again.
    bool& loaded = companyListLoaded_[sender ? 0 : 1];
    if (loaded || !context().persons) return;
    loaded = true;
    const QStringList names =
        context().persons->loadCompanyList(sender ? contacts::kOwnUnit : contacts::kOtherUnit);
    // The list is added with signals blocked, then the typed text is put back with no entry
    // chosen, so loading neither changes the field nor fires activated.
    const QString keep = combo->currentText();
    const QSignalBlocker block(combo);
    combo->addItems(names);
    combo->setCurrentIndex(-1);
    combo->setEditText(keep);
}

// ---------------------------------------------------------------- mobile and phone

bool ExpressSlipWindow::hiddenByTemplate(const QString& name) const {
    // Before a template is loaded nothing is known to be hidden.
    if (!layoutCache()) return false;
    return !templates::LayoutCache::shownInIni(layoutCache(), name);
}

void ExpressSlipWindow::handsetChanged(bool receiver) {
    const PartyBlock& b = receiver ? receiverBlock() : senderBlock();
    // The handset is copied into the phone only when the template hides the handset and the phone
    // is still blank.
    if (!hiddenByTemplate(b.handset)) return;
    if (!itemText(b.phone).trimmed().isEmpty()) return;
    setItemText(b.phone, itemText(b.handset));
}

// Entering the phone applies the same rule: a blank phone takes the handset when the template
// hides it.
void ExpressSlipWindow::phoneEntered(bool receiver) {
    const PartyBlock& b = receiver ? receiverBlock() : senderBlock();
    if (!itemText(b.phone).trimmed().isEmpty() || !hiddenByTemplate(b.handset)) return;
    setItemText(b.phone, itemText(b.handset));
}

// Only the receiver block takes part; with an empty mobile the phone is left alone either way.
void ExpressSlipWindow::handsetToPhoneToggled(bool on) {
    const PartyBlock& b = receiverBlock();
    const QString mobile = itemText(b.handset);
    if (mobile.isEmpty()) return;
    const QString phone = itemText(b.phone);
    setItemText(b.phone,
                on ? mergeHandsetIntoPhone(phone, mobile) : removeHandsetFromPhone(phone, mobile));
}

// Copies the receiver city to the destination site while cfgDestSiteIsCity is ticked; an equal
// value is not written again.
void ExpressSlipWindow::zdSKRXSChange() {
    const QCheckBox* c = option(QStringLiteral("cfgDestSiteIsCity"));
    if (!c || !c->isChecked()) return;
    const QString city = itemText(items::zdSKRXS);
    if (city != itemText(items::cbDestSite))
        setItemText(items::cbDestSite, city);
}

// ---------------------------------------------------------------- amount

void ExpressSlipWindow::zdJEDX1Exit() {
    auto* e = qobject_cast<QLineEdit*>(item(items::zdJEDX1));
    // jedxConverting_ is true only while this window writes the converted or typed text into the
    // field, and no conversion starts then.
    if (!e || jedxConverting_) return;
    const QString text = e->text();
    // Still showing what the typed figures became: nothing new to convert.
    if (!jedxShown_.isEmpty() && text == jedxShown_) return;
    // Whatever is taken as the typed amount is remembered and also shown as the tooltip, so the
    // figures stay visible after conversion.
    jedxTyped_ = text;
    e->setToolTip(text);
    const AmountText r =
        formatAmount(optionList(QStringLiteral("cfgJEDXFormat"))->currentText(), text);
    // Invalid text stays in the field and clears jedxShown_; the message appears only outside
    // loading. A conversion writes the result under the guard and remembers it. Unchanged figures
    // or a blank are remembered as shown.
    switch (r.outcome) {
        case AmountText::Outcome::Invalid:
            jedxShown_.clear();
            if (!isLoading()) sink().inform(kInvalidAmountMessage, kHint);
            break;
        case AmountText::Outcome::Converted:
            jedxConverting_ = true;
            e->setText(r.text);
            jedxConverting_ = false;
            jedxShown_ = r.text;
            break;
        case AmountText::Outcome::Unchanged:
            jedxShown_ = text;
            break;
    }
}

void ExpressSlipWindow::zdJEDX1Enter() {
    auto* e = qobject_cast<QLineEdit*>(item(items::zdJEDX1));
    if (!e) return;
    // On entry the typed figures come back only when the field still shows exactly what they
    // became. An edited result is left for the user and converts anew on exit.
    if (!jedxTyped_.isEmpty() && e->text() == jedxShown_ && e->text() != jedxTyped_) {
        jedxConverting_ = true;
        e->setText(jedxTyped_);
        jedxConverting_ = false;
    }
    // After the click that brought the focus has placed the cursor.
    QTimer::singleShot(0, e, [e] { e->selectAll(); });
    e->selectAll();
}

// ---------------------------------------------------------------- pop-up lists

QWidget* ExpressSlipWindow::popupOwner(QWidget* w) const {
    // A combo's line edit maps to the combo and a memo's viewport to the memo; any other widget
    // maps to itself, and null stays null.
    if (!w) return nullptr;
    if (auto* c = qobject_cast<QComboBox*>(w->parentWidget()); c && c->lineEdit() == w) return c;
    if (auto* m = qobject_cast<QPlainTextEdit*>(w->parentWidget() ? w->parentWidget() : nullptr);
        m && m->viewport() == w)
        return m;
    return w;
}

// Chooses the pop-up for the target and fills it. Provinces, remarks and goods are fetched once.
// Cities are fetched anew from the same side's province each time it is not blank. Countries are
// never fetched here. Remarks use the ids "typeId,0" and goods use "0,typeId". The list is then
// laid over the target and given focus.
QComboBox* ExpressSlipWindow::showPopupFor(QWidget* target) {
    if (!target) return nullptr;
    auto is = [target](const QString& name) { return named(target, name); };
    QComboBox* list = nullptr;
    QStringList values;
    bool refill = false;
    if (is(items::zdHKRS) || is(items::zdSKRS)) {
        list = popupList(QStringLiteral("Cb_S"));
        if (!popupFilled_.value(list) && context().lookups)
            values = context().lookups->loadProvinces();
    } else if (is(items::zdHKRXS) || is(items::zdSKRXS)) {
        list = popupList(QStringLiteral("Cb_XS"));
        // The sender city reads the sender province, and the receiver city the receiver province.
        const QString province = itemText(is(items::zdHKRXS) ? items::zdHKRS : items::zdSKRS);
        if (!province.trimmed().isEmpty() && context().lookups) {
            values = context().lookups->loadCitysByProvince(province.trimmed());
            refill = true;
        }
    } else if (is(items::edtCountryFrom) || is(items::edtCountryDest)) {
        list = popupList(QStringLiteral("cbCountry"));
    } else if (is(items::zdBz)) {
        list = popupList(QStringLiteral("cbBZ"));
        if (!popupFilled_.value(list))
            values = dictionary(QStringLiteral("备注"), QStringLiteral("%1,0").arg(currentTypeId()));
    } else if (is(items::zdWPNR)) {
        list = popupList(QStringLiteral("cb_zdWPNR"));
        if (!popupFilled_.value(list))
            values =
                dictionary(QStringLiteral("物品内容"), QStringLiteral("0,%1").arg(currentTypeId()));
    }
    // Any other target has no pop-up.
    if (!list) return nullptr;
    if (refill) {
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(values);
    } else if (!values.isEmpty()) {
        const QSignalBlocker block(list);
        list->addItems(values);
        popupFilled_.insert(list, true);
    }
    // The target is cleared while the list is primed, so the live copy of provinces and goods
    // cannot write this text back.
    popupTarget_.insert(list, nullptr);
    {
        const QSignalBlocker block(list);
        list->setCurrentIndex(-1);
        list->setEditText(itemText(target->objectName()));
    }
    // The starting text is kept so that leavePopup can tell whether anything was chosen or typed.
    list->setProperty("enteredText", list->currentText());
    // The list takes the target's geometry, so it covers the edit it serves.
    list->setGeometry(target->geometry());
    popupTarget_.insert(list, target);
    list->show();
    list->raise();
    list->setFocus(Qt::OtherFocusReason);
    return list;
}

// Unhooks the list from its target before writing, so no live copy fires afterwards, and then
// hides it.
void ExpressSlipWindow::leavePopup(QComboBox* list) {
    QWidget* target = popupTarget_.value(list);
    popupTarget_.insert(list, nullptr);
    // The edit under the list shows again without a cursor mark of before.
    if (target) target->update();
    if (target) {
        // Live lists have already copied every change; the others write only when their text
        // differs from what they opened with.
        const bool live = list->objectName() == QLatin1String("Cb_S") ||
                          list->objectName() == QLatin1String("cb_zdWPNR");
        const QString text = list->currentText();
        // A memo keeps its lines unless another entry was chosen.
        if (!live && text != list->property("enteredText").toString())
            setItemText(target->objectName(), text);
    }
    list->hide();
}

void ExpressSlipWindow::closePopups() {
    // Only lists that are showing are left.
    for (const char* nm : {"Cb_S", "Cb_XS", "cbCountry", "cbBZ", "cb_zdWPNR"}) {
        QComboBox* list = popupList(QLatin1String(nm));
        if (list && !list->isHidden()) leavePopup(list);
    }
}

// ---------------------------------------------------------------- lists

QStringList ExpressSlipWindow::dictionary(const QString& name, const QString& ids) {
    // Without lookups every dictionary is empty.
    return context().lookups ? context().lookups->loadDMListByName(name, ids) : QStringList();
}

// Replaces the entries but keeps the typed text, with no entry chosen. When firstWhenEmpty is set
// and nothing was typed, the first entry is chosen.
void ExpressSlipWindow::fillList(QComboBox* combo, const QStringList& values, bool firstWhenEmpty) {
    if (!combo) return;
    const QString keep = combo->currentText();
    {
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(values);
        combo->setCurrentIndex(-1);
        combo->setEditText(keep);
    }
    if (firstWhenEmpty && keep.isEmpty() && combo->count() > 0) combo->setCurrentIndex(0);
}

void ExpressSlipWindow::fillOnEntry(QWidget* w) {
    auto* c = qobject_cast<QComboBox*>(w);
    if (!c) return;
    // The slip type id selects which dictionary entries apply.
    const QString id = QString::number(currentTypeId());
    if (named(c, items::zdSign) || named(c, items::cbFromSite)) {
        // The signature and origin-site lists are fetched only while empty.
        if (c->count() == 0)
            fillList(c,
                     dictionary(named(c, items::zdSign) ? QStringLiteral("发件人签名")
                                                   : QStringLiteral("始发站"),
                                QStringLiteral("0,") + id),
                     false);
        // A signature or station of one's own stays; an empty one takes the first entry.
        if (c->count() > 0 && c->currentText().isEmpty()) c->setCurrentIndex(0);
    } else if ((named(c, items::zdDef(1)) || named(c, items::zdDef(2))) && c->count() == 0) {
        // The custom lists try the type's entries first and fall back to the ids "0" when those
        // are empty.
        const QString dict =
            named(c, items::zdDef(1)) ? QStringLiteral("自定义1") : QStringLiteral("自定义2");
        QStringList values = dictionary(dict, id);
        if (values.isEmpty()) values = dictionary(dict, QStringLiteral("0"));
        fillList(c, values, false);
    } else if (named(c, items::zdHKR) || named(c, items::zdSKR)) {
        // The sender and receiver company lists load through loadCompanyList, once each.
        loadCompanyList(c, named(c, items::zdHKR));
    }
}

// ---------------------------------------------------------------- options and visibility

void ExpressSlipWindow::restoreFromTemplate(const QStringList& items) {
    // Each control is put back where the template places it, and its text is restored afterwards;
    // names starting with "Sel" are only repositioned.
    for (const QString& name : items) {
        // Back to the template's place; what the slip holds stays.
        const QString keep = itemText(name);
        templates::ui::setFormCtlPositionFromIni(name, layoutCache(), this);
        if (!name.startsWith(QLatin1String("Sel"))) setItemText(name, keep);
    }
}

void ExpressSlipWindow::applyPrintSides() {
    // With no template loaded there is nothing to restore, so hiding waits for the next load.
    if (!layoutCache()) return;
    const bool senderOnly = option(QStringLiteral("ckPrintFJROnly"))->isChecked();
    const bool receiverOnly = option(QStringLiteral("ckPrintSJROnly"))->isChecked();
    // A ticked side hides the other side's items; an unticked one restores them from the template.
    if (senderOnly) {
        for (const QString& n : receiverItems())
            if (QWidget* w = item(n)) w->hide();
    } else {
        restoreFromTemplate(receiverItems());
    }
    if (receiverOnly) {
        for (const QString& n : senderItems())
            if (QWidget* w = item(n)) w->hide();
    } else {
        restoreFromTemplate(senderItems());
    }
}

// Forwards the date items of express_logic to the frame.
QStringList ExpressSlipWindow::dateItems() const { return express::dateItems(); }

void ExpressSlipWindow::applyAddressFonts(bool atTemplateLoad) {
    for (const QString& nm : {items::zdHkrDZ, items::zdSkrDZ}) {
        QPlainTextEdit* m = memo(nm);
        if (!m) continue;
        // Lines as a 9 pt font wraps them in the memo's width, so the count
        // does not change with the size it decides.
        QFont probe = m->font();
        probe.setPointSize(9);
        const QFontMetrics fm(probe);
        // The text width is the memo width less both document margins and 4 more pixels.
        const int width = m->width() - 2 * int(m->document()->documentMargin()) - 4;
        int lines = 0;
        // Each block counts as ceil(advance / width) lines and at least one. For example, an
        // advance of 450 in a width of 200 gives (450 + 199) / 200 = 3 lines. Below 11 pixels of
        // width every block counts as one line.
        for (QTextBlock b = m->document()->begin(); b.isValid(); b = b.next()) {
            const int advance = fm.horizontalAdvance(b.text());
            lines += width > 10 ? std::max(1, (advance + width - 1) / width) : 1;
        }
        const bool receiver = named(m, items::zdSkrDZ);
        // At template load the receiver memo moves to 9 pt above 22 pixels instead of 23. For two
        // lines at a height of 23, the receiver gets 9 pt at load and 8 pt otherwise.
        const int size = addressFontSize(lines, m->height(), atTemplateLoad && receiver ? 22 : 23);
        // The font is set only when the size changes.
        if (m->font().pointSize() != size) {
            QFont f = m->font();
            f.setPointSize(size);
            m->setFont(f);
        }
    }
}

void ExpressSlipWindow::afterOptionsLoaded() {
    const QString id = QString::number(currentTypeId());
    // The signature and origin-site lists are refilled for the current type and take their first
    // entry when empty.
    fillList(qobject_cast<QComboBox*>(item(items::zdSign)),
             dictionary(QStringLiteral("发件人签名"), QStringLiteral("0,") + id), true);
    fillList(qobject_cast<QComboBox*>(item(items::cbFromSite)),
             dictionary(QStringLiteral("始发站"), QStringLiteral("0,") + id), true);
    {
        // Not remembered by "记住选项"; read the way the other options are.
        QCheckBox* merge = option(QStringLiteral("ckHandset2Phone"));
        // The merge option is set with its signals blocked, so reading it does not rewrite the
        // receiver phone.
        const QSignalBlocker block(merge);
        merge->setChecked(optionValue(QStringLiteral("ckHandset2Phone")) == QLatin1String("1"));
    }
    applyDateVisibility();
    applyPrintSides();
    applyAddressFonts(true);
    // The new template may print the amount in another format.
    if (!jedxTyped_.isEmpty()) {
        // The figures are converted again inside a LoadingScope, so a changed format applies to
        // the amount already on the slip.
        const LoadingScope loading(*this);
        setItemText(items::zdJEDX1, jedxTyped_);
        jedxShown_.clear();
        zdJEDX1Exit();
    }
}

void ExpressSlipWindow::afterTemplateLoaded() {
    // Design mode places every item again: the slip's own hiding holds.
    applyDateVisibility();
    applyPrintSides();
}

// ---------------------------------------------------------------- bills

void ExpressSlipWindow::clearBillValues() {
    // Clears the receiver block and the per-bill fields; the sender block and the fees are kept.
    setReceiver(nullptr);
    for (const QString& nm :
         {items::zdPJBH, items::cbDestSite, items::edtWeight, items::edtMoney, items::edtAmount, items::zdWPNR, items::zdBz})
        setItemText(nm, QString());
}

bool ExpressSlipWindow::savedItem(const QString& itemName) const {
    // The saved control names are lower-cased once into a static set, for case-insensitive
    // lookups.
    static const QSet<QString> saved = [] {
        QSet<QString> s;
        for (const ColumnOf& c : savedColumns()) s.insert(c.control.toLower());
        return s;
    }();
    // The amount field swaps between the typed figures and their format on
    // entry and exit: only an edit of it counts.
    if (itemName.compare(items::zdJEDX1, Qt::CaseInsensitive) == 0) return !jedxConverting_;
    return saved.contains(itemName.toLower());
}

bool ExpressSlipWindow::keyItemFilled() const {
    // A slip counts as filled only when both the receiver company and the receiver contact are not
    // blank.
    return !itemText(items::zdSKR).trimmed().isEmpty() &&
           !itemText(items::zdSKRLXR).trimmed().isEmpty();
}

void ExpressSlipWindow::writeColumns(BillRow& row) {
    // Each saved control goes to its column as shown, and the placeholder is not stored as the
    // receiver company.
    for (const ColumnOf& c : savedColumns()) row.insert(c.column, itemText(c.control));
    if (row.value(QStringLiteral("收件单位")) == printing::kReceiverPlaceholder)
        row.insert(QStringLiteral("收件单位"), QString());
    // The amount as the slip shows it (and prints it); only when the format had
    // too few boxes for it are the typed figures kept, so the amount is not lost.
    const QString shown = itemText(items::zdJEDX1);
    // The overflow text is stored only when there are no typed figures to store in its place.
    const bool overflow = shown == QStringLiteral("超出位数限制") && !jedxTyped_.isEmpty();
    row.insert(QStringLiteral("金额大写1"), overflow ? jedxTyped_ : shown);
    // The date is stored as yyyy-MM-dd from the date editor.
    row.insert(QStringLiteral("寄件日期"),
               SelDate()->date().toString(QStringLiteral("yyyy-MM-dd")));
}

void ExpressSlipWindow::readColumns(const BillRow& row) {
    // Only columns present in the row overwrite controls; the others keep what they hold.
    for (const ColumnOf& c : savedColumns())
        if (row.contains(c.column)) setItemText(c.control, row.value(c.column));
    if (row.contains(QStringLiteral("金额大写1"))) {
        // The slip kept the amount as shown; the figures behind it come back,
        // so leaving the field or another format converts them as typed.
        const QString stored = row.value(QStringLiteral("金额大写1"));
        // The stored amount is read back to figures under the current format and then converted
        // again. When no figures can be read, the stored text is shown as it is.
        const QString figures =
            figuresOfAmountText(stored, optionList(QStringLiteral("cfgJEDXFormat"))->currentText());
        setItemText(items::zdJEDX1, figures.isEmpty() ? stored : figures);
        jedxShown_.clear();
        zdJEDX1Exit();
    }
    // Address fonts are fitted to the loaded addresses.
    applyAddressFonts();
}

// ---------------------------------------------------------------- events

bool ExpressSlipWindow::eventFilter(QObject* watched, QEvent* event) {
    // Events from a line edit or viewport are handled as events of the combo or memo that owns it.
    auto* raw = qobject_cast<QWidget*>(watched);
    QWidget* w = popupOwner(raw);
    if (!w) return BillFormFrame::eventFilter(watched, event);
    auto* list = qobject_cast<QComboBox*>(w);
    // Only the five combos registered in createPopups count as pop-ups.
    const bool isPopup = list && popupFilled_.contains(list);

    switch (event->type()) {
        case QEvent::FocusIn: {
            // Focus-in is acted on only when it reaches the owner itself, not its line edit or
            // viewport, and never for a pop-up.
            if (isPopup || raw != w) break;
            if (named(w, items::zdHKRS) || named(w, items::zdSKRS) || named(w, items::zdHKRXS) ||
                named(w, items::zdSKRXS) || named(w, items::edtCountryFrom) || named(w, items::edtCountryDest)) {
                // Clicked into: the list laid over the edit opens with that click.
                openListAfterClick(showPopupFor(w), event);
            } else if (named(w, items::zdhkrDH) || named(w, items::zdskrDH)) {
                phoneEntered(named(w, items::zdskrDH));
            } else if (named(w, items::zdJEDX1)) {
                zdJEDX1Enter();
            } else if (list) {
                // A combo whose list was empty before this fill opens with the click that entered
                // it; one already filled opens only on demand.
                const int before = list->count();
                fillOnEntry(list);
                if (before == 0) openListAfterClick(list, event);
            }
            break;
        }
        case QEvent::FocusOut: {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Focus lost to a pop-up window or to another window is ignored, so opening a
            // drop-down or switching applications does not leave the list.
            if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
            if (isPopup) {
                QWidget* now = QApplication::focusWidget();
                // Its own drop-down is a window of its own: still the list.
                if (now && (now == list || list->isAncestorOf(now) || now == static_cast<QWidget*>(list->view()) ||
                            list->view()->isAncestorOf(now)))
                    break;
                // A pop-up is left only if it still serves a target.
                if (popupTarget_.value(list)) leavePopup(list);
            } else if (named(w, items::zdJEDX1)) {
                zdJEDX1Exit();
            } else if (auto* e = qobject_cast<QLineEdit*>(w);
                       e && feeItems().contains(e->objectName())) {
                // The cleaned fee is written back only when cleanFeeText changed it.
                const QString cleaned = cleanFeeText(e->text());
                if (cleaned != e->text()) e->setText(cleaned);
            }
            break;
        }
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(event);
            // Tab or Backtab in a pop-up leaves it and moves focus next to the item it served,
            // skipping the list, and the key is consumed.
            if (isPopup && (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab)) {
                // On to the item after (or before) the one the list serves.
                QWidget* target = popupTarget_.value(list);
                leavePopup(list);
                if (target) {
                    if (QWidget* next = neighbourInTabOrder(target, k->key() == Qt::Key_Tab, list))
                        next->setFocus(k->key() == Qt::Key_Tab ? Qt::TabFocusReason
                                                               : Qt::BacktabFocusReason);
                }
                return true;
            }
            // Enter in a company combo looks up the typed company and is consumed.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) &&
                (named(w, items::zdHKR) || named(w, items::zdSKR))) {
                companyEnter(named(w, items::zdHKR));
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Address fonts are recounted only after keys that add or remove lines.
            if ((named(w, items::zdHkrDZ) || named(w, items::zdSkrDZ)) &&
                (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Backspace ||
                 key == Qt::Key_Delete))
                applyAddressFonts();
            break;
        }
        case QEvent::MouseButtonDblClick: {
            // Double-clicking remarks or goods opens their pop-up instead of selecting a word.
            if (named(w, items::zdBz) || named(w, items::zdWPNR)) {
                showPopupFor(w);
                return true;
            }
            // In a pop-up or a company combo, a double click selects the whole text.
            if (isPopup || named(w, items::zdHKR) || named(w, items::zdSKR)) {
                if (list && list->lineEdit()) list->lineEdit()->selectAll();
                return true;
            }
            // In an address memo, a double click selects the whole address.
            if (named(w, items::zdHkrDZ) || named(w, items::zdSkrDZ)) {
                static_cast<QPlainTextEdit*>(w)->selectAll();
                return true;
            }
            break;
        }
        default:
            break;
    }
    // Every event also reaches the frame's filter unless a branch above consumed it.
    return BillFormFrame::eventFilter(watched, event);
}

}  // namespace bills::express::ui
