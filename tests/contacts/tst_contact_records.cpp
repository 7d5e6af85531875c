/*
 * Qt Test suite for PersonStore run directly against the main database, with no window involved.
 * It covers input-code lookups with wildcards, exact lookups by name, account and contact,
 * load-by-id return codes, insert versus update on save, bill-party matching, the default drawer,
 * and the group, province and company lists. Each test function starts from a fresh data folder
 * and an emptied contacts table, and the small helpers build, save and count rows.
 */
#include <QSqlQuery>
#include <QtTest>

#include "contacts/person.h"
#include "contacts/person_store.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using contacts::PersonStore;
using contacts::TPerson;

namespace {

// Sets only the given fields. Everything else keeps TPerson's defaults, including ID 0, which
// makes a save insert.
TPerson person(const QString& name, const QString& code = {}, const QString& contactor = {},
               const QString& acct = {}) {
    TPerson p;
    p.Name = name;
    p.InputCode = code;
    p.Contactor = contactor;
    p.BankAcct = acct;
    return p;
}

}  // namespace

class TestContactRecords : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    std::unique_ptr<store::Database> db;

    // Takes a copy, so the caller's object does not receive the id. Callers use the returned p.ID
    // instead. A save result other than 1 is logged with the store's reason.
    int add(TPerson p) {
        PersonStore s(*db);
        QString why;
        if (s.savePerson(p, &why) != 1) qWarning() << why;
        return p.ID;
    }
    int rows() const {
        QSqlQuery q(db->db());
        q.exec(QStringLiteral("SELECT COUNT(*) FROM CKPersonalInfoTable"));
        q.next();
        return q.value(0).toInt();
    }

