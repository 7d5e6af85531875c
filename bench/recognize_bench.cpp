// "billprint recognize --jsonl" on 10,000 order texts (the three recognition
// test sets, cycled, each line with its own id), run as a process the way a
// shop script runs it, against the npm package address-parse doing the same
// texts through a small node driver (bench/recognize_peer.js), whole process
// against whole process, in alternating pairs. The peer is installed into
// the build folder on first use where node and npm are present; without
// them our figure is printed alone. Target: ours / peer <= 0.5.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>

#include "process_pairs.h"

namespace {

constexpr int kTexts = 10000;
const char* kPeerPackage = "address-parse@1.2.19";

bool writeInput(const QString& path) {
    QStringList texts;
    for (const char* set :
         {"order_texts.jsonl", "order_texts_fresh.jsonl", "order_texts_varied.jsonl"}) {
        QFile f(QStringLiteral(SOURCE_DIR "/tests/batch/data/") + QLatin1String(set));
        if (!f.open(QIODevice::ReadOnly)) return false;
        while (!f.atEnd()) {
            const QJsonObject o = QJsonDocument::fromJson(f.readLine()).object();
            if (o.contains(QStringLiteral("text")))
                texts << o.value(QStringLiteral("text")).toString();
        }
    }
    QFile out(path);
    if (texts.isEmpty() || !out.open(QIODevice::WriteOnly)) return false;
    for (int i = 0; i < kTexts; ++i)
        out.write(QJsonDocument(QJsonObject{{QStringLiteral("id"), i},
                                            {QStringLiteral("text"), texts[i % texts.size()]}})
                      .toJson(QJsonDocument::Compact) +
                  '\n');
    return true;
}

// Seconds from start to exit with kTexts lines answered, or -1.
double timeRun(const QString& exe, const QStringList& args, const QString& input,
               const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardInputFile(input);
    p.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(exe, args);
    QByteArray out;
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    out += p.readAllStandardOutput();
    const double seconds = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || out.count('\n') != kTexts)
        return -1;
    return seconds;
}

// The peer's folder with the package installed, or "" (and why) when it cannot be had.
QString peerFolder(QString* why) {
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString npm = QStandardPaths::findExecutable(QStringLiteral("npm"));
    if (node.isEmpty() || npm.isEmpty()) {
        *why = QStringLiteral("no node/npm on PATH");
        return QString();
    }
    const QString dir = QStringLiteral(BENCH_BUILD_DIR "/recognize-peer");
    if (!QFile::exists(dir + QStringLiteral("/node_modules/address-parse/package.json"))) {
        QDir().mkpath(dir);
        QProcess p;
        p.start(npm, {QStringLiteral("install"), QStringLiteral("--prefix"), dir,
                      QStringLiteral("--no-audit"), QStringLiteral("--no-fund"),
                      QStringLiteral("--silent"), QLatin1String(kPeerPackage)});
        if (!p.waitForFinished(300000) || p.exitCode() != 0) {
            *why = QStringLiteral("npm install %1 failed").arg(QLatin1String(kPeerPackage));
            return QString();
        }
    }
    return dir;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir tmp;
    const QString input = tmp.filePath(QStringLiteral("texts.jsonl"));
    if (!tmp.isValid() || !writeInput(input)) {
        std::fprintf(stderr, "bench_recognize: cannot read the recognition test sets\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    auto ours = [&] {
        return timeRun(QStringLiteral(BILLPRINT_EXE),
                       {QStringLiteral("recognize"), QStringLiteral("--jsonl")}, input, env);
    };
    QString why;
    const QString peer = peerFolder(&why);
    if (peer.isEmpty()) {
        std::vector<double> ms;
        for (int i = 0; i < pairs; ++i) {
            const double s = ours();
            if (s <= 0) {
                std::printf("recognize: FAILED\n");
                return 1;
            }
            ms.push_back(s * 1000);
        }
        const auto s = benchpairs::spreadOf(ms);
        std::printf(
            "billprint recognize --jsonl, %d texts: min %.0f median %.0f max %.0f ms (peer "
            "skipped: %s)\n",
            kTexts, s.min, s.median, s.max, qPrintable(why));
        return 0;
    }
    QProcessEnvironment peerEnv = env;
    peerEnv.insert(QStringLiteral("NODE_PATH"), peer + QStringLiteral("/node_modules"));
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const auto r = benchpairs::pairs(pairs, ours, [&] {
        return timeRun(node, {QStringLiteral(SOURCE_DIR "/bench/recognize_peer.js")}, input,
                       peerEnv);
    });
    std::printf("%d texts each, %d pairs\n", kTexts, pairs);
    benchpairs::report("recognize (billprint recognize --jsonl / address-parse on node)", r,
                       "billprint", "peer", 0.5);
    return r.ok ? 0 : 1;
}
