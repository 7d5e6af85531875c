/*
 * Tests the layout-designer logic against the shipped receipt template in a fresh database: column
 * writes and their range rules, batch alignment and sizing, distribution, paper-size limits,
 * groups, snapping arithmetic, keyboard steps, check-box titles and the maintenance statement with
 * its backup. The print editor comes from one helper that sets the template and loads the paper
 * before any test call. Undo tests compare full table dumps taken before and after, so every step
 * and its undo must write the database immediately. Each test gets a new DesignFixture from init,
 * and no state is carried from one test to the next.
 */
#include <QSqlQuery>
#include <QUndoStack>
#include <QtTest>

#include "design/design_fixture.h"
#include "design/print_layout_editor.h"
#include "design/screen_layout_editor.h"
#include "design/snapping.h"

using design::PrintLayoutEditor;
using design::ScreenLayoutEditor;

class TestDesignLogic : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DesignFixture> f;
    // Every text the editor emits through its status signal, in order; cleared in init, and in one
    // test also in the middle.
    QStringList statuses;

    // Builds a print editor on the fixture's connection and records its status texts. It selects
    // the receipt template and loads its paper before returning, which the editor's other calls
    // rely on. An undo stack, when passed, receives one command per stored step.
    std::unique_ptr<PrintLayoutEditor> editor(QUndoStack* undo = nullptr) {
        auto e = std::make_unique<PrintLayoutEditor>(f->db.db(), f->sink, undo);
        connect(e.get(), &PrintLayoutEditor::status, this, [this](const QString& s) { statuses << s; });
        e->setCheckTypeID(testsupport::DesignFixture::kReceipt);
        e->loadPaper();
        return e;
    }

