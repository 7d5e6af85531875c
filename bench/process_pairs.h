#pragma once

// Two programs (or two modes of one) timed in alternating pairs, each run in
// a process of its own: what the machine does meanwhile (other jobs, CPU
// frequency, a warm or cold page cache) falls on both alike, and neither
// inherits the other's heap. Each pair gives one ratio; the spread of the
// ratios is the honest figure, so min, median and max are reported.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchpairs {

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

// One timed run: seconds, or a negative number when it failed.
using Run = std::function<double()>;

struct Result {
    bool ok = false;
    Spread ratio;            // a / b per pair
    Spread aMs, bMs;         // the times themselves
};

// n pairs; the first of a pair alternates, so neither side always runs on
// the cache state the other left.
inline Result pairs(int n, const Run& a, const Run& b) {
    std::vector<double> ratios, as, bs;
    for (int i = 0; i < n; ++i) {
        double ta, tb;
        if (i % 2 == 0) {
            ta = a();
            tb = b();
        } else {
            tb = b();
            ta = a();
        }
        if (ta <= 0 || tb <= 0) return {};
        ratios.push_back(ta / tb);
        as.push_back(ta * 1000);
        bs.push_back(tb * 1000);
    }
    return {true, spreadOf(ratios), spreadOf(as), spreadOf(bs)};
}

// Starts exe and times it until it prints a line starting with `until`
// (empty: until it exits). Its tear-down after that line is not timed, but
// it must still end cleanly.
inline double timeProcess(const QString& exe, const QStringList& args, const QProcessEnvironment& env,
                          const QByteArray& until = QByteArray()) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(exe, args);
    double seconds = -1;
    if (!until.isEmpty()) {
        while (!p.canReadLine() && p.waitForReadyRead(60000)) {
        }
        seconds = t.nsecsElapsed() / 1e9;
        if (!p.readLine().startsWith(until)) return -1;
    }
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    if (until.isEmpty()) seconds = t.nsecsElapsed() / 1e9;
    return seconds;
}

// "ratio NAME: min … median … max …" — the line `make bench` collects.
inline void report(const char* name, const Result& r, const char* aName, const char* bName, double target,
                   bool below = true) {
    if (!r.ok) {
        std::printf("ratio %s: FAILED (a run did not finish cleanly)\n", name);
        return;
    }
    std::printf("ratio %s: min %.2f median %.2f max %.2f (target %s %.2f); %s median %.1f ms, %s median %.1f ms\n",
                name, r.ratio.min, r.ratio.median, r.ratio.max, below ? "<=" : ">=", target, aName, r.aMs.median,
                bName, r.bMs.median);
    std::fflush(stdout);
}

}  // namespace benchpairs
