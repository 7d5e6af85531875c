/*
 * Checks the bill logic that runs without a window: line products, digit ranges, receipt sums,
 * total texts and figure boxes, total checks, the phases a bill moves through, verification codes,
 * and saving and loading rows of bill history. Most cases are data-driven, so a `_data` slot fills
 * a table of rows and the slot of the same name runs once per row, reading that row's columns with
 * QFETCH or QTEST. Only `historyRows` needs outside state. It opens a real database in a temporary
 * data folder, and each other case builds its own objects.
 */
#include <QSqlQuery>
#include <QTest>

#include "bills/amount_sheet.h"
#include "bills/bill_history.h"
#include "bills/bill_state.h"
#include "bills/receipts/receipt_logic.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using namespace bills;

// Each private slot is one Qt Test case, run in declaration order, and a `_data` slot supplies the
// rows for the slot with the same name.
class TestBillLogic : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the quantity text, the price text, whether `lineProduct` accepts them, and
    // the amount text it must give when accepted. Refused rows leave the amount empty because it
    // is never compared.
    void lineProducts_data() {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("amount");
        // An empty quantity counts as one, so the amount is the price itself. An empty price gives
        // 0 and is still accepted.
        QTest::newRow("empty quantity counts one") << "" << "12.5" << true << "12.5";
        QTest::newRow("zero quantity") << "0" << "12.5" << true << "0";
        QTest::newRow("empty price") << "3" << "" << true << "0";
        // 3 × 0.1 must come out as exactly "0.3", so the product cannot show binary floating-point
        // drift.
        QTest::newRow("decimal noise") << "3" << "0.1" << true << "0.3";
        // 3 × 12345678.9 = 37037036.7, which checks that the digits stay exact when the whole part
        // is large.
        QTest::newRow("noise in large amounts") << "3" << "12345678.9" << true << "37037036.7";
        // A price with three decimals comes back unrounded, so line products are not cut to cents.
        QTest::newRow("large price kept") << "1" << "123456789.123" << true << "123456789.123";
        // Only half-width ASCII digits and one point pass. A full-width digit, a letter, a second
        // point, a point with no digits and a minus sign are each refused.
        QTest::newRow("full-width digit refused") << "２" << "1" << false << "";
        QTest::newRow("letters refused") << "2" << "1a" << false << "";
        QTest::newRow("several points refused") << "1.2.3" << "4" << false << "";
        QTest::newRow("lone point refused") << "2" << "." << false << "";
        QTest::newRow("minus refused") << "-2" << "3" << false << "";
    }
    void lineProducts() {
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(bool, ok);
        QFETCH(QString, amount);
        const auto r = lineProduct(qty, price);
        // The amount text is checked only for accepted rows, since refused rows carry nothing to
        // compare.
        QCOMPARE(r.state == LineProduct::State::Ok, ok);
        if (ok) QCOMPARE(r.text, amount);
    }

    // `digitRange` reads a template's amount format. It returns the largest total in cents and the
    // text of that largest total as the template shows it, trailing blank included.
    void limits_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("kept");
        // Four integer zeros and two decimals give 9999.99, so the limit is 999999 cents.
        QTest::newRow("thousands") << "     0000.00 千位发票" << qint64(999999) << "9999.99 ";
        QTest::newRow("hundred million") << "000000000.00 亿位发票" << qint64(99999999999) << "999999999.99 ";
        // An empty format falls back to three integer digits, 999.99, which is 99999 cents.
        QTest::newRow("empty means hundreds") << "" << qint64(99999) << "999.99 ";
    }
    void limits() {
        QFETCH(QString, format);
        QFETCH(qint64, limit);
        QFETCH(QString, kept);
        const auto l = digitRange(format);
        QCOMPARE(l.limit, limit);
        QCOMPARE(l.kept, kept);
    }

    // The receipt sums the lines it shows, in cents, within its digit range.
    void receiptSums() {
        // The receipt rules are used here with a four-digit range, where the sum of the lines must
        // stay at or below 9999.99.
        AmountSheet sheet(AmountRules::receipt());
        sheet.setDigitRange(QStringLiteral("     0000.00 千位发票"));
        // 6000 + 6000 = 12000 goes past 9999.99. The sum is refused with a message quoting both
        // the sum and the kept text, and the cents fall back to 0.
        auto s = sheet.sum({QStringLiteral("6000"), QStringLiteral("6000")});
        QCOMPARE(s.refused.message,
                 QStringLiteral("溢出，发票金额合计“12000”大于限位[9999.99 ],请重填金额数量或者修改发票模版设置~"));
        QCOMPARE(s.cents, Cents(0));
        // 0.1 + 0.2 is 0.30, not more; a hidden line does not count.
        sheet.setDigitRange(QStringLiteral("       00.00 十位发票"));
        // The second list gives each line's visibility. The hidden third line (50) is left out, so
        // 0.1 + 0.2 gives 30 cents within the 99.99 of a two-digit range.
        s = sheet.sum({QStringLiteral("0.1"), QStringLiteral("0.2"), QStringLiteral("50")}, {true, true, false});
        QVERIFY(!s.refused);
        QCOMPARE(s.cents, Cents(30));
        // With no visibility list every line counts. The text "x" refuses the sum, puts the
        // offending text at the end of the message and sets the error flag.
        s = sheet.sum({QStringLiteral("1"), QStringLiteral("x")});
        QCOMPARE(s.refused.message, QStringLiteral("金额汇总合计失败-x"));
        QVERIFY(s.refused.error);
    }

    // Each row sets the currency name and code, the two text options, a total in cents, and the
    // printed, word and figure texts that `total` must produce.
    void totalTexts_data() {
        QTest::addColumn<qint64>("cents");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("rmbPrefix");
        QTest::addColumn<bool>("yuan");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("figures");
        // 123450 cents prints as ￥1,234.50 with thousands separators, while the figures text
        // 1234.50 has none.
        QTest::newRow("rmb") << qint64(123450) << "人民币" << "￥" << false << false << "￥1,234.50" << "壹仟贰佰叁拾肆元伍角整"
                             << "1234.50";
        // With `rmbPrefix` set, the words begin with the currency name 人民币.
        QTest::newRow("rmb prefixed") << qint64(10000) << "人民币" << "￥" << true << false << "￥100.00" << "人民币壹佰元整"
                                      << "100.00";
        // For dollars the words begin with 美元 even though `rmbPrefix` is off.
        QTest::newRow("dollars") << qint64(10000) << "美元" << "US$" << false << false << "US$100.00" << "美元壹佰元整"
                                 << "100.00";
        // `yuanAsCircle` writes the unit as 圆 instead of 元 in the words.
        QTest::newRow("circle yuan") << qint64(10000) << "人民币" << "￥" << false << true << "￥100.00" << "壹佰圆整"
                                     << "100.00";
    }
    // QTEST compares each text against the column of the same name in the current row.
    void totalTexts() {
        QFETCH(qint64, cents);
        QFETCH(QString, currency);
        QFETCH(QString, code);
        QFETCH(bool, rmbPrefix);
        QFETCH(bool, yuan);
        AmountSheet sheet(AmountRules::receipt());
        AmountOptions o;
        o.rmbPrefix = rmbPrefix;
        o.yuanAsCircle = yuan;
        sheet.setOptions(o);
        sheet.setCurrency(currency, code);
        const auto t = sheet.total(cents);
        QTEST(t.printed, "printed");
        QTEST(t.words, "words");
        QTEST(t.figures, "figures");
        // The figure boxes of the total: 1234.50 → 1 2 3 4 5 0 from 仟 to 分.
        if (cents == 123450) QCOMPARE(t.grid.figures[printing::QY] + t.grid.figures[printing::F], QStringLiteral("10"));
    }

    // `checkTotal` with receipt rules accepts 999999999.99 as 99999999999 cents. One billion and
    // any negative value get the below-range message, and text that is not a number gets the
    // not-a-number message. Empty text is accepted as 0 cents.
    void totalChecks() {
        AmountSheet receipt(AmountRules::receipt());
        QVERIFY(!receipt.checkTotal(QStringLiteral("999999999.99")).refused);
        QCOMPARE(receipt.checkTotal(QStringLiteral("999999999.99")).cents, Cents(99999999999));
        QCOMPARE(receipt.checkTotal(QStringLiteral("1000000000")).refused.message, kBelowRangeMessage);
        QCOMPARE(receipt.checkTotal(QStringLiteral("-1")).refused.message, kBelowRangeMessage);
        QCOMPARE(receipt.checkTotal(QStringLiteral("12a")).refused.message, kNotNumberMessage);
        QVERIFY(!receipt.checkTotal(QString()).refused);
        QCOMPARE(receipt.checkTotal(QString()).cents, Cents(0));
    }

    // What each command does to the bill a window shows, as one table.
    void billStates_data() {
        using P = BillState::Phase;
        // `steps` is a space-separated list of commands. Each command takes colon-separated
        // arguments: an id and, for `open`, a status text.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("billId");
        QTest::addColumn<bool>("saved");
        // The phase is stored as an int column, and `billStates` casts it back to
        // `BillState::Phase`.
        const auto row = [](const char* name, const char* steps, P p, int id, bool saved) {
            QTest::newRow(name) << QString::fromUtf8(steps) << int(p) << id << saved;
        };
        // A fresh state is a new bill with id -1 that is not saved, and editing it keeps it so.
        row("a new bill", "", P::New, -1, false);
        row("new, edited", "edit", P::New, -1, false);
        // `save:7` gives the Saved phase with id 7. An edit turns it into Edited and not saved,
        // and saving again returns it to Saved.
        row("saved", "save:7", P::Saved, 7, true);
        row("saved, edited", "save:7 edit", P::Edited, 7, false);
        row("edited, saved again", "save:7 edit save:7", P::Saved, 7, true);
        // `newBill` after a save starts over with id -1, as for a copy.
        row("saved, copied", "save:7 new", P::New, -1, false);
        // Opening a bill whose status is 已用 or 作废 gives History, counted as saved. An edit keeps
        // the History phase but makes it unsaved.
        row("used bill opened", "open:3:已用", P::History, 3, true);
        row("void bill opened", "open:3:作废", P::History, 3, true);
        row("history, changed", "open:3:已用 edit", P::History, 3, false);
        // From History, `saveAsNew` followed by a save with a fresh id gives Saved with that id
        // (8), not the opened one.
        row("history saved as new", "open:3:已用 edit saveAsNew save:8", P::Saved, 8, true);
        row("history, copied", "open:3:已用 new", P::New, -1, false);
        // A status of 未用, or an empty status, opens as PreEntered and unsaved. Editing keeps that
        // phase, and saving with the same id gives Saved.
        row("number entered in advance", "open:4:未用", P::PreEntered, 4, false);
        row("number without status yet", "open:4:", P::PreEntered, 4, false);
        row("pre-entered, edited", "open:4:未用 edit", P::PreEntered, 4, false);
        row("pre-entered, saved", "open:4:未用 save:4", P::Saved, 4, true);
        // A kind whose table keeps no status opens as History whatever it holds.
        row("kind without status", "open:5:-", P::History, 5, true);
        // Opening id 0 gives a new bill, with id -1 and not saved, even after a save.
        row("no id opens a new bill", "save:7 open:0:", P::New, -1, false);
        // A failed open keeps the current bill when the kind has a status. For a kind without
        // status it switches to History at the failed id 9.
        row("failed open keeps the bill", "save:7 openFailed:9", P::Saved, 7, true);
        row("failed open, kind without status", "save:7 openFailed:9:-", P::History, 9, true);
        // `saveAsNew` outside History leaves a saved bill as it was.
        row("save as new only from history", "save:7 saveAsNew", P::Saved, 7, true);
    }
    void billStates() {
        QFETCH(QString, steps);
        BillState st;
        // With SkipEmptyParts an empty steps string runs no command, so the state stays as
        // constructed.
        for (const QString& step : steps.split(u' ', Qt::SkipEmptyParts)) {
            const QStringList p = step.split(u':');
            // A trailing "-": a kind whose table keeps no status.
            const bool hasStatus = p.last() != QLatin1String("-");
            // Each command word maps to one `BillState` call, and an unknown word fails the test,
            // naming the step.
            if (p[0] == QLatin1String("edit")) st.edit();
            else if (p[0] == QLatin1String("new")) st.newBill();
            else if (p[0] == QLatin1String("save")) st.saved(p[1].toInt());
            else if (p[0] == QLatin1String("saveAsNew")) st.saveAsNew();
            else if (p[0] == QLatin1String("open")) st.open(p[1].toInt(), hasStatus ? p[2] : QString(), hasStatus);
            else if (p[0] == QLatin1String("openFailed")) st.openFailed(p[1].toInt(), hasStatus);
            else QFAIL(qPrintable(step));
        }
        // Phases are compared by their names so that a failure prints readable names rather than
        // numbers.
        QFETCH(int, phase);
        QCOMPARE(BillState::phaseName(st.phase()), BillState::phaseName(BillState::Phase(phase)));
        QTEST(st.billId(), "billId");
        QTEST(st.isSaved(), "saved");
        // `isHistory` must agree with the phase in every row.
        QCOMPARE(st.isHistory(), st.phase() == BillState::Phase::History);
    }

    // Seed 7 makes the generator repeatable. From the given alphabet, 8 characters in groups of 4
    // give 9 characters with a blank at index 4, and the result is upper-case.
    void verificationCodes() {
        QRandomGenerator rng(7);
        const QString code = receipts::verificationCode(QStringLiteral("0123456789abcdef"), 8, 4, &rng);
        QCOMPARE(code.size(), 9);
        QCOMPARE(code[4], QChar(u' '));
        QCOMPARE(code, code.toUpper());
        // 6 characters in groups of 3 give 7, so there is one blank between groups and none after
        // the last.
        QCOMPARE(receipts::verificationCode(QStringLiteral("01"), 6, 3, &rng).size(), 7);  // no trailing blank
    }

    // The fixture makes a temporary data folder, and the database is opened from its
    // `Data/EPData.ini` path. The row names a column that does not exist, which `saveRow` skips,
    // and a customer name with quotes and a percent sign, which must come back unchanged.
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
        // Id -1 asks for an insert, and the new row gets a positive id.
        auto r = h.saveRow(-1, row);
        QCOMPARE(r.outcome, BillHistory::Outcome::Inserted);
        QVERIFY(r.billId > 0);
        const auto back = h.loadRow(r.billId);
        QVERIFY(back);
        QCOMPARE(back->value(QStringLiteral("顾客名称")), QStringLiteral("O'Brien \"Ltd\" 100%"));
        // Saving again under the returned id updates that row in place, so the changed total reads
        // back as 13.00.
        row[QStringLiteral("合计金额")] = QStringLiteral("13.00");
        QCOMPARE(h.saveRow(r.billId, row).outcome, BillHistory::Outcome::Updated);
        QCOMPARE(h.loadRow(r.billId)->value(QStringLiteral("合计金额")), QStringLiteral("13.00"));
        // A void bill is never written over.
        QSqlQuery q(db.db());
        // Raw SQL marks every receipt row void, so the next save to that id hits the void row.
        QVERIFY(q.exec(QStringLiteral("UPDATE DataCheckReceipt SET \"票据状态\"='作废'")));
        QCOMPARE(h.saveRow(r.billId, row).outcome, BillHistory::Outcome::Void);
        // An id that no longer exists makes a new row.
        QCOMPARE(h.saveRow(99999, row).outcome, BillHistory::Outcome::Inserted);
    }
};

// QTEST_MAIN builds the application object, runs every slot and returns the failure count.
QTEST_MAIN(TestBillLogic)
#include "tst_bill_logic.moc"
