#pragma once

#include <QString>
#include <memory>

#include "platform/ini_file.h"

namespace templates {

class Catalog;

// The per-template layout cache: Temp/CheckIni/<id>.ini under the run path,
// holding the screen place, visibility and default value of every item and
// the template's "cfg" options. Built from CKControl, NameDict and DMTable.
class LayoutCache {
public:
    // runPath empty: the run path of store::DataFolder.
    explicit LayoutCache(Catalog& catalog, const QString& runPath = QString());

    // The cache file of a template, whether or not it exists.
    QString cacheFile(int templateId) const;

    // An open handle on the template's cache, built first when CKTypeTable
    // names none or the file is missing, empty or unreadable; null when the
    // folder cannot be made.
    std::unique_ptr<platform::IniFile> OpenCheckInif(int templateId);

    // Builds the cache anew into a temporary file and puts it in place in one
    // step; on failure the old file stays and IniFile is cleared so the next
    // opening tries again. Reports nothing; the result is for callers that care.
    bool buildCheckIniFile(int templateId);

    // Clears IniFile of every template, so each cache is rebuilt on next use.
    bool clearAllIniFiles();

    // Section "CheckConfig"; empty without a handle or key.
    static QString getInifCheckConfigByName(const platform::IniFile* ini, const QString& option);

    // Stores a template option in DMTable (the first row whose name matches
    // without case, else a new row). Does not touch the cache. On failure
    // says option + "设置模板参数错误:" + reason and gives false.
    bool setCheckConfigByName(int templateId, const QString& option, const QString& value);

    // Section and key names of the cache.
    static QString configItemsSection() { return QStringLiteral("view"); }
    static QString configItemsKey() { return QStringLiteral("ConfigItems"); }

    // Where one item is placed according to a cache; defaults when missing
    // (30, 25, 45 x 18, hidden, no default text).
    struct Placement {
        int x = 30, y = 25, w = 45, h = 18;
        bool visible = false;
        QString defaultValue;
    };
    static Placement placementFromIni(const platform::IniFile* ini, const QString& itemName);
    // Only whether the item shows (a change rule asks this on every fill).
    static bool shownInIni(const platform::IniFile* ini, const QString& itemName);

private:
    static bool isUsable(const platform::IniFile& ini);
    Catalog& catalog_;
    QString runPath_;
};

}  // namespace templates
