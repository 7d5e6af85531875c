/*
 * Copies, checks and restores the SQLite data file. backupDatabase writes a compacted copy with
 * VACUUM INTO under a hidden temporary name in the target's folder, syncs it and renames it over
 * the target, so the target name only ever points at a finished copy. dailyBackup uses it for one
 * dated copy per day and prunes old ones. isBillprintDatabase opens a file read-only on its own
 * connection and checks integrity and the expected tables. restoreDatabase runs that check before
 * and after copying a chosen file into place, after backing up the current file and folding its
 * write-ahead log into it.
 */
#include "store/backup.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QCoreApplication>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "store/database.h"

namespace store {

namespace {

// runPath is joined without a separator, so it must end in one: '/app/' gives '/app/Data/backup/'.
QString backupFolder(const QString& runPath) { return runPath + QStringLiteral("Data/backup/"); }

// A free temporary name beside target (VACUUM INTO wants a missing file).
QString partName(const QString& target) {
    // Target '/b/x.ini' gives '/b/.x.ini.<pid>-0.part', then -1, -2 and so on until a name is
    // free; staying in the target's folder keeps the later rename on one file system.
    const QFileInfo info(target);
    for (int i = 0;; ++i) {
        const QString name = info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                             QStringLiteral(".%1-%2.part").arg(QCoreApplication::applicationPid()).arg(i);
        if (!QFileInfo::exists(name)) return name;
    }
}

// Sets the message when one is wanted and returns false, so callers can return it directly.
bool fail(QString* error, const QString& why) {
    if (error) *error = why;
    return false;
}

}  // namespace

bool backupDatabase(Database& db, const QString& target, QString* error) {
    const QFileInfo info(target);
    if (!QDir().mkpath(info.absolutePath()))
        return fail(error, QStringLiteral("无法创建备份文件夹：%1").arg(info.absolutePath()));
    // An existing regular file is allowed and gets replaced by the rename; a directory or other
    // non-file at that path is refused.
    if (info.exists() && !info.isFile())
        return fail(error, QStringLiteral("备份目标不是普通文件：%1").arg(target));
    const QString part = partName(target);
    QSqlQuery q(db.db());
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(part);
    // VACUUM INTO refuses an existing file, hence the free name from partName; a half-written part
    // is removed on failure.
    if (!q.exec()) {
        QFile::remove(part);
        return fail(error, QStringLiteral("备份失败：%1：%2").arg(target, q.lastError().text()));
    }
    // The copy is on disk before it takes the name.
    {
        QFile f(part);
        // Reopened only to get a descriptor for fdatasync; if the open fails, the sync is skipped
        // but the rename still happens.
        if (f.open(QIODevice::ReadWrite)) {
            f.flush();
            ::fdatasync(f.handle());
        }
    }
    // On POSIX, std::rename replaces an existing target in one step, so a reader sees either the
    // old copy or the new one.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return fail(error, QStringLiteral("备份失败：%1：%2").arg(target, why));
    }
    return true;
}

bool dailyBackup(Database& db, const QString& runPath, const QDate& today, int keep, QString* made,
                 QString* error) {
    if (made) made->clear();
    const QString folder = backupFolder(runPath);
    // The daily name is 'EPData-' plus the yyyyMMdd date plus '.ini'. The prune pattern below has
    // exactly eight '?' for that date, so before-restore copies never match it. With keep 3 and
    // five daily files, the two oldest names go; keep 0 removes all of them, today's included.
    const QString target = folder + QStringLiteral("EPData-%1.ini").arg(today.toString(QStringLiteral("yyyyMMdd")));
    // An existing copy for today is left alone, so repeated calls make one copy per day and leave
    // made empty.
    if (!QFileInfo::exists(target)) {
        if (!backupDatabase(db, target, error)) return false;
        if (made) *made = target;
    }
    // Daily copies sort by their date; the oldest beyond keep go.
    QStringList daily = QDir(folder).entryList({QStringLiteral("EPData-\?\?\?\?\?\?\?\?.ini")}, QDir::Files, QDir::Name);
    while (daily.size() > keep) QFile::remove(folder + daily.takeFirst());
    return true;
}

