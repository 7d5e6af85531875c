/*
 * Unit tests for the express slip's pure helpers in bills::express, run as a Qt Test executable:
 * amount formatting and reading it back, the amount format list, fee cleaning, merging a mobile
 * number into a phone, address font sizing and the table of saved columns. Each data-driven slot
 * pairs a _data table with a test that fetches every row. A new case needs a newRow that supplies
 * every declared column in order. No window or database is involved.
 */
#include <QTest>

#include "bills/express/express_logic.h"

using namespace bills::express;

class TestExpressLogic : public QObject {
    Q_OBJECT

  private slots:
    void amountTexts_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("shown");
        // Outcomes travel as ints because the table columns are declared as int, and the test
        // casts the result back the same way before comparing.
        const int same = int(AmountText::Outcome::Unchanged);
        const int conv = int(AmountText::Outcome::Converted);
        const int bad = int(AmountText::Outcome::Invalid);
        // A cell format pads with zeros to its integer and decimal places. 1234.5 under five
        // integer and two decimal places becomes 01234.50, one character per digit, so seven
        // characters.
        QTest::newRow("five boxes, cents") << "00000.00  限万位到分"
                                           << "1234.5" << conv << "零壹贰叁肆伍零";
        // Four integer places and one decimal: 12.3 becomes 0012.3, which is five characters.
        QTest::newRow("four boxes, dimes") << "0000.0    限千位到角"
                                           << "12.3" << conv << "零零壹贰叁";
        QTest::newRow("six boxes, none") << "000000    限十万位无小数"
                                         << "12" << conv << "零零零零壹贰";
        // 1234 needs four integer places but the format has three. The result is the over-limit
        // text rather than digits, and its outcome is Converted, not Invalid.
        QTest::newRow("too many digits") << "000       限百位无小数"
                                         << "1234" << conv << "超出位数限制";
        QTest::newRow("words") << kWordsFormat << "1234.5" << conv << "壹仟贰佰叁拾肆元伍角整";
        // The figures format leaves even full-width digits as typed, while a cell format refuses
        // the same kind of input further down.
        QTest::newRow("figures stay") << kFiguresFormat << "１２" << same << "１２";
        // An empty format and an all-blank amount both come back Unchanged, with the text exactly
        // as typed.
        QTest::newRow("no format") << ""
                                   << "12.5" << same << "12.5";
        QTest::newRow("blank") << "00000.00  限万位到分"
                               << "  " << same << "  ";
        // Invalid rows keep the typed text. Full-width digits, letters, a second point and blanks
        // next to digits are refused rather than trimmed.
        QTest::newRow("full-width") << "00000.00  限万位到分"
                                    << "１２３" << bad << "１２３";
        QTest::newRow("letters") << kWordsFormat << "12a" << bad << "12a";
        QTest::newRow("two points") << "00000.00  限万位到分"
                                    << "1.2.3" << bad << "1.2.3";
        QTest::newRow("two points, words") << kWordsFormat << "1.2.3" << bad << "1.2.3";
        QTest::newRow("leading blank") << "00000.00  限万位到分"
                                       << " 12" << bad << " 12";
        QTest::newRow("trailing blank, words") << kWordsFormat << "12 " << bad << "12 ";
    }
    // Outcome and text are compared separately, so a failure shows which of the two differs.
    void amountTexts() {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(int, outcome);
        QFETCH(QString, shown);
        const AmountText r = formatAmount(format, typed);
        QCOMPARE(int(r.outcome), outcome);
        QCOMPARE(r.text, shown);
    }

    // The list has fourteen entries. The first twelve must each parse into Cells mode with three
    // to six boxes and one of three decimal patterns. The last two are not checked here.
    void formatListHasEveryPatternParsable() {
        QCOMPARE(amountFormats().size(), 14);
        for (const QString& f : amountFormats().mid(0, 12)) {
            const AmountFormat p = parseAmountFormat(f);
            QCOMPARE(int(p.mode), int(AmountFormat::Mode::Cells));
            QVERIFY2(p.boxes >= 3 && p.boxes <= 6, qPrintable(f));
            QVERIFY2(QStringList({"0.00", "0.0", "0"}).contains(p.pattern), qPrintable(f));
        }
    }

    // What a slip showed reads back to figures that show the same again,
    // in every format; other texts are no amount.
    void shownAmountsReadBack() {
        // The amounts range from zero and sub-unit fractions up to twelve integer digits. Each
        // format therefore meets values that fit, values that round away and values that overflow.
        const QStringList amounts = {"0",      "0.05",   "0.5",      "7",           "10",
                                     "100.01", "1204",   "10000",    "100010.5",    "200006094.5",
                                     "30.07",  "9999.9", "12345678.9", "123456789012.34"};
        for (const QString& format : amountFormats()) {
            for (const QString& a : amounts) {
                const AmountText shown = formatAmount(format, a);
                // The over-limit text carries no figures to read back, so those pairs are skipped.
                if (shown.text == QStringLiteral("超出位数限制")) continue;
                const QString figures = figuresOfAmountText(shown.text, format);
                QVERIFY2(!figures.isEmpty(), qPrintable(format + " " + a + " " + shown.text));
                // An amount that rounded to nothing in its cells reads back as 0.
                if (shown.text.count(u'零') == shown.text.size() && shown.text.size() > 1)
                    QCOMPARE(figures, QStringLiteral("0"));
                else
                    QCOMPARE(formatAmount(format, figures).text, shown.text);
            }
        }
        // A slip saved under another cell format still reads back.
        QCOMPARE(figuresOfAmountText(QStringLiteral("零零壹贰零肆零零"), kWordsFormat), QStringLiteral("1204.00"));
        // Texts that are not complete amount renderings, such as a fee word, fragments or a
        // rendering with extra characters after it, read back as empty.
        for (const QString& other : {QStringLiteral("到付"), QStringLiteral("壹佰"), QStringLiteral("元整"),
                                     QStringLiteral("壹拾元整零")})
            QCOMPARE(figuresOfAmountText(other, kWordsFormat), QString());
    }

    // cleanFeeText only rewrites text that becomes a single number once normalised. Full-width
    // digits and the ideographic full stop map to ASCII, and thousands commas are dropped. Text
    // with units, words or two points comes back unchanged, and empty stays empty.
    void feesAreCleanedOnlyWhenTheyAreNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("full-width") << "１２。５"
                                    << "12.5";
        QTest::newRow("thousands") << "1，200.00"
                                   << "1200.00";
        QTest::newRow("plain") << "12.5"
                               << "12.5";
        QTest::newRow("collect") << "到付"
                                 << "到付";
        QTest::newRow("unit") << "12元"
                              << "12元";
        QTest::newRow("two points") << "1.2.3"
                                    << "1.2.3";
        QTest::newRow("empty") << ""
                               << "";
    }
    void feesAreCleanedOnlyWhenTheyAreNumbers() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QCOMPARE(cleanFeeText(typed), kept);
    }

    // Each row gives a phone, a mobile, the expected merged phone, and what removing the mobile
    // from that merged phone gives back.
    void handsetIntoPhone_data() {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("merged");
        QTest::addColumn<QString>("unmerged");
        QTest::newRow("empty phone") << ""
                                     << "13900000001"
                                     << "13900000001"
                                     << "13900000001";
        // Merging appends the mobile after a backslash, and removal strips that suffix again.
        QTest::newRow("both") << "010-1234"
                              << "13900000001"
                              << "010-1234\\13900000001"
                              << "010-1234";
        // A mobile already present after a slash counts as merged, so nothing is added, and
        // removal leaves that text alone too.
        QTest::newRow("already in") << "010-1234/13900000001"
                                    << "13900000001"
                                    << "010-1234/13900000001"
                                    << "010-1234/13900000001";
        QTest::newRow("no mobile") << "010-1234"
                                   << ""
                                   << "010-1234"
                                   << "010-1234";
    }
    // Every row goes through merge, merge again and removal, so one row checks all three calls.
    void handsetIntoPhone() {
        QFETCH(QString, phone);
        QFETCH(QString, mobile);
        QFETCH(QString, merged);
        QFETCH(QString, unmerged);
        QCOMPARE(mergeHandsetIntoPhone(phone, mobile), merged);
        // Ticking twice gives what ticking once gives.
        QCOMPARE(mergeHandsetIntoPhone(merged, mobile), merged);
        QCOMPARE(removeHandsetFromPhone(merged, mobile), unmerged);
    }

    // The columns are line count, memo height, the largest height that still gets size 8, and the
    // expected point size. At height 23 the result is 8 when that limit is 23 and 9 when it is 22,
    // so the limit is inclusive. Height 18 and height 60 both get 9, and height 21 gets 7.
    void addressFont_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("eightUpTo");
        QTest::addColumn<int>("size");
        QTest::newRow("one line, small") << 1 << 18 << 23 << 9;
        QTest::newRow("two lines, 21") << 2 << 21 << 23 << 7;
        QTest::newRow("two lines, 23") << 3 << 23 << 23 << 8;
        QTest::newRow("two lines, 23 at load") << 3 << 23 << 22 << 9;
        QTest::newRow("two lines, tall") << 2 << 60 << 23 << 9;
    }
    void addressFont() {
        QFETCH(int, lines);
        QFETCH(int, height);
        QFETCH(int, eightUpTo);
        QFETCH(int, size);
        QCOMPARE(addressFontSize(lines, height, eightUpTo), size);
    }

    // Column names from savedColumns must be unique, and a duplicate is reported by its name. The
    // six listed columns must also be present.
    void everySavedColumnExistsOnce() {
        QSet<QString> columns;
        for (const ColumnOf& c : savedColumns()) {
            QVERIFY2(!columns.contains(c.column), qPrintable(c.column));
            columns.insert(c.column);
        }
        for (const char* c : {"寄件国家", "始发站", "目的站", "收件国家", "包装费", "体积"})
            QVERIFY(columns.contains(QString::fromUtf8(c)));
    }
};

// QTEST_MAIN supplies main() with an application object and runs every private slot. The moc
// include is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestExpressLogic)
#include "tst_express_logic.moc"
