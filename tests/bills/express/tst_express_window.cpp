/*
 * Drives ExpressSlipWindow end to end on a fresh data folder per test. Each slot builds its own
 * Fixture, which opens the database, settings and contact services, swaps the address book picker
 * and contact editor for recording lambdas, then opens and activates the window. Tests act through
 * item names, option check boxes and lists, and the button click handlers. They check item texts
 * and visibility, captions, the messages caught by the recording sink, rows of DataKDDTable, and
 * words read back from the PDF the window printed into. Tests that change the template rebuild its
 * cached layout and reload it.
 */
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "bills/bill_window_fixture.h"
#include "bills/express/express_logic.h"
#include "bills/express/ui/express_slip_window.h"
#include "bills/ui/bill_environment.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"
#include "support/pdf_words.h"
#include "support/printed_positions.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

using bills::express::ui::ExpressSlipWindow;

namespace {

// The template the window opens on. Tests also pass it to BrowseOldCheck and compare it with the
// saved template column.
const QString kStandard = QStringLiteral("飞鸿速运-标准单");

// A full receiver with a mobile but no phone, so tests can see the mobile move into the phone when
// the template hides the mobile item.
contacts::TPerson receiverContact() {
    contacts::TPerson p;
    p.Name = QStringLiteral("北京远航科技有限公司");
    p.InputCode = QStringLiteral("bjyh");
    p.Contactor = QStringLiteral("Alice");
    p.Province = QStringLiteral("北京市");
    p.City = QStringLiteral("海淀区");
    p.Town = QStringLiteral("中关村");
    p.Address = QStringLiteral("中关村大街27号");
    p.Phone = QString();
    p.Handset = QStringLiteral("13801010002");
    p.Country = QStringLiteral("中国");
    p.Zipcode = QStringLiteral("100080");
    p.UnitType = contacts::kOtherUnit;
    return p;
}

// An express slip window on a fresh data folder, printing into a PDF file,
// with an address book picker that hands out what the test put in.
struct Fixture : testsupport::BillWindowFixture<ExpressSlipWindow> {
    // The value the replaced fetchOnePerson hook returns. Leaving it empty makes a pick come back
    // with nothing.
    std::optional<contacts::TPerson> picked;
    QStringList pickCalls;  // unit type + "|" + title
    // Every person handed to the editPersonFromBill hook, in call order.
    std::vector<contacts::TPerson> edited;

    // The hooks go in after the services exist and before the window is made from the context.
    // Waiting for activation matters because the tests move focus, and Qt does not deliver focus
    // events to widgets of an inactive window.
    bool open() {
        if (!openServices()) return false;
        env->context().fetchOnePerson = [this](QWidget*, const QString& unitType,
                                               const QString& title) {
            pickCalls << unitType + u'|' + title;
            return picked;
        };
        env->context().editPersonFromBill = [this](QWidget*, const contacts::TPerson& p) {
            edited.push_back(p);
        };
        if (!openWindow()) return false;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    // Saves through the environment's person store and returns the copy's ID afterwards.
    int addContact(contacts::TPerson p) {
        env->persons().savePerson(p);
        return p.ID;
    }
    // Items are reached by name through the window, so any item the template defines can be read
    // or set without knowing its widget type.
    QString text(const QString& name) { return w->itemText(name); }
    void set(const QString& name, const QString& value) { w->setItemText(name, value); }
    // Types into a line edit and leaves it, as a clerk does.
    void type(const QString& name, const QString& value) {
        // qobject_cast gives null for items that are not line edits, so this helper is only for
        // QLineEdit items.
        auto* e = qobject_cast<QLineEdit*>(w->item(name));
        e->setFocus();
        e->clear();
        e->insert(value);
        // Moving focus away to the template list is what triggers the edit's leave handling, such
        // as amount conversion and fee cleaning.
        w->cbFirstTypeName()->setFocus();
    }
    int rows() { return countRows(QStringLiteral("DataKDDTable")); }
    // Gives an empty record when the id has no row or the query fails, so value() then yields a
    // null variant and comparisons fail instead of crashing.
    QSqlRecord row(int id) {
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("SELECT * FROM DataKDDTable WHERE \"流水号\" = ?"));
        q.addBindValue(id);
        if (!q.exec() || !q.next()) return {};
        return q.record();
    }
    // The template hides (or shows) an item; the window reloads its layout.
    void setTemplateShows(const QString& itemName, bool shown) {
        // QVERIFY here returns from this helper only, so a failed update does not stop the calling
        // test. Exactly one CKControl row must match the current template and item. The cached
        // layout is rebuilt before reloadTemplate so the reload sees the change.
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral(
            "UPDATE CKControl SET NeedShow = ? WHERE CheckTypeID = ? AND CtlName = ?"));
        q.addBindValue(shown ? 1 : 0);
        q.addBindValue(w->currentTypeId());
        q.addBindValue(itemName);
        QVERIFY(q.exec());
        QVERIFY(q.numRowsAffected() == 1);
        env->cache().buildCheckIniFile(w->currentTypeId());
        w->reloadTemplate();
    }
};

}  // namespace

class TestExpressWindow : public QObject {
    Q_OBJECT

