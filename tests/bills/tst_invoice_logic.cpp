/*
 * Exercises the pure amount and row logic behind the export and freight invoices, with no windows.
 * Export tests go through an AmountSheet built with export rules and US-dollar currency. They
 * cover line products, amounts read out of free text, exchange-rate parsing and conversion,
 * foreign and RMB totals with their refusals, and mapping item values to table columns and back.
 * Freight tests cover the plain line product, total range checks, printed and word forms of a
 * total, and the column mapping with hidden custom fields.
 */
#include <QTest>

#include "bills/amount_sheet.h"
#include "bills/export_invoice/export_invoice_logic.h"
#include "bills/freight_invoice/freight_invoice_logic.h"

namespace ex = bills::export_invoice;
namespace fr = bills::freight_invoice;
using bills::AmountOptions;
using bills::AmountRules;
using bills::AmountSheet;
using Totals = bills::AmountSheet::ForeignTotals;

namespace {
// Every export test starts from the same sheet: export rules, the given options (default ones
// unless stated), and 美元 with code USD.
AmountSheet exportSheet(const AmountOptions& o = {}) {
    AmountSheet s(AmountRules::exportInvoice());
    s.setOptions(o);
    s.setCurrency(QStringLiteral("美元"), QStringLiteral("USD"));
    return s;
}
}  // namespace

class TestInvoiceLogic : public QObject {
    Q_OBJECT

private slots:
    // ---- export invoice

