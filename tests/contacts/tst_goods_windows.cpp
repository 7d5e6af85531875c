// The goods catalogue window and the article editor.

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QTableView>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

#include "contacts/grid_list_model.h"
#include "contacts/ui/goods_editor.h"
#include "contacts/ui/goods_window.h"
#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using contacts::ui::GoodsEditor;
using contacts::ui::GoodsWindow;

// Qt Test case in which every test function gets its own data folder and database from init, and
// drops both in cleanup, so rows one test inserts never reach another.
class TestGoodsWindows : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    // Opened in init on the main database of the fresh folder; cleanup resets it before the folder
    // so the connection is closed before its files go away.
    std::unique_ptr<store::Database> db;
    // Collects every message the windows show and supplies queued answers to their questions;
    // cleared in init so last() only ever reflects the current test.
    platform::RecordingMessageSink sink;

    // Puts one product row straight into the Products table with bound values, without going
    // through the editor; the category value decides under which child of the tree root the row is
    // later listed.
    void add(const QString& name, const QString& model, const QString& price, const QString& category) {
        QSqlQuery q(db->db());
        q.prepare(QStringLiteral("INSERT INTO Products (\"商品名\", \"规格\", \"单价\", \"分类\") VALUES (?,?,?,?)"));
        q.addBindValue(name);
        q.addBindValue(model);
        q.addBindValue(price);
        q.addBindValue(category);
        QVERIFY(q.exec());
    }
    // Reads one named column of every row the window's model currently holds, in model order, so
    // filtering and sorting can be compared as whole lists; an unknown column name gives index -1,
    // whose model indexes are invalid and read as empty strings.
    QStringList shown(GoodsWindow& w, const QString& column) {
        QStringList out;
        const int c = w.model()->record().indexOf(column);
        for (int r = 0; r < w.model()->rowCount(); ++r) out << w.model()->index(r, c).data().toString();
        return out;
    }

private slots:
    // Runs before each test function: a failed folder setup stops the test with the fixture's own
    // error text before anything opens the database.
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        sink.clear();
    }
    // Destroys the database before the folder, the reverse of the order init created them in.
    void cleanup() {
        db.reset();
        dir.reset();
    }

    // The short code follows the name; price fields take digits and "."
    // only, Backspace does nothing there while Delete still deletes.
    void editorKeys() {
        GoodsEditor e(db->db(), sink);
        e.show();
        auto* name = e.findChild<QLineEdit*>(QStringLiteral("edtName"));
        name->setText(QStringLiteral("HP打印机"));  // typed through an input method
        // Only the name was set, so the input-code field is filled from the name by the editor
        // itself.
        QCOMPARE(e.findChild<QLineEdit*>(QStringLiteral("edtInputCode"))->text(), QStringLiteral("HPDYJ"));
        auto* price = e.findChild<QLineEdit*>(QStringLiteral("edtPrice"));
        // Of the six characters typed, the letter and the minus sign are dropped, leaving 12.5.
        QTest::keyClicks(price, QStringLiteral("12a.5-"));
        QCOMPARE(price->text(), QStringLiteral("12.5"));
        QTest::keyClick(price, Qt::Key_Backspace);
        QCOMPARE(price->text(), QStringLiteral("12.5"));
        QTest::keyClick(price, Qt::Key_Home);
        // With the cursor at the start, Delete removes the leading 1, so the article saved next
        // carries the price 2.5.
        QTest::keyClick(price, Qt::Key_Delete);
        QCOMPARE(price->text(), QStringLiteral("2.5"));
        QVERIFY(e.btSaveClick());
        QCOMPARE(sink.last(), QStringLiteral("成功新增一条商品信息！"));
    }

    // Categories in the tree, sorting by a clicked title, editing the
    // current row, deleting after the question.
    void catalogue() {
        // Three articles in two categories, two in the first and one in the second, so the window
        // title carries the total 3 and the tree root gets two children.
        add(QStringLiteral("墨盒"), QStringLiteral("黑"), QStringLiteral("35"), QStringLiteral("耗材"));
        add(QStringLiteral("纸"), QStringLiteral("A4"), QStringLiteral("20"), QStringLiteral("耗材"));
        add(QStringLiteral("打印机"), QStringLiteral("T60"), QStringLiteral("900"), QStringLiteral("设备"));
        GoodsWindow w(db->db(), sink, nullptr);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("商品分类管理(3)"));
        QTreeWidgetItem* root = w.tree()->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("全部分类"));
        QCOMPARE(root->childCount(), 2);
        // Emitting itemClicked directly on the second category filters the grid down to the single
        // article in that category.
        emit w.tree()->itemClicked(root->child(1), 0);
        QCOMPARE(shown(w, QStringLiteral("商品名")), QStringList{"打印机"});
        // Clicking the root shows every row again, so the sorting below works on all three.
        emit w.tree()->itemClicked(root, 0);
        const int price = w.model()->record().indexOf(QStringLiteral("单价"));
        // The first sortBy on a column sorts it ascending; calling it again on the same column
        // reverses the order.
        w.sortBy(price);
        QCOMPARE(shown(w, QStringLiteral("单价")), (QStringList{"20", "35", "900"}));
        w.sortBy(price);
        QCOMPARE(shown(w, QStringLiteral("单价")), (QStringList{"900", "35", "20"}));

        // 修改: the editor holds the current row; saving changes that row.
        w.grid()->setCurrentIndex(w.model()->index(1, 0));
        // The handler runs while btEditClick opens the editor; the queued call changes the price,
        // saves and closes from the event loop once the editor is running, which lets btEditClick
        // return.
        connect(&w, &GoodsWindow::editorOpened, this, [](QDialog* d) {
            auto* e = static_cast<GoodsEditor*>(d);
            QCOMPARE(e->article().name, QStringLiteral("墨盒"));
            QMetaObject::invokeMethod(e, [e] {
                e->findChild<QLineEdit*>(QStringLiteral("edtPrice"))->setText(QStringLiteral("36"));
                e->btSaveClick();
                e->close();
            }, Qt::QueuedConnection);
        });
        w.btEditClick();
        QCOMPARE(sink.last(), QStringLiteral("历史商品资料更新成功！"));

        // With the single answer false, the first delete only asks its question and leaves all
        // three rows; the second, with no answers left, goes ahead and removes the row.
        w.grid()->selectRow(0);
        sink.answers = {false};
        w.btDeleteClick();
        QCOMPARE(sink.last(), QStringLiteral("真的要删除选中的商品信息吗?"));
        QCOMPARE(w.model()->rowCount(), 3);
        w.btDeleteClick();
        QCOMPARE(w.model()->rowCount(), 2);
    }
};

// QTEST_MAIN builds the application object and runs every private slot, with init and cleanup
// around each.
QTEST_MAIN(TestGoodsWindows)
#include "tst_goods_windows.moc"
