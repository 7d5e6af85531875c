/*
 * Tests the printing code from the widget side. One test uses the real PrinterPort on a machine
 * with no printers. The other has ControlValueSource read a bill window's controls into a
 * RecordingTarget print. Both drive PrintJob in the order PrintPrepare, PrinterTransBegin,
 * SendCheckToPrinter, PrinterTransEnd, with messages landing in the fixture's sink.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QTest>

#include "job_fixture.h"
#include "printing/print_job.h"
#include "printing/ui/control_value_source.h"
#include "printing/ui/printer_port.h"
#include "recording_target.h"

using printing::BillKindRules;
using printing::PrintJob;
using printing::PrintService;

class TestPrintingUi : public QObject {
    Q_OBJECT

private slots:
    // The real printer port on a machine without printers.
    void noPrinterInstalled() {
        // Only meaningful where QPrinterInfo lists no printers; on a machine with printers the
        // port would find one.
        if (!QPrinterInfo::availablePrinterNames().isEmpty()) QSKIP("this machine has printers installed");
        JobFixture f;
        QVERIFY(f.templ(801, QStringLiteral("快递单"), QStringLiteral("T")));
        printing::ui::PrinterPort port;
        QVERIFY(port.printerNames().isEmpty());
        PrintService service(port, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(QStringLiteral("快递单")));
        // With no printer, PrintPrepare answers NoPrinter, reports it once in the sink, and leaves
        // service.printerReady false.
        QCOMPARE(job.PrintPrepare(801, QStringLiteral("T")), PrintJob::Prepared::NoPrinter);
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("你需要安装打印机才能打印！")});
        QVERIFY(!service.printerReady);
        // Opening a transaction anyway must not set the port printing.
        job.PrinterTransBegin(1);
        QVERIFY(!port.isPrinting());
        // The sink is cleared so that last() below can only be PrinterConfig's own message.
        f.sink.clear();
        // With no driver, PrinterConfig only reports; it opens nothing.
        service.PrinterConfig();
        QCOMPARE(f.sink.last(), QStringLiteral("没有检测到任何打印机驱动，无法设置,如果是新添加的打印机，请重新打开软件！"));
    }

    // Values read from a bill window's controls: hidden controls and
    // unticked check boxes print nothing, memo lines become lines, the
    // receiver placeholder is emptied in the control itself.
    void printsWhatTheWindowShows() {
        JobFixture f;
        const QString kind = QStringLiteral("快递单");
        QVERIFY(f.kind(kind, {{"zdSKR", "TEXT", 1, 1},
                              {"zdHKR", "TEXT", 1, 2},
                              {"zdMemo", "TEXT", 1, 3},
                              {"defCheck0", "CHECKBOX", 1, 4},
                              {"defCheck1", "CHECKBOX", 1, 5},
                              {"zdGone", "TEXT", 1, 6}}));
        QVERIFY(f.templ(802, kind, QStringLiteral("T")));
        // One template item per kind item, 100 tenths apart, at y 100 to 600. zdGone has an item
        // but no control in the window.
        int y = 0;
        for (const char* n : {"zdSKR", "zdHKR", "zdMemo", "defCheck0", "defCheck1", "zdGone"})
            QVERIFY(f.item(802, QString::fromLatin1(n), 100, y += 100));

        QWidget form;
        auto* panel = new QWidget(&form);
        // zdSKR holds kReceiverPlaceholder, which must print nothing and also be emptied in the
        // widget itself.
        auto* skr = new QLineEdit(printing::kReceiverPlaceholder, panel);
        skr->setObjectName(QStringLiteral("zdSKR"));
        auto* hkr = new QLineEdit(QStringLiteral("Sender"), panel);
        hkr->setObjectName(QStringLiteral("zdHKR"));
        // hkr is hidden before the form is shown, so it stays hidden while every other control
        // becomes visible.
        hkr->setVisible(false);
        auto* memo = new QPlainTextEdit(QStringLiteral("Alpha\nBeta"), panel);
        memo->setObjectName(QStringLiteral("zdMemo"));
        auto* c0 = new QCheckBox(panel);
        c0->setObjectName(QStringLiteral("defCheck0"));
        c0->setChecked(true);
        auto* c1 = new QCheckBox(panel);
        c1->setObjectName(QStringLiteral("defCheck1"));
        form.show();

        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kind));
        // ControlValueSource reads the controls under panel, whose object names are the item
        // names; a control that is absent, like zdGone's, must not produce a message.
        printing::ui::ControlValueSource values(panel, &f.sink);
        QCOMPARE(job.PrintPrepare(802, QStringLiteral("T")), PrintJob::Prepared::Ready);
        job.PrinterTransBegin(1);
        job.SendCheckToPrinter(values);
        job.PrinterTransEnd();
        // Page 0 gets the memo's two lines as two texts and the ticked box as √. The hidden
        // sender, the placeholder, the unticked box and zdGone add nothing.
        QCOMPARE(printer.texts(0), (QStringList{"Alpha", "Beta", "√"}));
        QCOMPARE(skr->text(), QString());
        QVERIFY(f.sink.messages.empty());
    }
};

QTEST_MAIN(TestPrintingUi)
#include "tst_printing_ui.moc"
