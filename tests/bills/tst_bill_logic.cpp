#include <QSqlQuery>
#include <QTest>

#include "bills/bill_history.h"
#include "bills/receipts/receipt_logic.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using namespace bills;

class TestBillLogic : public QObject {
    Q_OBJECT

private slots:
    void lineProducts_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("amount");
        QTest::newRow("empty quantity counts one") << "" << "12.5" << true << "12.5";
        QTest::newRow("zero quantity") << "0" << "12.5" << true << "0";
        QTest::newRow("empty price") << "3" << "" << true << "0";
        QTest::newRow("decimal noise") << "3" << "0.1" << true << "0.3";
        QTest::newRow("noise in large amounts") << "3" << "12345678.9" << true << "37037036.7";
        QTest::newRow("large price kept") << "1" << "123456789.123" << true << "123456789.123";
        QTest::newRow("full-width digit refused") << "２" << "1" << false << "";
        QTest::newRow("letters refused") << "2" << "1a" << false << "";
        QTest::newRow("several points refused") << "1.2.3" << "4" << false << "";
        QTest::newRow("lone point refused") << "2" << "." << false << "";
    }
    void lineProducts() {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(bool, ok);
        QFETCH(QString, amount);
        const auto r = receipts::lineProduct(qty, price);
        QCOMPARE(r.ok, ok);
        if (ok) QCOMPARE(receipts::plainDecimalText(r.amount), amount);
    }

    void limits_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("limit");
        QTest::addColumn<QString>("kept");
        QTest::newRow("thousands") << "     0000.00 千位发票" << 9999.99 << "9999.99 ";
        QTest::newRow("hundred million") << "000000000.00 亿位发票" << 999999999.99 << "999999999.99 ";
        QTest::newRow("empty means hundreds") << "" << 999.99 << "999.99 ";
    }
    void limits() {
        QFETCH(QString, format);
        QFETCH(double, limit);
        QFETCH(QString, kept);
        const auto l = receipts::amountLimit(format);
        QCOMPARE(l.limit, limit);
        QCOMPARE(l.kept, kept);
    }

    void overflowMessageText() {
        QCOMPARE(receipts::overflowMessage(12000, receipts::amountLimit(QStringLiteral("     0000.00 千位发票"))),
                 QStringLiteral("溢出，发票金额合计“12000”大于限位[9999.99 ],请重填金额数量或者修改发票模版设置~"));
    }

    void totalTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rmbPrefix");
        QTest::addColumn<bool>("yuan");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("words");
        QTest::newRow("rmb") << 1234.5 << "人民币" << "￥" << false << false << "￥1,234.50" << "壹仟贰佰叁拾肆元伍角整";
        QTest::newRow("rmb prefixed") << 100.0 << "人民币" << "￥" << true << false << "￥100.00" << "人民币壹佰元整";
        QTest::newRow("dollars") << 100.0 << "美元" << "US$" << false << false << "US$100.00" << "美元壹佰元整";
        QTest::newRow("circle yuan") << 100.0 << "人民币" << "￥" << false << true << "￥100.00" << "壹佰圆整";
    }
    void totalTexts() {
        QFETCH(double, value);
        QFETCH(QString, currency);
        QFETCH(QString, code);
        QFETCH(bool, rmbPrefix);
        QFETCH(bool, yuan);
        QFETCH(QString, printed);
        QFETCH(QString, words);
        receipts::TotalOptions o;
        o.rmbPrefix = rmbPrefix;
        o.yuanAsCircle = yuan;
        const auto t = receipts::totalTexts(value, o, code, currency);
        QCOMPARE(t.printed, printed);
        QCOMPARE(t.capitals, words);
        QCOMPARE(t.figures, receipts::plainDecimalText(value) == QLatin1String("1234.5") ? QStringLiteral("1234.50")
                                                                                       : QStringLiteral("100.00"));
    }

    void totalChecks() {
        double v = 0;
        QCOMPARE(receipts::checkTotal(QStringLiteral("999999999.99"), &v), receipts::TotalCheck::Ok);
        QCOMPARE(receipts::checkTotal(QStringLiteral("1000000000"), &v), receipts::TotalCheck::OutOfRange);
        QCOMPARE(receipts::checkTotal(QStringLiteral("-1"), &v), receipts::TotalCheck::OutOfRange);
        QCOMPARE(receipts::checkTotal(QStringLiteral("12a"), &v), receipts::TotalCheck::NotANumber);
        QCOMPARE(receipts::checkTotal(QString(), &v), receipts::TotalCheck::Ok);
        QCOMPARE(v, 0.0);
    }

    void verificationCodes() {
        QRandomGenerator rng(7);
        const QString code = receipts::verificationCode(QStringLiteral("0123456789abcdef"), 8, 4, &rng);
        QCOMPARE(code.size(), 9);
        QCOMPARE(code[4], QChar(u' '));
        QCOMPARE(code, code.toUpper());
        QCOMPARE(receipts::verificationCode(QStringLiteral("01"), 6, 3, &rng).size(), 7);  // no trailing blank
    }

    void historyRows() {
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        BillHistory h(db, BillKindInfo::receipt());
        BillRow row{{QStringLiteral("合计金额"), QStringLiteral("12.00")},
                    {QStringLiteral("顾客名称"), QStringLiteral("O'Brien \"Ltd\" 100%")},
                    {QStringLiteral("不存在的列"), QStringLiteral("ignored")},
                    {QStringLiteral("票据状态"), QStringLiteral("已用")}};
        auto r = h.saveRow(-1, row);
        QCOMPARE(r.outcome, BillHistory::Outcome::Inserted);
        QVERIFY(r.billId > 0);
        const auto back = h.loadRow(r.billId);
        QVERIFY(back);
        QCOMPARE(back->value(QStringLiteral("顾客名称")), QStringLiteral("O'Brien \"Ltd\" 100%"));
        row[QStringLiteral("合计金额")] = QStringLiteral("13.00");
        QCOMPARE(h.saveRow(r.billId, row).outcome, BillHistory::Outcome::Updated);
        QCOMPARE(h.loadRow(r.billId)->value(QStringLiteral("合计金额")), QStringLiteral("13.00"));
        // A void bill is never written over.
        QSqlQuery q(db.db());
        QVERIFY(q.exec(QStringLiteral("UPDATE DataCheckReceipt SET \"票据状态\"='作废'")));
        QCOMPARE(h.saveRow(r.billId, row).outcome, BillHistory::Outcome::Void);
        // An id that no longer exists makes a new row.
        QCOMPARE(h.saveRow(99999, row).outcome, BillHistory::Outcome::Inserted);
    }
};

QTEST_MAIN(TestBillLogic)
#include "tst_bill_logic.moc"
