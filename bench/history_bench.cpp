// The express history on a DataKDDTable of 1,000,000 rows: opening the
// window (template list, first screen of rows, count and fee total) and a
// contains filter on the receiver, against the same SQL run by the sqlite3
// command-line shell on the same file, each scenario in one run of the
// shell. Prints the ratios (target <= 1.3) and the peak memory of the
// process (target < 200 MB).
//
// The table is generated once into history_data/ beside the executable (by
// a child process, so its memory does not count) and reused afterwards;
// BILLPRINT_BENCH_HISTORY_DATA chooses another folder.
#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bills/history/history_kind.h"
#include "bills/history/history_list_model.h"
#include "bills/history/history_query.h"
#include "bills/history/ui/bill_history_window.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "shell/bootstrap.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/settings.h"
#include "templates/catalog.h"

namespace {

constexpr int kRows = 1'000'000;
// Also the exact row count that `BM_OpenExpressHistory` requires in the model, and the `LIMIT`
// given to the shell.
constexpr int kFirstScreen = 256;  // what the lazy list reads when it opens
// `generate` puts this text into the company name of every 97th row, and both "contains" scenarios
// filter on it.
const QString kReceiverText = QStringLiteral("华为");

using bills::history::HistoryKind;

// Shared by all four benchmarks and filled in by `main` before they run.
struct Setup {
    QString runPath;
    QString dbFile;
    store::Database db;
    std::unique_ptr<store::Settings> settings;
    platform::SilentMessageSink sink;
    std::unique_ptr<templates::Catalog> catalog;
    std::unique_ptr<contacts::PersonStore> persons;
    // Filled with raw pointers to `db`, `settings`, `sink`, `catalog` and `persons` of this same
    // `Setup`. Each history window is built from it, so it is valid only while `Setup` lives.
    bills::history::ui::HistoryContext ctx;
};
Setup* g = nullptr;

// Linux reports `ru_maxrss` in kilobytes; the figure excludes the child that generated the table.
double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// The environment variable wins. Otherwise `history_data` is placed beside the executable's real
// path, read from `/proc/self/exe` on Linux, falling back to `argv0` made absolute when the link
// cannot be read.
QString dataFolder(const char* argv0) {
    const QByteArray env = qgetenv("BILLPRINT_BENCH_HISTORY_DATA");
    if (!env.isEmpty()) return QString::fromLocal8Bit(env) + u'/';
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) exe = std::filesystem::absolute(argv0);
    return QString::fromStdString((exe.parent_path() / "history_data").string()) + u'/';
}

int rowCount(QSqlDatabase db) {
    QSqlQuery q(db);
    // Takes the largest `流水号` as the row count, which matches the count when rows are numbered
    // from 1 without gaps. An empty table gives NULL, and a failed query gives 0.
    return q.exec(QStringLiteral("SELECT max(\"流水号\") FROM DataKDDTable")) && q.next() ? q.value(0).toInt() : 0;
}

