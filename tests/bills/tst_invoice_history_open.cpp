/*
 * Checks that the "打开" button in the export and freight invoice history windows reopens a saved
 * invoice in the main window's MDI area. Each run starts the main window on a fixture data folder
 * and inserts one used invoice straight into the bill table. It then triggers the history menu
 * action with a zero-delay timer already queued. That timer fires inside the event loop the
 * history window runs during trigger(). It selects the first row, presses the button and closes
 * the window, and the test then inspects the single bill window that opened.
 */
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "bills/export_invoice/ui/export_invoice_window.h"
#include "bills/freight_invoice/ui/freight_invoice_window.h"
#include "bills/history/ui/bill_history_window.h"
#include "bills/history/ui/history_grid.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "support/data_folder_fixture.h"

using bills::history::ui::BillHistoryWindow;
using shell::MainWindow;

// "打开" in the export and freight invoice histories, through the main
// window's wiring: the saved invoice comes back in its own window.
class TestInvoiceHistoryOpen : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

private slots:
    // Points XDG_CONFIG_HOME at a temporary folder so that settings written during the test land
    // there for the whole run.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }

    // Each row gives the menu action's name, an INSERT for one used invoice, and an item name with
    // the value the reopened bill must show.
    void openReopensTheSavedInvoice_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("value");
        QTest::newRow("export") << "mIVCKSPSearch"
                                << "INSERT INTO DataCKSPTable (\"模板种类\", \"购方单位\", \"票据编号\", \"数量1\", "
                                   "\"单价1\", \"当期汇率\", \"票据状态\", \"出票日期\") VALUES ('标准格式', "
                                   "'Harbor Trading', 'NO-7', '2', '3.5', '100:680', '已用', '2024-03-01')"
                                << "zdGouHComp" << "Harbor Trading";
        QTest::newRow("freight") << "mIVIntelSearch"
                                 << "INSERT INTO DataCheckIntel (\"模板种类\", \"顾客名称\", \"票据编号\", \"金额1\", "
                                    "\"合计金额\", \"票据状态\", \"出票日期\") VALUES ('通用格式', '远帆贸易', "
                                    "'NO-7', '7', '7.00', '已用', '2024-03-01')"
                                 << "zdGKMC" << "远帆贸易";
    }
    void openReopensTheSavedInvoice() {
        QFETCH(QString, command);
        QFETCH(QString, insert);
        QFETCH(QString, item);
        QFETCH(QString, value);
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        platform::RecordingMessageSink sink;
        MainWindow main(fx.path(), &sink);
        main.show();
        QSqlQuery q(main.database().db());
        QVERIFY2(q.exec(insert), qPrintable(q.lastError().text()));
        // Drops the messages recorded while the main window started up.
        sink.clear();

        bool opened = false;
        // A zero-delay timer only fires once an event loop runs. The check right after trigger()
        // relies on the history window running its own loop inside that call.
        QTimer::singleShot(0, [&opened] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* h = qobject_cast<BillHistoryWindow*>(w); h && h->isVisible()) {
                    auto* open = h->findChild<QPushButton*>(QStringLiteral("btOpenView"));
                    // This records that the button existed and was enabled when the window came
                    // up, before any row was clicked.
                    opened = open && open->isEnabled();
                    h->grid()->clickRow(0, {});
                    QTest::mouseClick(open, Qt::LeftButton);
                    // Closing the window if opening left it visible lets trigger() return, so the
                    // test does not hang.
                    if (h->isVisible()) h->reject();
                    return;
                }
        });
        main.menuAction(command)->trigger();
        QVERIFY(opened);
        const auto subs = main.mdiArea()->subWindowList();
        // Exactly one subwindow means the history window opened one bill, and no other window was
        // left behind.
        QCOMPARE(subs.size(), 1);
        auto* bill = qobject_cast<bills::ui::BillFormFrame*>(subs.first()->widget());
        QVERIFY(bill);
        // The inserted row is the table's only one here, so its serial, and the number in the
        // caption, is 1.
        QCOMPARE(bill->billId(), 1);
        QVERIFY(bill->isHistory());
        QCOMPARE(bill->itemText(item), value);
        QCOMPARE(bill->caption(), QStringLiteral("历史票据查看（流水号为：1)"));
        if (command == QLatin1String("mIVCKSPSearch")) {
            QCOMPARE(bill->itemText(QStringLiteral("zdCheckNo")), QStringLiteral("NO-7"));
            QCOMPARE(bill->itemText(QStringLiteral("zdSum1")), QStringLiteral("7.00"));
            // 数量1 2 × 单价1 3.5 gives 7.00 foreign; at 100:680 that is 7.00 × 6.80 = 47.60 RMB, so
            // the totals are recomputed from the stored row.
            QCOMPARE(bill->itemText(QStringLiteral("zdRmbHJXX")), QStringLiteral("47.60"));
        } else {
            QCOMPARE(bill->itemText(QStringLiteral("zdJE1")), QStringLiteral("7.00"));
            // 金额1 '7' comes back as 7.00, and its words 柒元整 are derived from that amount.
            QCOMPARE(bill->itemText(QStringLiteral("zdJEDX")), QStringLiteral("柒元整"));
        }
    }
};

QTEST_MAIN(TestInvoiceHistoryOpen)
#include "tst_invoice_history_open.moc"
