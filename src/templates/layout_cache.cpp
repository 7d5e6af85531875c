/*
 * Caches each template's screen layout from the database in an INI file at Temp/CheckIni/<id>.ini
 * under the run path. The cached data is the item order from NameDict, each item's place,
 * visibility and default from CKControl, and the "cfg" options from DMTable. OpenCheckInif builds
 * the cache when CKTypeTable's IniFile column is blank or the file fails the ConfigItems check,
 * then opens it. buildCheckIniFile writes a ".building" copy in one batch, renames it over the
 * cache and then records the file name in IniFile. Any failure up to the rename blanks IniFile, so
 * the next open builds again. The static readers take an open handle and fall back to defaults.
 */
#include "templates/layout_cache.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "templates/catalog.h"

namespace templates {

namespace {

const QString kView = QStringLiteral("view");
const QString kConfig = QStringLiteral("CheckConfig");

// Section and key suffix of each placement value, in the order of the
// columns read from CKControl after the name.
struct Slot {
    const char* section;
    const char* suffix;
};
// The order is x, y, h, w, v, dv, matching SrcX, SrcY, SrcH, SrcW, NeedShow, InitValue, so slot i
// always takes query column i + 1. Height comes before width here, and placementFromIni reads
// index 2 as h and index 3 as w; reordering one side alone would swap them.
constexpr Slot kSlots[] = {{"viewx", ".x"}, {"viewy", ".y"}, {"viewh", ".h"},
                           {"vieww", ".w"}, {"viewv", ".v"}, {"viewdv", ".dv"}};

QString sectionOf(int i) { return QString::fromLatin1(kSlots[i].section); }
// The name is upper-cased on both the write and the read side, so "zdpjbh" and "ZDPJBH" both give
// the key "ZDPJBH.x" in section viewx.
QString keyOf(const QString& name, int i) {
    return name.toUpper() + QString::fromLatin1(kSlots[i].suffix);
}

}  // namespace

LayoutCache::LayoutCache(Catalog& catalog, const QString& runPath)
    : catalog_(catalog), runPath_(runPath.isEmpty() ? store::DataFolder::runPath() : runPath) {
    // cacheFile and the mkpath calls append "Temp/..." directly, so a run path of "/data" must
    // become "/data/".
    if (!runPath_.endsWith(u'/')) runPath_ += u'/';
}

QString LayoutCache::cacheFile(int templateId) const {
    return runPath_ + QStringLiteral("Temp/CheckIni/") + QString::number(templateId) +
           QStringLiteral(".ini");
}

std::unique_ptr<platform::IniFile> LayoutCache::OpenCheckInif(int templateId) {
    const auto info = catalog_.loadTemplate(templateId);
    // A template that cannot be loaded counts as having no cache, so it is built before opening.
    // The result of the build is not looked at here.
    const bool built = !info || info->iniFile.trimmed().isEmpty();
    if (built) buildCheckIniFile(templateId);
    // This is needed even after a build, because the build step is skipped when IniFile already
    // names a file.
    if (!QDir().mkpath(runPath_ + QStringLiteral("Temp/CheckIni"))) return nullptr;
    auto ini = std::make_unique<platform::IniFile>(cacheFile(templateId));
    // The cache is only a cache: one removed, emptied or garbled (a crash, a
    // full disk, a hand edit) is built again from the database, else the bill
    // window would open without its entry controls.
    if (!built && !isUsable(*ini)) {
        buildCheckIniFile(templateId);
        ini->reload();
    }
    return ini;
}

bool LayoutCache::isUsable(const platform::IniFile& ini) {
    // Every build writes the item list, even an empty one.
    return ini.valueExists(kView, configItemsKey());
}

bool LayoutCache::buildCheckIniFile(int templateId) {
    const QString file = cacheFile(templateId);
    const QString temp = file + QStringLiteral(".building");
    QSqlDatabase db = catalog_.db();

    // Only the temporary file is removed; the cache in place is left as it was. Blanking IniFile
    // makes the next OpenCheckInif take the build path.
    auto fail = [&]() {
        QFile::remove(temp);
        QSqlQuery q(db);
        if (q.prepare(QStringLiteral("UPDATE CKTypeTable SET IniFile = '' WHERE CheckTypeID = ?"))) {
            q.addBindValue(templateId);
            q.exec();
        }
        return false;
    };

    if (!QDir().mkpath(runPath_ + QStringLiteral("Temp/CheckIni"))) return fail();
    // A ".building" file left by an earlier failed run is removed first, because QFile::copy does
    // not overwrite an existing target.
    QFile::remove(temp);
    // Sections the cache does not own survive a rebuild; a garbled file is
    // not carried over.
    if (QFile::exists(file) && isUsable(platform::IniFile(file)) && !QFile::copy(file, temp)) return fail();

    bool written = false;
    {
        platform::IniFile ini(temp);
        // The owned sections are erased before they are written. Items or options that have left
        // the database then also leave the cache instead of lingering from the copied file.
        ini.beginBatch();
        ini.eraseSection(kView);
        for (int i = 0; i < 6; ++i) ini.eraseSection(sectionOf(i));
        ini.eraseSection(kConfig);

        // NameDict is keyed by the template's kind name, not its id. Items are joined with a
        // trailing comma, e.g. "ZDPJBH,SELDATE,". A kind with no rows still writes an empty value,
        // which is what isUsable looks for.
        const QString kind = catalog_.loadCheckTypeFirstNameByID(templateId);
        QSqlQuery q(db);
        if (!q.prepare(QStringLiteral("SELECT CtlName FROM NameDict WHERE CheckTypeName = ? "
                                      "ORDER BY ShowOrd, ID")))
            return fail();
        q.addBindValue(kind);
        if (!q.exec()) return fail();
        QString items;
        while (q.next()) items += q.value(0).toString() + u',';
        ini.writeString(kView, configItemsKey(), items);

        if (!q.prepare(QStringLiteral("SELECT CtlName, SrcX, SrcY, SrcH, SrcW, NeedShow, InitValue "
                                      "FROM CKControl WHERE CheckTypeID = ? ORDER BY ID")))
            return fail();
        q.addBindValue(templateId);
        if (!q.exec()) return fail();
        // Each named row gives six keys, e.g. a row "ZDPJBH" with SrcX 120 writes
        // viewx/ZDPJBH.x=120. Rows with an empty name are skipped.
        while (q.next()) {
            const QString name = q.value(0).toString();
            if (name.isEmpty()) continue;
            for (int i = 0; i < 6; ++i)
                ini.writeString(sectionOf(i), keyOf(name, i), q.value(i + 1).toString());
        }

        if (!q.prepare(QStringLiteral("SELECT DMName, DMValue FROM DMTable WHERE CheckTypeID = ? "
                                      "AND DMName LIKE 'cfg%' ORDER BY ID")))
            return fail();
        q.addBindValue(templateId);
        if (!q.exec()) return fail();
        while (q.next()) ini.writeString(kConfig, q.value(0).toString(), q.value(1).toString());
        // The closing brace destroys the IniFile, so the temporary file is closed before it is
        // renamed.
        written = ini.endBatch();
    }
    if (!written) return fail();

    // rename() replaces the old cache in one step: a reader sees the old
    // file or the new one, never a half-written one.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(file).constData()) != 0)
        return fail();

    // The new cache is already in place at this point. A failure here returns false without
    // blanking IniFile.
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("UPDATE CKTypeTable SET IniFile = ? WHERE CheckTypeID = ?")))
        return false;
    q.addBindValue(QString::number(templateId) + QStringLiteral(".ini"));
    q.addBindValue(templateId);
    return q.exec();
}

