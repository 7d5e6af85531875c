/*
 * Drives PrintJob and PrintService against RecordingTarget, a print target that records calls,
 * pages, texts and ruled lines; JobFixture builds kinds, templates and placed items in a test
 * database. Each test follows the job's call order: PrintPrepare with a template id and name, then
 * PrinterTransBegin with a copy count. Next comes SendCheckToPrinter for each bill with
 * NewCheckPage between bills, and finally PrinterTransEnd; AbortPrint may cut the transaction
 * short. The service's printerReady flag is shared state: a successful prepare leaves it set, and
 * a refused prepare, a printer error or the end of the transaction clears it. Messages to the user
 * go to the fixture's recording sink, where tests compare exact texts and captions.
 */
#include <QTest>

#include "job_fixture.h"
#include "printing/print_job.h"
#include "recording_target.h"
#include "store/settings.h"

using printing::BillKindRules;
using printing::MapValueSource;
using printing::PrintJob;
using printing::PrintService;
using Prepared = printing::PrintJob::Prepared;

namespace {
// Bill kind names as the fixture stores them and as BillKindRules::forKind looks them up.
const QString kExpress = QStringLiteral("快递单");
const QString kReceipt = QStringLiteral("普通发票收据");
const QString kExport = QStringLiteral("出口商品发票");
const QString kFreight = QStringLiteral("国际货运发票");

// Expected positions are written in template units and converted here at resolution 600 for
// comparison with the recorded pixel positions.
int px(int tenths) { return *printing::tenthsToPixels(tenths, 600); }
}  // namespace