  private slots:
    // Checks the default template and caption, the tool bar buttons, the amount format list, the
    // remembered options, and today's date in the year, month and day items. It ends with the tool
    // bar moving to the bottom.
    void opensOnTheDefaultTemplate() {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.w->currentTemplateName(), kStandard);
        QCOMPARE(f.w->caption(), QStringLiteral("快递单（飞鸿速运-标准单）-ID=-1"));
        // Each listed button must exist on the main tool bar by object name, and the missing name
        // is printed on failure.
        for (const char* b :
             {"btNewCheck", "btOpenCheck", "btSaveCheck", "btSaveAs", "btPrint1", "btPrintAndSave",
              "btMultiPrintF", "btDesign", "btMoveXY", "btSaveSKRen", "btClose"})
            QVERIFY2(f.w->toolBarCheck()->findChild<QToolButton*>(QLatin1String(b)), b);
        // None hides behind the tool bar's overflow arrow.
        for (QToolButton* b : f.w->toolBarCheck()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
            if (b->objectName() != QLatin1String("qt_toolbar_ext_button"))
                QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
        // The paste and second multi-print buttons exist but start disabled.
        for (const char* b : {"btPaste", "btMultiPrintS"}) {
            auto* btn = f.w->toolBarCheck()->findChild<QToolButton*>(QLatin1String(b));
            QVERIFY2(btn && !btn->isEnabled(), b);
        }
        QCOMPARE(f.w->button(QStringLiteral("btPosition"))->text(), QStringLiteral("按钮置底"));
        QVERIFY(!f.w->button(QStringLiteral("btPosition"))->toolTip().isEmpty());
        QVERIFY(f.w->shortbar()->findChild<QToolButton*>(QStringLiteral("btRmember")));
        QComboBox* format = f.w->optionList(QStringLiteral("cfgJEDXFormat"));
        // Fourteen entries, matching the amount format list the logic test checks.
        QCOMPARE(format->count(), 14);
        // The template's remembered options.
        QCOMPARE(format->currentText(), QStringLiteral("00000.00  限万位到分"));
        QVERIFY(f.w->option(QStringLiteral("cfgWantPrintRQ"))->isChecked());
        const QDate today = QDate::currentDate();
        // The date items start on today's date: a four-digit year, with month and day as two
        // digits each.
        QCOMPARE(f.text(QStringLiteral("zdNian")), QString::number(today.year()));
        QCOMPARE(f.text(QStringLiteral("zdYue")), today.toString(QStringLiteral("MM")));
        QCOMPARE(f.text(QStringLiteral("zdRi")), today.toString(QStringLiteral("dd")));
        QVERIFY(f.w->itemVisible(QStringLiteral("zdSKR")));
        // The toolbar goes to the bottom and says so.
        f.w->button(QStringLiteral("btUpOrDown"))->click();
        QVERIFY(f.w->toolbarAtBottom());
        QCOMPARE(f.w->button(QStringLiteral("btPosition"))->text(), QStringLiteral("按钮置顶"));
    }

    // Buttons that widen once the window is on the screen (the recogniser's
    // menu, the batch list) widen the window in the workspace too: "关闭"
    // never goes behind the overflow arrow.
    void toolBarNeverOverflowsInTheWorkspace() {
        Fixture f;
        QVERIFY(f.open());
        // A 1366-wide workspace gives the tool bar a realistic width limit.
        QMdiArea area;
        area.resize(1366, 700);
        QMdiSubWindow* sub = area.addSubWindow(f.w.get());
        area.show();
        sub->show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Turning the paste button into an enabled menu button with a long caption widens it after
        // the window is shown, which is the case this test guards.
        auto* paste = f.w->toolBarCheck()->findChild<QToolButton*>(QStringLiteral("btPaste"));
        auto* menu = new QMenu(paste);
        menu->addAction(QStringLiteral("识别并填入收件人"));
        paste->setMenu(menu);
        paste->setPopupMode(QToolButton::MenuButtonPopup);
        paste->setText(QStringLiteral("地址串识别(&W)……"));
        paste->setEnabled(true);
        auto allShown = [&f] {
            for (QToolButton* b : f.w->toolBarCheck()->findChildren<QToolButton*>(Qt::FindDirectChildrenOnly))
                if (b->objectName() != QLatin1String("qt_toolbar_ext_button") && !b->isVisible()) return false;
            return true;
        };
        // QTRY_VERIFY polls while events are processed, so the width check waits for the relayout
        // instead of failing on the first pass.
        QTRY_VERIFY(f.w->toolBarCheck()->width() >= f.w->toolBarCheck()->sizeHint().width());
        QVERIFY(allShown());
        // The area is declared after the fixture and is destroyed first. As the window's parent it
        // would delete the window, and the fixture's unique_ptr would then delete it a second
        // time. Detaching the window first avoids that.
        area.removeSubWindow(f.w.get());
        f.w->setParent(nullptr);
    }

    // Remembering stores the destination-site option and the amount format under the current
    // template. The two-part template has its own remembered values, the words format with the
    // option off. Switching back restores the standard template's values.
    void rememberedOptionsBelongToTheTemplate() {
        Fixture f;
        QVERIFY(f.open());
        QComboBox* format = f.w->optionList(QStringLiteral("cfgJEDXFormat"));
        f.w->option(QStringLiteral("cfgDestSiteIsCity"))->setChecked(true);
        format->setCurrentText(QStringLiteral("0000.0    限千位到角"));
        f.w->option(QStringLiteral("ckPrintFJROnly"))->setChecked(true);
        f.w->btRememberClick();
        QCOMPARE(f.sink.last(), QStringLiteral("打印勾选及选项已记住！"));
        // The one-side option is the slip's, not the template's: it holds, and its items stay
        // hidden.
        QVERIFY(!f.w->itemVisible(QStringLiteral("zdSKR")));
        f.w->option(QStringLiteral("ckPrintFJROnly"))->setChecked(false);
        QComboBox* list = f.w->cbFirstTypeName();
        list->setCurrentIndex(list->findText(QStringLiteral("云路快递-两联单")));
        f.w->cbFirstTypeNameChange();
        QCOMPARE(f.w->caption(), QStringLiteral("快递单（云路快递-两联单）-ID=-1"));
        QCOMPARE(format->currentText(), bills::express::kWordsFormat);
        QVERIFY(!f.w->option(QStringLiteral("cfgDestSiteIsCity"))->isChecked());
        list->setCurrentIndex(list->findText(kStandard));
        f.w->cbFirstTypeNameChange();
        QCOMPARE(format->currentText(), QStringLiteral("0000.0    限千位到角"));
        QVERIFY(f.w->option(QStringLiteral("cfgDestSiteIsCity"))->isChecked());
    }

