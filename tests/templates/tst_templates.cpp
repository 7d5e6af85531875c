/*
 * Tests the template catalogue, the per-template layout INI cache, the shipped templates and the
 * templates command with Qt Test. Most cases build an EmptyDb, a temporary folder holding a newly
 * created main database, a RecordingMessageSink and a Catalog bound to both. They insert rows with
 * plain SQL, then compare the results of Catalog or LayoutCache calls, the rows left behind, the
 * cache files on disk and the texts sent to the sink. A LayoutCache is built over that same
 * Catalog and the run path, so its checks see the same database. The shipped-template cases use
 * the data folder set up by DataFolderFixture, parse layouts or run the command line instead.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "shell/cli.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/data_folder_fixture.h"
#include "templates/catalog.h"
#include "templates/form_layout.h"
#include "templates/layout_cache.h"
#include "templates/shipped_templates.h"

using templates::Catalog;
using templates::LayoutCache;

namespace {

// An empty main database (schema only) in a temporary run path.
struct EmptyDb {
    // Declared first, so it is built before db and destroyed after it; the database file lives
    // inside this folder.
    QTemporaryDir dir;
    store::Database db;
    platform::RecordingMessageSink sink;
    // Members are built in declaration order, so the Catalog must come after the db and sink it is
    // given.
    Catalog catalog{db, sink};

    // Creates the database file with the main tables under Data/ and opens it. Any failure ends
    // the whole run through qFatal, because no case can work without the database.
    EmptyDb() {
        QString why;
        const QString file = dir.path() + QStringLiteral("/Data/EPData.ini");
        if (!store::createDatabaseFile(file, store::mainTables(), nullptr, &why) ||
            !db.open(file, &why))
            qFatal("%s", qPrintable(why));
    }
    // Ends in a slash because LayoutCache paths such as Temp/CheckIni/5.ini are appended to it
    // directly, as cacheBuildAndRebuild checks.
    QString runPath() const { return dir.path() + u'/'; }

    // Binds the values positionally, in list order. QVERIFY2 returns only from this helper, so the
    // calling case records the failure and keeps running.
    void exec(const QString& sql, const QVariantList& values = {}) {
        QSqlQuery q(db.db());
        QVERIFY2(q.prepare(sql), qPrintable(q.lastError().text()));
        for (const QVariant& v : values) q.addBindValue(v);
        // The statement text is appended to the driver error so a failing insert can be located.
        QVERIFY2(q.exec(), qPrintable(q.lastError().text() + u' ' + sql));
    }
    // id, first name, describe, state, default, common
    void addTemplate(int id, const QString& first, const QString& describe,
                     const QString& visible = templates::kVisible, const QString& isDefault = "0",
                     const QString& common = templates::kCommonNo, const QString& fullName = QString()) {
        // TypeName comes from Catalog::fullName unless an explicit full name is passed, so cases
        // can store names that disagree with first name and describe. XMove and YMove are derived
        // from the id (id 7 stores 70 and -7), so offset look-ups show which row they read.
        exec(QStringLiteral("INSERT INTO CKTypeTable(CheckTypeID, TypeFirstName, TypeDescribe, TypeName, "
                            "Visiable, IsDefault, IsCommon, XMove, YMove) VALUES(?,?,?,?,?,?,?,?,?)"),
             {id, first, describe,
              fullName.isNull() ? Catalog::fullName(first, describe) : fullName, visible, isDefault,
              common, id * 10, -id});
    }
    QString value(const QString& sql) {
        QSqlQuery q(db.db());
        if (!q.exec(sql) || !q.next()) return QStringLiteral("<none>");
        return q.value(0).toString();
    }
};

// Kind name that getTypeCodeByTypeName maps to kdd; most catalogue cases file their templates
// under it.
const QString kKdd = QStringLiteral("快递单");

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows for the slot of the same
// name, which QTest runs once per row.
class TestTemplates : public QObject {
    Q_OBJECT

private slots:
    // ---- catalogue ---------------------------------------------------

    void defaultTemplate_data() {
        // Comma-separated id:visible:default triples with 1 or 0 flags, e.g. "4:1:1" is template
        // 4, visible and default.
        QTest::addColumn<QString>("setup");  // id:visible:default, ...
        QTest::addColumn<int>("expected");
        QTest::addColumn<QStringList>("messages");
        const QString noDefault = QStringLiteral("没有设定默认的快递单,请到【系统管理】-【模板管理】，设定!");
        const QString noneEnabled = QStringLiteral("没有找到任何启用的【快递单】模板！");
        // Of two visible defaults, the lower id (4) is expected.
        QTest::newRow("two defaults") << "4:1:1,9:1:1" << 4 << QStringList();
        QTest::newRow("hidden default still wins") << "2:1:0,5:0:1" << 5 << QStringList();
        // Without a default, the lowest visible id wins: 3, not the hidden 1, and the noDefault
        // message is sent.
        QTest::newRow("lowest enabled without default") << "7:1:0,3:1:0,1:0:0" << 3 << QStringList{noDefault};
        // With nothing visible, the result is -1 and both messages arrive in this order.
        QTest::newRow("nothing enabled") << "8:0:0" << -1 << QStringList{noDefault, noneEnabled};
        QTest::newRow("no template at all") << "" << -1 << QStringList{noDefault, noneEnabled};
    }
    void defaultTemplate() {
        QFETCH(QString, setup);
        QFETCH(int, expected);
        QFETCH(QStringList, messages);
        EmptyDb e;
        // SkipEmptyParts keeps the empty setup row from adding a template.
        for (const QString& t : setup.split(u',', Qt::SkipEmptyParts)) {
            const QStringList p = t.split(u':');
            e.addTemplate(p[0].toInt(), kKdd, QStringLiteral("T") + p[0],
                          p[1] == QLatin1String("1") ? templates::kVisible : templates::kHidden,
                          p[2] == QLatin1String("1") ? templates::kDefault : QStringLiteral("0"));
        }
        // A visible default of another kind is present in every row, so the expected results show
        // that the look-up is limited to kKdd.
        e.addTemplate(50, QStringLiteral("普通发票收据"), QStringLiteral("other"), templates::kVisible,
                      templates::kDefault);
        QCOMPARE(e.catalog.loadDefaultCheckTypeId(kKdd), expected);
        QCOMPARE(e.sink.texts(), messages);
    }

    // Expects only visible common templates of the kind, with the default moved to the front: B,
    // then A and C. D is not common and E is hidden. An empty kind gives an empty list and sends
    // no message.
    void commonListPutsDefaultFirst() {
        EmptyDb e;
        e.addTemplate(1, kKdd, "A", templates::kVisible, "0", templates::kCommonYes);
        e.addTemplate(2, kKdd, "B", templates::kVisible, templates::kDefault, templates::kCommonYes);
        e.addTemplate(3, kKdd, "C", templates::kVisible, "0", templates::kCommonYes);
        e.addTemplate(4, kKdd, "D", templates::kVisible, "0", templates::kCommonNo);
        e.addTemplate(5, kKdd, "E", templates::kHidden, "0", templates::kCommonYes);
        QCOMPARE(e.catalog.loadCommonTypeLastNameList(kKdd), (QStringList{"B", "A", "C"}));
        QVERIFY(e.catalog.loadCommonTypeLastNameList(QString()).isEmpty());
        QVERIFY(e.sink.messages.empty());
    }

    // The last-name list holds describes of visible templates of the kind. Its expected order puts
    // 乙 (id 3) before 甲 (id 1), so it is sorted by text, not by id.
    void templateListsAndNames() {
        EmptyDb e;
        e.addTemplate(3, kKdd, "乙", templates::kVisible);
        e.addTemplate(1, kKdd, "甲", templates::kVisible);
        e.addTemplate(2, kKdd, "丙", templates::kHidden);
        e.addTemplate(4, QStringLiteral("普通发票收据"), "X", templates::kVisible);
        QCOMPARE(e.catalog.loadCheckTypeLastNameList(kKdd), (QStringList{"乙", "甲"}));  // by code point
        // An empty kind is not refused by the full-name list: three names come back, and no
        // message is sent.
        QCOMPARE(e.catalog.loadCheckTypeFullNameList(QString()).size(), 3);
        // The full-name look-up also finds the hidden template 2 and answers with text; an unknown
        // name gives "0".
        QCOMPARE(e.catalog.loadCheckTypeIDByTypeFullName(QStringLiteral("快递单（丙）")), QStringLiteral("2"));
        QCOMPARE(e.catalog.loadCheckTypeIDByTypeFullName(QStringLiteral("快递单（丁）")), QStringLiteral("0"));
        QCOMPARE(e.catalog.getHXPaperIn(99), QString());
        // Checked before the next call, because the empty-kind last-name list is the only call
        // here expected to send a message.
        QVERIFY(e.sink.messages.empty());
        QVERIFY(e.catalog.loadCheckTypeLastNameList(QString()).isEmpty());
        QCOMPARE(e.sink.last(), QStringLiteral("没有指定单据类型，无法调入确定的模板种类！"));
    }

    // Rows with an empty stored first name make the look-up derive it from the full name. It cuts
    // at the full-width bracket when one is present, otherwise at the ASCII one. With both, the
    // full-width one decides, so "快递单(旧)（新）" keeps its ASCII part.
    void firstNameFromId_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored first name") << "快递单" << "whatever" << "快递单";
        QTest::newRow("full-width bracket") << "" << "快递单（顺达）" << "快递单";
        QTest::newRow("ascii bracket") << "" << "快递单(顺达)" << "快递单";
        QTest::newRow("both, full-width first wins") << "" << "快递单(旧)（新）" << "快递单(旧)";
        QTest::newRow("no bracket") << "" << "快递单顺达" << "快递单顺达";
    }
    void firstNameFromId() {
        QFETCH(QString, first);
        QFETCH(QString, full);
        QFETCH(QString, expected);
        EmptyDb e;
        e.addTemplate(6, first, "顺达", templates::kVisible, "0", templates::kCommonNo, full);
        QCOMPARE(e.catalog.loadCheckTypeFirstNameByID(6), expected);
        // An id with no row gives an empty string.
        QCOMPARE(e.catalog.loadCheckTypeFirstNameByID(7), QString());
    }

    // Databases of older releases lack columns the look-ups name.
    void oldDatabaseColumnsAreRepaired() {
        EmptyDb e;
        // Rows written as an older database would hold them: TypeName only, no first name.
        e.exec(QStringLiteral("INSERT INTO CKTypeTable(CheckTypeID, TypeName, Visiable, IsCommon) VALUES"
                              "(6, '快递单（顺达）', '启用', '是'), (7, '快递单(旧)', '启用', '是'), (8, '无括号', '启用', '是')"));
        // The index goes first; SQLite refuses to drop a column that an index still names.
        e.exec(QStringLiteral("DROP INDEX ix_cktypetable_first"));
        e.exec(QStringLiteral("ALTER TABLE CKTypeTable DROP COLUMN TypeFirstName"));
        // The first call finds the column missing, adds it back and fills it from TypeName, yet
        // still answers empty. The second call then reads the repaired value.
        QCOMPARE(e.catalog.loadCheckTypeFirstNameByID(6), QString());  // repairs, result stays empty
        QCOMPARE(e.value("SELECT TypeFirstName FROM CKTypeTable WHERE CheckTypeID = 6"), kKdd);
        QCOMPARE(e.value("SELECT TypeFirstName FROM CKTypeTable WHERE CheckTypeID = 7"), kKdd);
        // Row 8 has no bracket and is left NULL by the repair, unlike the look-up on a no-bracket
        // full name, which answers with the whole name.
        QCOMPARE(e.value("SELECT ifnull(TypeFirstName, 'null') FROM CKTypeTable WHERE CheckTypeID = 8"),
                 QStringLiteral("null"));
        QCOMPARE(e.catalog.loadCheckTypeFirstNameByID(6), kKdd);
        QVERIFY(e.sink.messages.empty());

        // A missing column that is not repaired (IsCommon) is expected to call the upgrade handler
        // once, give an empty list and send exactly one message.
        int upgrades = 0;
        e.catalog.setSchemaUpgradeHandler([&] { ++upgrades; });
        e.exec(QStringLiteral("ALTER TABLE CKTypeTable DROP COLUMN IsCommon"));
        QVERIFY(e.catalog.loadCommonTypeLastNameList(kKdd).isEmpty());
        QCOMPARE(upgrades, 1);
        QCOMPARE(e.sink.texts(), QStringList{QStringLiteral("请尝试重新启动软件！")});
    }

    void idByKindAndDescribe() {
        EmptyDb e;
        // Template 11 has no first name, only a full name of kind plus describe, and it is hidden.
        e.addTemplate(11, QString(), "顺达", templates::kHidden, "0", templates::kCommonNo,
                      QStringLiteral("快递单（顺达）"));
        e.addTemplate(12, kKdd, "飞鸿");
        QCOMPARE(e.catalog.loadCheckTypeIDByFirstAndLastName(kKdd, "飞鸿"), 12);
        // The id look-up falls back to the full name to find 11, yet CheckTypeExists does not
        // report it.
        QCOMPARE(e.catalog.loadCheckTypeIDByFirstAndLastName(kKdd, "顺达"), 11);  // by full name
        QCOMPARE(e.catalog.loadCheckTypeIDByFirstAndLastName(kKdd, "无"), 0);
        QVERIFY(e.catalog.CheckTypeExists(kKdd, "飞鸿"));
        QVERIFY(!e.catalog.CheckTypeExists(kKdd, "顺达"));
    }

    void kindCodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("receipt") << "普通发票收据" << "fpiv";
        QTest::newRow("older receipt name") << "发票及收据" << "fpiv";
        QTest::newRow("express") << "快递单" << "kdd";
        QTest::newRow("freight") << "国际货运发票" << "ivIntel";
        // The trailing blank is not trimmed, so this name matches no kind and gives an empty code,
        // like an unknown name.
        QTest::newRow("trailing blank") << "快递单 " << "";
        QTest::newRow("unknown") << "送货单" << "";
    }
    void kindCodes() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(Catalog::getTypeCodeByTypeName(name), code);
    }

    void newIdAndUserOffsets() {
        EmptyDb e;
        // On an empty table the next id is "1"; once ids 7 and 3 exist it is "8", the highest plus
        // one.
        QCOMPARE(e.catalog.loadMaxNewCheckTypeId(), QStringLiteral("1"));
        QVERIFY(!e.catalog.loadUserXYMoveByFirstName(kKdd).found);
        e.addTemplate(7, kKdd, "a", templates::kVisible, templates::kDefault, templates::kCommonYes);
        e.addTemplate(3, kKdd, "b", templates::kVisible, "0", templates::kCommonNo);
        QCOMPARE(e.catalog.loadMaxNewCheckTypeId(), QStringLiteral("8"));
        // The values 30 and -3 are what addTemplate stores for template 3, the non-common one, so
        // the common default template 7 is not the one picked.
        const auto m = e.catalog.loadUserXYMoveByFirstName(kKdd);
        QVERIFY(m.found);
        QCOMPARE(m.xMove, 30);  // "否" sorts before "是"
        QCOMPARE(m.yMove, -3);
    }

    // Each row picks a call by number and gives the start of the CatalogError text that call must
    // throw once CKTypeTable is gone.
    void failingLookupsRaise_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("exists") << 0 << "CheckTypeExists:";
        QTest::newRow("new id") << 1 << "NewMaxCheckTypeId:";
        QTest::newRow("offsets") << 2 << "用户常用单据偏移参数获取失败!:";
    }
    void failingLookupsRaise() {
        QFETCH(int, which);
        QFETCH(QString, prefix);
        EmptyDb e;
        // With the table dropped, every query on it fails.
        e.exec(QStringLiteral("DROP TABLE CKTypeTable"));
        try {
            if (which == 0) e.catalog.CheckTypeExists(kKdd, "a");
            else if (which == 1) e.catalog.loadMaxNewCheckTypeId();
            else e.catalog.loadUserXYMoveByFirstName(kKdd);
            // Reached only when the call returned instead of throwing.
            QFAIL("no error raised");
        } catch (const templates::CatalogError& err) {
            // The text must hold more than the prefix, so some error detail follows the colon.
            QVERIFY2(err.text().startsWith(prefix) && err.text().size() > prefix.size(),
                     qPrintable(err.text()));
        }
        // The plain look-ups stay quiet.
        QCOMPARE(e.catalog.loadCheckTypeFirstNameByID(1), QString());
        QCOMPARE(e.catalog.loadDefaultCheckTypeId(kKdd), -1);
    }

    // Table and column names arrive as text. The test expects table names to match in any case. A
    // table without a state column should give an empty list when a state is asked for. A column
    // argument carrying extra SQL, or a table outside the history tables, should give nothing, and
    // the rows must stay untouched.
    void historyLookupsOnlyNameKnownColumns() {
        EmptyDb e;
        const QString ins = QStringLiteral(
            "INSERT INTO DataCheckReceipt(模板种类, 票据编号, 票据状态) VALUES(?,?,?)");
        e.exec(ins, {"甲", "001", "已用"});
        e.exec(ins, {"乙", "002", "未用"});
        e.exec(ins, {"甲", "003", "未用"});
        e.exec(QStringLiteral("INSERT INTO DataKDDTable(模板种类) VALUES('丙')"));
        // Distinct kind names, sorted by text: 乙 before 甲.
        QCOMPARE(e.catalog.loadHistoryTypeNameList("DataCheckReceipt"), (QStringList{"乙", "甲"}));
        QCOMPARE(e.catalog.loadHistoryTypeNameList("datakddtable"), (QStringList{"丙"}));
        // The state 未用 picks 002 and 003; an empty state means no filter, so all three numbers
        // come back.
        QCOMPARE(e.catalog.loadCheckNOList("DataCheckReceipt", "未用", "票据编号"),
                 (QStringList{"002", "003"}));
        QCOMPARE(e.catalog.loadCheckNOList("DataCheckReceipt", "", "票据编号").size(), 3);
        QVERIFY(e.catalog.loadCheckNOList("DataKDDTable", "未用", "快递单号").isEmpty());  // no state column
        QVERIFY(e.catalog.loadCheckNOList("DataCheckReceipt", "", "票据编号 FROM UserTable --").isEmpty());
        QVERIFY(e.catalog.loadCheckNOList("UserTable", "", "UserName").isEmpty());
        QCOMPARE(e.value("SELECT count(*) FROM DataCheckReceipt"), QStringLiteral("3"));
    }

    // ---- layout cache ----------------------------------------------

    void cacheBuildAndRebuild() {
        EmptyDb e;
        e.addTemplate(5, kKdd, "a");
        // NameDict gives the items of the kind; their insert order reappears in ConfigItems.
        const QString dict = QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName) VALUES(?, ?)");
        e.exec(dict, {kKdd, "ZDSKR"});
        e.exec(dict, {kKdd, "ZDHKR"});
        e.exec(dict, {kKdd, "DEFCHECK0"});
        const QString ctl = QStringLiteral(
            "INSERT INTO CKControl(CheckTypeID, CtlName, SrcX, SrcY, SrcW, SrcH, NeedShow, InitValue) "
            "VALUES(5, ?, ?, ?, ?, ?, ?, ?)");
        // The row is stored as zdSKR yet read back under ZDSKR, and its NULL InitValue reads back
        // as an empty default.
        e.exec(ctl, {"zdSKR", 100, 40, 200, 22, 1, QVariant()});
        e.exec(ctl, {"ZDHKR", 10, 20, 30, 40, 0, "默认寄件人"});
        const QString opt = QStringLiteral("INSERT INTO DMTable(CheckTypeID, DMName, DMValue) VALUES(?, ?, ?)");
        // Only cfgWantPrintRQ is expected back from the cache: ckHandset2Phone, though stored for
        // template 5, reads empty, and template 6's option must not appear.
        e.exec(opt, {5, "cfgWantPrintRQ", "1"});
        e.exec(opt, {5, "ckHandset2Phone", "1"});
        e.exec(opt, {6, "cfgDestSiteIsCity", "1"});

        LayoutCache cache(e.catalog, e.runPath());
        // The first opening builds the file under Temp/CheckIni and stores only its bare name,
        // 5.ini, in IniFile.
        auto ini = cache.OpenCheckInif(5);
        QVERIFY(ini);
        QCOMPARE(ini->fileName(), e.runPath() + "Temp/CheckIni/5.ini");
        QCOMPARE(e.value("SELECT IniFile FROM CKTypeTable WHERE CheckTypeID = 5"), QStringLiteral("5.ini"));
        // Item names are joined with a trailing comma after the last one.
        QCOMPARE(ini->readString("view", "ConfigItems"), QStringLiteral("ZDSKR,ZDHKR,DEFCHECK0,"));
        QCOMPARE(ini->readString("viewx", "ZDSKR.x"), QStringLiteral("100"));
        QCOMPARE(ini->readString("viewdv", "ZDSKR.dv"), QString());
        QCOMPARE(ini->readString("viewv", "ZDHKR.v"), QStringLiteral("0"));
        QCOMPARE(LayoutCache::getInifCheckConfigByName(ini.get(), "cfgWantPrintRQ"), QStringLiteral("1"));
        QCOMPARE(LayoutCache::getInifCheckConfigByName(ini.get(), "ckHandset2Phone"), QString());
        QCOMPARE(LayoutCache::getInifCheckConfigByName(ini.get(), "cfgDestSiteIsCity"), QString());
        // A null cache gives an empty value instead of failing.
        QCOMPARE(LayoutCache::getInifCheckConfigByName(nullptr, "cfgWantPrintRQ"), QString());

        // The item name is looked up regardless of case.
        const auto shown = LayoutCache::placementFromIni(ini.get(), "zdskr");
        QVERIFY(shown.visible);
        QCOMPARE((QList<int>{shown.x, shown.y, shown.w, shown.h}), (QList<int>{100, 40, 200, 22}));
        const auto hidden = LayoutCache::placementFromIni(ini.get(), "ZDHKR");
        QVERIFY(!hidden.visible);
        QCOMPARE(hidden.defaultValue, QStringLiteral("默认寄件人"));
        // An item without a row: the defaults, hidden.
        const auto none = LayoutCache::placementFromIni(ini.get(), "DEFCHECK0");
        QCOMPARE((QList<int>{none.x, none.y, none.w, none.h, int(none.visible)}),
                 (QList<int>{30, 25, 45, 18, 0}));

        // A named cache is used as it is; clearing IniFile makes the next
        // opening rebuild it.
        e.exec(QStringLiteral("UPDATE CKControl SET SrcX = 123 WHERE CtlName = 'ZDSKR'"));
        QCOMPARE(cache.OpenCheckInif(5)->readString("viewx", "ZDSKR.x"), QStringLiteral("100"));
        QVERIFY(cache.clearAllIniFiles());
        QCOMPARE(cache.OpenCheckInif(5)->readString("viewx", "ZDSKR.x"), QStringLiteral("123"));
    }

    void failedBuildKeepsOldCacheAndClearsName() {
        EmptyDb e;
        e.addTemplate(5, kKdd, "a");
        e.exec(QStringLiteral("INSERT INTO CKControl(CheckTypeID, CtlName, SrcX, NeedShow) VALUES(5, 'ZDSKR', 77, 1)"));
        LayoutCache cache(e.catalog, e.runPath());
        QVERIFY(cache.buildCheckIniFile(5));
        // A section of someone else's survives a rebuild.
        platform::IniFile(cache.cacheFile(5)).writeString("user", "note", "keep");
        QVERIFY(cache.buildCheckIniFile(5));
        QCOMPARE(platform::IniFile(cache.cacheFile(5)).readString("user", "note"), QStringLiteral("keep"));

        e.exec(QStringLiteral("DROP TABLE DMTable"));  // the build now fails half-way
        QVERIFY(!cache.buildCheckIniFile(5));
        // After the failed build IniFile is emptied, so the next opening rebuilds. The old file
        // keeps its value 77, and no partial or temporary file is left beside it.
        QCOMPARE(e.value("SELECT IniFile FROM CKTypeTable WHERE CheckTypeID = 5"), QString());
        QCOMPARE(platform::IniFile(cache.cacheFile(5)).readString("viewx", "ZDSKR.x"), QStringLiteral("77"));
        QCOMPARE(QDir(e.runPath() + "Temp/CheckIni").entryList(QDir::Files), QStringList{"5.ini"});
    }

    // A cache that is gone, empty or garbled is built again from the
    // database before use, also when CKTypeTable still names it.
    void brokenOrMissingCacheIsRebuilt_data() {
        QTest::addColumn<QByteArray>("content");  // "-" for no file at all
        QTest::newRow("removed") << QByteArray("-");
        QTest::newRow("empty") << QByteArray();
        // The explicit length keeps the leading zero byte, which the char-pointer constructor
        // alone would stop at.
        QTest::newRow("binary") << QByteArray("\x00\xff\xfe\x01garbage", 12);
        // Readable sections but no view list, so the file counts as broken even though ZDSKR.x is
        // present.
        QTest::newRow("without the item list") << QByteArray("garbage line\n[viewx]\nZDSKR.x=abc\n[viewv]\nZDSKR.v=0\n");
    }
    void brokenOrMissingCacheIsRebuilt() {
        QFETCH(QByteArray, content);
        EmptyDb e;
        e.addTemplate(5, kKdd, "a");
        e.exec(QStringLiteral("INSERT INTO NameDict(CheckTypeName, CtlName) VALUES(?, 'ZDSKR')"), {kKdd});
        e.exec(QStringLiteral("INSERT INTO CKControl(CheckTypeID, CtlName, SrcX, NeedShow) VALUES(5, 'ZDSKR', 77, 1)"));
        LayoutCache cache(e.catalog, e.runPath());
        // Built first so that IniFile names 5.ini; the file is then replaced behind its back, so
        // the rebuild cannot come from a cleared name.
        QVERIFY(cache.buildCheckIniFile(5));
        QFile::remove(cache.cacheFile(5));
        if (content != "-") {
            QFile f(cache.cacheFile(5));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        // The pointer from get() is used only within this statement, while the object returned by
        // OpenCheckInif still exists.
        const auto p = LayoutCache::placementFromIni(cache.OpenCheckInif(5).get(), "zdskr");
        QVERIFY(p.visible);
        QCOMPARE(p.x, 77);
        // and on disk, for the next start
        QCOMPARE(platform::IniFile(cache.cacheFile(5)).readString("viewx", "ZDSKR.x"), QStringLiteral("77"));
    }

    // An unknown template id is expected to give a usable, empty cache rather than a null one.
    void missingTemplateGetsEmptyCache() {
        EmptyDb e;
        LayoutCache cache(e.catalog, e.runPath());
        auto none = cache.OpenCheckInif(404);
        QVERIFY(none);
        QCOMPARE(none->readString("view", "ConfigItems"), QString());
    }

    void storingOptions() {
        EmptyDb e;
        // Template 5 already holds the option under an upper-case name. Setting cfgWantPrintRQ
        // must update that row, so the count for 5 ends at 2, together with the new cfgDateFormat
        // row.
        e.exec(QStringLiteral("INSERT INTO DMTable(CheckTypeID, DMName, DMValue) VALUES(5, 'CFGWANTPRINTRQ', '0')"));
        e.exec(QStringLiteral("INSERT INTO DMTable(CheckTypeID, DMName, DMValue) VALUES(6, 'cfgWantPrintRQ', '0')"));
        LayoutCache cache(e.catalog, e.runPath());
        QVERIFY(cache.setCheckConfigByName(5, "cfgWantPrintRQ", "1"));
        QVERIFY(cache.setCheckConfigByName(5, "cfgDateFormat", "YYYY-MM-DD"));
        QCOMPARE(e.value("SELECT count(*) FROM DMTable WHERE CheckTypeID = 5"), QStringLiteral("2"));
        // COLLATE BINARY shows that the stored spelling was kept and only the value changed.
        QCOMPARE(e.value("SELECT DMValue FROM DMTable WHERE DMName = 'CFGWANTPRINTRQ' COLLATE BINARY"),
                 QStringLiteral("1"));
        QCOMPARE(e.value("SELECT DMValue FROM DMTable WHERE CheckTypeID = 6"), QStringLiteral("0"));
        QCOMPARE(e.value("SELECT DMName FROM DMTable WHERE DMValue = 'YYYY-MM-DD'"), QStringLiteral("cfgDateFormat"));

        e.exec(QStringLiteral("DROP TABLE DMTable"));
        // On failure the setter returns false and sends a message that starts with the option
        // name.
        QVERIFY(!cache.setCheckConfigByName(5, "cfgWantPrintRQ", "1"));
        QVERIFY2(e.sink.last().startsWith(QStringLiteral("cfgWantPrintRQ设置模板参数错误:")),
                 qPrintable(e.sink.last()));
    }

    // ---- shipped kinds and templates --------------------------------

    void shippedTemplatesAreConsistent() {
        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        store::Database db;
        QVERIFY(db.open(fx.path() + "Data/EPData.ini"));
        platform::RecordingMessageSink sink;
        // A const Catalog, so every call below goes through const members.
        const Catalog catalog(db, sink);

        const auto all = catalog.loadTemplates();
        QVERIFY(all.size() >= 7);
        QMap<QString, int> perKind, defaults;
        for (const auto& t : all) {
            perKind[t.firstName]++;
            if (t.isDefault == templates::kDefault) defaults[t.firstName]++;
            QCOMPARE(t.fullName, Catalog::fullName(t.firstName, t.describe));
            QCOMPARE(Catalog::getTypeCodeByTypeName(t.firstName).isEmpty(), false);

            // The picture: present, at true screen size of the paper.
            const QImage img(fx.path() + "Image/" + t.imgFile);
            QVERIFY2(!img.isNull(), qPrintable(t.imgFile));
            QCOMPARE(img.size(), QSize(t.tWidth, t.tHeight));
            // tWidth must be pWidth tenths of a millimetre at 96 dpi. For example, 2300 (230 mm)
            // gives 2300 * 96 / 254 = 869.3, rounded to 869.
            QCOMPARE(t.tWidth, int(std::lround(t.pWidth * 96.0 / 254.0)));

            // Every item of the kind has exactly one row, and every row an item.
            const auto kindItems = catalog.loadKindItems(t.firstName);
            const auto rows = catalog.loadTemplateItems(t.id);
            QSet<QString> kindNames, rowNames;
            for (const auto& k : kindItems) kindNames.insert(k.name);
            for (const auto& r : rows) {
                QVERIFY2(!rowNames.contains(r.name), qPrintable(r.name));
                rowNames.insert(r.name);
                QCOMPARE(r.name, r.name.toUpper());
            }
            QCOMPARE(rowNames, kindNames);

            // Check items: captions in CheckBoxs, the numbered ones shown.
            const QStringList titles = t.checkBoxs.split(u',', Qt::SkipEmptyParts);
            QVERIFY(!titles.isEmpty() && titles.size() <= 13);
            for (const auto& r : rows) {
                const QString where = t.fullName + u' ' + r.name;
                // DEFCHECKn is shown exactly when n is below the caption count: with 3 captions,
                // DEFCHECK0 to 2 show and DEFCHECK3 does not. mid(8) skips the eight letters of
                // DEFCHECK.
                if (r.name.startsWith("DEFCHECK"))
                    QCOMPARE(r.needShow, r.name.mid(8).toInt() < titles.size());
                if (!r.needShow) continue;
                // Screen box and print box are the same place on the paper.
                const double mm = 25.4 / 96.0;
                QVERIFY2(std::abs(r.srcX * mm - r.x / 10.0) < 1.0, qPrintable(where));
                QVERIFY2(std::abs(r.srcY * mm - r.y / 10.0) < 1.0, qPrintable(where));
                QVERIFY2(std::abs((r.srcX + r.srcW) * mm - (r.x + r.w) / 10.0) < 1.0, qPrintable(where));
                QVERIFY2(std::abs((r.srcY + r.srcH) * mm - (r.y + r.h) / 10.0) < 1.0, qPrintable(where));
                // The print box must lie on the paper, which is also measured in tenths of a
                // millimetre.
                QVERIFY2(r.x + r.w <= t.pWidth && r.y + r.h <= t.pHeight, qPrintable(where));
                // LINE items are exempt from the 10-pixel minimum size.
                if (r.type != "LINE") QVERIFY2(r.srcW >= 10 && r.srcH >= 10, qPrintable(where));
            }
        }
        // Each of these four kinds must have exactly one default template.
        for (const QString& kind : {QStringLiteral("普通发票收据"), kKdd, QStringLiteral("出口商品发票"),
                                    QStringLiteral("国际货运发票")})
            QCOMPARE(defaults.value(kind), 1);
        QVERIFY(perKind.value(kKdd) >= 3);
        QVERIFY(perKind.value(QStringLiteral("普通发票收据")) >= 2);
        QVERIFY(QFile::exists(fx.path() + "Image/dhd_default.jpg"));
        QVERIFY(sink.messages.empty());
        // The first common name of the express kind must be the describe of its default template,
        // the order commonListPutsDefaultFirst expects.
        QCOMPARE(catalog.loadCommonTypeLastNameList(kKdd).first(),
                 catalog.loadCheckTypeLastNameByID(catalog.loadDefaultCheckTypeId(kKdd)));

        // The express items the schema upgrade knows, with its order numbers.
        QSqlQuery q(db.db());
        QVERIFY(q.exec("SELECT ShowOrd, CtlType FROM NameDict WHERE CheckTypeName = '快递单' AND CtlName = 'DEFCHECK12'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 421);
        QCOMPARE(q.value(1).toString(), QStringLiteral("CHECKBOX"));
    }

    void pictureBoxesSitUnderTheirItems() {
        // Where the layout draws a figure box, the picture has ink just
        // outside the item's box and paper inside it.
        templates::FormLayout layout;
        QString why;
        // Layout of shipped template 1, drawn into a picture the same way the shipped images are
        // made.
        QVERIFY2(templates::shippedTemplateLayout(1, &layout, &why), qPrintable(why));
        const QImage img = templates::drawFormPicture(layout);
        // A pixel counts as ink when its grey level is below 200 of 255.
        auto dark = [&](int x, int y) { return qGray(img.pixel(x, y)) < 200; };
        for (const QString& name : {QStringLiteral("ZDYY1"), QStringLiteral("ZDF6"), QStringLiteral("ZDDXY")}) {
            const templates::LayoutField* f = layout.field(name);
            QVERIFY(f);
            const int x = templates::tenthMmToScreen(f->x), y = templates::tenthMmToScreen(f->y);
            const int w = templates::tenthMmToScreen(f->w), h = templates::tenthMmToScreen(f->h);
            const int midY = y + h / 2;
            // Ink one or two pixels left of the box, halfway down, lets the drawn border fall on
            // either pixel after rounding.
            QVERIFY2(dark(x - 1, midY) || dark(x - 2, midY), qPrintable(name));
            QVERIFY2(!dark(x + w / 2, midY), qPrintable(name));
        }
    }

    void layoutErrorsAreReported_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown element") << "blob 1 2 3";
        QTest::newRow("bad number") << "field ZDA 1 x 3 4";
        // zda and ZDA are expected to count as the same field, so the second line places it twice.
        QTest::newRow("placed twice") << "field ZDA 1 1 30 30\nfield zda 50 50 30 30";
        // 900 + 200 reaches past the width of 1000 passed to parseLayout.
        QTest::newRow("off the paper") << "field ZDA 900 10 200 30";
    }
    void layoutErrorsAreReported() {
        QFETCH(QString, text);
        templates::FormLayout layout;
        QString why;
        QVERIFY(!templates::parseLayout(text, 1000, 500, &layout, &why));
        QVERIFY(!why.isEmpty());
    }

    void listCommand() {
        QTemporaryDir dir;
        QString out, err;
        QTextStream o(&out), e(&err);
        // value_or(-1) turns an empty result into -1, which no expected exit code equals. An empty
        // data folder is given, yet at least seven templates are expected to be listed.
        QCOMPARE(shell::runCommandLine({"templates", "--data-dir", dir.path()}, o, e).value_or(-1), 0);
        // QTextStream buffers its output, so it is flushed before the string is read.
        o.flush();
        const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 7);
        // Tab-separated fields: id, full name, default mark, common mark and paper size in
        // millimetres.
        QVERIFY2(lines.contains(QStringLiteral("3\t快递单（飞鸿速运-标准单）\t默认\t常用\t230.0 x 127.0 mm")),
                 qPrintable(out));
        // An unexpected extra argument is expected to give exit code 2.
        QCOMPARE(shell::runCommandLine({"templates", "extra"}, o, e).value_or(-1), 2);
    }
};

// Q_OBJECT in a .cpp file needs the moc output included after the class, which the next line does.
QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
