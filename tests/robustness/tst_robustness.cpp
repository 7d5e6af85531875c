// Nothing lost, nothing damaged: saves killed at random moments, backups and
// their restore, and broken files in the data folder.

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <csignal>

#include "shell/cli.h"
#include "store/backup.h"
#include "store/database.h"
#include "support/command_run.h"
#include "support/data_folder_fixture.h"

namespace {

using Run = testsupport::CommandRun;
// Starts BILLPRINT_EXE as a separate process with the offscreen Qt platform, so the GUI program
// runs without a display.
Run runProgram(const QStringList& args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return testsupport::runProgram(QStringLiteral(BILLPRINT_EXE), args, env);
}
// Goes through testsupport::runCommand; unlike runProgram, it passes no executable path and no
// environment.
Run runCli(const QStringList& args) { return testsupport::runCommand(args); }



// Every file below dir (relative name → SHA-256), leaving out the folders
// named in skip.
QMap<QString, QByteArray> folderHashes(const QString& dir, const QStringList& skip = {}) {
    QMap<QString, QByteArray> out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString rel = QDir(dir).relativeFilePath(path);
        // Skip entries are prefixes of the relative path, so Temp/ drops that whole folder and
        // ImportLog.txt drops the root log file.
        if (std::any_of(skip.begin(), skip.end(), [&](const QString& s) { return rel.startsWith(s); })) continue;
        QFile f(path);
        QCryptographicHash h(QCryptographicHash::Sha256);
        // A file that cannot be opened still gets an entry, the hash of no data, so its appearing
        // or vanishing is still seen.
        if (f.open(QIODevice::ReadOnly)) h.addData(&f);
        out[rel] = h.result();
    }
    return out;
}

// Names of the files added, removed or changed.
QStringList changedFiles(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b) {
    QStringList out;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (b.value(it.key()) != it.value()) out << it.key();
    for (auto it = b.begin(); it != b.end(); ++it)
        if (!a.contains(it.key())) out << it.key();
    return out;
}

// Every row of every table, as text: what a restore must bring back.
QString dumpTables(const QString& file) {
    store::Database db;
    // A file that will not open yields a fixed marker instead of rows.
    if (!db.open(file)) return QStringLiteral("<cannot open>");
    QSqlQuery t(db.db());
    // Tables are listed in name order and rows in rowid order, with cells joined by |, so two
    // dumps are equal only when every table holds the same rows in the same order.
    t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList tables;
    while (t.next()) tables << t.value(0).toString();
    QString out;
    for (const QString& name : tables) {
        QSqlQuery q(db.db());
        q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        out += name + QLatin1Char('\n');
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i) cells << q.value(i).toString();
            out += cells.join(QLatin1Char('|')) + QLatin1Char('\n');
        }
    }
    return out;
}

QString integrity(const QString& file) {
    store::Database db;
    QString why;
    if (!db.open(file, &why)) return why;
    QSqlQuery q(db.db());
    return q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next() ? q.value(0).toString() : QStringLiteral("?");
}

int countImported(const QString& file) {
    store::Database db;
    if (!db.open(file)) return 0;
    QSqlQuery q(db.db());
    // Counts contacts whose 联系人 starts with 客户, the prefix of every line the import test writes;
    // returns 0 when the file cannot be opened.
    return q.exec(QStringLiteral("SELECT count(*) FROM CKPersonalInfoTable WHERE 联系人 LIKE '客户%'")) && q.next()
               ? q.value(0).toInt()
               : 0;
}

int iterations(int ciDefault) {
    bool ok = false;
    // BILLPRINT_KILL_ITERATIONS overrides the count only when it is a positive integer; if it is
    // unset, zero, negative or not a number, ciDefault is used.
    const int n = qEnvironmentVariableIntValue("BILLPRINT_KILL_ITERATIONS", &ok);
    return ok && n > 0 ? n : ciDefault;
}

}  // namespace

