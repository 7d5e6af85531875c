/*
 * Exercises the dictionary lookups and the dictionary, currency and province editors against the
 * main database of a fresh data folder. init() empties the four tables the tests write, so each
 * test seeds only the rows it checks, and cleanup() closes the database before the folder fixture
 * goes. The editors report through a RecordingMessageSink, and the tests compare its last text,
 * and sometimes its caption, with the expected message.
 */
#include <QSqlQuery>
#include <QtTest>

#include "contacts/lookups.h"
#include "platform/message_sink.h"
#include "shell/currency_editor.h"
#include "shell/dictionary_editor.h"
#include "shell/province_editor.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using platform::RecordingMessageSink;

class TestDictionaries : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    // Declared after dir, so it is destroyed first; cleanup() keeps the same order explicitly.
    std::unique_ptr<store::Database> db;

    // On a failed prepare or exec, QVERIFY returns from this helper only, so the calling test runs
    // on although it is already marked failed.
    void exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db->db());
        QVERIFY(q.prepare(sql));
        for (const QVariant& v : binds) q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(sql));
    }
    // Adds one entry: DMName is the list, DMValue the entry and CheckTypeID the template, where 0
    // holds the entries the tests treat as common.
    void dm(const QString& name, const QString& value, int type) {
        exec(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES(?,?,?)"), {name, value, type});
    }
    // Errors are not checked: a failed query has no valid value, so it reads as 0.
    int count(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db->db());
        q.prepare(sql);
        for (const QVariant& v : binds) q.addBindValue(v);
        q.exec();
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        exec(QStringLiteral("DELETE FROM DMTable"));
        exec(QStringLiteral("DELETE FROM DMTable2"));
        exec(QStringLiteral("DELETE FROM coins"));
        exec(QStringLiteral("DELETE FROM CKTypeTable"));
    }
    void cleanup() {
        db.reset();
        dir.reset();
    }

    void dictionaryListsByTemplate_data() {
        // Each row gives the ids text passed to loadDMListByName; the seeded entries are the same
        // for every row.
        QTest::addColumn<QString>("ids");
        QTest::addColumn<QStringList>("expect");
        // 公共 sorts before 本模板 but comes after it: the template's own entries lead.
        QTest::newRow("own entries before common ones") << "12,0" << QStringList{"两者", "本模板", "公共"};
        QTest::newRow("common only") << "0" << QStringList{"两者", "公共"};
        // The text splits at the comma into 12 and a remainder that is not a number, so only
        // template 12 counts: its 两者 and 本模板, and no common entries.
        QTest::newRow("non-numbers are ignored") << "12,0) OR 1=1 --" << QStringList{"两者", "本模板"};
        // With no number at all, nothing is listed, not even the common entries.
        QTest::newRow("nothing usable") << "abc" << QStringList{};
    }
    void dictionaryListsByTemplate() {
        QFETCH(QString, ids);
        QFETCH(QStringList, expect);
        dm(QStringLiteral("始发站"), QStringLiteral("公共"), 0);
        dm(QStringLiteral("始发站"), QStringLiteral("两者"), 0);
        dm(QStringLiteral("始发站"), QStringLiteral("本模板"), 12);
        // 两者 is both common and in template 12, yet every expected list holds it once.
        dm(QStringLiteral("始发站"), QStringLiteral("两者"), 12);
        // Entries of template 13, and the 国家 entry of another list, must never appear.
        dm(QStringLiteral("始发站"), QStringLiteral("别的模板"), 13);
        dm(QStringLiteral("国家"), QStringLiteral("中国"), 0);
        QCOMPARE(contacts::Lookups(*db).loadDMListByName(QStringLiteral("始发站"), ids), expect);
    }

    void currencyAndProvinceLookups() {
        exec(QStringLiteral("INSERT INTO coins(\"币种\",\"缩写\",\"顺序\") VALUES('人民币','￥',2),('美元','$',1)"));
        exec(QStringLiteral("INSERT INTO DMTable2 VALUES('省市','广东','深圳'),('省市','广东 ','广州'),"
                            "('省市','北京','北京'),('其他','广东','X'),('省市','广西壮族自治区','南宁市')"));
        contacts::Lookups l(*db);
        QCOMPARE(l.getMoneyCodeByName(QStringLiteral("美元")), QStringLiteral("$"));
        QCOMPARE(l.getMoneyNameByCode(QStringLiteral("￥")), QStringLiteral("人民币"));
        // A name matching nothing, here one ending in a quote, gives an empty string rather than
        // an error.
        QCOMPARE(l.getMoneyCodeByName(QStringLiteral("欧元'")), QString());
        QCOMPARE(l.loadMoneyTypeList().size(), 2);
        // The padded argument matches both 广东 rows, the stored blank included, leaves out the 其他
        // row's X, and returns the cities in an order other than insertion.
        QCOMPARE(l.loadCitysByProvince(QStringLiteral(" 广东")), (QStringList{"广州", "深圳"}));
        QCOMPARE(l.loadCitysByProvince(QString()), QStringList());
        // The short name of a province written out in the list.
        QCOMPARE(l.loadCitysByProvince(QStringLiteral("广西")), QStringList{"南宁市"});
        // A bare prefix matches nothing, unlike the short province name above.
        QCOMPARE(l.loadCitysByProvince(QStringLiteral("广")), QStringList());
        QVERIFY(l.loadProvinces().contains(QStringLiteral("北京")));
    }

    void dictionaryEditor() {
        exec(QStringLiteral("INSERT INTO CKTypeTable(CheckTypeID, TypeName, Visiable) VALUES"
                            "(5,'快递单（顺丰）','启用'),(6,'快递单（旧）','停用隐藏')"));
        dm(QStringLiteral("计量单位"), QStringLiteral("个"), 0);
        dm(QStringLiteral("cfgPrintCopies"), QStringLiteral("1"), 0);
        RecordingMessageSink sink;
        shell::DictionaryEditor e(*db, sink);

        const auto choices = e.templateChoices();
        QCOMPARE(int(choices.size()), 2);  // the hidden template is not offered
        // The all-bills choice comes first, then template 5.
        QCOMPARE(choices[0].second, QStringLiteral("<适用所有单据>"));
        QCOMPARE(choices[1].first, 5);

        // A template without names of its own shows the common ones; options never show.
        QCOMPARE(e.listNames(5), QStringList{"计量单位"});
        // A name of blanks only is refused with a message.
        QVERIFY(!e.addList(5, QStringLiteral("  ")));
        QCOMPARE(sink.last(), QStringLiteral("请输入字典名称"));
        // A quote in the name is accepted; adding the same name again is refused as a duplicate.
        QVERIFY(e.addList(5, QStringLiteral("始发站'")));
        QVERIFY(!e.addList(5, QStringLiteral("始发站'")));
        QCOMPARE(sink.last(), QStringLiteral("字典项目【始发站'】已经存在"));
        // A list of the template's own joins the common ones, never hides them.
        QCOMPARE(e.listNames(5), (QStringList{"始发站'", "计量单位"}));
        QCOMPARE(e.listNames(0), QStringList{"计量单位"});
        // A new list starts with this placeholder entry, listed first.
        QCOMPARE(e.entries(5, QStringLiteral("始发站'"), true).front().value, QStringLiteral("<空>"));

        // A rowId of 0 marks an entry as new; saveEntries writes the assigned ids back, which
        // deleteEntry below relies on. The second entry belongs to template 0.
        std::vector<shell::DictionaryEditor::Entry> add{{0, QStringLiteral("深圳"), 5}, {0, QStringLiteral("a%_"), 0}};
        QVERIFY(e.saveEntries(QStringLiteral("始发站'"), add));
        QVERIFY(add[0].rowId > 0);
        // Without the flag the list shows 2 rows (placeholder and 深圳), with it 3; deleting the
        // template-0 entry brings the flagged count back to 2.
        QCOMPARE(e.entries(5, QStringLiteral("始发站'"), false).size(), size_t(2));
        QCOMPARE(e.entries(5, QStringLiteral("始发站'"), true).size(), size_t(3));
        QVERIFY(e.deleteEntry(add[1].rowId));
        QCOMPARE(e.entries(5, QStringLiteral("始发站'"), true).size(), size_t(2));
    }

    void currencyRefusals_data() {
        // Each row gives the expected message and caption; the caption 成功 alone marks a row that
        // should add.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no name") << " " << "$" << "请填写要添加的币种名称！" << "输入不完整";
        QTest::newRow("no code") << "港币" << "" << "请填写要添加的币种简码！" << "输入不完整";
        // Checked against the 人民币 row the test seeds before every row.
        QTest::newRow("name exists") << "人民币" << "R" << "币种\"人民币\"已经存在！" << "存在的币种";
        // Refused for the code alone, although the name is new.
        QTest::newRow("code exists under another name") << "元" << "￥" << "币种简码\"￥\"已经存在！"
                                                          << "存在的币种简码";
        QTest::newRow("added") << "港币" << "HK$" << "新币种添加成功！" << "成功";
    }
    void currencyRefusals() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        exec(QStringLiteral("INSERT INTO coins(\"币种\",\"缩写\",\"顺序\") VALUES('人民币','￥',0)"));
        RecordingMessageSink sink;
        shell::CurrencyEditor e(*db, sink);
        const bool added = e.add(name, code);
        QCOMPARE(added, caption == QStringLiteral("成功"));
        QCOMPARE(sink.last(), message);
        QCOMPARE(sink.messages.back().caption, caption);
        // A refusal leaves only the seeded row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM coins")), added ? 2 : 1);
    }

    void currencyChangeAndDelete() {
        exec(QStringLiteral("INSERT INTO coins(\"币种\",\"缩写\",\"顺序\") VALUES('人民币','￥',0)"));
        RecordingMessageSink sink;
        shell::CurrencyEditor e(*db, sink);
        using C = shell::CurrencyEditor::Change;
        // Refusals in turn: nothing selected, a new name differing from the selected one, then a
        // blank code; only the fourth call writes.
        QCOMPARE(e.change(QString(), QString(), QStringLiteral("R")), C::Refused);
        QCOMPARE(sink.last(), QStringLiteral("请先选中要修改的币种名称！"));
        QCOMPARE(e.change(QStringLiteral("人民币"), QStringLiteral("RMB"), QStringLiteral("R")), C::NameChanged);
        QCOMPARE(sink.last(), QStringLiteral("修改不能改变币种名称！"));
        QCOMPARE(e.change(QStringLiteral("人民币"), QStringLiteral("人民币"), QStringLiteral(" ")), C::Refused);
        QCOMPARE(sink.last(), QStringLiteral("请输入新的币种简码！"));
        QCOMPARE(e.change(QStringLiteral("人民币"), QStringLiteral("人民币"), QStringLiteral("RMB")), C::Done);
        QCOMPARE(sink.last(), QStringLiteral("币种\"人民币\"修改成功！"));
        QCOMPARE(contacts::Lookups(*db).getMoneyCodeByName(QStringLiteral("人民币")), QStringLiteral("RMB"));
        QVERIFY(!e.remove(QString()));
        QCOMPARE(sink.last(), QStringLiteral("请先选中要删除的币种！"));
        QVERIFY(e.remove(QStringLiteral("人民币")));
        QCOMPARE(sink.last(), QStringLiteral("币种\"人民币\"删除成功！"));
        // Removing the only row leaves the table empty.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM coins")), 0);
    }

    void provinceCodes() {
        RecordingMessageSink sink;
        shell::ProvinceEditor e(*db, sink);
        using R = shell::ProvinceEditor::Result;
        // A blank city is refused.
        QCOMPARE(e.add(QStringLiteral("广东"), QStringLiteral(" ")), R::Refused);
        QCOMPARE(sink.last(), QStringLiteral("省和市输入不能为空！"));
        // The blanks around the province are trimmed, as the message 广东--深圳 shows.
        QCOMPARE(e.add(QStringLiteral(" 广东 "), QStringLiteral("深圳")), R::Done);
        QCOMPARE(sink.last(), QStringLiteral("\"广东--深圳\"代码添加成功！"));
        // The trailing blank on the city does not make a new pair.
        QCOMPARE(e.add(QStringLiteral("广东"), QStringLiteral("深圳 ")), R::Exists);
        QCOMPARE(sink.last(), QStringLiteral("\"广东--深圳\" 已经存在，不需要添加！"));
        QCOMPARE(e.change(QStringLiteral("广东"), QString(), QStringLiteral("广东"), QStringLiteral("x")), R::Refused);
        QCOMPARE(sink.last(), QStringLiteral("请先选中要修改的市(县)！"));
        QCOMPARE(e.change(QStringLiteral("广东"), QStringLiteral("深圳"), QStringLiteral("广东"), QStringLiteral("深圳市")),
                 R::Done);
        QCOMPARE(sink.last(), QStringLiteral("修改成功！"));
        QCOMPARE(contacts::Lookups(*db).loadCitysByProvince(QStringLiteral("广东")), QStringList{"深圳市"});
        // Cleared so the next check can show that a refused remove records no message.
        sink.clear();
        QCOMPARE(e.remove(QStringLiteral("广东"), QString()), R::Refused);  // nothing selected
        QVERIFY(sink.messages.empty());
        QCOMPARE(e.remove(QStringLiteral("广东"), QStringLiteral("深圳市")), R::Done);
        QCOMPARE(sink.last(), QStringLiteral("删除成功！"));
        // Removing the province's last city leaves no province listed.
        QVERIFY(contacts::Lookups(*db).loadProvinces().isEmpty());
    }
};

QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
