/*
 * Exercises the bill history windows (receipt, express, freight invoice and export invoice)
 * against a real database in a temporary data folder. Fixture opens the database and builds the
 * settings, template catalog and person store, then wires them into the HistoryContext every
 * window is constructed from; tests may swap the context's callbacks (value prompt, URL opener,
 * person picker, vendor site) before creating a window. Rows are inserted with SQL, the window is
 * shown and driven through its named child widgets or public slots, and results are read back as
 * the listed 流水号, the count and total texts, the sink's messages or direct SQL.
 */
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QTreeWidget>

#include "bills/history/history_list_model.h"
#include "bills/history/ui/history_grid.h"
#include "bills/history/ui/bill_history_window.h"
#include "contacts/person_store.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "store/database.h"
#include "store/schema.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"
#include "templates/catalog.h"

using namespace bills::history;
using namespace bills::history::ui;
using Ids = QList<int>;

namespace {

// Members are destroyed in reverse order, so the context's pointers stay valid for the fixture's
// whole life; each test declares its windows after the fixture so they are destroyed first.
struct Fixture {
    testsupport::DataFolderFixture folder;
    store::Database db;
    std::unique_ptr<store::Settings> settings;
    platform::RecordingMessageSink sink;
    std::unique_ptr<templates::Catalog> catalog;
    std::unique_ptr<contacts::PersonStore> persons;
    HistoryContext ctx;