class TestRobustness : public QObject {
    Q_OBJECT
private slots:
    // A receipt the saving code reported committed is there after a kill,
    // with every column, and the file stays sound.
    void killedWhileSavingLosesNothing() {
        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        const QString file = fx.path() + QStringLiteral("Data/EPData.ini");
        auto* rng = QRandomGenerator::global();
        // Each run kills one child save loop; there are 12 runs unless the environment gives
        // another count.
        const int runs = iterations(12);
        int reported = 0;
        for (int run = 0; run < runs; ++run) {
            QProcess child;
            // The child saves receipts in a loop and prints "billId i" after each commit. The tag
            // r<run> keeps every run's 票据编号 distinct in the shared database.
            child.start(QStringLiteral(SAVE_CHILD_EXE), {file, QStringLiteral("r%1").arg(run)});
            QVERIFY(child.waitForStarted());
            // The kill comes at a random moment 40 to 299 ms after start, while saves are under
            // way.
            QThread::msleep(40 + rng->bounded(260));
            ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
            child.waitForFinished();
            // Only lines the child flushed before the kill are read. Each one is a save reported
            // as committed, so each must be found in the database.
            const QStringList lines =
                QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // The database must pass SQLite's integrity check after every kill, before any row is
            // looked at.
            QCOMPARE(integrity(file), QStringLiteral("ok"));
            store::Database db;
            QVERIFY(db.open(file));
            for (const QString& line : lines) {
                const QStringList p = line.split(QLatin1Char(' '));
                QCOMPARE(p.size(), 2);
                const int i = p[1].toInt();
                QSqlQuery q(db.db());
                q.prepare(QStringLiteral("SELECT 票据编号, 顾客名称, 合计金额, 备注 FROM DataCheckReceipt WHERE 流水号 = ?"));
                // The first field is the bill id the save returned, which is the 流水号 to look up.
                q.addBindValue(p[0].toInt());
                QVERIFY(q.exec());
                QVERIFY2(q.next(), qPrintable(QStringLiteral("saved receipt %1 lost after kill").arg(line)));
                // Every column must match what the child wrote for i: for example, i = 57 gives
                // 客户57, 71.25 and a 备注 of 200 + 57 % 50 = 207 characters.
                QCOMPARE(q.value(0).toString(), QStringLiteral("r%1-%2").arg(run).arg(i));
                QCOMPARE(q.value(1).toString(), QStringLiteral("客户%1").arg(i));
                QCOMPARE(q.value(2).toString(), QString::number(i * 1.25, 'f', 2));
                QCOMPARE(q.value(3).toString(), QString(200 + i % 50, QChar(u'备')));
            }
            reported += lines.size();
        }
        // Fails when every kill came before the first save, since the loop above would then have
        // checked nothing.
        QVERIFY2(reported > 0, "the child never saved: the test saw nothing");
    }

