/*
 * Qt Test cases that drive a receipt window through its public slots and item accessors, then
 * check field texts, saved database rows, printed PDF positions and messages. Each case builds a
 * Fixture that opens the services and the window on a new data folder. The test then types into
 * the window, clicks it or calls its handlers, and reads back item texts, option states, rows of
 * DataCheckReceipt and what the message sink recorded. Some cases install hooks on the bill
 * context before the window opens, so that file dialogs, person editing and person lookup are
 * answered by the test.
 */
#include <QCheckBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QDir>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QFrame>
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "bills/bill_window_fixture.h"
#include "printing/recording_target.h"
#include "bills/receipts/ui/receipt_window.h"
#include "bills/ui/bill_environment.h"
#include "contacts/lookups.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"
#include "support/pdf_words.h"
#include "support/printed_positions.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

using bills::receipts::ui::ReceiptWindow;

namespace {

// A receipt window on a fresh data folder, printing into a PDF file.
struct Fixture : testsupport::BillWindowFixture<ReceiptWindow> {
    // The services must open before the window, and the && skips the window when the services
    // fail.
    bool open() { return openServices() && openWindow(); }
    QLineEdit* edit(const QString& name) { return qobject_cast<QLineEdit*>(w->item(name)); }
    // Types into a field and leaves it, as a clerk does.
    void type(const QString& name, const QString& text) {
        // Throws away any old text first, so typing always replaces the field rather than
        // appending to it.
        QWidget* e = w->item(name);
        e->setFocus();
        auto* le = qobject_cast<QLineEdit*>(e);
        if (le) le->clear();
        bool ascii = true;
        // A text counts as ASCII only if every character is below 0x80. For example "Paper" is
        // typed key by key, while "复印纸" goes through insert().
        for (QChar c : text) ascii = ascii && c.unicode() < 0x80;
        if (ascii) {
            QTest::keyClicks(e, text);
        } else if (le) {
            // The test library types ASCII only; a paste is the same to the window.
            le->insert(text);
        }
        // Tab leaves the field as a clerk would. Emitting editingFinished afterwards makes the
        // window handle the value even if the Tab did not move focus away.
        QTest::keyClick(e, Qt::Key_Tab);
        if (le) emit le->editingFinished();
    }
    // Counts the receipt rows the window has stored so far, for checking whether a save added a
    // row or not.
    int rows() { return countRows(QStringLiteral("DataCheckReceipt")); }
};

}  // namespace