    // Clicking the receiver label zone calls the picker once with a unit type and a dialog title,
    // and the chosen person's fields land in the block items listed below.
    void pickZonesFillTheBlocks() {
        Fixture f;
        QVERIFY(f.open());
        f.picked = receiverContact();
        auto* zone = f.w->findChild<QLabel*>(QStringLiteral("shpskr"));
        QVERIFY(zone && zone->isVisible());
        QTest::mouseClick(zone, Qt::LeftButton, {}, zone->rect().center());
        QCOMPARE(f.pickCalls, QStringList{QStringLiteral("往来单位|选择收件人资料")});
        const contacts::TPerson p = *f.picked;
        // Pairs of item name and person field, reused further down to check that the block is
        // cleared.
        const std::pair<const char*, QString> expected[] = {
            {"zdSKR", p.Name},         {"zdSKRLXR", p.Contactor},     {"zdSKRS", p.Province},
            {"zdSKRXS", p.City},       {"edtSJRTown", p.Town},        {"zdSkrDZ", p.Address},
            {"skrHandset", p.Handset}, {"edtCountryDest", p.Country}, {"zdSKRYB", p.Zipcode}};
        for (const auto& [name, value] : expected) QCOMPARE(f.text(QLatin1String(name)), value);
        // The template shows the mobile: it stays out of the phone.
        QCOMPARE(f.text(QStringLiteral("zdskrDH")), QString());

        // The sender zone picks an own company; no choice leaves the block.
        contacts::TPerson own;
        own.Name = QStringLiteral("青岚文化用品有限公司");
        own.Contactor = QStringLiteral("Bob");
        f.picked = own;
        auto* senderZone = f.w->findChild<QLabel*>(QStringLiteral("shpHKR"));
        QTest::mouseClick(senderZone, Qt::LeftButton, {}, senderZone->rect().center());
        QCOMPARE(f.pickCalls.last(), QStringLiteral("我方单位|选择发件人资料"));
        QCOMPARE(f.text(QStringLiteral("zdHKRLXR")), QStringLiteral("Bob"));
        f.picked.reset();
        // With picked reset, the hook returns an empty optional, so the sender block must keep
        // Bob.
        QTest::mouseClick(senderZone, Qt::LeftButton, {}, senderZone->rect().center());
        QCOMPARE(f.text(QStringLiteral("zdHKRLXR")), QStringLiteral("Bob"));

        // A null contact clears the block.
        f.w->setReceiver(nullptr);
        for (const auto& [name, value] : expected) QCOMPARE(f.text(QLatin1String(name)), QString());

        // "存收件人" hands the whole receiver block on, the pick placeholder as empty.
        f.w->setReceiver(receiverContact());
        f.set(QStringLiteral("zdSKR"), QStringLiteral("单击我或红圈选择收件人...:)"));
        // btSaveSKRClick hands the block to editPersonFromBill. The placeholder name arrives
        // empty, the address and mobile come over, and the unit type is the one the receiver
        // picker was called with.
        f.w->btSaveSKRClick();
        QCOMPARE(int(f.edited.size()), 1);
        QCOMPARE(f.edited[0].Name, QString());
        QCOMPARE(f.edited[0].Address, p.Address);
        QCOMPARE(f.edited[0].Handset, p.Handset);
        QCOMPARE(f.edited[0].UnitType, QStringLiteral("往来单位"));
        // The button clears the placeholder from the block as well.
        f.w->button(QStringLiteral("btSaveSKRen"))->click();
        QCOMPARE(int(f.edited.size()), 2);
        QCOMPARE(f.edited[1].Name, QString());
        QCOMPARE(f.text(QStringLiteral("zdSKR")), QString());
    }