    // A killed init or export leaves its target complete or absent.
    void killedCommandsLeaveCompleteOrNothing() {
        auto* rng = QRandomGenerator::global();
        const int runs = iterations(6);
        testsupport::DataFolderFixture fx;
        for (int run = 0; run < runs; ++run) {
            QTemporaryDir dir;
            const QString data = dir.path() + QStringLiteral("/d");
            const QString xlsx = dir.path() + QStringLiteral("/out.xlsx");
            // init builds a new data folder in d, and export writes CKPersonalInfoTable from the
            // fixture's folder to out.xlsx. Each is killed 0 to 119 ms after start.
            for (const QStringList& args :
                 {QStringList{QStringLiteral("init"), QStringLiteral("--data-dir"), data},
                  QStringList{QStringLiteral("export"), QStringLiteral("CKPersonalInfoTable"), xlsx,
                              QStringLiteral("--data-dir"), fx.path()}}) {
                QProcess p;
                p.start(QStringLiteral(BILLPRINT_EXE), args);
                QVERIFY(p.waitForStarted());
                QThread::msleep(rng->bounded(120));
                ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
                p.waitForFinished();
            }
            const QString db = data + QStringLiteral("/Data/EPData.ini");
            // The killed init may have left no database yet, but any database it did leave must
            // already be sound.
            if (QFile::exists(db)) QCOMPARE(integrity(db), QStringLiteral("ok"));
            // After a killed init, the next one finishes the folder.
            const Run again = runProgram({QStringLiteral("init"), QStringLiteral("--data-dir"), data});
            QVERIFY2(again.code == 0, qPrintable(again.err));
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            // The xlsx may be absent. If it is present it must be a whole zip: it starts with the
            // PK signature and holds the end-of-central-directory record, which is the last 22
            // bytes when the archive has no comment.
            if (QFile::exists(xlsx)) {
                QFile f(xlsx);
                QVERIFY(f.open(QIODevice::ReadOnly));
                const QByteArray all = f.readAll();
                QVERIFY(all.startsWith("PK"));
                // A complete zip ends with its central directory record.
                QVERIFY(all.right(22).startsWith(QByteArray("PK\x05\x06", 4)) || all.contains(QByteArray("PK\x05\x06", 4)));
            }
        }
    }

    // A killed spreadsheet import keeps whole rows or none: every stored
    // contact has the mobile and address of its own line.
    void killedImportKeepsWholeRows() {
        auto* rng = QRandomGenerator::global();
        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        QTemporaryDir dir;
        const QString csv = dir.path() + QStringLiteral("/k.csv");
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray text = QStringLiteral("收件人,手机,地址\n").toUtf8();
            // 30000 lines. Line i holds 客户i, a mobile of 138 followed by i padded to eight digits,
            // and 幸福路i号; for example, i = 42 gives 13800000042 and 幸福路42号.
            for (int i = 0; i < 30000; ++i)
                text += QStringLiteral("客户%1,138%2,幸福路%1号\n").arg(i).arg(i, 8, 10, QLatin1Char('0')).toUtf8();
            QVERIFY(f.write(text) == text.size());
        }
        {
            // Large enough for several commits.
            QFile ini(fx.path() + QStringLiteral("Config.ini"));
            QVERIFY(ini.open(QIODevice::Append));
            ini.write("\n[Import]\nMaxRows=100000\n");
        }
        // Every run imports the same file into this one database, so the rows checked after a run
        // include those kept from earlier runs.
        const QString db = fx.path() + QStringLiteral("Data/EPData.ini");
        int stored = 0;
        for (int run = 0, runs = iterations(4); run < runs; ++run) {
            QProcess p;
            p.start(QStringLiteral(BILLPRINT_EXE), {QStringLiteral("import"), csv, QStringLiteral("--into"),
                                                    QStringLiteral("addressbook"), QStringLiteral("--no-repeat-check"),
                                                    QStringLiteral("--data-dir"), fx.path()});
            QVERIFY(p.waitForStarted());
            // Even runs kill 50 to 649 ms after start, often before any commit. Odd runs first
            // wait until imported rows are visible (up to 20 s, or until the process ends) and
            // then kill within 300 ms, in the middle of the import.
            if (run % 2 == 0) {
                QThread::msleep(50 + rng->bounded(600));
            } else {  // once the first rows are committed, mid-run
                QElapsedTimer t;
                t.start();
                while (countImported(db) == 0 && t.elapsed() < 20000 && p.state() == QProcess::Running)
                    QThread::msleep(20);
                QThread::msleep(rng->bounded(300));
            }
            ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
            p.waitForFinished();
            // Each killed import must leave a database that passes the integrity check.
            QCOMPARE(integrity(db), QStringLiteral("ok"));
            store::Database d;
            QVERIFY(d.open(db));
            QSqlQuery q(d.db());
            QVERIFY(q.exec(QStringLiteral("SELECT 联系人, 手机, 地址 FROM CKPersonalInfoTable WHERE 联系人 LIKE '客户%'")));
            while (q.next()) {
                // mid(2) drops the two characters of 客户 to get the line number. The stored mobile
                // and address must be those of that same line, so no row mixes fields from two
                // lines.
                const int i = q.value(0).toString().mid(2).toInt();
                QCOMPARE(q.value(1).toString(), QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0')));
                QCOMPARE(q.value(2).toString(), QStringLiteral("幸福路%1号").arg(i));
                ++stored;
            }
        }
        // Fails when no import reached a commit, since the check above would then have seen no
        // rows.
        QVERIFY2(stored > 0, "no import got as far as a commit: the test saw nothing");
    }