    // The context is filled only once the database has opened; on false the other members stay
    // null.
    bool open() {
        if (!folder.ok() || !db.open(folder.path() + QStringLiteral("Data/EPData.ini"))) return false;
        settings = std::make_unique<store::Settings>(db, folder.path());
        catalog = std::make_unique<templates::Catalog>(db, sink);
        persons = std::make_unique<contacts::PersonStore>(db);
        ctx.db = &db;
        ctx.settings = settings.get();
        ctx.sink = &sink;
        ctx.catalog = catalog.get();
        ctx.persons = persons.get();
        return true;
    }
    // Binds are positional and follow the order of the ? marks.
    void exec(const QString& sql, const QVariantList& binds = {}) {
        QSqlQuery q(db.db());
        QVERIFY(q.prepare(sql));
        for (const QVariant& v : binds) q.addBindValue(v);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    QString value(const QString& sql) {
        QSqlQuery q(db.db());
        return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    // Rows get 流水号 1, 2, 3 and so on in insertion order in a fresh database.
    void receipt(const QString& customer, const QString& total, const QString& status, const QString& date = "2024-03-01",
                 const QString& templateName = "T1") {
        exec(QStringLiteral("INSERT INTO DataCheckReceipt (\"顾客名称\", \"合计金额\", \"票据状态\", \"出票日期\", \"模板种类\") "
                            "VALUES (?, ?, ?, ?, ?)"),
             {customer, total, status, date, templateName});
    }
    // The five receipts of the core tests.
    void fiveReceipts() {
        // Amounts sum to 141.50: 12.50 + 100 + 9 + 0 for the empty one + 20 for "20元"; the void
        // receipt 3 is included.
        receipt("Acme 100%", "12.50", "已用");
        receipt("acme_x", "100", "已用", "2024-03-15 10:20:00", "T2");
        receipt("Beta'Co", "9", "作废", "2024-03-31");
        receipt("Acme", "", "未用", "2024-04-01");
        receipt("Gamma", "20元", "已用", "2024-02-29", "T2");
    }
    template <class W>
    std::unique_ptr<W> window() {
        // The window reads its services from the fixture's context, so it must not outlive the
        // fixture.
        auto w = std::make_unique<W>(ctx);
        w->resize(1000, 700);
        w->show();
        // Waits for activation so focus changes and key clicks reach the window; a timeout is
        // ignored.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w.get());
        return w;
    }
};

template <class T>
T* child(QWidget* w, const QString& name) {
    T* c = w->findChild<T*>(name);
    // Only warns, so a missing name shows in the log before the null pointer is used.
    if (!c) qWarning("no child %s", qPrintable(name));
    return c;
}

Ids listed(BillHistoryWindow& w) {
    Ids ids;
    // Model rows in display order, which by default is newest first.
    for (int r = 0; r < w.model()->rowCount(); ++r) ids << w.model()->text(r, QStringLiteral("流水号")).toInt();
    return ids;
}

void clickRow(BillHistoryWindow& w, int row, Qt::KeyboardModifiers mods = {}) {
    // Column 1 holds a plain cell; scrolling first keeps the clicked point inside the viewport.
    const QModelIndex i = w.model()->index(row, 1);
    w.grid()->scrollTo(i);
    QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, mods, w.grid()->visualRect(i).center());
}

// Filter fields show their state in the Base colour: yellow for an applied filter, red for a
// rejected one, white when empty.
QColor base(QWidget* w) { return w->palette().color(QPalette::Base); }

}  // namespace

class TestHistoryWindow : public QObject {
    Q_OBJECT

private slots:
    void opensOnAllBillsWithCountAndTotal() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        QCOMPARE(w->windowTitle(), QStringLiteral("收据及发票查询"));
        // Newest first; 5 records and the 141.50 total from fiveReceipts.
        QCOMPARE(listed(*w), (Ids{5, 4, 3, 2, 1}));
        QCOMPARE(w->countText(), QStringLiteral("( 共检索到 5条记录)"));
        QCOMPARE(w->totalText(), QStringLiteral("金额汇总:￥141.50"));
        QVERIFY(child<QPushButton>(w.get(), "del")->isEnabled());
        // The "any date" box starts ticked, which disables the date pickers.
        QVERIFY(child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
        QVERIFY(!child<QDateEdit>(w.get(), "Date1")->isEnabled());
        QVERIFY(f.sink.messages.empty());

        // An empty express history: nothing to delete or export, total 0.
        auto k = f.window<ExpressHistoryWindow>();
        QCOMPARE(k->countText(), QStringLiteral("( 共检索到 0条记录)"));
        QCOMPARE(k->totalText(), QStringLiteral("总费用汇总:￥0.00"));
        QVERIFY(!child<QPushButton>(k.get(), "del")->isEnabled());
        QVERIFY(!child<QPushButton>(k.get(), "pri")->isEnabled());
        QVERIFY(!child<QAction>(k.get(), "nInputKDDNo")->isEnabled());
        // Tested with isVisibleTo because the express window has no void button at all, not just a
        // hidden parent.
        QVERIFY(!child<QPushButton>(k.get(), "btFailedSelects")->isVisibleTo(k.get()));

        // The amount, stored after every line of the bill, shows right after
        // the party, also after another query.
        for (BillHistoryWindow* h : {static_cast<BillHistoryWindow*>(w.get()), static_cast<BillHistoryWindow*>(k.get())}) {
            QHeaderView* header = h->grid()->horizontalHeader();
            const auto& kind = h->kind();
            QCOMPARE(header->visualIndex(h->model()->column(kind.amountColumn)),
                     header->visualIndex(h->model()->column(kind.parties[0].columns[0])) + 1);
        }
        // A title click re-runs the query; the amount column must still follow the customer column
        // afterwards.
        w->DBGrid1TitleClick(w->model()->column(QStringLiteral("顾客名称")));
        QHeaderView* header = w->grid()->horizontalHeader();
        QCOMPARE(header->visualIndex(w->model()->column(QStringLiteral("合计金额"))),
                 header->visualIndex(w->model()->column(QStringLiteral("顾客名称"))) + 1);
    }

