/*
 * Exercises ReceiverList, the table of receivers for batch printing, on a database that init opens
 * in a new data-folder fixture before every test function. Rows come in through
 * addReceiverAndGoods, addRow and the add helper. They are read back through row and listIds with
 * a ListFilter. They are changed by markPrinted, updateCell, fillColumn, deleteRows and clearAll.
 * The last test sets the table aside and checks slipValuesForRow, which turns a row's columns into
 * control/value pairs under a visibility predicate.
 */
#include <QSqlQuery>
#include <QtTest>
#include <memory>

#include "batch/receiver_list.h"
#include "batch/slip_fill.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using batch::ListFilter;
using batch::ReceiverList;

class TestReceiverList : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    // Opened by init on the main database of the current fixture; every ReceiverList in the tests
    // works on this connection.
    std::unique_ptr<store::Database> db;

    // Adds a receiver stamped with when and returns the new ID, or 0 when the list refuses the
    // person. The address is always filled, so only contact and phone vary between calls.
    qint64 add(ReceiverList& list, const QString& contact, const QString& phone, const QDateTime& when) {
        contacts::TPersonKDD p;
        p.Contactor = contact;
        p.Phone = phone;
        p.Address = QStringLiteral("建国路1号");
        // Must come before addReceiverAndGoods, because the filters test needs each row to carry
        // its own time: ten days back, a minute back or now.
        list.setEntryTime(when);
        return list.addReceiverAndGoods(p);
    }