    void enterLooksUpByNameThenCode() {
        Fixture f;
        QVERIFY(f.open());
        // Two contacts share the receiver's details but differ in name, code and contact person,
        // so the contact field shows which one a lookup found.
        f.addContact(receiverContact());
        contacts::TPerson odd = receiverContact();
        odd.Name = QStringLiteral("O'Neil \"100%\" Co");
        odd.InputCode = QStringLiteral("oneil");
        odd.Contactor = QStringLiteral("Neil");
        f.addContact(odd);

        auto* company = qobject_cast<QComboBox*>(f.w->item(QStringLiteral("zdSKR")));
        company->setFocus();
        // The typed input code matches no name, so pressing Return finds the contact by its code.
        QTest::keyClicks(company->lineEdit(), QStringLiteral("bjyh"));
        QTest::keyClick(company, Qt::Key_Return);
        QCOMPARE(f.text(QStringLiteral("zdSKR")), QStringLiteral("北京远航科技有限公司"));
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        // The company list was loaded on entry.
        QVERIFY(company->findText(odd.Name) >= 0);

        // Full names with quotes and "%" are names, found as they are.
        company->setEditText(odd.Name);
        QTest::keyClick(company, Qt::Key_Return);
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Neil"));
        // "%" in a code matches any code containing the rest.
        company->setEditText(QStringLiteral("%jy"));
        QTest::keyClick(company, Qt::Key_Return);
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        // Nothing found: the block stays.
        company->setEditText(QStringLiteral("' OR 1=1 --"));
        QTest::keyClick(company, Qt::Key_Return);
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        QVERIFY(f.sink.messages.empty());

        // Choosing from the drop-down looks the name up, except while a batch fills the window.
        const int i = company->findText(odd.Name);
        {
            // While the loading scope object lives, activated() does not start a lookup. Once it
            // is destroyed at the closing brace, the same signal fills the block from the second
            // contact.
            const auto loading = f.w->loadingScope();
            emit company->activated(i);
            QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        }
        emit company->activated(i);
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Neil"));
    }

    void amountFieldFormats() {
        Fixture f;
        QVERIFY(f.open());
        QComboBox* format = f.w->optionList(QStringLiteral("cfgJEDXFormat"));
        auto* amount = qobject_cast<QLineEdit*>(f.w->item(QStringLiteral("zdJEDX1")));
        // In the default five-box format, 1234.5 is padded to 01234.50 and each digit becomes one
        // character. The typed figures are kept in the tool tip.
        f.type(QStringLiteral("zdJEDX1"), QStringLiteral("1234.5"));
        QCOMPARE(amount->text(), QStringLiteral("零壹贰叁肆伍零"));
        QCOMPARE(amount->toolTip(), QStringLiteral("1234.5"));
        // Entering again shows the figures, all selected; leaving converts again.
        amount->setFocus();
        QCOMPARE(amount->text(), QStringLiteral("1234.5"));
        QCOMPARE(amount->selectedText(), QStringLiteral("1234.5"));
        f.w->cbFirstTypeName()->setFocus();
        QCOMPARE(amount->text(), QStringLiteral("零壹贰叁肆伍零"));
        // Another format converts the typed figures at once.
        format->setCurrentText(bills::express::kWordsFormat);
        QCOMPARE(amount->text(), QStringLiteral("壹仟贰佰叁拾肆元伍角整"));
        format->setCurrentText(QStringLiteral("000       限百位无小数"));
        QCOMPARE(amount->text(), QStringLiteral("超出位数限制"));
        format->setCurrentText(bills::express::kFiguresFormat);
        QCOMPARE(amount->text(), QStringLiteral("1234.5"));
        QVERIFY(f.sink.messages.empty());

        // Full-width digits and several points are refused and stay.
        format->setCurrentText(QStringLiteral("00000.00  限万位到分"));
        for (const QString& bad :
             {QStringLiteral("１２３"), QStringLiteral("1.2.3"), QStringLiteral("12abc")}) {
            // Clearing the sink first makes last() belong to this input. Each bad input raises
            // kInvalidAmountMessage and stays in the field unconverted.
            f.sink.clear();
            f.type(QStringLiteral("zdJEDX1"), bad);
            QCOMPARE(f.sink.last(), bills::express::kInvalidAmountMessage);
            QCOMPARE(amount->text(), bad);
        }

        // The batch list sets the figures and calls the leave rule.
        f.set(QStringLiteral("zdJEDX1"), QStringLiteral("88"));
        // setItemText alone does not convert. zdJEDX1Exit does, so 88 becomes 00088.00, shown as
        // seven characters.
        f.w->zdJEDX1Exit();
        QCOMPARE(amount->text(), QStringLiteral("零零零捌捌零零"));
        // Fees typed in full-width digits are cleaned on leaving; free text stays.
        f.type(QStringLiteral("zdYunFee"), QStringLiteral("１２。５"));
        QCOMPARE(f.text(QStringLiteral("zdYunFee")), QStringLiteral("12.5"));
        // The typed word is not a number, so leaving the field keeps it as typed.
        f.type(QStringLiteral("zdYunFee"), QStringLiteral("到付"));
        QCOMPARE(f.text(QStringLiteral("zdYunFee")), QStringLiteral("到付"));
    }

