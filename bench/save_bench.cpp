// What the power-cut safety costs a save: receipts saved one by one through
// the code the bill windows save with, on a database synced at every commit
// (synchronous=FULL, as the program runs) against the same with
// synchronous=NORMAL. Prints the time per save of each and their ratio.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "bills/bill_history.h"
#include "bills/bill_kind.h"
#include "shell/bootstrap.h"
#include "store/database.h"

namespace {

void saveReceipts(benchmark::State& state, bool full) {
    QTemporaryDir dir;
    const QString run = dir.path() + QLatin1Char('/');
    QString why;
    if (!shell::prepareDataFolder(run, &why)) {
        state.SkipWithError(why.toLocal8Bit().constData());
        return;
    }
    store::Database db;
    db.open(run + QStringLiteral("Data/EPData.ini"));
    if (!full) QSqlQuery(db.db()).exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    const bills::BillHistory history(db, bills::BillKindInfo::receipt());
    int i = 0;
    for (auto _ : state) {
        bills::BillRow row;
        row[QStringLiteral("票据编号")] = QString::number(++i);
        row[QStringLiteral("顾客名称")] = QStringLiteral("客户");
        row[QStringLiteral("合计金额")] = QStringLiteral("125.00");
        benchmark::DoNotOptimize(history.saveRow(-1, row));
    }
}

void BM_SaveFull(benchmark::State& s) { saveReceipts(s, true); }
void BM_SaveNormal(benchmark::State& s) { saveReceipts(s, false); }
BENCHMARK(BM_SaveFull)->Unit(benchmark::kMicrosecond)->Iterations(500);
BENCHMARK(BM_SaveNormal)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