    void queryRunsOnlyWhenItChanged() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        auto* query = child<QPushButton>(w.get(), "btQur");
        auto* customer = child<QLineEdit>(w.get(), "filterSKR");
        customer->setText(QStringLiteral("  acme "));
        QTest::mouseClick(query, Qt::LeftButton);
        // The filter is trimmed and the trimmed text is written back before the query.
        QCOMPARE(customer->text(), QStringLiteral("acme"));  // trimmed and written back
        QCOMPARE(base(customer), QColor(Qt::yellow));
        // Default matching ignores case and matches anywhere: "Acme 100%" (1), "acme_x" (2) and
        // "Acme" (4).
        QCOMPARE(listed(*w), (Ids{4, 2, 1}));
        // Unchanged filters: the new row does not show until a refresh.
        f.receipt("ACME new", "1", "已用");
        // With filters unchanged the query button does nothing, so the new receipt 6 stays hidden
        // until the refresh.
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(w->countText(), QStringLiteral("( 共检索到 3条记录)"));
        child<QAction>(w.get(), "nRefresh")->trigger();
        QCOMPARE(listed(*w), (Ids{6, 4, 2, 1}));
        // The matching mode runs the query at once.
        QTest::mouseClick(child<QRadioButton>(w.get(), "rbExact"), Qt::LeftButton);
        // Switching the matching mode queries at once; only "Acme" equals "acme" exactly, ignoring
        // case.
        QCOMPARE(listed(*w), (Ids{4}));
        customer->clear();
        QTest::mouseClick(query, Qt::LeftButton);
        QCOMPARE(base(customer), QColor(Qt::white));
        // An empty filter turns white and all six rows return.
        QCOMPARE(w->countText(), QStringLiteral("( 共检索到 6条记录)"));
    }

    void badFiltersNeverReachTheDatabase() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        auto* from = child<QLineEdit>(w.get(), "edtJEFrom");
        auto* to = child<QLineEdit>(w.get(), "edtJETo");
        from->setText(QStringLiteral("12a"));
        to->setText(QStringLiteral("20"));
        w->btQurClick();
        // An unparsable bound is replaced by the "非法数字" text, marked red and left out of the
        // query.
        QCOMPARE(from->text(), QStringLiteral("非法数字"));
        QCOMPARE(base(from), QColor(Qt::red));
        QCOMPARE(base(to), QColor(Qt::yellow));
        // Receipt 2 (100) is the only one above 20; the empty amount and "20元" pass the bound.
        QCOMPARE(listed(*w), (Ids{5, 4, 3, 1}));  // only "≤ 20" applies
        from->clear();
        to->clear();
        w->btQurClick();

        // To-date before from-date: the message, yellow pickers, the list as it was.
        auto* d1 = child<QDateEdit>(w.get(), "Date1");
        auto* d2 = child<QDateEdit>(w.get(), "Date2");
        d1->setDate(QDate(2024, 3, 2));
        d2->setDate(QDate(2024, 3, 1));
        QVERIFY(!child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());  // changing Date2 unticks it
        f.sink.clear();
        w->btQurClick();
        // With the to-date before the from-date, nothing is queried, so the list keeps all five
        // rows.
        QCOMPARE(f.sink.texts(), QStringList{QStringLiteral("日期选择有误:\"2024-03-02>2024-03-01\"")});
        QCOMPARE(f.sink.messages.front().caption, QStringLiteral("日期输入"));
        QCOMPARE(base(d1), QColor(Qt::yellow));
        QCOMPARE(listed(*w), (Ids{5, 4, 3, 2, 1}));

