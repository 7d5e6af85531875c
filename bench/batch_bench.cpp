// 1000 receivers of the batch list printed into one PDF through the list
// window and the express slip window (as a clerk's print-all run does),
// against the print job printing the same 1000 slips from value maps (as
// "billprint batch-print" does), in one process. The two runs alternate in
// pairs (the first of a pair alternating too), so what else the machine does
// falls on both alike; each pair gives one ratio, reported as min / median /
// max (target <= 1.5), in wall time and in CPU time, with the peak memory of
// the process (target < 300 MB). Argument: the number of pairs (default 7).
#include <sys/resource.h>
#include <time.h>

#include "process_pairs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "batch/receiver_list.h"
#include "batch/slip_fill.h"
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

// Every timed run must print exactly this many slips. Otherwise the run returns -1, and
// `benchpairs::pairs` then fails the whole measurement.
constexpr int kRows = 1000;

// Holds the state shared by both timed runs; `prepare` builds it once. Members are destroyed in
// reverse order, so `express` goes before `env`, `lookups`, `settings` and `db`, which it was
// built from, and `dir` goes last, after the database has closed.
struct Setup {
    QTemporaryDir dir;
    store::Database db;
    std::unique_ptr<store::Settings> settings;
    platform::RecordingMessageSink sink;
    std::unique_ptr<contacts::Lookups> lookups;
    std::unique_ptr<bills::ui::BillEnvironment> env;
    std::unique_ptr<bills::express::ui::ExpressSlipWindow> express;
    // Not created here: it is taken from the express window by `batchListOf`, so it is valid only
    // while `express` lives.
    batch::ui::BatchPrintWindow* list = nullptr;
    QString data;
};
// Points at `main`'s `Setup`, so the timed runs can reach the shared state while taking only a CPU
// out-parameter.
Setup* g = nullptr;

// On Linux `ru_maxrss` is in kilobytes, so dividing by 1024 gives MB. It covers the whole process:
// setup, warm-up and every pair.
double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

