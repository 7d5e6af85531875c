/*
 * Tests how the data folder is prepared and checked, and how the live database is handled while
 * other code looks at it. Each test builds its own folder, usually through DataFolderFixture, then
 * calls prepareDataFolder or the store helpers and reads the files back. kernelSaysWeLock reads
 * /proc/locks to confirm that the process still holds its POSIX lock after the database was
 * inspected. fileHash shows that a failed preparation left a bad file byte for byte unchanged.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "shell/bootstrap.h"
#include "store/backup.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/sqlite_file.h"
#include "support/data_folder_fixture.h"

namespace {
// Returns an empty array when the file cannot be read; the SHA-1 is used only to compare contents
// before and after.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// true when this process holds a POSIX lock on file, as the kernel sees it
// (not as SQLite believes it does).
bool kernelSaysWeLock(const QString& file) {
    // The inode from stat is what /proc/locks lists for the file.
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return false;
    QFile locks(QStringLiteral("/proc/locks"));
    // A file of /proc says it is empty: read until the end, not its size.
    if (!locks.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return false;
    QByteArray all;
    // Reads in 64 KiB parts until read() returns nothing.
    for (QByteArray part; !(part = locks.read(65536)).isEmpty();) all += part;
    const QByteArray me = QByteArray::number(::getpid());
    // The sixth field reads major:minor:inode, so matching ":inode" at its end finds the file on
    // any device.
    const QByteArray inode = ':' + QByteArray::number(qulonglong(st.st_ino));
    for (const QByteArray& line : all.split('\n')) {
        // simplified() collapses runs of spaces, so the split gives fixed field positions.
        const QList<QByteArray> f = line.simplified().split(' ');
        // "1: POSIX ADVISORY READ pid maj:min:inode start end"
        if (f.size() >= 6 && f[1] == "POSIX" && f[4] == me && f[5].endsWith(inode)) return true;
    }
    return false;
}
}  // namespace

class TestStore : public QObject {
    Q_OBJECT

private slots:
    // Every table and column listed by mainTables must exist in a newly prepared folder. The
    // template database and Temp/CheckIni must be there too.
    void freshFolderHasEveryTableAndColumn() {
        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        for (const auto& t : store::mainTables()) {
            const QStringList have = store::tableColumns(db.db(), t.name);
            for (const auto& c : t.columns)
                QVERIFY2(have.contains(c.name), qPrintable(t.name + u'.' + c.name));
        }
        store::Database tdb;
        QVERIFY(tdb.open(fx.path() + QStringLiteral("Data/Template.a01")));
        QVERIFY(store::tableColumns(tdb.db(), QStringLiteral("_CKTypeTable")).contains(QStringLiteral("Img_Bytes")));
        QVERIFY(store::tableColumns(tdb.db(), QStringLiteral("_Config")).contains(QStringLiteral("DMValue")));
        QVERIFY(QFileInfo(fx.path() + QStringLiteral("Temp/CheckIni")).isDir());
    }

    // A lower-case bound name matches an upper-case CtlName, so the column compares without case.
    void namesCompareWithoutCase() {
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName) VALUES('测试种类','ZDTESTITEM')")));
        QVERIFY(q.prepare(QStringLiteral("SELECT count(*) FROM NameDict WHERE CtlName = ?")));
        q.addBindValue(QStringLiteral("zdtestitem"));
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
    }

    void secondStartLeavesDatabaseAlone() {
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        const QString file = fx.path() + QStringLiteral("Data/EPData.ini");
        {
            store::Database db;
            QVERIFY(db.open(file));
            QSqlQuery q(db.db());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO configtable(cname, cvalue) VALUES('mine','kept')")));
        }
        QString why;
        QVERIFY2(shell::prepareDataFolder(fx.path(), &why), qPrintable(why));
        store::Database db;
        QVERIFY(db.open(file));
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT cvalue FROM configtable WHERE cname='mine'")) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
    }

    // A start on a ready folder neither waits for nor takes the lock of a
    // start that prepares one (taking it writes and syncs a file), and hands
    // the open main database to the caller.
    void readyFolderNeedsNoLock() {
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        // The test itself holds the preparation lock. If preparation waited on it, the call would
        // exceed the 5000 ms limit below.
        QLockFile held(fx.path() + QStringLiteral("Data/.prepare.lock"));
        QVERIFY(held.tryLock(0));
        QElapsedTimer clock;
        clock.start();
        store::Database db;
        QString why;
        QVERIFY2(shell::prepareDataFolder(fx.path(), &why, &db), qPrintable(why));
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(db.isOpen());
        // The connection handed back points at the main database by its absolute path.
        QCOMPARE(db.fileName(), QFileInfo(fx.path() + QStringLiteral("Data/EPData.ini")).absoluteFilePath());
    }

    // The schema check runs only when user_version says the database is not
    // of this release's schema; then it repairs and stamps it.
    void schemaCheckSkippedOnlyWhenStamped() {
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        const QString file = fx.path() + QStringLiteral("Data/EPData.ini");
        // Each call opens and closes its own connection, so every statement takes effect before
        // the next preparation.
        auto scalar = [&](const QString& sql) {
            store::Database db;
            db.open(file);
            QSqlQuery q(db.db());
            return q.exec(sql) && q.next() ? q.value(0) : QVariant();
        };
        QString why;
        QVERIFY2(shell::prepareDataFolder(fx.path(), &why), qPrintable(why));
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), store::schemaStamp(store::mainTables()));
        // An older program's database: a column missing and no stamp.
        scalar(QStringLiteral("ALTER TABLE configtable DROP COLUMN cvalue"));
        // A stamp of 0 marks the database as not of this schema, so the next preparation checks it
        // and repairs it.
        scalar(QStringLiteral("PRAGMA user_version = 0"));
        QVERIFY2(shell::prepareDataFolder(fx.path(), &why), qPrintable(why));
        {
            store::Database db;
            QVERIFY(db.open(file));
            QVERIFY(store::tableColumns(db.db(), QStringLiteral("configtable")).contains(QStringLiteral("cvalue"),
                                                                                        Qt::CaseInsensitive));
        }
        // After the repair, the database is stamped again with the value computed from mainTables.
        QCOMPARE(scalar(QStringLiteral("PRAGMA user_version")).toInt(), store::schemaStamp(store::mainTables()));
    }

    // Closing any descriptor of a file drops every POSIX lock this process
    // holds on it, SQLite's included; another process then takes itself
    // for the last user and deletes the log this one still writes. Nothing
    // that looks at the live database may do that.
    void lookingAtTheLiveDatabaseKeepsItsLocks_data() {
        // Each row is one way of looking at the live file while the main connection stays open.
        QTest::addColumn<QString>("look");
        for (const char* look : {"second connection", "second connection closed",
                                 "read-only connection", "database check", "copy"})
            QTest::newRow(look) << QString::fromLatin1(look);
    }
    void lookingAtTheLiveDatabaseKeepsItsLocks() {
        QFETCH(QString, look);
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        const QString file = fx.path() + QStringLiteral("Data/EPData.ini");
        store::Database main;
        QVERIFY(main.open(file));
        // A connection in WAL mode holds its lock from its first read on.
        QVERIFY(QSqlQuery(main.db()).exec(QStringLiteral("SELECT count(*) FROM CKTypeTable")));
        QVERIFY(kernelSaysWeLock(file));
        store::Database second;
        store::SqliteFile other;
        QString why;
        if (look.startsWith(QLatin1String("second connection"))) {
            QVERIFY2(second.openSecond(main, &why), qPrintable(why));
            // Closing a second connection to the same file is one of the cases that must not drop
            // the lock.
            if (look.endsWith(QLatin1String("closed"))) second.close();
        } else if (look == QLatin1String("read-only connection")) {
            QVERIFY2(other.open(file, store::SqliteFile::Mode::ReadOnly, &why), qPrintable(why));
            other.close();
        } else if (look == QLatin1String("database check")) {
            QVERIFY2(store::isBillprintDatabase(file, &why), qPrintable(why));
        } else {
            QVERIFY2(store::copyDatabaseFile(file, fx.path() + QStringLiteral("copy.ini"), &why),
                     qPrintable(why));
            // The copy must itself pass the database check.
            QVERIFY(store::isBillprintDatabase(fx.path() + QStringLiteral("copy.ini")));
        }
        QVERIFY2(kernelSaysWeLock(file), "the lock on the live database was dropped");
    }

    void badDatabaseFileIsReportedAndUntouched_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("this is not a database\n");
        // The length 23 is given because the content has an embedded NUL; without it, the byte
        // array would stop at the NUL.
        QTest::newRow("truncated header") << QByteArray("SQLite format 3\0garbage", 23);
    }
    void badDatabaseFileIsReportedAndUntouched() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Data"))));
        const QString file = dir.filePath(QStringLiteral("Data/EPData.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        const QByteArray before = fileHash(file);
        QString why;
        // Preparation fails with a reason, and the hash check below shows the file was not
        // overwritten.
        QVERIFY(!shell::prepareDataFolder(dir.path(), &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(fileHash(file), before);
    }

    void readOnlyFolderIsReported() {
        // Root can write regardless of permissions, so the failure cannot be produced that way.
        if (geteuid() == 0) QSKIP("root writes everywhere");
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        QString why;
        QVERIFY(!shell::prepareDataFolder(dir.path(), &why));
        QVERIFY(!why.isEmpty());
        // Write permission is restored so QTemporaryDir can remove the folder.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void portableOnlyOutsideSystemFolders() {
        QTemporaryDir dir;
        // A temporary folder counts as portable; system program folders and an empty path do not.
        QVERIFY(store::DataFolder::isPortableFolder(dir.path()));
        QVERIFY(!store::DataFolder::isPortableFolder(QStringLiteral("/usr/local/bin")));
        QVERIFY(!store::DataFolder::isPortableFolder(QStringLiteral("/usr/bin")));
        QVERIFY(!store::DataFolder::isPortableFolder(QString()));
    }

    void plainFileNames_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("plain") << QStringLiteral("kdd.jpg") << QStringLiteral("kdd.jpg");
        // Both separator kinds are stripped down to the last name. ".." leaves nothing, so the
        // result is an empty string.
        QTest::newRow("windows path") << QStringLiteral("..\\..\\evil.jpg") << QStringLiteral("evil.jpg");
        QTest::newRow("unix path") << QStringLiteral("/etc/passwd") << QStringLiteral("passwd");
        QTest::newRow("dots") << QStringLiteral("..") << QString();
    }
    void plainFileNames() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(store::DataFolder::plainFileName(in), out);
    }
};

QTEST_MAIN(TestStore)
#include "tst_store.moc"
