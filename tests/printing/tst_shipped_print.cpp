/*
 * Prints each template of the shipped data folder to a PDF through PrintJob and PdfTarget,
 * rasterises the page in grey with the external pdftoppm at kDpi, and maps every dark pixel back
 * to millimetres. The data function reads the template list from CKTypeTable, so a template added
 * to the shipped data is covered with no code change. Item boxes come from the catalog's template
 * items, shifted by the template's move and widened by kSlackMm. Every pixel darker than 160 must
 * fall inside one of these boxes.
 */
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"
#include "templates/catalog.h"

using printing::BillKindRules;
using printing::MapValueSource;
using printing::PdfTarget;
using printing::PrintJob;
using printing::PrintService;

namespace {

// Used both for pdftoppm's resolution and by pxToMm, so the two always agree.
constexpr int kDpi = 100;
// Glyphs reach a little past their box (accents, the tick, pen width).
constexpr double kSlackMm = 1.2;

// Millimetre position of a pixel's centre: pixel 99 at 100 dpi is 99.5 × 25.4 / 100 ≈ 25.27 mm.
double pxToMm(int px) { return (px + 0.5) * 25.4 / kDpi; }

}  // namespace

// Every shipped template printed with every item of its kind filled: the ink
// on the page lies inside the boxes of the items the template shows, each
// shown item has ink in its box, and nothing else is on the paper (no hidden
// item, no stray line).
class TestShippedPrint : public QObject {
    Q_OBJECT

private slots:
    void everyValueInsideItsBoxAndNothingElse_data() {
        QTest::addColumn<int>("templateId");
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT CheckTypeID, TypeName FROM CKTypeTable ORDER BY CheckTypeID")));
        int n = 0;
        while (q.next()) {
            // One row per template in CKTypeTable, named by its TypeName; the shipped data must
            // hold at least seven.
            QTest::newRow(qPrintable(q.value(1).toString())) << q.value(0).toInt();
            ++n;
        }
        QVERIFY(n >= 7);
    }

    void everyValueInsideItsBoxAndNothingElse() {
        QFETCH(int, templateId);
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        platform::RecordingMessageSink sink;
        templates::Catalog catalog(db, sink);
        const auto info = catalog.loadTemplate(templateId);
        QVERIFY(info);
        // The template's firstName names its kind and selects the BillKindRules; a kind with no
        // rules fails here with its name.
        const BillKindRules* rules = BillKindRules::forKind(info->firstName);
        QVERIFY2(rules, qPrintable(info->firstName));

        MapValueSource values;
        // Every kind item gets a value: check boxes are ticked and all others get the text 8, so
        // each shown item should leave ink.
        const auto kindItems = catalog.loadKindItems(info->firstName, true);
        for (const auto& k : kindItems) {
            if (k.type.compare(QLatin1String("CHECKBOX"), Qt::CaseInsensitive) == 0) values.setChecked(k.name, true);
            else values.setValue(k.name, QStringLiteral("8"));
        }

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bill.pdf"));
        {
            PdfTarget target(file);
            PrintService service(target, sink);
            PrintJob job(service, catalog, *rules);
            QCOMPARE(job.PrintPrepare(templateId, info->describe), PrintJob::Prepared::Ready);
            job.PrinterTransBegin(1);
            job.SendCheckToPrinter(values, QString());
            job.PrinterTransEnd();
        }
        QVERIFY2(sink.messages.empty(), qPrintable(sink.texts().join(u'\n')));

        QProcess raster;
        // -singlefile renders only the first page and writes it as page.png, in grey at kDpi.
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-gray"),
                                                  QStringLiteral("-png"), QStringLiteral("-singlefile"), file,
                                                  dir.filePath(QStringLiteral("page"))});
        // Allows pdftoppm up to 30 s and requires a clean exit.
        QVERIFY(raster.waitForFinished(30000) && raster.exitCode() == 0);
        const QImage page = QImage(dir.filePath(QStringLiteral("page.png"))).convertToFormat(QImage::Format_Grayscale8);
        QVERIFY(!page.isNull());

        // The boxes of the printed items the template shows, in mm on the page.
        struct Box {
            QString name;
            QRectF rect;
            bool inked = false;
        };
        std::vector<Box> boxes;
        QSet<QString> printable;
        // Kind item names are upper-cased so template items match them without regard to case.
        for (const auto& k : kindItems) printable.insert(k.name.toUpper());
        for (const auto& it : catalog.loadTemplateItems(templateId)) {
            if (!it.needShow || !printable.contains(it.name.toUpper())) continue;
            const QString type = it.type.trimmed().toUpper();
            // Labels and lines get boxes only when the kind's rules print them. Images and shapes
            // get none, so any ink they left would count as stray.
            if (type == QLatin1String("LABEL") && !rules->printsLabels) continue;
            if (type == QLatin1String("LINE") && !rules->printsLines) continue;
            if (type == QLatin1String("IMAGE") || type == QLatin1String("SHAPE")) continue;
            // Template coordinates are tenths of a millimetre moved by xMove and yMove; for
            // example, x 200 with xMove 50 starts at 25 mm. normalized() handles a negative width
            // or height, and kSlackMm widens each side.
            const QRectF r((it.x + info->xMove) / 10.0, (it.y + info->yMove) / 10.0, it.w / 10.0, it.h / 10.0);
            boxes.push_back({it.name, r.normalized().adjusted(-kSlackMm, -kSlackMm, kSlackMm, kSlackMm)});
        }
        QVERIFY(!boxes.empty());

        int stray = 0;
        QString firstStray;
        for (int y = 0; y < page.height(); ++y) {
            const uchar* line = page.constScanLine(y);
            for (int x = 0; x < page.width(); ++x) {
                // Grey above 160 is treated as paper.
                if (line[x] > 160) continue;
                const QPointF p(pxToMm(x), pxToMm(y));
                bool inside = false;
                // A pixel that falls inside overlapping boxes marks every one of them as inked.
                for (Box& b : boxes) {
                    if (b.rect.contains(p)) {
                        b.inked = true;
                        inside = true;
                    }
                }
                // Every stray pixel is counted, but only the first one's position is kept for the
                // message.
                if (!inside && stray++ == 0)
                    firstStray = QStringLiteral("%1, %2 mm").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
            }
        }
        QVERIFY2(stray == 0, qPrintable(QStringLiteral("%1 pixels outside every box, first at %2")
                                            .arg(stray)
                                            .arg(firstStray)));
        QStringList empty;
        for (const Box& b : boxes)
            if (!b.inked) empty << b.name;
        // A shown item whose box got no ink printed nothing, even though it had a value.
        QVERIFY2(empty.isEmpty(), qPrintable(QStringLiteral("nothing printed in ") + empty.join(u',')));
    }
};

QTEST_MAIN(TestShippedPrint)
#include "tst_shipped_print.moc"
