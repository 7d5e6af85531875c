/*
 * Tests MainWindowCore, the main window's logic without widgets, and the command line's init
 * failures. Before each test, init opens the fixture's database, wraps it with the folder in a
 * Settings, and builds a core on both that reports to a recording sink. cleanup tears these down
 * in reverse order, the core first since it is built on the other two. The cache tests seed
 * template, control and picture rows and check what resetCaches keeps. The last test closes the
 * test's own connection and runs "init" through runCommandLine on folders it cannot use.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "platform/message_sink.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "shell/main_window_core.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"

using shell::MainWindowCore;

namespace {

// SHA-1 of the file's bytes, or empty when it cannot be read; used to prove that a failing init
// leaves the file unchanged.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

// Writes three bytes; only the file name matters to the picture cleanup. A failed QVERIFY here
// returns from touch only, but the failure is still recorded.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("jpg");
}

// Runs one statement and prints it when it fails. The result is whether the query is active, which
// holds after a successful exec.
bool run(store::Database& db, const QString& sql) {
    QSqlQuery q(db.db());
    if (!q.exec(sql)) qWarning("%s", qPrintable(sql));
    return q.isActive();
}

// First column of every row as strings; a failing query simply gives an empty list.
QStringList column(store::Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db.db());
    q.exec(sql);
    while (q.next()) out << q.value(0).toString();
    return out;
}

// code stays -1 when runCommandLine returns no exit code.
struct Cli {
    int code = -1;
    QString out;
    QString err;
};

// Captures both streams into strings. They are flushed before return, because QTextStream buffers
// its writes.
Cli runCli(const QStringList& args) {
    Cli r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = shell::runCommandLine(args, out, err).value_or(-1);
    out.flush();
    err.flush();
    return r;
}

}  // namespace

// The main window's logic without its widgets, and the start-up failures
// of the command line.
class TestShellCore : public QObject {
    Q_OBJECT

    testsupport::DataFolderFixture* fx_ = nullptr;
    // Opened afresh in each init on the fixture's EPData.ini and closed in cleanup.
    store::Database db_;
    std::unique_ptr<store::Settings> settings_;
    platform::RecordingMessageSink sink_;
    // Built on db_, *settings_ and sink_, so it is reset before them.
    std::unique_ptr<MainWindowCore> core_;

private slots:
    void init() {
        fx_ = new testsupport::DataFolderFixture;
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        QVERIFY(db_.open(fx_->path() + QStringLiteral("Data/EPData.ini")));
        settings_ = std::make_unique<store::Settings>(db_, fx_->path());
        sink_.clear();
        core_ = std::make_unique<MainWindowCore>(db_, *settings_, sink_);
    }
    void cleanup() {
        core_.reset();
        settings_.reset();
        db_.close();
        delete fx_;
    }

    void optionToggleWritesYesAndNo() {
        // Loads the stored options into the core's flags first; the pop-up option starts off.
        core_->LoadSysParam();
        QVERIFY(!core_->popPrinterSetup);
        // The second argument is the current state, and the opposite is stored: false writes "yes"
        // and sets the flag, true writes "no" and clears it.
        QVERIFY(core_->toggleOption(shell::options::PopPrinterSetup, false));
        QCOMPARE(settings_->getConfigByname(QStringLiteral("打印前弹出打印机设置")), QStringLiteral("yes"));
        QVERIFY(core_->popPrinterSetup);
        QVERIFY(core_->toggleOption(shell::options::PopPrinterSetup, true));
        QCOMPARE(settings_->getConfigByname(QStringLiteral("打印前弹出打印机设置")), QStringLiteral("no"));
        QVERIFY(!core_->popPrinterSetup);
        // "1" written by an older release also reads as on.
        QVERIFY(settings_->setConfigByname(QStringLiteral("启用默认出票人"), QStringLiteral("1")));
        // LoadSysParam both returns the options and updates the core's own fields.
        QVERIFY(core_->LoadSysParam().useDefaultDrawer);
        QVERIFY(core_->useDefaultDrawer);
        QVERIFY(sink_.messages.empty());
    }

    void texts_data() {
        QTest::addColumn<int>("screenHeight");
        QTest::addColumn<QString>("ready");
        // Panel text boundary: a height of 750 still counts as ready, 749 does not.
        QTest::newRow("750") << 750 << QStringLiteral("系统已就绪");
        QTest::newRow("749") << 749 << QStringLiteral("显示器分辨率太低");
    }
    void texts() {
        QFETCH(int, screenHeight);
        QFETCH(QString, ready);
        QCOMPARE(MainWindowCore::statusReadyText(screenHeight), ready);
        QVERIFY(MainWindowCore::clockText(QDateTime::currentDateTime()).startsWith(QStringLiteral(" 当前时间：")));
        QCOMPARE(core_->exitQuestion(), QStringLiteral("真的要退出【青岚票据打印】系统吗？"));
        // The product name in the exit question comes from Info/nm in the user INI, with 青岚 when
        // none is set.
        settings_->userIni().writeString(QStringLiteral("Info"), QStringLiteral("nm"), QStringLiteral("笺易"));
        QCOMPARE(core_->exitQuestion(), QStringLiteral("真的要退出【笺易票据打印】系统吗？"));
        QVERIFY(core_->caption().startsWith(QStringLiteral("青岚票据打印V") + MainWindowCore::versionText()));
        // The full version has four parts, hence three dots.
        QCOMPARE(MainWindowCore::fullVersionText().count(u'.'), 3);
        QVERIFY(MainWindowCore::archiveWarning(QStringLiteral("9.33")).contains(QStringLiteral("笺易V9.33\\，再运行")));
    }

    void vendorPages() {
        // No vendor site configured: nothing to open.
        QVERIFY(!core_->vendorPage(QStringLiteral("/help.asp?rail=kdd")).isValid());
        QVERIFY(!core_->browseTarget(QStringLiteral("https://example.org/")).isValid());
        settings_->userIni().writeString(QStringLiteral("Info"), QStringLiteral("VendorSite"),
                                         QStringLiteral("https://bills.example.com/"));
        // The product parameter ends with the short version text.
        const QString param = QStringLiteral("pname=QLJY_SJFP&ptype=H1&ver=") + MainWindowCore::versionText();
        QCOMPARE(core_->getProductInfoUrlParam(), param);
        // The site's trailing slash and the path's leading slash join into one slash. The
        // parameter follows the path's own "?" directly, or is added after "&" when a query is
        // already there, as in "/update/up.asp?a=1&pname=…".
        QCOMPARE(core_->vendorPage(QStringLiteral("/kdd/help/paperset.htm?")).toString(),
                 QStringLiteral("https://bills.example.com/kdd/help/paperset.htm?") + param);
        QCOMPARE(core_->vendorPage(QStringLiteral("/update/up.asp?a=1")).toString(),
                 QStringLiteral("https://bills.example.com/update/up.asp?a=1&") + param);
        // A page on the site is kept, with the apostrophe removed.
        QCOMPARE(core_->browseTarget(QStringLiteral("https://bills.example.com/it's.asp")).toString(),
                 QStringLiteral("https://bills.example.com/its.asp"));
        // Any other host, and any other scheme such as file, is sent instead to the site's help
        // page with help=errorurl and the product parameter.
        QCOMPARE(core_->browseTarget(QStringLiteral("https://elsewhere.example.net/")).toString(),
                 QStringLiteral("https://bills.example.com/help.asp?help=errorurl&") + param);
        QCOMPARE(core_->browseTarget(QStringLiteral("file:///etc/passwd")).toString(),
                 QStringLiteral("https://bills.example.com/help.asp?help=errorurl&") + param);
        // A site that is no web address is no site.
        settings_->userIni().writeString(QStringLiteral("Info"), QStringLiteral("VendorSite"), QStringLiteral("file:///tmp"));
        QCOMPARE(core_->vendorSite(), QString());
    }

    void cacheResetStatementsAndPictures() {
        // Only this test's templates and pictures.
        for (const char* t : {"CKTypeTable", "CKControl", "NameDict"})
            QVERIFY(run(db_, QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t))));
        QVERIFY(run(db_, QStringLiteral("DELETE FROM DMTable WHERE CheckTypeID <> 0")));
        QDir images(fx_->path() + QStringLiteral("Image/"));
        for (const QString& f : images.entryList(QDir::Files))
            if (!f.startsWith(QLatin1String("sys_"), Qt::CaseInsensitive)) images.remove(f);
        QVERIFY(run(db_, QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName) VALUES('快递单','ZDSKR')")));
        // Template 1 has a kind named in NameDict, template 2 has a kind that is not, and template
        // 3 has an empty kind. Control and DMTable rows are added for each, plus rows for 9, an ID
        // with no template.
        QVERIFY(run(db_, QStringLiteral(
                             "INSERT INTO CKTypeTable(CheckTypeID, TypeFirstName, TypeDescribe, ImgFile, IniFile) VALUES"
                             "(1,'快递单','顺丰','kdd_sf.JPG','1.ini'),"
                             "(2,'旧票据','甲','old.jpg','2.ini'),"
                             "(3,'','无类','Image\\\\NOKIND.jpg','3.ini')")));
        QVERIFY(run(db_, QStringLiteral("INSERT INTO CKControl(CheckTypeID, CtlName) VALUES"
                                        "(1,'ZDSKR'),(1,'ZDGONE'),(2,'ZDSKR'),(9,'ZDSKR')")));
        QVERIFY(run(db_, QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES"
                                        "('cfgA','1',1),('cfgA','1',2),('cfgA','1',9)")));
        const int common = column(db_, QStringLiteral("SELECT count(*) FROM DMTable WHERE CheckTypeID=0")).value(0).toInt();
        QVERIFY(common > 0);
        const QString img = fx_->path() + QStringLiteral("Image/");
        // Names differ in case from the table entries (kdd_sf.JPG, Image\\NOKIND.jpg), and sys_
        // appears in mixed case inside a name, to show those matches ignore case.
        for (const char* f : {"kdd_sf.jpg", "old.jpg", "nokind.jpg", "orphan.jpg", "dhd_default.jpg", "my_SyS_x.jpg",
                              "keep.png"})
            touch(img + QString::fromLatin1(f));

        const auto r = core_->resetCaches(img);
        QVERIFY(r.ok);
        QVERIFY(sink_.messages.empty());
        // Template 2 goes while 1 and 3 stay, and every remaining IniFile is emptied.
        QCOMPARE(column(db_, QStringLiteral("SELECT CheckTypeID FROM CKTypeTable ORDER BY 1")),
                 (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
        QCOMPARE(column(db_, QStringLiteral("SELECT DISTINCT IniFile FROM CKTypeTable")), QStringList{QString()});
        // Only 1ZDSKR survives: ZDGONE has no NameDict entry for its kind, and the rows for 2 and
        // 9 have no template left.
        QCOMPARE(column(db_, QStringLiteral("SELECT CheckTypeID || CtlName FROM CKControl")),
                 QStringList{QStringLiteral("1ZDSKR")});
        QCOMPARE(column(db_, QStringLiteral("SELECT CheckTypeID FROM DMTable WHERE DMName='cfgA'")),
                 QStringList{QStringLiteral("1")});
        // The shared CheckTypeID 0 rows are untouched; only cfgA for template 1 remains among the
        // others.
        QCOMPARE(column(db_, QStringLiteral("SELECT count(*) FROM DMTable WHERE CheckTypeID=0")).value(0).toInt(), common);

        // Pictures: old.jpg lost its template, orphan.jpg never had one.
        QCOMPARE(QDir(img).entryList(QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("Sys_boot.jpg"), QStringLiteral("dhd_default.jpg"),
                              QStringLiteral("kdd_sf.jpg"), QStringLiteral("keep.png"), QStringLiteral("my_SyS_x.jpg"),
                              QStringLiteral("nokind.jpg"), QStringLiteral("sys_bg.jpg")}));
        // Deleted pictures are reported in name order. Sys_boot.jpg and sys_bg.jpg come from the
        // fixture, dhd_default.jpg and the .png are left alone, and template names match whatever
        // their case or path prefix.
        QCOMPARE(r.deletedPictures, (QStringList{QStringLiteral("old.jpg"), QStringLiteral("orphan.jpg")}));
    }

    void cacheResetWithoutTemplateListKeepsPictures() {
        // Without the template list, the reset cannot know which pictures are unused.
        QVERIFY(run(db_, QStringLiteral("DROP TABLE CKTypeTable")));
        const QString img = fx_->path() + QStringLiteral("Image/");
        touch(img + QStringLiteral("orphan.jpg"));
        const auto r = core_->resetCaches(img);
        // It fails with one message naming the table; templatesRead is false and no picture is
        // deleted, not even the orphan.
        QVERIFY(!r.ok);
        QVERIFY(!r.templatesRead);
        QCOMPARE(sink_.messages.size(), size_t(1));
        QVERIFY2(sink_.last().startsWith(QStringLiteral("清除软件缓存失败！")), qPrintable(sink_.last()));
        QVERIFY(sink_.last().contains(QLatin1String("ckTypeTable"), Qt::CaseInsensitive));
        QVERIFY(QFile::exists(img + QStringLiteral("orphan.jpg")));
        QVERIFY(r.deletedPictures.isEmpty());
    }

    void picturesToDelete_data() {
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QStringList>("imgFiles");
        QTest::addColumn<QStringList>("deleted");
        const QStringList pics{QStringLiteral("a.jpg"), QStringLiteral("SYS_logo.jpg"), QStringLiteral("b.JPG"),
                               QStringLiteral("dhd_default.jpg")};
        // With no templates, the sys_ picture and dhd_default.jpg stay. a.jpg and b.JPG go, the
        // latter despite its upper-case extension.
        QTest::newRow("no templates") << pics << QStringList{}
                                      << QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.JPG")};
        // A template entry naming Image\\A.jpg keeps a.jpg, since the match ignores case and path;
        // an empty entry keeps nothing.
        QTest::newRow("named inside a path, other case")
            << pics << QStringList{QStringLiteral("Image\\A.jpg"), QString()} << QStringList{QStringLiteral("b.JPG")};
        // sys_ anywhere in the name, in any case, keeps a picture.
        QTest::newRow("sys in any case") << QStringList{QStringLiteral("my_sys_.jpg")} << QStringList{} << QStringList{};
    }
    void picturesToDelete() {
        QFETCH(QStringList, pictures);
        QFETCH(QStringList, imgFiles);
        QFETCH(QStringList, deleted);
        QCOMPARE(MainWindowCore::picturesToDelete(pictures, imgFiles), deleted);
    }

    void countTableAllRows() {
        // The fixture ships 13 currency rows, and an empty table counts 0 without a message.
        QCOMPARE(core_->CountTableAllRows(QStringLiteral("coins")), 13);
        QCOMPARE(core_->CountTableAllRows(QStringLiteral("ReceiverList")), 0);
        QVERIFY(sink_.messages.empty());
        // A name that is no table gives 0 and a message ending in the "no such table" text.
        QCOMPARE(core_->CountTableAllRows(QStringLiteral("coins; DROP TABLE coins")), 0);
        QCOMPARE(sink_.last(), QStringLiteral("计算表格总数失败:coins; DROP TABLE coins-没有这个表"));
        QVERIFY(run(db_, QStringLiteral("DROP TABLE Products")));
        // A dropped table also gives 0, with the database's reason after the table name.
        QCOMPARE(core_->CountTableAllRows(QStringLiteral("Products")), 0);
        QVERIFY2(sink_.last().startsWith(QStringLiteral("计算表格总数失败:Products-")), qPrintable(sink_.last()));
    }

    void setDefaultPrinter() {
        const QStringList printers{QStringLiteral("Office Laser"), QStringLiteral("EPSON LQ-630K")};
        // A blank name with no saved default gives no printer, and no default is set.
        QCOMPARE(core_->setDefaultPrinter(QStringLiteral(" "), printers), QString());
        QCOMPARE(core_->defaultPrinterName(), QString());
        QVERIFY(settings_->setConfigByname(QStringLiteral("DefaultPrinter"), QStringLiteral("epson lq-630k")));
        // The saved name matches an installed printer ignoring case, and the installed spelling is
        // returned.
        QCOMPARE(core_->setDefaultPrinter(QString(), printers), QStringLiteral("EPSON LQ-630K"));
        // An unknown name gives an empty result but keeps the previous default.
        QCOMPARE(core_->setDefaultPrinter(QStringLiteral("Gone"), printers), QString());
        QCOMPARE(core_->defaultPrinterName(), QStringLiteral("EPSON LQ-630K"));
        // With no printers installed, there is no result.
        QCOMPARE(core_->setDefaultPrinter(QString(), {}), QString());
    }

    void alertWithoutCaptionSaysNothing() {
        // An empty caption shows nothing and returns false, even though the third argument asks
        // for an answer.
        QVERIFY(!core_->alert(QStringLiteral("text"), QString(), true));
        QVERIFY(sink_.messages.empty());
        sink_.answers = {true};
        // With a caption, the question is recorded under it and the scripted answer is returned.
        QVERIFY(core_->alert(QStringLiteral("确定要重开软件吗?"), QStringLiteral("重启软件"), true));
        QCOMPARE(sink_.messages.back().caption, QStringLiteral("重启软件"));
    }

    // billprint init on folders it cannot use: non-zero, the reason, the
    // file as it was.
    void initReportsUnusableFolders() {
        const QString db = fx_->path() + QStringLiteral("Data/EPData.ini");
        // The test's own connection is closed first, so the holder's exclusive lock is the only
        // thing blocking init.
        core_.reset();
        settings_.reset();
        db_.close();
        {
            // Another program holds the database locked.
            QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
            holder.setDatabaseName(db);
            QVERIFY(holder.open());
            QSqlQuery q(holder);
            QVERIFY(q.exec(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")));
            // locking_mode=EXCLUSIVE with BEGIN EXCLUSIVE keeps the file locked against every
            // other connection until the rollback.
            QVERIFY2(q.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(q.lastError().text()));
            const QByteArray before = fileHash(db);
            // init fails with exit code 1, says "locked" on the error stream, and leaves the
            // file's bytes unchanged.
            const Cli r = runCli({QStringLiteral("init"), QStringLiteral("--data-dir"), fx_->path()});
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QLatin1String("locked")), qPrintable(r.err));
            QCOMPARE(fileHash(db), before);
            q.exec(QStringLiteral("ROLLBACK"));
            q.finish();
            holder.close();
        }
        // Removed only after the block ends: once holder has been destroyed, no QSqlDatabase
        // handle still uses the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("holder"));

        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Data"))));
        QFile f(dir.filePath(QStringLiteral("Data/EPData.ini")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a database at all\n");
        f.close();
        const QByteArray before = fileHash(f.fileName());
        // A file that is no database gives 1 and the invalid-database message, and is left as it
        // was.
        Cli r = runCli({QStringLiteral("init"), QStringLiteral("--data-dir"), dir.path()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("不是有效的数据库文件")), qPrintable(r.err));
        QCOMPARE(fileHash(f.fileName()), before);

        // A data folder that cannot be made (a file stands in its way).
        touch(dir.filePath(QStringLiteral("blocker")));
        // blocker is a file, so a folder cannot be made beneath it; init gives 1 and the
        // cannot-create-folder message.
        r = runCli({QStringLiteral("init"), QStringLiteral("--data-dir"), dir.filePath(QStringLiteral("blocker/x"))});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QStringLiteral("无法创建文件夹")), qPrintable(r.err));

        // A good folder stays as it is and init says so with 0.
        r = runCli({QStringLiteral("init"), QStringLiteral("--data-dir"), fx_->path()});
        QCOMPARE(r.code, 0);
    }
};

QTEST_MAIN(TestShellCore)
#include "tst_shell_core.moc"
