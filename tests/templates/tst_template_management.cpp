/*
 * Tests the template manager on a prepared data folder with the shipped templates: filtered
 * listing, default and common flags, deletion with its confirmations, cloning and renaming.
 * ManagerEnv adds a manager bound to the fixture's database, catalog and sink, plus helpers to
 * look up ids, picture files and listed names. The recording sink supplies confirmation answers
 * and collects every message. Tests compare the exact texts the user would see and use snapshots
 * to show that a refused operation changes nothing.
 */
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "package_fixture.h"
#include "templates/layout_cache.h"
#include "templates/template_manager.h"

using templates::TemplateFilter;
using templates::TemplateManager;
using templates::TemplateTab;
using testsupport::TemplateEnv;

namespace {

const QString kExpress3 = QStringLiteral("快递单（飞鸿速运-标准单）");  // the express default
const QString kExpress4 = QStringLiteral("快递单（云路快递-两联单）");

struct ManagerEnv : TemplateEnv {
    // Base members are constructed first, so the database, catalog and sink exist when the manager
    // is built.
    TemplateManager manager{db, catalog, sink, path()};
    int idOf(const QString& fullName) { return catalog.loadCheckTypeIDByTypeFullName(fullName).toInt(); }
    QString img(int id) { return value(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE CheckTypeID = ?"), {id}); }
    QStringList names(const TemplateFilter& f) {
        QStringList out;
        for (const auto& r : manager.list(f)) out << r.typeName;
        return out;
    }
};

// Builds an input callback that ignores the prompt and the default and always returns the given
// text.
TemplateManager::AskText answer(const QString& text) {
    return [text](const QString&, const QString&) { return text; };
}

}  // namespace

class TestTemplateManagement : public QObject {
    Q_OBJECT

private slots:
    void listFilters() {
        ManagerEnv e;
        // Hiding the second express template leaves two in-use templates of that kind, and the
        // hidden tab lists only it across all kinds.
        e.exec(QStringLiteral("UPDATE CKTypeTable SET Visiable = '停用隐藏' WHERE TypeName = ?"), {kExpress4});
        QCOMPARE(e.names({TemplateTab::InUse, QStringLiteral("快递单"), {}}),
                 QStringList({QStringLiteral("快递单（青鸟同城-急送单）"), kExpress3}));
        QCOMPARE(e.names({TemplateTab::Hidden, TemplateManager::allKinds(), {}}), QStringList{kExpress4});
        QCOMPARE(e.names({TemplateTab::Default, QStringLiteral("快递单"), {}}), QStringList{kExpress3});
        // The key is a plain part of the name, any letter case, never a pattern.
        e.exec(QStringLiteral("UPDATE CKTypeTable SET TypeName = '快递单（ABC_x%）' WHERE TypeName = ?"), {kExpress3});
        // Underscore and percent in the key match literally, and an all-lowercase key still finds
        // the uppercase name.
        QCOMPARE(e.names({TemplateTab::InUse, {}, QStringLiteral("abc_X%")}), QStringList{"快递单（ABC_x%）"});
        QCOMPARE(e.names({TemplateTab::InUse, {}, QStringLiteral("%")}), QStringList{"快递单（ABC_x%）"});
        // The caption joins the kind label, a fixed title and the count in parentheses.
        QCOMPARE(TemplateManager::caption(QStringLiteral("所有模板种类"), 12), QStringLiteral("所有模板种类模板管理(查询12个)"));
        QCOMPARE(e.manager.kindFilterItems().first(), QStringLiteral("所有模板种类"));
    }

    void defaultAndCommon() {
        ManagerEnv e;
        const int four = e.idOf(kExpress4), three = e.idOf(kExpress3);
        e.exec(QStringLiteral("UPDATE CKTypeTable SET IsCommon = '否', Visiable = '停用隐藏' WHERE CheckTypeID = ?"), {four});
        // Making a hidden, non-common template the default also enables it and marks it common,
        // and it becomes the only default of its kind.
        QVERIFY(e.manager.setDefault(four));
        QCOMPARE(e.sink.last(), QStringLiteral("默认【快递单票据】模板设置成功！"));
        QCOMPARE(e.value(QStringLiteral("SELECT group_concat(CheckTypeID) FROM CKTypeTable WHERE TypeFirstName = '快递单' "
                                        "AND IsDefault = '默认'")),
                 QString::number(four));
        QCOMPARE(e.value(QStringLiteral("SELECT Visiable || IsCommon FROM CKTypeTable WHERE CheckTypeID = ?"), {four}),
                 QStringLiteral("启用是"));
        // The default stays common; the other one leaves; the count says one.
        e.sink.clear();
        // Of the two, only the non-default leaves the common list, so the result is 1 and two
        // messages are sent.
        QCOMPARE(e.manager.removeCommon({four, three}), 1);
        QCOMPARE(e.sink.texts(), QStringList({QStringLiteral("默认模板不能从常用模板移出！"),
                                              QStringLiteral("共从常用模板移出 1 个模板为普通模板！")}));
        QCOMPARE(e.value(QStringLiteral("SELECT IsCommon FROM CKTypeTable WHERE CheckTypeID = ?"), {four}),
                 QStringLiteral("是"));
        QCOMPARE(e.manager.makeCommon({three}), 1);
        QCOMPARE(e.sink.last(),
                 QStringLiteral("共添加 1 个模板为常用模板！\n\n新设置常用快递后，请重开快递单填开界面生效~"));
        // Hiding several says the hint once.
        e.sink.clear();
        QVERIFY(e.manager.setVisible({three, four}, false));
        QCOMPARE(e.sink.texts(), QStringList{QStringLiteral("隐藏的模板，可在【隐藏的模板】中重新启用。")});
        // The default tab offers nothing; design is there on every tab but the hidden one.
        const auto d = templates::commandsForTab(TemplateTab::Default);
        QVERIFY(!d.setDefault && !d.remove && d.design());
        QVERIFY(!templates::commandsForTab(TemplateTab::Hidden).design());
    }