    void exportLineSums_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("state");  // 0 empty, 1 ok, 2 not a number, 3 out of range
        QTest::addColumn<QString>("text");
        QTest::newRow("both blank") << "" << " " << 0 << "";
        QTest::newRow("no price") << "3" << "" << 1 << "0.00";
        QTest::newRow("no quantity") << "" << "1234.5" << 1 << "1,234.50";
        // 2.5 × 3.125 = 7.8125, rounded once at the end to 7.81.
        QTest::newRow("exact product rounds once") << "2.5" << "3.125" << 1 << "7.81";
        QTest::newRow("half cent up") << "1" << "0.005" << 1 << "0.01";
        // 3 × 0.1 must come out as exactly 0.30.
        QTest::newRow("float trap") << "3" << "0.1" << 1 << "0.30";
        // Full-width digits and point are read like ASCII: 12 × 2.5 = 30.00.
        QTest::newRow("full-width digits") << "１２" << "２．５" << 1 << "30.00";
        QTest::newRow("thousands commas") << "1,000" << "2" << 1 << "2,000.00";
        // A comma followed by fewer than three digits is not taken as a decimal point; the text is
        // refused as not a number.
        QTest::newRow("comma as point") << "1,5" << "2" << 2 << "";
        QTest::newRow("two points") << "1.2.3" << "2" << 2 << "";
        QTest::newRow("letters") << "3" << "USD2" << 2 << "";
        QTest::newRow("blank inside") << "1 0" << "2" << 2 << "";
        // A minus sign is reported as out of range, not as a bad number.
        QTest::newRow("negative") << "-2" << "3" << 3 << "";
        // 100000 × 10000 = 1,000,000,000.00, which is out of range.
        QTest::newRow("one billion") << "100000" << "10000" << 3 << "";
    }
    void exportLineSums() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(int, state);
        QFETCH(QString, text);
        const auto r = exportSheet().saleLine(quantity, price);
        QCOMPARE(int(r.state), state);
        QCOMPARE(r.text, text);
        // A refused number must also name the offending text in badText.
        if (state == 2) QVERIFY(!r.badText.isEmpty());
    }

    void exportAmountInText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("cents");  // -1: nothing remains
        QTest::newRow("code and separators") << "USD1,234.50" << qint64(123450);
        QTest::newRow("plain") << "256.89" << qint64(25689);
        // Only the last number in the text counts: "12 x 3.5" gives 350 cents.
        QTest::newRow("last number counts") << "12 x 3.5" << qint64(350);
        QTest::newRow("full-width") << "ＵＳＤ１，２３４．５０" << qint64(123450);
        // Text with no usable number yields no value at all, not zero.
        QTest::newRow("letters only") << "USD" << qint64(-1);
        QTest::newRow("two points") << "1.2.3" << qint64(-1);
        QTest::newRow("lone point") << "." << qint64(-1);
    }
    void exportAmountInText() {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        const auto c = bills::amountInText(text);
        QCOMPARE(c.has_value(), cents >= 0);
        if (c) QCOMPARE(*c, cents);
    }

    void exportRates_data() {
        QTest::addColumn<QString>("rate");
        QTest::addColumn<qint64>("usdCents");
        QTest::addColumn<qint64>("rmbCents");  // -1: refused
        QTest::addColumn<QString>("message");
        QTest::newRow("hundred units") << "100:680.23" << qint64(100000) << qint64(680230) << "";
        // The rate is "foreign units : RMB". At 1:7.12, USD 1,234.50 becomes 1,234.50 × 7.12 =
        // 8,789.64, which is 878964 cents.
        QTest::newRow("one unit") << "1:7.12" << qint64(123450) << qint64(878964) << "";
        QTest::newRow("full-width colon") << "100：680" << qint64(100) << qint64(680) << "";
        QTest::newRow("thousands in rmb") << "1:1,000" << qint64(100) << qint64(100000) << "";
        // At 3:1, 1.00 ÷ 3 = 0.333… rounds to 0.33.
        QTest::newRow("rounded to the cent") << "3:1" << qint64(100) << qint64(33) << "";
        QTest::newRow("empty") << "  " << qint64(100) << qint64(-1) << bills::kNoRateMessage;
        QTest::newRow("no colon") << "680.23" << qint64(100) << qint64(-1) << bills::kBadRateMessage;
        QTest::newRow("zero foreign") << "0:680" << qint64(100) << qint64(-1) << bills::kInvalidRateMessage;
        QTest::newRow("zero rmb") << "100:0" << qint64(100) << qint64(-1) << bills::kInvalidRateMessage;
        QTest::newRow("two points") << "1.0.0:7" << qint64(100) << qint64(-1) << bills::kBadRateMessage;
        QTest::newRow("1000 characters") << QString(1000, u'9') << qint64(100) << qint64(-1) << bills::kBadRateMessage;
    }
    void exportRates() {
        QFETCH(QString, rate);
        QFETCH(qint64, usdCents);
        QFETCH(qint64, rmbCents);
        QFETCH(QString, message);
        const auto r = bills::parseRate(rate);
        QCOMPARE(r.ok, rmbCents >= 0);
        QCOMPARE(r.message, message);
        // A refused rate still converts, and always gives 0 cents.
        QCOMPARE(bills::convert(usdCents, r), rmbCents >= 0 ? rmbCents : 0);
    }

    void exportRateTyping() {
        // The option bar's rate goes to the invoice only as a whole rate.
        auto t = ex::rateTyped(QStringLiteral("100：680"), QStringLiteral("100:100"));
        // A full-width colon is not taken as a rate here. The option bar is given back the text
        // without it, and the invoice keeps its rate.
        QCOMPARE(t.barText, QStringLiteral("100680"));
        QVERIFY(!t.takeIt);
        QVERIFY(ex::rateTyped(QStringLiteral("100:680"), QStringLiteral("100:100")).takeIt);
        // An incomplete rate, or one equal to the current rate, is not taken over either.
        QVERIFY(!ex::rateTyped(QStringLiteral("100:"), QStringLiteral("100:100")).takeIt);
        QVERIFY(!ex::rateTyped(QStringLiteral("100:100"), QStringLiteral("100:100")).takeIt);
    }

    void exportTotals() {
        AmountOptions o;
        o.totalWithCode = true;
        o.nameBeforeWords = true;
        const QStringList sums = {QStringLiteral("1,234.50"), QString(), QStringLiteral("USD765.50")};
        const QStringList fobs = {QStringLiteral("USD1,000"), QStringLiteral("0.10")};
        auto t = exportSheet(o).foreignTotals(sums, fobs, QStringLiteral("100:700"));
        QCOMPARE(int(t.error), int(Totals::Error::None));
        // Sums 1,234.50 + blank + USD765.50 = 2000.00, and with totalWithCode the figure carries
        // the code but no thousands separator.
        QCOMPARE(t.waiXX, QStringLiteral("USD2000.00"));
        QCOMPARE(t.waiDX, QStringLiteral("美元贰仟元整"));
        // 2000.00 at 100:700 is 14000.00 RMB.
        QCOMPARE(t.rmbXX, QStringLiteral("RMB14000.00"));
        QCOMPARE(t.rmbDX, QStringLiteral("人民币壹万肆仟元整"));
        // FOB totals 1,000 + 0.10 = 1,000.10, then 7,000.70 RMB; these keep their thousands
        // separator.
        QCOMPARE(t.fobWaiXX, QStringLiteral("USD1,000.10"));
        QCOMPARE(t.fobRmbXX, QStringLiteral("RMB7,000.70"));

        // An invalid rate: RMB 0.00 and the words of zero, and the reason.
        o = {};
        o.totalWithCode = false;
        o.rmbWordsPrefix = false;
        // The rate is refused, yet the foreign total is still filled in. Only the RMB side falls
        // back to zero, and error plus message give the reason.
        t = exportSheet(o).foreignTotals(sums, {}, QStringLiteral("0:680"));
        QCOMPARE(int(t.error), int(Totals::Error::Rate));
        QCOMPARE(t.message, bills::kInvalidRateMessage);
        QCOMPARE(t.waiXX, QStringLiteral("2000.00"));
        QCOMPARE(t.rmbXX, QStringLiteral("0.00"));
        QCOMPARE(t.rmbDX, QStringLiteral("零元整"));

        // Nothing sold: no sales texts at all.
        t = exportSheet(o).foreignTotals({QString(), QString()}, {}, QStringLiteral("100:700"));
        QVERIFY(t.waiXX.isEmpty() && t.waiDX.isEmpty() && t.rmbXX.isEmpty() && t.rmbDX.isEmpty());
    }

    void exportTotalsRefused_data() {
        QTest::addColumn<QStringList>("sums");
        QTest::addColumn<QStringList>("fobs");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("line");
        // 999,999,999.99 + 0.01 reaches one billion on the second line, so badLine is 2, counted
        // from 1.
        QTest::newRow("one billion") << QStringList{"999,999,999.99", "0.01"} << QStringList{} << "1:1"
                                     << int(Totals::Error::OutOfRange) << 2;
        // 500,000,000 foreign fits, but × 7 goes over the range on the RMB side. No single line is
        // at fault, so badLine is 0.
        QTest::newRow("rmb over the range") << QStringList{"500,000,000.00"} << QStringList{} << "1:7"
                                            << int(Totals::Error::OutOfRange) << 0;
        QTest::newRow("bad sum") << QStringList{"", "abc"} << QStringList{} << "1:1" << int(Totals::Error::BadSum)
                                 << 2;
        // The third FOB entry is not a number, so badLine is 3 and the message shows the expected
        // forms.
        QTest::newRow("bad fob") << QStringList{"1"} << QStringList{"", "", "FOB"} << "1:1"
                                 << int(Totals::Error::BadFob) << 3;
    }
    void exportTotalsRefused() {
        QFETCH(QStringList, sums);
        QFETCH(QStringList, fobs);
        QFETCH(QString, rate);
        QFETCH(int, error);
        QFETCH(int, line);
        const auto t = exportSheet().foreignTotals(sums, fobs, rate);
        QCOMPARE(int(t.error), error);
        QCOMPARE(t.badLine, line);
        if (error == int(Totals::Error::OutOfRange)) QCOMPARE(t.message, bills::kRangeMessage);
        if (error == int(Totals::Error::BadSum)) QCOMPARE(t.message, QStringLiteral("不正确的金额(abc)！"));
        if (error == int(Totals::Error::BadFob))
            QCOMPARE(t.message, QStringLiteral("请输入正确的离岸价(如：256.89 或 USD256.89)！"));
    }

    void exportColumnsRoundTrip() {
        ex::ItemValues items;
        const char* names[] = {"zdXiaoHComp", "zdXiaoHAddr", "zdXiaoHPhone", "zdGouHComp", "zdGouHAddr",
                               "zdGouHPhone", "zdCheckDMNo", "zdCheckNo",    "zdKaiPRen",  "zdHeTNo",
                               "zdTrustNo",   "zdTradeType", "zdShouHType",  "zdYunSTool", "zdPortFrom",
                               "zdPortMid",   "zdPortDest",  "zdExchRate",   "zdDef1",     "zdDef2",
                               "zdDef3",      "zdRemark"};
        // Every header item gets a distinct value, its own name plus 值, so a mix-up between
        // columns would show in the comparisons.
        for (const char* n : names) items.insert(QLatin1String(n), QLatin1String(n) + QStringLiteral("值"));
        // Seven lines of seven fields each are filled with values such as "zdSum-3".
        for (int n = 1; n <= 7; ++n)
            for (const char* f : {"zdOrdNo", "zdGoodName", "zdUnit", "zdAmount", "zdPrice", "zdSum", "zdD2Price"})
                items.insert(QLatin1String(f) + QString::number(n), QStringLiteral("%1-%2").arg(QLatin1String(f)).arg(n));
        items.insert(QStringLiteral("zdWaiHJXX"), QStringLiteral("USD1234.50"));
        items.insert(QStringLiteral("zdFobWaiHJXX"), QStringLiteral("USD1,200.00"));
        const auto row = ex::rowFromItems(items, QStringLiteral("美元"), QStringLiteral("USD"), QDate(2024, 5, 18));
        QCOMPARE(row.value(QStringLiteral("票据编号")), QStringLiteral("zdCheckNo值"));
        QVERIFY(!row.contains(QStringLiteral("发票编号")));
        // The stored total drops the currency code.
        QCOMPARE(row.value(QStringLiteral("金额合计")), QStringLiteral("1234.50"));
        QCOMPARE(row.value(QStringLiteral("离岸价合计")), QStringLiteral("1,200.00"));
        QCOMPARE(row.value(QStringLiteral("币种")), QStringLiteral("美元"));
        QCOMPARE(row.value(QStringLiteral("出票日期")), QStringLiteral("2024-05-18"));
        // Line field zdD2Price is stored in the 离岸价 column of the same line number.
        QCOMPARE(row.value(QStringLiteral("离岸价7")), QStringLiteral("zdD2Price-7"));
        const auto back = ex::itemsFromRow(row);
        // Every restored item equals what went in. The size check then limits the result to the 22
        // header items and 49 line items, so the two totals do not come back as items.
        for (auto it = back.begin(); it != back.end(); ++it) QCOMPARE(it.value(), items.value(it.key()));
        QCOMPARE(back.size(), int(std::size(names)) + 7 * 7);

        // An older row with its number only in 发票编号, and one with nothing.
        bills::BillRow old;
        old.insert(QStringLiteral("发票编号"), QStringLiteral("00031752"));
        // An older row with its number only in 发票编号 still fills zdCheckNo, and an empty row gives
        // empty items.
        QCOMPARE(ex::itemsFromRow(old).value(QStringLiteral("zdCheckNo")), QStringLiteral("00031752"));
        QCOMPARE(ex::itemsFromRow({}).value(QStringLiteral("zdGouHComp")), QString());
    }

    // ---- freight invoice

    void freightLineAmounts_data() {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        // Unlike the export line, freight refuses a minus sign, full-width digits and thousands
        // commas alike.
        QTest::addColumn<QString>("amount");  // "!" not a number
        // The freight product is not padded to two decimals: 2 × 3.5 gives "7".
        QTest::newRow("line rule") << "2" << "3.5" << "7";
        QTest::newRow("no quantity") << "" << "12.25" << "12.25";
        QTest::newRow("no price") << "3" << "" << "0";
        QTest::newRow("exact") << "3" << "0.1" << "0.3";
        QTest::newRow("minus") << "-2" << "3" << "!";
        QTest::newRow("full-width") << "２" << "3" << "!";
        QTest::newRow("comma") << "1,000" << "3" << "!";
    }
    void freightLineAmounts() {
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        const auto a = bills::lineProduct(quantity, price);
        QCOMPARE(a.state == bills::LineProduct::State::Ok ? a.text : QStringLiteral("!"), amount);
    }

    void freightTotalChecks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("blank is zero") << "" << "" << qint64(0);
        // 999,999,999.99 is the largest accepted total; one billion is refused as out of range.
        QTest::newRow("just below") << "999999999.99" << "" << qint64(99999999999);
        QTest::newRow("one billion") << "1000000000" << bills::kRangeMessage << qint64(-1);
        // Exponent notation is not a number, while an over-long digit string counts as out of
        // range.
        QTest::newRow("huge") << "1e30" << bills::kNotNumberMessage << qint64(-1);
        QTest::newRow("very long") << "123456789012345678901" << bills::kRangeMessage << qint64(-1);
        QTest::newRow("negative") << "-0.01" << bills::kRangeMessage << qint64(-1);
        QTest::newRow("letters") << "12a" << bills::kNotNumberMessage << qint64(-1);
    }
    void freightTotalChecks() {
        QFETCH(QString, text);
        QFETCH(qint64, cents);
        const auto c = AmountSheet(AmountRules::freightInvoice()).checkTotal(text);
        // QTEST compares the refusal message with the row's "refusal" column; blank text is
        // accepted as zero.
        QTEST(c.refused.message, "refusal");
        if (cents >= 0) QCOMPARE(c.cents, cents);
    }

    void freightTotalTexts() {
        AmountSheet sheet(AmountRules::freightInvoice());
        sheet.setCurrency(QStringLiteral("人民币"), QStringLiteral("￥"));
        auto t = sheet.total(2000000000);
        // 2000000000 cents is 20,000,000.00. It is printed with the currency sign and separators
        // and has no sign in the figures.
        QCOMPARE(t.figures, QStringLiteral("20000000.00"));
        QCOMPARE(t.printed, QStringLiteral("￥20,000,000.00"));
        QCOMPARE(t.words, QStringLiteral("贰仟万元整"));
        QString boxes;
        for (const QString& b : t.grid.capitals) boxes += b;
        // The capital boxes are filled digit by digit, with leading boxes as 零.
        QCOMPARE(boxes, QStringLiteral("零贰零零零零零零零零零"));

        AmountOptions o;
        o.totalWithCode = false;
        o.totalThousands = false;
        o.totalWithYuan = true;
        o.yuanAsCircle = true;
        sheet.setOptions(o);
        sheet.setCurrency(QStringLiteral("美元"), QStringLiteral("$"));
        t = sheet.total(123450);
        // With the code and separators turned off and totalWithYuan on, the printed total ends in
        // 元.
        QCOMPARE(t.printed, QStringLiteral("1234.50元"));
        // yuanAsCircle writes 圆 in the words, in the currency name as well.
        QCOMPARE(t.words, QStringLiteral("美圆壹仟贰佰叁拾肆圆伍角整"));

        t = sheet.total(0);
        QCOMPARE(t.figures, QStringLiteral("0.00"));
        QCOMPARE(t.words, QStringLiteral("零元整"));
        // A zero total still has figures and words, but nothing is printed and every capital box
        // is blank.
        QVERIFY(t.printed.isEmpty());
        for (const QString& b : t.grid.capitals) QVERIFY(b.isEmpty());
    }

    void freightColumnsRoundTrip() {
        fr::ItemValues items;
        for (const char* n : {"zdFPDM", "zdGKMC", "zdGKShuiHao", "KPRen", "SKRen", "zdRemark", "zdHJJEXX", "zdPJBH"})
            items.insert(QLatin1String(n), QLatin1String(n) + QStringLiteral("值"));
        for (int n = 1; n <= 6; ++n)
            for (const char* f : {"zdSFNR", "zdHuoHao", "zdGuiGe", "zdDW", "zdSL", "zdDJ", "zdJEXX"})
                items.insert(QLatin1String(f) + QString::number(n), QStringLiteral("%1-%2").arg(QLatin1String(f)).arg(n));
        for (int i = 1; i <= 10; ++i) items.insert(QStringLiteral("zdDef%1").arg(i), QStringLiteral("自定义值%1").arg(i));
        // Only custom fields 1 and 10 are marked visible.
        std::array<bool, 10> visible{};
        visible[0] = visible[9] = true;
        const auto row = fr::rowFromItems(items, QStringLiteral("美元"), QDate(2024, 5, 18), visible);
        QCOMPARE(row.value(QStringLiteral("顾客税号")), QStringLiteral("zdGKShuiHao值"));
        QCOMPARE(row.value(QStringLiteral("票据编号")), QStringLiteral("zdPJBH值"));
        QCOMPARE(row.value(QStringLiteral("出票日期")), QStringLiteral("2024-05-18"));
        QCOMPARE(row.value(QStringLiteral("收费内容6")), QStringLiteral("zdSFNR-6"));
        QVERIFY(row.contains(QStringLiteral("自定义1")) && row.contains(QStringLiteral("自定义10")));
        // Hidden custom fields get no column at all.
        QVERIFY(!row.contains(QStringLiteral("自定义2")));
        const auto back = fr::itemsFromRow(row);
        for (auto it = items.begin(); it != items.end(); ++it) {
            const bool hiddenDef = it.key().startsWith(QLatin1String("zdDef")) && it.key() != QLatin1String("zdDef1") &&
                                   it.key() != QLatin1String("zdDef10");
            // After the round trip, hidden custom fields come back empty and every other item
            // keeps its value.
            QCOMPARE(back.value(it.key()), hiddenDef ? QString() : it.value());
        }
        bills::BillRow old;
        old.insert(QStringLiteral("发票编号"), QStringLiteral("00427731"));
        // As with export, an old 发票编号 column fills the freight bill number.
        QCOMPARE(fr::itemsFromRow(old).value(QStringLiteral("zdPJBH")), QStringLiteral("00427731"));
    }
};

QTEST_GUILESS_MAIN(TestInvoiceLogic)
#include "tst_invoice_logic.moc"
