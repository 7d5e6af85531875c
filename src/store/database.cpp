#include "store/database.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <utility>

#include "store/schema.h"

namespace store {

namespace {
QString nextConnectionName() {
    static QAtomicInt counter;
    return QStringLiteral("billprint-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

bool configure(QSqlDatabase db, QString* error) {
    QSqlQuery q(db);
    // WAL lets a window read while another writes; the busy time-out rides
    // over a short lock held by the other connection of this process.
    // FULL syncs the log at every commit: a bill reported saved survives a
    // power cut (NORMAL may lose the last commits).
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL",
                            "PRAGMA foreign_keys=OFF", "PRAGMA busy_timeout=5000"}) {
        if (!q.exec(QString::fromLatin1(sql))) {
            if (error) *error = q.lastError().text();
            return false;
        }
    }
    return true;
}
}  // namespace

Database::~Database() { close(); }

QString unreadableReason(const QString& file, const QSqlError& error) {
    // SQLITE_NOTADB: the header is not that of a SQLite database.
    if (error.nativeErrorCode() == QLatin1String("26"))
        return QStringLiteral("不是有效的数据库文件：%1").arg(file);
    return QStringLiteral("数据库文件无法使用：%1（%2）").arg(file, error.text());
}

bool Database::openFile(const QString& file, QString* error) {
    close();
    const QFileInfo info(file);
    if (!info.exists()) {
        if (error) *error = QStringLiteral("数据库文件不存在：%1").arg(file);
        return false;
    }
    if (!info.isReadable()) {
        if (error) *error = QStringLiteral("数据库文件无法读取：%1").arg(file);
        return false;
    }
    // SQLite would take an empty file as a new database and fill it with
    // empty tables: a truncated database would silently lose every bill.
    if (info.size() == 0) {
        if (error) *error = QStringLiteral("数据库文件是空的（0 字节），不是有效的数据库文件：%1").arg(file);
        return false;
    }
    name_ = nextConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name_);
    db.setDatabaseName(info.absoluteFilePath());
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error) *error = db.lastError().text();
        db = QSqlDatabase();
        close();
        return false;
    }
    // The header is checked by SQLite's first read, before anything is set
    // that writes: never by reading the file ourselves, since closing any
    // descriptor of it drops the locks SQLite holds for the other
    // connections of this process. The read also proves the file is a
    // database we can use (not encrypted, not truncated, not locked
    // exclusively by another program).
    bool usable;
    {
        QSqlQuery probe(db);
        usable = probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (!usable && error) *error = unreadableReason(file, probe.lastError());
    }
    QString why;
    if (usable && !configure(db, &why)) {
        if (error) *error = QStringLiteral("数据库文件无法使用：%1（%2）").arg(file, why);
        usable = false;
    }
    if (!usable) {
        db = QSqlDatabase();
        close();
        return false;
    }
    file_ = info.absoluteFilePath();
    return true;
}

bool Database::open(const QString& file, QString* error) { return openFile(file, error); }

bool Database::openSecond(const Database& other, QString* error) {
    if (!other.isOpen()) {
        if (error) *error = QStringLiteral("数据库未打开");
        return false;
    }
    return openFile(other.fileName(), error);
}

void Database::close() {
    if (name_.isEmpty()) return;
    {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(name_);
    name_.clear();
    file_.clear();
}

void Database::takeOver(Database& other) {
    if (&other == this) return;
    close();
    name_ = std::exchange(other.name_, QString());
    file_ = std::exchange(other.file_, QString());
}

bool Database::isOpen() const {
    return !name_.isEmpty() && QSqlDatabase::database(name_, false).isOpen();
}

QSqlDatabase Database::db() const { return QSqlDatabase::database(name_, false); }

bool Database::transaction(const std::function<bool()>& fn, QString* error) {
    QSqlDatabase d = db();
    if (!d.transaction()) {
        if (error) *error = d.lastError().text();
        return false;
    }
    if (!fn()) {
        d.rollback();
        return false;
    }
    if (!d.commit()) {
        if (error) *error = d.lastError().text();
        d.rollback();
        return false;
    }
    return true;
}

bool createDatabaseFile(const QString& file, const std::vector<TableDef>& tables,
                        const std::function<bool(QSqlDatabase, QString*)>& seed, QString* error) {
    const QFileInfo info(file);
    if (info.exists()) {
        if (error) *error = QStringLiteral("文件已存在：%1").arg(file);
        return false;
    }
    if (!QDir().mkpath(info.absolutePath())) {
        if (error) *error = QStringLiteral("无法创建文件夹：%1").arg(info.absolutePath());
        return false;
    }
    // A name of our own: another process creating the same file never
    // shares or deletes it.
    const QString temp = info.absoluteFilePath() + QStringLiteral(".creating-%1-%2")
                                                       .arg(QCoreApplication::applicationPid())
                                                       .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));
    bool ok = false;
    const QString name = nextConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            if (error) *error = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // Rollback journal while building: one self-contained file to rename.
            q.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            q.finish();
            ok = db.transaction();
            QString why;
            if (ok) ok = ensureSchema(db, tables, &why);
            if (ok && seed) ok = seed(db, &why);
            // Stamped as having these tables, so the next start skips the check.
            if (ok) QSqlQuery(db).exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaStamp(tables)));
            if (ok) ok = db.commit();
            else db.rollback();
            if (!ok && error) *error = why.isEmpty() ? db.lastError().text() : why;
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (ok && !QFile::rename(temp, info.absoluteFilePath())) {
        if (error) *error = QStringLiteral("无法写入：%1").arg(file);
        ok = false;
    }
    if (!ok) QFile::remove(temp);
    return ok;
}

}  // namespace store
