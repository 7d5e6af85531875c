#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/database.h"
#include "support/command_run.h"
#include "support/data_folder_fixture.h"

namespace {

using Run = testsupport::CommandRun;
Run runProgram(const QStringList& args, const QProcessEnvironment& env) {
    return testsupport::runProgram(QStringLiteral(BILLPRINT_EXE), args, env);
}
Run runCli(const QStringList& args) { return testsupport::runCommand(args); }



QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// One row in the receiver list, so that batch-print has a slip to print.
bool addReceiver(const QString& runPath) {
    store::Database db;
    if (!db.open(runPath + QStringLiteral("Data/EPData.ini"))) return false;
    QSqlQuery q(db.db());
    return q.exec(QStringLiteral("INSERT INTO ReceiverList(联系人, 手机, 地址) VALUES('Alice', '13800000001', 'Road 1')"));
}

mode_t modeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

// The command line as a program: which application each command starts.
class TestCli : public QObject {
    Q_OBJECT

private slots:
    // Commands that draw nothing start no GUI platform: with a platform
    // plugin that does not exist they still work (a GUI application would
    // abort), and no display is needed.
    void headlessCommandsNeedNoGuiPlatform() {
        QTemporaryDir dir;
        const QString data = dir.filePath(QStringLiteral("data"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none-such"));
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        const QString xlsx = dir.filePath(QStringLiteral("p.xlsx"));
        const struct {
            QStringList args;
            QString out;  // a piece of what it prints
        } cases[] = {
            {{"--version"}, "billprint "},
            {{"--help"}, "usage:"},
            {{"words", "12345.67"}, "壹万贰仟叁佰肆拾伍元陆角柒分"},
            {{"words", "--boxes", "9", "12.5"}, "壹贰伍零"},
            {{"init", "--data-dir", data}, "data folder ready"},
            {{"templates", "--data-dir", data}, "快递单"},
            {{"export", "Products", xlsx, "--data-dir", data}, "exported 0 rows"},
        };
        for (const auto& c : cases) {
            const Run r = runProgram(c.args, env);
            QVERIFY2(r.code == 0 && r.out.contains(c.out),
                     qPrintable(c.args.join(u' ') + QStringLiteral(" → ") + QString::number(r.code) + u' ' +
                                r.out + r.err));
        }
        QVERIFY(QFile::exists(xlsx));
        // Pictures need fonts: a headless start leaves them to the first start that renders.
        QVERIFY(QDir(data + QStringLiteral("/Image")).entryList(QDir::Files).isEmpty());

        // A rendering command does need the platform, so the same environment fails it.
        const Run print = runProgram({"print", "--template", "1", "--values", xlsx, "--pdf",
                                      dir.filePath(QStringLiteral("o.pdf")), "--data-dir", data},
                                     env);
        QVERIFY(print.code != 0);
    }

    // A display that does not answer: one line naming it and a non-zero
    // exit, for the windows and for a command that renders; no abort.
    void deadDisplayIsOneLine() {
        int n = 90;
        while (n < 200 && (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                           QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))))
            ++n;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":%1").arg(n));
        static testsupport::DataFolderFixture fx;
        QTemporaryDir dir;
        for (const QStringList& args :
             {QStringList{"--data-dir", fx.path()},
              QStringList{"preview", "--template", "3", "--png", dir.filePath("p.png"), "--data-dir", fx.path()}}) {
            const Run r = runProgram(args, env);
            QVERIFY2(r.code == 1, qPrintable(QString::number(r.code) + u' ' + r.err));
            QCOMPARE(r.err.count(u'\n'), 1);
            QVERIFY2(r.err.startsWith(QStringLiteral("billprint: cannot open the display :%1 (DISPLAY)").arg(n)),
                     qPrintable(r.err));
        }
    }

    // What stands at the name given to a command that writes a file belongs
    // to the user: only a regular file the user may write is replaced, and
    // it keeps its mode; anything else is refused with the file and the cause.
    void fileTargets_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("cause");  // empty: written
        for (const char* command : {"export", "print", "batch-print", "templates", "backup"}) {
            auto row = [&](const char* name, const char* target, const char* cause) {
                QTest::addRow("%s %s", command, name) << QString::fromLatin1(command) << QString::fromUtf8(target)
                                                     << QString::fromUtf8(cause);
            };
            row("pipe", "pipe", "命名管道");
            row("device node", "DEVICE", "设备文件");
            row("read-only file", "readonly", "只读");
            row("folder", "folder", "文件夹");
            row("missing folder", "missing/out", "文件夹不存在");
            row("long name", "LONG", "文件名太长");
            row("regular file", "regular", "");
            row("symlink to a regular file", "link", "");
        }
    }
    void fileTargets() {
        QFETCH(QString, command);
        QFETCH(QString, target);
        QFETCH(QString, cause);
        static testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        static const bool listed = addReceiver(fx.path());
        QVERIFY(listed);
        QTemporaryDir dir;
        const QString d = dir.path() + u'/';
        // A package must be named .qpk: every name here is, for that command.
        const QString ext = command == "templates" ? QStringLiteral(".qpk") : QString();
        QCOMPARE(::mkfifo(QFile::encodeName(d + "pipe" + ext).constData(), 0644), 0);
        QVERIFY(writeFile(d + "readonly" + ext, "keep"));
        QVERIFY(QFile::setPermissions(d + "readonly" + ext, QFile::ReadOwner | QFile::ReadGroup));
        QVERIFY(QDir().mkpath(d + "folder" + ext));
        QVERIFY(writeFile(d + "regular" + ext, "old"));
        QCOMPARE(::chmod(QFile::encodeName(d + "regular" + ext).constData(), 0640), 0);
        QVERIFY(QFile::link(d + "regular" + ext, d + "link" + ext));
        QVERIFY(QFile::link("/dev/null", d + "null" + ext));
        QVERIFY(writeFile(d + "values.json", R"({"zdSKR": "x"})"));
        const QString path = target == "LONG"     ? d + QString(250, u'a') + ext
                             : target == "DEVICE" ? (ext.isEmpty() ? QStringLiteral("/dev/null") : d + "null" + ext)
                                                  : d + target + ext;

        const QStringList data{"--data-dir", fx.path()};
        const Run r = command == "export" ? runCli(QStringList{"export", "Products", path} + data)
                      : command == "print"
                          ? runCli(QStringList{"print", "--template", "3", "--values", d + "values.json", "--pdf", path} + data)
                      : command == "batch-print" ? runCli(QStringList{"batch-print", "--pdf", path} + data)
                      : command == "templates"   ? runCli(QStringList{"templates", "export", path, "3"} + data)
                                                 : runCli(QStringList{"backup", "--to", path} + data);
        if (cause.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QByteArray head = command == "export"                           ? "PK"
                                    : command == "print" || command == "batch-print" ? "%PDF"
                                                                                   : "SQLite format 3";
            QVERIFY(readAll(d + "regular" + ext).startsWith(head));
            QCOMPARE(modeOf(d + "regular" + ext) & 07777, mode_t(0640));
            QVERIFY(QFileInfo(d + "link" + ext).isSymLink());
        } else {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(cause) && r.err.contains(QFileInfo(path).fileName()), qPrintable(r.err));
            QVERIFY(S_ISFIFO(modeOf(d + "pipe" + ext)));
            QCOMPARE(readAll(d + "readonly" + ext), QByteArray("keep"));
            QCOMPARE(modeOf(d + "readonly" + ext) & 0777, mode_t(0440));
            QVERIFY(S_ISCHR(modeOf("/dev/null")));
        }
        // No partial file of ours is left behind either way.
        QCOMPARE(QDir(d).entryList({".*part", "*.pdf.*", "*.part*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // A full disk: the old file stays, and the message names the file and
    // says the disk is full (needs a small file system of its own: root).
    void fullDiskKeepsOldFile() {
        QTemporaryDir dir;
        const QString d = dir.path() + u'/';
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=400k", "tmpfs", d}) != 0)
            QSKIP("cannot mount a small file system here");
        struct Unmount {
            QString d;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), {d}); }
        } unmount{d};
        static testsupport::DataFolderFixture fx;
        QVERIFY(addReceiver(fx.path()));
        const QStringList outputs{"out.pdf", "out.xlsx", "list.pdf", "out.qpk", "out.ini"};
        for (const QString& o : outputs) QVERIFY(writeFile(d + o, "old"));
        QVERIFY(writeFile(dir.path() + "-values.json", R"({"zdSKR": "x"})"));
        // Leaves room for some of what each command writes, never all.
        auto fill = [&](qint64 room) {
            QFile::remove(d + "fill");
            QFile f(d + "fill");
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(400 * 1024 - 5 * 4096 - room, 'x'));
        };
        const struct {
            QStringList args;
            qint64 room;
        } cases[] = {
            {{"print", "--template", "3", "--values", dir.path() + "-values.json", "--pdf", d + "out.pdf"}, 0},
            {{"export", "CKPersonalInfoTable", d + "out.xlsx"}, 0},
            {{"batch-print", "--pdf", d + "list.pdf"}, 0},
            // Room for the skeleton and a few templates: a package that
            // holds only those must not take the old one's place.
            {{"templates", "export", d + "out.qpk", "1", "2", "3", "4", "5", "6", "7"}, 300 * 1024},
            {{"backup", "--to", d + "out.ini"}, 100 * 1024},
        };
        for (const auto& c : cases) {
            fill(c.room);
            const Run r = runCli(c.args + QStringList{"--data-dir", fx.path()});
            QVERIFY2(r.code == 1, qPrintable(c.args.join(u' ') + u'\n' + r.out + r.err));
            const QString output = *std::find_if(c.args.begin(), c.args.end(),
                                                 [&](const QString& a) { return a.startsWith(d); });
            QVERIFY2(r.err.contains(QStringLiteral("磁盘已满")) && r.err.contains(QFileInfo(output).fileName()),
                     qPrintable(r.err));
        }
        for (const QString& o : outputs) QCOMPARE(readAll(d + o), QByteArray("old"));
        QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden).size(), outputs.size() + 1);
        QFile::remove(dir.path() + "-values.json");
        // Nothing holds room on the full disk once the commands have failed.
        for (const QFileInfo& f : QDir("/proc/self/fd").entryInfoList(QDir::System | QDir::Files))
            QVERIFY2(!f.symLinkTarget().startsWith(d), qPrintable(f.symLinkTarget()));
    }

    // A killed export leaves its hidden partial file; the next export into
    // that folder removes ours once they are a day old, and nothing else.
    void staleExportPartsGo() {
        testsupport::DataFolderFixture fx;
        QTemporaryDir dir;
        const QString d = dir.path() + u'/';
        const QStringList names{".list-a1B2c3.part", ".list-Zz9Yy8.part", ".notes.part", "list-a1B2c3.part"};
        for (const QString& n : names) QVERIFY(writeFile(d + n, "x"));
        const QDateTime old = QDateTime::currentDateTime().addDays(-2);
        for (const QString& n : {names[0], names[2], names[3]}) {
            QFile f(d + n);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(old, QFileDevice::FileModificationTime));
        }
        QCOMPARE(runCli({"export", "Products", d + "out.xlsx", "--data-dir", fx.path()}).code, 0);
        QCOMPARE(QDir(d).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{".list-Zz9Yy8.part", ".notes.part", "list-a1B2c3.part", "out.xlsx"}));
    }

    // Preparing a data folder never replaces a picture the user put there,
    // refuses an empty database file and leaves it as it is, and two first
    // starts at once both succeed.
    void dataFolderSafety() {
        QTemporaryDir dir;
        const QString d = dir.path() + u'/';
        QVERIFY(QDir().mkpath(d + "Image"));
        QImage scan(40, 30, QImage::Format_RGB32);
        scan.fill(Qt::red);
        QVERIFY(scan.save(d + "Image/kdd4.jpg", "JPG"));
        QVERIFY(scan.save(d + "Image/sys_bg.jpg", "JPG"));
        const QByteArray before = readAll(d + "Image/kdd4.jpg");
        QString why;
        QVERIFY2(shell::prepareDataFolder(d, &why), qPrintable(why));
        QCOMPARE(readAll(d + "Image/kdd4.jpg"), before);
        QCOMPARE(QImage(d + "Image/sys_bg.jpg").size(), QSize(40, 30));
        QVERIFY(QImage(d + "Image/kdd3.jpg").width() > 100);  // the missing ones are drawn
        QCOMPARE(QDir(d + "Image").entryList({".*"}, QDir::Files | QDir::Hidden), QStringList());

        // An empty database: refused, said so, untouched.
        QVERIFY(QFile::resize(d + "Data/EPData.ini", 0));
        QFile::remove(d + "Data/EPData.ini-wal");
        QFile::remove(d + "Data/EPData.ini-shm");
        const Run r = runCli({"templates", "--data-dir", d});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("空")) && r.err.contains("EPData.ini"), qPrintable(r.err));
        QCOMPARE(QFileInfo(d + "Data/EPData.ini").size(), 0);

        // Two first starts at once, a few times over.
        for (int trial = 0; trial < 4; ++trial) {
            const QString fresh = d + QStringLiteral("twice%1").arg(trial);
            QProcess a, b;
            for (QProcess* p : {&a, &b}) p->start(QStringLiteral(BILLPRINT_EXE), {"init", "--data-dir", fresh});
            for (QProcess* p : {&a, &b}) {
                QVERIFY(p->waitForFinished(60000));
                QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
            }
            store::Database db;
            QVERIFY2(db.open(fresh + "/Data/EPData.ini", &why), qPrintable(why));
        }
    }

    // Every command is declared with the application it needs.
    void commandTable() {
        using shell::CommandApp;
        QCOMPARE(shell::commandAppFor({}), std::nullopt);
        QCOMPARE(shell::commandAppFor({"--data-dir", "/tmp/x"}), std::nullopt);
        QCOMPARE(shell::commandAppFor({"print", "--pdf", "x.pdf"}), CommandApp::Renders);
        QCOMPARE(shell::commandAppFor({"words", "1"}), CommandApp::Headless);
        QCOMPARE(shell::commandAppFor({"no-such-command"}), CommandApp::Headless);
        // An empty data folder is refused before anything starts, also for the windows.
        QCOMPARE(shell::commandAppFor({"--data-dir="}), CommandApp::Headless);
        for (const QStringList& args : {QStringList{"--data-dir="}, QStringList{"templates", "--data-dir="},
                                        QStringList{"init", "--data-dir", ""}, QStringList{"--data-dir"}}) {
            const Run r = runCli(args);
            QVERIFY2(r.code == 2 && r.err.contains("--data-dir needs a folder"), qPrintable(args.join(u' ')));
        }
    }
};

QTEST_MAIN(TestCli)
#include "tst_cli.moc"
