// 1000 express slips of 40 filled items each printed into one PDF document
// through the print job, against a bare loop that draws the very same
// strings at the very same places with a QPainter on the same kind of PDF
// writer. Prints the ratio of the means (target <= 1.5), pages per second
// and the peak memory of the process (target < 300 MB).
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <sys/resource.h>

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "recording_target.h"
#include "shell/bootstrap.h"
#include "store/database.h"
#include "templates/catalog.h"

namespace {

constexpr int kSlips = 1000;
constexpr int kItems = 40;

struct Setup {
    QTemporaryDir dir;
    store::Database db;
    platform::RecordingMessageSink sink;
    std::unique_ptr<templates::Catalog> catalog;
    int templateId = 0;
    QStringList items;        // the 40 filled items
    QStringList itemTypes;    // their NameDict types
    std::vector<RecordingTarget::Page> pages;  // what the job draws, for the bare loop
};
Setup* g = nullptr;
double g_jobPeak = 0;

QString valueOf(int slip, int item, const QString& type) {
    if (type == QLatin1String("CHECKBOX")) return QStringLiteral("√");
    switch (item % 4) {
        case 0: return QStringLiteral("青岚商贸有限公司%1").arg(slip);
        case 1: return QStringLiteral("13%1").arg(800000000 + slip * 7 + item);
        case 2: return QStringLiteral("广东省深圳市南山区科技园路%1号%2栋").arg(slip % 300).arg(item);
        default: return QString::number(slip * 1.25 + item, 'f', 2);
    }
}

void fill(printing::MapValueSource& values, int slip) {
    for (int i = 0; i < g->items.size(); ++i) values.setValue(g->items[i], valueOf(slip, i, g->itemTypes[i]));
}

// The job on a target, all slips in one document.
bool printSlips(printing::PrintTarget& target) {
    printing::PrintService service(target, g->sink);
    printing::PrintJob job(service, *g->catalog, *printing::BillKindRules::forKind(templates::kKindExpress));
    if (job.PrintPrepare(g->templateId, QStringLiteral("bench")) != printing::PrintJob::Prepared::Ready) return false;
    job.PrinterTransBegin(1);
    printing::MapValueSource values;
    for (int slip = 0; slip < kSlips; ++slip) {
        fill(values, slip);
        job.SendCheckToPrinter(values);
        if (slip + 1 < kSlips) job.NewCheckPage();
    }
    job.PrinterTransEnd();
    return g->sink.messages.empty();
}

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

void BM_PrintJob(benchmark::State& state) {
    for (auto _ : state) {
        printing::PdfTarget target(g->dir.filePath(QStringLiteral("job.pdf")));
        target.setTemplatePaper(2300, 1270);
        QElapsedTimer t;
        t.start();
        if (!printSlips(target)) {
            state.SkipWithError("the print job failed");
            break;
        }
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(kSlips) * state.iterations(), benchmark::Counter::kIsRate);
    g_jobPeak = peakMegabytes();
    state.counters["peak_MB"] = g_jobPeak;
}

bool recordJob();

void BM_BareLoop(benchmark::State& state) {
    if (g->pages.empty() && !recordJob()) {
        state.SkipWithError("recording the job failed");
        return;
    }
    for (auto _ : state) {
        printing::PdfTarget target(g->dir.filePath(QStringLiteral("bare.pdf")));
        target.setTemplatePaper(2300, 1270);
        QElapsedTimer t;
        t.start();
        if (!target.beginDocument()) {
            state.SkipWithError("cannot start the PDF");
            break;
        }
        QPainter* p = target.painter();
        for (size_t page = 0; page < g->pages.size(); ++page) {
            if (page > 0) target.newPage();
            for (const auto& text : g->pages[page].texts) {
                p->setFont(text.font);
                p->setPen(text.color);
                p->drawText(text.baseline, text.text);
            }
        }
        target.endDocument();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
    }
    state.counters["pages_per_s"] = benchmark::Counter(double(kSlips) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PrintJob)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BareLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

bool prepare(Setup& s) {
    QString why;
    if (!shell::prepareDataFolder(s.dir.filePath(QStringLiteral("data")) + u'/', &why) ||
        !s.db.open(s.dir.filePath(QStringLiteral("data/Data/EPData.ini")), &why)) {
        std::fprintf(stderr, "bench_print: %s\n", qPrintable(why));
        return false;
    }
    s.catalog = std::make_unique<templates::Catalog>(s.db, s.sink);
    s.templateId = s.catalog->loadDefaultCheckTypeId(templates::kKindExpress);
    QSet<QString> laidOut;
    for (const auto& item : s.catalog->loadTemplateItems(s.templateId))
        if (item.needShow) laidOut.insert(item.name.toUpper());
    for (const auto& k : s.catalog->loadKindItems(templates::kKindExpress, true)) {
        const QString type = k.type.isEmpty() ? QStringLiteral("TEXT") : k.type.toUpper();
        if ((type != QLatin1String("TEXT") && type != QLatin1String("CHECKBOX")) || !laidOut.contains(k.name.toUpper()))
            continue;
        s.items << k.name;
        s.itemTypes << type;
        if (s.items.size() == kItems) break;
    }
    if (s.items.size() < kItems) {
        std::fprintf(stderr, "bench_print: the express template has only %d printable items\n", int(s.items.size()));
        return false;
    }
    return true;
}

// What the job draws, recorded once (after the job's own run, so that its
// peak memory is its own), is what the bare loop draws.
bool recordJob() {
    RecordingTarget recorder({QStringLiteral("PDF")}, 600);
    if (!printSlips(recorder)) return false;
    g->pages = recorder.pages;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Setup setup;
    g = &setup;
    if (!prepare(setup)) return 1;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double bare = reporter.of("BM_BareLoop");
    const double job = reporter.of("BM_PrintJob");
    if (bare > 0 && job > 0)
        std::printf("%d express slips of %d items into one PDF: print job %.0f ms (%.0f pages/s), bare QPainter loop "
                    "%.0f ms, ratio %.2f (target <= 1.5); peak memory %.0f MB (target < 300)\n",
                    kSlips, kItems, job, kSlips / (job / 1000.0), bare, job / bare, g_jobPeak);
    return 0;
}