// Express slips as a shop sends them: five carriers, a few hundred
// receivers, one in 97 of them with kReceiverText in the company name.
bool generate(const QString& runPath, QString* why) {
    if (!shell::prepareDataFolder(runPath, why)) return false;
    store::Database db;
    if (!db.open(runPath + QStringLiteral("Data/EPData.ini"), why)) return false;
    // Reuse: a table already holding `kRows` rows is kept, so only the first run, or a partial
    // fill, pays for generation.
    if (rowCount(db.db()) >= kRows) return true;
    const QStringList carriers{QStringLiteral("顺丰速运"), QStringLiteral("圆通速递"), QStringLiteral("中通快递"),
                               QStringLiteral("EMS"), QStringLiteral("申通快递")};
    const QStringList cities{QStringLiteral("深圳"), QStringLiteral("广州"), QStringLiteral("杭州"),
                             QStringLiteral("成都"), QStringLiteral("武汉"), QStringLiteral("南京"),
                             QStringLiteral("西安"), QStringLiteral("青岛")};
    const QStringList words{QStringLiteral("青岚"), QStringLiteral("远航"), QStringLiteral("恒信"),
                            QStringLiteral("鼎盛"), QStringLiteral("新纪元"), QStringLiteral("东方")};
    const QStringList people{QStringLiteral("张伟"), QStringLiteral("王芳"), QStringLiteral("李娜"),
                             QStringLiteral("刘洋"), QStringLiteral("陈静"), QStringLiteral("杨磊")};
    QSqlDatabase d = db.db();
    QSqlQuery q(d);
    // Clears any partial fill before refilling. `synchronous=OFF` speeds up the million inserts at
    // the cost of durability if the machine crashes during generation.
    q.exec(QStringLiteral("DELETE FROM DataKDDTable"));
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));
    // Nineteen column names and nineteen placeholders; the values list below must supply them in
    // this same order.
    if (!q.prepare(QStringLiteral(
            "INSERT INTO DataKDDTable (\"模板种类\", \"快递单号\", \"寄件单位\", \"寄件联系人\", \"寄件电话\", "
            "\"寄件地址\", \"收件单位\", \"收件联系人\", \"收件电话\", \"收方手机\", \"收件省\", \"收件市县\", "
            "\"收件地址\", \"寄件日期\", \"物品内容\", \"件数\", \"重量\", \"总费用\", \"备注\") "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))) {
        *why = q.lastError().text();
        return false;
    }
    const QDate start(2020, 1, 1);
    // One transaction around all inserts. On failure, the rollback below leaves no partial fill
    // committed.
    d.transaction();
    for (int i = 1; i <= kRows; ++i) {
        const QString city = cities[i % cities.size()];
        const QString company = i % 97 == 0 ? city + kReceiverText + QStringLiteral("技术有限公司")
                                            : city + words[(i / 7) % words.size()] + QStringLiteral("贸易有限公司%1").arg(i % 300);
        // Worked values, shown for the first `arg` call on each line. i = 7 gives a sender phone
        // ending 0007 (width 4, zero padded). i = 5 gives handset 13910000005. The fee 8 + (i %
        // 40) * 0.5 ranges from 8.0 to 27.5. The date advances one day every 600 rows, reaching
        // 1666 days after the start at the last row.
        const QVariantList values{carriers[i % carriers.size()],
                                  QStringLiteral("SF%1").arg(1000000000LL + i),
                                  QStringLiteral("青岚商贸有限公司"),
                                  people[i % people.size()],
                                  QStringLiteral("0755-8888%1").arg(i % 10000, 4, 10, QChar(u'0')),
                                  QStringLiteral("广东省深圳市南山区科技园路%1号").arg(i % 500),
                                  company,
                                  people[(i / 3) % people.size()],
                                  QStringLiteral("020-6666%1").arg(i % 10000, 4, 10, QChar(u'0')),
                                  QStringLiteral("139%1").arg(10000000 + i % 90000000),
                                  QStringLiteral("广东省"),
                                  city + QStringLiteral("市"),
                                  city + QStringLiteral("市天河区体育西路%1号%2室").arg(i % 800).arg(i % 40),
                                  start.addDays(i / 600).toString(Qt::ISODate),
                                  QStringLiteral("文件"),
                                  QStringLiteral("1"),
                                  QStringLiteral("0.5"),
                                  QString::number(8 + (i % 40) * 0.5, 'f', 1),
                                  i % 10 == 0 ? QStringLiteral("到付") : QString()};
        for (const QVariant& v : values) q.addBindValue(v);
        if (!q.exec()) {
            *why = q.lastError().text();
            d.rollback();
            return false;
        }
    }
    // A failed commit reports the database error; no rows from this fill remain.
    if (!d.commit()) {
        *why = d.lastError().text();
        return false;
    }
    // Folds the write-ahead log into the main file and truncates it, so the shell and later runs
    // read a single file.
    q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    // The final count check catches a commit that stored fewer rows than expected.
    return rowCount(d) >= kRows;
}

