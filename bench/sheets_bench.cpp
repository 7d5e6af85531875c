// Spreadsheets in and out, each run as its own process so that its time
// and peak memory are its own:
//   import of 100,000 order rows x 16 columns from .xlsx into the batch list
//   (billprint import, file open to last row committed) against openpyxl's
//   read-only mode reading the same file (target >= 6x, peak < 100 MB);
//   the same rows from .csv, and the first 65,535 of them from .xls;
//   export of 1,000,000 address-book rows (billprint export) against
//   openpyxl's write-only mode writing the same rows (target >= 8x,
//   peak < 100 MB).
// The files are generated once into sheets_data/ beside the executable
// (BILLPRINT_BENCH_SHEETS_DATA chooses another folder; BILLPRINT_BENCH_ROWS
// and BILLPRINT_BENCH_EXPORT_ROWS other sizes).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ratio_reporter.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Child {
    double seconds = 0;
    double peakMB = 0;
    int status = -1;
};

// Runs argv with stdout and stderr to /dev/null; wall time and peak RSS.
Child run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    Child c;
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return c;
    int status = 0;
    rusage ru{};
    wait4(pid, &status, 0, &ru);
    c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    c.peakMB = ru.ru_maxrss / 1024.0;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    posix_spawn_file_actions_destroy(&fa);
    return c;
}

int envInt(const char* name, int def) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : def;
}

fs::path dataDir() {
    if (const char* d = std::getenv("BILLPRINT_BENCH_SHEETS_DATA")) return d;
    return fs::canonical("/proc/self/exe").parent_path() / "sheets_data";
}

const int kRows = envInt("BILLPRINT_BENCH_ROWS", 100000);
const int kExportRows = envInt("BILLPRINT_BENCH_EXPORT_ROWS", 1000000);

fs::path files() {
    static const fs::path dir = [] {
        const fs::path d = dataDir() / ("rows" + std::to_string(kRows));
        if (!fs::exists(d / "orders.xls"))
            run({"/usr/bin/python3", BENCH_SOURCE "/make_sheet_bench_files.py", d.string(), std::to_string(kRows)});
        return d;
    }();
    return dir;
}

// A new data folder whose import reads every row.
fs::path freshDataFolder(const std::string& name) {
    const fs::path d = dataDir() / name;
    fs::remove_all(d);
    run({BILLPRINT_EXE, "init", "--data-dir", d.string()});
    std::ofstream(d / "Config.ini", std::ios::app) << "[Import]\nMaxRows=2000000\n";
    return d;
}

void importFile(benchmark::State& state, const std::string& file) {
    for (auto _ : state) {
        const fs::path d = freshDataFolder("import_run");
        const Child c = run({BILLPRINT_EXE, "import", (files() / file).string(), "--into", "receivers",
                             "--no-repeat-check", "--data-dir", d.string()});
        if (c.status != 0) state.SkipWithError("billprint import failed");
        state.SetIterationTime(c.seconds);
        state.counters["peak_MB"] = c.peakMB;
    }
}

void BM_ImportXlsx(benchmark::State& s) { importFile(s, "orders.xlsx"); }
void BM_ImportCsv(benchmark::State& s) { importFile(s, "orders.csv"); }
void BM_ImportXls(benchmark::State& s) { importFile(s, "orders.xls"); }

void BM_OpenpyxlReadXlsx(benchmark::State& state) {
    const std::string script =
        "import openpyxl,sys\n"
        "wb=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
        "n=0\n"
        "for ws in [wb.worksheets[0]]:\n"
        "    for row in ws.iter_rows(values_only=True): n+=1\n";
    for (auto _ : state) {
        const Child c = run({"/usr/bin/python3", "-c", script, (files() / "orders.xlsx").string()});
        if (c.status != 0) state.SkipWithError("openpyxl failed");
        state.SetIterationTime(c.seconds);
        state.counters["peak_MB"] = c.peakMB;
    }
}

fs::path exportFolder() {
    static const fs::path d = [] {
        const fs::path dir = dataDir() / ("export" + std::to_string(kExportRows));
        if (!fs::exists(dir / "ready")) {
            fs::remove_all(dir);
            run({BILLPRINT_EXE, "init", "--data-dir", dir.string()});
            const std::string sql =
                "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM c LIMIT " + std::to_string(kExportRows) +
                ") INSERT INTO CKPersonalInfoTable(\"全称\",\"单位类型\",\"分组\",\"助记码\",\"联系人\",\"电话\",\"手机\","
                "\"国家\",\"省\",\"市\",\"镇区\",\"地址\",\"邮编\") SELECT '深圳某某贸易有限公司'||i,'往来单位','客户',"
                "'SZMM'||i,'联系人'||i,'0755-'||(20000000+i),'138'||(10000000+i),'中国','广东省','深圳市','南山区',"
                "'科技园路'||(i%999)||'号'||(i%30)||'栋','518000' FROM c;";
            run({"sqlite3", (dir / "Data" / "EPData.ini").string(), sql});
            std::ofstream(dir / "ready") << "1\n";
        }
        return dir;
    }();
    return d;
}

void BM_Export(benchmark::State& state) {
    for (auto _ : state) {
        const fs::path out = exportFolder() / "out.xlsx";
        const Child c = run({BILLPRINT_EXE, "export", "CKPersonalInfoTable", out.string(), "--data-dir",
                             exportFolder().string()});
        if (c.status != 0) state.SkipWithError("billprint export failed");
        state.SetIterationTime(c.seconds);
        state.counters["peak_MB"] = c.peakMB;
    }
}

void BM_OpenpyxlWrite(benchmark::State& state) {
    const std::string script =
        "import openpyxl,sqlite3,sys\n"
        "db=sqlite3.connect(sys.argv[1])\n"
        "cur=db.execute('SELECT * FROM CKPersonalInfoTable ORDER BY ID')\n"
        "wb=openpyxl.Workbook(write_only=True)\n"
        "ws=wb.create_sheet()\n"
        "ws.append([d[0] for d in cur.description])\n"
        "for row in cur: ws.append(['' if v is None else str(v) for v in row])\n"
        "wb.save(sys.argv[2])\n";
    for (auto _ : state) {
        const Child c = run({"/usr/bin/python3", "-c", script, (exportFolder() / "Data" / "EPData.ini").string(),
                             (exportFolder() / "openpyxl.xlsx").string()});
        if (c.status != 0) state.SkipWithError("openpyxl failed");
        state.SetIterationTime(c.seconds);
        state.counters["peak_MB"] = c.peakMB;
    }
}

}  // namespace

BENCHMARK(BM_ImportXlsx)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenpyxlReadXlsx)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportCsv)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportXls)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Export)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenpyxlWrite)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (const double b = reporter.of("BM_ImportXlsx"), p = reporter.of("BM_OpenpyxlReadXlsx"); b > 0 && p > 0)
        std::printf("xlsx import: %.1fx faster than openpyxl read-only (target >= 6x)\n", p / b);
    if (const double b = reporter.of("BM_Export"), p = reporter.of("BM_OpenpyxlWrite"); b > 0 && p > 0)
        std::printf("export: %.1fx faster than openpyxl write-only (target >= 8x)\n", p / b);
    benchmark::Shutdown();
}
