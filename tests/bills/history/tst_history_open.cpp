/*
 * Checks that choosing a row in the receipt history window reopens that saved receipt in the main
 * window's MDI area, both from the menu command and from an open receipt window's open button.
 * Each test first arms whenShown, then triggers the command that shows the history window, then
 * checks the single subwindow once that call returns. The fixture gives every test a fresh data
 * folder holding two receipts, 流水号 1 (used) and 2 (void), and a message sink whose queued answers
 * stand in for the user.
 */
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "bills/history/history_list_model.h"
#include "bills/history/ui/history_grid.h"
#include "bills/history/ui/bill_history_window.h"
#include "bills/receipts/ui/receipt_window.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "support/data_folder_fixture.h"

using bills::history::ui::ReceiptHistoryWindow;
using bills::receipts::ui::ReceiptWindow;
using shell::MainWindow;

namespace {

// Runs fn on the history window once the menu command has shown it.
void whenShown(std::function<void(ReceiptHistoryWindow&)> fn) {
    // A zero-delay single shot fires on the next pass of an event loop; the tests rely on that
    // being the loop the shown history window runs, so fn acts before the triggering call returns.
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* h = qobject_cast<ReceiptHistoryWindow*>(w); h && h->isVisible()) {
                fn(*h);
                // When fn did not close the window, it is rejected here so the triggering call can
                // return.
                if (h->isVisible()) h->reject();
                return;
            }
        // Reached when no visible history window exists among the top-level widgets.
        QFAIL("the history window did not open");
    });
}

// Selects the row through the grid first, since the open button acts on the selected row.
void openRow(ReceiptHistoryWindow& h, int row) {
    h.grid()->clickRow(row, {});
    QTest::mouseClick(h.findChild<QPushButton*>(QStringLiteral("btOpenView")), Qt::LeftButton);
}

}  // namespace

// "打开" of the receipt history through the main window's wiring: the
// saved receipt comes back in the receipt window.
class TestHistoryOpen : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    std::unique_ptr<testsupport::DataFolderFixture> fx_;
    platform::RecordingMessageSink sink_;
    std::unique_ptr<MainWindow> main_;

    // Null unless exactly one subwindow is open, so the checks also prove that no extra window was
    // opened.
    ReceiptWindow* receiptWindow() {
        const auto subs = main_->mdiArea()->subWindowList();
        return subs.size() == 1 ? qobject_cast<ReceiptWindow*>(subs.first()->widget()) : nullptr;
    }

private slots:
    // Keeps per-user settings written during the run inside the temporary directory.
    void initTestCase() { qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit()); }
    void init() {
        fx_ = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY(fx_->ok());
        main_ = std::make_unique<MainWindow>(fx_->path(), &sink_);
        main_->show();
        QSqlQuery q(main_->database().db());
        QVERIFY(q.exec(QStringLiteral(
            "INSERT INTO DataCheckReceipt (\"模板种类\", \"顾客名称\", \"合计金额\", \"票据编号\", \"票据状态\", \"出票日期\") "
            "VALUES ('通用收据-带金额格', 'Old Customer', '262.50', 'NO-1', '已用', '2024-03-01'), "
            "('通用收据-带金额格', 'Void Customer', '5', 'NO-2', '作废', '2024-03-02')")));
        // Drops messages from start-up so each test sees only its own.
        sink_.clear();
    }
    void cleanup() {
        // The main window goes first so it closes while its data folder still exists.
        main_.reset();
        fx_.reset();
    }

    void openReopensTheSavedReceipt() {
        QVERIFY(!receiptWindow());
        // Row 0 is the newer receipt 2, so row 1 is receipt 1.
        whenShown([](ReceiptHistoryWindow& h) { openRow(h, 1); });  // newest first: row 1 is 流水号 1
        main_->menuAction(QStringLiteral("mReceiptSearch"))->trigger();
        ReceiptWindow* r = receiptWindow();
        QVERIFY(r);
        QCOMPARE(r->billId(), 1);
        QVERIFY(r->isHistory());
        QCOMPARE(r->itemText(QStringLiteral("zdGKMC")), QStringLiteral("Old Customer"));
        QCOMPARE(r->caption(), QStringLiteral("历史票据查看（流水号为：1)"));

        // From the open receipt window: "打开(&O)" opens its history; the void one comes back too.
        whenShown([](ReceiptHistoryWindow& h) { openRow(h, 0); });
        r->btOpenClick();
        // The receipt window is reused and only its bill changes.
        QCOMPARE(receiptWindow(), r);
        QCOMPARE(r->billId(), 2);
        QCOMPARE(r->itemText(QStringLiteral("zdGKMC")), QStringLiteral("Void Customer"));
        QVERIFY(r->isHistory());
        QVERIFY(sink_.messages.empty());
    }

    void anotherBillWindowIsClosedOnlyWhenTheUserAgrees() {
        // Some other bill window is open.
        auto* other = new QWidget;
        other->setObjectName(QStringLiteral("TfmCheckOther"));
        main_->mdiArea()->addSubWindow(other)->setAttribute(Qt::WA_DeleteOnClose);
        other->show();

        // The first question, whether to close the open bill, is answered no, so the other window
        // stays and the second message is shown.
        sink_.answers = {false};
        whenShown([](ReceiptHistoryWindow& h) { openRow(h, 1); });
        main_->menuAction(QStringLiteral("mReceiptSearch"))->trigger();
        QCOMPARE(sink_.texts(), (QStringList{QStringLiteral("自动关闭已打开的单据吗？"),
                                             QStringLiteral("请先关闭正在编辑的单据模块！")}));
        QCOMPARE(main_->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(main_->mdiArea()->subWindowList().first()->widget(), other);

        sink_.clear();
        // Answering yes closes the other window, deleted on close, leaving only the receipt
        // window.
        sink_.answers = {true};
        whenShown([](ReceiptHistoryWindow& h) { openRow(h, 1); });
        main_->menuAction(QStringLiteral("mReceiptSearch"))->trigger();
        ReceiptWindow* r = receiptWindow();
        QVERIFY(r);
        QCOMPARE(r->billId(), 1);
    }
};

QTEST_MAIN(TestHistoryOpen)
#include "tst_history_open.moc"
