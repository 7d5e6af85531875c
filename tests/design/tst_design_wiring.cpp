/*
 * End-to-end test of the design command, run from the main window on a fresh data folder. It makes
 * sure a receipt bill window is open and triggers the design menu action. It then drives the modal
 * design window from a zero-delay timer. Finally it checks which template the designer was opened
 * for and that the bill's control moved by the same step.
 */
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolButton>
#include <QtTest>

#include "bills/ui/bill_form_frame.h"
#include "design/ui/form_design_window.h"
#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "support/data_folder_fixture.h"

class TestDesignWiring : public QObject {
    Q_OBJECT

private slots:
    // The design command opens the design mode on the current template; a
    // change made there shows in the open bill window once it closes.
    void designCommandAndBillReload() {
        testsupport::DataFolderFixture dir;
        QVERIFY2(dir.ok(), qPrintable(dir.error()));
        platform::RecordingMessageSink sink;
        shell::MainWindow main(dir.path(), &sink);
        QVERIFY(main.menuAction("nDesign")->isEnabled());
        // Opens the receipt bill window only when the main window has not already opened one.
        if (main.mdiArea()->subWindowList().isEmpty()) QVERIFY(main.openBillWindow("m_new_Receipts"));
        auto* bill = qobject_cast<bills::ui::BillFormFrame*>(main.mdiArea()->subWindowList().first()->widget());
        QVERIFY(bill);
        QVERIFY(bill->button("btDesign")->isEnabled());
        QWidget* control = bill->item("zdSL1");
        QVERIFY(control);
        const QPoint before = control->pos();

        int designed = -1;
        // The zero-delay timer fires inside the modal loop that trigger starts, so the design
        // window is then the active modal widget; when it is not, designed stays -1 and the
        // comparison below fails.
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<design::ui::FormDesignWindow*>(QApplication::activeModalWidget());
            if (!w) return;
            designed = w->templateId();
            w->listCtlLabelClick("数量1");
            // Moves the selected item 6 pixels right and 0 down, the offset checked on the bill
            // afterwards.
            w->step(6, 0);
            w->close();
        });
        main.menuAction("nDesign")->trigger();
        QCOMPARE(designed, bill->currentTypeId());
        // Checked once trigger returns, i.e. after the design window has closed and the bill has
        // reloaded its layout.
        QCOMPARE(bill->item("zdSL1")->pos(), before + QPoint(6, 0));
    }
};

QTEST_MAIN(TestDesignWiring)
#include "tst_design_wiring.moc"
