/*
 * Drives the dictionary, currency and province windows through their widgets and click handlers
 * against a database reset in init(). init() seeds template 7 with one common and one template-7
 * entry under 始发站, which the dictionary tests start from. One RecordingMessageSink is shared by
 * all tests and cleared in init(); its answers list decides what the windows' questions get back.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QtTest>

#include "contacts/lookups.h"
#include "platform/message_sink.h"
#include "shell/ui/currency_window.h"
#include "shell/ui/dictionary_window.h"
#include "shell/ui/province_window.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

class TestDictionaryWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    std::unique_ptr<store::Database> db;
    platform::RecordingMessageSink sink;

    // QVERIFY2 returns from this helper only, printing the failing SQL.
    void exec(const QString& sql) { QVERIFY2(QSqlQuery(db->db()).exec(sql), qPrintable(sql)); }
    // Errors are not reported; a failed query gives an empty list.
    QStringList values(const QString& sql) {
        QStringList out;
        QSqlQuery q(db->db());
        q.exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        // The sink is a member that outlives each test, so its records are dropped here.
        sink.clear();
        exec(QStringLiteral("DELETE FROM DMTable"));
        exec(QStringLiteral("DELETE FROM CKTypeTable"));
        exec(QStringLiteral("INSERT INTO CKTypeTable(CheckTypeID, TypeName, Visiable) VALUES(7,'快递单（测试）','启用')"));
        exec(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES('始发站','公共站',0),"
                            "('始发站','本站',7)"));
    }
    void cleanup() {
        db.reset();
        dir.reset();
    }

    void dictionaryWindowEditsEntries() {
        shell::DictionaryWindow w(*db, &sink);
        w.loadFor(7);
        w.show();
        QCOMPARE(w.checkTypeId(), 7);
        QCOMPARE(w.windowTitle(), QStringLiteral("字典设置-快递单（测试）(单据号=7)"));
        // On load the window selects the first list.
        QCOMPARE(w.listBoxNames()->currentItem()->text(), QStringLiteral("始发站"));
        // With the common box checked, both the common and the template-7 entry show.
        QCOMPARE(w.grid()->rowCount(), 2);
        // One click on an entry edits it.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {},
                          w.grid()->visualItemRect(w.grid()->item(1, 0)).center());
        // A single click opens an editor, so a line edit has focus in the grid's viewport.
        QVERIFY(qobject_cast<QLineEdit*>(w.grid()->viewport()->focusWidget()));
        w.grid()->setCurrentCell(1, 1);
        w.ckCommon()->setChecked(false);
        // Unchecking hides the common entry and keeps the template's own.
        QCOMPARE(w.grid()->rowCount(), 1);

        // "+添加", type over the placeholder, "保存并刷新".
        w.findChild<QPushButton*>(QStringLiteral("btAdd"))->click();
        // The added row comes with an open editor over its placeholder text.
        QCOMPARE(w.grid()->rowCount(), 2);
        auto* editor = qobject_cast<QLineEdit*>(w.grid()->viewport()->focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("新站'"));
        w.findChild<QPushButton*>(QStringLiteral("btSave"))->click();
        // Saving stores the typed text in place of the placeholder, the quote kept as typed.
        QCOMPARE(values(QStringLiteral("SELECT DMValue FROM DMTable WHERE CheckTypeID = 7 ORDER BY DMValue")),
                 (QStringList{"新站'", "本站"}));
        QCOMPARE(w.grid()->rowCount(), 2);

        // A new list for this template only.
        w.edtNewName()->setEditText(QStringLiteral("国家"));
        w.btAddNameClick();
        // The new list is stored under template 7, not 0.
        QCOMPARE(values(QStringLiteral("SELECT CheckTypeID FROM DMTable WHERE DMName = '国家'")), QStringList{"7"});
        QCOMPARE(w.listBoxNames()->currentItem()->text(), QStringLiteral("国家"));

        // Deleting the placeholder, the list's only entry, drops the list.
        w.btDeleteClick();
        QCOMPARE(sink.last(), QStringLiteral("确认删除字典项目吗？"));
        QCOMPARE(w.listBoxNames()->count(), 1);
    }

    void newEntryStaysInItsListAndSharedListsStay() {
        exec(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES('备注','易碎',0),"
                            "('物品内容','文件',0)"));
        shell::DictionaryWindow w(*db, &sink);
        w.loadFor(7);
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // 始发站, 备注 and 物品内容: the common lists show alongside the template's own.
        QCOMPARE(w.listBoxNames()->count(), 3);
        // A list for this template only: the shared lists stay listed.
        w.edtNewName()->setEditText(QStringLiteral("国家"));
        w.btAddNameClick();
        QStringList names;
        for (int i = 0; i < w.listBoxNames()->count(); ++i) names << w.listBoxNames()->item(i)->text();
        QCOMPARE(names, (QStringList{"国家", "备注", "始发站", "物品内容"}));
        // The placeholder of the new list is never a choice in a bill.
        contacts::Lookups lookups(*db);
        // Ids 0 and 7 cover both the common and the template lists, and still nothing is offered.
        QCOMPARE(lookups.loadDMListByName(QStringLiteral("国家"), QStringLiteral("0,7")), QStringList());

        // Typed into 备注, then 物品内容 clicked: the entry belongs to 备注.
        w.listBoxNames()->setCurrentRow(int(names.indexOf(QStringLiteral("备注"))));
        w.findChild<QPushButton*>(QStringLiteral("btAdd"))->click();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->setText(QStringLiteral("勿压"));
        const int goods = int(names.indexOf(QStringLiteral("物品内容")));
        // Clicking another list while the editor is open commits the typed entry first, to the
        // list it was typed in, as the query below shows.
        QTest::mouseClick(w.listBoxNames()->viewport(), Qt::LeftButton, {},
                          w.listBoxNames()->visualItemRect(w.listBoxNames()->item(goods)).center());
        QCOMPARE(w.listBoxNames()->currentRow(), goods);
        QCOMPARE(values(QStringLiteral("SELECT DMName FROM DMTable WHERE DMValue = '勿压'")), QStringList{"备注"});
    }

    void dictionaryDeleteAsksFirst() {
        exec(QStringLiteral("INSERT INTO CKTypeTable(CheckTypeID, TypeName, Visiable) VALUES(8,'收据（空）','启用')"));
        shell::DictionaryWindow w(*db, &sink);
        w.loadFor(8);
        w.show();
        // Template 8 has no entries of its own, so the grid is empty.
        w.ckCommon()->setChecked(false);  // the common names, none of its own entries
        QCOMPARE(w.grid()->rowCount(), 0);
        sink.clear();
        w.btDeleteClick();
        // With the default answer the window asks, then reports there is nothing to delete.
        QCOMPARE(sink.texts(), (QStringList{"确认删除字典项目吗？", "对不起，没有内容可删除！"}));
        sink.clear();
        // A no answer stops right after the question.
        sink.answers = {false};
        w.btDeleteClick();
        QCOMPARE(sink.texts(), QStringList{"确认删除字典项目吗？"});
    }

    void currencyWindowKeepsTheName() {
        exec(QStringLiteral("DELETE FROM coins"));
        exec(QStringLiteral("INSERT INTO coins(\"币种\",\"缩写\",\"顺序\") VALUES('人民币','￥',1),('美元','$',2)"));
        shell::CurrencyWindow w(*db, &sink);
        w.show();
        // 美元 has order 2 and 人民币 1, so 美元 comes first.
        QCOMPARE(w.cbNames()->itemText(0), QStringLiteral("美元"));  // by order, highest first
        w.cbNames()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so the test emits it by hand to fill the code
        // box.
        emit w.cbNames()->activated(1);
        QCOMPARE(w.edtNewCode()->text(), QStringLiteral("￥"));
        w.edtNewName()->setText(QStringLiteral("日元"));
        w.btModifyClick();
        QCOMPARE(sink.last(), QStringLiteral("修改不能改变币种名称！"));
        // After the refusal the name box is put back to the selected name.
        QCOMPARE(w.edtNewName()->text(), QStringLiteral("人民币"));
    }

    void provinceWindowRefusesAnExistingCity() {
        exec(QStringLiteral("DELETE FROM DMTable2"));
        exec(QStringLiteral("INSERT INTO DMTable2 VALUES('省市','广东','深圳')"));
        shell::ProvinceWindow w(*db, &sink);
        w.show();
        // Cities are listed with a leading blank.
        QCOMPARE(w.lvCity()->item(0)->text(), QStringLiteral(" 深圳"));
        w.btAddClick();
        QVERIFY(w.inputPanel()->isVisible());
        // The input panel opens prefilled with the selected province.
        QCOMPARE(w.edtProvince()->text(), QStringLiteral("广东"));
        w.edtCity()->setText(QStringLiteral("深圳"));
        w.btOKClick();
        QCOMPARE(sink.last(), QStringLiteral("\"广东--深圳\" 已经存在，不需要添加！"));
        // A refused add keeps the panel open for another try.
        QVERIFY(w.inputPanel()->isVisible());
        w.edtCity()->setText(QStringLiteral("珠海"));
        w.btOKClick();
        QVERIFY(!w.inputPanel()->isVisible());
        QCOMPARE(w.lvCity()->count(), 2);
        // After adding, the same province stays selected.
        QCOMPARE(w.cbProvince()->currentText(), QStringLiteral("广东"));
    }
};

QTEST_MAIN(TestDictionaryWindows)
#include "tst_dictionary_windows.moc"
