/*
 * Checks the upgrade that brings a database left by an older release up to the current schema and
 * version. OldData builds such a database in a temporary folder, with a settings object and a
 * recording message sink, and can optionally add the template database and a user synonym table.
 * Each test makes a new SchemaUpgrade over that shared state. It then runs the whole upgrade or
 * single building blocks, and afterwards reads the tables back and checks the messages that were
 * recorded. The version stored in configtable decides whether a second run does anything.
 */
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/schema_upgrade.h"
#include "store/settings.h"
#include "store/shipped_data.h"
#include "store/sqlite_file.h"

using store::SchemaUpgrade;

namespace {

// A database as an old release left it: tables without the columns, items
// and tables the upgrade brings, the option "version" of that release.
struct OldData {
    // Owns the folder that holds both database files, so they vanish with the fixture.
    QTemporaryDir dir;
    store::Database db;
    // Collects every message the upgrade reports, so tests can match the exact texts and their
    // order.
    platform::RecordingMessageSink sink;
    std::unique_ptr<store::Settings> settings;

    // Passing false for withTemplateDb leaves Template.a01 absent, so every template-database step
    // fails. Passing false for withUserSynonyms leaves MatchColumn absent, so the upgrade has to
    // create and seed it.
    explicit OldData(bool withTemplateDb = true, bool withUserSynonyms = true) {
        QDir().mkpath(dir.path() + "/Data");
        const QString file = dir.path() + "/Data/EPData.ini";
        const std::vector<store::TableDef> tables = {
            {"configtable", {{"cname", "TEXT"}, {"cvalue", "TEXT"}}, {}},
            {"CKTypeTable",
             {{"CheckTypeID", "INTEGER PRIMARY KEY"}, {"TypeName", "TEXT"}, {"TypeDescribe", "TEXT"},
              {"Visiable", "TEXT"}, {"IsDefault", "TEXT"}},
             {}},
            {"CKControl", {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"CheckTypeID", "INTEGER"}, {"CtlName", "TEXT"}}, {}},
            {"NameDict",
             {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"CheckTypeName", "TEXT"}, {"CtlName", "TEXT"},
              {"CtlLabel", "TEXT"}, {"PrintItem", "INTEGER"}, {"ShowOrd", "INTEGER"}},
             {}},
            {"ReceiverList", {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"全称", "TEXT"}}, {}},
            {"DataKDDTable", {{"流水号", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"模板种类", "TEXT"}}, {}},
        };
        QString why;
        // qFatal stops the whole test binary, because no test can run without this database.
        if (!store::createDatabaseFile(file, tables, nullptr, &why) || !db.open(file, &why)) qFatal("%s", qPrintable(why));
        settings = std::make_unique<store::Settings>(db, dir.path() + u'/');
        // 9.27 is older than the 9.33 target that upgrade() passes, so run() performs its steps
        // instead of stopping.
        exec("INSERT INTO configtable VALUES('version', '9.27')");
        // The four rows cover the naming and common cases checked later. Row 1 is enabled and has
        // a full-width parenthesis, row 2 is hidden and has a half-width one, row 3 is marked
        // default, and row 4 has no parenthesis at all.
        exec("INSERT INTO CKTypeTable VALUES(1, '快递单（顺丰速运）', '顺丰速运', '启用', '0')");
        exec("INSERT INTO CKTypeTable VALUES(2, '快递单(顺丰速运老)', '顺丰速运老', '停用隐藏', '0')");
        exec("INSERT INTO CKTypeTable VALUES(3, '普通发票收据（通用）', '通用', '启用', '默认')");
        exec("INSERT INTO CKTypeTable VALUES(4, '无括号模板', '', '启用', '0')");
        // The names are stored in lower case so the test can show the upgrade upper-cases them;
        // ZDSKR is checked below.
        exec("INSERT INTO NameDict(CheckTypeName, CtlName, CtlLabel) VALUES('快递单', 'zdSKR', '收款人')");
        exec("INSERT INTO NameDict(CheckTypeName, CtlName, CtlLabel) VALUES('快递单', 'defcheck1', '勾选1')");
        if (withUserSynonyms) {
            // A table holding one user row: the upgrade must keep this row and must not add seed
            // rows beside it.
            exec("CREATE TABLE MatchColumn (Id INTEGER PRIMARY KEY AUTOINCREMENT, MatchType TEXT, ItemName TEXT, "
                 "SourceName TEXT, ShowOrd INTEGER DEFAULT 0)");
            exec("INSERT INTO MatchColumn(MatchType, ItemName, SourceName) VALUES('收件信息导入', '联系人', '我的列名')");
        }
        if (withTemplateDb) {
            const std::vector<store::TableDef> t = {
                {"_CKTypeTable", {{"CheckTypeID", "INTEGER"}, {"TypeName", "TEXT"}}, {}},
                {"_CKControl", {{"ID", "INTEGER PRIMARY KEY AUTOINCREMENT"}, {"CtlName", "TEXT"}}, {}},
            };
            // A template database with only two thin tables and no _Config, so the upgrade must
            // add columns and the version table there.
            if (!store::createDatabaseFile(templateFile(), t, nullptr, &why)) qFatal("%s", qPrintable(why));
        }
    }
    QString templateFile() const { return dir.path() + "/Data/Template.a01"; }
    // Each call builds a new SchemaUpgrade over the same database and settings, so a later run
    // sees what the earlier one stored.
    std::unique_ptr<SchemaUpgrade> upgrade() {
        return std::make_unique<SchemaUpgrade>(db, *settings, sink, templateFile(), QStringLiteral("9.33"));
    }
    // A failing QVERIFY2 returns only from this helper. QTest still records the failure, and the
    // message carries both the SQL text and the error.
    void exec(const QString& sql) {
        QSqlQuery q(db.db());
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + u' ' + sql));
    }
    // On error the result is a one-element list holding the message, so QCOMPARE shows the failure
    // instead of an empty list.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q(db.db());
        if (!q.exec(sql)) return {"<error> " + q.lastError().text()};
        while (q.next()) out << q.value(0).toString();
        return out;
    }
};

}  // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private slots:
    void upgradesAnOldDatabaseOnceAndKeepsUserSynonyms() {
        OldData d;
        int lastPosition = 0;
        auto up = d.upgrade();
        // The handler keeps only the last position. A finished run ends at 150, the same total
        // that the progress text shows.
        up->setProgressHandler([&](int pos, int, const QString&) { lastPosition = pos; });
        QCOMPARE(up->run(), SchemaUpgrade::Outcome::Done);
        QCOMPARE(d.sink.last(), QStringLiteral("恭喜，升级成功啦！"));
        QCOMPARE(up->progressText(), QStringLiteral("进度:150/150    升级完成！"));
        QCOMPARE(lastPosition, 150);

        // Columns of the main and the template database.
        const QStringList ckc = store::tableColumns(d.db.db(), "CKControl");
        // The comparison ignores case, so a column added with different capitals still counts as
        // present.
        for (const char* c : {"ctlLH", "ctlH", "ctlW", "NeedShow", "NeedPrint", "SrcX", "SrcY", "SrcW", "SrcH",
                              "CtlType", "InitValue"})
            QVERIFY2(ckc.contains(c, Qt::CaseInsensitive), c);
        for (const char* c : {"体积", "代收金额", "金额大写1", "包装费", "自定义5"})
            QVERIFY2(store::tableColumns(d.db.db(), "ReceiverList").contains(QString::fromUtf8(c)), c);
        QVERIFY(store::tableColumns(d.db.db(), "DataKDDTable").contains(QStringLiteral("自定义1")));
        // Each of these tables gains columns; PWidth stands for the CKTypeTable additions.
        QVERIFY(store::tableColumns(d.db.db(), "CKTypeTable").contains("PWidth"));
        {
            // The template database is opened read-only in its own scope, so that connection is
            // closed before the test goes on.
            store::SqliteFile t;
            QVERIFY(t.open(d.templateFile(), store::SqliteFile::Mode::ReadOnly));
            QVERIFY(store::tableColumns(t.db(), "_CKControl").contains("InitValue"));
            QVERIFY(store::tableColumns(t.db(), "_CKTypeTable").contains("PHeight"));
            QSqlQuery q(t.db());
            // The upgrade creates _Config in the template database and writes the target version
            // there.
            QVERIFY(q.exec("SELECT DMValue FROM _Config WHERE DMName = 'version'") && q.next());
            QCOMPARE(q.value(0).toString(), QStringLiteral("9.33"));
        }

        // First names filled where the name has a parenthesis.
        QCOMPARE(d.column("SELECT coalesce(TypeFirstName, '') FROM CKTypeTable ORDER BY CheckTypeID"),
                 QStringList({"快递单", "快递单", "普通发票收据", ""}));
        // Common: the enabled courier template and the default; not the hidden one.
        QCOMPARE(d.column("SELECT coalesce(IsCommon, '') FROM CKTypeTable ORDER BY CheckTypeID"),
                 QStringList({"是", "", "是", ""}));
        // Items: added once, names in upper case, kinds normalised.
        QCOMPARE(d.column("SELECT count(*) FROM NameDict WHERE CtlName = 'ZDBJJE' AND CheckTypeName = '快递单'"),
                 QStringList{"1"});
        // SQLite LIKE ignores case for ASCII, so 'DEFCHECK%' also matches the lower-case defcheck1
        // row. Exactly 13 therefore means no lower-case copy stayed beside the upper-case items.
        QCOMPARE(d.column("SELECT count(*) FROM NameDict WHERE CtlName LIKE 'DEFCHECK%'"), QStringList{"13"});
        QCOMPARE(d.column("SELECT DISTINCT CtlType FROM NameDict WHERE CtlName LIKE 'DEFCHECK%'"),
                 QStringList{"CHECKBOX"});
        QCOMPARE(d.column("SELECT DISTINCT CtlType FROM NameDict WHERE CtlName NOT LIKE 'DEFCHECK%'"),
                 QStringList{"TEXT"});
        QCOMPARE(d.column("SELECT CtlName FROM NameDict WHERE CtlLabel = '收款人'"), QStringList{"ZDSKR"});
        // The user's own synonyms stay, and no seed is mixed in.
        QCOMPARE(d.column("SELECT SourceName FROM MatchColumn"), QStringList{"我的列名"});
        // The main version is stamped only after a run that succeeds in full; the failing test
        // below expects it to stay 9.27.
        QCOMPARE(d.settings->getConfigByname("version"), QStringLiteral("9.33"));

        // The second run stops at once.
        d.sink.clear();
        // Name and kind are joined in one string, so a second run that adds or retypes an item
        // would change this list.
        const QStringList itemsBefore = d.column("SELECT CtlName || CtlType FROM NameDict ORDER BY ID");
        QCOMPARE(d.upgrade()->run(), SchemaUpgrade::Outcome::AlreadyCurrent);
        QCOMPARE(d.sink.texts(), QStringList{QStringLiteral("当前软件已经是V9.28，无需再升级！")});
        QCOMPARE(d.column("SELECT CtlName || CtlType FROM NameDict ORDER BY ID"), itemsBefore);
        QCOMPARE(d.column("SELECT SourceName FROM MatchColumn"), QStringList{"我的列名"});
    }

    // Puts the version back to 9.30 after a full run, so the steps run a second time over items
    // that already exist.
    void runningAgainAfterAnOlderVersionAddsNothingTwice() {
        OldData d;
        QCOMPARE(d.upgrade()->run(), SchemaUpgrade::Outcome::Done);
        // A LABEL item is inserted before the count, so an equal count afterwards shows the rerun
        // added no rows.
        d.exec("INSERT INTO NameDict(CheckTypeName, CtlName, CtlLabel, CtlType) VALUES('普通发票收据', 'LBJE', '表头', 'LABEL')");
        d.exec("UPDATE configtable SET cvalue = '9.30' WHERE cname = 'version'");
        const QString before = d.column("SELECT count(*) FROM NameDict").value(0);
        QCOMPARE(d.upgrade()->run(), SchemaUpgrade::Outcome::Done);
        QCOMPARE(d.column("SELECT count(*) FROM NameDict").value(0), before);
        // Kinds the windows draw differently keep theirs.
        QCOMPARE(d.column("SELECT CtlType FROM NameDict WHERE CtlName = 'LBJE'"), QStringList{"LABEL"});
    }

    // Calls the seeding step directly on a database that has no MatchColumn table.
    void synonymTableIsSeededOnlyWhenNewOrEmpty() {
        OldData d(true, false);
        auto up = d.upgrade();
        QVERIFY(up->CreateMatchColumnTableIFNotExists());
        // The seed rows are all of kind '收件信息导入' with ShowOrd 0, so their count must equal the
        // size of the shipped list.
        const int seeds = int(store::matchColumnSeedRows().size());
        QCOMPARE(d.column("SELECT count(*) FROM MatchColumn WHERE MatchType = '收件信息导入' AND ShowOrd = 0")
                     .value(0)
                     .toInt(),
                 seeds);
        // The order-number row starts with a tab character, and the seeding keeps it.
        QVERIFY(d.column("SELECT SourceName FROM MatchColumn WHERE ItemName = '订单号'").value(0).startsWith(u'\t'));
        d.exec("UPDATE MatchColumn SET SourceName = '我改的' WHERE ItemName = '电话'");
        // A second call on a non-empty table adds nothing and leaves the user's edited row as it
        // is.
        QVERIFY(up->CreateMatchColumnTableIFNotExists());
        QCOMPARE(d.column("SELECT count(*) FROM MatchColumn").value(0).toInt(), seeds);
        QCOMPARE(d.column("SELECT SourceName FROM MatchColumn WHERE ItemName = '电话'"), QStringList{"我改的"});
        d.exec("DELETE FROM MatchColumn");
        // Once the table has been emptied, the same call seeds it again in full.
        QVERIFY(up->CreateMatchColumnTableIFNotExists());
        QCOMPARE(d.column("SELECT count(*) FROM MatchColumn").value(0).toInt(), seeds);
    }

    // No template file exists here, so every template step fails. The upgrade reports each failure
    // and ends Incomplete.
    void failedStepsAreReportedAndTheVersionStaysOld() {
        OldData d(false);
        QCOMPARE(d.upgrade()->run(), SchemaUpgrade::Outcome::Incomplete);
        const QString all = d.sink.texts().join(u'\n');
        QVERIFY2(all.contains(QStringLiteral("修改表结构(SrcX)错误,Error=")), qPrintable(all));
        QVERIFY(d.sink.last().startsWith(QStringLiteral("升级未全部完成")));
        // The closing message names the failed template column as table.column.
        QVERIFY(d.sink.last().contains(QStringLiteral("_CKControl.SrcX")));
        QVERIFY(!all.contains(QStringLiteral("恭喜，升级成功啦！")));
        // The stored version stays at 9.27, so the next start tries the upgrade again.
        QCOMPARE(d.settings->getConfigByname("version"), QStringLiteral("9.27"));
        // The main database steps ran all the same.
        QVERIFY(store::tableColumns(d.db.db(), "CKControl").contains("SrcX"));
    }

    void buildingBlocks() {
        OldData d;
        auto up = d.upgrade();
        // The lookup ignores the case of both the table and the column name, and gives false for a
        // table that does not exist.
        QVERIFY(!up->aIFExistsColumn("CKTypeTable", "IsCommon"));
        QVERIFY(up->aIFExistsColumn("ckTypeTable", "typename"));
        QVERIFY(!up->aIFExistsColumn("NoSuchTable", "x"));
        QVERIFY(up->aAddColumn("CKTypeTable", "IsCommon", {}, 10, "String"));
        QVERIFY(up->aIFExistsColumn("CKTypeTable", "IsCommon"));
        // Adding a column that already exists fails and reports through the sink. The type name is
        // accepted as both "String" and "string".
        QVERIFY(!up->aAddColumn("CKTypeTable", "IsCommon", {}, 10, "string"));
        QVERIFY(d.sink.last().startsWith(QStringLiteral("修改表结构(IsCommon)错误,Error=")));
        // Values are bound: quotes in a value are only text.
        QVERIFY(up->aUpdateColumnValue("CKTypeTable", "TypeDescribe", " CheckTypeID = ?", "string", "a'b; --", {1}));
        QCOMPARE(d.column("SELECT TypeDescribe FROM CKTypeTable WHERE CheckTypeID = 1"), QStringList{"a'b; --"});
        // Only the type names the method knows are accepted. 'date' is refused with a message, and
        // nothing is written.
        QVERIFY(!up->aUpdateColumnValue("CKTypeTable", "TypeDescribe", "", "date", "x"));
        QCOMPARE(d.sink.last(), QStringLiteral("类型错误，不支持的类型-date"));
        // The item insert below writes CtlType, so that column has to exist first on this old
        // NameDict.
        QVERIFY(up->aAddColumn("NameDict", "CtlType", {}, 20, "string"));
        QVERIFY(up->aInsertNameDictItemIFLost("快递单", "体积", "", 357, 1, "zdTiJi"));
        // The second call differs only in case, and still finds the item from the first call, so
        // exactly one row remains.
        QVERIFY(up->aInsertNameDictItemIFLost("快递单", "体积", "", 357, 1, "ZDTIJI"));
        QCOMPARE(d.column("SELECT CtlName || CtlType FROM NameDict WHERE CtlLabel = '体积'"), QStringList{"ZDTIJIText"});
    }

    // Each row gives what the test puts on disk and the exact message expected back for the chosen
    // program path.
    void environmentTest_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("message");
        // An empty path and the unchanged prompt text both produce the request to pick the main
        // program.
        QTest::newRow("empty") << "" << "请选择青岚快递打印软件的主运行程序(例如:D:/青岚打印/青岚V927.exe)~";
        QTest::newRow("prompt") << "prompt" << "请选择青岚快递打印软件的主运行程序(例如:D:/青岚打印/青岚V927.exe)~";
        QTest::newRow("missing") << "missing" << "主程序文件无效~";
        QTest::newRow("no data") << "nodata" << "主程序数据文件无效，请重新选择符合完整的主程序文件~";
        QTest::newRow("ok") << "ok" << "环境OK，可以升级~";
    }
    void environmentTest() {
        QFETCH(QString, setup);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString exe = dir.path() + "/old.exe";
        // The program file is created only for the cases that need it to exist; its content does
        // not matter.
        if (setup == "nodata" || setup == "ok") {
            QFile f(exe);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (setup == "ok") {
            // The data folder is created in lower case, and this case is expected to pass.
            QDir().mkpath(dir.path() + "/data");
            QFile f(dir.path() + "/data/EPData.ini");
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Empty setup maps to an empty path, "prompt" maps to the placeholder text, and every
        // other setup maps to the executable's path.
        const QString arg = setup.isEmpty() ? QString() : setup == "prompt" ? QStringLiteral("请选择..") : exe;
        QCOMPARE(SchemaUpgrade::environmentMessage(arg), message);
    }
};

QTEST_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
