/*
 * Drives the export invoice window through a test fixture. Tests type into line fields, pick a
 * currency and enter an exchange rate, then read the texts that the window's totals, words and
 * captions show. The fixture keeps the window in `w`, collects the window's messages in `sink` and
 * can queue answers to its questions. Services are opened before the window, and the window can be
 * reset and reopened on the same database and settings to check what a save and a reopen keep.
 * Messages are checked through `sink.last()`, so each check must follow the action that raised the
 * message.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include "bills/bill_window_fixture.h"
#include "bills/export_invoice/ui/export_invoice_window.h"
#include "store/settings.h"

using bills::export_invoice::ui::ExportInvoiceWindow;

namespace {

// The fixture adds input helpers for this window to the shared bill-window fixture, which owns the
// services, the database, the settings and the message sink.
struct Fixture : testsupport::BillWindowFixture<ExportInvoiceWindow> {
    // The window is opened only when the services opened, since `&&` short-circuits.
    bool open() { return openServices() && openWindow(); }
    QLineEdit* edit(const QString& name) { return qobject_cast<QLineEdit*>(w->item(name)); }
    // Types into a line field and leaves it, as a clerk does.
    void type(const QString& name, const QString& text) {
        // The text is inserted rather than typed key by key, then Tab leaves the field.
        QLineEdit* e = edit(name);
        e->setFocus();
        e->clear();
        e->insert(text);
        QTest::keyClick(e, Qt::Key_Tab);
        // `editingFinished` is emitted explicitly so the window's per-field handler runs for each
        // call.
        emit e->editingFinished();
    }
    void chooseCurrency(const QString& name) {
        // The currency is picked by its visible text. If `findText` finds nothing it returns -1,
        // which leaves no item selected.
        QComboBox* c = w->optionList(QStringLiteral("cfgMoneyType"));
        c->setCurrentIndex(c->findText(name));
    }
    // The rate bar gets its input one key at a time, so its per-key handling runs as it would for
    // a person typing.
    void typeRate(const QString& text) {
        QLineEdit* e = w->rateEdit();
        e->clear();
        // The test library types ASCII only; a typed full-width colon arrives as an insert.
        for (QChar c : text) {
            if (c.unicode() < 0x80) QTest::keyClick(e, char(c.unicode()));
            else e->insert(QString(c));
        }
    }
    // Rows are counted in the export invoice table.
    int rows() { return countRows(QStringLiteral("DataCKSPTable")); }
};

}  // namespace

class TestExportInvoiceWindow : public QObject {
    Q_OBJECT

private slots:
    // The window opens with the standard template. Choosing dollars fills the currency name, and
    // rate 1:7.12 is shown as typed.
    void linesMakeTotalsInBothCurrencies() {
        Fixture f;
        QVERIFY(f.open());
        QCOMPARE(f.w->objectName(), QStringLiteral("TfmCheckCKSP"));
        QCOMPARE(f.w->currentTemplateName(), QStringLiteral("标准格式"));
        f.chooseCurrency(QStringLiteral("美元"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiBiName")), QStringLiteral("美元"));
        f.typeRate(QStringLiteral("1:7.12"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdExchRate")), QStringLiteral("1:7.12"));

        // A quantity with no price gives a line sum of 0.00, and then 3 × 1234.5 = 3703.50, shown
        // with a thousands separator.
        f.type(QStringLiteral("zdAmount1"), QStringLiteral("3"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdSum1")), QStringLiteral("0.00"));
        f.type(QStringLiteral("zdPrice1"), QStringLiteral("1234.5"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdSum1")), QStringLiteral("3,703.50"));
        f.type(QStringLiteral("zdPrice7"), QStringLiteral("0.1"));  // no quantity: 1 × price
        QCOMPARE(f.w->itemText(QStringLiteral("zdSum7")), QStringLiteral("0.10"));
        // The foreign total is 3703.50 + 0.10 = 3703.60, without separators or a code by default.
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiHJXX")), QStringLiteral("3703.60"));
        QCOMPARE(f.w->itemText(QStringLiteral("ZDWAIHJDX")), QStringLiteral("叁仟柒佰零叁元陆角整"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdRmbHJXX")), QStringLiteral("26369.63"));  // 3703.60 × 7.12 = 26369.632
        QCOMPARE(f.w->itemText(QStringLiteral("zdRmbHJDX")), QStringLiteral("人民币贰万陆仟叁佰陆拾玖元陆角叁分"));

        // The FOB value is accepted with a currency code and a separator. The foreign FOB total is
        // prefixed with the window's money code, and the RMB one is 1234.50 × 7.12 = 8789.64.
        f.type(QStringLiteral("zdD2Price1"), QStringLiteral("USD1,234.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdFobWaiHJXX")), f.w->moneyCode() + QStringLiteral("1,234.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdFobRmbHJXX")), QStringLiteral("RMB8,789.64"));

        // Options re-run the totals at once.
        f.w->option(QStringLiteral("cfgTotalJEWithSheep"))->setChecked(true);
        f.w->option(QStringLiteral("cfgJEDXWithMoneyName"))->setChecked(true);
        // `cfgTotalJEWithSheep` adds the money code or RMB to both figure totals, and
        // `cfgJEDXWithMoneyName` starts the words with the currency name.
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiHJXX")), f.w->moneyCode() + QStringLiteral("3703.60"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdRmbHJXX")), QStringLiteral("RMB26369.63"));
        QVERIFY(f.w->itemText(QStringLiteral("ZDWAIHJDX")).startsWith(QStringLiteral("美元叁仟")));

        // A full-width colon typed in the bar is dropped and the rate not taken; a whole one is.
        f.sink.clear();
        // A full-width colon inserted into the bar is dropped, leaving "100". That is not a whole
        // rate, so the shown rate stays 1:7.12.
        f.typeRate(QStringLiteral("100："));
        QCOMPARE(f.w->rateEdit()->text(), QStringLiteral("100"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdExchRate")), QStringLiteral("1:7.12"));
        // 0 on either side is refused; RMB falls to 0.00 and the words of zero.
        f.typeRate(QStringLiteral("0:680"));
        QCOMPARE(f.sink.last(), QStringLiteral("无效的外汇汇率！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdRmbHJXX")), QStringLiteral("RMB0.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdRmbHJDX")), QStringLiteral("人民币零元整"));
    }

    void badEntriesAreRefusedWhole() {
        Fixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("zdPrice1"), QStringLiteral("500"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiHJXX")), QStringLiteral("500.00"));

        // A quantity that is not a number: said, no sum, the totals without it.
        f.type(QStringLiteral("zdAmount2"), QStringLiteral("1.2.3"));
        // The message quotes the bad text, and the line sum is left empty rather than 0.00.
        QCOMPARE(f.sink.last(), QStringLiteral("“1.2.3”不是有效的数值！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdSum2")), QString());

        // A total of a billion or more is refused at entry; nothing half-applied.
        f.type(QStringLiteral("zdAmount3"), QStringLiteral("1000000"));
        f.type(QStringLiteral("zdPrice3"), QStringLiteral("999.9995"));
        QCOMPARE(f.sink.last(), QStringLiteral("金额值必须小于1,000,000,000之间！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdPrice3")), QString());
        QCOMPARE(f.w->itemText(QStringLiteral("zdSum3")), QStringLiteral("0.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiHJXX")), QStringLiteral("500.00"));

        // An FOB value without a number is refused and emptied.
        f.type(QStringLiteral("zdD2Price2"), QStringLiteral("FOB"));
        // The FOB message shows both accepted forms, a plain number and one with a currency code.
        QCOMPARE(f.sink.last(), QStringLiteral("请输入正确的离岸价(如：256.89 或 USD256.89)！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdD2Price2")), QString());

        // A negative line would make a negative total.
        f.type(QStringLiteral("zdAmount4"), QStringLiteral("-2"));
        // -2 × 1 makes a negative line, which is refused with the same range message as an
        // overflow, and the price is emptied.
        f.type(QStringLiteral("zdPrice4"), QStringLiteral("1"));
        QCOMPARE(f.sink.last(), QStringLiteral("金额值必须小于1,000,000,000之间！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdPrice4")), QString());
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiHJXX")), QStringLiteral("500.00"));
    }

    void saveReopenKeepsEveryColumn() {
        Fixture f;
        QVERIFY(f.open());
        f.sink.clear();
        // The first save fails on an empty buyer. With a buyer set, the save still fails while no
        // goods or amounts are filled.
        QVERIFY(!f.w->btSaveCheckClick());
        QCOMPARE(f.sink.last(), QStringLiteral("购货单位不能为空"));
        f.w->setItemText(QStringLiteral("zdGouHComp"), QStringLiteral("Harbor Trading"));
        QVERIFY(!f.w->btSaveCheckClick());
        QCOMPARE(f.sink.last(), QStringLiteral("购货及金额项目必须填写才能保存~"));

        f.chooseCurrency(QStringLiteral("美元"));
        f.typeRate(QStringLiteral("100:680.23"));
        f.w->option(QStringLiteral("cfgTotalJEWithSheep"))->setChecked(true);
        // `typed` records every text the test sets so that the reopened window can be checked
        // field by field.
        QHash<QString, QString> typed;
        for (const char* nm : {"zdXiaoHComp", "zdXiaoHAddr", "zdXiaoHPhone", "zdGouHAddr", "zdGouHPhone", "zdCheckDMNo",
                               "zdCheckNo", "zdKaiPRen", "zdHeTNo", "zdTrustNo", "zdTradeType", "zdShouHType",
                               "zdYunSTool", "zdPortFrom", "zdPortMid", "zdPortDest", "zdDef1", "zdDef2", "zdDef3",
                               "zdRemark"}) {
            const QString v = QLatin1String(nm) + QStringLiteral("·值");
            f.w->setItemText(QLatin1String(nm), v);
            typed.insert(QLatin1String(nm), v);
        }
        for (int n = 1; n <= 7; ++n) {
            const QString s = QString::number(n);
            for (const char* nm : {"zdOrdNo", "zdGoodName", "zdUnit"})
                typed.insert(QLatin1String(nm) + s, QLatin1String(nm) + s);
            // Texts are set for the keys that end in the current line's digit.
            for (auto it = typed.begin(); it != typed.end(); ++it)
                if (it.key().endsWith(s)) f.w->setItemText(it.key(), it.value());
            f.type(QStringLiteral("zdAmount") + s, s);
            f.type(QStringLiteral("zdPrice") + s, QStringLiteral("10.5"));
            f.type(QStringLiteral("zdD2Price") + s, QStringLiteral("10"));
        }
        f.w->SelDate()->setDate(QDate(2024, 5, 18));
        const QString wai = f.w->itemText(QStringLiteral("zdWaiHJXX"));
        QCOMPARE(wai, f.w->moneyCode() + QStringLiteral("294.00"));
        // The save succeeds, and the caption then carries the new bill's id.
        QVERIFY(f.w->btSaveCheckClick());
        QCOMPARE(f.sink.last(), QStringLiteral("【出口商品发票】填写保存成功！ "));
        const int id = f.w->billId();
        QCOMPARE(f.w->caption(), QStringLiteral("出口商品发票-单号：%1").arg(id));

        QSqlQuery q(f.db.db());
        // The stored columns hold plain figures without codes, the rate as typed, the status 已用
        // and the date in ISO form.
        QVERIFY(q.exec(QStringLiteral("SELECT \"金额合计\", \"离岸价合计\", \"票据编号\", \"出票日期\", \"币种\", "
                                      "\"当期汇率\", \"票据状态\", \"销售额7\" FROM DataCKSPTable")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("294.00"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("70.00"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("zdCheckNo·值"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("2024-05-18"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("美元"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("100:680.23"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("已用"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("73.50"));

        // Another rate is remembered for the currency meanwhile: the invoice keeps its own.
        f.settings->setConfigByname(QStringLiteral("美元"), QStringLiteral("100:700"));
        // Resetting destroys the window, and `openWindow` builds a fresh one on the same services.
        f.w.reset();
        QVERIFY(f.openWindow());
        Fixture& g = f;
        // Opening by template name and id restores every typed field. The RMB total is recomputed
        // from the stored 100:680.23: 294 × 6.8023 = 1999.8762, shown as 1999.88.
        g.w->BrowseOldCheck(QStringLiteral("标准格式"), QString::number(id));
        QCOMPARE(g.w->caption(), QStringLiteral("历史票据查看（流水号为：%1)").arg(id));
        for (auto it = typed.begin(); it != typed.end(); ++it) QCOMPARE(g.w->itemText(it.key()), it.value());
        QCOMPARE(g.w->itemText(QStringLiteral("zdExchRate")), QStringLiteral("100:680.23"));
        QCOMPARE(g.w->itemText(QStringLiteral("zdWaiBiName")), QStringLiteral("美元"));
        QCOMPARE(g.w->itemText(QStringLiteral("zdSum7")), QStringLiteral("73.50"));
        QCOMPARE(g.w->itemText(QStringLiteral("zdRmbHJXX")), QStringLiteral("1999.88"));
        QCOMPARE(g.w->itemText(QStringLiteral("zdFobWaiHJXX")), g.w->moneyCode() + QStringLiteral("70.00"));
        QCOMPARE(g.w->SelDate()->date(), QDate(2024, 5, 18));
        QVERIFY(g.w->isHistory());

        // Saving a used invoice asks, and makes a new one.
        g.sink.answers = {true, false};
        QVERIFY(g.w->btSaveCheckClick());
        QCOMPARE(g.countRows(QStringLiteral("DataCKSPTable")), 2);
        QVERIFY(g.w->billId() != id);

        // A void invoice is not overwritten.
        QVERIFY(q.exec(QStringLiteral("UPDATE DataCKSPTable SET \"票据状态\"='作废' WHERE \"流水号\"=%1").arg(g.w->billId())));
        // With the row marked void in the database, the edited invoice is refused with the void
        // message.
        g.w->setItemText(QStringLiteral("zdRemark"), QStringLiteral("改过"));
        QVERIFY(!g.w->btSaveCheckClick());
        QCOMPARE(g.sink.last(), QStringLiteral("票据已经作废,保存失败！"));

        // An older row: number only in 发票编号, other columns null; it opens editable.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DataCKSPTable(\"发票编号\", \"票据状态\") VALUES('00031752', '未用')")));
        // `lastInsertId` gives the serial number of the row just inserted, which is then opened.
        const int pre = q.lastInsertId().toInt();
        // An empty template name is passed. The row's number comes from 发票编号, its null columns
        // come back empty, and because its status is 未用 it opens editable with a different
        // caption.
        g.w->BrowseOldCheck(QString(), QString::number(pre));
        QCOMPARE(g.w->itemText(QStringLiteral("zdCheckNo")), QStringLiteral("00031752"));
        QCOMPARE(g.w->itemText(QStringLiteral("zdGouHComp")), QString());
        QCOMPARE(g.w->itemText(QStringLiteral("zdWaiHJXX")), QString());
        QVERIFY(!g.w->isHistory());
        QCOMPARE(g.w->caption(), QStringLiteral("出口商品发票（流水号为：%1)").arg(pre));
    }

    // A new invoice clears the buyer but keeps the goods lines and their totals, and its caption
    // shows ID=-1.
    void newInvoiceKeepsGoodsAndTheirTotals() {
        Fixture f;
        QVERIFY(f.open());
        f.w->setItemText(QStringLiteral("zdGouHComp"), QStringLiteral("Harbor Trading"));
        f.type(QStringLiteral("zdPrice1"), QStringLiteral("12"));
        f.w->btNewClick();
        QCOMPARE(f.w->caption(), QStringLiteral("新出口商品发票-ID=-1"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdGouHComp")), QString());
        QCOMPARE(f.w->itemText(QStringLiteral("zdSum1")), QStringLiteral("12.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdWaiHJXX")), QStringLiteral("12.00"));
        // Emptying the line empties every total with it.
        f.type(QStringLiteral("zdPrice1"), QString());
        // Emptying the only priced line empties all six total texts rather than showing zero.
        for (const char* nm : {"zdWaiHJXX", "ZDWAIHJDX", "zdRmbHJXX", "zdRmbHJDX", "zdFobWaiHJXX", "zdFobRmbHJXX"})
            QCOMPARE(f.w->itemText(QLatin1String(nm)), QString());
    }

    // The default date text is 年月日. Changing the format re-renders it at once, and `cfgNoPrtDate`
    // hides the date item and shows it again.
    void dateOptions() {
        Fixture f;
        QVERIFY(f.open());
        f.w->SelDate()->setDate(QDate(2024, 5, 8));
        QCOMPARE(f.w->itemText(QStringLiteral("zdNianYueRi")), QStringLiteral("2024年05月08日"));
        QComboBox* fmt = f.w->optionList(QStringLiteral("cfgDateFormat"));
        fmt->setCurrentIndex(fmt->findText(QStringLiteral("YYYY/MM/DD")));
        QCOMPARE(f.w->itemText(QStringLiteral("zdNianYueRi")), QStringLiteral("2024/05/08"));
        QVERIFY(f.w->itemVisible(QStringLiteral("zdNianYueRi")));
        f.w->option(QStringLiteral("cfgNoPrtDate"))->setChecked(true);
        QVERIFY(!f.w->itemVisible(QStringLiteral("zdNianYueRi")));
        f.w->option(QStringLiteral("cfgNoPrtDate"))->setChecked(false);
        QVERIFY(f.w->itemVisible(QStringLiteral("zdNianYueRi")));

        // Remembered options and rate come back with the template.
        f.chooseCurrency(QStringLiteral("美元"));
        f.typeRate(QStringLiteral("1:7.1"));
        // The remember button stores the rate under the currency name in the settings. A fresh
        // window then comes back with that currency, that rate and the chosen date format.
        f.w->shortbar()->findChild<QToolButton*>(QStringLiteral("btRmember"))->click();
        QCOMPARE(f.settings->getConfigByname(QStringLiteral("美元")), QStringLiteral("1:7.1"));
        f.w.reset();
        QVERIFY(f.openWindow());
        Fixture& g = f;
        QCOMPARE(g.w->moneyName(), QStringLiteral("美元"));
        QCOMPARE(g.w->itemText(QStringLiteral("zdExchRate")), QStringLiteral("1:7.1"));
        QCOMPARE(g.w->optionList(QStringLiteral("cfgDateFormat"))->currentText(), QStringLiteral("YYYY/MM/DD"));
    }
};

// QTEST_MAIN builds the application object and runs each slot of the class.
QTEST_MAIN(TestExportInvoiceWindow)
#include "tst_export_invoice_window.moc"
