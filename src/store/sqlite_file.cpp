#include "store/sqlite_file.h"

#include <sqlite3.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "store/database.h"

namespace store {

namespace {
QString nextName() {
    static QAtomicInt counter;
    // The atomic counter keeps names unique across threads; fetchAndAdd returns the old value, so
    // the first name is billprint-file-1.
    return QStringLiteral("billprint-file-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}
}  // namespace

// Closing removes the named connection from Qt's registry.
SqliteFile::~SqliteFile() { close(); }

bool SqliteFile::open(const QString& file, Mode mode, QString* error) {
    // Reopening first drops any connection this object already holds.
    close();
    const QFileInfo info(file);
    // Only an existing readable regular file passes, which keeps open from creating one, as SQLite
    // would on a missing path.
    if (!info.isFile() || !info.isReadable()) {
        if (error) *error = QStringLiteral("文件不存在或无法读取：%1").arg(file);
        return false;
    }
    name_ = nextName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(info.absoluteFilePath());
        // The busy timeout makes statements wait up to 5000 ms for another connection's lock
        // before failing.
        db.setConnectOptions(mode == Mode::ReadOnly
                                 ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            // Neither pragma reads the file. The header is checked by
            // SQLite's first read, never by reading the file ourselves (see
            // Database::openFile), and before anything that could write.
            ok = mode == Mode::ReadWrite || (q.exec(QStringLiteral("PRAGMA query_only=ON")) &&
                                             q.exec(QStringLiteral("PRAGMA trusted_schema=OFF")));
            QString why;
            // Counting the schema rows forces SQLite to read the header and schema, so a file that
            // is not a database fails here; unreadableReason's text then replaces the driver's.
            if (ok && !q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
                ok = false;
                why = unreadableReason(file, q.lastError());
            } else if (ok && mode == Mode::ReadWrite) {
                // One self-contained file: no -wal beside it to lose in a copy.
                ok = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            }
            if (!ok && error) *error = why.isEmpty() ? q.lastError().text() : why;
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    // close removes the half-opened connection and clears name_, so isOpen reports false after any
    // failure.
    if (!ok) {
        close();
        return false;
    }
    // file_ is set only on success.
    file_ = info.absoluteFilePath();
    return true;
}

void SqliteFile::close() {
    // An empty name means nothing is open, so a second call does nothing.
    if (name_.isEmpty()) return;
    {
        // Passing false looks the connection up without opening it.
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    file_.clear();
}

bool SqliteFile::isOpen() const { return !name_.isEmpty() && QSqlDatabase::database(name_, false).isOpen(); }

QSqlDatabase SqliteFile::db() const { return QSqlDatabase::database(name_, false); }

sqlite3* sqliteHandle(const QSqlDatabase& db) {
    const QVariant handle = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    // The type name check returns null for a closed connection or any driver other than SQLite's.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

bool copyDatabasePages(const QSqlDatabase& from, const QSqlDatabase& to, QString* error) {
    sqlite3* src = sqliteHandle(from);
    sqlite3* dst = sqliteHandle(to);
    if (!src || !dst) {
        if (error) *error = QStringLiteral("数据库连接不可用");
        return false;
    }
    // "main" on both sides copies only the main schema, not attached databases.
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        if (error) *error = QString::fromUtf8(sqlite3_errmsg(dst));
        return false;
    }
    int rc;
    // Busy: another connection is writing; its lock is short.
    for (int waited = 0;; waited += 50) {
        // A step of -1 copies all pages at once; BUSY or LOCKED is retried every 50 ms until 10000
        // ms have passed, at most 201 steps in all.
        rc = sqlite3_backup_step(b, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= 10000) break;
        QThread::msleep(50);
    }
    // The backup object is finished on every path; the result comes from the last step's code.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        if (error) *error = QString::fromUtf8(sqlite3_errstr(rc));
        return false;
    }
    return true;
}

bool copyDatabaseInto(const QSqlDatabase& from, const QString& to, QString* error) {
    const QFileInfo info(to);
    // An existing empty file is accepted and written into; a non-empty file or anything that is
    // not a regular file is refused.
    if (info.exists() && (!info.isFile() || info.size() > 0)) {
        if (error) *error = QStringLiteral("文件已存在：%1").arg(to);
        return false;
    }
    bool ok = false;
    const QString name = nextName();
    {
        QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        target.setDatabaseName(to);
        if (!target.open()) {
            if (error) *error = target.lastError().text();
        } else {
            ok = copyDatabasePages(from, target, error);
            target.close();
        }
    }
    // Runs after the block so that no handle to the target connection remains.
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        // Removes the target and any rollback journal left beside it.
        QFile::remove(to);
        QFile::remove(to + QStringLiteral("-journal"));
    }
    return ok;
}

bool copyDatabaseFile(const QString& from, const QString& to, QString* error) {
    // source's destructor closes its connection once the copy is done.
    SqliteFile source;
    return source.open(from, SqliteFile::Mode::ReadOnly, error) &&
           copyDatabaseInto(source.db(), to, error);
}

}  // namespace store
