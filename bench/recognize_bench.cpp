// "billprint recognize --jsonl" on 10,000 order texts (the 200 texts of the
// recognition test set, each 50 times with its own id), run as a process the
// way a shop script runs it. Prints texts per second (target >= 5,000/s).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <cstdio>

namespace {

constexpr int kTexts = 10000;
QByteArray g_input;
double g_rate = 0;

bool prepare() {
    QFile f(QStringLiteral(SOURCE_DIR "/tests/batch/data/order_texts.jsonl"));
    if (!f.open(QIODevice::ReadOnly)) return false;
    QList<QString> texts;
    while (!f.atEnd()) {
        const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
        if (o.contains(QStringLiteral("text"))) texts << o.value(QStringLiteral("text")).toString();
    }
    if (texts.isEmpty()) return false;
    for (int i = 0; i < kTexts; ++i)
        g_input += QJsonDocument(QJsonObject{{QStringLiteral("id"), i}, {QStringLiteral("text"), texts[i % texts.size()]}})
                       .toJson(QJsonDocument::Compact) +
                   '\n';
    return true;
}

void BM_RecognizeJsonl(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral(BILLPRINT_EXE), {QStringLiteral("recognize"), QStringLiteral("--jsonl")});
        p.write(g_input);
        p.closeWriteChannel();
        QByteArray out;
        while (p.state() != QProcess::NotRunning) {
            p.waitForReadyRead(100);
            out += p.readAllStandardOutput();
        }
        out += p.readAllStandardOutput();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (p.exitCode() != 0 || out.count('\n') != kTexts) {
            state.SkipWithError("recognize failed");
            break;
        }
    }
    state.counters["texts_per_s"] = benchmark::Counter(double(kTexts) * state.iterations(), benchmark::Counter::kIsRate);
    g_rate = double(kTexts) * state.iterations();
}

BENCHMARK(BM_RecognizeJsonl)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred) seconds = r.GetAdjustedRealTime() / 1000.0;
    }
    double seconds = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!prepare()) {
        std::fprintf(stderr, "bench_recognize: cannot read the recognition test set\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.seconds > 0)
        std::printf("billprint recognize --jsonl: %d texts in %.0f ms, %.0f texts/s (target >= 5000)\n", kTexts,
                    reporter.seconds * 1000, kTexts / reporter.seconds);
    return 0;
}
