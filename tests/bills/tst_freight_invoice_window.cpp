/*
 * Drives the freight invoice window through a test fixture: lines and a typed total produce
 * figures, words and per-digit boxes. It covers refused amounts, options that re-format texts,
 * saving and reopening each column, and date options. The fixture types keys into fields and reads
 * the eleven amount boxes as one string. Totals are checked after each step, because hidden lines,
 * refused entries and option changes all recompute them.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

#include "bills/bill_window_fixture.h"
#include "bills/freight_invoice/ui/freight_invoice_window.h"

using bills::freight_invoice::ui::FreightInvoiceWindow;

namespace {

// The fixture adds freight-window helpers to the shared bill-window fixture, which holds the
// window `w`, the database, the settings and the message sink.
struct Fixture : testsupport::BillWindowFixture<FreightInvoiceWindow> {
    bool open() { return openServices() && openWindow(); }
    QLineEdit* edit(const QString& name) { return qobject_cast<QLineEdit*>(w->item(name)); }
    // Types into a line field and leaves it, as a clerk does.
    void type(const QString& name, const QString& text) {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->clear();
        // The text is typed key by key, so the field sees each character.
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Tab);
        emit e->editingFinished();
    }
    // The eleven boxes are read from the highest digit to 分. An empty result means every box is
    // blank.
    QString boxes() {
        QString s;
        for (const char* u : {"YY", "QW", "BW", "SW", "WY", "QY", "BY", "SY", "Y", "J", "F"})
            s += w->itemText(QStringLiteral("zddx") + QLatin1String(u));
        return s;
    }
    // Rows are counted in the freight invoice table.
    int rows() { return countRows(QStringLiteral("DataCheckIntel")); }
};

}  // namespace

class TestFreightInvoiceWindow : public QObject {
    Q_OBJECT

private slots:
    void linesMakeTotalWordsAndBoxes() {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.w->objectName(), QStringLiteral("TfmCheckIVIntel"));
        QCOMPARE(f.w->itemText(QStringLiteral("lbJE")), QStringLiteral("金额"));
        // 2 × 3.5 = 7. The raw line amount is "7", while the shown amount and the total are
        // formatted as 7.00.
        f.type(QStringLiteral("zdSL6"), QStringLiteral("2"));
        f.type(QStringLiteral("zdDJ6"), QStringLiteral("3.5"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEXX6")), QStringLiteral("7"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE6")), QStringLiteral("7.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("7.00"));

        // A line the template hides still counts.
        for (const char* nm : {"zdSL3", "zdDJ3", "zdJE3", "zdSFNR3"}) f.w->item(QLatin1String(nm))->hide();
        f.w->setItemText(QStringLiteral("zdJEXX3"), QStringLiteral("1234.5"));
        f.w->lineAmountStep(3);
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("1241.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJE")), QStringLiteral("￥1,241.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("壹仟贰佰肆拾壹元伍角整"));
        QCOMPARE(f.boxes(), QStringLiteral("零零零零零壹贰肆壹伍零"));

        // Line separators and signs re-format every line at once.
        f.w->option(QStringLiteral("cfgJEXXNeedQianFF"))->setChecked(true);
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE3")), QStringLiteral("1,234.50"));
        f.w->option(QStringLiteral("cfgHJJENeedQianFF"))->setChecked(false);
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJE")), QStringLiteral("￥1241.50"));

        // A line amount that would take the total to a billion is refused whole.
        f.sink.clear();
        // 999999000 + 1241.50 would pass one billion, so the raw amount is emptied and the total
        // stays 1241.50.
        f.w->setItemText(QStringLiteral("zdJEXX1"), QStringLiteral("999999000"));
        f.w->lineAmountStep(1);
        QCOMPARE(f.sink.last(), QStringLiteral("金额值必须小于1,000,000,000之间！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEXX1")), QString());
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("1241.50"));
        // Not a number: the line goes, the total stays that of the others.
        f.w->setItemText(QStringLiteral("zdJEXX2"), QStringLiteral("12a"));
        // A non-numeric line amount has its own message, and the total stays that of the other
        // lines.
        f.w->lineAmountStep(2);
        QCOMPARE(f.sink.last(), QStringLiteral("错误,非法的数值或溢出！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("1241.50"));
        // Quantity or price with anything but digits and one point.
        f.type(QStringLiteral("zdDJ4"), QStringLiteral("1,5"));
        QCOMPARE(f.sink.last(), QStringLiteral("非法的数量或单价(必须是英文半角的数字和.)！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE4")), QString());

        // A new invoice empties every amount, word and box.
        f.w->btNewClick();
        // After a new invoice, the amounts, total, words and boxes are all empty.
        for (const char* nm : {"zdJE6", "zdJEXX3", "zdHJJEXX", "zdHJJE", "zdJEDX", "zddxY", "zddxQY"})
            QCOMPARE(f.w->itemText(QLatin1String(nm)), QString());
    }

    void typedTotal() {
        Fixture f;
        QVERIFY(f.open());
        // Typing the total is for templates without line amounts.
        f.w->item(QStringLiteral("zdJE1"))->hide();
        f.w->item(QStringLiteral("zdDJ1"))->hide();
        QVERIFY(f.w->beginTotalEntry(QStringLiteral("zdJEDX")));
        QLineEdit* input = f.edit(QStringLiteral("inputJEXX"));
        QVERIFY(!input->isHidden());
        // Typing filters the keys: letters and blanks are dropped, while digits and the minus sign
        // stay.
        QTest::keyClicks(input, QStringLiteral("x X 2000000-0"));
        QCOMPARE(input->text(), QStringLiteral("2000000-0"));
        input->setText(QStringLiteral("20000000"));
        // Return accepts 20000000 and hides the input. The boxes become 零 then 贰 for 千万, followed
        // by nine 零.
        QTest::keyClick(input, Qt::Key_Return);
        QVERIFY(input->isHidden());
        QCOMPARE(f.boxes(), QStringLiteral("零贰零零零零零零零零零"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("贰仟万元整"));

        // One billion, or a negative total, changes nothing.
        for (const QString& t : {QStringLiteral("1000000000"), QStringLiteral("-5")}) {
            f.sink.clear();
            f.w->beginTotalEntry(QStringLiteral("zdJEDX"));
            input->setText(t);
            QTest::keyClick(input, Qt::Key_Return);
            QCOMPARE(f.sink.last(), QStringLiteral("金额值必须小于1,000,000,000之间！"));
            QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("20000000.00"));
            QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("贰仟万元整"));
        }
        // Zero: 零元整, no boxes, and nothing to save.
        f.w->beginTotalEntry(QStringLiteral("zdJEDX"));
        // A zero total gives 0.00 and 零元整 with blank boxes, and the save is refused because the
        // amount counts as empty.
        input->setText(QStringLiteral("0"));
        QTest::keyClick(input, Qt::Key_Return);
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("零元整"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("0.00"));
        QCOMPARE(f.boxes(), QString());
        QVERIFY(!f.w->save());
        QCOMPARE(f.sink.last(), QStringLiteral("金额为空,不能保存！"));
    }

    void saveReopenKeepsEveryColumn() {
        Fixture f;
        QVERIFY(f.open());
        // `setReceiver` fills the payee block from a contact record.
        contacts::TPerson payee;
        payee.Name = QStringLiteral("青岚国际货运");
        payee.Identity = QStringLiteral("91440300MA5G7LZ21B");
        payee.Bank = QStringLiteral("城市商业银行");
        payee.BankAcct = QStringLiteral("4420 1000");
        f.w->setReceiver(payee);
        QHash<QString, QString> typed;
        for (const char* nm : {"zdFPDM", "zdPJBH", "zdGKMC", "zdGKShuiHao", "KPRen", "SKRen", "zdRemark"})
            typed.insert(QLatin1String(nm), QLatin1String(nm) + QStringLiteral("·值"));
        for (int n = 1; n <= 6; ++n)
            for (const char* nm : {"zdSFNR", "zdHuoHao", "zdGuiGe", "zdDW"})
                typed.insert(QLatin1String(nm) + QString::number(n), QStringLiteral("%1%2").arg(QLatin1String(nm)).arg(n));
        for (auto it = typed.begin(); it != typed.end(); ++it) f.w->setItemText(it.key(), it.value());
        for (int n = 1; n <= 6; ++n) {
            f.type(QStringLiteral("zdSL") + QString::number(n), QString::number(n));
            f.type(QStringLiteral("zdDJ") + QString::number(n), QStringLiteral("100.25"));
        }
        // Free items are saved while the template shows them.
        f.w->item(QStringLiteral("zdDef2"))->hide();
        // zdDef2 is hidden before it is filled, so its text is not stored. The query below finds
        // it null or empty.
        f.w->setItemText(QStringLiteral("zdDef1"), QStringLiteral("SZX-SIN"));
        f.w->setItemText(QStringLiteral("zdDef2"), QStringLiteral("hidden"));
        f.w->SelDate()->setDate(QDate(2024, 5, 18));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("2105.25"));
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("新国际货运发票保存成功！ "));
        const int id = f.w->billId();
        // Re-formatting derived texts keeps it saved; a stored item does not.
        QVERIFY(f.w->isSaved());
        // The separator option re-formats derived texts and leaves the bill saved. Adding a blank
        // to a stored item makes it unsaved, and restoring the text precedes the query.
        f.w->option(QStringLiteral("cfgJEXXNeedQianFF"))->setChecked(true);
        QVERIFY(f.w->isSaved());
        f.w->setItemText(QStringLiteral("zdRemark"), QStringLiteral("zdRemark·值 "));
        QVERIFY(!f.w->isSaved());
        f.w->setItemText(QStringLiteral("zdRemark"), QStringLiteral("zdRemark·值"));

        QSqlQuery q(f.db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT \"顾客税号\", \"出票日期\", \"票据编号\", \"合计金额\", \"收费内容6\", "
                                      "\"金额6\", \"自定义1\", \"自定义2\", \"票据状态\" FROM DataCheckIntel")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("zdGKShuiHao·值"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("2024-05-18"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("zdPJBH·值"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("2105.25"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("zdSFNR6"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("601.5"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("SZX-SIN"));
        QVERIFY(q.value(7).isNull() || q.value(7).toString().isEmpty());
        QCOMPARE(q.value(8).toString(), QStringLiteral("已用"));

        // Reopened in a new window: every column back, the payee block as it was.
        f.w.reset();
        QVERIFY(f.openWindow());
        contacts::TPerson other;
        other.Name = QStringLiteral("另一收款单位");
        // The new window's payee is set before opening, and after opening the payee block still
        // shows it, not a payee from the stored row.
        f.w->setReceiver(other);
        f.w->BrowseOldCheck(QString(), QString::number(id));
        QCOMPARE(f.w->caption(), QStringLiteral("历史票据查看（流水号为：%1)").arg(id));
        for (auto it = typed.begin(); it != typed.end(); ++it) QCOMPARE(f.w->itemText(it.key()), it.value());
        QCOMPARE(f.w->itemText(QStringLiteral("ZDINCOMP")), QStringLiteral("另一收款单位"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE6")), QStringLiteral("601.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("2105.25"));
        // Shown amounts and words are rebuilt from the stored figures.
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("贰仟壹佰零伍元贰角伍分"));
        QCOMPARE(f.w->SelDate()->date(), QDate(2024, 5, 18));

        // An older row with empty and null columns opens.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DataCheckIntel(\"票据编号\", \"合计金额\") VALUES('00427731', '')")));
        // A row holding only a number and an empty total opens with empty lines and a total of
        // 0.00.
        const int old = q.lastInsertId().toInt();
        f.w->BrowseOldCheck(QString(), QString::number(old));
        QCOMPARE(f.w->itemText(QStringLiteral("zdPJBH")), QStringLiteral("00427731"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdSFNR1")), QString());
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("0.00"));
    }

    void dateOptions() {
        Fixture f;
        QVERIFY(f.open());
        // With two-digit years on, 2005-03-09 shows 05 and 03. `cfgWantPrintRQ` hides the date
        // parts and shows them again.
        f.w->SelDate()->setDate(QDate(2005, 3, 9));
        f.w->option(QStringLiteral("cfg2YearChar"))->setChecked(true);
        QCOMPARE(f.w->itemText(QStringLiteral("zdNian")), QStringLiteral("05"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdYue")), QStringLiteral("03"));
        QVERIFY(f.w->itemVisible(QStringLiteral("zdNian")));
        f.w->option(QStringLiteral("cfgWantPrintRQ"))->setChecked(false);
        QVERIFY(!f.w->itemVisible(QStringLiteral("zdNian")));
        f.w->option(QStringLiteral("cfgWantPrintRQ"))->setChecked(true);
        QVERIFY(f.w->itemVisible(QStringLiteral("zdNian")));
    }
};

// QTEST_MAIN builds the application object and runs each slot of the class.
QTEST_MAIN(TestFreightInvoiceWindow)
#include "tst_freight_invoice_window.moc"