bool isBillprintDatabase(const QString& file, QString* why) {
    const QFileInfo info(file);
    if (!info.isFile()) return fail(why, QStringLiteral("文件不存在：%1").arg(file));
    // A zero-byte file would open as an empty database, so it is refused by its size first.
    if (info.size() == 0) return fail(why, QStringLiteral("文件是空的（0 字节）：%1").arg(file));
    bool ok = false;
    bool notDatabase = false;
    QString reason;
    // The name comes from a local's address, so each call uses its own connection name. The inner
    // scope destroys c and every query before removeDatabase runs.
    const QString name = QStringLiteral("billprint-check-%1").arg(reinterpret_cast<quintptr>(&ok));
    {
        QSqlDatabase c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        c.setDatabaseName(file);
        // Opened read-only, so checking a chosen file does not change it.
        c.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!c.open()) {
            reason = c.lastError().text();
        } else {
            QSqlQuery q(c);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()) {
                // Only this native error code sets notDatabase, which picks the not-this-program
                // message over the generic invalid-database one.
                notDatabase = q.lastError().nativeErrorCode() == QLatin1String("26");
                reason = q.lastError().text();
            } else if (q.value(0).toString() != QLatin1String("ok")) {
                reason = QStringLiteral("数据库文件已损坏（%1）").arg(q.value(0).toString());
            } else {
                q.finish();
                QStringList missing;
                // Table names are matched case-insensitively, and every missing one is listed: two
                // missing tables give both names joined by a comma.
                for (const char* t : {"configtable", "CKTypeTable", "CKControl", "NameDict"}) {
                    QSqlQuery t2(c);
                    t2.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
                    t2.addBindValue(QString::fromLatin1(t));
                    if (!t2.exec() || !t2.next()) missing << QString::fromLatin1(t);
                }
                if (missing.isEmpty())
                    ok = true;
                else
                    reason = QStringLiteral("缺少数据表 %1").arg(missing.join(QStringLiteral(", ")));
            }
        }
        c.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (notDatabase) return fail(why, QStringLiteral("不是本软件的数据库文件：%1").arg(file));
    if (!ok) return fail(why, QStringLiteral("不是有效的本软件数据库：%1：%2").arg(file, reason));
    return true;
}

bool restoreDatabase(const QString& runPath, const QString& file, QString* keptCopy, QString* error) {
    // The source is checked before anything is touched, so an invalid file changes nothing.
    if (!isBillprintDatabase(file, error)) return false;
    const QString main = runPath + QStringLiteral("Data/EPData.ini");
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString kept = backupFolder(runPath) + QStringLiteral("EPData-before-restore-%1.ini").arg(stamp);
    // Copy what is there now, and fold its log into the file, before anything changes.
    if (QFileInfo::exists(main)) {
        Database current;
        if (!current.open(main, error)) return false;
        if (!backupDatabase(current, kept, error)) return false;
        QSqlQuery q(current.db());
        // TRUNCATE folds the log into the main file and empties it, so the -wal file deleted below
        // holds none of the current data.
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.finish();
        current.close();
        // keptCopy is set only when a current data file existed.
        if (keptCopy) *keptCopy = kept;
    }
    const QString part = partName(main);
    // QFile::copy does not overwrite, so the free name from partName matters here too.
    if (!QFile::copy(file, part)) {
        QFile::remove(part);
        return fail(error, QStringLiteral("无法复制 %1 到数据文件夹").arg(file));
    }
    {
        QFile f(part);
        if (f.open(QIODevice::ReadWrite)) ::fdatasync(f.handle());
    }
    // The copy is checked again, so a short or damaged copy never replaces the data file.
    if (!isBillprintDatabase(part, error)) {
        QFile::remove(part);
        return false;
    }
    // The old file's log must not be replayed onto the restored one.
    QFile::remove(main + QStringLiteral("-wal"));
    QFile::remove(main + QStringLiteral("-shm"));
    // Renamed only after the old -wal and -shm files are gone; if the rename fails, the main file
    // name still holds the current data.
    if (std::rename(QFile::encodeName(part).constData(), QFile::encodeName(main).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(part);
        return fail(error, QStringLiteral("还原失败：%1").arg(why));
    }
    return true;
}

}  // namespace store