class TestPrintJob : public QObject {
    Q_OBJECT

private slots:
    // Items print in showord order; PrintItem 0, hidden, empty, IMAGE and
    // (on this kind) LINE and LABEL items print nothing; a memo's lines
    // become lines of the item; a ticked check box prints √.
    void expressSlipPrintsItsItemsInOrder() {
        JobFixture f;
        QVERIFY(f.ok);
        // Each entry is name, type, PrintItem flag and showord. By showord, zdB (1) prints √, zdC
        // (2) has PrintItem 0, zdA (3) prints Alpha, zdHidden (4) is hidden and zdMemo (5) splits
        // into two lines. The LINE, IMAGE and LABEL items and the unticked lower-case checkbox (6
        // to 9) print nothing on this kind.
        QVERIFY(f.kind(kExpress, {{"zdA", "TEXT", 1, 3},
                                  {"zdB", "CHECKBOX", 1, 1},
                                  {"zdC", "TEXT", 0, 2},
                                  {"zdHidden", "TEXT", 1, 4},
                                  {"zdMemo", "", 1, 5},
                                  {"zdLine", "LINE", 1, 6},
                                  {"zdPic", "IMAGE", 1, 7},
                                  {"zdLbl", "LABEL", 1, 8},
                                  {"zdUnticked", "checkbox", 1, 9}}));
        // Template 501 with offsets 20 and -10, added to every item's position.
        QVERIFY(f.templ(501, kExpress, QStringLiteral("Test"), 20, -10));
        int y = 100;
        // Items are placed at x 200 and y 200, 300 and so on up to 1000, in list order, each with
        // line height 55.
        for (const char* n : {"zdA", "zdB", "zdC", "zdHidden", "zdMemo", "zdLine", "zdPic", "zdLbl", "zdUnticked"})
            QVERIFY2(f.item(501, QString::fromLatin1(n), 200, y += 100, {{"CtlLH", 55}}), qPrintable(f.lastError));
        // Gives the placed control row itself the LINE type, matching it by its upper-case name.
        QVERIFY(f.exec(QStringLiteral("UPDATE CKControl SET CtlType = 'LINE' WHERE CtlName = 'ZDLINE'")));

        MapValueSource values;
        values.setValue(QStringLiteral("zdA"), QStringLiteral("Alpha"));
        values.setChecked(QStringLiteral("zdB"), true);
        values.setValue(QStringLiteral("zdC"), QStringLiteral("NotPrinted"));
        values.setValue(QStringLiteral("zdHidden"), QStringLiteral("Secret"));
        values.setHidden(QStringLiteral("zdHidden"));
        // The CR LF break splits the memo into two printed lines.
        values.setValue(QStringLiteral("zdMemo"), QStringLiteral("Line1\r\nLine2"));
        values.setValue(QStringLiteral("zdLine"), QStringLiteral("-"));
        values.setValue(QStringLiteral("zdPic"), QStringLiteral("pic"));
        values.setValue(QStringLiteral("zdLbl"), QStringLiteral("Label"));
        values.setChecked(QStringLiteral("zdUnticked"), false);

        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(501, QStringLiteral("Test")), Prepared::Ready);
        job.PrinterTransBegin(1);
        // No money code is passed for this kind.
        job.SendCheckToPrinter(values);
        job.PrinterTransEnd();
        QCOMPARE(printer.documents, 1);
        // Ending the transaction leaves the service not ready.
        QVERIFY(!service.printerReady);
        QCOMPARE(printer.texts(0), (QStringList{"√", "Alpha", "Line1", "Line2"}));
        QVERIFY(printer.pages[0].lines.empty());
        // Each at its place plus the template offset; the memo's second
        // line one line height lower.
        const auto& t = printer.pages[0].texts;
        // t[1] is Alpha: x 200 plus the template's x offset of 20.
        QCOMPARE(qRound(t[1].baseline.x()), px(220));
        // The memo is placed at y 600, so with the -10 offset its first line is at 590 and its
        // second at 590 + 55. Comparing differences of converted values avoids rounding the 55 on
        // its own.
        QVERIFY(t[3].baseline.y() - t[2].baseline.y() == px(600 - 10 + 55) - px(600 - 10));
        QVERIFY(f.sink.messages.empty());
    }

    // On the receipt, LINE items print as ruled lines and LABEL items as
    // text; the money code and the figure-box pitch reach the renderer.
    void receiptPrintsLinesLabelsAndMovesTheMoneyCode() {
        JobFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.kind(kReceipt, {{"zdLine1", "LINE", 1, 1}, {"lb_1", "LABEL", 1, 2}, {"zdWY", "TEXT", 1, 3}}));
        QVERIFY(f.templ(601, kReceipt, QStringLiteral("R")));
        // A horizontal line of width 500 and height 0 starting at (100, 100).
        QVERIFY(f.item(601, QStringLiteral("zdLine1"), 100, 100, {{"CtlType", "LINE"}, {"CtlW", 500}, {"CtlH", 0}}));
        QVERIFY(f.item(601, QStringLiteral("lb_1"), 100, 200));
        // Three figure boxes 40 apart. That pitch is the printCellWidth the renderer is expected
        // to report.
        QVERIFY(f.item(601, QStringLiteral("zdWY"), 500, 300));
        QVERIFY(f.item(601, QStringLiteral("zdQY"), 540, 300));
        QVERIFY(f.item(601, QStringLiteral("zdBY"), 580, 300));

        MapValueSource values;
        values.setValue(QStringLiteral("lb_1"), QStringLiteral("Fixed"));
        values.setValue(QStringLiteral("zdWY"), QStringLiteral("US$"));
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kReceipt));
        QCOMPARE(job.PrintPrepare(601, QStringLiteral("R")), Prepared::Ready);
        job.PrinterTransBegin(0);
        // The money code is passed with the bill.
        job.SendCheckToPrinter(values, QStringLiteral("US$"));
        job.PrinterTransEnd();
        QCOMPARE(printer.texts(0), (QStringList{"Fixed", "US$"}));
        QCOMPARE(printer.pages[0].lines.size(), size_t(1));
        // The line runs from x 100 to 100 + 500 at y 100. This template has no offset.
        QCOMPARE(printer.pages[0].lines[0].line, QLineF(px(100), px(100), px(600), px(100)));
        QCOMPARE(service.renderer().printCellWidth, 40);
        // The value at zdWY moves one pitch left plus 4: 500 - 40 + 4 = 464.
        QCOMPARE(qRound(printer.pages[0].texts[1].baseline.x()), px(500 - 40 + 4));
        // A receipt's title is the title prefix joined to the template name. Asking for 0 copies
        // gives 1.
        QCOMPARE(printer.documentTitle(), QStringLiteral("青岚打印-R"));
        QCOMPARE(printer.copies(), 1);
    }

    void expressPlaceholderIsClearedFirst() {
        JobFixture f;
        QVERIFY(f.kind(kExpress, {{"zdSKR", "TEXT", 1, 1}}));
        QVERIFY(f.templ(502, kExpress, QStringLiteral("T")));
        QVERIFY(f.item(502, QStringLiteral("zdSKR"), 100, 100));
        MapValueSource values;
        values.setValue(QStringLiteral("zdSKR"), printing::kReceiverPlaceholder);
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        // Cleared even when nothing prints.
        job.SendCheckToPrinter(values);
        QCOMPARE(values.value(QStringLiteral("zdSKR")), QString());
        values.setValue(QStringLiteral("zdSKR"), printing::kReceiverPlaceholder);
        QCOMPARE(job.PrintPrepare(502, QStringLiteral("T")), Prepared::Ready);
        job.PrinterTransBegin(1);
        job.SendCheckToPrinter(values);
        job.PrinterTransEnd();
        // With the receiver cleared, the prepared second call prints no text at all.
        QVERIFY(printer.texts(0).isEmpty());
    }

    void prepareRefuses_data() {
        QTest::addColumn<QStringList>("printers");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("templateId");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        const QStringList one{QStringLiteral("P1")};
        // Each row gives the installed printers, the kind whose rules the job uses, the template
        // id and name, the expected Prepared value, and the single message text with its caption.
        QTest::newRow("no printer installed") << QStringList{} << kExpress << 502 << QStringLiteral("T")
                                              << int(Prepared::NoPrinter) << QStringLiteral("你需要安装打印机才能打印！") << QString();
        // An empty template name counts as no template even though template 502 exists. The
        // message names the kind.
        QTest::newRow("no template chosen, express") << one << kExpress << 502 << QString() << int(Prepared::NoTemplate)
                                                     << QStringLiteral("请选择快递单的类型!") << QString();
        QTest::newRow("no template chosen, receipt") << one << kReceipt << 0 << QString() << int(Prepared::NoTemplate)
                                                     << QStringLiteral("请选择普通发票收据模板的类型!") << QString();
        QTest::newRow("no template chosen, export") << one << kExport << 0 << QString() << int(Prepared::NoTemplate)
                                                    << QStringLiteral("请选择出口商品发票模板的类型!") << QString();
        QTest::newRow("no template chosen, freight") << one << kFreight << 0 << QString() << int(Prepared::NoTemplate)
                                                     << QStringLiteral("请选择国际货运发票模板的类型!") << QString();
        // Id 999 has no template row. This is the only message here that carries a caption.
        QTest::newRow("template row missing") << one << kExpress << 999 << QStringLiteral("顺丰") << int(Prepared::TemplateMissing)
                                              << QStringLiteral("Err:\"顺丰\"没有进行初始化，无法取得整体打印偏移量！") << QStringLiteral("提示");
    }
    void prepareRefuses() {
        QFETCH(QStringList, printers);
        QFETCH(QString, kind);
        QFETCH(int, templateId);
        QFETCH(QString, templateName);
        QFETCH(int, result);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        JobFixture f;
        QVERIFY(f.kind(kExpress, {{"zdA", "TEXT", 1, 1}}));
        QVERIFY(f.templ(502, kExpress, QStringLiteral("T")));
        QVERIFY(f.item(502, QStringLiteral("zdA"), 100, 100));
        RecordingTarget printer(printers);
        PrintService service(printer, f.sink);
        // Set beforehand so the test shows that a refused prepare clears it.
        service.printerReady = true;  // left from the set-up dialog
        // The job takes the row's kind rules, while the fixture's template is always of the
        // express kind.
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kind));
        QCOMPARE(int(job.PrintPrepare(templateId, templateName)), result);
        QVERIFY(!service.printerReady);
        QCOMPARE(f.sink.texts(), QStringList{message});
        QCOMPARE(f.sink.messages[0].caption, caption);
        // The rest of the transaction does nothing.
        MapValueSource values;
        values.setValue(QStringLiteral("zdA"), QStringLiteral("x"));
        job.PrinterTransBegin(1);
        job.SendCheckToPrinter(values);
        job.NewCheckPage();
        job.PrinterTransEnd();
        // After a refused prepare, nothing reaches the printer: no begin call and no finished
        // document.
        QVERIFY(!printer.calls.contains(QStringLiteral("begin")));
        QCOMPARE(printer.documents, 0);
    }

    void databaseFailureIsReported() {
        JobFixture f;
        // Dropping the template type table makes the prepare's read fail.
        QVERIFY(f.exec(QStringLiteral("DROP TABLE CKTypeTable")));
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(1, QStringLiteral("T")), Prepared::DatabaseError);
        QCOMPARE(f.sink.last(), QStringLiteral("Err:数据库连接错误，无法取得整体打印偏移量！"));
        QVERIFY(!service.printerReady);
    }

    void orientationAndPaperFromTheTemplate_data() {
        QTest::addColumn<int>("hvPrint");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("1 landscape") << 1 << true;
        QTest::newRow("0 portrait") << 0 << false;
        QTest::newRow("2 portrait") << 2 << false;
    }
    void orientationAndPaperFromTheTemplate() {
        QFETCH(int, hvPrint);
        QFETCH(bool, landscape);
        JobFixture f;
        // Template 503 with the row's HVPrint value and paper of 2410 by 1400. Only the value 1
        // means landscape.
        QVERIFY(f.templ(503, kExpress, QStringLiteral("T"), 0, 0, hvPrint, 2410, 1400));
        RecordingTarget printer;
        // The previous document's orientation must not stick.
        printer.setOrientation(landscape ? printing::PageOrientation::Portrait : printing::PageOrientation::Landscape);
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(503, QStringLiteral("T")), Prepared::Ready);
        QCOMPARE(printer.orientation() == printing::PageOrientation::Landscape, landscape);
        QCOMPARE(printer.paper, QSize(2410, 1400));
    }

    void setupDialogBeforePrinting_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("confirmed") << int(printing::PrintTarget::SetupResult::Accepted) << int(Prepared::Ready) << true << QStringList{};
        // Rejecting the dialog cancels the prepare without any message.
        QTest::newRow("cancelled says nothing") << int(printing::PrintTarget::SetupResult::Rejected) << int(Prepared::Cancelled) << false << QStringList{};
        // A failed dialog is reported, yet the prepare still returns Ready and the service stays
        // ready.
        QTest::newRow("dialog failed is reported, printer kept") << int(printing::PrintTarget::SetupResult::Failed) << int(Prepared::Ready) << true
                                       << QStringList{QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！")};
    }
    void setupDialogBeforePrinting() {
        QFETCH(int, answer);
        QFETCH(int, result);
        QFETCH(bool, ready);
        QFETCH(QStringList, messages);
        JobFixture f;
        QVERIFY(f.templ(504, kExpress, QStringLiteral("T")));
        RecordingTarget printer;
        printer.dialogAnswer = printing::PrintTarget::SetupResult(answer);
        PrintService service(printer, f.sink);
        // Makes the prepare open the printer setup dialog, which returns dialogAnswer.
        service.popPrinterSetup = true;
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(int(job.PrintPrepare(504, QStringLiteral("T"))), result);
        QVERIFY(printer.calls.contains(QStringLiteral("dialog")));
        QCOMPARE(service.printerReady, ready);
        QCOMPARE(f.sink.texts(), messages);
    }

    void refusedOrientationIsAPrinterError() {
        JobFixture f;
        QVERIFY(f.templ(505, kExpress, QStringLiteral("T")));
        RecordingTarget printer;
        // The target refuses the orientation change, which turns the prepare into a PrinterError
        // with a captioned message.
        printer.failOrientation = true;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(505, QStringLiteral("T")), Prepared::PrinterError);
        QVERIFY(!service.printerReady);
        QCOMPARE(f.sink.last(), QStringLiteral("打印出错，请检查打印机是否可用！"));
        QCOMPARE(f.sink.messages.back().caption, QStringLiteral("提示"));
    }

    // Every document gets its own copy count and a title of its kind;
    // nothing is left from the last. The sheets sent are reported.
    void copiesPerBillKind_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("copies");
        // Pairs of asked and expected copies. Receipts turn 0 into 1 and keep any other count,
        // even 80.
        const int rows[][2] = {{0, 1}, {1, 1}, {3, 3}, {80, 80}};
        for (auto [asked, n] : rows) QTest::addRow("receipt %d", asked) << kReceipt << asked << n;
        // Express turns 0 into 1 and caps the count at 50, so 80 gives 50.
        const int express[][2] = {{0, 1}, {2, 2}, {50, 50}, {80, 50}};
        for (auto [asked, n] : express) QTest::addRow("express %d", asked) << kExpress << asked << n;
        // Export invoices print one copy whatever is asked.
        for (int asked : {0, 1, 5}) QTest::addRow("export %d", asked) << kExport << asked << 1;
        const int freight[][2] = {{0, 1}, {1, 1}, {4, 4}};
        for (auto [asked, n] : freight) QTest::addRow("freight %d", asked) << kFreight << asked << n;
    }
    void copiesPerBillKind() {
        QFETCH(QString, kind);
        QFETCH(int, asked);
        QFETCH(int, copies);
        JobFixture f;
        QVERIFY(f.templ(506, kind, QStringLiteral("T")));
        RecordingTarget printer;
        // Values left from a previous document, which the prepare and begin must overwrite.
        printer.setCopies(7);  // the previous document's count
        printer.setDocumentTitle(QStringLiteral("青岚打印-R"));
        PrintService service(printer, f.sink);
        QStringList said;
        service.reportSent = [&said](const QString& t) { said << t; };
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kind));
        QCOMPARE(job.PrintPrepare(506, QStringLiteral("T")), Prepared::Ready);
        job.PrinterTransBegin(asked);
        QCOMPARE(printer.copies(), copies);
        QCOMPARE(printer.documentTitle(),
                 kind == kReceipt ? QStringLiteral("青岚打印-T") : QStringLiteral("青岚打印-") + kind + QStringLiteral("-T"));
        // Nothing is reported before the transaction ends. The single report then gives the sheets
        // sent, here the copy count for one page.
        QVERIFY(said.isEmpty());
        job.PrinterTransEnd();
        QCOMPARE(printer.documents, 1);
        QCOMPARE(said, QStringList{QStringLiteral("已发送到 Bill Printer，%1 张").arg(copies)});
    }

    void expressIgnoresARefusedCopyCount() {
        JobFixture f;
        QVERIFY(f.templ(507, kExpress, QStringLiteral("T")));
        RecordingTarget printer;
        // The target refuses the copy count. Express keeps printing without telling the user.
        printer.failCopies = true;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(507, QStringLiteral("T")), Prepared::Ready);
        job.PrinterTransBegin(3);
        QVERIFY(printer.isPrinting());
        job.PrinterTransEnd();
        QCOMPARE(printer.documents, 1);
        QVERIFY(f.sink.messages.empty());
    }

    // A batch: one document, one page per bill.
    void batchPrintsOnePagePerBill() {
        JobFixture f;
        QVERIFY(f.kind(kExpress, {{"zdName", "TEXT", 1, 1}}));
        QVERIFY(f.templ(508, kExpress, QStringLiteral("T")));
        QVERIFY(f.item(508, QStringLiteral("zdName"), 100, 100));
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        QString said;
        service.reportSent = [&said](const QString& t) { said = t; };
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(508, QStringLiteral("T")), Prepared::Ready);
        job.PrinterTransBegin(0);
        MapValueSource values;
        const QStringList names{"Zhang", "Li", "Wang"};
        for (int i = 0; i < names.size(); ++i) {
            values.setValue(QStringLiteral("zdName"), names[i]);
            job.SendCheckToPrinter(values);
            // NewCheckPage is called only between bills, so three bills make three pages, not
            // four.
            if (i + 1 < names.size()) job.NewCheckPage();
        }
        job.PrinterTransEnd();
        QCOMPARE(printer.pages.size(), size_t(3));
        for (int i = 0; i < names.size(); ++i) QCOMPARE(printer.texts(i), QStringList{names[i]});
        // The report counts the three pages of the batch.
        QCOMPARE(said, QStringLiteral("已发送到 Bill Printer，3 张"));
    }

    // A layout changed in the designer between two prints is the one printed.
    void everyPrepareReadsTheLayoutAfresh() {
        JobFixture f;
        QVERIFY(f.kind(kExpress, {{"zdName", "TEXT", 1, 1}}));
        QVERIFY(f.templ(511, kExpress, QStringLiteral("T")));
        QVERIFY(f.item(511, QStringLiteral("zdName"), 100, 100));
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        MapValueSource values;
        values.setValue(QStringLiteral("zdName"), QStringLiteral("Zhang"));
        QList<int> lefts;
        for (int x : {100, 300}) {
            // Moves every control of template 511 before each run. The same job is prepared again,
            // and the second run must print at the new x.
            QVERIFY(f.exec(QStringLiteral("UPDATE CKControl SET CtlX = ? WHERE CheckTypeID = 511"), {x}));
            QCOMPARE(job.PrintPrepare(511, QStringLiteral("T")), Prepared::Ready);
            job.PrinterTransBegin(1);
            job.SendCheckToPrinter(values);
            job.PrinterTransEnd();
            lefts << qRound(printer.pages[0].texts[0].baseline.x());
        }
        QCOMPARE(lefts, (QList<int>{px(100), px(300)}));
    }

    // A printer that fails mid-document: the document is aborted, the job is
    // no longer ready, the user is told, and nothing further is sent.
    void printerErrorAfterTheStartAbortsTheDocument_data() {
        QTest::addColumn<QString>("failAt");
        QTest::newRow("begin") << QStringLiteral("begin");
        QTest::newRow("new page") << QStringLiteral("newPage");
        QTest::newRow("end") << QStringLiteral("end");
    }
    void printerErrorAfterTheStartAbortsTheDocument() {
        QFETCH(QString, failAt);
        JobFixture f;
        QVERIFY(f.kind(kExpress, {{"zdName", "TEXT", 1, 1}}));
        QVERIFY(f.templ(509, kExpress, QStringLiteral("T")));
        QVERIFY(f.item(509, QStringLiteral("zdName"), 100, 100));
        RecordingTarget printer;
        // Each row fails at exactly one point.
        printer.failBegin = failAt == QLatin1String("begin");
        printer.failNewPage = failAt == QLatin1String("newPage");
        printer.failEnd = failAt == QLatin1String("end");
        PrintService service(printer, f.sink);
        QStringList said;
        service.reportSent = [&said](const QString& t) { said << t; };
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(509, QStringLiteral("T")), Prepared::Ready);
        MapValueSource values;
        values.setValue(QStringLiteral("zdName"), QStringLiteral("Zhang"));
        job.PrinterTransBegin(1);
        job.SendCheckToPrinter(values);
        job.NewCheckPage();
        // A second bill after the failure, which must not be sent.
        job.SendCheckToPrinter(values);
        job.PrinterTransEnd();
        QVERIFY(!printer.isPrinting());
        QVERIFY(!service.printerReady);
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("打印出错，请检查打印机是否可用！")});
        QCOMPARE(f.sink.messages[0].caption, QStringLiteral("提示"));
        QVERIFY(said.isEmpty());  // nothing claims it went out
        // A failing new page aborts the document instead of ending it.
        if (failAt == QLatin1String("newPage")) {
            QVERIFY(printer.calls.contains(QStringLiteral("abort")));
            QCOMPARE(printer.calls.count(QStringLiteral("end")), 0);
        }
    }

    void abortPrintThrowsTheDocumentAway() {
        JobFixture f;
        QVERIFY(f.templ(510, kExpress, QStringLiteral("T")));
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kExpress));
        QCOMPARE(job.PrintPrepare(510, QStringLiteral("T")), Prepared::Ready);
        job.PrinterTransBegin(1);
        // Discards the open document and clears readiness. The following PrinterTransEnd then
        // completes nothing.
        job.AbortPrint();
        QVERIFY(!printer.isPrinting());
        QVERIFY(!service.printerReady);
        job.PrinterTransEnd();
        QCOMPARE(printer.documents, 0);
    }

    void setDefaultPrinter() {
        JobFixture f;
        // Settings on the fixture's database and folder, handed to the service so a blank name can
        // fall back on the stored printer.
        store::Settings settings(f.db, f.fx.path());
        RecordingTarget printer({QStringLiteral("Office Laser"), QStringLiteral("Bill Dot-Matrix")});
        PrintService service(printer, f.sink, &settings);
        // At construction, the first installed printer is current.
        QCOMPARE(printer.currentPrinterName(), QStringLiteral("Office Laser"));
        // Unknown and blank names (no option stored) change nothing.
        QCOMPARE(service.setDefaultPrinter(QStringLiteral("Gone")), QString());
        QCOMPARE(service.setDefaultPrinter(QStringLiteral("  ")), QString());
        QCOMPARE(printer.currentPrinterName(), QStringLiteral("Office Laser"));
        // Case is ignored; the installed spelling is kept.
        QCOMPARE(service.setDefaultPrinter(QStringLiteral("bill dot-matrix")), QStringLiteral("Bill Dot-Matrix"));
        QCOMPARE(printer.currentPrinterName(), QStringLiteral("Bill Dot-Matrix"));
        QCOMPARE(service.billPrinterName(), QStringLiteral("Bill Dot-Matrix"));
        // Blank takes the bound bill printer of the settings.
        QVERIFY(settings.setConfigByname(QStringLiteral("DefaultPrinter"), QStringLiteral("OFFICE LASER")));
        QCOMPARE(service.setDefaultPrinter(QString()), QStringLiteral("Office Laser"));
        QCOMPARE(printer.currentPrinterName(), QStringLiteral("Office Laser"));
        QVERIFY(f.sink.messages.empty());
    }

    void printerSetupCommand() {
        JobFixture f;
        {
            // With no printers installed, the command reports this and never opens the dialog.
            RecordingTarget none(QStringList{});
            PrintService service(none, f.sink);
            service.PrinterConfig();
            QCOMPARE(f.sink.last(),
                     QStringLiteral("没有检测到任何打印机驱动，无法设置,如果是新添加的打印机，请重新打开软件！"));
            QVERIFY(!none.calls.contains(QStringLiteral("dialog")));
        }
        RecordingTarget printer;
        PrintService service(printer, f.sink);
        // With the target's default dialog answer, the setup leaves the service ready.
        service.PrinterConfig();
        QVERIFY(service.printerReady);
        printer.dialogAnswer = printing::PrintTarget::SetupResult::Rejected;
        // Rejecting the dialog clears readiness.
        service.PrinterConfig();
        QVERIFY(!service.printerReady);
        f.sink.clear();
        // Readiness is set by hand so the failed dialog can be seen to keep it.
        service.printerReady = true;
        printer.dialogAnswer = printing::PrintTarget::SetupResult::Failed;
        service.PrinterConfig();
        QCOMPARE(f.sink.last(), QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"));
        QCOMPARE(f.sink.messages.back().caption, QStringLiteral("提示"));
        QVERIFY(service.printerReady);
    }
};

QTEST_MAIN(TestPrintJob)
#include "tst_print_job.moc"