// The SQL with its bound values written in, for the shell.
QString literal(const QString& sql, const QVariantList& binds) {
    QString out;
    int next = 0;
    // Each `?` is replaced, in order, by the next bound value. `Int` and `Double` values are
    // written bare; anything else is quoted with single quotes doubled, so `a'b` becomes `'a''b'`.
    // Question marks beyond the last bound value are copied unchanged.
    for (QChar c : sql) {
        if (c != u'?' || next >= binds.size()) {
            out += c;
            continue;
        }
        const QVariant& v = binds[next++];
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) out += v.toString();
        else out += u'\'' + QString(v.toString()).replace(u'\'', QLatin1String("''")) + u'\'';
    }
    return out;
}

bills::history::HistoryQuery expressQuery(const QString& receiver) {
    bills::history::HistoryFilter f;
    // The receiver text goes in the first party slot and the second stays empty. An empty receiver
    // gives the unfiltered query used for opening.
    f.parties = {receiver, QString()};
    return bills::history::buildHistoryQuery(HistoryKind::express(), f, QString());
}

// What the window runs: the list (its first screen), count and total; on
// opening also the template list.
QString shellScript(bool opening, const QString& receiver) {
    const auto q = expressQuery(receiver);
    // Output is discarded, so the shell's time excludes formatting rows to a terminal. The
    // statements follow the window: the template list on opening only, then the count and total,
    // then the first screen of the list.
    QString s = QStringLiteral(".output /dev/null\n");
    if (opening)
        s += QStringLiteral("SELECT DISTINCT \"模板种类\" FROM \"DataKDDTable\" WHERE \"模板种类\" IS NOT NULL ORDER BY 1;\n");
    s += literal(q.summarySql, q.binds) + QStringLiteral(";\n");
    s += literal(q.sql, q.binds) + QStringLiteral(" LIMIT %1;\n").arg(kFirstScreen);
    return s;
}

double runShell(const QString& script) {
    QProcess p;
    QElapsedTimer t;
    t.start();
    // `-bail` makes the shell stop at the first failing statement with a nonzero exit, which is
    // reported as -1. The time includes starting the `sqlite3` process. `waitForFinished(-1)`
    // waits with no timeout.
    p.start(QStringLiteral("sqlite3"), {QStringLiteral("-bail"), g->dbFile});
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const double s = t.nsecsElapsed() / 1e9;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    return s;
}

// Construction, showing and one event pass are all timed, since opening the window is the
// scenario. The result is checked only after the time is recorded.
void BM_OpenExpressHistory(benchmark::State& state) {
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        bills::history::ui::ExpressHistoryWindow w(g->ctx);
        w.show();
        QCoreApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // The count text must contain the full row count (1000000) and the model must hold exactly
        // one first screen; otherwise the benchmark is marked as failed.
        if (w.model()->rowCount() != kFirstScreen || !w.countText().contains(QString::number(kRows))) {
            state.SkipWithError("the window did not list the table");
            return;
        }
    }
}

