// Spreadsheets in and out, each run as its own process so that its time
// and peak memory are its own, billprint and openpyxl in alternating pairs
// (what the machine does meanwhile falls on both alike):
//   import of 100,000 order rows x 16 columns from .xlsx into the batch list
//   (billprint import, file open to last row committed) against openpyxl's
//   read-only mode reading the same file (target >= 10x, peak < 60 MB);
//   export of 1,000,000 address-book rows (billprint export) against
//   openpyxl's write-only mode writing the same rows (target >= 8x,
//   peak < 100 MB);
//   and, timed alone, the same 100,000 rows from .csv and the first 65,535
//   of them from .xls.
// The files are generated once into sheets_data/ beside the executable
// (BILLPRINT_BENCH_SHEETS_DATA chooses another folder; BILLPRINT_BENCH_ROWS
// and BILLPRINT_BENCH_EXPORT_ROWS other sizes; BILLPRINT_BENCH_PAIRS and
// BILLPRINT_BENCH_EXPORT_PAIRS the number of pairs, 3 and 2).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Child {
    double seconds = -1;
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
    if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        rusage ru{};
        wait4(pid, &status, 0, &ru);
        c.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        c.peakMB = ru.ru_maxrss / 1024.0;
        c.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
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
const std::string kPython = "/usr/bin/python3";

fs::path files() {
    static const fs::path dir = [] {
        const fs::path d = dataDir() / ("rows" + std::to_string(kRows));
        if (!fs::exists(d / "orders.xls"))
            run({kPython, BENCH_SOURCE "/make_sheet_bench_files.py", d.string(), std::to_string(kRows)});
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

Child importFile(const std::string& file) {
    const fs::path d = freshDataFolder("import_run");
    Child c = run({BILLPRINT_EXE, "import", (files() / file).string(), "--into", "receivers", "--no-repeat-check",
                   "--data-dir", d.string()});
    if (c.status != 0) c.seconds = -1;
    return c;
}

Child importXlsx() { return importFile("orders.xlsx"); }

Child openpyxlRead() {
    const std::string script =
        "import openpyxl,sys\n"
        "wb=openpyxl.load_workbook(sys.argv[1],read_only=True)\n"
        "n=0\n"
        "for row in wb.worksheets[0].iter_rows(values_only=True): n+=1\n";
    Child c = run({kPython, "-c", script, (files() / "orders.xlsx").string()});
    if (c.status != 0) c.seconds = -1;
    return c;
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

Child exportRows() {
    const fs::path out = exportFolder() / "out.xlsx";
    Child c = run({BILLPRINT_EXE, "export", "CKPersonalInfoTable", out.string(), "--data-dir", exportFolder().string()});
    fs::remove(out);
    if (c.status != 0) c.seconds = -1;
    return c;
}

Child openpyxlWrite() {
    const std::string script =
        "import openpyxl,sqlite3,sys\n"
        "db=sqlite3.connect(sys.argv[1])\n"
        "cur=db.execute('SELECT * FROM CKPersonalInfoTable ORDER BY ID')\n"
        "wb=openpyxl.Workbook(write_only=True)\n"
        "ws=wb.create_sheet()\n"
        "ws.append([d[0] for d in cur.description])\n"
        "for row in cur: ws.append(['' if v is None else str(v) for v in row])\n"
        "wb.save(sys.argv[2])\n";
    const fs::path out = exportFolder() / "openpyxl.xlsx";
    Child c = run({kPython, "-c", script, (exportFolder() / "Data" / "EPData.ini").string(), out.string()});
    fs::remove(out);
    if (c.status != 0) c.seconds = -1;
    return c;
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

Spread spreadOf(std::vector<double> v) {
    Spread s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.min = v.front();
    s.max = v.back();
    const size_t n = v.size();
    s.median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return s;
}

// n pairs of ours and theirs, the first of a pair alternating; the line
// `make bench` collects: how many times faster ours is, per pair.
void pairs(const char* name, int n, Child (*ours)(), Child (*theirs)(), const char* theirName, double target) {
    if (n <= 0) return;
    std::vector<double> ratio, ourMs, theirMs, ourMB, theirMB;
    for (int i = 0; i < n; ++i) {
        Child a, b;
        if (i % 2 == 0) {
            a = ours();
            b = theirs();
        } else {
            b = theirs();
            a = ours();
        }
        if (a.seconds <= 0 || b.seconds <= 0) {
            std::printf("ratio %s: FAILED (a run did not finish cleanly)\n", name);
            std::fflush(stdout);
            return;
        }
        std::printf("  %s pair %d: billprint %.0f ms %.0f MB, %s %.0f ms %.0f MB\n", name, i + 1, a.seconds * 1000,
                    a.peakMB, theirName, b.seconds * 1000, b.peakMB);
        std::fflush(stdout);
        ratio.push_back(b.seconds / a.seconds);
        ourMs.push_back(a.seconds * 1000);
        theirMs.push_back(b.seconds * 1000);
        ourMB.push_back(a.peakMB);
        theirMB.push_back(b.peakMB);
    }
    const Spread r = spreadOf(ratio), o = spreadOf(ourMs), t = spreadOf(theirMs);
    std::printf(
        "ratio %s: min %.2f median %.2f max %.2f (target >= %.2f, times faster than %s); billprint median %.0f ms "
        "(min %.0f, max %.0f) peak %.0f MB, %s median %.0f ms peak %.0f MB\n",
        name, r.min, r.median, r.max, target, theirName, o.median, o.min, o.max, spreadOf(ourMB).max, theirName,
        t.median, spreadOf(theirMB).max);
    std::fflush(stdout);
}

void alone(const char* name, int n, const std::string& file) {
    if (n <= 0) return;
    std::vector<double> ms, mb;
    for (int i = 0; i < n; ++i) {
        const Child c = importFile(file);
        if (c.seconds <= 0) {
            std::printf("%s: FAILED\n", name);
            return;
        }
        ms.push_back(c.seconds * 1000);
        mb.push_back(c.peakMB);
    }
    const Spread s = spreadOf(ms);
    std::printf("%s: min %.0f median %.0f max %.0f ms, peak %.0f MB\n", name, s.min, s.median, s.max,
                spreadOf(mb).max);
    std::fflush(stdout);
}

}  // namespace

int main() {
    const int n = envInt("BILLPRINT_BENCH_PAIRS", 3);
    std::printf("import of %d rows x 16 columns into the batch list, %d pairs\n", kRows, n);
    pairs("sheets_import_xlsx", n, importXlsx, openpyxlRead, "openpyxl read-only", 10);
    alone("import .csv", n, "orders.csv");
    alone("import .xls (65,535 rows)", n, "orders.xls");
    const int e = envInt("BILLPRINT_BENCH_EXPORT_PAIRS", 2);
    std::printf("export of %d address-book rows, %d pairs\n", kExportRows, e);
    pairs("sheets_export", e, exportRows, openpyxlWrite, "openpyxl write-only", 8);
    return 0;
}