private slots:
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        // The opened database may already hold rows, so the table is emptied before each test.
        QSqlQuery(db->db()).exec(QStringLiteral("DELETE FROM CKPersonalInfoTable"));
    }
    void cleanup() {
        db.reset();
        dir.reset();
    }

    // Without * or %, a code must match exactly. Either wildcard, anywhere in the code, switches
    // to a contains search on the code with the wildcards removed. For example, a*b% becomes "ab"
    // and finds XAB1, so the match ignores case. Codes made only of wildcards, and empty codes,
    // find nothing.
    void inputCodeLookup_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("found");  // full name, empty for none
        QTest::newRow("exact") << "qly01" << "青岚一号";
        QTest::newRow("exact is not containment") << "AB" << "";
        QTest::newRow("star switches to contains") << "AB*" << "含AB";
        QTest::newRow("percent at front") << "%AB" << "含AB";
        QTest::newRow("wildcards anywhere, not positional") << "a*b%" << "含AB";
        QTest::newRow("only wildcards") << "%*%" << "";
        QTest::newRow("empty") << "" << "";
        // q_1* must find only q_1. The qx1 row would also match if _ were passed through as a
        // single-character wildcard.
        QTest::newRow("underscore is literal") << "q_1*" << "下划线";
        QTest::newRow("quote and dashes") << "o'k--*" << "引号";
    }
    void inputCodeLookup() {
        QFETCH(QString, code);
        QFETCH(QString, found);
        add(person(QStringLiteral("青岚一号"), QStringLiteral("qly01")));
        add(person(QStringLiteral("任意字符"), QStringLiteral("qx1")));  // would match an unescaped q_1
        add(person(QStringLiteral("含AB"), QStringLiteral("XAB1")));
        add(person(QStringLiteral("下划线"), QStringLiteral("q_1")));
        add(person(QStringLiteral("引号"), QStringLiteral("o'k--x")));
        // Each data row runs against the same five seeded codes. A missing result compares as an
        // empty name.
        const auto p = PersonStore(*db).fetchPersonByInputCode(code);
        QCOMPARE(p ? p->Name : QString(), found);
    }

    void exactLookups() {
        const QString longName = QString(80, QChar(u'长'));
        // Quotes, % and _, dashes and a semicolon must all round-trip as plain text in both the
        // save and the lookup.
        const QString tricky = QStringLiteral("A'B\"C%_--; DROP TABLE x");
        add(person(longName, {}, QStringLiteral("张三"), QStringLiteral("6222")));
        add(person(tricky, {}, QStringLiteral("李四")));
        add(person(QStringLiteral("同名公司"), {}, QStringLiteral("王五"), QStringLiteral("111")));
        add(person(QStringLiteral("同名公司"), {}, QStringLiteral("赵六"), QStringLiteral("222")));
        PersonStore s(*db);

        QCOMPARE(s.fetchPersonByName(longName)->Name, longName);
        QCOMPARE(s.fetchPersonByName(tricky)->Contactor, QStringLiteral("李四"));
        // A prefix of a stored name finds nothing, and neither does an empty name.
        QVERIFY(!s.fetchPersonByName(QStringLiteral("A'B")));  // exact, never containment
        QVERIFY(!s.fetchPersonByName(QString()));

        // Two rows share a name. The second field, account or contactor, picks between them, and a
        // mismatched account finds nothing.
        QCOMPARE(s.fetchPersonByNameAndAcct(QStringLiteral("同名公司"), QStringLiteral("222"))->Contactor,
                 QStringLiteral("赵六"));
        QVERIFY(!s.fetchPersonByNameAndAcct(QStringLiteral("同名公司"), QStringLiteral("6222")));
        QCOMPARE(s.fetchPersonByNameAndContactor(QStringLiteral("同名公司"), QStringLiteral("王五"))->BankAcct,
                 QStringLiteral("111"));
        QCOMPARE(s.fetchPersonByContactor(QStringLiteral("张三"))->Name, longName);
        QVERIFY(!s.fetchPersonByContactor(QString()));
        QVERIFY(!s.fetchDefaultDrawer());
    }

    void loadById() {
        PersonStore s(*db);
        TPerson fresh;
        // The return codes are -1 for a TPerson without an id, 0 when no row has that id, and 1
        // when the row loads. On 0 the object is left unchanged, as gone.Name shows.
        QCOMPARE(s.loadPersonByID(fresh), -1);
        TPerson p = person(QStringLiteral("甲"));
        p.Remark = QStringLiteral("备注");
        const int id = add(p);
        TPerson gone;
        gone.ID = id + 100;
        gone.Name = QStringLiteral("保持");
        QCOMPARE(s.loadPersonByID(gone), 0);
        QCOMPARE(gone.Name, QStringLiteral("保持"));
        TPerson back;
        back.ID = id;
        QCOMPARE(s.loadPersonByID(back), 1);
        QCOMPARE(back.Name, QStringLiteral("甲"));
        QCOMPARE(back.Remark, QStringLiteral("备注"));
        QCOMPARE(back.Town, QString());
    }

    // A saved new contact takes the database's id, so saving it again
    // updates the row instead of adding a second one.
    void saveTwiceUpdates() {
        PersonStore s(*db);
        TPerson p = person(QStringLiteral("新单位"), QStringLiteral("xdw"));
        QCOMPARE(p.ID, 0);
        QCOMPARE(s.savePerson(p), 1);
        QVERIFY(p.ID > 0);
        p.Phone = QStringLiteral("0755-1");
        QCOMPARE(s.savePerson(p), 1);
        QCOMPARE(rows(), 1);
        TPerson back;
        back.ID = p.ID;
        QCOMPARE(s.loadPersonByID(back), 1);
        // Every field read back must equal what was saved, including the id written back by the
        // first save.
        QCOMPARE(back, p);
        // A copy without its id is a new row (the multi-account case).
        TPerson copy = p;
        copy.ID = 0;
        QCOMPARE(s.savePerson(copy), 1);
        QVERIFY(copy.ID != p.ID);
        QCOMPARE(rows(), 2);
        // Empty texts are stored as empty strings.
        QSqlQuery q(db->db());
        // Town was never set. No NULL in the 镇区 column shows that empty text is written as an
        // empty string.
        q.exec(QStringLiteral("SELECT COUNT(*) FROM CKPersonalInfoTable WHERE \"镇区\" IS NULL"));
        q.next();
        QCOMPARE(q.value(0).toInt(), 0);
    }

    void clearPerson() {
        contacts::TPersonKDD p;
        p.ID = 5;
        p.Name = QStringLiteral("x");
        p.Goods = QStringLiteral("书");
        p.DestSite = QStringLiteral("广州");
        // Resets the id to -1 and clears every text field, including those of the TPersonKDD type.
        contacts::clearPerson(p);
        QCOMPARE(p.ID, -1);
        QVERIFY(p.Name.isEmpty() && p.Goods.isEmpty() && p.DestSite.isEmpty());
    }

    void billPartyMatch_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contactor");
        QTest::addColumn<QString>("acct");
        QTest::addColumn<QString>("expectRemark");  // remark of the matched row, empty: none
        // Against the three rows below: an account that is given must match, so 甲公司 with 张三 and A9
        // finds nothing. Name plus contactor picks r2, a name alone finds the single 乙公司, and a
        // contactor alone finds r1.
        QTest::newRow("name and account both match") << "甲公司" << "" << "A2" << "r2";
        QTest::newRow("account must match too") << "甲公司" << "张三" << "A9" << "";
        QTest::newRow("name and contact") << "甲公司" << "李四" << "" << "r2";
        QTest::newRow("name alone") << "乙公司" << "" << "" << "r3";
        QTest::newRow("contact alone") << "" << "张三" << "" << "r1";
        QTest::newRow("nothing") << "" << "" << "" << "";
    }
    void billPartyMatch() {
        QFETCH(QString, name);
        QFETCH(QString, contactor);
        QFETCH(QString, acct);
        QFETCH(QString, expectRemark);
        auto row = [&](const char* n, const char* c, const char* a, const char* r) {
            TPerson p = person(QString::fromUtf8(n), {}, QString::fromUtf8(c), QString::fromUtf8(a));
            p.Remark = QString::fromUtf8(r);
            add(p);
        };
        row("甲公司", "张三", "A1", "r1");
        row("甲公司", "李四", "A2", "r2");
        row("乙公司", "王五", "", "r3");
        const auto m = PersonStore(*db).findBillParty(person(name, {}, contactor, acct));
        QCOMPARE(m ? m->Remark : QString(), expectRemark);
    }

    void defaultDrawerAndLists() {
        PersonStore s(*db);
        TPerson a = person(QStringLiteral("甲"));
        a.Group = contacts::kDefaultDrawerGroup;
        a.Province = QStringLiteral("广东");
        TPerson b = person(QStringLiteral("乙"));
        b.Group = contacts::kDefaultDrawerGroup;  // two drawers, as after an import
        b.Province = QStringLiteral(" ");
        TPerson c = person(QStringLiteral("丙"));
        c.Group = QStringLiteral("B组");
        c.Province = QStringLiteral("北京");
        c.UnitType = contacts::kOtherUnit;
        TPerson d = person(QStringLiteral("丁"));
        d.Group = QStringLiteral("A组");
        d.Province = QStringLiteral("广东");
        // The id is written back by hand because add works on a copy. a and b both start in the
        // drawer group.
        for (TPerson* p : {&a, &b, &c, &d}) p->ID = add(*p);
        QVERIFY(s.fetchDefaultDrawer().has_value());

        QString why;
        // setDefaultDrawer leaves exactly one row in the drawer group. That row is c, now with
        // own-unit type, whatever its earlier group and type were.
        QVERIFY2(s.setDefaultDrawer(c.ID, &why), qPrintable(why));
        QSqlQuery q(db->db());
        q.exec(QStringLiteral("SELECT ID, \"单位类型\" FROM CKPersonalInfoTable WHERE \"分组\" = '默认出票人'"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), c.ID);
        QCOMPARE(q.value(1).toString(), contacts::kOwnUnit);
        QVERIFY(!q.next());
        QCOMPARE(s.fetchDefaultDrawer()->Name, QStringLiteral("丙"));

        // After that change only A组 remains: the drawer group is not listed and c's B组 is gone.
        // Provinces drop the blank " " and the duplicate 广东, and come back sorted.
        QCOMPARE(s.loadPersonTableGroupList(), (QStringList{QStringLiteral("A组")}));
        QCOMPARE(s.loadPersonTableProvinceList(), (QStringList{QStringLiteral("北京"), QStringLiteral("广东")}));
        QCOMPARE(s.loadCompanyList(contacts::kOwnUnit), (QStringList{QStringLiteral("丙")}));
        QCOMPARE(s.loadCompanyList().size(), 4);

        // Deleting by own-unit type removes only c. An empty type deletes the remaining three
        // rows.
        QCOMPARE(s.deleteAllPersons(contacts::kOwnUnit), 1);
        QCOMPARE(rows(), 3);
        QCOMPARE(s.deleteAllPersons(QString()), 3);
        QCOMPARE(rows(), 0);
    }
};

QTEST_MAIN(TestContactRecords)
#include "tst_contact_records.moc"