// Each case makes its own Fixture, so no window, database or recorded message carries over from
// one case to the next.
class TestReceiptWindow : public QObject {
    Q_OBJECT

private slots:
    // A misspelt item name stops a test run at once instead of silently
    // doing nothing: the window asked for one it does not have aborts.
    void unknownItemNameIsFatal() {
        // Only the child process started below has this variable set, so only the child runs this
        // branch. It is expected to abort inside setItemText, which means the QFAIL is reached
        // only if an unknown name is accepted.
        if (qEnvironmentVariableIsSet("BILLPRINT_PROBE_UNKNOWN_ITEM")) {
            Fixture f;
            QVERIFY(f.open());
            f.w->setItemText(QStringLiteral("zdNoSuchItem"), QStringLiteral("x"));
            QFAIL("an unknown item name was taken");
        }
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("BILLPRINT_PROBE_UNKNOWN_ITEM"), QStringLiteral("1"));
        // The strict-items variable is set alongside the probe variable, so the child looks up
        // items in the same mode the test expects to abort on.
        env.insert(QStringLiteral("BILLPRINT_STRICT_ITEMS"), QStringLiteral("1"));
        // The offscreen platform lets the child build its window without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Runs this same test binary and passes just this function's name, so the child runs only
        // this case.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("unknownItemNameIsFatal")});
        // Allows the child up to 120000 ms. Stdout and stderr were merged above, so the abort text
        // can be read from a single channel.
        QVERIFY(child.waitForFinished(120000));
        // A normal exit, or a QFAIL in the child, would give NormalExit. Only an abort counts as
        // success here.
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QVERIFY(child.readAll().contains("TfmCheckReceipts has no item named zdNoSuchItem"));
    }

    void opensOnDefaultTemplate() {
        Fixture f;
        QVERIFY(f.open());
        // With no saved choice on a new data folder, the window starts on this template.
        QCOMPARE(f.w->currentTemplateName(), QStringLiteral("通用收据-带金额格"));
        // The caption contains the template name and ID=-1, and -1 is the bill id of a receipt
        // that has not been saved.
        QVERIFY(f.w->caption().startsWith(QStringLiteral("普通发票收据（通用收据-带金额格）-ID=-1")));
        // Tabs: common templates, default first, then the configure tab.
        QTabBar* tabs = f.w->tbcCheckTypeName();
        QVERIFY(tabs->count() >= 2);
        QCOMPARE(tabs->tabText(0), QStringLiteral("通用收据-带金额格"));
        QCOMPARE(tabs->tabText(tabs->count() - 1), QStringLiteral("配置常用模板"));
        // A height above 10 checks that the tab bar is laid out at a real size and is not
        // collapsed.
        QVERIFY(tabs->height() > 10);
        QVERIFY(f.w->itemVisible(QStringLiteral("zdSFNR1")));
        // An automatic code is filled in as soon as the window opens, before anything is typed.
        QVERIFY(!f.w->itemText(QStringLiteral("zdCodeAuto")).isEmpty());
        for (const auto& [label, caption] : std::vector<std::pair<QString, QString>>{
                 {QStringLiteral("lbHuoHao"), QStringLiteral("货号")}, {QStringLiteral("lbGoodName"), QStringLiteral("品名")},
                 {QStringLiteral("lbAmount"), QStringLiteral("数量")}, {QStringLiteral("lbJE"), QStringLiteral("金额")}})
            QCOMPARE(f.w->itemText(label), caption);
    }

    void linesMakeAmountsTotalBoxesAndWords() {
        Fixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("zdSFNR1"), QStringLiteral("Paper"));
        f.type(QStringLiteral("zdSL1"), QStringLiteral("2"));
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("125"));
        f.type(QStringLiteral("zdSL2"), QStringLiteral(""));
        f.type(QStringLiteral("zdDJ2"), QStringLiteral("12.5"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEXX1")), QStringLiteral("250"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE1")), QStringLiteral("250.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE2")), QStringLiteral("12.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("262.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJE")), QStringLiteral("￥262.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("贰佰陆拾贰元伍角整"));
        QCOMPARE(f.w->itemText(QStringLiteral("cgHJJE")), QStringLiteral("￥262.50"));
        // Boxes of line 1 and of the total, capitals of the total.
        QCOMPARE(f.w->itemText(QStringLiteral("zdBY1")), QStringLiteral("2"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdY1")), QStringLiteral("0"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJ6")), QStringLiteral("5"));
        QCOMPARE(f.w->itemText(QStringLiteral("zddxBY")), QStringLiteral("贰"));
        // A valid entry must not produce any message.
        QVERIFY(f.sink.messages.empty());

        // Quantity 0 on a line without description empties its amount text.
        f.type(QStringLiteral("zdSL3"), QStringLiteral("0"));
        f.type(QStringLiteral("zdDJ3"), QStringLiteral("5"));
        // With a quantity of 0 and no description, the line's number still reads 0 but its printed
        // amount is left empty.
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEXX3")), QStringLiteral("0"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE3")), QString());

        // A foreign currency prefixes the words and changes the sign.
        f.w->optionList(QStringLiteral("cfgMoneyType"))->setCurrentText(QStringLiteral("美元"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJE")), QStringLiteral("US$262.50"));
        QVERIFY(f.w->itemText(QStringLiteral("zdJEDX")).startsWith(QStringLiteral("美元贰佰")));
    }

    void badInputIsRefused() {
        Fixture f;
        QVERIFY(f.open());
        // A full-width digit is refused. The field is emptied and the refusal message names the
        // allowed characters.
        f.type(QStringLiteral("zdSL1"), QStringLiteral("２"));
        QCOMPARE(f.sink.last(), QStringLiteral("非法的数量或单价(必须是英文半角的数字和.)！"));
        QVERIFY(f.w->itemText(QStringLiteral("zdSL1")).isEmpty());
        // Two lines over the thousands range: overflow, total stays 0.
        f.sink.clear();
        // 6000 + 6000 = 12000, which is more than the 9999.99 the default amount format allows.
        // The message quotes both numbers and the total falls back to 0.00.
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("6000"));
        f.type(QStringLiteral("zdDJ2"), QStringLiteral("6000"));
        QVERIFY(f.sink.texts().contains(
            QStringLiteral("溢出，发票金额合计“12000”大于限位[9999.99 ],请重填金额数量或者修改发票模版设置~")));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("0.00"));
        // The total typed directly: full-width digits and 。 are cleaned.
        f.sink.clear();
        // The full-width digits and the 。 become 123.5, which is shown as 123.50 with its words.
        f.edit(QStringLiteral("inputJEXX"))->setText(QStringLiteral("１２３。５"));
        // The box is shown before finishTotalEntry runs, which matches its state while the user is
        // typing into it.
        f.edit(QStringLiteral("inputJEXX"))->show();
        f.w->finishTotalEntry();
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("123.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("壹佰贰拾叁元伍角整"));
        // 1000000000 is out of range. It is refused and the earlier 123.50 stays in place.
        f.w->setJEXX(QStringLiteral("1000000000"));
        QCOMPARE(f.sink.last(), QStringLiteral("金额值必须介于0~1,000,000,000之间！"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("123.50"));
        // 999999999.99 lies just inside the range and is written out in full words, down to the
        // smallest unit.
        f.w->setJEXX(QStringLiteral("999999999.99"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"));
    }

    void saveReopenCopy() {
        Fixture f;
        QVERIFY(f.open());
        // Nothing to save yet: the empty capital boxes refuse first, save itself refuses too.
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("金额超过发票范围或者非法，拒绝保存~"));
        QVERIFY(!f.w->save());
        QCOMPARE(f.sink.last(), QStringLiteral("金额为空,不能保存！"));
        QCOMPARE(f.rows(), 0);

        f.type(QStringLiteral("zdSFNR1"), QStringLiteral("复印纸"));
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("88"));
        // The customer name contains a quote, a percent sign and an underscore, and must be stored
        // exactly as typed.
        qobject_cast<QComboBox*>(f.w->item(QStringLiteral("zdGKMC")))->setEditText(QStringLiteral("O'Neil 100%_Co"));
        qobject_cast<QComboBox*>(f.w->item(QStringLiteral("zdPJBH")))->setEditText(QStringLiteral("00012345"));
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("新普通发票收据保存成功！ "));
        QCOMPARE(f.rows(), 1);
        // A successful save gives the window the new row's id, which is positive.
        const int id = f.w->billId();
        QVERIFY(id > 0);
        QSqlQuery q(f.db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT \"合计金额\", \"顾客名称\", \"收费内容1\", \"票据状态\", \"出票日期\", "
                                      "\"模板种类\", \"币种\", \"票据编号\" FROM DataCheckReceipt")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("88.00"));
        QCOMPARE(q.value(1).toString(), QStringLiteral("O'Neil 100%_Co"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("复印纸"));
        QCOMPARE(q.value(3).toString(), QStringLiteral("已用"));
        // The issue date is stored as today in yyyy-MM-dd form, and the status is set to the used
        // value.
        QCOMPARE(q.value(4).toString(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
        QCOMPARE(q.value(5).toString(), QStringLiteral("通用收据-带金额格"));
        QCOMPARE(q.value(6).toString(), QStringLiteral("人民币"));
        QCOMPARE(q.value(7).toString(), QStringLiteral("00012345"));

        // Saving again without any edit writes nothing and only reports that there is no change.
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("没有改动,无需保存~"));

        // Reopen in a fresh window: a used bill is history and cannot be saved over.
        f.w->btNewClick();
        QCOMPARE(f.w->itemText(QStringLiteral("zdSFNR1")), QString());
        QCOMPARE(f.w->itemText(QStringLiteral("zdY6")), QString());
        // Opening a stored used bill by template and id switches the window into history mode,
        // with its own caption.
        f.w->BrowseOldCheck(QStringLiteral("通用收据-带金额格"), QString::number(id));
        QCOMPARE(f.w->caption(), QStringLiteral("历史票据查看（流水号为：%1)").arg(id));
        QCOMPARE(f.w->itemText(QStringLiteral("zdSFNR1")), QStringLiteral("复印纸"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("88.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("捌拾捌元整"));
        QVERIFY(f.w->isHistory());
        // A history bill refuses to save and the row count stays at 1.
        f.w->btSaveCheckClick();
        QCOMPARE(f.sink.last(), QStringLiteral("历史单据不能保存，请点击[复制]按钮后,再保存为新单据！"));
        QCOMPARE(f.rows(), 1);

        // Copy, then save: a second row, the first unchanged.
        f.w->btSaveAsClick();
        QCOMPARE(f.w->billId(), -1);
        f.w->btSaveCheckClick();
        QCOMPARE(f.rows(), 2);
        QVERIFY(f.w->billId() != id);

        // A void bill refuses to be saved.
        QVERIFY(q.exec(QStringLiteral("UPDATE DataCheckReceipt SET \"票据状态\"='作废' WHERE \"流水号\"=%1").arg(f.w->billId())));
        // markUnsaved is needed so that save() does not stop at the no-change check before it ever
        // reads the void status from the database.
        f.w->markUnsaved();
        f.w->save();
        QCOMPARE(f.sink.last(), QStringLiteral("票据已经作废,保存失败！"));

        // A number entered in advance reopens as an unsaved bill; saving fills that row.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DataCheckReceipt(\"票据编号\", \"票据状态\") VALUES('A77', '未用')")));
        const int pre = q.lastInsertId().toInt();
        // An empty template name is passed here, and the bill still opens as editable and unsaved
        // rather than as history.
        f.w->BrowseOldCheck(QString(), QString::number(pre));
        QVERIFY(!f.w->isHistory());
        QVERIFY(!f.w->isSaved());
        f.w->setJEXX(QStringLiteral("10"));
        f.w->save();
        // The save fills the reserved row instead of inserting a new one: the id stays pre and the
        // status becomes the used value.
        QCOMPARE(f.w->billId(), pre);
        QVERIFY(q.exec(QStringLiteral("SELECT \"票据状态\" FROM DataCheckReceipt WHERE \"流水号\"=%1").arg(pre)) && q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("已用"));
    }

    void closeKeepsUnsavedWorkWhenSaveFails() {
        Fixture f;
        QVERIFY(f.open());
        // A number entered in advance, filled in, and voided meanwhile elsewhere.
        QSqlQuery q(f.db.db());
        // Row 1 starts out unused, so the window opens it as an editable bill.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DataCheckReceipt(\"流水号\", \"票据状态\") VALUES(1, '未用')")));
        f.w->BrowseOldCheck(f.w->currentTemplateName(), QStringLiteral("1"));
        f.w->setJEXX(QStringLiteral("50"));
        QVERIFY(!f.w->isSaved());
        // Saving is refused (the bill is void): the window must stay open.
        QVERIFY(q.exec(QStringLiteral("UPDATE DataCheckReceipt SET \"票据状态\" = '作废' WHERE \"流水号\" = 1")));
        f.sink.clear();
        // The sink answers yes to the save prompt. The save then fails on the void status, close
        // returns false and the window stays visible.
        f.sink.answers = {true};
        QVERIFY(!f.w->close());
        QVERIFY(f.w->isVisible());
        QCOMPARE(f.sink.messages.front().text, QStringLiteral("是否保存该普通发票收据？"));
        // Answering no closes without saving.
        f.sink.answers = {false};
        // With the answer no, close skips saving and succeeds.
        QVERIFY(f.w->close());
    }

    void printsValuesAtTheirPlaces() {
        Fixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("zdSFNR1"), QStringLiteral("Paper"));
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("125"));
        qobject_cast<QComboBox*>(f.w->item(QStringLiteral("zdPJBH")))->setEditText(QStringLiteral("00012345"));
        QVERIFY(f.w->btPrint1Click());
        // The window prints into the fixture's PDF file, and readPdfWords reads back the words
        // with their positions.
        const auto pdf = testsupport::readPdfWords(f.pdf);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        // The expected items are keyed by upper-case names and checked against the layout the
        // catalog holds for the current type id. An empty result means every word is where it
        // belongs.
        const QString misplaced = testsupport::checkPrintedPositions(
            pdf, f.env->catalog(), f.w->currentTypeId(),
            {{QStringLiteral("ZDSFNR1"), QStringLiteral("Paper")}, {QStringLiteral("ZDPJBH"), QStringLiteral("00012345")}});
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        // A hidden item prints nothing even when it holds text.
        f.w->item(QStringLiteral("zdPJBH"))->hide();
        QVERIFY(f.w->btPrint1Click());
        QVERIFY(testsupport::readPdfWords(f.pdf).find(QStringLiteral("00012345")).empty());
    }

    // No printer installed: the bill goes to a PDF file at once, with the
    // printer's page and positions; the status bar says where it went.
    void withoutPrinterTheBillGoesToAPdfFile() {
        Fixture f;
        // The services are built by hand instead of with openServices, so the print target can be
        // one without printers and hooks can be set before the window opens.
        QVERIFY(f.folder.ok() && f.db.open(f.folder.path() + QStringLiteral("Data/EPData.ini")));
        f.settings = std::make_unique<store::Settings>(f.db, f.folder.path());
        f.lookups = std::make_unique<contacts::Lookups>(f.db);
        f.env = std::make_unique<bills::ui::BillEnvironment>(f.db, *f.settings, f.sink, *f.lookups,
                                                             std::make_unique<RecordingTarget>(QStringList{}));
        QStringList proposed;
        QString chosen;
        // Records each path the window proposes and answers with chosen. An empty chosen acts as a
        // cancelled dialog.
        f.env->context().askPdfPath = [&](QWidget*, const QString& p) {
            proposed << p;
            return chosen;
        };
        QStringList said;
        f.env->print().reportSent = [&said](const QString& t) { said << t; };
        QVERIFY(f.openWindow());
        f.type(QStringLiteral("zdSFNR1"), QStringLiteral("Paper"));
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("125"));
        qobject_cast<QComboBox*>(f.w->item(QStringLiteral("zdPJBH")))->setEditText(QStringLiteral("00012345"));
        // With the dialog cancelled the print fails quietly: there is no message and no status
        // report, but a .pdf path was proposed.
        QVERIFY(!f.w->btPrint1Click());  // the file dialog cancelled
        QCOMPARE(proposed.size(), 1);
        QVERIFY(proposed[0].endsWith(QStringLiteral(".pdf")));
        QVERIFY(f.sink.messages.empty());
        QVERIFY(said.isEmpty());

        // The chosen path has no extension. The file is expected at chosen plus .pdf, and the
        // status report shows it with native separators.
        chosen = f.folder.path() + QStringLiteral("收据一");
        QVERIFY(f.w->btPrint1Click());
        QCOMPARE(proposed.size(), 2);
        const QString file = chosen + QStringLiteral(".pdf");
        QVERIFY(f.sink.messages.empty());
        QCOMPARE(said, QStringList{QStringLiteral("没有打印机，单据已保存为PDF文件：") + QDir::toNativeSeparators(file)});
        const auto pdf = testsupport::readPdfWords(file);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        // The page width is expected to be 241.0 points, give or take 0.1, and the positions are
        // checked as in the normal print case.
        QVERIFY(qAbs(pdf.pages[0].width() - 241.0) < 0.1);
        const QString misplaced = testsupport::checkPrintedPositions(
            pdf, f.env->catalog(), f.w->currentTypeId(),
            {{QStringLiteral("ZDSFNR1"), QStringLiteral("Paper")}, {QStringLiteral("ZDPJBH"), QStringLiteral("00012345")}});
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
    }

    void printAndSaveMakesTwoRows() {
        Fixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("20"));
        // Each print-and-save stores a new row and leaves the window at id -1 again, so two clicks
        // make two rows.
        QVERIFY(f.w->btPrintAndSaveClick());
        QVERIFY(f.w->btPrintAndSaveClick());
        QCOMPARE(f.rows(), 2);
        QCOMPARE(f.w->billId(), -1);
        // A reopened used bill prints, but is neither saved over nor turned into a copy.
        QSqlQuery q(f.db.db());
        // The highest serial number is the second row that was just saved.
        QVERIFY(q.exec(QStringLiteral("SELECT max(\"流水号\") FROM DataCheckReceipt")) && q.next());
        const int id = q.value(0).toInt();
        f.w->BrowseOldCheck(QString(), QString::number(id));
        QVERIFY(f.w->isHistory());
        f.sink.clear();
        // For a history bill print-and-save returns false with the history message. The window
        // keeps the same id and history mode, and no row is added.
        QVERIFY(!f.w->btPrintAndSaveClick());
        QCOMPARE(f.sink.last(), QStringLiteral("历史单据不能保存，请点击[复制]按钮后,再保存为新单据！"));
        QCOMPARE(f.w->billId(), id);
        QVERIFY(f.w->isHistory());
        QCOMPARE(f.rows(), 2);
    }

    void switchingTemplatesReplacesControls() {
        Fixture f;
        QVERIFY(f.open());
        const QRect before = f.w->item(QStringLiteral("zdSFNR1"))->geometry();
        const bool boxesBefore = f.w->itemVisible(QStringLiteral("zdY1"));
        QComboBox* list = f.w->cbFirstTypeName();
        const int other = list->findText(QStringLiteral("简易收据-带存根"));
        QVERIFY(other >= 0);
        list->setCurrentIndex(other);
        // The change handler is called directly after changing the list index.
        f.w->cbFirstTypeNameChange();
        QCOMPARE(f.w->currentTypeId(), f.env->catalog().loadCheckTypeIDByFirstAndLastName(
                                         QStringLiteral("普通发票收据"), QStringLiteral("简易收据-带存根")));
        const QRect after = f.w->item(QStringLiteral("zdSFNR1"))->geometry();
        // Either the line field moves or the box visibility changes. Any difference shows that the
        // controls were rebuilt from the other template's layout.
        QVERIFY(before != after || boxesBefore != f.w->itemVisible(QStringLiteral("zdY1")));
    }

    void rememberedOptionsBelongToTheTemplate() {
        Fixture f;
        QVERIFY(f.open());
        QCheckBox* yuan = f.w->option(QStringLiteral("cfgJEDXYuan"));
        yuan->setChecked(true);
        f.w->btRememberClick();
        QCOMPARE(f.sink.last(), QStringLiteral("打印勾选及选项已记住！"));
        f.w->setJEXX(QStringLiteral("100"));
        // With the option ticked, 100 is written with the alternative yuan character.
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("壹佰圆整"));
        // Another template has its own (default) options.
        QComboBox* list = f.w->cbFirstTypeName();
        list->setCurrentIndex(list->findText(QStringLiteral("简易收据-带存根")));
        f.w->cbFirstTypeNameChange();
        // Switching to another template shows that template's own default, and switching back
        // brings back the remembered tick.
        QVERIFY(!f.w->option(QStringLiteral("cfgJEDXYuan"))->isChecked());
        list->setCurrentIndex(list->findText(QStringLiteral("通用收据-带金额格")));
        f.w->cbFirstTypeNameChange();
        QVERIFY(f.w->option(QStringLiteral("cfgJEDXYuan"))->isChecked());
    }

    void goodsPickerFillsTheLine() {
        Fixture f;
        QVERIFY(f.open());
        QSqlQuery q(f.db.db());
        // Two products are added. The second name contains % so that the filter can be tested on a
        // literal percent sign.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO Products(\"商品名\", \"货号\", \"规格\", \"单位\", \"单价\", \"简码\") "
                                      "VALUES('Widget', 'W-1', 'A4', '箱', '2.5', 'WJ'), ('Gadget 50%', 'G-2', 'B5', '个', '4', 'GJ')")));
        f.w->showGoodsList(2);
        QVERIFY(f.w->goodsPanel()->isVisible());
        QCOMPARE(f.w->goodsGrid()->model()->rowCount(), 2);
        // Short code starts, name contains; "%" is taken literally.
        f.w->loadDataGoods(QStringLiteral("wj"));
        QCOMPARE(f.w->goodsGrid()->model()->rowCount(), 1);
        f.w->loadDataGoods(QStringLiteral("50%"));
        QCOMPARE(f.w->goodsGrid()->model()->rowCount(), 1);
        f.w->loadDataGoods(QStringLiteral("0%"));
        QCOMPARE(f.w->goodsGrid()->model()->rowCount(), 1);
        // An empty filter lists both products again, sorted by name.
        f.w->loadDataGoods(QString());
        f.w->pickGoodsRow(1);  // by name: Gadget first, Widget second
        QVERIFY(!f.w->goodsPanel()->isVisible());
        QCOMPARE(f.w->itemText(QStringLiteral("zdSFNR2")), QStringLiteral("Widget"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdSL2")), QStringLiteral("1"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE2")), QStringLiteral("2.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("2.50"));
        // The panel hangs from the field's lower edge; even rows light blue.
        f.w->showGoodsList(3);
        QWidget* field = f.w->item(QStringLiteral("zdSFNR3"));
        // The panel's top edge sits 2 px above the field's lower edge.
        QCOMPARE(f.w->goodsPanel()->geometry().topLeft(), QPoint(field->x(), field->y() + field->height() - 2));
        QCOMPARE(f.w->goodsPanel()->height(), 250);
        QCOMPARE(f.w->goodsGrid()->palette().color(QPalette::AlternateBase), QColor(225, 234, 253));
    }

    void storedOptionValuesReadAsDesigned() {
        Fixture f;
        QVERIFY(f.open());
        templates::LayoutCache& cache = f.env->cache();
        const int id = f.w->currentTypeId();
        // A box ticked by design stays ticked for anything but "0"; the others tick only for "1".
        QVERIFY(cache.setCheckConfigByName(id, QStringLiteral("cfgTotalJEWithSheep"), QStringLiteral("yes")));
        QVERIFY(cache.setCheckConfigByName(id, QStringLiteral("cfgHJJENeedQianFF"), QStringLiteral("0")));
        QVERIFY(cache.setCheckConfigByName(id, QStringLiteral("cfgJEDXYuan"), QStringLiteral("yes")));
        QVERIFY(cache.setCheckConfigByName(id, QStringLiteral("cfg2YearChar"), QStringLiteral("1")));
        // The stored values have to be written to the template file and the template reloaded
        // before the window shows them.
        cache.buildCheckIniFile(id);
        f.w->reloadTemplate();
        QVERIFY(f.w->option(QStringLiteral("cfgTotalJEWithSheep"))->isChecked());
        QVERIFY(!f.w->option(QStringLiteral("cfgHJJENeedQianFF"))->isChecked());
        QVERIFY(!f.w->option(QStringLiteral("cfgJEDXYuan"))->isChecked());
        QVERIFY(f.w->option(QStringLiteral("cfg2YearChar"))->isChecked());
    }

    void rememberingOptionsKeepsTheBill() {
        Fixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("zdSFNR1"), QStringLiteral("Paper"));
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("125"));
        const QString code = f.w->itemText(QStringLiteral("zdCodeAuto"));
        f.w->option(QStringLiteral("cfgJEDXYuan"))->setChecked(true);
        f.w->btRememberClick();
        // Remembering options leaves the bill as it is: the same code and line text, with the
        // words of 125 rebuilt using the newly ticked option.
        QCOMPARE(f.w->itemText(QStringLiteral("zdCodeAuto")), code);
        QCOMPARE(f.w->itemText(QStringLiteral("zdSFNR1")), QStringLiteral("Paper"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("壹佰贰拾伍圆整"));
        QVERIFY(f.w->option(QStringLiteral("cfgJEDXYuan"))->isChecked());
    }

    void tallTemplateShownAtTrueSize() {
        Fixture f;
        QVERIFY(f.open());
        QSqlQuery q(f.db.db());
        // The template's size is set to 1300 × 1123 straight in its table row, and reloadTemplate
        // makes the window read it again.
        QVERIFY(q.exec(QStringLiteral("UPDATE CKTypeTable SET TWidth = 1300, THeight = 1123 WHERE CheckTypeID = %1")
                           .arg(f.w->currentTypeId())));
        f.w->reloadTemplate();
        QCOMPARE(f.w->bgImage()->geometry(), QRect(0, 0, 1300, 1123));
        // The short bar sits directly below the picture, starting at its height.
        QCOMPARE(f.w->shortbar()->y(), 1123);
        QCOMPARE(f.w->panelImgBg()->width(), 1300);
    }

    void lineAmountBoxClosesWhenLeft() {
        Fixture f;
        QVERIFY(f.open());
        // The window has to be active so that clicks and Tab really move keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        QComboBox* list = f.w->cbFirstTypeName();
        list->setCurrentIndex(list->findText(QStringLiteral("简易收据-带存根")));
        f.w->cbFirstTypeNameChange();
        QLineEdit* box = f.edit(QStringLiteral("zdJEXX1"));
        QWidget* je = f.w->item(QStringLiteral("zdJE1"));
        QVERIFY(je->isVisible());
        // On this template, clicking the line's amount opens the entry box with the focus in it.
        QTest::mouseClick(je, Qt::LeftButton);
        QVERIFY(box->isVisible() && box->hasFocus());
        // Leaving the box without typing closes it and changes nothing.
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->isVisible());
        // Typed and left: one step, the amount in place.
        QTest::mouseClick(je, Qt::LeftButton);
        // Typing 7.5 and pressing Tab closes the box in one step, shows the amount as 7.50 and
        // adds it to the total.
        QTest::keyClicks(box, QStringLiteral("7.5"));
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(!box->isVisible());
        QCOMPARE(f.w->itemText(QStringLiteral("zdJE1")), QStringLiteral("7.50"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("7.50"));
        // Enter finishes too.
        QTest::mouseClick(je, Qt::LeftButton);
        // Ctrl+A selects the old 7.5, so the typed 8 replaces it instead of being added to it.
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, QStringLiteral("8"));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(!box->isVisible());
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("8.00"));
        QVERIFY(f.sink.messages.empty());
        // The total's input box, shown while the line items are hidden, closes the same way.
        f.w->item(QStringLiteral("zdDJ1"))->hide();
        je->hide();
        QLineEdit* input = f.edit(QStringLiteral("inputJEXX"));
        QVERIFY(f.w->beginTotalEntry(QStringLiteral("zdJEDX")));
        QVERIFY(input->isVisible() && input->hasFocus());
        QTest::keyClick(input, Qt::Key_Tab);
        QVERIFY(!input->isVisible());
    }

    void storeCustomerLeavesThePlaceholderOut() {
        Fixture f;
        QVERIFY(f.open());
        // The context is copied so that this one window gets its own editPersonFromBill hook,
        // which records each person it is given.
        bills::ui::BillContext ctx = f.env->context();
        std::vector<contacts::TPerson> edited;
        ctx.editPersonFromBill = [&edited](QWidget*, const contacts::TPerson& p) { edited.push_back(p); };
        ReceiptWindow w(ctx);
        QVERIFY(w.FormCreate());
        auto* customer = qobject_cast<QComboBox*>(w.item(QStringLiteral("zdGKMC")));
        // Each text is put in the customer list and the store button is clicked. The placeholder
        // text must give a person with an empty name, and "Acme" must keep its name and receive
        // the group.
        for (const QString& shown : {QStringLiteral("单击我或红圈选择收款人...:)"), QStringLiteral("Acme")}) {
            customer->setEditText(shown);
            w.button(QStringLiteral("btSaveSKR"))->click();
        }
        QCOMPARE(int(edited.size()), 2);
        QCOMPARE(edited[0].Name, QString());
        QCOMPARE(edited[1].Name, QStringLiteral("Acme"));
        QCOMPARE(edited[1].Group, QStringLiteral("往来单位"));
    }

    // Every control whose value the bill keeps: changing it after a save
    // makes the next "保存" store the change.
    void everySavedEditMarksTheBillChanged_data() {
        // Each row pairs a window control with the DataCheckReceipt column its value is saved to.
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("column");
        QTest::newRow("memo") << "zdRemark" << "备注";
        QTest::newRow("line text") << "zdSFNR3" << "收费内容3";
        QTest::newRow("number list") << "zdPJBH" << "票据编号";
        QTest::newRow("code list") << "zdFPDM" << "票据代码";
        QTest::newRow("drawer") << "KPRen" << "开票人";
        QTest::newRow("payee") << "SKRen" << "收款人";
        QTest::newRow("check item") << "DEFCHECK1" << "其他选项";
    }
    void everySavedEditMarksTheBillChanged() {
        QFETCH(QString, control);
        QFETCH(QString, column);
        Fixture f;
        QVERIFY(f.open());
        // Two check item titles are loaded so that the check-item row has a box to tick.
        f.w->loadCheckBox(QStringLiteral("文件,物品"));
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("10"));
        f.w->btSaveCheckClick();
        QVERIFY(f.w->isSaved());
        // A check box is ticked, and any other control gets the text 改过.
        if (auto* c = qobject_cast<QCheckBox*>(f.w->item(control))) c->setChecked(true);
        else f.w->setItemText(control, QStringLiteral("改过"));
        QVERIFY(!f.w->isSaved());
        f.sink.clear();
        f.w->btSaveCheckClick();
        QVERIFY(!f.sink.texts().contains(QStringLiteral("没有改动,无需保存~")));
        QSqlQuery q(f.db.db());
        QVERIFY(q.exec(QStringLiteral("SELECT \"%1\" FROM DataCheckReceipt").arg(column)) && q.next());
        // For the check-item row the column holds the title of the ticked item, which is expected
        // to be the second one. Every other column holds the new text.
        QCOMPARE(q.value(0).toString(), control.startsWith(QLatin1String("DEF")) ? QStringLiteral("物品")
                                                                                  : QStringLiteral("改过"));
        // Passing through the amount of a saved bill is no edit.
        QVERIFY(f.w->isSaved());
        // Focus moves into the amount and out again without typing, and the bill must still count
        // as saved.
        f.w->item(QStringLiteral("zdJE1"))->setFocus();
        f.w->item(QStringLiteral("zdSFNR2"))->setFocus();
        QVERIFY(f.w->isSaved());
    }

    void reopeningShowsExactlyTheSavedTicks() {
        Fixture f;
        QVERIFY(f.open());
        f.w->loadCheckBox(QStringLiteral("文件,物品"));
        f.w->checkItems()[1]->setChecked(true);
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("10"));
        f.w->btSaveCheckClick();
        const int id = f.w->billId();
        f.w->btNewClick();
        // Both boxes are ticked on the new bill first, so reopening has to untick the first one
        // and cannot just leave ticks in place.
        f.w->checkItems()[0]->setChecked(true);
        f.w->checkItems()[1]->setChecked(true);
        f.w->BrowseOldCheck(f.w->currentTemplateName(), QString::number(id));
        QVERIFY(!f.w->checkItems()[0]->isChecked());
        QVERIFY(f.w->checkItems()[1]->isChecked());
        // getItemCheckTitle returns the title of the ticked item.
        QCOMPARE(f.w->getItemCheckTitle(), QStringLiteral("物品"));
    }

    void widerFormatAfterOverflowBringsTheTotalBack() {
        Fixture f;
        QVERIFY(f.open());
        f.type(QStringLiteral("zdDJ1"), QStringLiteral("6000"));
        f.type(QStringLiteral("zdDJ2"), QStringLiteral("6000"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("0.00"));
        // The wider format raises the limit above 12000, so the total that overflowed earlier is
        // worked out again and its digit boxes are filled.
        f.w->optionList(QStringLiteral("cfgJEDXFormat"))->setCurrentText(QStringLiteral("    00000.00 万位发票"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("12000.00"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdJEDX")), QStringLiteral("壹万贰仟元整"));
        QCOMPARE(f.w->itemText(QStringLiteral("zdWY6")), QStringLiteral("1"));
    }

    // Option lists show their whole entry; a drop-down is as wide as its
    // longest entry, not as its box.
    void boxesAndListsFitTheirContent() {
        Fixture f;
        QVERIFY(f.openServices());
        // The person lookup hook finds no one here, so no lookup ever opens a dialog.
        f.env->context().fetchOnePerson = [](QWidget*, const QString&, const QString&) {
            return std::optional<contacts::TPerson>();
        };
        QVERIFY(f.openWindow());
        for (QComboBox* c : f.w->shortbar()->findChildren<QComboBox*>()) {
            const QFontMetrics fm(c->font());
            // On failure the message gives the list's name and width.
            QVERIFY2(c->width() > fm.horizontalAdvance(c->currentText()),
                     qPrintable(c->objectName() + QStringLiteral(" %1").arg(c->width())));
        }
        contacts::TPerson p;
        p.Name = QStringLiteral("杭州远航国际物流供应链管理有限公司第二分公司");
        p.UnitType = contacts::kOtherUnit;
        p.Group = contacts::kOtherUnit;
        // The saved person is the only entry, and its long name is what the drop-down has to fit.
        f.env->persons().savePerson(p);
        auto* customer = qobject_cast<QComboBox*>(f.w->item(QStringLiteral("zdGKMC")));
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        // One click into the empty list fills it and opens it.
        QTest::mouseClick(customer->lineEdit(), Qt::LeftButton, {}, QPoint(5, customer->height() / 2));
        QTRY_VERIFY(customer->view()->isVisible());
        QCOMPARE(customer->count(), 1);
        // The popup window is wider than the long name when drawn in the view's font.
        QVERIFY(customer->view()->window()->width() >
                QFontMetrics(customer->view()->font()).horizontalAdvance(p.Name));
        customer->hidePopup();
        // The pick circle sits before the arrow, not on it.
        QStyleOptionComboBox o;
        o.initFrom(customer);
        o.editable = true;
        // The arrow rectangle is in the list's own coordinates. Adding the list's position moves
        // it into its parent's coordinates, which are the ones the circle's geometry uses.
        const QRect arrow = customer->style()
                                ->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxArrow, customer)
                                .translated(customer->pos());
        QWidget* circle = f.w->panelImgBg()->findChild<QWidget*>(QStringLiteral("shpSKR"));
        QVERIFY(circle);
        QVERIFY(!circle->geometry().intersects(arrow));
    }

    // The control with the keyboard is framed and tinted, the one under the
    // mouse lightly framed.
    void focusedAndHoveredControlsAreMarked() {
        Fixture f;
        QVERIFY(f.open());
        f.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
        QWidget* focus = f.w->panelImgBg()->findChild<QWidget*>(QStringLiteral("focusMark"));
        QWidget* hover = f.w->panelImgBg()->findChild<QWidget*>(QStringLiteral("hoverMark"));
        QVERIFY(focus && hover);
        QWidget* remark = f.w->item(QStringLiteral("zdRemark"));
        QWidget* line = f.w->item(QStringLiteral("zdSFNR2"));
        remark->setFocus();
        QTRY_VERIFY(focus->isVisible());
        // The focus mark has to cover the whole focused control.
        QVERIFY(focus->geometry().contains(remark->geometry()));
        QEvent enter(QEvent::Enter);
        // Enter and Leave events are sent by hand, so the hover mark can be checked without moving
        // the real mouse.
        QApplication::sendEvent(line, &enter);
        QVERIFY(hover->isVisible());
        QVERIFY(hover->geometry().contains(line->geometry()));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(line, &leave);
        QVERIFY(!hover->isVisible());
        line->setFocus();
        QTRY_VERIFY(focus->geometry().contains(line->geometry()));
        // Moving focus to the tab bar, which is outside the form panel, hides the focus mark.
        f.w->tbcCheckTypeName()->setFocus();
        QTRY_VERIFY(!focus->isVisible());
    }

    // The form prints a check box's caption beside its box: a click on that
    // caption ticks the box (and again unticks it); a click farther away
    // does not.
    void clickOnACaptionOnTheFormTicksItsBox() {
        Fixture f;
        QVERIFY(f.open());
        f.w->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
        QWidget* panel = f.w->panelImgBg();
        QCheckBox* box = nullptr;
        // The first visible check box that is a direct child of the panel is used.
        for (QCheckBox* c : panel->findChildren<QCheckBox*>(Qt::FindDirectChildrenOnly))
            if (!box && c->isVisible()) box = c;
        QVERIFY2(box, "the receipt form shows no check box of its own");
        QVERIFY(!box->isChecked());
        QLabel* picture = f.w->bgImage();
        const QRect g = box->geometry();
        // The point is 14 px to the right of the box's right edge at its vertical centre,
        // converted into picture coordinates.
        const QPoint caption = picture->mapFrom(panel, QPoint(g.right() + 14, g.center().y()));
        // Nothing but the picture may lie at that point. Otherwise the click would go to another
        // widget rather than to the picture.
        QVERIFY(!panel->childAt(picture->mapTo(panel, caption)) ||
                panel->childAt(picture->mapTo(panel, caption)) == picture);
        QTest::mouseClick(picture, Qt::LeftButton, {}, caption);
        QVERIFY(box->isChecked());
        QTest::mouseClick(picture, Qt::LeftButton, {}, caption);
        QVERIFY(!box->isChecked());
        // A click 40 px below the box's lower edge must leave it unticked.
        QTest::mouseClick(picture, Qt::LeftButton, {}, picture->mapFrom(panel, QPoint(g.center().x(), g.bottom() + 40)));
        QVERIFY(!box->isChecked());
    }

    void checkItemsFromTemplateTitles() {
        Fixture f;
        QVERIFY(f.open());
        // The titles are separated by commas and give one check item each.
        f.w->loadCheckBox(QStringLiteral("加急,保价"));
        QCOMPARE(int(f.w->checkItems().size()), 2);
        // Setting a title ticks only the item with that title. An empty title leaves none ticked.
        f.w->setItemCheckTitle(QStringLiteral("保价"));
        QVERIFY(!f.w->checkItems()[0]->isChecked());
        QVERIFY(f.w->checkItems()[1]->isChecked());
        QCOMPARE(f.w->getItemCheckTitle(), QStringLiteral("保价"));
        f.w->setItemCheckTitle(QString());
        QCOMPARE(f.w->getItemCheckTitle(), QString());
        // Only the last title loses its blanks.
        f.w->loadCheckBox(QStringLiteral(" 加急 ,保价 "));
        QCOMPARE(f.w->checkItems()[0]->text(), QStringLiteral("加急 "));
        QCOMPARE(f.w->checkItems()[1]->text(), QStringLiteral("保价"));
    }
};

// Generates main for this class. The child process in unknownItemNameIsFatal also goes through
// this main, with a single test name as its argument.
QTEST_MAIN(TestReceiptWindow)
#include "tst_receipt_window.moc"