    void deleteRemovesRowsPictureAndLayoutCache() {
        ManagerEnv e;
        const int id = e.idOf(kExpress4);
        const QString picture = e.imageDir() + e.img(id);
        templates::LayoutCache cache(e.catalog, e.path());
        // A cache file is built first so the delete can be seen removing it.
        QVERIFY(cache.buildCheckIniFile(id));
        QVERIFY(QFileInfo::exists(cache.cacheFile(id)));
        // Deletion asks two confirmations, a general one and one naming the template, then reports
        // the count. Each message is recorded in the sink.
        QCOMPARE(e.manager.deleteTemplates({id}), 1);
        QCOMPARE(e.sink.texts(), QStringList({QStringLiteral("确认要删除选中的模板吗?删除的模板无法找回，如果暂时不用，可先设置为隐藏。"),
                                              QStringLiteral("确认删除票据模板【") + kExpress4 + QStringLiteral("】吗？"),
                                              QStringLiteral("共删除 1 个模板！")}));
        // All three template tables must lose every row with this id.
        for (const char* t : {"CKTypeTable", "CKControl", "DMTable"})
            QCOMPARE(e.value(QStringLiteral("SELECT count(*) FROM %1 WHERE CheckTypeID = ?").arg(t), {id}), "0");
        QVERIFY(!QFileInfo::exists(picture));
        QVERIFY(!QFileInfo::exists(cache.cacheFile(id)));
    }

    void deleteEdgeCases() {
        ManagerEnv e;
        const int three = e.idOf(kExpress3), four = e.idOf(kExpress4);
        // A picture another template still shows stays.
        e.exec(QStringLiteral("UPDATE CKTypeTable SET ImgFile = ? WHERE CheckTypeID = ?"), {e.img(three), four});
        // Two yes answers cover both confirmations, and the picture shared with template three
        // must survive.
        e.sink.answers = {true, true};
        QCOMPARE(e.manager.deleteTemplateByFId(four), 1);
        QVERIFY(QFileInfo::exists(e.imageDir() + e.img(three)));
        // Saying no keeps it.
        e.sink.answers = {false};
        // A single no at the first prompt stops the deletion, which returns 0 and keeps the row.
        QCOMPARE(e.manager.deleteTemplateByFId(three), 0);
        QCOMPARE(e.idOf(kExpress3), three);
        // A full name without a parenthesis gives no kind.
        e.exec(QStringLiteral("UPDATE CKTypeTable SET TypeName = '无括号' WHERE CheckTypeID = ?"), {three});
        // Without a parenthesis the kind cannot be read from the full name, so deletion fails with
        // a message and returns 0.
        QCOMPARE(e.manager.deleteTemplateByFId(three), 0);
        QCOMPARE(e.sink.last(), QStringLiteral("获取单据类型失败：无括号"));
        // Deleted while the window showed it: nothing to delete.
        QCOMPARE(e.manager.deleteTemplateByFId(four), 0);
        // A failure part way leaves every row of the template.
        const int five = e.idOf(QStringLiteral("快递单（青鸟同城-急送单）"));
        const QStringList before = e.snapshot();
        // A temporary trigger aborts any DMTable delete, forcing a failure partway through. The -1
        // result and an unchanged snapshot show that every row is kept.
        e.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.DMTable BEGIN SELECT RAISE(ABORT, 'no'); END"));
        e.sink.answers = {true};
        QCOMPARE(e.manager.deleteTemplateByFId(five), -1);
        QCOMPARE(e.snapshot(), before);
    }

