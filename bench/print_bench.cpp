// 1000 express slips of 40 filled items each printed into one PDF document
// through the print job, against a bare loop that draws the very same
// strings at the very same places with a QPainter on the same kind of PDF
// writer. The two run alternately, each in a fresh process of its own (this
// program started again with --child), so neither pays or profits from the
// heap the other left. Prints min/median/max of the ratio (target <= 1.5),
// pages per second, the size of the job's PDF and the peak memory of the
// job's process (< 300 MB).
#include <malloc.h>
#include <sys/resource.h>

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <vector>

#include "process_pairs.h"

#include <QGuiApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <string>

#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "recording_target.h"
#include "shell/bootstrap.h"
#include "store/database.h"
#include "templates/catalog.h"

namespace {

constexpr int kSlips = 1000;
constexpr int kItems = 40;

struct Setup {
    QTemporaryDir dir;
    store::Database db;
    platform::RecordingMessageSink sink;
    std::unique_ptr<templates::Catalog> catalog;
    int templateId = 0;
    QStringList items;        // the 40 filled items
    QStringList itemTypes;    // their NameDict types
    std::vector<RecordingTarget::Page> pages;  // what the job draws, for the bare loop
};
Setup* g = nullptr;

QString valueOf(int slip, int item, const QString& type) {
    if (type == QLatin1String("CHECKBOX")) return QStringLiteral("√");
    switch (item % 4) {
        case 0: return QStringLiteral("青岚商贸有限公司%1").arg(slip);
        case 1: return QStringLiteral("13%1").arg(800000000 + slip * 7 + item);
        case 2: return QStringLiteral("广东省深圳市南山区科技园路%1号%2栋").arg(slip % 300).arg(item);
        default: return QString::number(slip * 1.25 + item, 'f', 2);
    }
}

void fill(printing::MapValueSource& values, int slip) {
    for (int i = 0; i < g->items.size(); ++i) values.setValue(g->items[i], valueOf(slip, i, g->itemTypes[i]));
}

// The job on a target, all slips in one document.
bool printSlips(printing::PrintTarget& target) {
    printing::PrintService service(target, g->sink);
    printing::PrintJob job(service, *g->catalog, *printing::BillKindRules::forKind(templates::kKindExpress));
    if (job.PrintPrepare(g->templateId, QStringLiteral("bench")) != printing::PrintJob::Prepared::Ready) return false;
    job.PrinterTransBegin(1);
    printing::MapValueSource values;
    for (int slip = 0; slip < kSlips; ++slip) {
        fill(values, slip);
        job.SendCheckToPrinter(values);
        if (slip + 1 < kSlips) job.NewCheckPage();
    }
    job.PrinterTransEnd();
    return g->sink.messages.empty();
}

double peakMegabytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

// One timed run in this process: the job, or the bare loop over the pages
// recorded in pagesFile. Prints "ms <time> peak <MB> bytes <PDF size>".
int child(const QString& mode, const QString& pagesFile) {
    if (mode == QLatin1String("bare")) {
        QFile f(pagesFile);
        if (!f.open(QIODevice::ReadOnly)) return 1;
        QDataStream in(&f);
        quint32 pages = 0;
        in >> pages;
        g->pages.resize(pages);
        for (auto& page : g->pages) {
            quint32 n = 0;
            in >> n;
            page.texts.resize(n);
            for (auto& t : page.texts) in >> t.baseline >> t.text >> t.font >> t.color;
        }
        if (in.status() != QDataStream::Ok) return 1;
    }
    // Both sides start timing on a trimmed heap.
    malloc_trim(0);
    printing::PdfTarget target(g->dir.filePath(QStringLiteral("out.pdf")));
    target.setTemplatePaper(2300, 1270);
    QElapsedTimer t;
    t.start();
    if (mode == QLatin1String("job")) {
        if (!printSlips(target)) return 1;
    } else {
        if (!target.beginDocument()) return 1;
        QPainter* p = target.painter();
        for (size_t page = 0; page < g->pages.size(); ++page) {
            if (page > 0) target.newPage();
            for (const auto& text : g->pages[page].texts) {
                p->setFont(text.font);
                p->setPen(text.color);
                p->drawText(text.baseline, text.text);
            }
        }
        if (!target.endDocument()) return 1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    std::printf("ms %.3f peak %.1f bytes %lld\n", ms, peakMegabytes(), QFileInfo(target.fileName()).size());
    return 0;
}

bool prepare(Setup& s, bool create) {
    QString why;
    if (create && (!shell::prepareDataFolder(s.dir.filePath(QStringLiteral("data")) + u'/', &why) ||
                   !s.db.open(s.dir.filePath(QStringLiteral("data/Data/EPData.ini")), &why))) {
        std::fprintf(stderr, "bench_print: %s\n", qPrintable(why));
        return false;
    }
    s.catalog = std::make_unique<templates::Catalog>(s.db, s.sink);
    s.templateId = s.catalog->loadDefaultCheckTypeId(templates::kKindExpress);
    QSet<QString> laidOut;
    for (const auto& item : s.catalog->loadTemplateItems(s.templateId))
        if (item.needShow) laidOut.insert(item.name.toUpper());
    for (const auto& k : s.catalog->loadKindItems(templates::kKindExpress, true)) {
        const QString type = k.type.isEmpty() ? QStringLiteral("TEXT") : k.type.toUpper();
        if ((type != QLatin1String("TEXT") && type != QLatin1String("CHECKBOX")) || !laidOut.contains(k.name.toUpper()))
            continue;
        s.items << k.name;
        s.itemTypes << type;
        if (s.items.size() == kItems) break;
    }
    if (s.items.size() < kItems) {
        std::fprintf(stderr, "bench_print: the express template has only %d printable items\n", int(s.items.size()));
        return false;
    }
    return true;
}

// What the job draws, recorded once, is what the bare loop draws.
bool recordJob(const QString& pagesFile) {
    RecordingTarget recorder({QStringLiteral("PDF")}, 600);
    if (!printSlips(recorder)) return false;
    QFile f(pagesFile);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QDataStream out(&f);
    out << quint32(recorder.pages.size());
    for (const auto& page : recorder.pages) {
        out << quint32(page.texts.size());
        for (const auto& t : page.texts) out << t.baseline << t.text << t.font << t.color;
    }
    return out.status() == QDataStream::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Setup setup;
    g = &setup;
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("--child")) {
        // The data folder and pages the parent made: open, do not create.
        QString why;
        if (!setup.db.open(args[3] + QStringLiteral("/Data/EPData.ini"), &why)) return 1;
        if (!prepare(setup, false)) return 1;
        return child(args[2], args[4]);
    }
    const int pairs = args.size() > 1 ? std::max(1, args[1].toInt()) : 6;
    if (!prepare(setup, true)) return 1;
    const QString data = setup.dir.filePath(QStringLiteral("data"));
    const QString pagesFile = setup.dir.filePath(QStringLiteral("pages.bin"));
    if (!recordJob(pagesFile)) {
        std::fprintf(stderr, "bench_print: recording the job failed\n");
        return 1;
    }
    double peak = 0;
    qint64 bytes = 0;
    auto run = [&](const char* mode) {
        QProcess p;
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), QString::fromLatin1(mode), data, pagesFile});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1.0;
        const QList<QByteArray> f = p.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 6 || f[0] != "ms") return -1.0;
        if (qstrcmp(mode, "job") == 0) {
            peak = std::max(peak, f[3].toDouble());
            bytes = f[5].toLongLong();
        }
        return f[1].toDouble() / 1000.0;
    };
    const auto r = benchpairs::pairs(pairs, [&] { return run("job"); }, [&] { return run("bare"); });
    benchpairs::report("print (job / bare QPainter loop, interleaved processes)", r, "job", "bare", 1.5);
    if (r.ok)
        std::printf("%d express slips of %d items into one PDF: job %.0f pages/s, %lld bytes, peak memory of the "
                    "job's process %.0f MB (target < 300)\n",
                    kSlips, kItems, kSlips / (r.aMs.median / 1000.0), bytes, peak);
    return r.ok ? 0 : 1;
}
