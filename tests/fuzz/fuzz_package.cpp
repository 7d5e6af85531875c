// Template packages from other computers: open, list, and read every
// template, its items, options and picture.
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

#include "templates/template_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The directory lives for the whole fuzzing run, so each input only rewrites one file in it.
    static QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/in.qpk");
    {
        // The file is scoped so it is closed and flushed before the reader opens it.
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    {
        // The reader is scoped too, so it is gone before the file is removed below.
        templates::PackageReader reader;
        if (reader.open(path)) {
            const QStringList names = reader.fullNames();
            // At most 50 templates are read per input, which bounds the time one package can take.
            for (int i = 0; i < names.size() && i < 50; ++i) {
                const auto t = reader.loadTemplate(names[i]);
                if (!t) continue;
                std::vector<QVariantMap> items;
                // Items and options are loaded only to run their parsers; the results are dropped.
                reader.loadItems(t->packageId, &items);
                std::vector<std::pair<QString, QString>> options;
                reader.loadOptions(t->packageId, &options);
                QString why;
                templates::checkJpegPicture(t->picture, &why);
            }
        }
    }
    QFile::remove(path);
    return 0;
}
