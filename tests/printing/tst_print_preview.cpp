/*
 * Checks the printing path end to end against what it produces: a PrintJob driven through
 * PrintService into a PdfTarget, the PrinterPort's page setup, the sample renderer with
 * PrintPreviewWindow, and the billprint preview command. Each test builds its kind, template and
 * items in a JobFixture, and the fixture's sink collects every message the code under test shows.
 * Output is read back either as words with page positions from the PDF or as ink boxes in a
 * raster. Expected sizes are worked out in millimetres or pixels from tenths of a millimetre.
 * PrintJob is called in this order: PrintPrepare, PrinterTransBegin, then SendCheckToPrinter for
 * each bill with NewCheckPage between bills, then PrinterTransEnd.
 */
#include <QCheckBox>
#include <QFile>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include "job_fixture.h"
#include "printing/item_renderer.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "printing/print_preview.h"
#include "printing/ui/print_preview_window.h"
#include "printing/ui/printer_port.h"
#include "shell/cli.h"
#include "support/command_run.h"
#include "support/pdf_words.h"
#include "support/printed_positions.h"

namespace {

using Run = testsupport::CommandRun;
// Runs the command line through testsupport::runCommand; the tests read the exit code and stderr
// from the returned CommandRun.
Run run(const QStringList& args) { return testsupport::runCommand(args); }

// The kind name passed to every fixture call and to BillKindRules::forKind in this file.
const QString kExpress = QStringLiteral("快递单");

// The box of the painted (not transparent, not white) pixels.
QRect inkBox(const QImage& img, QRect within = QRect()) {
    // A null within means the whole image is searched.
    if (within.isNull()) within = img.rect();
    int l = INT_MAX, t = INT_MAX, r = -1, b = -1;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = img.pixel(x, y);
            // A pixel counts as ink only when it is at least half opaque and no lighter than grey
            // 160, so white paper and transparent background are both skipped.
            if (qAlpha(p) < 128 || qGray(p) > 160) continue;
            l = std::min(l, x), t = std::min(t, y), r = std::max(r, x), b = std::max(b, y);
        }
    // With no ink found, r stays −1 and a null QRect comes back, which the tests use to prove a
    // region blank.
    return r < 0 ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}


}  // namespace