    void mobileAndPhoneRules() {
        Fixture f;
        QVERIFY(f.open());
        // Hiding the mobile item in the template is what lets its value move into the phone.
        f.setTemplateShows(QStringLiteral("SKRHANDSET"), false);
        QVERIFY(!f.w->itemVisible(QStringLiteral("skrHandset")));
        // A receiver without a phone: the hidden mobile moves into the phone.
        f.w->setReceiver(receiverContact());
        QCOMPARE(f.text(QStringLiteral("zdskrDH")), QStringLiteral("13801010002"));
        // Entering an empty phone does the same.
        f.set(QStringLiteral("zdskrDH"), QString());
        f.w->item(QStringLiteral("zdskrDH"))->setFocus();
        QCOMPARE(f.text(QStringLiteral("zdskrDH")), QStringLiteral("13801010002"));
        // A phone of its own stays.
        contacts::TPerson withPhone = receiverContact();
        withPhone.Phone = QStringLiteral("010-62880000");
        f.w->setReceiver(withPhone);
        QCOMPARE(f.text(QStringLiteral("zdskrDH")), QStringLiteral("010-62880000"));

        // "合并手机到电话": tick, untick, tick gives what one tick gives.
        QCheckBox* merge = f.w->option(QStringLiteral("ckHandset2Phone"));
        // Ticking appends the mobile after a backslash, and unticking removes exactly that suffix.
        // Ticking again rebuilds the same text rather than adding a second copy.
        merge->setChecked(true);
        const QString merged = f.text(QStringLiteral("zdskrDH"));
        QCOMPARE(merged, QStringLiteral("010-62880000\\13801010002"));
        merge->setChecked(false);
        QCOMPARE(f.text(QStringLiteral("zdskrDH")), QStringLiteral("010-62880000"));
        merge->setChecked(true);
        QCOMPARE(f.text(QStringLiteral("zdskrDH")), merged);

        // Destination station = city, at once and on every city change.
        f.w->option(QStringLiteral("cfgDestSiteIsCity"))->setChecked(true);
        QCOMPARE(f.text(QStringLiteral("cbDestSite")), QStringLiteral("海淀区"));
        f.set(QStringLiteral("zdSKRXS"), QStringLiteral("朝阳区"));
        QCOMPARE(f.text(QStringLiteral("cbDestSite")), QStringLiteral("朝阳区"));
        f.w->option(QStringLiteral("cfgDestSiteIsCity"))->setChecked(false);
        f.set(QStringLiteral("zdSKRXS"), QStringLiteral("西城区"));
        QCOMPARE(f.text(QStringLiteral("cbDestSite")), QStringLiteral("朝阳区"));
    }

    void popupListsServeTheirEdits() {
        Fixture f;
        QVERIFY(f.open());
        // With the destination-site option on, choosing a city also fills cbDestSite.
        f.w->option(QStringLiteral("cfgDestSiteIsCity"))->setChecked(true);
        QWidget* province = f.w->item(QStringLiteral("zdSKRS"));
        province->setFocus();
        // Focusing the province edit shows the Cb_S list over it with the same geometry. More than
        // 30 entries shows the province list was loaded.
        QComboBox* provinces = f.w->popupList(QStringLiteral("Cb_S"));
        QVERIFY(provinces->isVisible());
        QCOMPARE(provinces->geometry(), province->geometry());
        QVERIFY(provinces->count() > 30);
        // Each change goes into the edit at once.
        provinces->setCurrentIndex(provinces->findText(QStringLiteral("浙江省")));
        QCOMPARE(f.text(QStringLiteral("zdSKRS")), QStringLiteral("浙江省"));
        // The city list holds the cities of that province; choosing one sets the station too.
        f.w->item(QStringLiteral("zdSKRXS"))->setFocus();
        QVERIFY(!provinces->isVisible());
        QComboBox* cities = f.w->popupList(QStringLiteral("Cb_XS"));
        QVERIFY(cities->isVisible());
        const int hz = cities->findText(QStringLiteral("杭州市"));
        QVERIFY2(hz >= 0, qPrintable(QStringList([&] {
                                         QStringList l;
                                         for (int i = 0; i < cities->count(); ++i)
                                             l << cities->itemText(i);
                                         return l;
                                     }())
                                         .join(u',')));
        cities->setCurrentIndex(hz);
        // Leaving the city edit hides the list and keeps the chosen city in both the edit and the
        // station.
        f.w->item(QStringLiteral("zdPJBH"))->setFocus();
        QVERIFY(!cities->isVisible());
        QCOMPARE(f.text(QStringLiteral("zdSKRXS")), QStringLiteral("杭州市"));
        QCOMPARE(f.text(QStringLiteral("cbDestSite")), QStringLiteral("杭州市"));

        // A multi-line remark survives a look at the remark list.
        auto* remark = qobject_cast<QPlainTextEdit*>(f.w->item(QStringLiteral("zdBz")));
        remark->setPlainText(QStringLiteral("第一行\n第二行"));
        // Double-clicking the remark's viewport opens cbBZ, and closePopups must not replace the
        // two-line text with a list entry.
        QTest::mouseDClick(remark->viewport(), Qt::LeftButton);
        QVERIFY(f.w->popupList(QStringLiteral("cbBZ"))->isVisible());
        f.w->closePopups();
        QCOMPARE(remark->toPlainText(), QStringLiteral("第一行\n第二行"));
    }

    void printOneSideOnly() {
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdSKRLXR"), QStringLiteral("Alice"));
        f.set(QStringLiteral("zdHKRLXR"), QStringLiteral("Bob"));
        // Ticking the one-side option hides every item in receiverItems() but keeps their text.
        // Printing then leaves the receiver's contact out of the PDF while the sender's contact
        // appears.
        f.w->option(QStringLiteral("ckPrintFJROnly"))->setChecked(true);
        for (const QString& n : bills::express::receiverItems())
            QVERIFY2(!f.w->itemVisible(n), qPrintable(n));
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        QVERIFY(f.w->btPrint1Click());
        auto pdf = testsupport::readPdfWords(f.pdf);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QVERIFY(!pdf.find(QStringLiteral("Bob")).empty());
        QVERIFY(pdf.find(QStringLiteral("Alice")).empty());
        // Unticked: back where the template puts them, text and all.
        f.w->option(QStringLiteral("ckPrintFJROnly"))->setChecked(false);
        QVERIFY(f.w->itemVisible(QStringLiteral("zdSKRLXR")));
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        // The date is not printed: its items go.
        f.w->option(QStringLiteral("cfgWantPrintRQ"))->setChecked(false);
        QVERIFY(!f.w->itemVisible(QStringLiteral("zdNian")));
        QVERIFY(!f.w->itemVisible(QStringLiteral("SelDate")));
        f.w->option(QStringLiteral("cfgWantPrintRQ"))->setChecked(true);
        QVERIFY(f.w->itemVisible(QStringLiteral("zdNian")));
    }

