// Paths whose cost a file decides: an address of any length broken into
// lines for printing, and an INI file of many sections. Each runs over a
// range of sizes; Google Benchmark fits the growth (expected: linear).

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/ini_file.h"
#include "printing/item_renderer.h"

namespace {

void BM_BreakLongAddress(benchmark::State& state) {
    const QString unit = QStringLiteral("广东省深圳市南山区科技园路1号A座");
    QString text;
    while (text.size() < state.range(0)) text += unit;
    text.truncate(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(printing::breakTextByWidth(text, 20));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BreakLongAddress)->RangeMultiplier(2)->Range(10000, 160000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SplitManyPieces(benchmark::State& state) {
    QString text;
    for (int i = 0; i < state.range(0); ++i) text += QStringLiteral("第%1段##").arg(i);
    for (auto _ : state) benchmark::DoNotOptimize(printing::splitText(text, QStringLiteral("##")));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SplitManyPieces)->RangeMultiplier(2)->Range(5000, 80000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_IniManySections(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    for (int i = 0; i < state.range(0); ++i) f.write("[FORM" + QByteArray::number(i) + "]\nWidth=800\nHeight=600\n");
    f.close();
    for (auto _ : state) {
        platform::IniFile ini(path);
        benchmark::DoNotOptimize(ini.readString(QStringLiteral("form1"), QStringLiteral("width")));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IniManySections)->RangeMultiplier(2)->Range(5000, 40000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