    void cloneCopiesRowsItemsAndPicture() {
        ManagerEnv e;
        const int id = e.idOf(kExpress4);
        // The clone takes the next id after the current maximum.
        const int max = e.value(QStringLiteral("SELECT max(CheckTypeID) FROM CKTypeTable")).toInt();
        // Spaces and parentheses are stripped from the answer. The expected row shows the name as
        // 新名字 with the kind prefix rebuilt, not default, a picture named after the new id, and the
        // page width copied.
        const int newId = e.manager.cloneTemplate(id, answer(QStringLiteral(" 新（名)字 ")));
        QCOMPARE(newId, max + 1);
        QCOMPARE(e.sink.last(), QStringLiteral("克隆模板成功，已新增一个同类模板~"));
        QCOMPARE(e.value(QStringLiteral("SELECT TypeName || '|' || TypeDescribe || '|' || IsDefault || '|' || ImgFile || '|' "
                                        "|| PWidth FROM CKTypeTable WHERE CheckTypeID = ?"),
                         {newId}),
                 QStringLiteral("快递单（新名字）|新名字|0|kdd%1.jpg|2300").arg(newId));
        // The items must match the source except for their own ID and CheckTypeID.
        QCOMPARE(e.rows(QStringLiteral("SELECT * FROM CKControl WHERE CheckTypeID = %1").arg(newId), {"ID", "CheckTypeID"}),
                 e.rows(QStringLiteral("SELECT * FROM CKControl WHERE CheckTypeID = %1").arg(id), {"ID", "CheckTypeID"}));
        // The picture is copied byte for byte under the clone's file name.
        QFile a(e.imageDir() + e.img(id)), b(e.imageDir() + e.img(newId));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.readAll(), a.readAll());
    }

    void cloneAndRenameRefusals_data() {
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("输入了无效的字符(引号\\?\\*\\(\\)\\%)!");
        // Names made only of quotes, symbols and parentheses are refused with the same message for
        // clone and rename. A name already used by a hidden template is refused as well, with
        // slightly different wording for each.
        QTest::newRow("clone: only symbols") << false << " ('%*?）" << bad;
        QTest::newRow("rename: only symbols") << true << "（ ）" << bad;
        QTest::newRow("clone: name of a hidden template")
            << false << "藏起来" << "模板名字已经存在,请确认是否输入了重复的名字或该模版正被隐藏。";
        QTest::newRow("rename: existing name")
            << true << "藏起来" << "模板名字已经存在,请确认是否输入了重复的名字或者改模版正被隐藏。";
    }
    void cloneAndRenameRefusals() {
        QFETCH(bool, rename);
        QFETCH(QString, name);
        QFETCH(QString, message);
        ManagerEnv e;
        // Template 50 is hidden and already owns the name the duplicate rows try.
        e.exec(QStringLiteral("INSERT INTO CKTypeTable(CheckTypeID, TypeFirstName, TypeDescribe, TypeName, Visiable) "
                              "VALUES(50, '快递单', '藏起来', '快递单（藏起来）', '停用隐藏')"));
        const QStringList before = e.snapshot();
        const int id = e.idOf(kExpress4);
        if (rename) QVERIFY(!e.manager.renameTemplate(id, answer(name)));
        else QCOMPARE(e.manager.cloneTemplate(id, answer(name)), 0);
        QCOMPARE(e.sink.last(), message);
        // A refusal must leave the tables and pictures untouched.
        QCOMPARE(e.snapshot(), before);
    }

    void renameAndCloneWithoutPicture() {
        ManagerEnv e;
        const int id = e.idOf(kExpress4);
        QString asked;
        // The callback records the default it is offered, which is the current name without its
        // kind prefix.
        QVERIFY(e.manager.renameTemplate(id, [&](const QString&, const QString& def) {
            asked = def;
            return QStringLiteral("x'); DROP TABLE CKControl;--");
        }));
        QCOMPARE(asked, QStringLiteral("云路快递-两联单"));
        QCOMPARE(e.sink.last(), QStringLiteral("重名名成功~"));
        // Quotes, parentheses and spaces are removed from the answer before it is stored, as the
        // expected full name shows.
        QCOMPARE(e.catalog.loadCheckTypeFullNameByID(id), QStringLiteral("快递单（x;DROPTABLECKControl;--）"));
        // The picture is missing: the clone's rows stay and the error is said.
        QVERIFY(QFile::remove(e.imageDir() + e.img(id)));
        const int newId = e.manager.cloneTemplate(id, answer(QStringLiteral("无图")));
        QVERIFY(newId > 0);
        QVERIFY(e.sink.last().startsWith(QStringLiteral("修改失败，错误=")));
        QVERIFY(e.value(QStringLiteral("SELECT count(*) FROM CKControl WHERE CheckTypeID = ?"), {newId}).toInt() > 0);
    }
};

QTEST_MAIN(TestTemplateManagement)
#include "tst_template_management.moc"
