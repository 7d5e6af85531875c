// Runs a fuzz target over the files of its corpus once: the crash and hang
// cases found by fuzzing stay fixed. Used where libFuzzer is not linked.
#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int passed = 0, failed = 0;
    for (int i = 1; i < argc; ++i) {
        QDirIterator it(QString::fromLocal8Bit(argv[i]), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QByteArray bytes = f.readAll();
            QElapsedTimer t;
            t.start();
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), static_cast<size_t>(bytes.size()));
            // A hang is a fault too: every input finishes within a second.
            if (t.elapsed() > 1000) {
                std::fprintf(stderr, "slow: %s took %lld ms\n", qPrintable(file), static_cast<long long>(t.elapsed()));
                ++failed;
            } else {
                ++passed;
            }
        }
    }
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