        // Quotes, wildcards and a very long text are plain text.
        d1->setDate(QDate(2024, 3, 1));
        d2->setDate(QDate(2024, 3, 31));
        f.sink.clear();
        auto* customer = child<QLineEdit>(w.get(), "filterSKR");
        // Within March: "'" matches only "Beta'Co" (3); "%" and "_" match only customers
        // containing them literally (1 and 2); a 1000-character text matches nothing and raises no
        // message.
        for (const auto& [text, ids] : {std::pair{QStringLiteral("'"), Ids{3}}, std::pair{QStringLiteral("%"), Ids{1}},
                                        std::pair{QStringLiteral("_"), Ids{2}},
                                        std::pair{QString(1000, u'%'), Ids{}}}) {
            customer->setText(text);
            w->btQurClick();
            QCOMPARE(listed(*w), ids);
        }
        QVERIFY(f.sink.messages.empty());
    }

    void titleClickSortsDescending() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        QHeaderView* head = w->grid()->horizontalHeader();
        const int column = w->model()->column(QStringLiteral("合计金额"));
        w->grid()->scrollTo(w->model()->index(0, column));
        // Header positions are relative to the viewport, hence the scroll to the column before
        // computing the click point.
        const QPoint at(head->sectionViewportPosition(column) + head->sectionSize(column) / 2, head->height() / 2);
        QTest::mouseClick(head->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(w->sortColumn(), QStringLiteral("合计金额"));
        // Sorted as text descending: "9", "20元", "12.50", "100", "" give receipts 3, 5, 1, 2, 4.
        QCOMPARE(listed(*w), (Ids{3, 5, 1, 2, 4}));  // as text
        QCOMPARE(head->sortIndicatorSection(), column);
        QCOMPARE(head->sortIndicatorOrder(), Qt::DescendingOrder);
    }

    void selectionWithCtrlAndShift() {
        Fixture f;
        QVERIFY(f.open());
        // Twelve rows, enough to test ranges and scrolling.
        for (int i = 1; i <= 12; ++i) f.receipt(QStringLiteral("c%1").arg(i), QString::number(i), "已用");
        auto w = f.window<ReceiptHistoryWindow>();
        HistoryGrid* g = w->grid();
        clickRow(*w, 2);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{2}));
        // Shift extends from the last plain click, row 2, through row 6.
        clickRow(*w, 6, Qt::ShiftModifier);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{2, 3, 4, 5, 6}));
        clickRow(*w, 8, Qt::ControlModifier);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{2, 3, 4, 5, 6, 8}));
        // Ctrl-click only adds: a selected row stays selected.
        clickRow(*w, 4, Qt::ControlModifier);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{2, 3, 4, 5, 6, 8}));
        clickRow(*w, 10);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{10}));
        // Without an anchor Shift selects from the first row.
        w->nRefreshClick();
        clickRow(*w, 3, Qt::ShiftModifier);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{0, 1, 2, 3}));
        // The wheel moves the current row one row per notch, selection untouched.
        g->setFocus();
        const QPoint c = g->visualRect(w->model()->index(3, 1)).center();
        // An angle delta of -240 is two notches of 120 down, moving the current row from 3 to 5.
        QWheelEvent down(c, g->viewport()->mapToGlobal(c), {}, QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(g->viewport(), &down);
        QCOMPARE(g->currentIndex().row(), 5);
        QCOMPARE(g->selectedRowNumbers(), (QList<int>{0, 1, 2, 3}));
    }

    void voidSelectedAndColours() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        auto* voidButton = child<QPushButton>(w.get(), "btFailedSelects");
        QTest::mouseClick(voidButton, Qt::LeftButton);
        // With nothing selected the void button only reports; the database is untouched.
        QCOMPARE(f.sink.last(), QStringLiteral("没有点中要作废的票据!（按住ctrl+点击，可多选哦）"));
        // Any selected row is voided whatever its status, used or unused.
        clickRow(*w, 0);                       // 流水号 5, used
        clickRow(*w, 1, Qt::ControlModifier);  // 流水号 4, unused
        QTest::mouseClick(voidButton, Qt::LeftButton);
        QCOMPARE(f.sink.last(), QStringLiteral("成功作废2条记录！"));
        QCOMPARE(f.value("SELECT group_concat(\"票据状态\") FROM DataCheckReceipt WHERE \"流水号\" >= 4"),
                 QStringLiteral("作废,作废"));
        HistoryListModel* m = w->model();
        const auto colours = [&](int row) {
            const QModelIndex i = m->index(row, 2);
            return std::pair{m->data(i, Qt::BackgroundRole).value<QColor>(), m->data(i, Qt::ForegroundRole).value<QColor>()};
        };
        // Void rows are white on red; row 3 is receipt 2, used, black on yellow.
        QCOMPARE(colours(0), (std::pair{QColor(Qt::red), QColor(Qt::white)}));    // void
        QCOMPARE(colours(3), (std::pair{QColor(Qt::yellow), QColor(Qt::black)}));  // used
        f.receipt("new", "1", "");
        w->nRefreshClick();
        // A receipt with an empty status gets black on white.
        QCOMPARE(colours(0), (std::pair{QColor(Qt::white), QColor(Qt::black)}));
        // The express history has neither void nor colours.
        auto k = f.window<ExpressHistoryWindow>();
        QVERIFY(!k->model()->data(k->model()->index(0, 0), Qt::BackgroundRole).isValid());
    }

    void deleteSelectedListedAndClearAll() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        clickRow(*w, 0);
        clickRow(*w, 2, Qt::ControlModifier);
        QTest::mouseClick(child<QPushButton>(w.get(), "del"), Qt::LeftButton);
        // Row 0 is receipt 5 and row 2 is receipt 3; the confirmation names the count.
        QVERIFY(f.sink.texts().contains(QStringLiteral("确认要删除所选中的2个普通发票收据吗?")));
        QCOMPARE(listed(*w), (Ids{4, 2, 1}));
        QCOMPARE(w->countText(), QStringLiteral("( 共检索到 3条记录)"));

        child<QLineEdit>(w.get(), "filterSKR")->setText(QStringLiteral("acme_"));
        // "acme_" matches only "acme_x", receipt 2, so deleting the listed rows leaves 1 and 4.
        w->btQurClick();
        QTest::mouseClick(child<QPushButton>(w.get(), "btDeleteList"), Qt::LeftButton);
        QCOMPARE(f.value("SELECT group_concat(\"流水号\") FROM DataCheckReceipt"), QStringLiteral("1,4"));

        // The first confirmation is refused and nothing is removed; the second click clears the
        // table.
        f.sink.answers = {false};
        auto* clear = child<QPushButton>(w.get(), "DelAll");
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(f.value("SELECT count(*) FROM DataCheckReceipt"), QStringLiteral("2"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(f.sink.last(), QStringLiteral("清空成功！共删除2条记录"));
        QCOMPARE(f.value("SELECT count(*) FROM DataCheckReceipt"), QStringLiteral("0"));
        // The clear button is disabled once the table is empty.
        QVERIFY(!clear->isEnabled());
        QCOMPARE(w->model()->rowCount(), 0);
    }

    void receiptCellsEditInPlace() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        HistoryListModel* m = w->model();
        const QModelIndex cell = m->index(1, m->column(QStringLiteral("顾客名称")));
        // Row 1 is receipt 4; the edit is written to the database at once, quote included.
        QVERIFY(m->setData(cell, QStringLiteral("O'Brien")));
        QCOMPARE(m->data(cell).toString(), QStringLiteral("O'Brien"));
        QCOMPARE(f.value("SELECT \"顾客名称\" FROM DataCheckReceipt WHERE \"流水号\" = 4"), QStringLiteral("O'Brien"));
        // The 流水号 cell cannot be edited.
        QVERIFY(!(m->flags(m->index(1, m->column(QStringLiteral("流水号")))) & Qt::ItemIsEditable));
        auto k = f.window<FreightInvoiceHistoryWindow>();
        QVERIFY(!(k->model()->flags(k->model()->index(0, 1)) & Qt::ItemIsEditable));
    }

    void expressLateNumberRemarkAndTracking() {
        Fixture f;
        QVERIFY(f.open());
        // Receipt 1 has no tracking number yet; total 12 + 3.5 for "3.5元" gives 15.50.
        f.exec(QStringLiteral("INSERT INTO DataKDDTable (\"模板种类\", \"快递单号\", \"收件单位\", \"总费用\") VALUES "
                              "('顺丰', '', 'R1', '12'), ('圆通', 'YT-9', 'R2', '3.5元')"));
        QStringList asked;
        // Stubs the prompt: records title and default and always answers "SF100".
        f.ctx.askValue = [&](QWidget*, const QString& title, const QString& def, const QString&) {
            asked << title << def;
            return QStringLiteral("SF100");
        };
        QUrl opened;
        f.ctx.openUrl = [&](const QUrl& u) {
            opened = u;
            return true;
        };
        auto w = f.window<ExpressHistoryWindow>();
        QCOMPARE(w->totalText(), QStringLiteral("总费用汇总:￥15.50"));
        // Online tracking stays disabled while the context gives no vendor site.
        QVERIFY(!child<QAction>(w.get(), "nSearchOnline")->isEnabled());  // no vendor site
        clickRow(*w, 0);
        child<QAction>(w.get(), "nInputKDDNo")->trigger();
        // Row 0 is record 2; its current number is offered as the default and the answer replaces
        // it.
        QCOMPARE(asked, (QStringList{QStringLiteral("补录,输入已发出的快递单号"), QStringLiteral("YT-9")}));
        QCOMPARE(f.value("SELECT \"快递单号\" FROM DataKDDTable WHERE \"流水号\" = 2"), QStringLiteral("SF100"));
        clickRow(*w, 1);
        child<QAction>(w.get(), "nInputRemark")->trigger();
        // Row 1 is record 1; the remark prompt starts empty and the answer is stored as the
        // remark.
        QCOMPARE(asked.mid(2), (QStringList{QStringLiteral("补录,输入备注内容:"), QString()}));
        QCOMPARE(f.value("SELECT \"备注\" FROM DataKDDTable WHERE \"流水号\" = 1"), QStringLiteral("SF100"));

        f.ctx.vendorSite = [] { return QStringLiteral("https://vendor.example"); };
        // The vendor site is read when a window is built, so a new window picks it up.
        auto w2 = f.window<ExpressHistoryWindow>();
        auto* online = child<QAction>(w2.get(), "nSearchOnline");
        QVERIFY(online->isEnabled());
        QCOMPARE(online->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
        clickRow(*w2, 0);
        online->trigger();
        QCOMPARE(opened.toString(QUrl::RemoveQuery), QStringLiteral("https://vendor.example/help/kddsearch"));
        // The query carries the selected row's template name, percent-encoded as UTF-8, and its
        // tracking number, SF100 after the earlier edit.
        QCOMPARE(opened.query(QUrl::FullyEncoded), QStringLiteral("typekey=%E5%9C%86%E9%80%9A&kddno=SF100"));
    }

    void filterAids() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        // Codes "abcd" and "abc" share the prefix "ab"; the third person has no full name, only a
        // contact.
        f.exec(QStringLiteral("INSERT INTO CKPersonalInfoTable (\"全称\", \"助记码\", \"联系人\") VALUES "
                              "('Long Co', 'abcd', ''), ('Short Co', 'abc', ''), ('', 'zz', 'Zed')"));
        QStringList picks;
        f.ctx.fetchOnePerson = [&](QWidget*, const QString& unit, const QString& title) {
            picks << unit << title;
            contacts::TPerson p;
            p.Contactor = QStringLiteral("Zed");
            return std::optional<contacts::TPerson>(p);
        };
        auto w = f.window<ReceiptHistoryWindow>();
        auto* customer = child<QLineEdit>(w.get(), "filterSKR");
        // Leaving the filter turns "%code" into the shortest code's name.
        customer->setFocus();
        // A leading "%" asks for a code search; "% ab" matches both codes and the shortest, "abc",
        // wins.
        customer->setText(QStringLiteral("% ab"));
        QTest::keyClick(customer, Qt::Key_Tab);
        QCOMPARE(customer->text(), QStringLiteral("Short Co"));
        customer->setFocus();
        customer->setText(QStringLiteral("%nothing"));
        QTest::keyClick(customer, Qt::Key_Tab);
        // With no match the "%" is dropped and the rest kept.
        QCOMPARE(customer->text(), QStringLiteral("nothing"));
        // Enter: the contact of the code.
        customer->setFocus();
        customer->setText(QStringLiteral("abcd"));
        // Enter replaces an exact code with its full name.
        QTest::keyClick(customer, Qt::Key_Return);
        QCOMPARE(customer->text(), QStringLiteral("Long Co"));
        QTest::mouseClick(child<QPushButton>(w.get(), "Button3"), Qt::LeftButton);
        // The choose button passes the unit kind and the window's own title to the picker.
        QCOMPARE(picks, (QStringList{QStringLiteral("往来单位"), QStringLiteral("选择购货单位")}));

        // Entering the template list fills it and leaves the filter empty.
        auto* templ = child<QComboBox>(w.get(), "filterTypeName");
        // The template list stays empty until the combo gets focus; then it holds the receipts'
        // two templates, T1 and T2, with nothing chosen.
        QCOMPARE(templ->count(), 0);
        templ->setFocus();
        QCOMPARE(templ->count(), 2);
        QCOMPARE(templ->currentText(), QString());

        // Express: leaving the receiver opens the picker; an unnamed contact gives its person.
        picks.clear();
        auto k = f.window<ExpressHistoryWindow>();
        auto* receiver = child<QLineEdit>(k.get(), "filterSKR");
        receiver->setFocus();
        QTest::keyClick(receiver, Qt::Key_Tab);
        // The picker's person has no full name, so its contact fills the field; QTRY waits for the
        // result.
        QTRY_COMPARE(receiver->text(), QStringLiteral("Zed"));
        QCOMPARE(picks, (QStringList{QStringLiteral("往来单位"), QStringLiteral("选择收件单位")}));

        // Without a picker the "选" buttons are off.
        f.ctx.fetchOnePerson = nullptr;
        auto w2 = f.window<ReceiptHistoryWindow>();
        // Without a picker the choose button is disabled.
        QVERIFY(!child<QPushButton>(w2.get(), "Button3")->isEnabled());
    }

    void allAndDateTree() {
        Fixture f;
        QVERIFY(f.open());
        f.fiveReceipts();
        auto w = f.window<ReceiptHistoryWindow>();
        auto* templ = child<QComboBox>(w.get(), "filterTypeName");
        templ->setEditText(QStringLiteral("T2"));
        child<QLineEdit>(w.get(), "filterSKR")->setText(QStringLiteral("acme"));
        child<QLineEdit>(w.get(), "edtJETo")->setText(QStringLiteral("5"));
        w->btQurClick();
        // T2 rows are receipts 2 (100) and 5 ("20元"), and neither passes customer "acme" together
        // with amount at most 5.
        QCOMPARE(listed(*w), Ids{});
        QTest::mouseClick(child<QPushButton>(w.get(), "btAll"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(w.get(), "filterSKR")->text(), QString());
        QCOMPARE(child<QLineEdit>(w.get(), "edtJETo")->text(), QString());
        QCOMPARE(templ->currentText(), QStringLiteral("T2"));  // the template stays
        // Show-all clears the customer and amount filters but keeps the template, leaving receipts
        // 5 and 2.
        QCOMPARE(listed(*w), (Ids{5, 2}));

        // Choosing "本月内" sets the first of this month to today and unticks "any date".
        w->ATreeView1Click(QStringLiteral("本月内"));
        const QDate today = QDate::currentDate();
        QCOMPARE(child<QDateEdit>(w.get(), "Date1")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(child<QDateEdit>(w.get(), "Date2")->date(), today);
        QVERIFY(!child<QCheckBox>(w.get(), "ckNomatterRQ")->isChecked());
        w->ATreeView1Click(QStringLiteral("其他日期"));
        QCOMPARE(f.sink.last(), QStringLiteral("请选择右侧限定的起始年月日~再点击【查询】按钮"));
        // Choosing "其他日期" only prompts and moves the from-date 548 days back.
        QCOMPARE(child<QDateEdit>(w.get(), "Date1")->date(), today.addDays(-548));
    }

    void doubleClickSetting() {
        Fixture f;
        QVERIFY(f.open());
        {
            auto w = f.window<ExportInvoiceHistoryWindow>();
            auto* dbl = child<QCheckBox>(w.get(), "ckDblOpen");
            // No stored value means the double-click option is ticked.
            QVERIFY(dbl->isChecked());  // missing means ticked
            dbl->setChecked(false);
        }
        platform::IniFile ini(f.folder.path() + QStringLiteral("Config.ini"));
        // Unticking stores "0" under ZPView_DBLOPEN in the data folder's Config.ini.
        QCOMPARE(ini.readString(QStringLiteral("Config"), QStringLiteral("ZPView_DBLOPEN")), QStringLiteral("0"));
        // The receipt window reads the same setting; the express window does not.
        QVERIFY(!child<QCheckBox>(f.window<ReceiptHistoryWindow>().get(), "ckDblOpen")->isChecked());
        QVERIFY(child<QCheckBox>(f.window<ExpressHistoryWindow>().get(), "ckDblOpen")->isChecked());
    }

    void exportInvoicePreEntryAndRowWarning() {
        Fixture f;
        QVERIFY(f.open());
        auto w = f.window<ExportInvoiceHistoryWindow>();
        QTest::mouseClick(child<QPushButton>(w.get(), "btGetNumbers"), Qt::LeftButton);
        auto* panel = child<QWidget>(w.get(), "panelPreEntry");
        QVERIFY(panel->isVisible());
        auto* templ = child<QComboBox>(w.get(), "cbTempName");
        QVERIFY(templ->count() > 0);
        templ->setCurrentIndex(0);
        // Numbers 5 to 8 at length 6 register 000005 to 000008 as four unused rows, the newest
        // first.
        child<QLineEdit>(w.get(), "edtBH1")->setText(QStringLiteral("5"));
        child<QLineEdit>(w.get(), "edtBH2")->setText(QStringLiteral("8"));
        child<QSpinBox>(w.get(), "CtlLen")->setValue(6);
        QTest::mouseClick(child<QPushButton>(w.get(), "btStartReg"), Qt::LeftButton);
        QCOMPARE(f.sink.last(), QStringLiteral("登记结束！"));
        QCOMPARE(w->countText(), QStringLiteral("( 共检索到 4条记录)"));
        QCOMPARE(w->model()->text(0, QStringLiteral("票据编号")), QStringLiteral("000008"));
        QCOMPARE(w->model()->text(0, QStringLiteral("票据状态")), QStringLiteral("未用"));
        QCOMPARE(w->statusLine()->text(), QString());
        // The number filter finds a pre-entered number.
        child<QComboBox>(w.get(), "cb_PJBH")->setEditText(QStringLiteral("000006"));
        // Checking the exact mode queries at once, finding only 000006.
        child<QRadioButton>(w.get(), "rbExact")->setChecked(true);
        QCOMPARE(w->countText(), QStringLiteral("( 共检索到 1条记录)"));

        // The recursive select adds 4997 used rows, making 5001 in all.
        f.exec(QStringLiteral("INSERT INTO DataCKSPTable (\"票据状态\") WITH RECURSIVE n(x) AS "
                              "(SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 4997) SELECT '已用' FROM n"));
        f.sink.clear();
        auto w2 = f.window<ExportInvoiceHistoryWindow>();
        QCOMPARE(w2->countText(), QStringLiteral("( 共检索到 5001条记录)"));
        // Opening with more than 5000 rows warns, and no total is shown.
        QCOMPARE(f.sink.texts(),
                 QStringList{QStringLiteral("发票资料数目已经超出5000条，为了保证查询性能，请按月导出并清理！")});
        QVERIFY(!w2->totalText().size());
    }
};

QTEST_MAIN(TestHistoryWindow)
#include "tst_history_window.moc"