private slots:
    // The fixture is replaced first, so the database opened next is the main database of the new
    // folder. A failed fixture stops the test with the fixture's own error text.
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
    }

    // A database of an older release gets the two columns; its rows stay,
    // unprinted and without an entry time.
    void addsColumnsToOlderTable() {
        // Replaces the table with one of only four columns and a single old row, then lets the
        // ReceiverList constructor upgrade it.
        QSqlQuery q(db->db());
        QVERIFY(q.exec("DROP TABLE ReceiverList"));
        QVERIFY(q.exec("CREATE TABLE ReceiverList (ID INTEGER PRIMARY KEY AUTOINCREMENT, \"全称\" TEXT, "
                       "\"联系人\" TEXT, \"批打分组\" TEXT)"));
        QVERIFY(q.exec("INSERT INTO ReceiverList (\"联系人\") VALUES ('老数据')"));
        ReceiverList list(db->db());
        QVERIFY2(list.ok(), qPrintable(list.lastError()));
        QVERIFY(list.columns().contains(batch::kEntryTimeColumn));
        // The upgraded old row passes the Unprinted filter, but with no entry time it falls
        // outside every date range, so the dated filter finds nothing.
        ListFilter unprinted;
        unprinted.printed = ListFilter::Printed::Unprinted;
        QCOMPARE(list.listIds(unprinted).size(), 1);
        ListFilter dated;
        dated.anyDate = false;
        dated.from = QDateTime::currentDateTime().addDays(-3);
        dated.to = QDateTime::currentDateTime();
        QCOMPARE(list.listIds(dated).size(), 0);
        QVERIFY(ReceiverList(db->db()).ok());  // a second open adds nothing
    }

    void addsReceiversAndRefusesEmptyOnes() {
        ReceiverList list(db->db());
        contacts::TPersonKDD p;
        p.Handset = QStringLiteral("13800138000");
        p.Province = QStringLiteral("广东");
        // Handset and province alone make no receiver: the call returns 0 and nothing is stored.
        QCOMPARE(list.addReceiverAndGoods(p), qint64(0));
        p.Contactor = QStringLiteral("张三");
        p.Goods = QStringLiteral("书");
        p.DestSite = QStringLiteral("深圳");
        // Once a contact is added the row is stored: the handset lands in 手机 and the goods in
        // 内件说明. The row starts with printed state "0" and gets an entry time, even though
        // setEntryTime was never called on this list.
        const qint64 id = list.addReceiverAndGoods(p);
        QVERIFY(id > 0);
        const auto row = list.row(id);
        QCOMPARE(row.value("联系人"), QStringLiteral("张三"));
        QCOMPARE(row.value("手机"), QStringLiteral("13800138000"));
        QCOMPARE(row.value("内件说明"), QStringLiteral("书"));
        QCOMPARE(row.value("目的站"), QStringLiteral("深圳"));
        QCOMPARE(row.value(batch::kPrintedColumn), QStringLiteral("0"));
        QVERIFY(!row.value(batch::kEntryTimeColumn).isEmpty());

        // Import rows: only the table's own columns, never ID or the state.
        QVERIFY(list.addRow({{QStringLiteral("联系人"), QStringLiteral("李四")}}) > 0);
        // A key that names no column of the table, here one holding a quote and SQL text, makes
        // addRow return -1.
        QCOMPARE(list.addRow({{QStringLiteral("联系人\" TEXT); DROP TABLE ReceiverList; --"), "x"}}), qint64(-1));
        // The printed-state column is refused the same way, although it does exist.
        QCOMPARE(list.addRow({{batch::kPrintedColumn, "1"}}), qint64(-1));
        // Only the first receiver and 李四 were stored; the two refused rows added nothing.
        QCOMPARE(list.listIds({}).size(), 2);
    }

    // The date range, the printed state and the key filter work together;
    // key text is data, never SQL.
    void filters() {
        ReceiverList list(db->db());
        const QDateTime now = QDateTime::currentDateTime();
        // old is ten days back, fresh a minute back, and quote is now with an apostrophe in its
        // contact; only fresh gets marked printed.
        const qint64 old = add(list, QStringLiteral("王五"), QStringLiteral("0755-1234567"), now.addDays(-10));
        const qint64 fresh = add(list, QStringLiteral("赵六"), QStringLiteral("020-7654321"), now.addSecs(-60));
        const qint64 quote = add(list, QStringLiteral("O'Neil"), QString(), now);
        QVERIFY(list.markPrinted({fresh}));

        ListFilter f;
        // With no filter set, IDs come in ascending order; descending reverses that order.
        QCOMPARE(list.listIds(f), (QList<qint64>{old, fresh, quote}));
        f.descending = true;
        QCOMPARE(list.listIds(f), (QList<qint64>{quote, fresh, old}));
        f = {};
        f.anyDate = false;
        f.from = now.addDays(-3);
        f.to = now;
        // The range from three days back to now keeps fresh and quote. Quote is stamped with now
        // itself and still falls inside the range.
        QCOMPARE(list.listIds(f), (QList<qint64>{fresh, quote}));
        // The printed state narrows the same date range: Unprinted leaves quote and Printed leaves
        // fresh.
        f.printed = ListFilter::Printed::Unprinted;
        QCOMPARE(list.listIds(f), (QList<qint64>{quote}));
        f.printed = ListFilter::Printed::Printed;
        QCOMPARE(list.listIds(f), (QList<qint64>{fresh}));

        ListFilter k;
        k.keyColumns = {QStringLiteral("联系人"), QStringLiteral("全称"), QStringLiteral("电话")};
        // Without keyEquals the key matches as contained text in any of the listed columns; "0755"
        // appears only in old's phone.
        k.key = QStringLiteral("0755");
        QCOMPARE(list.listIds(k), (QList<qint64>{old}));
        // With keyEquals on, a key that holds an apostrophe finds the exact contact.
        k.key = QStringLiteral("O'Neil");
        k.keyEquals = true;
        QCOMPARE(list.listIds(k), (QList<qint64>{quote}));
        // SQL text used as the key finds no rows, rather than every row.
        k.key = QStringLiteral("' OR 1=1 --");
        QCOMPARE(list.listIds(k), QList<qint64>{});
        // A key column that the table lacks yields an empty list, not an error and not all rows.
        k.keyColumns = {QStringLiteral("no such column")};
        k.key = QStringLiteral("x");
        QCOMPARE(list.listIds(k), QList<qint64>{});
    }

    void fillColumnJoinsNullAsEmpty() {
        ReceiverList list(db->db());
        QVERIFY(list.addRow({{"省", "广东"}, {"市", "深圳市"}, {"地址", "南山区科技园"}, {"联系人", "甲"}}) > 0);
        // The second row has no city.
        const qint64 noCity = list.addRow({{"省", "广东"}, {"地址", "某路"}, {"联系人", "乙"}});
        QVERIFY(noCity > 0);
        QVERIFY(list.updateCell(noCity, "市", QString()));
        QSqlQuery q(db->db());
        // The direct UPDATE after updateCell makes the city cell a real NULL, which is the case
        // fillColumn must read as empty.
        QVERIFY(q.exec(QStringLiteral("UPDATE ReceiverList SET \"市\" = NULL WHERE ID = %1").arg(noCity)));

        // Each "@" part reads the named column, other parts are literal text, and the parts are
        // joined. The return value is the number of rows written, here 2. For noCity: 广东 + (NULL →
        // "") + 某路 = 广东某路.
        QCOMPARE(list.fillColumn("地址", {"@省", "@市", "@地址"}), 2);
        QCOMPARE(list.row(noCity).value("地址"), QStringLiteral("广东某路"));
        // A second fill reads the address already filled: 广东 + 深圳市 + 广东深圳市南山区科技园 gives the doubled
        // text checked below, so repeating a fill is not idempotent.
        QCOMPARE(list.fillColumn("地址", {"@省", "@市", "@地址"}), 2);
        const QList<qint64> ids = list.listIds({});
        QCOMPARE(list.row(ids.first()).value("地址"), QStringLiteral("广东深圳市广东深圳市南山区科技园"));

        // Literal parts are stored as text, quote and SQL included: 收货地址: + 乙 + the literal.
        QCOMPARE(list.fillColumn("备注", {"收货地址:", "@联系人", "'); DROP TABLE x; --"}), 2);
        QCOMPARE(list.row(noCity).value("备注"), QStringLiteral("收货地址:乙'); DROP TABLE x; --"));
        // Parts that are all empty still count both rows and leave 备注 empty.
        QCOMPARE(list.fillColumn("备注", {"", "", ""}), 2);
        QCOMPARE(list.row(noCity).value("备注"), QString());
        // An "@" that names no column returns -1, and so does using ID as the target column.
        QCOMPARE(list.fillColumn("备注", {"@不存在", "", ""}), -1);
        QCOMPARE(list.fillColumn("ID", {"1", "", ""}), -1);
    }

    void clearAllRestartsNumbering() {
        ReceiverList list(db->db());
        // Three rows are added; deleting the first leaves two.
        for (int i = 0; i < 3; ++i) QVERIFY(list.addRow({{"联系人", "某"}}) > 0);
        QVERIFY(list.deleteRows({list.listIds({}).first()}));
        QCOMPARE(list.listIds({}).size(), 2);
        QVERIFY(list.clearAll());
        QCOMPARE(list.listIds({}).size(), 0);
        // After clearAll the next row gets ID 1 again, so clearAll also restarts the ID numbering.
        QCOMPARE(list.addRow({{"联系人", "新"}}), qint64(1));
    }

    // Each data row gives whether 备注 is shown, whether the mobile is hidden and the value of
    // 金额大写1. It also gives what zdskrDH and zdJEDX1 should then hold and whether zdBz should be
    // present.
    void slipValuesOfRow_data() {
        QTest::addColumn<bool>("remarkShown");
        QTest::addColumn<bool>("handsetHidden");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("wantPhone");
        QTest::addColumn<QString>("wantAmount");
        QTest::addColumn<bool>("wantsRemark");
        QTest::newRow("all shown") << true << false << "125" << "0755-1" << "125" << true;
        // "12.5" leaves zdJEDX1 empty while "125" passes through. With the remark hidden, zdBz is
        // left out entirely rather than filled with an empty value.
        QTest::newRow("remark hidden, decimal amount") << false << false << "12.5" << "0755-1" << "" << false;
        // With the mobile hidden, zdskrDH carries 电话 and 手机 joined by "/".
        QTest::newRow("mobile hidden joins phone") << true << true << "" << "0755-1/13800138000" << "" << true;
    }
    void slipValuesOfRow() {
        QFETCH(bool, remarkShown);
        QFETCH(bool, handsetHidden);
        QFETCH(QString, amount);
        // The row has no 联系人 key at all, yet zdSKR must still appear.
        const QHash<QString, QString> row = {{"电话", "0755-1"}, {"手机", "13800138000"}, {"备注", "易碎"},
                                             {"金额大写1", amount}, {"目的地", "深圳"}};
        // The predicate shows every column, except 备注 when remarkShown is false.
        const auto values = batch::slipValuesForRow(
            row, [&](const QString& c) { return remarkShown || c != QStringLiteral("备注"); }, handsetHidden);
        QHash<QString, QString> byControl;
        for (const auto& v : values) byControl.insert(v.control, v.value);
        QTEST(byControl.value("zdskrDH"), "wantPhone");
        QTEST(byControl.value("zdJEDX1"), "wantAmount");
        QTEST(byControl.contains("zdBz"), "wantsRemark");
        QCOMPARE(byControl.value("cbDestSite"), QStringLiteral("深圳"));
        QVERIFY(byControl.contains("zdSKR"));  // always-filled columns fill even when absent
        // zdSKR also comes first in the returned list.
        QCOMPARE(values.front().control, QStringLiteral("zdSKR"));
    }
};

QTEST_GUILESS_MAIN(TestReceiverList)
#include "tst_receiver_list.moc"