bool prepare(Setup& s) {
    QString why;
    // The trailing slash lets file names be appended directly, as in `Data/EPData.ini` below.
    s.data = s.dir.filePath(QStringLiteral("data")) + u'/';
    // The data folder must exist before the database inside it is opened. Either failure prints
    // its reason and aborts the bench.
    if (!shell::prepareDataFolder(s.data, &why) || !s.db.open(s.data + QStringLiteral("Data/EPData.ini"), &why)) {
        std::fprintf(stderr, "bench_batch: %s\n", qPrintable(why));
        return false;
    }
    {
        // The insert helper lives only in this block, so it is gone before the settings and
        // windows are built.
        batch::ReceiverList list(s.db.db());
        // All receivers go in under one transaction. Any row that `addReceiverAndGoods` reports as
        // <= 0 makes the lambda return false, and `prepare` fails.
        const bool ok = s.db.transaction([&] {
            for (int i = 0; i < kRows; ++i) {
                contacts::TPersonKDD p;
                p.Name = QStringLiteral("青岚商贸有限公司%1").arg(i);
                p.Contactor = QStringLiteral("收件人%1").arg(i);
                // A 64-bit literal, since the number exceeds `int`. For example, i = 42 gives
                // 13800000042, so every handset is distinct.
                p.Handset = QString::number(13800000000LL + i);
                p.Phone = QStringLiteral("0755-8%1").arg(1000000 + i);
                p.Province = QStringLiteral("广东省");
                p.City = QStringLiteral("深圳市");
                p.Town = QStringLiteral("南山区");
                // Addresses repeat on two cycles. For example, i = 305 gives 305 % 300 = 5 and 305
                // % 17 = 16.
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
    // The environment prints into its own `window.pdf`, separate from the `maps.pdf` of the other
    // run, so the two runs never write the same file.
    s.env = std::make_unique<bills::ui::BillEnvironment>(
        s.db, *s.settings, s.sink, *s.lookups,
        std::make_unique<printing::PdfTarget>(s.dir.filePath(QStringLiteral("window.pdf"))));
    s.express = std::make_unique<bills::express::ui::ExpressSlipWindow>(s.env->context());
    // A failed form creation aborts before anything is shown or wired.
    if (!s.express->FormCreate()) return false;
    s.express->show();
    // The list window is reachable only after this wiring, through `batchListOf` on the express
    // window.
    batch::ui::wireExpressWindow(s.express.get());
    s.list = batch::ui::batchListOf(s.express.get());
    s.list->show();
    // Lets the newly shown windows handle their pending events, so this work is not counted in the
    // first run.
    QCoreApplication::processEvents();
    return true;
}

// CPU time of the whole process across all threads, unlike the wall time from `QElapsedTimer`.
double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// One timed run: wall seconds (negative when it failed); its CPU seconds in cpu.
double listAndWindow(double& cpu) {
    QElapsedTimer t;
    t.start();
    const double c0 = cpuSeconds();
    // Drives the print-all path as the list window's button does. The result's `printed` and
    // `skipped` lists decide success below.
    const auto run = g->list->btStartPrintAllClick();
    cpu = cpuSeconds() - c0;
    const double wall = t.nsecsElapsed() / 1e9;
    return run.printed.size() == kRows && run.skipped.isEmpty() ? wall : -1;
}

double jobFromMaps(double& cpu) {
    // Catalog, template, layout cache, ids and PDF target are all set up before the timer starts.
    // Only building the filler, printing and page breaks are measured.
    templates::Catalog catalog(g->db, g->sink);
    const int templateId = catalog.loadDefaultCheckTypeId(QStringLiteral("快递单"));
    templates::LayoutCache cache(catalog, g->data);
    const auto ini = cache.OpenCheckInif(templateId);
    batch::ReceiverList list(g->db.db());
    const QList<qint64> ids = list.listIds({});
    printing::PdfTarget target(g->dir.filePath(QStringLiteral("maps.pdf")));
    QElapsedTimer t;
    t.start();
    const double c0 = cpuSeconds();
    const auto filler = batch::SlipFiller::fromLayoutCache(ini.get());
    printing::PrintService service(target, g->sink);
    printing::PrintJob job(service, catalog, *printing::BillKindRules::forKind(QStringLiteral("快递单")));
    if (job.PrintPrepare(templateId, QStringLiteral("bench")) != printing::PrintJob::Prepared::Ready) return -1;
    job.PrinterTransBegin(0);
    bool first = true;
    for (qint64 id : ids) {
        printing::MapValueSource values = filler.valuesFor(list.row(id));
        // A page break goes before every slip but the first: 1000 slips give 999 breaks.
        if (!first) job.NewCheckPage();
        first = false;
        job.SendCheckToPrinter(values);
    }
    job.PrinterTransEnd();
    cpu = cpuSeconds() - c0;
    return ids.size() == kRows ? t.nsecsElapsed() / 1e9 : -1;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // A non-numeric argument converts to 0 and is raised to 1 pair. With no argument, 7 pairs run.
    const int n = args.size() > 1 ? std::max(1, args[1].toInt()) : 7;
    Setup setup;
    g = &setup;
    if (!prepare(setup)) return 1;
    // One run of each first: fonts, glyph caches and the page cache warm.
    double cpu = 0;
    // One untimed run of each side, window first. Either failing stops the bench before any pair
    // runs.
    if (listAndWindow(cpu) < 0 || jobFromMaps(cpu) < 0) {
        std::fprintf(stderr, "bench_batch: a warm-up run failed\n");
        return 1;
    }
    // `pairs` calls each lambda once per pair, so index i of both vectors belongs to the same pair
    // whichever side ran first.
    std::vector<double> cpuWindow, cpuMaps;
    const auto r = benchpairs::pairs(
        n,
        [&] {
            const double w = listAndWindow(cpu);
            cpuWindow.push_back(cpu);
            return w;
        },
        [&] {
            const double w = jobFromMaps(cpu);
            cpuMaps.push_back(cpu);
            return w;
        });
    benchpairs::report("batch print, 1000 slips (list + express window / print job from value maps), wall", r,
                       "window", "maps", 1.5);
    // CPU ratios are reported only when every pair succeeded. A pair whose maps CPU time is zero
    // gets ratio 0 rather than dividing by zero.
    if (r.ok) {
        std::vector<double> ratios;
        for (size_t i = 0; i < cpuWindow.size() && i < cpuMaps.size(); ++i)
            ratios.push_back(cpuMaps[i] > 0 ? cpuWindow[i] / cpuMaps[i] : 0);
        const auto c = benchpairs::spreadOf(ratios);
        std::printf("ratio batch print, 1000 slips, CPU: min %.2f median %.2f max %.2f (target <= 1.50)\n", c.min,
                    c.median, c.max);
    }
    // Printed even when a run failed, so the memory figure is available either way.
    std::printf("batch print peak memory %.0f MB (target < 300)\n", peakMegabytes());
    // The list came from the express window, so the pointer is cleared before that window is
    // destroyed.
    setup.list = nullptr;
    setup.express.reset();
    return r.ok ? 0 : 1;
}
