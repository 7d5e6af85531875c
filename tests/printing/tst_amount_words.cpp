/*
 * Tests the money and date text helpers of printing through data-driven Qt Test slots: each _data
 * slot fills a table, and its test slot runs once per row. Capital amount text is checked from
 * both strings and doubles, and digit boxes are checked as strings. The eleven-box amount grid is
 * checked through boxes and joined, which turn a one-string picture of the boxes into MoneyBoxes
 * and back. Refused input must clear the ok flag and return an empty string. Number normalisation,
 * money formatting and date item texts are compared against fixed expected strings.
 */
#include <QTest>

#include "printing/amount_words.h"

using printing::MoneyBoxes;

namespace {
// "零零零零零壹贰叁肆伍零" → one character per box.
MoneyBoxes boxes(const QString& chars) {
    // Characters past the eleventh are ignored, and boxes past the end of a shorter string stay
    // empty; '_' also marks an empty box.
    MoneyBoxes b;
    for (int i = 0; i < 11 && i < chars.size(); ++i)
        b[i] = chars.at(i) == u'_' ? QString() : QString(chars.at(i));
    return b;
}
// Boxes back to one string, "_" for an empty box, "[…]" for a box of more than one character.
QString joined(const MoneyBoxes& b) {
    QString s;
    // Each box gives at least one character, so the box count stays visible: a box holding US$
    // shows as [US$].
    for (const auto& x : b) s += x.isEmpty() ? QStringLiteral("_") : x.size() > 1 ? u'[' + x + u']' : x;
    return s;
}
}  // namespace

