// 1000 receivers of the batch list printed into one PDF through the list
// window and the express slip window (as a clerk's print-all run does),
// against the print job printing the same 1000 slips from value maps (as
// "billprint batch-print" does). Prints the ratio of the means (target
// <= 1.5) and the peak memory of the process (target < 300 MB).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "batch/receiver_list.h"
#include "batch/slip_batch.h"
#include "batch/ui/batch_print_window.h"
#include "batch/ui/batch_wiring.h"
#include "bills/express/ui/express_slip_window.h"
#include "bills/ui/bill_environment.h"
#include "contacts/lookups.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "shell/bootstrap.h"
#include "store/database.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

namespace {

constexpr int kRows = 1000;

struct Setup {
    QTemporaryDir dir;
    store::Database db;
    std::unique_ptr<store::Settings> settings;
    platform::RecordingMessageSink sink;
    std::unique_ptr<contacts::Lookups> lookups;
    std::unique_ptr<bills::ui::BillEnvironment> env;
    std::unique_ptr<bills::express::ui::ExpressSlipWindow> express;
    batch::ui::BatchPrintWindow* list = nullptr;
    QString data;
};
Setup* g = nullptr;
double g_peak = 0;

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

bool prepare(Setup& s) {
    QString why;
    s.data = s.dir.filePath(QStringLiteral("data")) + u'/';
    if (!shell::prepareDataFolder(s.data, &why) || !s.db.open(s.data + QStringLiteral("Data/EPData.ini"), &why)) {
        std::fprintf(stderr, "bench_batch: %s\n", qPrintable(why));
        return false;
    }
    {
        batch::ReceiverList list(s.db.db());
        const bool ok = s.db.transaction([&] {
            for (int i = 0; i < kRows; ++i) {
                contacts::TPersonKDD p;
                p.Name = QStringLiteral("青岚商贸有限公司%1").arg(i);
                p.Contactor = QStringLiteral("收件人%1").arg(i);
                p.Handset = QString::number(13800000000LL + i);
                p.Phone = QStringLiteral("0755-8%1").arg(1000000 + i);
                p.Province = QStringLiteral("广东省");
                p.City = QStringLiteral("深圳市");
                p.Town = QStringLiteral("南山区");
                p.Address = QStringLiteral("科技园路%1号%2栋").arg(i % 300).arg(i % 17);
                p.Zipcode = QStringLiteral("518057");
                p.Goods = QStringLiteral("书籍");
                if (list.addReceiverAndGoods(p) <= 0) return false;
            }
            return true;
        });
        if (!ok) return false;
    }
    s.settings = std::make_unique<store::Settings>(s.db, s.data);
    s.lookups = std::make_unique<contacts::Lookups>(s.db);
    s.env = std::make_unique<bills::ui::BillEnvironment>(
        s.db, *s.settings, s.sink, *s.lookups,
        std::make_unique<printing::PdfTarget>(s.dir.filePath(QStringLiteral("window.pdf"))));
    s.express = std::make_unique<bills::express::ui::ExpressSlipWindow>(s.env->context());
    if (!s.express->FormCreate()) return false;
    s.express->show();
    batch::ui::wireExpressWindow(s.express.get());
    s.list = batch::ui::batchListOf(s.express.get());
    s.list->show();
    QCoreApplication::processEvents();
    return true;
}

void BM_ListAndWindow(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto run = g->list->btStartPrintAllClick();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (run.printed.size() != kRows) {
            state.SkipWithError("the run did not print every row");
            break;
        }
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
    g_peak = peakMegabytes();
    state.counters["peak_MB"] = g_peak;
}

void BM_JobFromMaps(benchmark::State& state) {
    templates::Catalog catalog(g->db, g->sink);
    const int templateId = catalog.loadDefaultCheckTypeId(QStringLiteral("快递单"));
    templates::LayoutCache cache(catalog, g->data);
    const auto ini = cache.OpenCheckInif(templateId);
    batch::ReceiverList list(g->db.db());
    const QList<qint64> ids = list.listIds({});
    for (auto _ : state) {
        printing::PdfTarget target(g->dir.filePath(QStringLiteral("maps.pdf")));
        QElapsedTimer t;
        t.start();
        const batch::SlipFiller filler(ini.get());
        printing::PrintService service(target, g->sink);
        printing::PrintJob job(service, catalog, *printing::BillKindRules::forKind(QStringLiteral("快递单")));
        if (job.PrintPrepare(templateId, QStringLiteral("bench")) != printing::PrintJob::Prepared::Ready) {
            state.SkipWithError("prepare failed");
            break;
        }
        job.PrinterTransBegin(0);
        bool first = true;
        for (qint64 id : ids) {
            printing::MapValueSource values = filler.valuesFor(list.row(id));
            if (!first) job.NewCheckPage();
            first = false;
            job.SendCheckToPrinter(values);
        }
        job.PrinterTransEnd();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ListAndWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_JobFromMaps)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Setup setup;
    g = &setup;
    if (!prepare(setup)) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double window = reporter.of("BM_ListAndWindow");
    const double maps = reporter.of("BM_JobFromMaps");
    if (window > 0 && maps > 0)
        std::printf("%d receivers into one PDF: list + express window %.0f ms, print job from value maps %.0f ms, "
                    "ratio %.2f (target <= 1.5); peak memory %.0f MB (target < 300)\n",
                    kRows, window, maps, window / maps, g_peak);
    setup.list = nullptr;
    setup.express.reset();
    return 0;
}