    // In the three-box format, 12000 shows the over-limit text, yet the saved amount column keeps
    // the typed figures.
    void amountTooLongForItsBoxesKeepsTheFigures() {
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdSKR"), QStringLiteral("Receiver Co"));
        f.w->optionList(QStringLiteral("cfgJEDXFormat"))->setCurrentText(QStringLiteral("000       限百位无小数"));
        f.type(QStringLiteral("zdJEDX1"), QStringLiteral("12000"));
        QCOMPARE(f.text(QStringLiteral("zdJEDX1")), QStringLiteral("超出位数限制"));
        f.w->btSaveCheckClick();
        QCOMPARE(f.row(f.w->billId()).value(QStringLiteral("金额大写1")).toString(), QStringLiteral("12000"));
    }

    void saveReopenCopy() {
        Fixture f;
        QVERIFY(f.open());
        // A distinct value in every saved item.
        for (const auto& c : bills::express::savedColumns())
            f.set(c.control, QStringLiteral("v-") + c.column);
        // A 200-character address replaces its column's value, to check that long text survives
        // save and reload.
        const QString longAddress = QString(QStringLiteral("长")).repeated(200);
        f.set(QStringLiteral("zdSkrDZ"), longAddress);
        // Under the default format, 1200 is padded to 01200.00, and that cell text is what the
        // amount column stores.
        f.type(QStringLiteral("zdJEDX1"), QStringLiteral("1200"));
        // The date is stored as an ISO string, and the ticked check item's text goes into the
        // other-options column.
        f.w->SelDate()->setDate(QDate(2024, 5, 18));
        f.w->checkItems()[1]->setChecked(true);
        QVERIFY(!f.w->isSaved());
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("新快递单保存成功！ "));
        QCOMPARE(f.rows(), 1);
        const int id = f.w->billId();
        QVERIFY(id > 0);
        QCOMPARE(f.w->caption(), QStringLiteral("快递单(飞鸿速运-标准单)-ID=%1").arg(id));
        const QSqlRecord r = f.row(id);
        for (const auto& c : bills::express::savedColumns()) {
            const QString want = c.control == QLatin1String("zdSkrDZ")
                                     ? longAddress
                                     : QStringLiteral("v-") + c.column;
            QCOMPARE(r.value(c.column).toString(), want);
        }
        QCOMPARE(r.value(QStringLiteral("金额大写1")).toString(), QStringLiteral("零壹贰零零零零"));
        QCOMPARE(r.value(QStringLiteral("寄件日期")).toString(), QStringLiteral("2024-05-18"));
        QCOMPARE(r.value(QStringLiteral("模板种类")).toString(), kStandard);
        QCOMPARE(r.value(QStringLiteral("其他选项")).toString(), f.w->checkItems()[1]->text());

