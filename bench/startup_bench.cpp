// Time from process start until the main window is shown: billprint (on a
// data folder made once beforehand, as on every start after the first)
// against a bare Qt Widgets window. Both run on the offscreen platform and
// end right after their first show (BILLPRINT_EXIT_AFTER_SHOW). Prints the
// ratio of the means; the target is at most 1.5. The clock stops when the
// program writes "shown", before it tears down.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

namespace {

QTemporaryDir* g_home = nullptr;

QProcessEnvironment childEnvironment() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BILLPRINT_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    env.insert(QStringLiteral("BILLPRINT_HOME"), g_home->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), g_home->filePath(QStringLiteral("config")));
    return env;
}

// Runs exe once; with seconds, the time from start until it says "shown"
// (its tear-down is not part of the start).
bool runOnce(const QString& exe, const QStringList& args, double* seconds) {
    QProcess p;
    p.setProcessEnvironment(childEnvironment());
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(exe, args);
    if (seconds) {
        while (!p.canReadLine() && p.waitForReadyRead(60000)) {
        }
        *seconds = t.nsecsElapsed() / 1e9;
        if (p.readLine().trimmed() != "shown") return false;
    }
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void startProgram(benchmark::State& state, const QString& exe) {
    for (auto _ : state) {
        double s = 0;
        if (!runOnce(exe, {}, &s)) {
            state.SkipWithError("the program did not start and end cleanly");
            break;
        }
        state.SetIterationTime(s);
    }
}

void BM_StartBare(benchmark::State& state) { startProgram(state, QStringLiteral(BARE_EXE)); }
void BM_StartBillprint(benchmark::State& state) { startProgram(state, QStringLiteral(BILLPRINT_EXE)); }

BENCHMARK(BM_StartBare)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_StartBillprint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    g_home = &home;
    // The first start creates the database; the benchmark times the usual start.
    if (!runOnce(QStringLiteral(BILLPRINT_EXE),
                 {QStringLiteral("init"), QStringLiteral("--data-dir"), home.filePath(QStringLiteral("data"))}, nullptr)) {
        std::fprintf(stderr, "bench_startup: billprint init failed\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double bare = reporter.of("BM_StartBare");
    const double ours = reporter.of("BM_StartBillprint");
    if (bare > 0 && ours > 0)
        std::printf("start-up until the main window is shown: billprint %.1f ms, bare Qt window %.1f ms, "
                    "ratio %.2f (target <= 1.5)\n",
                    ours, bare, ours / bare);
    return 0;
}
