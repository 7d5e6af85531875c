// Start-up: time from process start until the main window is shown,
// billprint (on a data folder made once beforehand, as on every start after
// the first) against a bare Qt program that shows what every Chinese desktop
// program shows first: a main window with a menu bar, a status bar and a
// Chinese label. Both run on the offscreen platform, are started the same
// way and stop the clock at their first show (BILLPRINT_EXIT_AFTER_SHOW).
// Runs in alternating pairs; prints min/median/max of the ratio (target
// <= 1.5).
#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

#include "process_pairs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("BILLPRINT_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // The first start creates the database and draws the pictures; the
    // benchmark times the usual start.
    QProcessEnvironment first = env;
    first.insert(QStringLiteral("BILLPRINT_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    if (benchpairs::timeProcess(QStringLiteral(BILLPRINT_EXE), {}, first, "shown") < 0) {
        std::fprintf(stderr, "bench_startup: the first start of billprint failed\n");
        return 1;
    }
    env.insert(QStringLiteral("BILLPRINT_EXIT_AFTER_SHOW"), QStringLiteral("1"));
    const auto r = benchpairs::pairs(
        pairs, [&] { return benchpairs::timeProcess(QStringLiteral(BILLPRINT_EXE), {}, env, "shown"); },
        [&] { return benchpairs::timeProcess(QStringLiteral(BARE_EXE), {}, env, "shown"); });
    benchpairs::report("start-up (billprint / bare Qt window)", r, "billprint", "bare", 1.5);
    return r.ok ? 0 : 1;
}