        // A second save without edits writes nothing and only reports that.
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("没有改动,无需保存~"));

        // New: the receiver and the parcel go, the sender and fees stay.
        f.w->btNewClick();
        QCOMPARE(f.w->caption(), QStringLiteral("新快递单-ID=-1"));
        for (const char* n :
             {"zdSKR", "zdSkrDZ", "edtCountryDest", "zdPJBH", "cbDestSite", "edtWeight", "zdWPNR"})
            QCOMPARE(f.text(QLatin1String(n)), QString());
        QCOMPARE(f.text(QStringLiteral("zdHKR")), QStringLiteral("v-寄件单位"));
        QCOMPARE(f.text(QStringLiteral("zdBaoZFee")), QStringLiteral("v-包装费"));
        // Overwriting sender-side and fee items after New lets the reopen below prove they are
        // restored from the row.
        for (const char* n : {"edtCountryFrom", "cbFromSite", "zdTiJi", "zdBaoZFee", "zdYunFee"})
            f.set(QLatin1String(n), QStringLiteral("other"));

        // Reopened: every column back, including those the window used to keep.
        f.w->BrowseOldCheck(kStandard, QString::number(id));
        QCOMPARE(f.w->caption(), QStringLiteral("历史快递单查看（流水号为：%1)").arg(id));
        QVERIFY(f.w->isHistory() && f.w->isSaved());
        for (const auto& c : bills::express::savedColumns()) {
            const QString want = c.control == QLatin1String("zdSkrDZ")
                                     ? longAddress
                                     : QStringLiteral("v-") + c.column;
            QCOMPARE(f.text(c.control), want);
        }
        QCOMPARE(f.w->SelDate()->date(), QDate(2024, 5, 18));
        QCOMPARE(f.text(QStringLiteral("zdRi")), QStringLiteral("18"));
        QCOMPARE(f.text(QStringLiteral("zdJEDX1")), QStringLiteral("零壹贰零零零零"));
        QVERIFY(f.w->checkItems()[1]->isChecked());
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(),
                 QStringLiteral("历史单据不能保存，请点击【复制】后,再保存为新单据！"));
        QCOMPARE(f.rows(), 1);

        // Copy, save again: a second row with the same data.
        f.w->btSaveAsClick();
        QCOMPARE(f.w->caption(), QStringLiteral("已复制保存过的单据为一张新单~"));
        QCOMPARE(f.w->billId(), -1);
        f.w->btSaveCheckClick();
        QCOMPARE(f.rows(), 2);
        const QSqlRecord copy = f.row(f.w->billId());
        QCOMPARE(copy.value(QStringLiteral("包装费")).toString(), QStringLiteral("v-包装费"));
        QCOMPARE(copy.value(QStringLiteral("收件地址")).toString(), longAddress);
        QCOMPARE(copy.value(QStringLiteral("金额大写1")).toString(), QStringLiteral("零壹贰零零零零"));

        // An edit of the saved copy updates its row.
        f.set(QStringLiteral("zdWPNR"), QStringLiteral("文件"));
        QVERIFY(!f.w->isSaved());
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(),
                 QStringLiteral("快递单修改保存成功（要修改成新快递单请先点击【复制】按钮）！ "));
        QCOMPARE(f.rows(), 2);
    }

    void editsOfASavedSlipAreSaved_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("column");
        QTest::newRow("account") << "zdUserCode" << "快递帐号";
        QTest::newRow("time") << "zdTime" << "寄件时间";
        QTest::newRow("amount") << "zdJEDX1" << "金额大写1";
        QTest::newRow("custom") << "zdDef2" << "自定义2";
    }
    // Each row saves a slip, passes through the amount field without changing it, then edits one
    // control and saves again. Line edits are typed into so their leave rules run, and other
    // controls are set directly. For the amount, 35 is stored in its shown form, 00035.00 in
    // cells, so the expected value is read from the field.
    void editsOfASavedSlipAreSaved() {
        QFETCH(QString, control);
        QFETCH(QString, column);
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdSKR"), QStringLiteral("Receiver Co"));
        f.type(QStringLiteral("zdJEDX1"), QStringLiteral("12"));
        f.w->btSaveCheckClick();
        QVERIFY(f.w->isSaved());
        // Passing through the amount field swaps figures and format: no edit.
        f.w->item(QStringLiteral("zdJEDX1"))->setFocus();
        f.w->cbFirstTypeName()->setFocus();
        QVERIFY(f.w->isSaved());
        if (qobject_cast<QLineEdit*>(f.w->item(control))) f.type(control, QStringLiteral("35"));
        else f.set(control, QStringLiteral("35"));
        QVERIFY(!f.w->isSaved());
        f.w->btSaveCheckClick();
        const QString want = control == QLatin1String("zdJEDX1") ? f.text(control) : QStringLiteral("35");
        QCOMPARE(f.row(f.w->billId()).value(column).toString(), want);
    }

    void reopenedAmountConvertsLikeATypedOne_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("cells") << "00000.00  限万位到分";
        QTest::newRow("cells without decimals") << "000000    限十万位无小数";
        QTest::newRow("words") << "打印中国传统大写金额";
        QTest::newRow("figures") << "打印小写金额";
    }
    // Each format renders 1204 on save, and after New and a reopen the field must show the same
    // text. Entering shows figures starting with 1204, which allows trailing decimals. Leaving
    // reproduces the shown text without an invalid-amount message, so the reopened text was read
    // back into figures.
    void reopenedAmountConvertsLikeATypedOne() {
        QFETCH(QString, format);
        Fixture f;
        QVERIFY(f.open());
        QComboBox* formats = f.w->optionList(QStringLiteral("cfgJEDXFormat"));
        formats->setCurrentText(format);
        f.set(QStringLiteral("zdSKR"), QStringLiteral("Receiver Co"));
        f.type(QStringLiteral("zdJEDX1"), QStringLiteral("1204"));
        const QString shown = f.text(QStringLiteral("zdJEDX1"));
        f.w->btSaveCheckClick();
        const int id = f.w->billId();
        f.w->btNewClick();
        f.w->BrowseOldCheck(kStandard, QString::number(id));
        QCOMPARE(f.text(QStringLiteral("zdJEDX1")), shown);
        f.sink.clear();
        // Tabbing through: the figures on entry, the same format on leaving, no complaint.
        auto* amount = qobject_cast<QLineEdit*>(f.w->item(QStringLiteral("zdJEDX1")));
        amount->setFocus();
        QVERIFY2(amount->text().startsWith(QStringLiteral("1204")), qPrintable(amount->text()));
        f.w->cbFirstTypeName()->setFocus();
        QCOMPARE(amount->text(), shown);
        QVERIFY(f.sink.messages.empty());
        // Another format still converts.
        formats->setCurrentText(bills::express::kWordsFormat);
        QCOMPARE(amount->text(), QStringLiteral("壹仟贰佰零肆元整"));
    }

    // A single click near the left edge of the city edit must open the Cb_XS drop-down, and
    // QTRY_VERIFY waits for the popup view. Down then Return picks an entry and closes the list,
    // leaving a city in the edit.
    void cityListOpensWithOneClick() {
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdSKRS"), QStringLiteral("浙江省"));
        QWidget* city = f.w->item(QStringLiteral("zdSKRXS"));
        QVERIFY(city->isVisible());
        QTest::mouseClick(city, Qt::LeftButton, {}, QPoint(5, city->height() / 2));
        QComboBox* list = f.w->popupList(QStringLiteral("Cb_XS"));
        QTRY_VERIFY(list->view()->isVisible());
        QVERIFY(list->count() > 5);
        QTest::keyClick(list->view(), Qt::Key_Down);
        QTest::keyClick(list->view(), Qt::Key_Return);
        QTRY_VERIFY(!list->view()->isVisible());
        QVERIFY(!f.text(QStringLiteral("zdSKRXS")).isEmpty());
    }

    // The receiver placeholder is saved as an empty receiver column.
    void placeholderAndCloseQuestion() {
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdSKR"), QStringLiteral("单击我或红圈选择收件人...:)"));
        f.set(QStringLiteral("zdSKRLXR"), QStringLiteral("Alice"));
        f.w->btSaveCheckClick();
        QCOMPARE(f.row(f.w->billId()).value(QStringLiteral("收件单位")).toString(), QString());
        // Changed with receiver and contact filled: the question, No closes unsaved.
        f.set(QStringLiteral("zdSKR"), QStringLiteral("远航"));
        f.sink.clear();
        // The queued false answers the close question with No, so close() succeeds without saving
        // and the table keeps one row.
        f.sink.answers = {false};
        QVERIFY(f.w->close());
        QCOMPARE(f.sink.messages.front().text, QStringLiteral("是否保存该快递单？"));
        QCOMPARE(f.sink.messages.front().caption, QStringLiteral("关闭快递单"));
        QCOMPARE(f.rows(), 1);
    }

    // Id 4242 has no row in the fresh database, so the reopen fails with a message. The window
    // still switches to history mode, keeps the text it had, refuses to save and leaves the table
    // empty.
    void failedReopenIsStillHistory() {
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdSKRLXR"), QStringLiteral("Alice"));
        f.w->BrowseOldCheck(kStandard, QStringLiteral("4242"));
        QCOMPARE(f.sink.last(), QStringLiteral("调出历史数据失败！"));
        QVERIFY(f.w->isHistory() && f.w->isSaved());
        QCOMPARE(f.w->caption(), QStringLiteral("历史快递单查看（流水号为：4242)"));
        QCOMPARE(f.text(QStringLiteral("zdSKRLXR")), QStringLiteral("Alice"));
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(),
                 QStringLiteral("历史单据不能保存，请点击【复制】后,再保存为新单据！"));
        QCOMPARE(f.rows(), 0);
    }

    void printsValuesAtTemplatePositions() {
        Fixture f;
        QVERIFY(f.open());
        f.set(QStringLiteral("zdPJBH"), QStringLiteral("88012345"));
        f.set(QStringLiteral("zdSKRLXR"), QStringLiteral("Alice"));
        f.set(QStringLiteral("zdHKRLXR"), QStringLiteral("Bob"));
        f.set(QStringLiteral("skrHandset"), QStringLiteral("13801010002"));
        f.set(QStringLiteral("zdSKR"), QStringLiteral("单击我或红圈选择收件人...:)"));
        QVERIFY(f.w->btPrint1Click());
        const auto pdf = testsupport::readPdfWords(f.pdf);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        // checkPrintedPositions gets template item names in upper case with the text each should
        // print. It returns a description of any misplaced word, or an empty string when all are
        // in place.
        const QString misplaced = testsupport::checkPrintedPositions(
            pdf, f.env->catalog(), f.w->currentTypeId(),
            {{QStringLiteral("ZDPJBH"), QStringLiteral("88012345")},
             {QStringLiteral("ZDSKRLXR"), QStringLiteral("Alice")},
             {QStringLiteral("ZDHKRLXR"), QStringLiteral("Bob")},
             {QStringLiteral("SKRHANDSET"), QStringLiteral("13801010002")}},
            true);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        // The placeholder was emptied and printed nothing.
        QCOMPARE(f.text(QStringLiteral("zdSKR")), QString());

        // Repeat print asks for 80 and gets 50; print and save twice stores two rows.
        f.w->context().askValue = [](QWidget*, const QString&, const QString&, const QString&) {
            return QStringLiteral("80");
        };
        QVERIFY(f.w->btMultiPrintFClick());
        QCOMPARE(f.env->target().copies(), 50);
        f.set(QStringLiteral("zdSKR"), QStringLiteral("远航"));
        // Two print-and-save calls give two rows ordered by serial number. The first keeps the
        // slip number, and the second has an empty one but carries the receiver set just before.
        QVERIFY(f.w->btPrintAndSaveClick());
        QVERIFY(f.w->btPrintAndSaveClick());
        QCOMPARE(f.rows(), 2);
        QSqlQuery q(f.db.db());
        QVERIFY(q.exec(QStringLiteral(
            "SELECT \"快递单号\", \"收件单位\" FROM DataKDDTable ORDER BY \"流水号\"")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("88012345"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString());
        QCOMPARE(q.value(1).toString(), QStringLiteral("远航"));
    }

    // The memo is shrunk to 120 by 20 before a 200-character address is loaded. That drops its
    // font to 7 points without cutting the text. Replacing it with one character and editing
    // brings the font back to 9.
    void longAddressInASmallMemo() {
        Fixture f;
        QVERIFY(f.open());
        auto* memo = qobject_cast<QPlainTextEdit*>(f.w->item(QStringLiteral("zdSkrDZ")));
        memo->setGeometry(memo->x(), memo->y(), 120, 20);
        contacts::TPerson p = receiverContact();
        p.Address = QString(QStringLiteral("地址")).repeated(100);
        f.w->setReceiver(p);
        QCOMPARE(memo->font().pointSize(), 7);
        QCOMPARE(memo->toPlainText(), p.Address);
        memo->setPlainText(QStringLiteral("短"));
        QTest::keyClick(memo, Qt::Key_Backspace);
        QCOMPARE(memo->font().pointSize(), 9);
    }
};

// QTEST_MAIN creates the application the widgets need and runs every private slot in declaration
// order. The moc include builds the Q_OBJECT class defined in this file.
QTEST_MAIN(TestExpressWindow)
#include "tst_express_window.moc"
