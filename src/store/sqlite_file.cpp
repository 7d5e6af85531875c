#include "store/sqlite_file.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include "store/database.h"

namespace store {

namespace {
QString nextName() {
    static QAtomicInt counter;
    return QStringLiteral("billprint-file-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}
}  // namespace

SqliteFile::~SqliteFile() { close(); }

bool SqliteFile::open(const QString& file, Mode mode, QString* error) {
    close();
    const QFileInfo info(file);
    if (!info.isFile() || !info.isReadable()) {
        if (error) *error = QStringLiteral("文件不存在或无法读取：%1").arg(file);
        return false;
    }
    if (!Database::looksLikeSqlite(file)) {
        if (error) *error = QStringLiteral("不是有效的数据库文件：%1").arg(file);
        return false;
    }
    name_ = nextName();
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
        db.setDatabaseName(info.absoluteFilePath());
        db.setConnectOptions(mode == Mode::ReadOnly
                                 ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                                 : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open()) {
            QSqlQuery q(db);
            ok = true;
            if (mode == Mode::ReadOnly) {
                ok = q.exec(QStringLiteral("PRAGMA query_only=ON")) &&
                     q.exec(QStringLiteral("PRAGMA trusted_schema=OFF"));
            } else {
                // One self-contained file: no -wal beside it to lose in a copy.
                ok = q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            }
            if (ok) ok = q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
            if (!ok && error) *error = q.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
    }
    if (!ok) {
        close();
        return false;
    }
    file_ = info.absoluteFilePath();
    return true;
}

void SqliteFile::close() {
    if (name_.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    file_.clear();
}

bool SqliteFile::isOpen() const { return !name_.isEmpty() && QSqlDatabase::database(name_, false).isOpen(); }

QSqlDatabase SqliteFile::db() const { return QSqlDatabase::database(name_, false); }

}  // namespace store
