/*
 * Prints one bill through PrintJob into a real PDF with PdfTarget and reads the words back with
 * their boxes in millimetres. initTestCase registers the bill kind, creates template 701 and its
 * items in the fixture database, and prints once in the order PrintPrepare, PrinterTransBegin,
 * SendCheckToPrinter, PrinterTransEnd. The later slots only read the shared pdf result. Two slots
 * drive a PdfTarget directly: one checks paper size and orientation, the other checks that an
 * aborted job leaves no file behind.
 */
#include <QTemporaryDir>
#include <QTest>

#include "job_fixture.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "support/pdf_words.h"

using printing::BillKindRules;
using printing::MapValueSource;
using printing::PdfTarget;
using printing::PrintJob;
using printing::PrintService;

namespace {
// Each template position is shifted by kXMove and kYMove tenths, so every expected place adds
// them.
const QString kReceipt = QStringLiteral("普通发票收据");
constexpr int kXMove = 30;
constexpr int kYMove = -20;
}  // namespace

// Printed into a real PDF and read back: every value where its layout puts
// it, to a fraction of a millimetre.
class TestPdfOutput : public QObject {
    Q_OBJECT

    JobFixture f;
    // Holds every PDF written here; QTemporaryDir deletes it together with the test object.
    QTemporaryDir dir;
    // Filled once by initTestCase and read by every later slot.
    testsupport::PdfText pdf;

private slots:
    void initTestCase() {
        QVERIFY(f.ok);
        QVERIFY(f.kind(kReceipt, {{"zdLeft", "TEXT", 1, 1},
                                  {"zdCentre", "TEXT", 1, 2},
                                  {"zdRight", "TEXT", 1, 3},
                                  {"zdPitch", "TEXT", 1, 4},
                                  {"zdBreak", "TEXT", 1, 5},
                                  {"zdMemo", "TEXT", 1, 6},
                                  {"zdWY", "TEXT", 1, 7},
                                  {"zdCheck", "CHECKBOX", 1, 8}}));
        // Paper of 2410 × 1400 tenths, which pageIsTheTemplatePaper expects as a 241 × 140 mm
        // page.
        QVERIFY(f.templ(701, kReceipt, QStringLiteral("PDF"), kXMove, kYMove, 0, 2410, 1400));
        QVERIFY(f.item(701, QStringLiteral("zdLeft"), 200, 150));
        QVERIFY(f.item(701, QStringLiteral("zdCentre"), 800, 150, {{"CtlW", 400}, {"Align", "1"}}));
        QVERIFY(f.item(701, QStringLiteral("zdRight"), 800, 300, {{"CtlW", 400}, {"Align", "2"}}));
        // A pitch of 60 tenths puts X, Y and Z 6 mm apart.
        QVERIFY(f.item(701, QStringLiteral("zdPitch"), 200, 450, {{"FitParam", "60"}}));
        // Breaking at width 5 fits ten ASCII letters on the first line; the second line starts 70
        // tenths lower, at font size 10.
        QVERIFY(f.item(701, QStringLiteral("zdBreak"), 200, 600, {{"BreakNum", "5"}, {"CtlLH", 70}, {"BreakFontSize", 10}}));
        // The newline in the memo value puts Second 80 tenths (CtlLH) below First.
        QVERIFY(f.item(701, QStringLiteral("zdMemo"), 1200, 600, {{"CtlLH", 80}}));
        QVERIFY(f.item(701, QStringLiteral("zdWY"), 1500, 900));
        // zdQY and zdBY are 40 tenths apart, the cell width the money-code row expects.
        QVERIFY(f.item(701, QStringLiteral("zdQY"), 1540, 900));
        QVERIFY(f.item(701, QStringLiteral("zdBY"), 1580, 900));
        QVERIFY(f.item(701, QStringLiteral("zdCheck"), 200, 1100));

        MapValueSource values;
        values.setValue(QStringLiteral("zdLeft"), QStringLiteral("Left"));
        values.setValue(QStringLiteral("zdCentre"), QStringLiteral("Centre"));
        values.setValue(QStringLiteral("zdRight"), QStringLiteral("Right"));
        values.setValue(QStringLiteral("zdPitch"), QStringLiteral("XYZ"));
        values.setValue(QStringLiteral("zdBreak"), QStringLiteral("abcdefghijklmnop"));
        values.setValue(QStringLiteral("zdMemo"), QStringLiteral("First\nSecond"));
        values.setValue(QStringLiteral("zdWY"), QStringLiteral("US$"));
        values.setChecked(QStringLiteral("zdCheck"), true);

        const QString file = dir.filePath(QStringLiteral("bill.pdf"));
        PdfTarget target(file);
        PrintService service(target, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kReceipt));
        // Preparation must report Ready before the transaction calls, or nothing below would be
        // printed.
        QCOMPARE(job.PrintPrepare(701, QStringLiteral("PDF")), PrintJob::Prepared::Ready);
        job.PrinterTransBegin(1);
        // The money code US$ equals zdWY's value, so that value shifts left.
        job.SendCheckToPrinter(values, QStringLiteral("US$"));
        job.PrinterTransEnd();
        QVERIFY(f.sink.messages.empty());
        pdf = testsupport::readPdfWords(file);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
    }

    void pageIsTheTemplatePaper() {
        QCOMPARE(pdf.pages.size(), size_t(1));
        // A 0.1 mm tolerance allows for rounding of the page size stored in the PDF.
        QVERIFY(qAbs(pdf.pages[0].width() - 241.0) < 0.1);
        QVERIFY(qAbs(pdf.pages[0].height() - 140.0) < 0.1);
    }

    // Left and top of each value against CtlX + XMove, CtlY + YMove (mm).
    void valuesAtTheirPlaces_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("top");
        // Adds a move to a position in tenths and converts the sum to millimetres.
        auto mm = [](int tenths, int move) { return (tenths + move) / 10.0; };
        QTest::newRow("left aligned") << "Left" << 0 << mm(200, kXMove) << mm(150, kYMove);
        QTest::newRow("pitch first") << "X" << 0 << mm(200, kXMove) << mm(450, kYMove);
        QTest::newRow("pitch second 6 mm on") << "Y" << 0 << mm(260, kXMove) << mm(450, kYMove);
        QTest::newRow("pitch third") << "Z" << 0 << mm(320, kXMove) << mm(450, kYMove);
        QTest::newRow("broken first line") << "abcdefghij" << 0 << mm(200, kXMove) << mm(600, kYMove);
        QTest::newRow("broken second line") << "klmnop" << 0 << mm(200, kXMove) << mm(670, kYMove);
        QTest::newRow("memo first line") << "First" << 0 << mm(1200, kXMove) << mm(600, kYMove);
        QTest::newRow("memo second line") << "Second" << 0 << mm(1200, kXMove) << mm(680, kYMove);
        // 1500 − 40 + 4 is the money-code shift of cell width minus 4, with the 40 coming from the
        // zdQY/zdBY gap.
        QTest::newRow("money code one box left") << "US$" << 0 << mm(1500 - 40 + 4, kXMove) << mm(900, kYMove);
        // A ticked CHECKBOX prints "√" at the item's position.
        QTest::newRow("ticked check box") << "√" << 0 << mm(200, kXMove) << mm(1100, kYMove);
    }
    void valuesAtTheirPlaces() {
        QFETCH(QString, word);
        QFETCH(int, index);
        QFETCH(double, left);
        QFETCH(double, top);
        const auto found = pdf.find(word);
        // On failure, prints the page text so a missing word can be seen.
        QVERIFY2(int(found.size()) > index, qPrintable(word + QStringLiteral(" not in: ") + pdf.pageText(0)));
        const QRectF b = found[index].box;
        // The left edge must match within 0.3 mm; the top is allowed 1 mm because the top of a
        // word box depends on the font.
        QVERIFY2(qAbs(b.left() - left) <= 0.3, qPrintable(QStringLiteral("left %1 mm, expected %2").arg(b.left()).arg(left)));
        QVERIFY2(qAbs(b.top() - top) <= 1.0, qPrintable(QStringLiteral("top %1 mm, expected %2").arg(b.top()).arg(top)));
    }

    void centredAndRightAligned() {
        const auto centre = pdf.find(QStringLiteral("Centre"));
        QCOMPARE(centre.size(), size_t(1));
        // The middle of the box is its left edge plus half of CtlW, 400 / 2 tenths = 20 mm.
        const double boxMiddle = (800 + kXMove) / 10.0 + 20.0;
        QVERIFY2(qAbs(centre[0].box.center().x() - boxMiddle) <= 0.3, qPrintable(QString::number(centre[0].box.center().x())));
        const auto right = pdf.find(QStringLiteral("Right"));
        QCOMPARE(right.size(), size_t(1));
        const double boxRight = (800 + kXMove + 400) / 10.0;
        QVERIFY2(qAbs(right[0].box.right() - boxRight) <= 0.3, qPrintable(QString::number(right[0].box.right())));
        QVERIFY(qAbs(right[0].box.top() - (300 + kYMove) / 10.0) <= 1.0);
    }

    void breakingUsesTheBreakFontSize() {
        const auto first = pdf.find(QStringLiteral("abcdefghij"));
        const auto left = pdf.find(QStringLiteral("Left"));
        QCOMPARE(first.size(), size_t(1));
        // 10 points against the 12 of a one-line value.
        QVERIFY(first[0].box.height() < left[0].box.height() * 0.9);
    }

    // The page is the template's paper as drawn, in either feed direction;
    // an item near the far corner stays on it.
    void paperInBothOrientations_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("wide portrait") << 2300 << 1270 << false;
        QTest::newRow("wide landscape") << 2300 << 1270 << true;
        QTest::newRow("tall landscape") << 2100 << 2970 << true;
        QTest::newRow("no size stored") << 0 << 0 << false;
    }
    void paperInBothOrientations() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, landscape);
        const QString file = dir.filePath(QStringLiteral("paper.pdf"));
        PdfTarget target(file);
        target.setTemplatePaper(width, height);
        target.setOrientation(landscape ? printing::PageOrientation::Landscape : printing::PageOrientation::Portrait);
        QVERIFY(target.beginDocument());
        // With no stored size, the page falls back to 2300 × 1270 tenths. Corner is placed 200 and
        // 100 tenths in from the far edges, so it stays on the page.
        const int w = width < 1 ? 2300 : width, h = height < 1 ? 1270 : height;
        QVERIFY(printing::ItemRenderer::printTextAt(target.canvas(), w - 200, h - 100, QStringLiteral("Corner"), QString(),
                                                    QString(), 10, 0, 0, 0, 0, 0));
        QVERIFY(target.endDocument());
        const auto pdf = testsupport::readPdfWords(file);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QVERIFY(qAbs(pdf.pages[0].width() - w / 10.0) < 0.1);
        QVERIFY(qAbs(pdf.pages[0].height() - h / 10.0) < 0.1);
        const auto corner = pdf.find(QStringLiteral("Corner"));
        QCOMPARE(corner.size(), size_t(1));
        QVERIFY(qAbs(corner[0].box.left() - (w - 200) / 10.0) <= 0.3);
        QVERIFY(qAbs(corner[0].box.top() - (h - 100) / 10.0) <= 1.0);
    }

    void failedDocumentLeavesNoFile() {
        const QString file = dir.filePath(QStringLiteral("aborted.pdf"));
        PdfTarget target(file);
        PrintService service(target, f.sink);
        PrintJob job(service, *f.catalog, *BillKindRules::forKind(kReceipt));
        QCOMPARE(job.PrintPrepare(701, QStringLiteral("PDF")), PrintJob::Prepared::Ready);
        job.PrinterTransBegin(1);
        MapValueSource values;
        values.setValue(QStringLiteral("zdLeft"), QStringLiteral("x"));
        // Sends a bill and then aborts without PrinterTransEnd.
        job.SendCheckToPrinter(values);
        job.AbortPrint();
        QVERIFY(!QFile::exists(file));
        // Also checks for hidden files starting with "aborted", so no partial temporary output is
        // left.
        QVERIFY(QDir(dir.path()).entryList({QStringLiteral("aborted*")}, QDir::Files | QDir::Hidden).isEmpty());
    }
};

QTEST_MAIN(TestPdfOutput)
#include "tst_pdf_output.moc"
