/*
 * Qt Test cases for the bill-history core: building filtered SQL queries, summing counts and
 * totals, checking sort columns, turning date-tree nodes into date ranges, editing stored rows,
 * pre-entering runs of bill numbers, looking up mnemonic codes and building tracking URLs. The Db
 * helper opens a database inside a temporary data folder, inserts rows with bound values, and runs
 * a HistoryQuery's sql and binds to collect the 流水号 ids it returns. Each test slot builds its own
 * Db, so no rows carry over between tests. The data-driven checks pair each *_data slot with the
 * slot of the same name, which reads one row per run through QFETCH.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrlQuery>

#include "bills/history/history_query.h"
#include "bills/history/history_store.h"
#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"
#include "support/data_folder_fixture.h"

using namespace bills::history;
using Ids = QList<int>;

namespace {

// Test database: the folder fixture supplies the directory and must outlive db, so it is declared
// first and destroyed last.
struct Db {
    testsupport::DataFolderFixture folder;
    store::Database db;
    // The && stops before db.open when the fixture failed, so no database is opened at a bad path.
    bool open() { return folder.ok() && db.open(folder.path() + QStringLiteral("Data/EPData.ini")); }
    // The column names and placeholders are built in the same QVariantMap key order that the bind
    // loop walks, so each value lands in its own column. Column names are quoted; the table name
    // is pasted in as given.
    void insert(const QString& table, const QVariantMap& row) {
        QStringList cols, marks;
        QSqlQuery q(db.db());
        for (auto it = row.begin(); it != row.end(); ++it) {
            cols << store::quoteIdentifier(it.key());
            marks << QStringLiteral("?");
        }
        // QVERIFY returns from this void helper on failure, so the test records the failure and
        // insert stops there.
        QVERIFY(q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(u','), marks.join(u','))));
        for (const QVariant& v : row) q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Returns the ids in the order the query yields them. {-1} means prepare failed and {-2} means
    // exec failed, so a comparison with an expected list shows which step broke.
    Ids ids(const HistoryQuery& hq) {
        Ids out;
        QSqlQuery q(db.db());
        // Binds are added by position, so hq.binds must follow the order of the ? marks in hq.sql.
        if (!q.prepare(hq.sql)) return {-1};
        for (const QVariant& v : hq.binds) q.addBindValue(v);
        if (!q.exec()) return {-2};
        while (q.next()) out << q.value(QStringLiteral("流水号")).toInt();
        return out;
    }
    QString value(const QString& sql) {
        QSqlQuery q(db.db());
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
};

// Five receipts whose texts hold the characters a LIKE pattern would
// misread, amounts that sort differently as text and as numbers, and dates
// with and without a time.
void fillReceipts(Db& d) {
    const char* rows[][6] = {
        // 顾客名称, 票据编号, 模板种类, 出票日期, 合计金额, 票据状态
        {"Acme 100%", "A-001", "T1", "2024-03-01", "12.50", "已用"},
        {"acme_x", "A-002", "T2", "2024-03-15 10:20:00", "100", "已用"},
        {"Beta'Co", "B-1", "T1", "2024-03-31", "9", "作废"},
        {"Acme", "", "T1", "2024-04-01", "", "未用"},
        {"Gamma", "G-7", "T2", "2024-02-29", "20元", "已用"},
    };
    // No 流水号 is given here. The tests below expect these five rows to get ids 1 to 5 in this
    // order.
    for (const auto& r : rows)
        d.insert(QStringLiteral("DataCheckReceipt"),
                 {{QStringLiteral("顾客名称"), QString::fromUtf8(r[0])},
                  {QStringLiteral("票据编号"), QString::fromUtf8(r[1])},
                  {QStringLiteral("模板种类"), QString::fromUtf8(r[2])},
                  {QStringLiteral("出票日期"), QString::fromUtf8(r[3])},
                  {QStringLiteral("合计金额"), QString::fromUtf8(r[4])},
                  {QStringLiteral("票据状态"), QString::fromUtf8(r[5])}});
}

}  // namespace

// Each slot opens a fresh Db, so the tests do not depend on the order they run in.
class TestHistoryCore : public QObject {
    Q_OBJECT

private slots:
    // Each column maps onto one HistoryFilter field. The expected ids are newest first because no
    // sort column is passed.
    void receiptFilters_data() {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<bool>("contains");
        QTest::addColumn<QString>("dates");  // "from..to" or empty
        QTest::addColumn<QString>("amountFrom");
        QTest::addColumn<QString>("amountTo");
        QTest::addColumn<Ids>("expected");

        const Ids all{5, 4, 3, 2, 1};
        // An empty filter keeps every row.
        QTest::newRow("no filter: all, newest first") << "" << "" << "" << true << "" << "" << "" << all;
        QTest::newRow("contains, any case") << "acme" << "" << "" << true << "" << "" << "" << Ids{4, 2, 1};
        QTest::newRow("exact") << "Acme" << "" << "" << false << "" << "" << "" << Ids{4};
        // An exact match ignores case: "ACME_X" finds "acme_x".
        QTest::newRow("exact, other case") << "ACME_X" << "" << "" << false << "" << "" << "" << Ids{2};
        // "%" and "_" must match only themselves. Read as a wildcard, "e_" would also match "Acme
        // 100%".
        QTest::newRow("percent is a character") << "100%" << "" << "" << true << "" << "" << "" << Ids{1};
        QTest::newRow("underscore is a character") << "e_" << "" << "" << true << "" << "" << "" << Ids{2};
        QTest::newRow("quote") << "'" << "" << "" << true << "" << "" << "" << Ids{3};
        // No stored text holds a backslash, so a backslash in the filter must not act as an escape
        // and pull in other rows.
        QTest::newRow("backslash matches nothing") << "\\" << "" << "" << true << "" << "" << "" << Ids{};
        QTest::newRow("long text") << QString(3000, u'a') << "" << "" << true << "" << "" << "" << Ids{};
        // This pattern is longer than SQLite's default LIKE pattern limit. The query must still
        // run and return nothing; a failed query would show up as {-2}.
        QTest::newRow("longer than any LIKE pattern") << QString(60000, u'x') << "" << "" << true << "" << ""
                                                      << "" << Ids{};
        QTest::newRow("number contains") << "" << "A-00" << "" << true << "" << "" << "" << Ids{2, 1};
        // "A-00" is only a prefix of the stored numbers, so an exact match finds nothing.
        QTest::newRow("number exact") << "" << "A-00" << "" << false << "" << "" << "" << Ids{};
        // Both end dates are kept, and the row stored with a time on 2024-03-15 still counts as
        // that day.
        QTest::newRow("dates include both ends, times too")
            << "" << "" << "" << true << "2024-03-15..2024-03-31" << "" << "" << Ids{3, 2};
        QTest::newRow("one day") << "" << "" << "" << true << "2024-03-01..2024-03-01" << "" << "" << Ids{1};
        QTest::newRow("leap day") << "" << "" << "" << true << "2024-02-29..2024-02-29" << "" << "" << Ids{5};
        // The amounts compare as numbers: 12.50, 100 and "20元" (read as 20) lie in 10..100, while
        // 9 and the blank are out. As text, "9" would sort above "100".
        QTest::newRow("amounts as numbers") << "" << "" << "" << true << "" << "10" << "100" << Ids{5, 2, 1};
        QTest::newRow("amount from only") << "" << "" << "" << true << "" << "20" << "" << Ids{5, 2};
        // A blank amount counts as 0, so an upper bound of 0 keeps only row 4.
        QTest::newRow("blank amount is 0") << "" << "" << "" << true << "" << "" << "0" << Ids{4};
        // A bound that is not a plain number is dropped, so every row passes.
        QTest::newRow("12a restricts nothing") << "" << "" << "" << true << "" << "12a" << "" << all;
        QTest::newRow("1.2.3 restricts nothing") << "" << "" << "" << true << "" << "" << "1.2.3" << all;
        // Trace: "acme" keeps 4, 2 and 1; T1 keeps 4 and 1; the dates keep both; an amount from 1
        // drops row 4, whose blank amount is 0. Only row 1 is left.
        QTest::newRow("combined") << "acme" << "" << "T1" << true << "2024-03-01..2024-04-01" << "1" << ""
                                  << Ids{1};
        // With contains off, "t" must equal the whole template name, so neither "T1" nor "T2"
        // matches.
        QTest::newRow("template exact vs contains") << "" << "" << "t" << false << "" << "" << "" << Ids{};
    }
    void receiptFilters() {
        QFETCH(QString, customer);
        QFETCH(QString, number);
        QFETCH(QString, templateName);
        QFETCH(bool, contains);
        QFETCH(QString, dates);
        QFETCH(QString, amountFrom);
        QFETCH(QString, amountTo);
        QFETCH(Ids, expected);
        Db d;
        QVERIFY(d.open());
        fillReceipts(d);
        HistoryFilter f;
        // Receipts take a single party, the customer.
        f.parties = {customer};
        f.number = number;
        f.templateName = templateName;
        f.contains = contains;
        // An empty "dates" column leaves the filter's default date settings as they are.
        if (!dates.isEmpty()) {
            f.anyDate = false;
            // The text before ".." is the start date and the text after it is the end date, both
            // in ISO form.
            f.from = QDate::fromString(dates.section(QStringLiteral(".."), 0, 0), Qt::ISODate);
            f.to = QDate::fromString(dates.section(QStringLiteral(".."), 1, 1), Qt::ISODate);
        }
        f.amountFrom = amountFrom;
        f.amountTo = amountTo;
        const HistoryQuery q = buildHistoryQuery(HistoryKind::receipts(), f, QString());
        QCOMPARE(d.ids(q), expected);
        // The count comes from SQL and agrees with the list.
        const HistorySummary s = summarize(d.db.db(), q);
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.count, qint64(expected.size()));
    }

    // Checks how each input field is marked and that the total uses only the valid bounds.
    void summaryAndFieldStates() {
        Db d;
        QVERIFY(d.open());
        fillReceipts(d);
        HistoryFilter f;
        f.parties = {QStringLiteral("acme")};
        f.amountFrom = QStringLiteral("12a");
        f.amountTo = QStringLiteral("200");
        const HistoryQuery q = buildHistoryQuery(HistoryKind::receipts(), f, QString());
        QCOMPARE(q.parties.front(), FieldState::Applied);
        QCOMPARE(q.number, FieldState::Empty);
        // "12a" is marked Invalid and ignored, while the upper bound of 200 still applies.
        QCOMPARE(q.amountFrom, FieldState::Invalid);
        QCOMPARE(q.amountTo, FieldState::Applied);
        // Acme rows: 12.50 + 100 + blank.
        const HistorySummary s = summarize(d.db.db(), q);
        QCOMPARE(s.count, qint64(3));
        QCOMPARE(formatTotal(s.total), QStringLiteral("112.50"));
        // An empty filter sums all five rows: 12.50 + 100 + 9 + 0 + 20 = 141.50. "20元" counts as
        // 20, and the voided row is still summed.
        QCOMPARE(formatTotal(summarize(d.db.db(), buildHistoryQuery(HistoryKind::receipts(), {}, {})).total),
                 QStringLiteral("141.50"));

        // A start date after the end date sets dateError and drops the date condition altogether,
        // rather than swapping the ends.
        HistoryFilter wrong;
        wrong.anyDate = false;
        wrong.from = QDate(2024, 3, 2);
        wrong.to = QDate(2024, 3, 1);
        const HistoryQuery w = buildHistoryQuery(HistoryKind::receipts(), wrong, QString());
        QVERIFY(w.dateError);
        QVERIFY(!w.where.contains(QStringLiteral("出票日期")));

        // Same filters, same key; another value, another key.
        QCOMPARE(buildHistoryQuery(HistoryKind::receipts(), f, {}).key(), q.key());
        f.amountTo = QStringLiteral("201");
        // Changing one bound from 200 to 201 must change the key, so two different filters never
        // share a key.
        QVERIFY(buildHistoryQuery(HistoryKind::receipts(), f, {}).key() != q.key());
    }

    // For express bills the first party entry matches the receiving unit or contact and the second
    // matches the sending unit or contact.
    void expressPartiesMatchTheirOwnText() {
        Db d;
        QVERIFY(d.open());
        const char* rows[][5] = {{"RecvCo", "", "SendCo", "", "10"},
                                 {"", "Recv Person", "", "Send Person", "5.5"},
                                 {"Other", "", "SendCo", "", "abc"}};
        for (const auto& r : rows)
            d.insert(QStringLiteral("DataKDDTable"), {{QStringLiteral("收件单位"), QString::fromUtf8(r[0])},
                                                      {QStringLiteral("收件联系人"), QString::fromUtf8(r[1])},
                                                      {QStringLiteral("寄件单位"), QString::fromUtf8(r[2])},
                                                      {QStringLiteral("寄件联系人"), QString::fromUtf8(r[3])},
                                                      {QStringLiteral("总费用"), QString::fromUtf8(r[4])}});
        HistoryFilter f;
        // An empty receiver entry adds no condition. "send" matches SendCo or "Send Person" on
        // every row.
        f.parties = {QString(), QStringLiteral("send")};
        QCOMPARE(d.ids(buildHistoryQuery(HistoryKind::express(), f, {})), (Ids{3, 2, 1}));
        f.parties = {QStringLiteral("recv"), QStringLiteral("send")};
        QCOMPARE(d.ids(buildHistoryQuery(HistoryKind::express(), f, {})), (Ids{2, 1}));
        // Row 3's receiver matches "Other", but its sender, SendCo, does not contain "Send
        // Person", so no row passes both entries.
        f.parties = {QStringLiteral("Other"), QStringLiteral("Send Person")};
        QCOMPARE(d.ids(buildHistoryQuery(HistoryKind::express(), f, {})), Ids{});
        // The amount "abc" counts as 0: 10 + 5.5 + 0 = 15.50.
        const HistorySummary s = summarize(d.db.db(), buildHistoryQuery(HistoryKind::express(), {}, {}));
        QCOMPARE(s.count, qint64(3));
        QCOMPARE(formatTotal(s.total), QStringLiteral("15.50"));
    }

    // Only a name found in the table's own column list is accepted as a sort column; anything else
    // comes back empty.
    void sortColumnComesFromTheTable() {
        Db d;
        QVERIFY(d.open());
        fillReceipts(d);
        const QStringList columns = store::tableColumns(d.db.db(), QStringLiteral("DataCheckReceipt"));
        QCOMPARE(resolveSortColumn(columns, QStringLiteral("合计金额")), QStringLiteral("合计金额"));
        // This text is not a column name, so it is refused and can never reach the ORDER BY
        // clause.
        QCOMPARE(resolveSortColumn(columns, QStringLiteral("合计金额\" DESC; DROP TABLE x; --")), QString());
        QCOMPARE(resolveSortColumn(columns, QString()), QString());
        // Descending as text: "9" > "20元" > "12.50" > "100" > "".
        QCOMPARE(d.ids(buildHistoryQuery(HistoryKind::receipts(), {}, QStringLiteral("合计金额"))),
                 (Ids{3, 5, 1, 2, 4}));
    }

    // All ranges end on the fixed day 2024-03-15. "Three days" and "week" count that day too
    // (13..15 and 9..15). The month and year ranges start the day after the same date one period
    // back: 2024-02-14 and 2023-03-16.
    void dateTree_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate today(2024, 3, 15);
        QTest::newRow("today") << "今天" << today << today;
        QTest::newRow("three days") << "最近三天" << QDate(2024, 3, 13) << today;
        QTest::newRow("week") << "最近一周" << QDate(2024, 3, 9) << today;
        QTest::newRow("month") << "最近一个月" << QDate(2024, 2, 14) << today;
        QTest::newRow("this month") << "本月内" << QDate(2024, 3, 1) << today;
        QTest::newRow("this year") << "本年度内" << QDate(2024, 1, 1) << today;
        QTest::newRow("year") << "最近一年" << QDate(2023, 3, 16) << today;
    }
    void dateTree() {
        QFETCH(QString, node);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // A fixed day is passed in, so the results do not depend on the clock.
        const auto r = dateTreeRange(node, QDate(2024, 3, 15));
        QVERIFY(r);
        QCOMPARE(r->first, from);
        QCOMPARE(r->second, to);
        // A node that is not a date range gives an empty optional.
        QVERIFY(!dateTreeRange(QStringLiteral("其他日期"), QDate(2024, 3, 15)));
    }

    void voidClearAndCellEdits() {
        Db d;
        QVERIFY(d.open());
        fillReceipts(d);
        HistoryStore store(d.db.db(), HistoryKind::receipts());
        // voidRows returns how many rows it changed and sets their status to 作废.
        QCOMPARE(store.voidRows({1, 2}), 2);
        QCOMPARE(d.value(QStringLiteral("SELECT group_concat(\"票据状态\") FROM DataCheckReceipt WHERE \"流水号\" <= 2")),
                 QStringLiteral("作废,作废"));
        QString error;
        // A value holding a quote and a percent sign is stored exactly as written.
        QVERIFY(store.updateCell(3, QStringLiteral("备注"), QStringLiteral("it's 100%"), &error));
        QCOMPARE(d.value(QStringLiteral("SELECT \"备注\" FROM DataCheckReceipt WHERE \"流水号\" = 3")),
                 QStringLiteral("it's 100%"));
        // A column name that is not one of the table's columns is refused.
        QVERIFY(!store.updateCell(3, QStringLiteral("备注\" = 'x' --"), QStringLiteral("y"), &error));
        // The 流水号 id column itself cannot be edited.
        QVERIFY(!store.updateCell(3, QStringLiteral("流水号"), 99, &error));
        // clearAll returns the number of rows it deleted.
        QCOMPARE(store.clearAll(), 5);
        QCOMPARE(d.value(QStringLiteral("SELECT count(*) FROM DataCheckReceipt")), QStringLiteral("0"));
    }

    void preEntryPadsAndSkips() {
        Db d;
        QVERIFY(d.open());
        HistoryStore store(d.db.db(), HistoryKind::exportInvoice());
        platform::RecordingMessageSink sink;
        QStringList shown;
        // From "5" to "8" under code 3100, padded to 6 digits, with template 标准格式: that is 4
        // numbers, 000005 to 000008.
        HistoryStore::PreEntry r{QStringLiteral("5"), QStringLiteral("8"), QStringLiteral("3100"), 6,
                                 QStringLiteral("标准格式")};
        // The callback gets one text per number it enters; the last text it gets is empty.
        QCOMPARE(store.preEnterNumbers(r, sink, [&](const QString& s) { shown << s; }), 4);
        QCOMPARE(d.value(QStringLiteral("SELECT group_concat(\"票据编号\" || '/' || \"票据状态\" || '/' || \"模板种类\") "
                                        "FROM DataCKSPTable")),
                 QStringLiteral("000005/未用/标准格式,000006/未用/标准格式,000007/未用/标准格式,000008/未用/标准格式"));
        QCOMPARE(shown.first(), QStringLiteral("登记编号为：000005的票据!"));
        QCOMPARE(shown.last(), QString());
        QCOMPARE(sink.last(), QStringLiteral("登记结束！"));

        // Again: all four skipped, each said.
        sink.clear();
        // The second call passes no callback. Every number already exists, so each one is reported
        // and skipped before the closing message.
        QCOMPARE(store.preEnterNumbers(r, sink), 0);
        QCOMPARE(sink.texts(), (QStringList{QStringLiteral("000005编号票据已经存在了，跳过登记了！"),
                                            QStringLiteral("000006编号票据已经存在了，跳过登记了！"),
                                            QStringLiteral("000007编号票据已经存在了，跳过登记了！"),
                                            QStringLiteral("000008编号票据已经存在了，跳过登记了！"),
                                            QStringLiteral("登记结束！")}));
        // Another code is another bill; a number stored the old way is found.
        d.insert(QStringLiteral("DataCKSPTable"), {{QStringLiteral("发票代码"), QStringLiteral("3200")},
                                                   {QStringLiteral("发票编号"), QStringLiteral("000009")}});
        sink.clear();
        r.code = QStringLiteral("3200");
        r.from = QStringLiteral("8");
        r.to = QStringLiteral("12");
        // 8 to 12 is 5 numbers. 000009 is skipped, leaving 4. 000008 under code 3200 is entered,
        // because the earlier 000008 was under code 3100.
        QCOMPARE(store.preEnterNumbers(r, sink), 4);
        QCOMPARE(sink.texts().first(), QStringLiteral("000009编号票据已经存在了，跳过登记了！"));
    }

    void preEntryRefusals_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("digits");
        QTest::addColumn<QString>("templateName");
        QTest::addColumn<QString>("message");
        const QString numbers = QStringLiteral("请输入合法的编号范围，只能是数字！");
        const QString range = QStringLiteral("编号范围输入错误！");
        QTest::newRow("letters") << "5a" << "8" << 8 << "T" << numbers;
        QTest::newRow("negative") << "-5" << "8" << 8 << "T" << numbers;
        QTest::newRow("blank") << "" << "8" << 8 << "T" << numbers;
        // A number beyond 64 bits is refused with the same message as letters.
        QTest::newRow("beyond 64 bits") << "1" << "99999999999999999999" << 20 << "T" << numbers;
        // 1 to 101 is 101 numbers, one more than the limit of 100.
        QTest::newRow("101 numbers") << "1" << "101" << 8 << "T" << QStringLiteral("一次不能导入超过100张！");
        // A template made only of a blank counts as empty.
        QTest::newRow("no template") << "1" << "2" << 8 << " " << QStringLiteral("模板种类不能为空！");
        QTest::newRow("end below start") << "8" << "5" << 8 << "T" << range;
        // 100001 has 6 digits but only 5 boxes, so the range is refused.
        QTest::newRow("more digits than boxes") << "99998" << "100001" << 5 << "T" << range;
    }
    void preEntryRefusals() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, digits);
        QFETCH(QString, templateName);
        QFETCH(QString, message);
        Db d;
        QVERIFY(d.open());
        platform::RecordingMessageSink sink;
        HistoryStore store(d.db.db(), HistoryKind::exportInvoice());
        // A refusal returns -1, shows exactly one message and writes no row.
        QCOMPARE(store.preEnterNumbers({from, to, QString(), digits, templateName}, sink), -1);
        QCOMPARE(sink.texts(), QStringList{message});
        QCOMPARE(d.value(QStringLiteral("SELECT count(*) FROM DataCKSPTable")), QStringLiteral("0"));
    }

    // Checks lookup of a full name by the start of its mnemonic code.
    void mnemonicCodes() {
        Db d;
        QVERIFY(d.open());
        for (const auto& [name, code] : {std::pair{"Long Name", "abcd"}, std::pair{"Short Name", "abc"},
                                         std::pair{"Under", "a_b"}})
            d.insert(QStringLiteral("CKPersonalInfoTable"),
                     {{QStringLiteral("全称"), QString::fromUtf8(name)}, {QStringLiteral("助记码"), QString::fromUtf8(code)}});
        // The prefix "ab" starts both "abcd" and "abc"; this test expects "Short Name".
        QCOMPARE(nameByCodePrefix(d.db.db(), QStringLiteral("ab")).value_or(QString()), QStringLiteral("Short Name"));
        // "_" is matched as itself; as a LIKE wildcard, "a_" would also match "abcd" and "abc".
        QCOMPARE(nameByCodePrefix(d.db.db(), QStringLiteral("a_")).value_or(QString()), QStringLiteral("Under"));
        QVERIFY(!nameByCodePrefix(d.db.db(), QStringLiteral("x%")));
    }

    // The tracking URL adds "/help/kddsearch" to the base path and encodes the carrier and number
    // values so that &, +, #, = and % stay part of the value.
    void trackingAddress() {
        const QUrl u = trackingUrl(QStringLiteral("https://vendor.example/app"), QStringLiteral("顺丰 A&B+C"),
                                   QStringLiteral("SF#1=2%41"));
        QCOMPARE(u.host(), QStringLiteral("vendor.example"));
        QCOMPARE(u.path(), QStringLiteral("/app/help/kddsearch"));
        const QUrlQuery q(u);
        QCOMPARE(q.queryItemValue(QStringLiteral("typekey"), QUrl::FullyDecoded), QStringLiteral("顺丰 A&B+C"));
        QCOMPARE(q.queryItemValue(QStringLiteral("kddno"), QUrl::FullyDecoded), QStringLiteral("SF#1=2%41"));
        // As the site reads it: "+" is no blank, nothing cuts the address.
        QCOMPARE(u.query(QUrl::FullyEncoded),
                 QStringLiteral("typekey=%E9%A1%BA%E4%B8%B0%20A%26B%2BC&kddno=SF%231%3D2%2541"));
        // An empty base address gives an empty URL.
        QVERIFY(trackingUrl(QString(), QStringLiteral("a"), QStringLiteral("b")).isEmpty());
        // Every vendor address carries the product parameters last.
        const QUrl p = trackingUrl(QStringLiteral("https://vendor.example"), QStringLiteral("t"), QStringLiteral("1"),
                                   QStringLiteral("pname=QLJY_SJFP&ptype=H1&ver=9.33"));
        QCOMPARE(p.query(QUrl::FullyEncoded), QStringLiteral("typekey=t&kddno=1&pname=QLJY_SJFP&ptype=H1&ver=9.33"));
    }
};

// QTEST_MAIN supplies main() and runs every private slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestHistoryCore)
#include "tst_history_core.moc"
