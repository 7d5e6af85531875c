/*
 * Tests the batch print list and the address recognizer as they hang off an express slip window.
 * The fixture opens the slip window, wires in the batch windows and shows the list. The tests add
 * receivers through the list, print to the fixture's PDF and read the words back per page. The
 * checks cover page contents, printed marks and tabs, skipped and stopped runs, the slip window
 * left unchanged, the command line matching the window's output, the temporary group, and the
 * recognizer's paste and address options. Message boxes go to the fixture's sink, so tests read
 * lastMessage().
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQuery>
#include <QTabBar>
#include <QTableView>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "batch/receiver_list.h"
#include "batch/ui/address_recognizer_window.h"
#include "batch/ui/batch_print_window.h"
#include "batch/ui/batch_wiring.h"
#include "bills/bill_window_fixture.h"
#include "bills/express/ui/express_slip_window.h"
#include "shell/cli.h"
#include "support/pdf_words.h"

using batch::ui::AddressRecognizerWindow;
using batch::ui::BatchPrintWindow;
using bills::express::ui::ExpressSlipWindow;

namespace {

// Adds the batch list window to the slip window fixture. w, sink, db, pdf, folder and settings
// come from the base fixture.
struct Fixture : testsupport::BillWindowFixture<ExpressSlipWindow> {
    BatchPrintWindow* list = nullptr;

    // Wires the batch windows to the slip window, then fetches and shows the list. The result is
    // whether the list window was exposed.
    bool open() {
        if (!openServices() || !openWindow()) return false;
        batch::ui::wireExpressWindow(w.get());
        list = batch::ui::batchListOf(w.get());
        list->show();
        return QTest::qWaitForWindowExposed(list);
    }
    // The address is derived from the contact, for example "Alice" gives "Alice Road 1". Returns
    // the new row's id from addReceiverAndGoods.
    qint64 add(const QString& contact, const QString& mobile, const QString& remark = QString()) {
        contacts::TPersonKDD p;
        p.Contactor = contact;
        p.Handset = mobile;
        p.Address = contact + QStringLiteral(" Road 1");
        p.Remark = remark;
        return list->addReceiverAndGoods(p);
    }
    // Empty when no message has been sent, so comparisons never touch an empty list.
    QString lastMessage() const { return sink.messages.empty() ? QString() : sink.messages.back().text; }
};

}  // namespace

class TestBatchWindows : public QObject {
    Q_OBJECT

private slots:
    // Three rows, three pages, each with its own receiver; the rows are
    // marked printed and the tabs list them so.
    void printsOnePagePerRow() {
        Fixture f;
        QVERIFY(f.open());
        auto* start = f.list->findChild<QPushButton*>("btStartPrintAll");
        QVERIFY(!start->isEnabled());  // an empty list cannot start
        f.add("Alice", "13800000001");
        f.add("Bob", "13800000002");
        f.add("Carol", "13800000003");
        QVERIFY(start->isEnabled());
        // A remark set on the slip itself, expected on every printed page.
        f.w->setItemText("zdBz", "FRAGILE");
        // The hidden remark column leaves the slip's own remark on every page.
        const int remarkColumn = f.list->grid()->model()->headerData(0, Qt::Horizontal).isValid()
                                     ? [&] {
                                           for (int c = 0; c < f.list->grid()->model()->columnCount(); ++c)
                                               if (f.list->grid()->model()->headerData(c, Qt::Horizontal).toString() ==
                                                   QStringLiteral("备注"))
                                                   return c;
                                           return -1;
                                       }()
                                     : -1;
        QVERIFY(remarkColumn > 0);
        f.list->grid()->setColumnHidden(remarkColumn, true);

        const auto run = f.list->btStartPrintAllClick();
        QVERIFY(run.started);
        QCOMPARE(run.printed.size(), 3);
        const auto pdf = testsupport::readPdfWords(f.pdf);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QCOMPARE(int(pdf.pages.size()), 3);
        const QStringList names = {"Alice", "Bob", "Carol"};
        for (int page = 0; page < 3; ++page) {
            const QString text = pdf.pageText(page);
            // Page i must contain names[i] and neither of the other two names.
            for (int other = 0; other < 3; ++other)
                QCOMPARE(text.contains(names[other]), other == page);
            QVERIFY2(text.contains("FRAGILE"), qPrintable(text));
            // The mobile numbers 13800000001 to 13800000003 follow the page index plus one.
            QVERIFY(text.contains(QStringLiteral("1380000000%1").arg(page + 1)));
        }
        QVERIFY(f.lastMessage().contains(QStringLiteral("共打印 3 张")));

        // The tab indexes used in these tests are 0 for the main list, 1 for unprinted, 2 for
        // printed and 3 for the temporary group.
        f.list->findChild<QTabBar*>("tabPrinted")->setCurrentIndex(1);  // 【未打印】
        QCOMPARE(f.list->listedIds().size(), 0);
        f.list->findChild<QTabBar*>("tabPrinted")->setCurrentIndex(2);  // 【已打印】
        QCOMPARE(f.list->listedIds().size(), 3);
    }

    // A row that cannot be filled (deleted meanwhile) is skipped, not printed
    // with the previous row's values, and named at the end.
    void skipsFailingRowAndStops() {
        Fixture f;
        QVERIFY(f.open());
        const qint64 a = f.add("Alice", "13800000001");
        const qint64 b = f.add("Bob", "13800000002");
        const qint64 c = f.add("Carol", "13800000003");
        // Called after each printed row with the count so far. Deleting b after the first row
        // makes filling b fail when its turn comes.
        f.list->onRowPrinted = [&](int done, int) {
            if (done == 1) f.list->list().deleteRows({b});
        };
        auto run = f.list->btStartPrintAllClick();
        QCOMPARE(run.printed, (QList<qint64>{a, c}));
        QCOMPARE(run.skipped, (QList<qint64>{b}));
        auto pdf = testsupport::readPdfWords(f.pdf);
        QCOMPARE(int(pdf.pages.size()), 2);
        QVERIFY(pdf.pageText(1).contains("Carol"));
        QVERIFY(!pdf.pageText(1).contains("Alice"));
        QVERIFY2(f.lastMessage().contains(QStringLiteral("已跳过(编号)：%1").arg(b)), qPrintable(f.lastMessage()));

        // A stop after the first row leaves a valid one-page document and
        // marks only that row.
        QSqlQuery q(f.db.db());
        // All rows are marked unprinted again, so the second run sees a, c and the new row.
        // ALoadGridData reloads the grid with those flags and the added row.
        QVERIFY(q.exec("UPDATE ReceiverList SET \"已打印\" = 0"));
        f.add("Dave", "13800000004");
        f.list->ALoadGridData();
        f.list->onRowPrinted = [&](int done, int) {
            // Stopping after the first row must still close the PDF as a readable document.
            if (done == 1) f.list->stopRun();
        };
        run = f.list->btStartPrintAllClick();
        QVERIFY(run.stopped);
        QCOMPARE(run.printed, (QList<qint64>{a}));
        pdf = testsupport::readPdfWords(f.pdf);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QCOMPARE(int(pdf.pages.size()), 1);
        batch::ListFilter printed;
        printed.printed = batch::ListFilter::Printed::Printed;
        QCOMPARE(f.list->list().listIds(printed), (QList<qint64>{a}));
    }

    // A run prints the list from what the slip window shows and leaves the
    // window as it was: a saved slip stays that slip with its own values. A
    // receiver filled in for a look makes the window a new, unsaved slip.
    void runLeavesTheSavedSlipAlone() {
        Fixture f;
        QVERIFY(f.open());
        // Reads one column of the saved slip with serial 1, or "(no row)" when it does not exist.
        auto stored = [&](const QString& column) {
            QSqlQuery q(f.db.db());
            q.exec(QStringLiteral("SELECT \"%1\" FROM DataKDDTable WHERE \"流水号\" = 1").arg(column));
            return q.next() ? q.value(0).toString() : QStringLiteral("(no row)");
        };
        f.w->setItemText("zdSKR", QStringLiteral("张伟商行"));
        f.w->setItemText("zdSKRLXR", QStringLiteral("张伟"));
        f.w->setItemText("zdWPNR", QStringLiteral("茶叶"));
        f.w->setItemText("edtWeight", "2.5");
        f.w->btSaveCheckClick();
        // The first save of an empty database gets id 1.
        QCOMPARE(f.w->billId(), 1);
        const QString caption = f.w->caption();
        for (int i = 1; i <= 5; ++i) f.add(QStringLiteral("R%1").arg(i), QStringLiteral("1380000000%1").arg(i));

        QCOMPARE(f.list->btStartPrintAllClick().printed.size(), 5);
        const auto pdf = testsupport::readPdfWords(f.pdf);
        QCOMPARE(int(pdf.pages.size()), 5);
        // The last page carries R5's number and none of the saved slip's receiver, so rows replace
        // the slip's receiver while printing.
        QVERIFY2(pdf.pageText(4).contains("13800000005") && !pdf.pageText(4).contains(QStringLiteral("张伟")), qPrintable(pdf.pageText(4)));
        QCOMPARE(f.w->billId(), 1);
        QCOMPARE(f.w->caption(), caption);
        QCOMPARE(f.w->itemText("zdSKRLXR"), QStringLiteral("张伟"));
        // After the run, the window again shows the saved slip, which never had a receiver mobile.
        QCOMPARE(f.w->itemText("skrHandset"), QString());
        QCOMPARE(f.w->itemText("zdWPNR"), QStringLiteral("茶叶"));
        f.sink.clear();
        f.w->btSaveCheckClick();
        // The no-change message shows that the window's values equal slip 1's stored values.
        QCOMPARE(f.lastMessage(), QStringLiteral("没有改动,无需保存~"));

        // A look at a row: the receiver shows, as a new slip; saving it keeps slip 1.
        QVERIFY(f.list->SendToCheckByID(QString::number(f.list->listedIds().first())));
        QCOMPARE(f.w->itemText("zdSKRLXR"), QStringLiteral("R1"));
        QCOMPARE(f.w->billId(), -1);
        QVERIFY(!f.w->isSaved() && !f.w->isHistory());
        QCOMPARE(f.w->caption(), QStringLiteral("新快递单-ID=-1"));
        f.w->btSaveCheckClick();
        // Saving the look creates slip 2, and slip 1's stored receiver, goods and weight stay as
        // saved before.
        QCOMPARE(f.w->billId(), 2);
        QCOMPARE(stored(QStringLiteral("收件联系人")), QStringLiteral("张伟"));
        QCOMPARE(stored(QStringLiteral("物品内容")), QStringLiteral("茶叶"));
        QCOMPARE(stored(QStringLiteral("重量")), QStringLiteral("2.5"));
    }

    // The command line prints the list as the window does: the same words
    // at the same places.
    void commandLineGivesTheWindowsPages() {
        Fixture f;
        QVERIFY(f.open());
        contacts::TPersonKDD p;
        p.Contactor = "Alice";
        p.Handset = "13800000001";
        p.Phone = "0755-1234567";
        p.Province = QStringLiteral("广东省");
        p.City = QStringLiteral("深圳市");
        p.Address = "Keji Road 1";
        p.Zipcode = "518057";
        p.Goods = "Books";
        p.Remark = "Call first";
        QVERIFY(f.list->addReceiverAndGoods(p) > 0);
        p.Contactor = "Bob";
        QVERIFY(f.list->addReceiverAndGoods(p) > 0);
        // The window prints first, so f.pdf exists for the word-by-word comparison.
        QCOMPARE(f.list->btStartPrintAllClick().printed.size(), 2);
        const QString cliPdf = f.folder.path() + "cli.pdf";
        QString outText, errText;
        QTextStream out(&outText), err(&errText);
        // Runs the command line in the same process, with its output collected in strings, on the
        // same data folder.
        const auto code = shell::runCommandLine({"batch-print", "--pdf", cliPdf, "--data-dir", f.folder.path()}, out, err);
        QVERIFY2(code == 0, qPrintable(errText));
        const auto byWindow = testsupport::readPdfWords(f.pdf);
        const auto byCli = testsupport::readPdfWords(cliPdf);
        QCOMPARE(byCli.words.size(), byWindow.words.size());
        // Words are compared in order, and their top-left corners must agree within 0.1.
        for (size_t i = 0; i < byCli.words.size(); ++i) {
            QCOMPARE(byCli.words[i].text, byWindow.words[i].text);
            QVERIFY(std::abs(byCli.words[i].box.left() - byWindow.words[i].box.left()) < 0.1);
            QVERIFY(std::abs(byCli.words[i].box.top() - byWindow.words[i].box.top()) < 0.1);
        }
    }

    // Rows moved to 【临时打印】 leave the main list, are listed and printed
    // on that tab alone, and come back.
    void movesRowsToTheTemporaryGroup() {
        Fixture f;
        QVERIFY(f.open());
        const qint64 a = f.add("Alice", "13800000001");
        const qint64 b = f.add("Bob", "13800000002");
        const qint64 c = f.add("Carol", "13800000003");
        QItemSelectionModel* sel = f.list->grid()->selectionModel();
        // Rows 0 and 2 are a and c in the order they were added.
        for (int r : {0, 2})
            sel->select(f.list->grid()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // Returns the number of rows moved. Moved rows leave the main tab at once, so only b is
        // still listed.
        QCOMPARE(f.list->moveSelectedTo(batch::kTempGroup), 2);
        QCOMPARE(f.list->listedIds(), (QList<qint64>{b}));
        auto* tabs = f.list->findChild<QTabBar*>("tabPrinted");
        tabs->setCurrentIndex(3);
        QCOMPARE(f.list->listedIds(), (QList<qint64>{a, c}));
        QCOMPARE(f.list->btStartPrintAllClick().printed, (QList<qint64>{a, c}));
        const auto pdf = testsupport::readPdfWords(f.pdf);
        QCOMPARE(int(pdf.pages.size()), 2);
        QVERIFY(pdf.pageText(1).contains("Carol"));
        QVERIFY(!pdf.pageText(0).contains("Bob") && !pdf.pageText(1).contains("Bob"));

        f.list->grid()->selectRow(0);
        // An empty group name moves the selected row, here a on the temporary tab, back to the
        // main list.
        QCOMPARE(f.list->moveSelectedTo(QString()), 1);
        QCOMPARE(f.list->listedIds(), (QList<qint64>{c}));
        tabs->setCurrentIndex(0);
        // Back on the main tab, a is listed again before b.
        QCOMPARE(f.list->listedIds(), (QList<qint64>{a, b}));
    }

    // The window's size comes back in the next window (its width is held
    // by the small screen of the test platform); the left column never
    // takes more than 400 pixels.
    void remembersItsPlacement() {
        Fixture f;
        QVERIFY(f.open());
        // Only the height is checked, since the test platform's screen limits the width.
        f.list->resize(f.list->width(), 560);
        f.list->close();
        BatchPrintWindow again(f.w.get());
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.height(), 560);
        again.resize(1400, 560);
        QApplication::processEvents();
        auto* split = again.findChild<QSplitter*>("Splitter1");
        // The left pane is asked for 60 pixels less than the splitter's width but is capped at
        // 400.
        split->setSizes({split->width() - 60, 60});
        QCOMPARE(split->widget(0)->width(), 400);
    }

    void selectTopN() {
        Fixture f;
        QVERIFY(f.open());
        for (int i = 0; i < 3; ++i) f.add(QStringLiteral("R%1").arg(i), "13800000001");
        QString answer = "5";
        // The number prompt is replaced. Asking for 5 with only 3 rows selects all 3.
        f.w->context().askValue = [&](QWidget*, const QString&, const QString&, const QString&) { return answer; };
        f.list->btSelectTopClick();
        QCOMPARE(f.list->selectedIds().size(), 3);
        QCOMPARE(f.list->findChild<QLineEdit*>("edtSelectedCount")->text(), QStringLiteral("3"));
        // Text that is not a number gives the error message and no selection change is checked.
        answer = "x";
        f.list->btSelectTopClick();
        QCOMPARE(f.lastMessage(), QStringLiteral("输入错误的数字！"));
    }

    // "选取地址本": every contact selected in the address book becomes a
    // receiver, several at once.
    void receiversFromTheAddressBook() {
        Fixture f;
        QVERIFY(f.open());
        QString title;
        // Records the unit type and title the list asks with, and returns three companies sharing
        // one city.
        f.w->context().fetchPersons = [&title](QWidget*, const QString& unitType, const QString& t) {
            title = unitType + u'|' + t;
            std::vector<contacts::TPerson> out;
            for (const char* name : {"甲公司", "乙公司", "丙公司"}) {
                contacts::TPerson p;
                p.Name = QString::fromUtf8(name);
                p.Contactor = QStringLiteral("联系人");
                p.City = QStringLiteral("杭州市");
                out.push_back(p);
            }
            return out;
        };
        f.list->findChild<QPushButton*>(QStringLiteral("btFromAddr"))->click();
        QVERIFY(title.startsWith(QStringLiteral("往来单位|选取收件人")));
        QCOMPARE(f.list->findChild<QLineEdit*>("edtListCount")->text(), QStringLiteral("3"));
        QCOMPARE(f.list->findChild<QLabel*>("StatusBar1")->text(), QStringLiteral("已从地址本添加 3 个收件人"));
        QSqlQuery q(f.db.db());
        // Each contact's city is stored in the 目的站 column of its row.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM ReceiverList WHERE \"目的站\" = '杭州市'")) && q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        // Success is reported in the status bar, with no message box.
        QVERIFY(f.sink.messages.empty());
    }

    // The recogniser fills the express slip, or adds to the list and stays open.
    void recognizerHandsOver() {
        Fixture f;
        QVERIFY(f.open());
        // Showing the recognizer in express mode pastes and recognizes the clipboard right away.
        QApplication::clipboard()->setText(
            QStringLiteral("收货人：周Alice\n手机：13912345678\n地址：广东省深圳市南山区科技园路1号\n邮编：518057"));
        AddressRecognizerWindow* r = batch::ui::recognizerOf(f.w.get());
        r->setExpressMode();
        r->show();
        QVERIFY(QTest::qWaitForWindowExposed(r));
        QCOMPARE(r->field("edtName")->currentText(), QStringLiteral("周Alice"));
        QCOMPARE(r->field("edtHandset")->currentText(), QStringLiteral("13912345678"));
        QCOMPARE(r->field("edtCity")->currentText(), QStringLiteral("深圳市"));
        QVERIFY(r->btPasteToSJRClick());
        QVERIFY(!r->isVisible());
        QCOMPARE(f.w->itemText("zdSKRLXR"), QStringLiteral("周Alice"));
        QCOMPARE(f.w->itemText("skrHandset"), QStringLiteral("13912345678"));

        // An empty name hands nothing over.
        r->pasteOnShow = false;
        r->show();
        r->field("edtName")->setCurrentText(QString());
        QVERIFY(!r->btPasteToSJRClick());
        QCOMPARE(f.lastMessage(), QStringLiteral(":),联系人不能为空，但未能识别出来，请手工调整或输入！"));

        // Batch mode: "2.0 粘贴不关闭" adds a row and leaves the window open.
        r->setBatchMode(f.list);
        r->field("edtName")->setCurrentText(QStringLiteral("Erin"));
        QVERIFY(r->btPasteNoCloseClick());
        QVERIFY(r->isVisible());
        QCOMPARE(f.list->listedIds().size(), 1);
        QCOMPARE(f.list->list().row(f.list->listedIds().first()).value("联系人"), QStringLiteral("Erin"));
        // In batch mode the hand-over to the sender is disabled.
        QVERIFY(!r->findChild<QPushButton*>("btPasteToFJR")->isEnabled());

        // A text's annotation goes with its receiver only; one the user typed stays.
        auto* remark = r->findChild<QPlainTextEdit*>("edtRemark");
        QVERIFY(remark);
        // Each case gives the text, a remark typed beforehand (empty for none) and the remark
        // expected on the new row. An annotation from one text must not carry over to the next
        // receiver.
        for (const auto& [text, typed, want] :
             {std::tuple{"收货人:王一\n手机:13912345670\n地址:广东省深圳市南山区科技园路1号\n备注:易碎轻放", "", "易碎轻放"},
              std::tuple{"收货人:王二\n手机:13912345671\n地址:广东省深圳市南山区科技园路2号", "", ""},
              std::tuple{"收货人:王三\n手机:13912345672\n地址:广东省深圳市南山区科技园路3号", "书", "书"}}) {
            // *typed is true only for a non-empty string, so only the third case types a remark.
            if (*typed) remark->setPlainText(QString::fromUtf8(typed));
            r->memo()->setPlainText(QString::fromUtf8(text));
            r->btMatchClick();
            QVERIFY(r->btPasteNoCloseClick());
            QCOMPARE(f.list->list().row(f.list->listedIds().last()).value("内件说明"), QString::fromUtf8(want));
        }

        // A short clipboard gives the message instead of fields.
        QApplication::clipboard()->setText(QStringLiteral("abc"));
        // A clipboard this short is refused with the message in the memo, and no fields are
        // filled.
        r->btPasteClipboordClick();
        QCOMPARE(r->memo()->toPlainText(), QStringLiteral("剪切板中没有复制地址内容~"));
        QCOMPARE(r->field("edtHandset")->currentText(), QString());
    }

    // "含省市" puts in front what the address lacks and takes it out again;
    // an address edited by hand keeps the edit.
    void addressWithProvinceAndCity() {
        Fixture f;
        QVERIFY(f.open());
        AddressRecognizerWindow* r = batch::ui::recognizerOf(f.w.get());
        r->pasteOnShow = false;
        auto* contain = r->findChild<QCheckBox*>("ckContainProviceCity");
        // Unchecked: the province is shortened to 广东 and the address field keeps only the street.
        contain->setChecked(false);
        r->memo()->setPlainText(QStringLiteral("孙八 广东省深圳市南山区科技园路1号 13500001111"));
        r->btMatchClick();
        QComboBox* address = r->field("edtAddress");
        QCOMPARE(r->field("edtProvince")->currentText(), QStringLiteral("广东"));
        QCOMPARE(address->currentText(), QStringLiteral("科技园路1号"));
        contain->setChecked(true);
        // Checked: province, city and district are prepended.
        QCOMPARE(address->currentText(), QStringLiteral("广东深圳市南山区科技园路1号"));
        contain->setChecked(false);
        QCOMPARE(address->currentText(), QStringLiteral("科技园路1号"));
        address->setCurrentText(QStringLiteral("深圳市科技园路1号B座"));
        contain->setChecked(true);
        // The hand edit already contains the city, so only the province and district it lacks are
        // put in front. Unchecking takes exactly those out again.
        QCOMPARE(address->currentText(), QStringLiteral("广东南山区深圳市科技园路1号B座"));
        contain->setChecked(false);
        QCOMPARE(address->currentText(), QStringLiteral("科技园路1号B座"));
        // The option is remembered.
        QCOMPARE(f.settings->getINIConfigByname("checkContainSS"), QStringLiteral("no"));
    }

    // The name field takes a short clipboard text as one line: on Ctrl+V up
    // to 65 bytes, on leaving the field up to 40; an empty clipboard leaves it.
    void nameFromClipboard() {
        Fixture f;
        QVERIFY(f.open());
        AddressRecognizerWindow* r = batch::ui::recognizerOf(f.w.get());
        r->pasteOnShow = false;
        r->show();
        QVERIFY(QTest::qWaitForWindowExposed(r));
        QComboBox* name = r->field("edtName");
        // Ctrl+V trims surrounding spaces and the line break, and writes the trimmed text back to
        // the clipboard.
        QApplication::clipboard()->setText(QStringLiteral(" 欧阳娜娜\r\n"));
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(name->currentText(), QStringLiteral("欧阳娜娜"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("欧阳娜娜"));

        // 23 characters, 46 bytes: pasted on Ctrl+V, not taken on leaving.
        const QString longer = QStringLiteral("阿依古丽·买买提明阿依古丽·买买提明阿依古丽·买买");
        QApplication::clipboard()->setText(longer);
        QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
        // 46 bytes is within the 65-byte Ctrl+V limit.
        QCOMPARE(name->currentText(), longer);
        auto leave = [name] {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(name, &out);
        };
        name->setCurrentText(QStringLiteral("王五"));
        leave();
        // On leaving the field, the same 46-byte clipboard is over the 40-byte limit, so the typed
        // name stays.
        QCOMPARE(name->currentText(), QStringLiteral("王五"));

        QApplication::clipboard()->setText(QStringLiteral("赵六\n"));
        leave();
        // A short clipboard is taken on leaving the field, with its newline removed.
        QCOMPARE(name->currentText(), QStringLiteral("赵六"));

        QApplication::clipboard()->clear();
        leave();
        // An empty clipboard leaves the last name in place.
        QCOMPARE(name->currentText(), QStringLiteral("赵六"));
    }

    // The express window's paste commands recognise the clipboard and fill
    // the receiver or the sender without showing the recogniser.
    void pasteCommandsOfTheExpressWindow() {
        Fixture f;
        QVERIFY(f.open());
        auto* paste = f.w->findChild<QToolButton*>("btPaste");
        QVERIFY(paste && paste->menu());
        // The paste actions are looked up by object name inside the paste button's menu.
        auto* toReceiver = paste->menu()->findChild<QAction*>("nPasteSJR");
        auto* toSender = paste->menu()->findChild<QAction*>("nPasteFJR");
        QVERIFY(toReceiver && toSender);

        QApplication::clipboard()->setText(QStringLiteral("收货地址:冼国华,13876543021,新疆维吾尔自治区 喀什地区 莎车县 团结路6号,844700"));
        toReceiver->trigger();
        AddressRecognizerWindow* r = batch::ui::recognizerOf(f.w.get());
        QVERIFY(!r->isVisible());
        QCOMPARE(f.w->itemText("zdSKRLXR"), QStringLiteral("冼国华"));
        QCOMPARE(f.w->itemText("skrHandset"), QStringLiteral("13876543021"));
        // The province is filled in its short form.
        QCOMPARE(f.w->itemText("zdSKRS"), QStringLiteral("新疆"));

        QApplication::clipboard()->setText(QStringLiteral("联系人：慕容雪\n手机：13366281190\n地址：北京市通州区新华西街58号"));
        toSender->trigger();
        QVERIFY(!r->isVisible());
        QCOMPARE(f.w->itemText("zdHKRLXR"), QStringLiteral("慕容雪"));
        // Pasting to the sender leaves the receiver filled in earlier unchanged.
        QCOMPARE(f.w->itemText("zdSKRLXR"), QStringLiteral("冼国华"));

        // Nothing recognisable: the message, and the slip keeps its receiver.
        QApplication::clipboard()->setText(QStringLiteral("12345"));
        toReceiver->trigger();
        QCOMPARE(f.lastMessage(), QStringLiteral(":),联系人不能为空，但未能识别出来，请手工调整或输入！"));
        QCOMPARE(f.w->itemText("zdSKRLXR"), QStringLiteral("冼国华"));
    }

    void expressButtonsOpenTheWindows() {
        Fixture f;
        QVERIFY(f.open());
        auto* batchButton = f.w->findChild<QToolButton*>("btMultiPrintS");
        auto* pasteButton = f.w->findChild<QToolButton*>("btPaste");
        // Both buttons are enabled once the batch windows are wired.
        QVERIFY(batchButton && batchButton->isEnabled());
        QVERIFY(pasteButton && pasteButton->isEnabled());
        f.list->hide();
        batchButton->click();
        QVERIFY(f.list->isVisible());
        // The button shows the same list window again rather than creating a second one.
        QCOMPARE(batch::ui::batchListOf(f.w.get()), f.list);  // kept, not made anew
    }
};

// Unlike the command-line tests, these need a full GUI application for windows, focus events and
// the clipboard.
QTEST_MAIN(TestBatchWindows)
#include "tst_batch_windows.moc"
