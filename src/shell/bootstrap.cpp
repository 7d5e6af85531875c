#include "shell/bootstrap.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QDateTime>
#include <QFile>
#include <QLockFile>

#include "store/data_folder.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/shipped_data.h"
#include "templates/shipped_templates.h"

namespace shell {

namespace {

// The pictures carry captions, and text needs the fonts of a GUI
// application: commands that draw nothing leave missing pictures to the next
// start that renders.
constexpr int kLockWaitMs = 120000;

bool canDrawPictures() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

}  // namespace

bool prepareDataFolder(const QString& runPath, QString* error, store::Database* mainDb) {
    store::Database ownConnection;
    store::Database& conn = mainDb ? *mainDb : ownConnection;
    store::DataFolder::setRunPath(runPath);
    const QString root = store::DataFolder::runPath();
    for (const QString& sub : {QStringLiteral("Data"), QStringLiteral("Image"),
                               QStringLiteral("Temp/CheckIni")}) {
        if (!QDir().mkpath(root + sub)) {
            if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(root + sub);
            return false;
        }
    }
    const QString imageDir = store::DataFolder::imageDir();
    const QString mainFile = store::DataFolder::mainDatabase();
    const QString templateFile = store::DataFolder::templateDatabase();
    // The usual start finds both databases (they appear complete or not at
    // all) with this release's schema, and needs no lock: taking it writes
    // and syncs a file on every start. The pictures are written safely
    // without it.
    if (QFileInfo::exists(mainFile) && QFileInfo::exists(templateFile) && conn.open(mainFile) &&
        store::schemaIsCurrent(conn.db(), store::mainTables())) {
        if (!canDrawPictures()) return true;
        return templates::writeShippedTemplatePictures(imageDir, error) &&
               store::writeShippedPictures(imageDir, error);
    }
    conn.close();
    // Two first starts at once: the second waits for the first and then finds
    // the database ready. A lock left by a killed process is taken over.
    const QString lockName = root + QStringLiteral("Data/.prepare.lock");
    // A program killed right after creating the lock leaves it empty, naming
    // no process: it would keep every later start out. An empty lock older
    // than a moment is such a leftover; any other lock is judged by its
    // process, and by its age only as a last resort.
    const QFileInfo lockInfo(lockName);
    if (lockInfo.exists() && lockInfo.size() == 0 &&
        lockInfo.lastModified().msecsTo(QDateTime::currentDateTime()) > 2000)
        QFile::remove(lockName);
    QLockFile lock(lockName);
    lock.setStaleLockTime(60000);
    if (!lock.tryLock(kLockWaitMs) && lock.error() != QLockFile::PermissionError) {
        // (A folder we may not write to gets no lock, and needs none: nothing
        // can be created in it.)
        if (error)
            *error = lock.error() == QLockFile::LockFailedError
                         ? QStringLiteral("数据文件夹正被另一个 billprint 准备，等待超时：%1").arg(root)
                         : QStringLiteral("无法锁定数据文件夹：%1").arg(root);
        return false;
    }
    if (!QFileInfo::exists(mainFile)) {
        const bool ok = store::createDatabaseFile(
            mainFile, store::mainTables(),
            [&](QSqlDatabase db, QString* why) {
                return store::seedShippedData(db, why) && templates::seedShippedTemplates(db, why);
            },
            error);
        if (!ok) return false;
    } else {
        // An existing database: make sure it opens and has every table and
        // column this release uses.
        if (!conn.open(mainFile, error)) return false;
        if (!store::ensureSchemaCurrent(conn.db(), store::mainTables(), error)) return false;
    }
    if (!QFileInfo::exists(templateFile)) {
        if (!store::createDatabaseFile(templateFile, store::templateTables(), nullptr, error))
            return false;
    }
    if (!canDrawPictures()) return true;
    return templates::writeShippedTemplatePictures(imageDir, error) &&
           store::writeShippedPictures(imageDir, error);
}

}  // namespace shell
