// A shop script's call: `billprint words 12345.67` against the smallest
// program of a scripting language, `python3 -c 'print(1)'`, each to its
// exit, in alternating pairs. Prints min/median/max of the ratio (target
// <= 0.6).
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "process_pairs.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 30;
    const QString python = QStringLiteral("/usr/bin/python3");
    if (!QFileInfo::exists(python)) {
        std::printf("ratio words (billprint words / python3): skipped, no %s\n", qPrintable(python));
        return 0;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    const auto r = benchpairs::pairs(
        pairs,
        [&] { return benchpairs::timeProcess(QStringLiteral(BILLPRINT_EXE), {"words", "12345.67"}, env); },
        [&] { return benchpairs::timeProcess(python, {"-c", "print(1)"}, env); });
    benchpairs::report("words (billprint words / python3 -c)", r, "billprint words", "python3", 0.6);
    return r.ok ? 0 : 1;
}