class TestPrintPreview : public QObject {
    Q_OBJECT

private slots:
    // Every page of a run of 100 slips is the template's paper, in either
    // feed direction, and every value stands where it stood on the first.
    void hundredSlipsKeepTheirPlace_data() {
        // hvPrint is the template's feed direction; both rows must produce the same 230 × 127 mm
        // page.
        QTest::addColumn<int>("hvPrint");
        QTest::newRow("portrait feed") << 0;
        QTest::newRow("landscape feed") << 1;
    }
    void hundredSlipsKeepTheirPlace() {
        QFETCH(int, hvPrint);
        JobFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.kind(kExpress, {{"zdSKR", "TEXT", 1, 1}, {"zdNote", "TEXT", 1, 2}}));
        // Template 961 has x and y offsets of 25 and 15, the feed direction, and paper of 2300 ×
        // 1270 tenths of a millimetre, which is 230 × 127 mm.
        QVERIFY(f.templ(961, kExpress, QStringLiteral("连续"), 25, 15, hvPrint, 2300, 1270));
        QVERIFY(f.item(961, QStringLiteral("zdSKR"), 200, 150, {{"CtlFontName", "DejaVu Sans"}}));
        // zdNote sits at 180 × 110 mm, near the far corner of the page, so the check covers both
        // ends of the sheet.
        QVERIFY(f.item(961, QStringLiteral("zdNote"), 1800, 1100, {{"CtlFontName", "DejaVu Sans"}}));
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("run.pdf"));
        printing::PdfTarget pdf(file);
        printing::PrintService service(pdf, f.sink);
        printing::PrintJob job(service, *f.catalog, *printing::BillKindRules::forKind(kExpress));
        printing::MapValueSource values;
        // PrintPrepare must answer Ready before the transaction opens; 连续 is the description given
        // to templ above.
        QCOMPARE(job.PrintPrepare(961, QStringLiteral("连续")), printing::PrintJob::Prepared::Ready);
        job.PrinterTransBegin(1);
        for (int i = 1; i <= 100; ++i) {
            // NewCheckPage comes between bills and never before the first, so 100 bills give
            // exactly 100 pages.
            if (i > 1) job.NewCheckPage();
            values.setValue(QStringLiteral("zdSKR"), QStringLiteral("Slip%1").arg(i));
            values.setValue(QStringLiteral("zdNote"), QStringLiteral("End%1").arg(i));
            job.SendCheckToPrinter(values);
        }
        job.PrinterTransEnd();
        // An empty sink means no warning or error reached the user during the whole run.
        QVERIFY(f.sink.messages.empty());

        const auto words = testsupport::readPdfWords(file);
        QVERIFY2(words.ok, qPrintable(words.error));
        // Page sizes come back in millimetres; each of the 100 must be the template paper,
        // whatever the feed direction.
        QCOMPARE(words.pages.size(), size_t(100));
        for (const QSizeF& page : words.pages)
            QVERIFY2(qAbs(page.width() - 230.0) < 0.1 && qAbs(page.height() - 127.0) < 0.1,
                     qPrintable(QStringLiteral("%1 x %2").arg(page.width()).arg(page.height())));
        // The first bill's words are checked against the item positions the catalog holds for
        // template 961; the returned text is empty when every value is in its place.
        const QString wrong =
            testsupport::checkPrintedPositions(words, *f.catalog, 961, {{"zdSKR", "Slip1"}, {"zdNote", "End1"}});
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        // End1 on the first page is the reference. Every later EndN must appear exactly once, on
        // page N−1 counting from zero, with its top-left corner within 0.01 of End1's.
        const QPointF first = words.find(QStringLiteral("End1")).at(0).box.topLeft();
        for (int i = 2; i <= 100; ++i) {
            const auto w = words.find(QStringLiteral("End%1").arg(i));
            QCOMPARE(w.size(), size_t(1));
            QCOMPARE(w[0].page, i - 1);
            QVERIFY(qAbs(w[0].box.left() - first.x()) < 0.01 && qAbs(w[0].box.top() - first.y()) < 0.01);
        }
    }

    // A printer that cannot take the paper is named once per run and size,
    // before the first print; the bill still prints.
    void unsupportedPaperSaidOnce() {
        // A PdfTarget that always refuses the template paper and gives a reason, so the job must
        // report that reason yet still go on printing.
        struct NarrowPrinter : printing::PdfTarget {
            using PdfTarget::PdfTarget;
            bool templatePaperSupported(QString* why) const override {
                if (why) *why = QStringLiteral("纸张不支持");
                return false;
            }
        };
        JobFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.kind(kExpress, {{"zdSKR", "TEXT", 1, 1}}));
        QVERIFY(f.templ(964, kExpress, QStringLiteral("窄"), 0, 0, 0, 2300, 1270));
        QTemporaryDir dir;
        NarrowPrinter printer(dir.filePath(QStringLiteral("n.pdf")));
        printing::PrintService service(printer, f.sink);
        printing::PrintJob job(service, *f.catalog, *printing::BillKindRules::forKind(kExpress));
        // Two runs with the same template and paper size: the reason must appear once in total,
        // not once for each run.
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(job.PrintPrepare(964, QStringLiteral("窄")), printing::PrintJob::Prepared::Ready);
            job.PrinterTransBegin(1);
            job.PrinterTransEnd();
        }
        // The sink holds exactly one text, the refusal reason, and nothing more.
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("纸张不支持")});
    }

    // The printer's page becomes the template paper as it feeds.
    void printerPageIsTemplatePaper() {
        printing::ui::PrinterPort port;
        port.printer().setOutputFormat(QPrinter::PdfFormat);
        // Sets 2300 × 1270 tenths. In both orientations the full page must still measure 230 wide
        // by 127 high.
        port.setTemplatePaper(2300, 1270);
        for (auto o : {printing::PageOrientation::Landscape, printing::PageOrientation::Portrait}) {
            QVERIFY(port.setOrientation(o));
            QCOMPARE(port.orientation(), o);
            const QSizeF mm = port.printer().pageLayout().fullRect(QPageLayout::Millimeter).size();
            QVERIFY2(qAbs(mm.width() - 230.0) < 0.1 && qAbs(mm.height() - 127.0) < 0.1,
                     qPrintable(QStringLiteral("%1 x %2").arg(mm.width()).arg(mm.height())));
            QVERIFY(port.templatePaperSupported());
        }
        // A standard size is taken as such.
        port.setTemplatePaper(2100, 2970);
        QCOMPARE(port.printer().pageLayout().pageSize().id(), QPageSize::A4);
    }

    // The preview's items come from the renderer at the screen resolution:
    // at 96 dpi an item at 254 × 127 starts 96 and 48 pixels in; a right
    // aligned one ends at its box's right edge. It draws only what prints:
    // no hidden control, no type the kind leaves out, and an item without a
    // sample value stays empty rather than showing its label.
    void previewPlacesItemsLikeThePrint() {
        JobFixture f;
        QVERIFY(f.ok);
        // Seven kind items. zdOff is the only one with 0 in its third field, zdHidden and
        // zdShownOff are switched off by their template flags, and zdLab is a LABEL; none of these
        // four may be drawn.
        QVERIFY(f.kind(kExpress, {{"zdA", "TEXT", 1, 1}, {"zdB", "TEXT", 1, 2}, {"zdOff", "TEXT", 0, 3},
                                  {"zdHidden", "TEXT", 1, 4}, {"zdBlank", "TEXT", 1, 5}, {"zdShownOff", "TEXT", 1, 6},
                                  {"zdLab", "LABEL", 1, 7}}));
        // CtlData is the sample value the preview draws. zdA and zdB get HHHH; zdBlank gets only
        // spaces, which must count as no value.
        QVERIFY(f.exec(QStringLiteral("UPDATE NameDict SET CtlData = 'HHHH', CtlLabel = 'Label' WHERE CtlName IN ('zdA', 'zdB')")));
        QVERIFY(f.exec(QStringLiteral("UPDATE NameDict SET CtlData = '  ', CtlLabel = 'Label' WHERE CtlName = 'zdBlank'")));
        QVERIFY(f.exec(QStringLiteral("UPDATE NameDict SET CtlData = 'No' WHERE CtlName IN ('zdOff', 'zdHidden', "
                                      "'zdShownOff', 'zdLab')")));
        // Template 962 has an x offset of −160 tenths (−16 mm), which the window uses below.
        QVERIFY(f.templ(962, kExpress, QStringLiteral("预览"), -160, 0));
        QVERIFY(f.item(962, QStringLiteral("zdA"), 254, 127, {{"CtlFontName", "DejaVu Sans"}}));
        QVERIFY(f.item(962, QStringLiteral("zdB"), 254, 508, {{"CtlW", 508}, {"Align", "2"}, {"CtlFontName", "DejaVu Sans"}}));
        QVERIFY(f.item(962, QStringLiteral("zdOff"), 0, 0));
        QVERIFY(f.item(962, QStringLiteral("zdHidden"), 0, 0, {{"NeedPrint", 0}}));
        QVERIFY(f.item(962, QStringLiteral("zdBlank"), 254, 900));
        QVERIFY(f.item(962, QStringLiteral("zdShownOff"), 0, 0, {{"NeedShow", 0}}));
        QVERIFY(f.item(962, QStringLiteral("zdLab"), 0, 0));

        // Only zdA, zdB and zdBlank remain. zdBlank, the third, has empty content but keeps its
        // label, and that label must not be drawn in place of a value.
        const auto items = printing::loadSampleItems(f.db.db(), kExpress, 962);
        QVERIFY(items);
        QCOMPARE(items->size(), size_t(3));
        QCOMPARE(items->at(2).content, QString());
        QCOMPARE(items->at(2).label, QStringLiteral("Label"));
        printing::ItemRenderer renderer(f.sink);
        // At 96 dpi the 230 × 127 mm paper is 230 / 25.4 × 96 ≈ 869.3 by exactly 480 pixels, which
        // gives 869 × 480.
        const QImage img = printing::renderSampleItems(*items, 2300, 1270, 96, renderer);
        QCOMPARE(img.size(), QSize(869, 480));
        // zdA is at 254, 127 tenths, that is 1 inch and 0.5 inch, so 96 and 48 pixels; the small
        // tolerance covers the glyph's side bearing and ascent.
        const QRect a = inkBox(img, QRect(0, 0, 869, 150));
        QVERIFY2(a.left() >= 96 && a.left() <= 98 && a.top() >= 48 && a.top() <= 56,
                 qPrintable(QStringLiteral("%1,%2").arg(a.left()).arg(a.top())));
        // zdB spans x 254 to 254 + 508 = 762 tenths, which is 3 inches, so its right-aligned text
        // must end at 288 pixels or just inside it.
        const QRect b = inkBox(img, QRect(0, 150, 869, 150));
        QVERIFY2(b.right() >= 285 && b.right() <= 288, qPrintable(QString::number(b.right())));
        // All four excluded items sit at 0, 0, so any ink in this corner would come from one of
        // them.
        QVERIFY(inkBox(img, QRect(0, 0, 90, 40)).isNull());
        // zdBlank at y 900 tenths is about 340 pixels down; this strip stays blank because it has
        // no content.
        QVERIFY(inkBox(img, QRect(0, 300, 869, 180)).isNull());

        // The window: the paper moves by the offset, and back to the
        // origin when the offset is ignored.
        printing::ui::PrintPreviewWindow w(*f.catalog, f.db, &f.sink, 962);
        QVERIFY(w.load());
        const int dpi = w.screenDpi();
        const QPoint withOffset = w.paperOrigin();
        auto* ignore = w.findChild<QCheckBox*>(QStringLiteral("ckNoMoveXY"));
        ignore->setChecked(true);
        // Ticking ckNoMoveXY drops the −160 offset. The origin shifts by exactly
        // tenthsToPixels(−160), about −60 pixels at 96 dpi, so the offset paper lies left of the
        // plain one.
        QCOMPARE(withOffset.x() - w.paperOrigin().x(), *printing::tenthsToPixels(-160, dpi));
        ignore->setChecked(false);
        // Unticking brings the origin back exactly, with no drift from the round trip.
        QCOMPARE(w.paperOrigin(), withOffset);
        QVERIFY(f.sink.messages.empty());

        // A template id with no stored template must make load fail and leave this message last in
        // the sink.
        printing::ui::PrintPreviewWindow none(*f.catalog, f.db, &f.sink, 99999);
        QVERIFY(!none.load());
        QCOMPARE(f.sink.last(), QStringLiteral("没有找到对应的单据信息~"));
    }

    // billprint preview: the page as it prints, over the form picture; bad
    // input exits non-zero and leaves no file.
    void commandLine() {
        JobFixture f;
        QVERIFY(f.ok);
        QVERIFY(f.kind(kExpress, {{"zdSKR", "TEXT", 1, 1}}));
        // Template 963 has an x offset of 100 tenths (10 mm) and 200 × 100 mm paper.
        QVERIFY(f.templ(963, kExpress, QStringLiteral("命令"), 100, 0, 0, 2000, 1000));
        QVERIFY(f.item(963, QStringLiteral("zdSKR"), 200, 200, {{"CtlFontName", "DejaVu Sans"}, {"CtlFontSize", 20}}));
        QTemporaryDir dir;
        const QString values = dir.filePath(QStringLiteral("v.json"));
        QFile j(values);
        QVERIFY(j.open(QIODevice::WriteOnly));
        j.write(QJsonDocument(QJsonObject{{"zdSKR", "WWW"}}).toJson());
        j.close();
        const QString png = dir.filePath(QStringLiteral("p.png"));
        const QString data = QStringLiteral("--data-dir=") + f.fx.path();

        // --no-form leaves out the form picture so the only ink is the printed text; --dpi 100
        // keeps the expected pixels easy to work out.
        Run r = run({"preview", "--template", "963", "--values", values, "--png", png, "--dpi", "100", "--no-form", data});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QImage img(png);
        QCOMPARE(img.size(), QSize(787, 394));  // 200 × 100 mm at 100 dpi
        const QRect ink = inkBox(img);
        // 20 mm + 10 mm offset = 118 pixels at 100 dpi.
        QVERIFY2(ink.left() >= 118 && ink.left() <= 121, qPrintable(QString::number(ink.left())));

        // Every bad case writes to png + "x" or to a path that cannot be reached, so any output
        // file left behind would show up.
        const struct {
            const char* why;
            QStringList args;
        } bad[] = {
            {"unknown template", {"preview", "--template", "nope", "--png", png + "x", data}},
            {"unreadable json", {"preview", "--template", "963", "--values", dir.filePath("missing.json"), "--png", png + "x", data}},
            {"unwritable output", {"preview", "--template", "963", "--png", dir.filePath("no/such/dir.png"), data}},
            {"bad dpi", {"preview", "--template", "963", "--png", png + "x", "--dpi", "0", data}},
        };
        for (const auto& b : bad) {
            const Run e = run(b.args);
            // Each bad input must exit non-zero with a message on stderr.
            QVERIFY2(e.code != 0 && !e.err.isEmpty(), b.why);
            QVERIFY2(!QFile::exists(png + "x") && !QFile::exists(dir.filePath("no/such/dir.png")), b.why);
        }
        // Only v.json and p.png may remain, hidden files included, so no failed run left a
        // temporary or partial file.
        QVERIFY(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size() == 2);

        // A paper too large to draw: the cause is the template's paper, not a printer.
        QVERIFY(f.templ(964, kExpress, QStringLiteral("太长"), 0, 0, 0, 2000, 99999999));
        const Run tall = run({"preview", "--template", "964", "--png", png + "x", data});
        QCOMPARE(tall.code, 1);
        QVERIFY2(tall.err.contains(QStringLiteral("纸张尺寸 200.0 × 9999999.9 毫米在 150 dpi 下过大")) &&
                     !tall.err.contains(QStringLiteral("打印机")),
                 qPrintable(tall.err));
        // The failed run leaves no image behind.
        QVERIFY(!QFile::exists(png + "x"));
    }
};

QTEST_MAIN(TestPrintPreview)
#include "tst_print_preview.moc"
