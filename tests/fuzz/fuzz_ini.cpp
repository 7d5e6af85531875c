// INI files and layout caches as they lie on disk: read every section and
// key, and read an option as a layout cache is read.
#include <QTemporaryFile>
#include <cstddef>
#include <cstdint>

#include "platform/ini_file.h"
#include "templates/layout_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QTemporaryFile f;
    if (!f.open()) return 0;
    f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    f.close();
    platform::IniFile ini(f.fileName());
    for (const QString& section : ini.sections()) {
        ini.sectionExists(section);
        ini.readString(section, QStringLiteral("CtlX"));
        ini.readInteger(section, QStringLiteral("CtlY"), 0);
        ini.readBool(section, QStringLiteral("NeedShow"), false);
    }
    templates::LayoutCache::getInifCheckConfigByName(&ini, QStringLiteral("cfgDateFormat"));
    return 0;
}
