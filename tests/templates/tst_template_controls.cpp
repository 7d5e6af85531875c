/*
 * Tests the template item controls: reading a control's value as text by case-insensitive name,
 * the remembered look-up index, and placing, hiding and filling controls from a template's cached
 * layout. BillForm builds a small window with a panel for item controls and a separate bar, so
 * tests can check searches both inside the panel and across the whole form. Values are read
 * without ever showing the form.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"
#include "templates/ui/item_controls.h"

using templates::ui::getControlValue;

namespace {

// A bill window: a form with a background panel holding the item controls
// and, outside the panel, one control on the option bar.
struct BillForm {
    QWidget form;
    QWidget* panel;
    QWidget* bar;

    BillForm() {
        form.setObjectName("TfmCheckKDD");
        panel = new QWidget(&form);
        panel->setObjectName("panelImgBg");
        bar = new QWidget(&form);
        bar->setObjectName("shortbar");
    }
    template <class W>
    W* add(const QString& name, QWidget* parent = nullptr) {
        // Controls go on the panel unless another parent is given. The form owns everything, so
        // the controls are freed with it.
        auto* w = new W(parent ? parent : panel);
        w->setObjectName(name);
        return w;
    }
};

}  // namespace

class TestTemplateControls : public QObject {
    Q_OBJECT

private slots:
    // Each row gives a control kind, whether it is hidden, and the text expected. Hidden controls,
    // picture labels and unchecked boxes read as empty, and a ticked box reads as a check mark.
    void valuePerControlClass_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("expected");
        QTest::newRow("edit") << "edit" << false << "北京远航";
        QTest::newRow("hidden edit") << "edit" << true << "";
        QTest::newRow("memo") << "memo" << false << "第一行\n第二行";
        QTest::newRow("rich memo") << "richmemo" << false << "备注";
        QTest::newRow("combo") << "combo" << false << "杭州";
        QTest::newRow("label") << "label" << false << "固定文字";
        QTest::newRow("picture label") << "picture" << false << "";
        QTest::newRow("checked box") << "checked" << false << "√";
        QTest::newRow("unchecked box") << "unchecked" << false << "";
        QTest::newRow("hidden checked box") << "checked" << true << "";
    }
    void valuePerControlClass() {
        QFETCH(QString, kind);
        QFETCH(bool, hidden);
        QFETCH(QString, expected);
        BillForm b;
        QWidget* w = nullptr;
        // The comma operator creates the control and sets its text in one statement.
        if (kind == "edit") w = b.add<QLineEdit>("zdSKR"), static_cast<QLineEdit*>(w)->setText("北京远航");
        if (kind == "memo") w = b.add<QPlainTextEdit>("zdSKR"), static_cast<QPlainTextEdit*>(w)->setPlainText("第一行\n第二行");
        if (kind == "richmemo") w = b.add<QTextEdit>("zdSKR"), static_cast<QTextEdit*>(w)->setPlainText("备注");
        if (kind == "combo") {
            auto* c = b.add<QComboBox>("zdSKR");
            c->setEditable(true);
            c->addItems({"上海", "北京"});
            c->setEditText("杭州");
            w = c;
        }
        if (kind == "label") w = b.add<QLabel>("zdSKR"), static_cast<QLabel*>(w)->setText("固定文字");
        if (kind == "picture") {
            QPixmap px(8, 8);
            px.fill(Qt::red);
            auto* l = b.add<QLabel>("zdSKR");
            l->setPixmap(px);
            w = l;
        }
        if (kind == "checked" || kind == "unchecked") {
            auto* c = b.add<QCheckBox>("zdSKR");
            c->setChecked(kind == "checked");
            w = c;
        }
        QVERIFY(w);
        // Only the control's own hidden flag changes; the form stays unshown for every row.
        w->setVisible(!hidden);
        platform::RecordingMessageSink sink;
        // The form is never shown: printing from a window in the back works too.
        QCOMPARE(getControlValue(b.panel, "ZDSKR", &sink), expected);
        // Searching from the whole form finds the same control, and the name matches in any letter
        // case.
        QCOMPARE(getControlValue(&b.form, "zdskr", &sink), expected);
        // None of the kinds here is unsupported, so nothing may be reported.
        QVERIFY(sink.messages.empty());
    }

    void lookupAndFailures() {
        BillForm b;
        // A control on the bar, outside the panel, is still found when searching from the panel.
        b.add<QLineEdit>("cfgJEDXFormat", b.bar)->setText("打印小写金额");
        b.add<QSpinBox>("zdCount");
        QCOMPARE(getControlValue(b.panel, "CFGJEDXFORMAT"), QStringLiteral("打印小写金额"));
        // A null container or an empty name gives an empty text, even without a sink.
        QCOMPARE(getControlValue(nullptr, "zdSKR"), QString());
        QCOMPARE(getControlValue(b.panel, QString()), QString());

        platform::RecordingMessageSink sink;
        // A spin box is not a supported kind: the value is empty and one message naming its class
        // is sent.
        QCOMPARE(getControlValue(b.panel, "zdCount", &sink), QString());
        QCOMPARE(sink.messages.size(), size_t(1));
        QVERIFY(sink.last().contains("QSpinBox"));

        // A missing control is written to the debug log.
        QTemporaryDir dir;
        store::Database db;
        // Settings keep their debug log in the temporary folder, and the expected Debug.ini entry
        // is read back from there.
        store::Settings settings(db, dir.path());
        QCOMPARE(getControlValue(b.panel, "zdNothing", &sink, &settings), QString());
        QCOMPARE(platform::IniFile(dir.path() + "/Debug.ini").readString("debug", "getControlValue-1"),
                 QStringLiteral("zdNothing=nil  not found."));
    }

    // The remembered look-up never hands out a control that is gone or
    // renamed, and finds one created after a miss.
    void indexFollowsTheControls() {
        BillForm b;
        // The index searches from the panel, and an initial miss must not stick.
        templates::ui::ItemControlIndex index(b.panel);
        QVERIFY(!index.find("zdSKR"));
        auto* first = b.add<QLineEdit>("zdSKR");
        QCOMPARE(index.find("ZDSKR"), first);
        QCOMPARE(index.find("ZDSKR"), first);
        // Renaming the first control must drop its remembered entry, so the newly added zdSkr is
        // returned instead.
        first->setObjectName("zdOld");
        auto* second = b.add<QLineEdit>("zdSkr");
        QCOMPARE(index.find("ZDSKR"), second);
        // Deleting the remembered control must not leave a dangling pointer; the next look-up
        // finds the combo box.
        delete second;
        auto* third = b.add<QComboBox>("zdSKR");
        QCOMPARE(index.find("ZDSKR"), third);
        // Outside the panel the form is searched, as findItemControl does.
        auto* option = b.add<QCheckBox>("cfgDestSiteIsCity", b.bar);
        QCOMPARE(index.find("cfgdestsiteiscity"), option);
        // With no container the index finds nothing, even for a name it found before.
        index.setContainer(nullptr);
        QVERIFY(!index.find("zdSKR"));
    }

    void placingFromTheCache() {
        QTemporaryDir dir;
        const QString file = dir.path() + "/Data/EPData.ini";
        QString why;
        // A bare database with the main tables holds two templates of one kind: 3 with five items
        // and 4 with none.
        QVERIFY2(store::createDatabaseFile(file, store::mainTables(), nullptr, &why), qPrintable(why));
        store::Database db;
        QVERIFY(db.open(file));
        QSqlQuery q(db.db());
        const QString kind = QStringLiteral("快递单");
        QVERIFY(q.exec("INSERT INTO CKTypeTable(CheckTypeID, TypeFirstName, TypeDescribe) VALUES(3, '快递单', 'a')"));
        QVERIFY(q.exec("INSERT INTO CKTypeTable(CheckTypeID, TypeFirstName, TypeDescribe) VALUES(4, '快递单', 'b')"));
        // NameDict lists every control name of the kind, including ZDWPNR, which has no row in
        // template 3.
        for (const char* n : {"ZDSKR", "ZDHKR", "DEFCHECK0", "ZDBZ", "ZDWPNR", "IMGLOGO"})
            QVERIFY(q.exec(QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName) VALUES('快递单', '%1')").arg(n)));
        // Template 3's rows cover a shown item without a default, a hidden item with one, a check
        // box default, a memo default and a picture item.
        QVERIFY(q.exec("INSERT INTO CKControl(CheckTypeID, CtlName, SrcX, SrcY, SrcW, SrcH, NeedShow, InitValue) VALUES"
                       "(3, 'ZDSKR', 100, 40, 200, 22, 1, NULL),"
                       "(3, 'ZDHKR', 10, 20, 30, 40, 0, '默认'),"
                       "(3, 'DEFCHECK0', 5, 6, 50, 16, 1, '0'),"
                       "(3, 'ZDBZ', 300, 200, 150, 40, 1, '易碎'),"
                       "(3, 'IMGLOGO', 0, 0, 40, 40, 1, 'logo.jpg')"));

        platform::RecordingMessageSink sink;
        templates::Catalog catalog(db, sink);
        templates::LayoutCache cache(catalog, dir.path());

        BillForm b;
        auto* skr = b.add<QComboBox>("zdSKR");
        skr->setEditable(true);
        auto* hkr = b.add<QLineEdit>("zdHKR");
        auto* check = b.add<QCheckBox>("defCheck0");
        auto* bz = b.add<QPlainTextEdit>("zdBz");
        auto* wpnr = b.add<QLineEdit>("zdWPNR");
        wpnr->setText("保留");
        QPixmap px(8, 8);
        px.fill(Qt::blue);
        auto* logo = b.add<QLabel>("imgLogo");
        logo->setPixmap(px);

        // Template 3's layout is loaded through the cache, and placing reads positions from that
        // handle.
        auto ini = cache.OpenCheckInif(3);
        templates::ui::setFormControlsPosition(catalog, kind, b.panel, ini.get());
        QVERIFY(!skr->isHidden());
        // ZDSKR's SrcX, SrcY, SrcW and SrcH (100, 40, 200, 22) become the control's geometry
        // unchanged.
        QCOMPARE(skr->geometry(), QRect(100, 40, 200, 22));
        QVERIFY(hkr->isHidden());
        QCOMPARE(hkr->text(), QStringLiteral("默认"));  // a default value is put in even when hidden
        QVERIFY(check->isChecked());                     // any default ticks a check box
        QCOMPARE(bz->toPlainText(), QStringLiteral("易碎"));
        QVERIFY(wpnr->isHidden());  // no row: hidden, text untouched
        QCOMPARE(wpnr->text(), QStringLiteral("保留"));
        QVERIFY(!logo->pixmap().isNull());  // a picture is left alone by a default value
        // A hidden control reads as empty even though it holds the default text.
        QCOMPARE(getControlValue(b.panel, "zdHKR"), QString());

        // A template without items hides every control of the kind.
        auto empty = cache.OpenCheckInif(4);
        // This time the whole form is the container, and template 4, having no items, hides each
        // control named for the kind.
        templates::ui::setFormControlsPosition(catalog, kind, &b.form, empty.get());
        for (QWidget* w : {static_cast<QWidget*>(skr), static_cast<QWidget*>(check), static_cast<QWidget*>(bz)})
            QVERIFY(w->isHidden());
        QVERIFY(sink.messages.empty());

        // No cache handle: nothing moves.
        templates::ui::setFormCtlPositionFromIni("zdSKR", ini.get(), b.panel);
        templates::ui::setFormControlsPosition(catalog, kind, b.panel, nullptr);
        QVERIFY(!skr->isHidden());
    }
};

QTEST_MAIN(TestTemplateControls)
#include "tst_template_controls.moc"