    // A killed template import leaves the template as it was or wholly new:
    // all its items and a picture that is there.
    void killedTemplateImportLeavesOldOrNew() {
        auto* rng = QRandomGenerator::global();
        testsupport::DataFolderFixture source;
        QTemporaryDir dir;
        const QString qpk = dir.path() + QStringLiteral("/t.qpk");
        // Template 1 of a shipped folder is exported once to a package. Its TypeName and item
        // count are read from the same source and become what every import must leave.
        Run r = runProgram({QStringLiteral("templates"), QStringLiteral("export"), qpk, QStringLiteral("1"),
                            QStringLiteral("--data-dir"), source.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        store::Database src;
        QVERIFY(src.open(source.path() + QStringLiteral("Data/EPData.ini")));
        QSqlQuery s(src.db());
        QVERIFY(s.exec(QStringLiteral("SELECT TypeName, (SELECT count(*) FROM CKControl c WHERE c.CheckTypeID = t.CheckTypeID) "
                                      "FROM CKTypeTable t WHERE CheckTypeID = 1")) &&
                s.next());
        const QString name = s.value(0).toString();
        const int items = s.value(1).toInt();
        for (int run = 0, runs = iterations(4); run < runs; ++run) {
            // A fresh data folder for each run, so each run starts from the shipped template.
            testsupport::DataFolderFixture fx;
            const QString db = fx.path() + QStringLiteral("Data/EPData.ini");
            // Reads the template's ImgFile by name; returns empty when the database or the row is
            // missing.
            auto imgFile = [&] {
                store::Database d;
                if (!d.open(db)) return QString();
                QSqlQuery q(d.db());
                q.prepare(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE TypeName = ?"));
                q.addBindValue(name);
                return q.exec() && q.next() ? q.value(0).toString() : QString();
            };
            for (int again = 0; again < 2; ++again) {  // first over the shipped one, then over its own import
                const QString before = imgFile();
                QProcess p;
                p.start(QStringLiteral(BILLPRINT_EXE),
                        {QStringLiteral("templates"), QStringLiteral("import"), qpk, QStringLiteral("--data-dir"), fx.path()});
                QVERIFY(p.waitForStarted());
                // Killed 0 to 399 ms after start.
                QThread::msleep(rng->bounded(400));
                ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
                p.waitForFinished();
                QCOMPARE(integrity(db), QStringLiteral("ok"));
                store::Database d;
                QVERIFY(d.open(db));
                QSqlQuery q(d.db());
                QVERIFY(q.prepare(QStringLiteral("SELECT ImgFile, (SELECT count(*) FROM CKControl c WHERE c.CheckTypeID = t.CheckTypeID) "
                                                 "FROM CKTypeTable t WHERE TypeName = ?")));
                q.addBindValue(name);
                QVERIFY(q.exec() && q.next());
                // Old or new, the template has the same item count as the source, so any other
                // count means a partial import was left.
                QCOMPARE(q.value(1).toInt(), items);
                const QString pic = q.value(0).toString();
                // A picture name that changed belongs to the new template and must load as an
                // image from Image/; an empty or unchanged name is not checked.
                if (!pic.isEmpty() && pic != before)
                    QVERIFY2(!QImage(fx.path() + QStringLiteral("Image/") + pic).isNull(),
                             qPrintable(QStringLiteral("picture %1 missing after a killed import").arg(pic)));
            }
        }
    }

    // A start killed right after taking the folder's lock leaves it empty;
    // the next start must not be kept out by it.
    void emptyLockLeftByAKilledStart() {
        testsupport::DataFolderFixture fx;
        const QString lock = fx.path() + QStringLiteral("Data/.prepare.lock");
        {
            QFile f(lock);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // An empty lock file dated 10 s back, like one left by a start killed right after
            // taking it.
            QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
        }
        QElapsedTimer t;
        t.start();
        const Run r = runProgram({QStringLiteral("init"), QStringLiteral("--data-dir"), fx.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // init must succeed well within 20 s instead of waiting on the stale lock.
        QVERIFY(t.elapsed() < 20000);
    }

    // A folder made by the headless init has no form pictures yet; exporting
    // its templates right away must still carry them.
    void packageExportRightAfterHeadlessInit() {
        QTemporaryDir dir;
        const QString data = dir.path() + QStringLiteral("/d");
        QCOMPARE(runProgram({QStringLiteral("init"), QStringLiteral("--data-dir"), data}).code, 0);
        const QString qpk = dir.path() + QStringLiteral("/two.qpk");
        // Exports templates 1 and 3 from the freshly initialised folder.
        const Run r = runProgram({QStringLiteral("templates"), QStringLiteral("export"), qpk, QStringLiteral("1"),
                                  QStringLiteral("3"), QStringLiteral("--data-dir"), data});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        // A package over 10000 bytes is taken as evidence that the form pictures went in.
        QVERIFY(QFileInfo(qpk).size() > 10000);
    }

    // Rows are added to three tables and backed up, then rows are deleted from two tables. restore
    // must bring every table back to the dump taken before the backup, and must keep the database
    // it replaced under Data/backup.
    void backupAndRestoreRoundTrip() {
        testsupport::DataFolderFixture fx;
        const QString file = fx.path() + QStringLiteral("Data/EPData.ini");
        {
            store::Database db;
            QVERIFY(db.open(file));
            QSqlQuery q(db.db());
            QVERIFY(q.exec(QStringLiteral("INSERT INTO DataCheckReceipt (票据编号, 顾客名称) VALUES ('001', '甲')")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO CKPersonalInfoTable (全称) VALUES ('乙公司')")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO UserTable (UserName, Passwd, RoleName) VALUES ('li', '', '管理员')")));
        }
        const QString before = dumpTables(file);
        const QString copy = fx.path() + QStringLiteral("copy.ini");
        QCOMPARE(runCli({QStringLiteral("backup"), QStringLiteral("--to"), copy, QStringLiteral("--data-dir"), fx.path()}).code, 0);
        {
            store::Database db;
            QVERIFY(db.open(file));
            QSqlQuery q(db.db());
            QVERIFY(q.exec(QStringLiteral("DELETE FROM DataCheckReceipt")));
            QVERIFY(q.exec(QStringLiteral("DELETE FROM CKTypeTable")));
        }
        // Confirms the deletes took effect, so the final comparison really tests the restore.
        QVERIFY(dumpTables(file) != before);
        const Run r = runCli({QStringLiteral("restore"), copy, QStringLiteral("--data-dir"), fx.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(dumpTables(file), before);
        // The database before the restore was kept.
        const QStringList kept = QDir(fx.path() + QStringLiteral("Data/backup")).entryList({QStringLiteral("EPData-before-restore-*.ini")});
        QCOMPARE(kept.size(), 1);
        QVERIFY(dumpTables(fx.path() + QStringLiteral("Data/backup/") + kept[0]) != before);
    }

    void restoreRefusesWhatIsNoDatabase_data() {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("says");
        // Each row names a file under BAD_FILES_DIR and a fragment its refusal message must
        // contain.
        QTest::newRow("empty") << "zero.ini" << "空";
        QTest::newRow("garbage") << "garbage.ini" << "不是";
        QTest::newRow("truncated") << "truncated.ini" << "不是有效";
        QTest::newRow("other program's database") << "not_billprint.ini" << "缺少数据表";
    }
    void restoreRefusesWhatIsNoDatabase() {
        QFETCH(QString, bad);
        QFETCH(QString, says);
        testsupport::DataFolderFixture fx;
        // The whole data folder is hashed first; a refused restore must exit 1 and change no file.
        const auto before = folderHashes(fx.path());
        const Run r = runCli({QStringLiteral("restore"), QStringLiteral(BAD_FILES_DIR "/") + bad,
                              QStringLiteral("--data-dir"), fx.path()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(says), qPrintable(r.err));
        const QStringList changed = changedFiles(before, folderHashes(fx.path()));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char(' '))));
    }

    void dailyBackupKeepsTheLastFourteen() {
        testsupport::DataFolderFixture fx;
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        const QDate start(2026, 11, 1);
        QString made;
        // Twenty backups on consecutive days with 14 to keep; the last one made is named for the
        // twentieth day.
        for (int d = 0; d < 20; ++d) QVERIFY(store::dailyBackup(db, fx.path(), start.addDays(d), 14, &made));
        QVERIFY(made.endsWith(QStringLiteral("EPData-20261120.ini")));
        // A second start on the same day writes nothing.
        QVERIFY(store::dailyBackup(db, fx.path(), start.addDays(19), 14, &made));
        QVERIFY(made.isEmpty());
        // Only the newest 14 remain, so the oldest by name belongs to the seventh day (20 − 14 +
        // 1).
        const QStringList kept = QDir(fx.path() + QStringLiteral("Data/backup")).entryList(QDir::Files, QDir::Name);
        QCOMPARE(kept.size(), 14);
        QCOMPARE(kept.first(), QStringLiteral("EPData-20261107.ini"));
        // The newest kept backup must still be recognised as a billprint database.
        QVERIFY(store::isBillprintDatabase(fx.path() + QStringLiteral("Data/backup/") + kept.last()));
    }

    // Broken files in the data folder: a clear message, and the folder as it
    // was (the layout caches of Temp/ are caches and may be rebuilt).
    void brokenFilesInTheDataFolder_data() {
        QTest::addColumn<QString>("bad");
        QTest::addColumn<QString>("placedAt");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("says");
        // placedAt "import:" or "package:": the bad file is handed to that
        // command and must leave the data folder as it was.
        QTest::newRow("zero-byte database") << "zero.ini" << "Data/EPData.ini" << 1 << "空";
        QTest::newRow("garbage database") << "garbage.ini" << "Data/EPData.ini" << 1 << "EPData.ini";
        QTest::newRow("truncated database") << "truncated.ini" << "Data/EPData.ini" << 1 << "EPData.ini";
        // Code 0 rows: the program must still run despite the broken file, with no particular
        // message required.
        QTest::newRow("binary Config.ini") << "config_binary.ini" << "Config.ini" << 0 << "";
        QTest::newRow("garbage layout cache") << "layout_garbage.ini" << "Temp/CheckIni/1.ini" << 0 << "";
        QTest::newRow("form picture that is no picture") << "picture_garbage.jpg" << "Image/kdd4.jpg" << 0 << "";
        // Spreadsheet paths starting with ../ lie one folder above BAD_FILES_DIR, and zero.ini and
        // garbage.ini are also fed in as spreadsheets. Each must exit 1 with some message.
        for (const char* sheet : {"../hostile_bomb.xlsx", "../hostile_encrypted.xlsx", "../hostile_truncated.xlsx",
                                  "../hostile_xxe.xlsx", "../hostile_html.xls", "../hostile_fat_loop.xls",
                                  "../hostile_sector_range.xls", "../hostile_truncated.xls", "../hostile_unknown.csv",
                                  "zero.ini", "garbage.ini"})
            QTest::newRow(qPrintable(QStringLiteral("spreadsheet ") + QFileInfo(QString::fromLatin1(sheet)).fileName()))
                << sheet << "import:" << 1 << "";
        // The same kinds of bad file, handed over as template packages, must be refused with
        // 数据包访问异常.
        for (const char* package : {"zero.ini", "garbage.ini", "truncated.ini", "not_billprint.ini", "picture_garbage.jpg"})
            QTest::newRow(qPrintable(QStringLiteral("package ") + QString::fromLatin1(package)))
                << package << "package:" << 1 << "数据包访问异常";
    }
    void brokenFilesInTheDataFolder() {
        QFETCH(QString, bad);
        QFETCH(QString, placedAt);
        QFETCH(int, code);
        QFETCH(QString, says);
        testsupport::DataFolderFixture fx;
        const QString file = QStringLiteral(BAD_FILES_DIR "/") + bad;
        // Rows whose placedAt ends in a colon hand the file to a command instead of placing it in
        // the folder.
        if (placedAt.endsWith(QLatin1Char(':'))) {
            // The import's own log and the last error it keeps are the
            // only files it may write.
            const auto before = folderHashes(fx.path(), {QStringLiteral("ImportLog.txt")});
            const QString rows = dumpTables(fx.path() + QStringLiteral("Data/EPData.ini"));
            // import: imports the file into the address book; package: runs templates import on
            // it.
            const Run r = placedAt == QLatin1String("import:")
                              ? runProgram({QStringLiteral("import"), file, QStringLiteral("--into"),
                                            QStringLiteral("addressbook"), QStringLiteral("--data-dir"), fx.path()})
                              : runProgram({QStringLiteral("templates"), QStringLiteral("import"), file,
                                            QStringLiteral("--data-dir"), fx.path()});
            QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
            QVERIFY2(!r.err.trimmed().isEmpty() && r.err.contains(says), qPrintable(r.err));
            // The database's rows must be unchanged even if the file's bytes were not.
            QCOMPARE(dumpTables(fx.path() + QStringLiteral("Data/EPData.ini")), rows);
            QStringList changed = changedFiles(before, folderHashes(fx.path(), {QStringLiteral("ImportLog.txt")}));
            // Changes to Config.ini are allowed in these runs.
            changed.removeAll(QStringLiteral("Config.ini"));
            changed.removeAll(QStringLiteral("Data/EPData.ini"));  // its log folded in; rows compared above
            QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char(' '))));
            return;
        }
        // The bad file replaces the real one at placedAt, with its folder created first; the
        // remove is needed because QFile::copy does not overwrite an existing file.
        const QString target = fx.path() + placedAt;
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::remove(target);
        QVERIFY(QFile::copy(file, target));
        // A database that opens may get its log folded in: compare its rows.
        // One that is refused must stay as it was, byte for byte.
        QStringList skip{QStringLiteral("Temp/")};
        if (code == 0) skip << QStringLiteral("Data/EPData.ini");
        const QString rows = code == 0 ? dumpTables(fx.path() + QStringLiteral("Data/EPData.ini")) : QString();
        const auto before = folderHashes(fx.path(), skip);
        // Runs the templates command over the folder that now holds the broken file.
        const Run r = runProgram({QStringLiteral("templates"), QStringLiteral("--data-dir"), fx.path()});
        QVERIFY2(r.code == code, qPrintable(QStringLiteral("exit %1: %2").arg(r.code).arg(r.err)));
        if (!says.isEmpty()) QVERIFY2(r.err.contains(says), qPrintable(r.err));
        const QStringList changed = changedFiles(before, folderHashes(fx.path(), skip));
        QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char(' '))));
        // For a database that opened, the rows must match even if its bytes changed.
        if (code == 0) QCOMPARE(dumpTables(fx.path() + QStringLiteral("Data/EPData.ini")), rows);
    }
};

QTEST_MAIN(TestRobustness)
#include "tst_robustness.moc"