// Cache files are left on disk. Because IniFile is blank, the next OpenCheckInif rebuilds and
// overwrites each one.
bool LayoutCache::clearAllIniFiles() {
    QSqlQuery q(catalog_.db());
    return q.exec(QStringLiteral("UPDATE CKTypeTable SET IniFile = ''"));
}

QString LayoutCache::getInifCheckConfigByName(const platform::IniFile* ini, const QString& option) {
    if (!ini) return {};
    return ini->readString(kConfig, option);
}

// A value stored here is not seen by getInifCheckConfigByName on an existing cache until
// buildCheckIniFile runs again or clearAllIniFiles forces a rebuild.
bool LayoutCache::setCheckConfigByName(int templateId, const QString& option, const QString& value) {
    QSqlQuery q(catalog_.db());
    // The message carries the error of the last prepare or exec run on q.
    auto fail = [&]() {
        catalog_.sink().error(option + QStringLiteral("设置模板参数错误:") + q.lastError().text());
        return false;
    };
    if (!q.prepare(QStringLiteral("SELECT ID FROM DMTable WHERE CheckTypeID = ? "
                                  "AND upper(DMName) = upper(?) ORDER BY ID LIMIT 1")))
        return fail();
    q.addBindValue(templateId);
    q.addBindValue(option);
    if (!q.exec()) return fail();
    if (q.next()) {
        const int row = q.value(0).toInt();
        if (!q.prepare(QStringLiteral("UPDATE DMTable SET DMValue = ? WHERE ID = ?"))) return fail();
        q.addBindValue(value);
        q.addBindValue(row);
    } else {
        if (!q.prepare(QStringLiteral("INSERT INTO DMTable(CheckTypeID, DMName, DMValue) "
                                      "VALUES(?, ?, ?)")))
            return fail();
        q.addBindValue(templateId);
        q.addBindValue(option);
        q.addBindValue(value);
    }
    if (!q.exec()) return fail();
    return true;
}

// Each value falls back separately, so a cache holding only ZDPJBH.x still gives y 25, height 18
// and width 45. A NeedShow text that is not a number reads as 0, so the item stays hidden.
LayoutCache::Placement LayoutCache::placementFromIni(const platform::IniFile* ini,
                                                     const QString& itemName) {
    Placement p;
    if (!ini) return p;
    p.x = ini->readInteger(sectionOf(0), keyOf(itemName, 0), 30);
    p.y = ini->readInteger(sectionOf(1), keyOf(itemName, 1), 25);
    p.h = ini->readInteger(sectionOf(2), keyOf(itemName, 2), 18);
    p.w = ini->readInteger(sectionOf(3), keyOf(itemName, 3), 45);
    p.visible = ini->readInteger(sectionOf(4), keyOf(itemName, 4), 0) != 0;
    p.defaultValue = ini->readString(sectionOf(5), keyOf(itemName, 5));
    return p;
}

bool LayoutCache::shownInIni(const platform::IniFile* ini, const QString& itemName) {
    return ini && ini->readInteger(sectionOf(4), keyOf(itemName, 4), 0) != 0;
}

}  // namespace templates
