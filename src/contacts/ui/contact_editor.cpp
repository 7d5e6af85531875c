/*
 * Builds the contact detail dialog from one table of field specs, fills it from a stored contact
 * or from a bill's party, and saves it back through PersonStore. The spec table drives everything
 * per field: which widget is made, where it sits in the grid, how TPerson is read and written
 * through member pointers, and which widget Enter moves to (kept in enterTo_). fields_ maps each
 * spec name to its widget, so textOf and setTextOf reach any field by name. One event filter,
 * installed on every field, loads look-up lists on focus, moves focus on Enter, merges the town
 * into the address on leaving, and selects all on double-click. Saving inserts when no ID is shown
 * and updates otherwise, then emits saved with the stored ID.
 */
#include "contacts/ui/contact_editor.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "contacts/ui/contact_services.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "store/settings.h"

namespace contacts {

namespace {

// Extra item offered in the town list; edtTownExit treats it as an empty town.
const QString kTypeHere = QStringLiteral("请直接输入");
// Shared by the address spec and by the memo's textChanged handler that cuts longer text.
constexpr int kAddressLimit = 160;

// One row per field: name becomes the object name and the key in fields_, member ties it to
// TPerson, note is an optional third-column label, limit is the maximum length, enter is the
// object name focused on Enter, and kind picks the widget.
struct FieldSpec {
    const char* name;
    QString TPerson::*member;
    const char* label;
    const char* note;
    int limit;
    const char* enter;
    enum Kind { Line, Combo, Memo } kind;
};

// The order matters: it sets the grid rows and the order in which loadPerson and toPerson walk the
// fields. Enter targets are found by object name, so a name that matches no widget makes Enter
// move focus nowhere.
const std::vector<FieldSpec>& specs() {
    static const std::vector<FieldSpec> s = {
        {"edtName", &TPerson::Name, "*单位全称：", nullptr, 80, "edtInputCode", FieldSpec::Line},
        {"edtInputCode", &TPerson::InputCode, "输入助记码：", nullptr, 24, "edtBank", FieldSpec::Line},
        {"edtIdentity", &TPerson::Identity, "识别号：", "（企业纳税识别号或者个人身份证号）", 32, "edtBank",
         FieldSpec::Line},
        {"edtBank", &TPerson::Bank, "开户银行：", nullptr, 80, "edtProvince", FieldSpec::Line},
        {"edtBankAcct", &TPerson::BankAcct, "开户行账号：", nullptr, 32, "edtProvince", FieldSpec::Line},
        {"edtBankAddr", &TPerson::BankAddr, "开户行地址：", nullptr, 80, "edtProvince", FieldSpec::Line},
        {"edtBankNo", &TPerson::BankNo, "银行行号：", "(可不填写)", 24, "edtProvince", FieldSpec::Line},
        {"edtCountry", &TPerson::Country, "国家：", nullptr, 24, "edtProvince", FieldSpec::Combo},
        {"edtProvince", &TPerson::Province, "省：", nullptr, 32, "edtCity", FieldSpec::Combo},
        {"edtCity", &TPerson::City, "市县：", nullptr, 32, "edtTown", FieldSpec::Combo},
        {"edtTown", &TPerson::Town, "镇区：", nullptr, 32, "edtAddress", FieldSpec::Combo},
        {"edtAddress", &TPerson::Address, "单位地址：", "(建议包含镇区)", kAddressLimit, "edtZipcode",
         FieldSpec::Memo},
        {"edtZipcode", &TPerson::Zipcode, "邮编：", nullptr, 32, "edtContactor", FieldSpec::Line},
        {"edtContactor", &TPerson::Contactor, "*联系人：", nullptr, 48, "edtPhone", FieldSpec::Line},
        {"edtPhone", &TPerson::Phone, "电话：", nullptr, 32, "edtHandset", FieldSpec::Line},
        {"edtHandset", &TPerson::Handset, "手机：", nullptr, 32, "edtHandset", FieldSpec::Line},
        {"edtGroup", &TPerson::Group, "单位分组：", "(可直接输入新分组名)", 32, "btSave", FieldSpec::Combo},
        {"edtRemark", &TPerson::Remark, "其他备注：", nullptr, 128, "edtProvince", FieldSpec::Line},
        {"edtDef1", &TPerson::Def1, "自定义1：", nullptr, 64, "edtProvince", FieldSpec::Line},
        {"edtDef2", &TPerson::Def2, "自定义2：", nullptr, 64, "edtProvince", FieldSpec::Line},
        {"edtDef3", &TPerson::Def3, "自定义3：", nullptr, 64, "edtProvince", FieldSpec::Line},
    };
    // Built once, on the first call.
    return s;
}

// The party fields a bill hands over (identity, code, group and remark stay).
const std::vector<QString TPerson::*>& billFields() {
    // Order is free: takeBillParty matches each member to its spec by the member pointer.
    static const std::vector<QString TPerson::*> f = {
        &TPerson::Name,     &TPerson::Country,  &TPerson::Handset, &TPerson::Contactor, &TPerson::Address,
        &TPerson::Phone,    &TPerson::Province, &TPerson::City,    &TPerson::Town,      &TPerson::Zipcode,
        &TPerson::Bank,     &TPerson::BankAcct, &TPerson::BankAddr, &TPerson::BankNo,   &TPerson::Def1,
        &TPerson::Def2,     &TPerson::Def3};
    return f;
}

// clear() on an editable combo also wipes its edit text, so the text is kept and put back. The
// blocker keeps currentTextChanged quiet, which matters because country and province changes run
// refillCities.
void setItemsKeepingText(QComboBox* box, const QStringList& items) {
    const QString text = box->currentText();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}

}  // namespace

ContactEditor::ContactEditor(ContactServices& services, QWidget* parent)
    : QDialog(parent), s_(services) {
    setObjectName(QStringLiteral("Tfrm_PersonInfo"));
    setWindowTitle(QStringLiteral("单位详细资料"));

    auto* form = new QGridLayout;
    edtID_ = new QLabel(this);
    edtID_->setObjectName(QStringLiteral("edtID"));
    cbAcountType_ = new QComboBox(this);
    cbAcountType_->setObjectName(QStringLiteral("cbAcountType"));
    // A new contact starts as the other-unit type; the filter below turns typed keys into a jump
    // to the group field.
    cbAcountType_->addItems({kOwnUnit, kOtherUnit});
    cbAcountType_->setCurrentText(kOtherUnit);
    cbAcountType_->installEventFilter(this);
    auto* typeLabel = new QLabel(QStringLiteral("单位类型："), this);
    typeLabel->setBuddy(cbAcountType_);
    form->addWidget(typeLabel, 0, 0);
    form->addWidget(cbAcountType_, 0, 1);
    form->addWidget(edtID_, 0, 2);

    // Row 0 holds the unit type. The first twelve specs fill columns 0 to 2 and the rest columns 3
    // to 5 from row 1 again: the 13th, edtZipcode, has row 13, giving r = 1 and col = 3, so its
    // label goes in column 3 and its box in column 4.
    int row = 1;
    for (const FieldSpec& f : specs()) {
        QWidget* w = nullptr;
        if (f.kind == FieldSpec::Line) {
            auto* e = new QLineEdit(this);
            e->setMaxLength(f.limit);
            w = e;
        } else if (f.kind == FieldSpec::Combo) {
            auto* c = new QComboBox(this);
            c->setEditable(true);
            // Enter must not add the typed text to the list.
            c->setInsertPolicy(QComboBox::NoInsert);
            c->lineEdit()->setMaxLength(f.limit);
            // Focus and keys land on the combo's line edit, not the combo; eventFilter maps them
            // back to the combo.
            c->lineEdit()->installEventFilter(this);
            w = c;
        } else {
            auto* m = new QPlainTextEdit(this);
            m->setTabChangesFocus(true);
            // About two text lines tall plus padding.
            m->setFixedHeight(m->fontMetrics().lineSpacing() * 2 + 12);
            // The memo has no length limit of its own: cut what is typed or
            // pasted beyond it.
            connect(m, &QPlainTextEdit::textChanged, this, [m] {
                const QString t = m->toPlainText();
                // The blocker stops setPlainText from re-entering this handler, and setPlainText
                // puts the cursor at the start, so it is moved back to the end.
                if (t.size() <= kAddressLimit) return;
                const QSignalBlocker block(m);
                m->setPlainText(t.left(kAddressLimit));
                m->moveCursor(QTextCursor::End);
            });
            w = m;
        }
        w->setObjectName(QString::fromLatin1(f.name));
        w->installEventFilter(this);
        // Lookups by name and the Enter chain both depend on these two maps.
        fields_.insert(w->objectName(), w);
        enterTo_.insert(w, QString::fromLatin1(f.enter));
        auto* label = new QLabel(QString::fromUtf8(f.label), this);
        label->setBuddy(w);
        // Only the input-code label is clickable: releasing the mouse on it shows help through
        // eventFilter.
        if (w->objectName() == QLatin1String("edtInputCode")) {
            label->setObjectName(QStringLiteral("lbInputCode"));
            label->setCursor(Qt::PointingHandCursor);
            label->installEventFilter(this);
        }
        const int col = row <= 12 ? 0 : 3;
        const int r = row <= 12 ? row : row - 12;
        form->addWidget(label, r, col);
        form->addWidget(w, r, col + 1);
        if (f.note) form->addWidget(new QLabel(QString::fromUtf8(f.note), this), r, col + 2);
        ++row;
    }
    // These casts hold only while the table gives these names the Combo or Memo kind; changing a
    // kind there means changing it here as well.
    edtCountry_ = static_cast<QComboBox*>(fields_.value(QStringLiteral("edtCountry")));
    edtProvince_ = static_cast<QComboBox*>(fields_.value(QStringLiteral("edtProvince")));
    edtCity_ = static_cast<QComboBox*>(fields_.value(QStringLiteral("edtCity")));
    edtTown_ = static_cast<QComboBox*>(fields_.value(QStringLiteral("edtTown")));
    edtGroup_ = static_cast<QComboBox*>(fields_.value(QStringLiteral("edtGroup")));
    edtAddress_ = static_cast<QPlainTextEdit*>(fields_.value(QStringLiteral("edtAddress")));
    // The type-here item sits in the list while the field itself starts empty.
    edtTown_->addItem(kTypeHere);
    edtTown_->setEditText(QString());

    lbTips_ = new QLabel(QStringLiteral("自定义1:代理行账号           自定义2:代理银行              "
                                        "自定义3:代理行地址"),
                         this);
    lbTips_->setObjectName(QStringLiteral("lbTips"));
    ckContinueAdd_ = new QCheckBox(QStringLiteral("单位保存后立即添加下一条"), this);
    ckContinueAdd_->setObjectName(QStringLiteral("ckContinueAdd"));

    // With autoDefault off, Enter in a field reaches the event filter instead of pressing a
    // button.
    auto makeButton = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    btSave_ = makeButton("btSave", QStringLiteral("保  存(&S)"));
    auto* btSaveClose = makeButton("btSaveClose", QStringLiteral("保存并关闭(&M)"));
    auto* btClear = makeButton("btClear", QStringLiteral("重 填 (&N)"));
    btMutiAcount_ = makeButton("btMutiAcount", QStringLiteral("多头单位(&C)"));
    btMutiAcount_->setToolTip(QStringLiteral("副本保存需修改银行账号"));
    auto* btClose = makeButton("btClose", QStringLiteral("关  闭(&X)"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ckContinueAdd_);
    buttons->addStretch();
    for (QPushButton* b : {btSave_, btSaveClose, btClear, btMutiAcount_, btClose}) buttons->addWidget(b);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    status->addWidget(new QLabel(QStringLiteral("注意:带*必填. 对于一个单位多个收件人情况，修改时点击[多头单位]按钮，"
                                                "保存后即新增一个多头单位。"),
                                 status));
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(lbTips_);
    lay->addLayout(buttons);
    lay->addWidget(status);

    connect(btSave_, &QPushButton::clicked, this, &ContactEditor::btSaveClick);
    connect(btSaveClose, &QPushButton::clicked, this, &ContactEditor::btSaveCloseClick);
    connect(btClear, &QPushButton::clicked, this, &ContactEditor::clearFields);
    connect(btMutiAcount_, &QPushButton::clicked, this, &ContactEditor::btMutiAcountClick);
    connect(btClose, &QPushButton::clicked, this, &QDialog::reject);
    // A new province or country refills the city list.
    connect(edtProvince_, &QComboBox::currentTextChanged, this, &ContactEditor::refillCities);
    connect(edtCountry_, &QComboBox::currentTextChanged, this, &ContactEditor::refillCities);

    // The group list: the groups in use and the default drawer.
    QStringList groups = PersonStore(*s_.db).loadPersonTableGroupList();
    groups << kDefaultDrawerGroup;
    setItemsKeepingText(edtGroup_, groups);
    edtCountry_->setEditText(QStringLiteral("中国"));
}

ContactEditor::~ContactEditor() = default;

// Editable line of a line field or a combo; null for the memo.
QLineEdit* ContactEditor::lineOf(QWidget* w) const {
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e;
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->lineEdit();
    return nullptr;
}

// An unknown name yields an empty string.
QString ContactEditor::textOf(const char* name) const {
    QWidget* w = fields_.value(QString::fromLatin1(name));
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    return {};
}

void ContactEditor::setTextOf(const char* name, const QString& text) {
    QWidget* w = fields_.value(QString::fromLatin1(name));
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(text);
    else if (auto* c = qobject_cast<QComboBox*>(w)) c->setEditText(text);
    else if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(text);
}

// The tips show only when the remittanceOffered callback exists and returns true; saved window
// placement is loaded from the user ini.
void ContactEditor::showEvent(QShowEvent* e) {
    lbTips_->setVisible(s_.remittanceOffered && s_.remittanceOffered());
    if (s_.settings) platform::FormFaceLoad(this, s_.settings->userIni());
    QDialog::showEvent(e);
}

// Runs on every way out (accept and reject), so the placement is always saved.
void ContactEditor::done(int r) {
    if (s_.settings) platform::FormFaceSave(this, s_.settings->userIni());
    QDialog::done(r);
}

// Clears the ID and the edit text of every field; the unit type and the combo lists stay.
void ContactEditor::clearFields() {
    edtID_->clear();
    for (QWidget* w : fields_) {
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->clear();
        else if (QLineEdit* e = lineOf(w)) e->clear();
    }
}

// Fails unless the store reports exactly one row. Country and province signals are blocked while
// fields are set one by one, then the city list is refilled once.
bool ContactEditor::loadPerson(int id) {
    TPerson p;
    p.ID = id;
    if (PersonStore(*s_.db).loadPersonByID(p) != 1) return false;
    edtID_->setText(QString::number(p.ID));
    {
        const QSignalBlocker a(edtProvince_), b(edtCountry_);
        for (const FieldSpec& f : specs()) setTextOf(f.name, p.*f.member);
    }
    refillCities();
    setUnitType(p.UnitType);
    return true;
}

// Empty party values are skipped so they leave the field as it is; fields outside billFields are
// never touched. Any unit type other than exactly kOtherUnit becomes own unit.
void ContactEditor::takeBillParty(const TPerson& party) {
    for (QString TPerson::*m : billFields()) {
        const QString& v = party.*m;
        if (v.isEmpty()) continue;
        for (const FieldSpec& f : specs())
            if (f.member == m) setTextOf(f.name, v);
    }
    setUnitType(party.UnitType == kOtherUnit ? kOtherUnit : kOwnUnit);
}

void ContactEditor::setUnitType(const QString& unitType) {
    // Any value other than kOwnUnit selects the other-unit type.
    cbAcountType_->setCurrentText(unitType == kOwnUnit ? kOwnUnit : kOtherUnit);
}

void ContactEditor::setGroup(const QString& group) { edtGroup_->setEditText(group); }

// 0 when no ID is shown.
int ContactEditor::shownId() const { return edtID_->text().toInt(); }

// With no ID shown, p.ID keeps its default. Only the input code and the two bank fields are
// trimmed.
TPerson ContactEditor::toPerson() const {
    TPerson p;
    if (!edtID_->text().isEmpty()) p.ID = edtID_->text().toInt();
    for (const FieldSpec& f : specs()) p.*f.member = textOf(f.name);
    p.InputCode = p.InputCode.trimmed();
    p.Bank = p.Bank.trimmed();
    p.BankAcct = p.BankAcct.trimmed();
    p.UnitType = cbAcountType_->currentText() == kOwnUnit ? kOwnUnit : kOtherUnit;
    return p;
}

// The insert-or-update message is chosen from the ID shown before the save. A negative result is
// reported with the store's reason; zero with a plain failure message.
bool ContactEditor::btSaveClick() {
    TPerson p = toPerson();
    const bool update = !edtID_->text().isEmpty();
    QString why;
    const int r = PersonStore(*s_.db).savePerson(p, &why);
    if (r < 0) {
        s_.sink->error(QStringLiteral("添加更新失败，Error=") + why);
        return false;
    }
    if (r == 0) {
        s_.sink->error(QStringLiteral("数据添加或更新失败！"));
        return false;
    }
    s_.sink->inform(update ? QStringLiteral("历史单位资料资料更新成功！") : QStringLiteral("新增单位资料添加成功！"));
    // The editor now shows the stored row: saving again updates it.
    if (p.ID > 0) edtID_->setText(QString::number(p.ID));
    emit saved(p.ID);
    btMutiAcount_->setFocus();
    // Clearing also removes the ID, so the next save inserts a new contact.
    if (ckContinueAdd_->isChecked()) clearFields();
    return true;
}

// Closes only after a successful save.
void ContactEditor::btSaveCloseClick() {
    if (btSaveClick()) accept();
}

// With the ID cleared, the next save stores these details as a new contact; focus goes to the
// contact person, the field most likely to change.
void ContactEditor::btMutiAcountClick() {
    edtID_->clear();
    QLineEdit* e = lineOf(fields_.value(QStringLiteral("edtContactor")));
    e->setFocus();
    e->selectAll();
}

// A town is put in front of the address unless the address already contains it: town T with
// address A becomes TA. The type-here item counts as no town and is cleared from the box.
void ContactEditor::edtTownExit() {
    QString town = edtTown_->currentText();
    if (town == kTypeHere) {
        town.clear();
        edtTown_->setEditText(QString());
    }
    if (!town.isEmpty() && !edtAddress_->toPlainText().contains(town))
        edtAddress_->setPlainText(town + edtAddress_->toPlainText());
}

// Runs on country or province change, on entering the city box, and after loadPerson.
void ContactEditor::refillCities() {
    // Emptied first, so a failed look-up leaves it empty.
    setItemsKeepingText(edtCity_, {});
    if (s_.lookups) setItemsKeepingText(edtCity_, s_.lookups->loadCitysByProvince(edtProvince_->currentText()));
}

// On entry: countries reload every time, provinces only the first time (provincesFilled_), with
// the signal blocked so no city refill follows; cities reload when a province is set, and groups
// only when the list is empty. Select-all is deferred one event-loop turn so the widget's own
// focus and click handling does not undo it.
void ContactEditor::onEnter(QWidget* w) {
    if (w == edtCountry_ && s_.lookups) {
        setItemsKeepingText(edtCountry_, s_.lookups->loadDMListByName(QStringLiteral("国家"), QStringLiteral("0")));
    } else if (w == edtProvince_ && !provincesFilled_ && s_.lookups) {
        provincesFilled_ = true;
        const QSignalBlocker block(edtProvince_);
        setItemsKeepingText(edtProvince_, s_.lookups->loadProvinces());
    } else if (w == edtCity_ && !edtProvince_->currentText().isEmpty()) {
        refillCities();
    } else if (w == edtGroup_ && edtGroup_->count() == 0) {
        setItemsKeepingText(edtGroup_, PersonStore(*s_.db).loadPersonTableGroupList());
    }
    if (QLineEdit* e = lineOf(w)) QTimer::singleShot(0, e, [e] { e->selectAll(); });
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) QTimer::singleShot(0, m, [m] { m->selectAll(); });
}

// Installed on every field, on combo line edits, on the type combo and on the input-code label.
bool ContactEditor::eventFilter(QObject* watched, QEvent* event) {
    auto* w = qobject_cast<QWidget*>(watched);
    // A combo's line edit speaks for its combo.
    if (w && !enterTo_.contains(w) && qobject_cast<QComboBox*>(w->parentWidget()) &&
        enterTo_.contains(w->parentWidget()))
        w = w->parentWidget();
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        if (watched->objectName() == QLatin1String("lbInputCode")) {
            s_.sink->inform(QStringLiteral(
                "助记码不是必填项目，该项目主要用来辅助输入。\n\n例如：在收方单位输入\"qly01\"按回车键,"
                "调入助记码等于\"qly01\"的第1个单位;\n例如：在收方单位输入\"qly%\"或\"qly*\"按回车键,"
                "调入助记码含有\"qly\"的第1个单位;"));
            // Consumed, so the label does nothing else.
            return true;
        }
        break;
    case QEvent::FocusIn:
        // Runs for the field itself or for its combo's line edit.
        if (w && enterTo_.contains(w) && (watched == w || watched == lineOf(w))) onEnter(w);
        break;
    case QEvent::FocusOut:
        // Opening the box's own drop-down list is not leaving it.
        if (w == edtTown_ && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            edtTownExit();
        break;
    case QEvent::MouseButtonDblClick:
        // Selects all and swallows the double-click, in line edits, combos and the memo alike.
        if (QLineEdit* e = w ? lineOf(w) : nullptr) {
            e->selectAll();
            return true;
        }
        if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->selectAll();
            return true;
        }
        break;
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(event);
        const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
        // Enter or any typed character; Tab and the arrows keep their use.
        const bool typed = !k->text().isEmpty() && k->text().at(0).isPrint();
        // On the unit type, Enter or a printable key jumps to the group field and is swallowed, so
        // typing never changes the type; Tab and the arrows pass through.
        if (watched == cbAcountType_ && (enter || typed)) {
            edtGroup_->setFocus();
            return true;
        }
        if (enter && w && enterTo_.contains(w)) {
            // With the drop-down open, Enter stays with the combo to pick the item.
            if (auto* c = qobject_cast<QComboBox*>(w); c && c->view()->isVisible()) break;
            // Target found by object name; Enter is swallowed even when no widget has that name.
            if (QWidget* next = findChild<QWidget*>(enterTo_.value(w))) next->setFocus();
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Every event not handled above goes on to QDialog.
    return QDialog::eventFilter(watched, event);
}

}  // namespace contacts