private slots:
    void init() {
        f = std::make_unique<testsupport::DesignFixture>();
        QVERIFY(f->open());
        statuses.clear();
    }

    // Sizes never set take the on-screen size once; set ones stay.
    void zeroWidthTakesScreenWidth() {
        // ZDSL1 has no print width but a screen width of 100; ZDSL2 already has a print width of
        // its own.
        f->exec("UPDATE CKControl SET CtlW = 0, SrcW = 100 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL1'");
        f->exec("UPDATE CKControl SET CtlW = 333, SrcW = 100 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL2'");
        auto e = editor();
        // Loading the items writes the derived width back to the database for ZDSL1. The 265
        // checked next is the 26.46 mm in tenths of a millimetre, rounded up from 264.6.
        const auto items = e->loadAllItems();
        QVERIFY(!items.empty());
        QCOMPARE(f->column("ZDSL1", "CtlW").toInt(), 265);  // 100 px at 96 dpi = 26.46 mm
        QCOMPARE(f->column("ZDSL2", "CtlW").toInt(), 333);
        // Highest ShowOrd first.
        for (size_t i = 1; i < items.size(); ++i) QVERIFY(items[i - 1].showOrd >= items[i].showOrd);
    }

    // Text precedence: data overrides the label, and initValue overrides both; drawingRow clears a
    // fitParam of 25 but keeps 26.
    void textAndPitchAsDrawn() {
        design::DesignerItem d;
        d.label = "标签";
        QCOMPARE(d.text(), QString("标签"));
        d.data = "测试";
        QCOMPARE(d.text(), QString("测试"));
        d.row.initValue = "默认";
        QCOMPARE(d.text(), QString("默认"));
        d.row.fitParam = "25";
        QCOMPARE(d.drawingRow().fitParam, QString());
        d.row.fitParam = "26";
        QCOMPARE(d.drawingRow().fitParam, QString("26"));
    }

    void writeColumnRules() {
        auto e = editor();
        // An accepted write stores the value and reports item:column=value in the status.
        QVERIFY(e->setField("ZDSL1", PrintLayoutEditor::Field::X, 1234));
        QCOMPARE(f->column("ZDSL1", "CtlX").toInt(), 1234);
        QCOMPARE(statuses.last(), QString("ZDSL1:CtlX=1234属性保存成功~"));
        // Out of range: refused, nothing written.
        QVERIFY(!e->setField("ZDSL1", PrintLayoutEditor::Field::X, 3001));
        // The top limit is inclusive, so 1395 is stored while 1396 is refused with a message
        // naming the 0 to 1395 range.
        QVERIFY(e->setField("ZDSL1", PrintLayoutEditor::Field::Y, 1395));
        QVERIFY(!e->setField("ZDSL1", PrintLayoutEditor::Field::Y, 1396));
        QCOMPARE(f->sink.last(), QString("距顶必须在0到1395之间，未保存！"));
        QVERIFY(!e->setField("ZDSL1", PrintLayoutEditor::Field::FontSize, 21));
        // After three refused writes the X written first is still in place.
        QCOMPARE(f->column("ZDSL1", "CtlX").toInt(), 1234);
        // Two rows for one item: nothing written.
        f->exec("INSERT INTO CKControl (CheckTypeID, CtlName, CtlX) VALUES (1, 'ZDSL2', 7)");
        // writeColumn refuses when the item matches two rows; the message ends with the item name
        // and the template id.
        QVERIFY(!e->writeColumn("ZDSL2", "CtlX", 99));
        QCOMPARE(f->sink.last(), QString("保存出错,同一个项目多条记录=！ZDSL2,1"));
        QSqlQuery q(f->db.db());
        // Neither of the two ZDSL2 rows took the value 99.
        q.exec("SELECT count(*) FROM CKControl WHERE CheckTypeID = 1 AND CtlName = 'ZDSL2' AND CtlX = 99");
        q.next();
        QCOMPARE(q.value(0).toInt(), 0);
        // Only the designer's columns can be named.
        QVERIFY(!e->writeColumn("ZDSL1", "CheckTypeID", 5));
    }

    void batchCommands() {
        auto e = editor();
        const QStringList sel{"ZDSL1", "ZDSL2", "ZDSL3"};
        // Places an item directly through SQL so each batch command starts from known X, Y and
        // width.
        auto set = [&](const char* item, int x, int y, int w) {
            f->exec("UPDATE CKControl SET CtlX = ?, CtlY = ?, CtlW = ? WHERE CheckTypeID = 1 AND CtlName = ?",
                    {x, y, w, QString(item)});
        };
        set("ZDSL1", 100, 50, 80);
        set("ZDSL2", 300, 70, 200);
        set("ZDSL3", 200, 60, 30);
        // Right-most alignment lines up left edges at the right-most left edge.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::AlignRight, sel), 3);
        // Batch statuses begin with the number of items changed.
        QCOMPARE(statuses.last(), QString("3批量修改最右对齐成功！"));
        // The right-most left edge of the three is ZDSL2 at 300, so every X becomes 300.
        for (const QString& n : sel) QCOMPARE(f->column(n, "CtlX").toInt(), 300);
        // Alignment moves items only; the width of 80 stays.
        QCOMPARE(f->column("ZDSL1", "CtlW").toInt(), 80);
        // AlignTop takes the smallest Y, ZDSL1's 50.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::AlignTop, sel), 3);
        for (const QString& n : sel) QCOMPARE(f->column(n, "CtlY").toInt(), 50);
        // The narrowest width is ZDSL3's 30, given to all three.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::NarrowestWidth, sel), 3);
        QCOMPARE(statuses.last(), QString("3个批量修改等量宽度(最窄)成功！"));
        for (const QString& n : sel) QCOMPARE(f->column(n, "CtlW").toInt(), 30);
        // Narrowing by more than the width changes nothing and names each item.
        statuses.clear();
        // Narrowing 30 wide items by 50 fails for each one: a status per item, then the total of
        // 0.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::Narrow, sel, 50), 0);
        QCOMPARE(statuses, QStringList({"ZDSL1的CtlW更新失败！", "ZDSL2的CtlW更新失败！", "ZDSL3的CtlW更新失败！",
                                        "影响了0个项目！"}));
        for (const QString& n : sel) QCOMPARE(f->column(n, "CtlW").toInt(), 30);
        // Each width grows by 50, from 30 to 80.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::Widen, sel, 50), 3);
        QCOMPARE(f->column("ZDSL2", "CtlW").toInt(), 80);
        // Widest of widths that are all 0 is 120.
        f->exec("UPDATE CKControl SET CtlW = 0 WHERE CheckTypeID = 1 AND CtlName IN ('ZDSL1','ZDSL2','ZDSL3')");
        e->batch(PrintLayoutEditor::Batch::WidestWidth, sel);
        QCOMPARE(f->column("ZDSL3", "CtlW").toInt(), 120);
        // FontName with no font given changes nothing and returns 0.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::FontName, sel), 0);
        QCOMPARE(statuses.last(), QString("字体必须选择"));
        // The fourth argument carries the font size; the step argument is unused here and passed
        // as 0.
        QCOMPARE(e->batch(PrintLayoutEditor::Batch::FontSize, sel, 0, 14), 3);
        QCOMPARE(f->column("ZDSL3", "CtlFontSize").toInt(), 14);
    }

    // The first listed item is the anchor and keeps its place; the others follow it in list order,
    // 40 apart: ZDSL1 at 140, ZDSL2 at 180. The count of 2 leaves the anchor out.
    void distribution() {
        auto e = editor();
        f->exec("UPDATE CKControl SET CtlX = 100, CtlY = 10 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL3'");
        const QStringList sel{"ZDSL3", "ZDSL1", "ZDSL2"};
        QCOMPARE(e->distribute(sel, PrintLayoutEditor::Axis::Horizontal, 40), 2);
        QCOMPARE(f->column("ZDSL3", "CtlX").toInt(), 100);
        QCOMPARE(f->column("ZDSL1", "CtlX").toInt(), 140);
        QCOMPARE(f->column("ZDSL2", "CtlX").toInt(), 180);
        QCOMPARE(statuses.last(), QString("2个等宽分布修改成功！"));
        // An unknown first item stops the distribution before anything is written and returns 0.
        QCOMPARE(e->distribute({"NOSUCH", "ZDSL1"}, PrintLayoutEditor::Axis::Vertical, 50), 0);
        QCOMPARE(statuses.last(), QString("没有找到第一个项目的距顶参数,中断分布动作！"));
        // A single item has nothing to spread and returns 0.
        QCOMPARE(e->distribute({"ZDSL1"}, PrintLayoutEditor::Axis::Vertical, 50), 0);
    }

    // Sizes are given in centimetres as text; an empty refusal marks a size that must be accepted,
    // and 32.0 passing where 32.1 fails shows the height limit is inclusive.
    void paperLimits_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("32.0 high") << "24.1" << "32.0" << "";
        QTest::newRow("32.1 high") << "24.1" << "32.1" << "失败，票据最高不能大于32厘米。";
        QTest::newRow("30.1 wide") << "30.1" << "14" << "失败，票据最宽不能大于30厘米。";
        QTest::newRow("not a number") << "abc" << "14" << "失败，票据的宽和高必须是大于0的数字（厘米）。";
    }
    void paperLimits() {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, refusal);
        auto e = editor();
        // Paper sizes arrive as text, so a non-number is refused just like a size out of range.
        const bool ok = e->savePaper(width, height);
        QSqlQuery q(f->db.db());
        q.exec("SELECT PWidth, PHeight FROM CKTypeTable WHERE CheckTypeID = 1");
        q.next();
        if (refusal.isEmpty()) {
            QVERIFY(ok);
            QCOMPARE(f->sink.last(), QString("底图实际长和宽保存成功！"));
            // An accepted size is stored as centimetres times 100, rounded, e.g. 24.1 becomes
            // 2410.
            QCOMPARE(q.value(0).toInt(), int(std::lround(width.toDouble() * 100)));
            QCOMPARE(q.value(1).toInt(), int(std::lround(height.toDouble() * 100)));
        } else {
            QVERIFY(!ok);
            QCOMPARE(f->sink.last(), refusal);
            // Every refusal leaves the shipped 2410 by 1400 untouched.
            QCOMPARE(q.value(0).toInt(), 2410);
            QCOMPARE(q.value(1).toInt(), 1400);
        }
    }

    void groupSelection() {
        auto e = editor();
        // A trailing asterisk matches every item whose label starts with the text before it;
        // entries are written as label=name.
        QCOMPARE(e->itemsOfGroup("数量*"), QStringList({"数量1=ZDSL1", "数量2=ZDSL2", "数量3=ZDSL3", "数量4=ZDSL4", "数量5=ZDSL5"}));
        QVERIFY(e->itemsOfGroup("表头").contains("表头-数量=LBAMOUNT"));
        QVERIFY(e->groups().contains("明细1"));
        QCOMPARE(e->itemLabel("ZDSL1"), QString("数量1"));
        // An unknown item name gives the fixed text 错误 rather than an empty string.
        QCOMPARE(e->itemLabel("NOSUCH"), QString("错误"));
    }

    // Every step and its undo are in the database at once; undoing them all
    // gives back the stored rows exactly.
    void undoRedoRoundTrip() {
        // Owned by the test; the editor pushes one command onto it per stored step.
        QUndoStack undo;
        auto e = editor(&undo);
        // Written before the snapshots, so it is part of the state that undoing everything must
        // return to.
        f->exec("UPDATE CKControl SET CtlX = 70 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL4'");
        const QStringList ctl0 = f->dump("CKControl"), type0 = f->dump("CKTypeTable"), dict0 = f->dump("NameDict");
        // Six different kinds of step, each of which must push exactly one command; the six is
        // checked below.
        QVERIFY(e->moveItems({"ZDSL1", "ZDSL2"}, 5, -5));
        QVERIFY(e->setField("ZDSL1", PrintLayoutEditor::Field::BreakNum, 12));
        e->batch(PrintLayoutEditor::Batch::AlignLeft, {"ZDSL3", "ZDSL4"});
        QVERIFY(e->saveGeometry("ZDSL5", 11, 22, 33, 44));
        QVERIFY(e->savePaper("20", "10"));
        QVERIFY(e->updateTestData("ZDSL1", "  试样 "));
        const QStringList ctl1 = f->dump("CKControl"), type1 = f->dump("CKTypeTable"), dict1 = f->dump("NameDict");
        QVERIFY(ctl1 != ctl0);
        QCOMPARE(undo.count(), 6);
        // Created after the steps, so it counts only redraws caused by undo and redo.
        QSignalSpy redraw(e.get(), &PrintLayoutEditor::itemsChanged);
        while (undo.canUndo()) undo.undo();
        // Dumps are compared row by row as text, nulls included, so any column an undo fails to
        // restore shows up.
        QCOMPARE(f->dump("CKControl"), ctl0);
        QCOMPARE(f->dump("CKTypeTable"), type0);
        QCOMPARE(f->dump("NameDict"), dict0);
        QVERIFY(redraw.count() >= 6);  // one redraw per stored step
        while (undo.canRedo()) undo.redo();
        QCOMPARE(f->dump("CKControl"), ctl1);
        QCOMPARE(f->dump("CKTypeTable"), type1);
        QCOMPARE(f->dump("NameDict"), dict1);
    }

    void deletedTemplateWritesNothing() {
        auto e = editor();
        // A template deleted underneath an open editor must make every later write refuse without
        // touching the rows.
        QSignalSpy gone(e.get(), &PrintLayoutEditor::templateGone);
        f->exec("DELETE FROM CKTypeTable WHERE CheckTypeID = 1");
        const QStringList before = f->dump("CKControl");
        QVERIFY(!e->moveItems({"ZDSL1"}, 5, 5));
        QVERIFY(!e->setField("ZDSL1", PrintLayoutEditor::Field::X, 10));
        // Two refused attempts still raise templateGone only once and show the message only once.
        QCOMPARE(gone.count(), 1);
        QCOMPARE(f->dump("CKControl"), before);
        QCOMPARE(f->sink.texts().count("该模板已被删除，设计窗口将关闭，未保存任何修改。"), 1);
    }

    void snapping() {
        const std::vector<QRect> others{QRect(100, 100, 50, 20), QRect(300, 40, 10, 10)};
        // Left edge 3 off another's left edge, top 2 off its bottom.
        QCOMPARE(design::snapOffset(QRect(97, 122, 20, 10), others, 5), QPoint(3, -2));
        // Right edge onto a left edge; nothing near vertically.
        QCOMPARE(design::snapOffset(QRect(255, 400, 40, 10), others, 8), QPoint(5, 0));
        // Far from both rectangles no edge snaps, giving a zero offset.
        QCOMPARE(design::snapOffset(QRect(0, 0, 10, 10), others, 5), QPoint(0, 0));
        QCOMPARE(design::snapOffset(QRect(97, 122, 30, 10), std::vector<QRect>{}, 5), QPoint(0, 0));
        // A grid of 50: the nearest edge or centre to a multiple.
        design::SnapLines grid;
        // Rect 103,146 with size 30 by 20: its left edge 103 is 3 past the grid line at 100, and
        // its top 146 is 4 short of 150, so the offset is -3, 4.
        grid.grid = 50;
        QCOMPARE(design::snapOffset(QRect(103, 146, 30, 20), grid, 5), QPoint(-3, 4));
        // One edge of a resize: the line wins over a farther grid line.
        QCOMPARE(design::snapEdge(248, {246}, 50, 5), -2);
        // With no lines given, 248 goes to the grid line at 250.
        QCOMPARE(design::snapEdge(248, {}, 50, 5), 2);
        // 225 lies 25 from both 200 and 250, beyond the tolerance of 5, so it stays.
        QCOMPARE(design::snapEdge(225, {}, 50, 5), 0);
    }

    // ---- in-form design

    void keySteps_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QRect>("from");
        QTest::addColumn<QRect>("to");
        QTest::addColumn<QString>("message");
        // The hint about the faster Ctrl+Shift move is shown only after one-pixel steps; ten-pixel
        // steps get the shorter text.
        const QString one = "(Ctrl+Shift+方向键：可更快的移动),移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。";
        const QString ten = "移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。";
        // Ctrl alone moves one pixel; the left edge never goes below 10, yet the message still
        // reports the one-pixel move.
        QTest::newRow("ctrl left stops at 10") << int(Qt::Key_Left) << true << false << QRect(10, 50, 40, 18) << QRect(10, 50, 40, 18) << "左移了1像素" + one;
        QTest::newRow("ctrl+shift up") << int(Qt::Key_Up) << true << true << QRect(30, 25, 40, 18) << QRect(30, 15, 40, 18) << "上移了10像素" + ten;
        // From a top of 14, a ten-pixel step up stops at 10, while the message still reports ten
        // pixels.
        QTest::newRow("ctrl+shift up stops at 10") << int(Qt::Key_Up) << true << true << QRect(30, 14, 40, 18) << QRect(30, 10, 40, 18) << "上移了10像素" + ten;
        // The top stops at 490, 10 short of the area height of 500, even though the item then
        // reaches past the bottom.
        QTest::newRow("ctrl down stops at bottom") << int(Qt::Key_Down) << true << true << QRect(30, 495, 40, 18) << QRect(30, 490, 40, 18) << "下移了10像素" + ten;
        // The left edge likewise stops at 690, 10 short of the area width of 700.
        QTest::newRow("ctrl right stops at right") << int(Qt::Key_Right) << true << false << QRect(690, 30, 40, 18) << QRect(690, 30, 40, 18) << "右移了1像素" + one;
        // Shift without Ctrl resizes instead of moving: a width of 1 does not shrink further, and
        // resizes show no message.
        QTest::newRow("shift left keeps 1 wide") << int(Qt::Key_Left) << false << true << QRect(30, 30, 1, 18) << QRect(30, 30, 1, 18) << "";
        QTest::newRow("shift down") << int(Qt::Key_Down) << false << true << QRect(30, 30, 5, 18) << QRect(30, 30, 5, 19) << "";
    }
    void keySteps() {
        QFETCH(int, key);
        QFETCH(bool, ctrl);
        QFETCH(bool, shift);
        QFETCH(QRect, from);
        QFETCH(QRect, to);
        QFETCH(QString, message);
        // Steps are computed within an area of 700 by 500.
        const auto s = design::keyStep(from, key, ctrl, shift, QSize(700, 500));
        QVERIFY(s.handled);
        QCOMPARE(s.rect, to);
        QCOMPARE(s.message, message);
    }

    void checkItemTitles() {
        // Cleaning removes brackets of both widths and spaces, and turns the full-width comma into
        // a plain comma.
        QCOMPARE(design::cleanCheckItemTitles("发票（正本）， 副本"), QString("发票正本,副本"));
        // A text made only of removable characters comes out empty.
        QCOMPARE(design::cleanCheckItemTitles(" ( ) （）'% "), QString());
        ScreenLayoutEditor e(f->db.db());
        e.setTemplate(1);
        // An empty cleaned list is refused and the stored titles stay as shipped.
        QVERIFY(!e.saveCheckBoxs("  ( ) "));
        QCOMPARE(e.checkBoxs(), QString("现金,转账,支票,电子支付"));
        QVERIFY(e.saveCheckBoxs("发票（正本）， 副本"));
        QCOMPARE(e.checkBoxs(), QString("发票正本,副本"));
    }

    void screenRows() {
        ScreenLayoutEditor e(f->db.db());
        e.setTemplate(1);
        // A stored height of 200 shows as 120 and is saved so.
        f->exec("UPDATE CKControl SET SrcH = 200, SrcX = 40, SrcY = 50, SrcW = 90 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL1'");
        // Lookup ignores case: the lower-case name finds the ZDSL1 row.
        auto row = e.readRow("zdsl1");
        QVERIFY(row);
        QCOMPARE(row->fields, QRect(40, 50, 90, 120));
        design::ScreenItem it;
        it.name = "ZDSL1";
        it.label = "数量1";
        it.rect = QRect(40, 50, 90, 200);
        it.hidden = true;
        // Hiding clears both NeedShow and NeedPrint, and the height of 200 is stored as 120.
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Updated);
        QCOMPARE(f->column("ZDSL1", "SrcH").toInt(), 120);
        QCOMPARE(f->column("ZDSL1", "NeedShow").toInt(), 0);
        QCOMPARE(f->column("ZDSL1", "NeedPrint").toInt(), 0);
        // A horizontal bold line shows 2 high, its length from SrcW.
        f->exec("UPDATE CKControl SET CtlW = 300, CtlH = 3, Bold = 1, SrcW = 150, SrcH = 1 WHERE CheckTypeID = 1 AND CtlName = 'ZDLINE1'");
        // For a bold horizontal line the screen length comes from SrcW and the height is 2,
        // whatever SrcH and CtlH hold.
        QCOMPARE(e.readRow("ZDLINE1")->fields.size(), QSize(150, 2));
        // Missing rows are inserted with the type and title of the item.
        f->exec("DELETE FROM CKControl WHERE CheckTypeID = 1 AND CtlName IN ('ZDSL2', 'DEFCHECK3')");
        // Resets every field, so the inserted row carries only what is set here.
        it = {};
        it.name = "ZDSL2";
        it.label = "数量2";
        it.kindType = "TEXT";
        it.rect = QRect(30, 30, 20, 14);
        // An inserted row takes its CtlType from kindType and its CtlCName from the label.
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Inserted);
        QCOMPARE(f->column("ZDSL2", "CtlType").toString(), QString("TEXT"));
        QCOMPARE(f->column("ZDSL2", "CtlCName").toString(), QString("数量2"));
        it.name = "DEFCHECK3";
        it.label = "勾选3";
        it.kindType = "CHECKBOX";
        it.caption = "支票";
        // For a check box the title is the label without its trailing number, a hyphen and then
        // the caption.
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Inserted);
        QCOMPARE(f->column("DEFCHECK3", "CtlType").toString(), QString("CHECKBOX"));
        QCOMPARE(f->column("DEFCHECK3", "CtlCName").toString(), QString("勾选-支票"));
        // Duplicates are refused.
        f->exec("INSERT INTO CKControl (CheckTypeID, CtlName, SrcX) VALUES (1, 'ZDSL2', 7)");
        it.name = "ZDSL2";
        // With two rows for the item the save is refused as a duplicate.
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Duplicate);
    }

    void screenUndo() {
        QUndoStack undo;
        ScreenLayoutEditor e(f->db.db(), &undo);
        e.setTemplate(1);
        const QStringList ctl0 = f->dump("CKControl"), type0 = f->dump("CKTypeTable");
        // Deleted before the reference dump, so undoing the insert must take the dump back to the
        // state without the row.
        f->exec("DELETE FROM CKControl WHERE CheckTypeID = 1 AND CtlName = 'ZDSL2'");
        const QStringList ctlMissing = f->dump("CKControl");
        design::ScreenItem it;
        it.name = "ZDSL2";
        it.label = "数量2";
        it.rect = QRect(31, 32, 33, 34);
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Inserted);
        it.name = "ZDSL1";
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Updated);
        QVERIFY(e.saveCheckBoxs("甲,乙"));
        const QStringList ctl1 = f->dump("CKControl");
        while (undo.canUndo()) undo.undo();
        QCOMPARE(f->dump("CKControl"), ctlMissing);
        QCOMPARE(f->dump("CKTypeTable"), type0);
        while (undo.canRedo()) undo.redo();
        QCOMPARE(f->dump("CKControl"), ctl1);
        Q_UNUSED(ctl0);
    }

    // A step takes back only its own columns, and only where nobody wrote
    // since; a row it inserted stays when someone has worked on it.
    void undoLeavesLaterWork() {
        QUndoStack undo;
        ScreenLayoutEditor e(f->db.db(), &undo);
        e.setTemplate(1);
        f->exec("DELETE FROM CKControl WHERE CheckTypeID = 1 AND CtlName = 'ZDSL2'");
        const int y0 = f->column("ZDSL1", "SrcY").toInt();
        design::ScreenItem it;
        it.name = "ZDSL1";
        it.label = "数量1";
        it.rect = QRect(31, 32, 33, 14);
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Updated);
        it.name = "ZDSL2";
        QCOMPARE(e.saveItem(it), ScreenLayoutEditor::Save::Inserted);
        // Written after both steps, to a column the steps wrote (SrcX) and to one they never wrote
        // (CtlX).
        f->exec("UPDATE CKControl SET SrcX = 99, CtlX = 777 WHERE CheckTypeID = 1 AND CtlName IN ('ZDSL1', 'ZDSL2')");
        while (undo.canUndo()) undo.undo();
        // SrcX changed since the step, so undo leaves the 99, while SrcY, untouched since, goes
        // back to y0.
        QCOMPARE(f->column("ZDSL1", "SrcX").toInt(), 99);
        QCOMPARE(f->column("ZDSL1", "SrcY").toInt(), y0);
        QCOMPARE(f->column("ZDSL1", "CtlX").toInt(), 777);
        // The row the step inserted stays because it was written to afterwards.
        QCOMPARE(f->column("ZDSL2", "CtlX").toInt(), 777);
    }

    void maintenanceBacksUpFirst() {
        const QString dir = f->folder.path() + "Data/backup/";
        QString file, error;
        // The value before the statement, to be found again in the backup.
        const QString before = store::queryTexts(f->db.db(), "SELECT ShowOrd FROM CKTypeTable WHERE CheckTypeID = 1").value(0);
        // Surrounding spaces are accepted; the path of the backup made before running the
        // statement comes back through file.
        QVERIFY(design::runMaintenanceStatement(f->db.db(), " UPDATE CKTypeTable SET ShowOrd = 77 WHERE CheckTypeID = 1 ", dir, &file, &error));
        QVERIFY(QFile::exists(file));
        store::Database copy;
        QVERIFY(copy.open(file));
        QCOMPARE(store::queryTexts(copy.db(), "SELECT ShowOrd FROM CKTypeTable WHERE CheckTypeID = 1").value(0), before);
        QCOMPARE(store::queryTexts(f->db.db(), "SELECT ShowOrd FROM CKTypeTable WHERE CheckTypeID = 1").value(0), QString("77"));
        // A statement that is not SQL makes the call return false.
        QVERIFY(!design::runMaintenanceStatement(f->db.db(), "NOT SQL", dir, &file, &error));
    }
};

// QTEST_MAIN builds the application and runs every private slot.
QTEST_MAIN(TestDesignLogic)
#include "tst_design_logic.moc"
