// The import window and its column rule editor, driven as a clerk would.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "batch/ui/batch_print_window.h"
#include "batch/ui/batch_wiring.h"
#include "batch/ui/import_columns_dialog.h"
#include "batch/ui/spreadsheet_import_window.h"
#include "bills/bill_window_fixture.h"
#include "bills/express/ui/express_slip_window.h"
#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"

using batch::ui::BatchPrintWindow;
using batch::ui::ImportColumnsDialog;
using bills::express::ui::ExpressSlipWindow;
using batch::ui::SpreadsheetImportWindow;

// Each test slot runs against a fresh data folder, database and settings: init builds them before
// every slot and cleanup releases them afterwards.
class TestImportWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    // The database is opened in init at store::DataFolder::mainDatabase(). Settings is constructed
    // from *db, so cleanup resets settings before db.
    std::unique_ptr<store::Database> db;
    std::unique_ptr<store::Settings> settings;
    // The sink records every message a window shows and holds the tests' queued replies in
    // answers. Both are cleared in init, so sink.last() and sink.messages only ever hold the
    // current test's output.
    platform::RecordingMessageSink sink;

    // Paths come from the BILLPRINT_TEST_SOURCE environment variable plus "/tests/data/". If the
    // variable is unset, qEnvironmentVariable gives an empty string and the path starts at
    // "/tests/data/".
    static QString fixture(const QString& name) {
        return qEnvironmentVariable("BILLPRINT_TEST_SOURCE") + QStringLiteral("/tests/data/") + name;
    }
    // Returns the first column of every result row as text. A query that fails or matches nothing
    // gives an empty list, because next() is then false at once.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q(db->db());
        q.exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    // QVERIFY2 stops the slot if the folder could not be prepared and reports the fixture's error
    // text. Resetting the unique_ptrs replaces whatever the previous slot left behind.
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        settings = std::make_unique<store::Settings>(*db, dir->path());
        sink.clear();
        sink.answers.clear();
    }
    // The resets run in the reverse order of construction, so nothing is released while something
    // built from it still exists.
    void cleanup() {
        settings.reset();
        db.reset();
        dir.reset();
    }

    // The batch scene: the file opens on its data sheet with the boxes
    // matched; a changed box is what the run uses; the run closes the window.
    void batchSceneRun() {
        // In the Receivers scene the batch-list group is shown, the address group is hidden and
        // the case group is disabled, all before any file is opened.
        SpreadsheetImportWindow w(*db, *settings, sink, batch::ImportScene::Receivers);
        w.show();
        auto* grpAddr = w.findChild<QGroupBox*>(QStringLiteral("grpAddr"));
        auto* grpList = w.findChild<QGroupBox*>(QStringLiteral("grpMutiPrint"));
        QVERIFY(grpList->isVisible() && !grpAddr->isVisible());
        QVERIFY(!w.findChild<QGroupBox*>(QStringLiteral("grpCase"))->isEnabled());
        // Opening the workbook picks the data sheet out of its two sheets and fills each box with
        // a "列N:header" entry for the matched column, as the comparisons below expect.
        w.openFile(fixture(QStringLiteral("orders_xlsxwriter.xlsx")));
        auto* sheets = w.findChild<QComboBox*>(QStringLiteral("cboWorkSheets"));
        QCOMPARE(sheets->count(), 2);
        QCOMPARE(sheets->currentText(), QStringLiteral("订单"));
        QCOMPARE(w.box(QStringLiteral("cbContactor"))->currentText(), QStringLiteral("列1:收货人姓名"));
        QCOMPARE(w.box(QStringLiteral("cbHandset"))->currentText(), QStringLiteral("列2:联系手机"));
        // The clerk puts the order number column into 自定义3 instead.
        w.box(QStringLiteral("cbDef3"))->setCurrentText(QStringLiteral("列5:订单编号"));
        w.findChild<QCheckBox*>(QStringLiteral("ckReadLog"))->setChecked(false);
        w.findChild<QCheckBox*>(QStringLiteral("ckJudgeRepeated"))->click();  // unticks the three criteria
        QVERIFY(!w.findChild<QCheckBox*>(QStringLiteral("ckName"))->isChecked());
        sink.answers = {true};  // allow repeats
        // The run uses the boxes as they stand at the click, so it reads the edited 自定义3 mapping
        // rather than the automatic match.
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("btStart")), Qt::LeftButton);
        QCOMPARE(w.lastResult().stored, 2);
        QCOMPARE(sink.messages.back().caption, QStringLiteral("导入结束"));
        QVERIFY(!w.isVisible());
        // In SQL, || yields NULL when any operand is NULL. The expected "李四||…" therefore shows
        // that the second row's 自定义3 is stored as empty text. ORDER BY ID keeps the rows in file
        // order.
        QCOMPARE(column(QStringLiteral("SELECT \"联系人\" || '|' || \"自定义3\" || '|' || \"手机\" FROM ReceiverList ORDER BY ID")),
                 (QStringList{"张三|245932725488808666|13800138000", "李四||13900139000"}));
    }

    // Opened the way the batch list opens it: "判断重复" and its criteria
    // unticked, so that every order of a returning customer gets its slip.
    void openedByTheBatchList() {
        // The fixture opens the services and an express slip window. wireExpressWindow connects it
        // to the batch list that batchListOf then returns.
        testsupport::BillWindowFixture<ExpressSlipWindow> f;
        QVERIFY(f.openServices() && f.openWindow());
        batch::ui::wireExpressWindow(f.w.get());
        BatchPrintWindow* list = batch::ui::batchListOf(f.w.get());
        list->show();
        // The two data rows share company, contact and phone and differ only in address, so any
        // repeat check on name, contact or phone would count the second row as a repeat.
        const QString file = f.folder.path() + QStringLiteral("orders.csv");
        QFile csv(file);
        QVERIFY(csv.open(QIODevice::WriteOnly));
        csv.write(QStringLiteral("单位全称,联系人,电话,地址\n甲公司,程淑珍,0571-1,杭州\n甲公司,程淑珍,0571-1,宁波\n").toUtf8());
        csv.close();
        f.sink.defaultAnswer = true;  // the question whether to import without a repeat check
        QStringList ticked;
        // The zero-delay timer fires once the nested event loop of the modal import window, opened
        // by the btFromExcel click below, is running. It records which of the four checkboxes
        // arrive ticked, imports the file, and rejects the window if it is still visible, so the
        // modal loop ends and the click returns.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<SpreadsheetImportWindow*>(QApplication::activeModalWidget());
            // If no import window is the active modal widget, nothing is done. The row-count check
            // below then fails instead of the test hanging on a crash.
            if (!w) return;
            for (const char* name : {"ckJudgeRepeated", "ckName", "ckContactor", "ckPhone"})
                if (w->findChild<QCheckBox*>(QLatin1String(name))->isChecked()) ticked << QLatin1String(name);
            w->openFile(file);
            w->findChild<QCheckBox*>(QStringLiteral("ckReadLog"))->setChecked(false);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btStart")), Qt::LeftButton);
            if (w->isVisible()) w->reject();
        });
        QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("btFromExcel")), Qt::LeftButton);
        // An empty list means "判断重复" and all three criteria were unticked when the window opened.
        QCOMPARE(ticked, QStringList());
        // Both rows are stored even though they repeat each other.
        QCOMPARE(f.countRows(QStringLiteral("ReceiverList")), 2);
    }

    // A password-protected workbook is reported through the sink and leaves btStart disabled, so
    // no run can start on it.
    void unreadableFile() {
        SpreadsheetImportWindow w(*db, *settings, sink, batch::ImportScene::AddressBook);
        w.openFile(fixture(QStringLiteral("hostile_encrypted.xlsx")));
        QVERIFY(sink.last().startsWith(QStringLiteral("EXCEL导入错误,文件设置了密码")));
        QVERIFY(!w.findChild<QPushButton*>(QStringLiteral("btStart"))->isEnabled());
    }

    // The grid lists the column rules, more than 30 of them. Selecting row 0, column 1 loads that
    // rule into the edit fields, and the first item is 联系人.
    void columnRules() {
        ImportColumnsDialog dlg(*db, *settings, sink);
        QVERIFY(dlg.grid()->rowCount() > 30);
        dlg.grid()->setCurrentCell(0, 1);
        QCOMPARE(dlg.findChild<QLineEdit*>(QStringLiteral("dbItemName"))->text(), QStringLiteral("联系人"));
        auto* names = dlg.findChild<QLineEdit*>(QStringLiteral("dbColumns"));
        // The full-width comma acts as a separator, outer blanks are trimmed, empty entries are
        // dropped and the quote is removed. That leaves "联系人,收货人,收件人" stored for 联系人.
        names->setText(QStringLiteral(" 联系人，收货人,,,,收件人' "));
        dlg.btSubmitClick();
        QCOMPARE(column(QStringLiteral("SELECT SourceName FROM MatchColumn WHERE ItemName = '联系人'")),
                 QStringList{"联系人,收货人,收件人"});
        // Input made only of a quote and a question mark is refused with a message, and the stored
        // names stay as they were.
        names->setText(QStringLiteral("'?"));
        dlg.btSubmitClick();
        QCOMPARE(sink.last(), QStringLiteral("请输入有效的Excel/csv列名"));
        QCOMPARE(column(QStringLiteral("SELECT SourceName FROM MatchColumn WHERE ItemName = '联系人'")),
                 QStringList{"联系人,收货人,收件人"});
        // Adding items needs the access code from Config.ini.
        auto* order = dlg.findChild<QLineEdit*>(QStringLiteral("dbShowOrder"));
        // With no MaintenanceCode written yet, even a seven-digit entry leaves btAdd hidden.
        order->setText(QStringLiteral("1234567"));
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("btAdd"))->isHidden());
        settings->userIni().writeString(QStringLiteral("Import"), QStringLiteral("MaintenanceCode"),
                                        QStringLiteral("1234567"));
        // The entry is changed away and back after the code is written, so it changes again once
        // the code exists. Only then does btAdd appear.
        order->setText(QStringLiteral("123456"));
        order->setText(QStringLiteral("1234567"));
        QVERIFY(!dlg.findChild<QPushButton*>(QStringLiteral("btAdd"))->isHidden());
    }
};

// QTEST_MAIN creates a full QApplication rather than a core one, which these tests need because
// they show windows and click widgets.
QTEST_MAIN(TestImportWindows)
#include "tst_import_windows.moc"