void BM_ShellOpen(benchmark::State& state) {
    const QString script = shellScript(true, QString());
    for (auto _ : state) {
        const double s = runShell(script);
        if (s < 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_ReceiverContains(benchmark::State& state) {
    // The window is built once, outside the loop, so only the query, from the click through the
    // events it posts, is timed.
    bills::history::ui::ExpressHistoryWindow w(g->ctx);
    w.show();
    // Index 0 is the same party slot that `expressQuery` fills for the shell, so both sides run
    // the same filter.
    QLineEdit* receiver = w.partyEdit(0);
    for (auto _ : state) {
        receiver->setText(kReceiverText);
        QElapsedTimer t;
        t.start();
        w.btQurClick();
        QCoreApplication::processEvents();
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        // The result check and `forgetLastQuery` are excluded from the timing. Afterwards the next
        // iteration starts without the previous query remembered.
        state.PauseTiming();
        if (w.model()->rowCount() == 0) state.SkipWithError("nothing matched");
        w.forgetLastQuery();
        state.ResumeTiming();
    }
}

void BM_ShellContains(benchmark::State& state) {
    const QString script = shellScript(false, kReceiverText);
    for (auto _ : state) {
        const double s = runShell(script);
        if (s < 0) {
            state.SkipWithError("sqlite3 failed");
            return;
        }
        state.SetIterationTime(s);
    }
}

// Each scenario uses manual time, set from `QElapsedTimer` or the shell's wall time, over exactly
// 5 iterations.
BENCHMARK(BM_OpenExpressHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShellOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReceiverContains)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ShellContains)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString runPath = dataFolder(argv[0]);
    const QString dbFile = runPath + QStringLiteral("Data/EPData.ini");

    // The table is made by a child, so its memory is not this process's peak.
    std::fflush(nullptr);
    // Buffered output is flushed before the fork so it is not written twice. The child builds the
    // table before the parent creates its `QApplication`, and leaves with `_exit`, skipping the
    // destructors and exit handlers of its copied state.
    const pid_t child = fork();
    if (child == 0) {
        QGuiApplication app(argc, argv);  // the shipped form pictures are drawn with fonts
        QDir().mkpath(runPath);
        QElapsedTimer t;
        t.start();
        QString why;
        const bool ok = generate(runPath, &why);
        if (!ok) std::fprintf(stderr, "bench_history: %s\n", qPrintable(why));
        else if (t.elapsed() > 2000) std::printf("generated %d express slips in %.0f s\n", kRows, t.elapsed() / 1000.0);
        std::fflush(nullptr);
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that failed or was killed by a signal stops the bench before any measurement.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

    QApplication app(argc, argv);
    Setup s;
    g = &s;
    s.runPath = runPath;
    s.dbFile = dbFile;
    // Set before any window opens, so code that looks up the data folder finds this one.
    store::DataFolder::setRunPath(runPath);
    QString why;
    if (!s.db.open(dbFile, &why)) {
        std::fprintf(stderr, "bench_history: %s\n", qPrintable(why));
        return 1;
    }
    s.settings = std::make_unique<store::Settings>(s.db, runPath);
    s.catalog = std::make_unique<templates::Catalog>(s.db, s.sink);
    s.persons = std::make_unique<contacts::PersonStore>(s.db);
    // `ctx` gets pointers into this `Setup` only after every member it points to exists.
    s.ctx.db = &s.db;
    s.ctx.settings = s.settings.get();
    s.ctx.sink = &s.sink;
    s.ctx.catalog = s.catalog.get();
    s.ctx.persons = s.persons.get();

    benchmark::Initialize(&argc, argv);
    // `reporter.ms` maps each benchmark's name to its time in milliseconds, which the ratio lines
    // below read.
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    auto& t = reporter.ms;
    const auto line = [&](const char* what, const char* ours, const char* shell) {
        // Ratio 0 when either time is missing or the shell's time is 0. For example, window 390 ms
        // against sqlite3 300 ms gives 1.30.
        const double ratio = t.count(ours) && t.count(shell) && t[shell] > 0 ? t[ours] / t[shell] : 0.0;
        std::printf("  %-16s window %.0f ms, sqlite3 %.0f ms, ratio %.2f (target <= 1.3)\n", what, t[ours], t[shell], ratio);
    };
    std::printf("express history on %d rows (%s):\n", kRows, qPrintable(dbFile));
    line("open:", "BM_OpenExpressHistory", "BM_ShellOpen");
    line("receiver filter:", "BM_ReceiverContains", "BM_ShellContains");
    // Measured after all four benchmarks, so it includes the largest window query, but not the
    // generating child.
    std::printf("  peak memory of this process: %.0f MB (target < 200 MB)\n", peakMb());
    return 0;
}