class TestAmountWords : public QObject {
    Q_OBJECT

private slots:
    void standardCapitals_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("text");
        // Each row is named by its amount text. The expected strings cover 整 after whole yuan or a
        // missing 分, a single 零 for skipped places, and the sign 负.
        const char* rows[][2] = {
            {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
            {"1000", "壹仟元整"},
            {"1000.00", "壹仟元整"},
            {"1000.5", "壹仟元伍角整"},
            {"1000.05", "壹仟元零伍分"},
            {"10", "壹拾元整"},
            {"0.5", "伍角整"},
            {"0.50", "伍角整"},
            {"0.05", "伍分"},
            {"10010.1", "壹万零壹拾元壹角整"},
            {"105000", "壹拾万伍仟元整"},
            {"1005000.07", "壹佰万伍仟元零柒分"},
            {"100000000", "壹亿元整"},
            {"100000001", "壹亿零壹元整"},
            {"600000010", "陆亿零壹拾元整"},
            {"123456789.12", "壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元壹角贰分"},
            {"-25.3", "负贰拾伍元叁角整"},
            {"0", "零元整"},
            // whole zero groups collapse without a stray 零
            {"100000", "壹拾万元整"},
            {"1000100", "壹佰万零壹佰元整"},
            {"300000000.3", "叁亿元叁角整"},
            {"999999999.99", "玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
            {"1000000000", "壹拾亿元整"},
            {"-0", "零元整"},
            // rounds to no cent at all
            {"0.004", "零元整"},
            {"-0.004", "零元整"},
            {"0.005", "壹分"},
            // a zero 万 group between 亿 and a non-zero 仟 keeps its 零
            {"200006094.50", "贰亿零陆仟零玖拾肆元伍角整"},
            {"100001000", "壹亿零壹仟元整"},
            {"1000006000", "壹拾亿零陆仟元整"},
            {"100000100", "壹亿零壹佰元整"},
            {"100010000", "壹亿零壹万元整"},
            // sixteen cent digits: the highest place is 拾 (of 万亿)
            {"12345678901234.56", "壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆元伍角陆分"},
            {"10000000000000", "壹拾万亿元整"},
            {"90000000000000.5", "玖拾万亿元伍角整"},
        };
        for (const auto& r : rows) QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]);
    }
    void standardCapitals() {
        QFETCH(QString, amount);
        QFETCH(QString, text);
        bool ok = false;
        // A converted amount must also set ok to true.
        QCOMPARE(printing::getStandardChineseJEDX(amount, &ok), text);
        QVERIFY(ok);
        // The number form gives the same text.
        QCOMPARE(printing::getStandardChineseJEDX(amount.toDouble(), &ok), text);
    }

    void standardCapitalsRefusesWhatItCannotConvert_data() {
        QTest::addColumn<QString>("amount");
        QTest::newRow("letters") << QStringLiteral("abc");
        QTest::newRow("two points") << QStringLiteral("1.2.3");
        QTest::newRow("empty") << QString();
        QTest::newRow("comma") << QStringLiteral("1,234");
        // Sixteen cent digits are accepted; this amount has seventeen and is refused.
        QTest::newRow("17 cent digits") << QStringLiteral("123456789012345.67");
    }
    void standardCapitalsRefusesWhatItCannotConvert() {
        QFETCH(QString, amount);
        // Starts true so the test proves the call clears it.
        bool ok = true;
        QCOMPARE(printing::getStandardChineseJEDX(amount, &ok), QString());
        QVERIFY(!ok);
    }

    void digitCells_data() {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("boxCount");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        auto row = [](const char* name, const char* a, int n, const char* p, const char* t) {
            QTest::newRow(name) << QString::fromUtf8(a) << n << QString::fromUtf8(p) << QString::fromUtf8(t);
        };
        // 1234.5 in 9 boxes with .00 is 000001234 and 50, each digit written as its capital, 11
        // characters in all.
        row("9 boxes .00", "1234.5", 9, ".00", "零零零零零壹贰叁肆伍零");
        row("5 boxes 0.00", "1234.5", 5, "0.00", "零壹贰叁肆伍零");
        // 0.0 keeps one decimal, so .56 rounds to .6 and 1234.56 gives 01234 then 6.
        row("5 boxes 0.0 rounds", "1234.56", 5, "0.0", "零壹贰叁肆陆");
        row("5 boxes full", "12345", 5, "0.00", "壹贰叁肆伍零零");
        // Six integer digits do not fit into five boxes, so the overflow text replaces the digits.
        row("overflow", "123456", 5, "0.00", "超出位数限制");
        row("99999.99 fits", "99999.99", 5, "0.00", "玖玖玖玖玖玖玖");
        row("100000 overflows", "100000", 5, "0.00", "超出位数限制");
        // Zero gives a single 零 instead of a row of boxes, with or without decimals in the text.
        row("zero", "0", 9, ".00", "零");
        row("zero text with decimals", "0.00", 9, ".00", "零");
        row("whole yuan", "12.5", 4, "0", "零零壹叁");
        row(".0 pattern", "12.34", 3, ".0", "零壹贰叁");
        // 12 in 3 boxes with an unknown pattern is treated as 0.00: 012 and then 00.
        row("other pattern counts as 0.00", "12", 3, "#", "零壹贰零零");
        row("commas removed", "1,234.5", 5, ".00", "零壹贰叁肆伍零");
        // 99999.999 rounds to 100000.00, one integer digit more than five boxes hold.
        row("rounding carries into a new digit", "99999.999", 5, ".00", "超出位数限制");
        row("negative fits no box", "-12.5", 9, ".00", "超出位数限制");
        row("negative zero is zero", "-0.00", 9, ".00", "零");
    }
    void digitCells() {
        QFETCH(QString, amount);
        QFETCH(int, boxCount);
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QCOMPARE(printing::getChineseDigitCells(amount, boxCount, pattern), text);
    }

    void jeGrid_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<int>("line");
        QTest::addColumn<bool>("sign");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<QString>("capitals");
        QTest::addColumn<bool>("notPositive");
        QTest::newRow("1203.40 with sign") << 1203.40 << 1 << true << QStringLiteral("____￥1203 40") .remove(u' ')
                                           << QStringLiteral("___________") << false;
        QTest::newRow("total fills capitals") << 1234.5 << 6 << false << QStringLiteral("_____123450")
                                              << QStringLiteral("零零零零零壹贰叁肆伍零") << false;
        // 21474836.47 is 2147483647 cents, the largest 32-bit signed integer; the next row is one
        // cent over it.
        QTest::newRow("at the old 32-bit limit") << 21474836.47 << 6 << false << QStringLiteral("2147483647")
                                                 << QStringLiteral("零贰壹肆柒肆捌叁陆肆柒") << false;
        QTest::newRow("past the old 32-bit limit") << 21474836.48 << 6 << false << QStringLiteral("2147483648")
                                                   << QStringLiteral("零贰壹肆柒肆捌叁陆肆捌") << false;
        QTest::newRow("largest a form accepts") << 999999999.99 << 6 << true << QStringLiteral("99999999999")
                                                << QStringLiteral("玖玖玖玖玖玖玖玖玖玖玖") << false;
        // All eleven boxes hold digits, so the money code is left out even though sign is asked
        // for.
        QTest::newRow("eleven digits get no sign") << 123456789.01 << 1 << true << QStringLiteral("12345678901")
                                                   << QStringLiteral("___________") << false;
        // 0.125 is exactly half a cent, and rounding to even gives 12 cents rather than 13.
        QTest::newRow("halves to even") << 0.125 << 1 << false << QStringLiteral("_________12")
                                        << QStringLiteral("___________") << false;
        // Zero and negative amounts leave every box empty and set notPositive.
        QTest::newRow("zero") << 0.0 << 6 << true << QStringLiteral("___________") << QStringLiteral("___________")
                              << true;
        QTest::newRow("negative") << -5.0 << 6 << true << QStringLiteral("___________")
                                  << QStringLiteral("___________") << true;
    }
    void jeGrid() {
        QFETCH(double, amount);
        QFETCH(int, line);
        QFETCH(bool, sign);
        QFETCH(QString, figures);
        QFETCH(QString, capitals);
        QFETCH(bool, notPositive);
        const auto g = printing::WriteToJEGrid(QStringLiteral("￥"), line, amount, sign);
        // Figures are compared after padding the expected string on the left with empty boxes to
        // eleven.
        QCOMPARE(joined(g.figures), figures.rightJustified(11, u'_'));
        QCOMPARE(joined(g.capitals), capitals);
        QCOMPARE(g.notPositive, notPositive);
        // No row here is out of range.
        QVERIFY(!g.rangeError);
    }

    void jeGridMultiCharacterMoneyCodeTakesOneBox() {
        const auto g = printing::WriteToJEGrid(QStringLiteral("US$"), 1, 5.5, true);
        // Seven empty boxes, US$ in a single box, then 5, 5, 0.
        QCOMPARE(joined(g.figures), QStringLiteral("_______[US$]550"));
    }

    void noStandardCapitals_data() {
        QTest::addColumn<QString>("boxText");
        QTest::addColumn<QString>("text");
        QTest::newRow("1234.50") << QStringLiteral("零零零零零壹贰叁肆伍零") << QStringLiteral("壹仟贰佰叁拾肆元伍角零分");
        QTest::newRow("1000") << QStringLiteral("零零零零零壹零零零零零") << QStringLiteral("壹仟零佰零拾零元零角零分");
        // An empty box inside the amount adds its unit alone, here 拾, while leading empty boxes
        // add nothing.
        QTest::newRow("empty inside counts its unit") << QStringLiteral("__壹_零零零零零零零")
                                                      << QStringLiteral("壹佰拾零万零仟零佰零拾零元零角零分");
        QTest::newRow("all empty") << QStringLiteral("___________") << QString();
        // All empty or all zero boxes give no text at all.
        QTest::newRow("all zero") << QStringLiteral("零零零零零零零零零零零") << QString();
    }
    void noStandardCapitals() {
        QFETCH(QString, boxText);
        QFETCH(QString, text);
        QCOMPARE(printing::getNoStandardChineseJEDX(boxes(boxText)), text);
        // With false as the second argument, every row gives an empty string.
        QCOMPARE(printing::getNoStandardChineseJEDX(boxes(boxText), false), QString());
    }

    void noStandardCapitalsFromTheTotalBoxes() {
        const auto g = printing::WriteToJEGrid(QString(), printing::kTotalLine, 1234.5, false);
        // The capital boxes of the total line read back as text, with the zero places spelled out.
        QCOMPARE(printing::getNoStandardChineseJEDX(g.capitals), QStringLiteral("壹仟贰佰叁拾肆元伍角零分"));
    }

    void moneyText_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands") << 1234567.5 << true << QStringLiteral("1,234,567.50");
        QTest::newRow("plain") << 1234567.5 << false << QStringLiteral("1234567.50");
        QTest::newRow("small") << 0.5 << true << QStringLiteral("0.50");
        QTest::newRow("exactly three digits") << 123.0 << true << QStringLiteral("123.00");
        QTest::newRow("negative") << -1234.5 << true << QStringLiteral("-1,234.50");
        // 2.675 must give 2.68.
        QTest::newRow("rounds half up") << 2.675 << false << QStringLiteral("2.68");
    }
    void moneyText() {
        QFETCH(double, amount);
        QFETCH(bool, thousands);
        QFETCH(QString, text);
        QCOMPARE(printing::formatMoneyText(amount, thousands), text);
    }

    void numberTexts_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<bool>("isInteger");
        // Full-width digits, the full-width comma and 。 are normalised to 1234.5, and 元 is
        // dropped. The original text still does not count as a number.
        QTest::newRow("full width with 元") << QStringLiteral("１，２３４。５元") << QStringLiteral("1234.5") << false << false;
        QTest::newRow("full width point") << QStringLiteral("１２３，４５６．７８") << QStringLiteral("123456.78") << false << false;
        QTest::newRow("no digits") << QStringLiteral("abc 元") << QString() << false << false;
        QTest::newRow("blank") << QStringLiteral("   ") << QString() << false << false;
        QTest::newRow("decimal") << QStringLiteral("12.5") << QStringLiteral("12.5") << true << false;
        QTest::newRow("integer") << QStringLiteral("45") << QStringLiteral("45") << true << true;
        // A leading blank or a minus sign makes the text not a number. Normalising still strips
        // the blank and keeps the sign.
        QTest::newRow("leading blank") << QStringLiteral(" 45") << QStringLiteral("45") << false << false;
        QTest::newRow("negative") << QStringLiteral("-3") << QStringLiteral("-3") << false << false;
        // Several points still count as a number and survive normalising unchanged.
        QTest::newRow("not validated further") << QStringLiteral("1.2.3") << QStringLiteral("1.2.3") << true << false;
    }
    void numberTexts() {
        QFETCH(QString, in);
        QFETCH(QString, normalized);
        QFETCH(bool, isNumber);
        QFETCH(bool, isInteger);
        QCOMPARE(printing::normalizeNumberText(in), normalized);
        QCOMPARE(printing::isNumberText(in), isNumber);
        QCOMPARE(printing::isIntegerText(in), isInteger);
    }

    void dateItems() {
        QCOMPARE(printing::yearItemText(2024, false), QStringLiteral("2024"));
        QCOMPARE(printing::yearItemText(2024, true), QStringLiteral("24"));
        // The short year keeps its leading zero.
        QCOMPARE(printing::yearItemText(2005, true), QStringLiteral("05"));
        QCOMPARE(printing::twoDigitItemText(3), QStringLiteral("03"));
        QCOMPARE(printing::twoDigitItemText(12), QStringLiteral("12"));
        // The third listed format is the default one.
        QCOMPARE(printing::fullDateFormats().at(2), printing::defaultFullDateFormat());
    }

    void fullDate_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("dash") << QStringLiteral("YYYY-MM-DD") << QStringLiteral("2024-03-07");
        QTest::newRow("slash") << QStringLiteral("YYYY/MM/DD") << QStringLiteral("2024/03/07");
        QTest::newRow("chinese") << QStringLiteral("YYYY年MM月DD日") << QStringLiteral("2024年03月07日");
        QTest::newRow("compact with time") << QStringLiteral("YYYYMMDD hh:nn") << QStringLiteral("20240307 09:05");
        QTest::newRow("slash with time") << QStringLiteral("YYYY/MM/DD hh:nn") << QStringLiteral("2024/03/07 09:05");
        QTest::newRow("dash with time") << QStringLiteral("YYYY-MM-DD hh:nn") << QStringLiteral("2024-03-07 09:05");
        // A format that is not in the list falls back to the dash form.
        QTest::newRow("unknown") << QStringLiteral("DD.MM.YYYY") << QStringLiteral("2024-03-07");
    }
    void fullDate() {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // Seconds are set so the test shows they never appear in the output.
        const QDateTime when(QDate(2024, 3, 7), QTime(9, 5, 41));
        QCOMPARE(printing::fullDateText(when, format), text);
    }
};

// No GUI application is needed, as only text is checked.
QTEST_GUILESS_MAIN(TestAmountWords)
#include "tst_amount_words.moc"
