/*
 * Prints the export and freight invoice forms shipped in the fixture data, with every printable
 * item filled, and checks where each value lands. For each kind it loads the default template and
 * its items, and gives text items a digit string sized to their box and check boxes a tick. It
 * prints one page to a PDF and reads the words back. The page must match the template's paper
 * size, each token must sit inside its own box, and every word on the page must lie on the paper
 * and inside some item's box.
 */
#include <QHash>
#include <QTest>

#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"
#include "support/pdf_words.h"
#include "templates/catalog.h"

// The shipped export and freight invoice forms printed with every item
// filled: each value lands inside its own box of the form picture, and
// nothing lands off the paper.
class TestInvoiceTemplatesPrint : public QObject {
    Q_OBJECT

private slots:
    void everyValueInItsBox_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("export") << templates::kKindExportInvoice;
        QTest::newRow("freight") << templates::kKindFreightInvoice;
    }
    void everyValueInItsBox() {
        QFETCH(QString, kind);
        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        store::Database db;
        QVERIFY(db.open(fx.path() + "Data/EPData.ini"));
        platform::RecordingMessageSink sink;
        templates::Catalog catalog(db, sink);
        const int id = catalog.loadDefaultCheckTypeId(kind);
        QVERIFY(id > 0);
        const auto info = catalog.loadTemplate(id);
        QVERIFY(info);
        const auto* rules = printing::BillKindRules::forKind(kind);

        QHash<QString, templates::KindItem> kindItems;
        // Kind items are keyed by upper-cased name, and template item names are looked up in that
        // map as they are.
        for (const auto& k : catalog.loadKindItems(kind)) kindItems.insert(k.name.toUpper(), k);
        // Digits only (they read back exactly), as many as the box holds.
        printing::MapValueSource values;
        struct Placed {
            QString name, token;
            QRectF box;  // mm
        };
        std::vector<Placed> placed;
        for (const auto& r : catalog.loadTemplateItems(id)) {
            const auto k = kindItems.value(r.name);
            const QString type = k.type.toUpper();
            const bool prints = type == QLatin1String("TEXT") || type == QLatin1String("CHECKBOX") ||
                                (type == QLatin1String("LABEL") && rules->printsLabels);
            // Skipped items: hidden ones, ones the kind does not print, labels unless the kind's
            // rules print them, and SELDATE.
            if (!r.needShow || !k.printItem || !prints || r.name == QLatin1String("SELDATE")) continue;
            // Template coordinates are in tenths of a millimetre, shifted by the template's
            // offsets; dividing by 10 gives millimetres.
            const QRectF box((r.x + info->xMove) / 10.0, (r.y + info->yMove) / 10.0, r.w / 10.0, r.h / 10.0);
            QString token;
            if (type == QLatin1String("CHECKBOX")) {
                values.setChecked(r.name, true);
                token = QStringLiteral("√");
            } else {
                // One digit is taken as 0.6 of the font size, with at least 8 pt, converted from
                // points to mm. At 10 pt that is about 2.12 mm, so a 12 mm box holds (12 − 1) ÷
                // 2.12 = 5 digits, "98765".
                const double digitMm = 0.6 * std::max(r.fontSize, 8) * 25.4 / 72.0;
                const int n = std::clamp(int((box.width() - 1.0) / digitMm), 1, 6);
                token = QStringLiteral("987654").left(n);
                values.setValue(r.name, token);
            }
            placed.push_back({r.name, token, box});
        }
        // Guards against a template that loads but places almost nothing, which would make the
        // later checks pass trivially.
        QVERIFY(placed.size() > 40);

        const QString file = fx.path() + QStringLiteral("invoice.pdf");
        printing::PdfTarget target(file);
        printing::PrintService service(target, sink);
        printing::PrintJob job(service, catalog, *rules);
        // The job is driven in this order: prepare the template, begin a one-page transaction,
        // send the values, end it.
        QCOMPARE(job.PrintPrepare(id, info->describe), printing::PrintJob::Prepared::Ready);
        job.PrinterTransBegin(1);
        job.SendCheckToPrinter(values, QStringLiteral("$"));
        job.PrinterTransEnd();
        const auto pdf = testsupport::readPdfWords(file);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), size_t(1));
        // The page size must match the template's paper size in millimetres, to within 0.2 mm.
        QVERIFY(qAbs(pdf.pages[0].width() - info->pWidth / 10.0) < 0.2);
        QVERIFY(qAbs(pdf.pages[0].height() - info->pHeight / 10.0) < 0.2);

        // The word's box is the font's (ascent to descent), a little taller than
        // the ink: it starts in the box and its middle lies in it.
        auto inside = [](const QRectF& word, const QRectF& box) {
            // 0.5 mm of sideways slack and 1 mm above the box. The word's vertical middle must not
            // lie below the box's bottom edge.
            return word.left() >= box.left() - 0.5 && word.right() <= box.right() + 0.5 &&
                   word.top() >= box.top() - 1.0 && word.center().y() <= box.bottom();
        };
        for (const auto& p : placed) {
            bool found = false;
            for (const auto& w : pdf.find(p.token)) found = found || inside(w.box, p.box);
            QVERIFY2(found, qPrintable(QStringLiteral("%1 (%2) not inside %3,%4 %5x%6 mm: %7")
                                           .arg(p.name, p.token)
                                           .arg(p.box.left()).arg(p.box.top()).arg(p.box.width()).arg(p.box.height())
                                           .arg(pdf.pageText(0))));
        }
        const QRectF paper(QPointF(0, 0), pdf.pages[0]);
        // The reverse check: any stray text, such as a label or a value drawn twice, fails unless
        // it falls in some item's box.
        for (const auto& w : pdf.words) {
            QVERIFY2(paper.contains(w.box), qPrintable(w.text));
            bool inSome = false;
            for (const auto& p : placed) inSome = inSome || inside(w.box, p.box);
            QVERIFY2(inSome, qPrintable(QStringLiteral("%1 printed outside every box at %2,%3")
                                            .arg(w.text).arg(w.box.left()).arg(w.box.top())));
        }
    }
};

QTEST_MAIN(TestInvoiceTemplatesPrint)
#include "tst_invoice_templates_print.moc"
