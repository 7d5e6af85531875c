/*
 * Drives the template designer dialog through its widgets, mouse and keyboard, and checks each
 * edit against the CKControl and CKTypeTable rows of a test database. A fresh fixture and designer
 * are built before every test and the receipt template is opened, so rows one test changes never
 * reach the next. Small helpers find named child widgets, click buttons, set spin boxes and map an
 * item to a viewport point. Results are read back from the rows, the scene items, the status bar,
 * the message sink and the undo stack. Two tests print to PDF and read the words back to check
 * where the text lands.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QUndoStack>
#include <QWheelEvent>
#include <QtTest>

#include "design/design_fixture.h"
#include "design/ui/page_ruler.h"
#include "design/ui/template_designer.h"
#include "shell/cli_print.h"
#include "support/pdf_words.h"

using design::ui::TemplateDesigner;

class TestTemplateDesigner : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DesignFixture> f;
    // Declared after the fixture, so if cleanup has not already reset it, the designer is
    // destroyed before the database handle and sink it was built with.
    std::unique_ptr<TemplateDesigner> w;

    template <class T>
    T* child(const char* name) {
        auto* c = w->findChild<T*>(QString::fromLatin1(name));
        // qFatal ends the whole run instead of failing one test, so callers use the pointer
        // without a null check.
        if (!c) qFatal("no child %s", name);
        return c;
    }
    void click(const char* button) { QTest::mouseClick(child<QPushButton>(button), Qt::LeftButton); }
    // For a 150 by 50 box the point is (45, 15) in item coordinates, taken through the scene into
    // viewport pixels for QTest mouse events.
    QPoint onScreen(const QString& item) {
        auto* g = w->graphic(item);
        // Inside, away from the size handles of a selected item.
        return w->view()->mapFromScene(
            g->mapToScene(QPointF(g->storedBox().width() * 0.3, g->storedBox().height() * 0.3)));
    }
    // QSpinBox::setValue emits valueChanged only when the value differs, so setting the value
    // already shown writes nothing.
    void setSpin(const char* name, int value) {
        auto* s = child<QSpinBox>(name);
        s->setValue(value);
    }

private slots:
    // Runs before every test; the old fixture is replaced only after cleanup has dropped the
    // designer that used it.
    void init() {
        f = std::make_unique<testsupport::DesignFixture>();
        QVERIFY(f->open());
        w = std::make_unique<TemplateDesigner>(f->db.db(), f->sink);
        QVERIFY(w->setCheckTypeID(testsupport::DesignFixture::kReceipt));
        w->show();
        // Waiting for exposure lets view mapping and mouse clicks act on laid-out widgets.
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    void cleanup() { w.reset(); }

    void opensWithItemsAtTheirPlaces() {
        QVERIFY(w->windowTitle().contains("【普通发票收据（通用收据-带金额格）】打印设置"));
        // The bracket holds the paper size in millimetres, 241 wide and 140 high, matching the
        // 14.00 cm height field and the 2410 by 1400 scene page used below.
        QCOMPARE(w->statusText(0), QString("普通发票收据[241,140]"));
        auto* g = w->graphic("ZDSL1");
        QVERIFY(g);
        QCOMPARE(g->pos().toPoint(), QPoint(f->column("ZDSL1", "CtlX").toInt(), f->column("ZDSL1", "CtlY").toInt()));
        // Only when DESIGN_SHOT is set, a grab of the window is saved to the path it names.
        if (qEnvironmentVariableIsSet("DESIGN_SHOT")) w->grab().save(qEnvironmentVariable("DESIGN_SHOT"));
    }

    void clickSelectsAndFieldsWrite() {
        // A click on the item's inner point selects only it and fills the property fields from its
        // row.
        QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, onScreen("ZDSL2"));
        QCOMPARE(w->selectedNames(), QStringList{"ZDSL2"});
        QVERIFY(w->graphic("ZDSL2")->marked());
        QCOMPARE(child<QSpinBox>("edtCtlX")->value(), f->column("ZDSL2", "CtlX").toInt());
        // 512 is written straight to the row, and the scene item moves with it.
        setSpin("edtCtlX", 512);
        QCOMPARE(f->column("ZDSL2", "CtlX").toInt(), 512);
        QCOMPARE(w->graphic("ZDSL2")->pos().x(), 512.0);
        // Refused: message, nothing written, the field back at the stored value.
        setSpin("edtCtlX", 3001);
        QCOMPARE(f->sink.last(), QString("距左必须在0到3000之间，未保存！"));
        // After the refused 3001, the earlier 512 stays in both the row and the spin box.
        QCOMPARE(f->column("ZDSL2", "CtlX").toInt(), 512);
        QCOMPARE(child<QSpinBox>("edtCtlX")->value(), 512);
        // Ctrl+Z and Ctrl+Shift+Z over the window.
        const int before = f->column("ZDSL2", "CtlY").toInt();
        setSpin("edtCtlY", before + 30);
        // Ctrl+Z reverts only the last step, the CtlY change, in both the row and the field;
        // Ctrl+Shift+Z then reapplies it.
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f->column("ZDSL2", "CtlY").toInt(), before);
        QCOMPARE(child<QSpinBox>("edtCtlY")->value(), before);
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(f->column("ZDSL2", "CtlY").toInt(), before + 30);
    }

    void groupSelectionAndBatch() {
        // Switching to multiple mode is checked to enable the group combo before it is used.
        child<QRadioButton>("RadioGrpSelMulti")->click();
        QVERIFY(w->multiMode());
        auto* group = child<QComboBox>("cbSelGroup");
        QVERIFY(group->isEnabled());
        // The text in the combo's editor, entered with Return, is expected to select exactly the
        // five ZDSL items, in that order.
        group->lineEdit()->setText("数量*");
        QTest::keyClick(group->lineEdit(), Qt::Key_Return);
        QCOMPARE(w->selectedNames(), QStringList({"ZDSL1", "ZDSL2", "ZDSL3", "ZDSL4", "ZDSL5"}));
        QCOMPARE(w->findChild<QStackedWidget*>()->currentIndex(), 1);  // batch pages in place of the properties
        int x = 100;
        // The comma operator makes the exec and the x += 100 one loop statement, so the rows get
        // CtlX 100, 200, 300, 300 and 500, with the 400 swapped for a duplicate 300.
        for (const char* n : {"ZDSL1", "ZDSL2", "ZDSL3", "ZDSL4", "ZDSL5"})
            f->exec("UPDATE CKControl SET CtlX = ? WHERE CheckTypeID = 1 AND CtlName = ?", {x == 400 ? 300 : x, QString(n)}), x += 100;
        click("btAlignRight");
        // After right alignment every CtlX reads 500, and the scene item follows the row.
        for (const char* n : {"ZDSL1", "ZDSL2", "ZDSL3", "ZDSL4", "ZDSL5"}) QCOMPARE(f->column(n, "CtlX").toInt(), 500);
        QCOMPARE(w->graphic("ZDSL1")->pos().x(), 500.0);
        // Clicking a selected item in multiple mode deselects it.
        QTest::mouseClick(w->view()->viewport(), Qt::LeftButton, {}, onScreen("ZDSL5"));
        // ZDSL5 was selected by the group, so this click removes it from the selection.
        QVERIFY(!w->selectedNames().contains("ZDSL5"));
    }

    void dragSnapsUnlessAlt() {
        // Only the two items on the page, so no other edge is near.
        f->exec("UPDATE CKControl SET NeedPrint = 0 WHERE CheckTypeID = 1 AND CtlName NOT IN ('ZDSL1', 'ZDSL2')");
        f->exec("UPDATE CKControl SET CtlX = 1000, CtlY = 1000, CtlW = 200, CtlH = 50 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL1'");
        f->exec(
            "UPDATE CKControl SET CtlX = 400, CtlY = 300, CtlW = 150, CtlH = 50 WHERE CheckTypeID "
            "= 1 AND CtlName = 'ZDSL2'");
        // The rows were changed in the database directly, so the editor is told before ZDSL2 is
        // selected and dragged.
        w->editor().itemsChanged({});
        w->clickItem("ZDSL2");
        // Dropped 4 tenths right of ZDSL1's left edge: snaps onto it.
        w->beginDrag(QPointF(410, 310));
        // The drag moves by 604, so ZDSL2 would land at X 1004, 4 tenths from ZDSL1's left edge at
        // 1000, and snaps to 1000; Y stays 300 since the pointer did not move vertically.
        w->dragTo(QPointF(1014, 310), false);
        w->endDrag();
        QCOMPARE(f->column("ZDSL2", "CtlX").toInt(), 1000);
        QCOMPARE(f->column("ZDSL2", "CtlY").toInt(), 300);
        w->beginDrag(QPointF(1010, 310));
        // With the flag set to true no snap happens: the same 4-tenth move from 1000 leaves X at
        // 1004.
        w->dragTo(QPointF(1014, 310), true);
        w->endDrag();
        QCOMPARE(f->column("ZDSL2", "CtlX").toInt(), 1004);
        // Each completed drag is one undo step, so the two drags give a count of 2.
        QCOMPARE(w->undoStack()->count(), 2);
    }

    // A handle dragged with the mouse sizes the item, its edges snapping to
    // the page's centre line and the grid; the drag is one step of the history.
    void resizeByHandle() {
        f->exec("UPDATE CKControl SET NeedPrint = 0 WHERE CheckTypeID = 1 AND CtlName <> 'ZDSL1'");
        f->exec(
            "UPDATE CKControl SET CtlX = 1000, CtlY = 300, CtlW = 150, CtlH = 50 WHERE CheckTypeID "
            "= 1 AND CtlName = 'ZDSL1'");
        w->editor().itemsChanged({});
        w->clickItem("ZDSL1");
        auto* g = w->graphic("ZDSL1");
        auto* vp = w->view()->viewport();
        // The item's bottom-right corner, local (150, 50), in viewport pixels; handleAt confirms
        // it is the Right|Bottom handle.
        const QPoint corner = w->view()->mapFromScene(g->mapToScene(QPointF(150, 50)));
        QCOMPARE(g->handleAt(QPointF(150, 50)), int(design::ui::DesignerItemGraphic::Right |
                                                    design::ui::DesignerItemGraphic::Bottom));
        child<QCheckBox>("ckGrid")->setChecked(true);
        // The press, both moves and the release together must add exactly one step to this count.
        const int steps = w->undoStack()->count();
        QTest::mousePress(vp, Qt::LeftButton, {}, corner);
        // The right edge a little past the page's centre (1205), the bottom
        // a little short of a grid line: both snap (a pixel is 2.6 tenths).
        QTest::mouseMove(vp, w->view()->mapFromScene(QPointF(1100, 380)));
        // Trace: the right edge at 1208 snaps to 1205, so CtlW becomes 1205 − 1000 = 205; the
        // bottom at 398 snaps to 400, so CtlH becomes 400 − 300 = 100, and X stays 1000.
        QTest::mouseMove(vp, w->view()->mapFromScene(QPointF(1208, 398)));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, w->view()->mapFromScene(QPointF(1208, 398)));
        QCOMPARE(f->column("ZDSL1", "CtlX").toInt(), 1000);
        QCOMPARE(f->column("ZDSL1", "CtlW").toInt(), 205);
        QCOMPARE(f->column("ZDSL1", "CtlH").toInt(), 100);
        QCOMPARE(w->undoStack()->count(), steps + 1);
        QCOMPARE(child<QSpinBox>("edtCtlW")->value(), 205);
        // One undo restores both width and height, since the whole drag was a single step.
        w->undoStack()->undo();
        QCOMPARE(f->column("ZDSL1", "CtlW").toInt(), 150);
        QCOMPARE(f->column("ZDSL1", "CtlH").toInt(), 50);
    }

    // Ctrl+wheel zooms around the pointer; the tool row fits the page and
    // goes back to 100 %; the rulers follow in millimetres.
    void zoomAndRulers() {
        auto* view = w->view();
        // A point a third into the viewport, and the scene point under it, to check that zooming
        // keeps that point fixed.
        const QPoint at(view->viewport()->width() / 3, view->viewport()->height() / 3);
        const QPointF under = view->mapToScene(at);
        // An angle delta of 360 eighths of a degree is three standard wheel notches; 133 equals
        // 100 × 1.1³ rounded, and Ctrl+Plus below expects 110 from 100.
        QWheelEvent wheel(at, view->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 360),
                          Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &wheel);
        QCOMPARE(w->zoom(), 133);
        QCOMPARE(child<QComboBox>("cbZoom")->currentText(), QString("133"));
        // The scene point first under the pointer stays within one pixel of it.
        QVERIFY((view->mapFromScene(under) - at).manhattanLength() <= 1);
        auto* ruler = w->findChild<design::ui::PageRuler*>("RulerTop");
        // 100 scene tenths are 10 mm; at 96 pixels per inch and 1.33 zoom that is 96 / 25.4 × 10 ×
        // 1.33 ≈ 50.27 ruler units.
        QVERIFY(qAbs(ruler->toRuler(100) - ruler->toRuler(0) - 96 / 25.4 * 10 * 1.33) < 0.1);
        QTest::mouseClick(child<QToolButton>("btFitPage"), Qt::LeftButton);
        // The page is 2410 by 1400 tenths, the 241 by 140 mm of the status bar; fitting must put
        // all of it inside the viewport, and the zoom is printed on failure.
        const QRect page = view->mapFromScene(QRectF(0, 0, 2410, 1400)).boundingRect();
        QVERIFY2(view->viewport()->rect().contains(page), qPrintable(QString::number(w->zoom())));
        QTest::mouseClick(child<QToolButton>("btZoom100"), Qt::LeftButton);
        QCOMPARE(w->zoom(), 100);
        // The shortcuts go to the window: Ctrl+Plus steps 100 to 110, and Ctrl+0 goes back to 100.
        QTest::keyClick(w.get(), Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(w->zoom(), 110);
        QTest::keyClick(w.get(), Qt::Key_0, Qt::ControlModifier);
        QCOMPARE(w->zoom(), 100);
    }

    // "满屏" and "返回" leave the button where it was in the tool row.
    void fullViewAndBack() {
        auto* full = child<QPushButton>("btFullView");
        // The geometry is taken before the first click, to compare after the round trip.
        const QRect before = full->geometry();
        QTest::mouseClick(full, Qt::LeftButton);
        QCOMPARE(full->text(), QString("返回"));
        QVERIFY(!w->findChild<QWidget*>("PropertyArea")->isVisible());
        QTest::mouseClick(full, Qt::LeftButton);
        QCOMPARE(full->text(), QString("满屏"));
        QVERIFY(w->findChild<QWidget*>("PropertyArea")->isVisible());
        // QTRY_COMPARE retries while events are processed, since the tool row may be laid out
        // again after the click returns.
        QTRY_COMPARE(full->geometry(), before);
    }

    // Items hidden on the form (a pile at 0,0 in the shipped receipt) are
    // left off the page unless asked for.
    void hideItemsNotOnTheForm() {
        // Giving CGJE1 a value leaves its NeedShow at 0, so it still counts as hidden on the form.
        f->exec("UPDATE CKControl SET InitValue = 'x' WHERE CheckTypeID = 1 AND CtlName = 'CGJE1'");
        QCOMPARE(f->column("CGJE1", "NeedShow").toInt(), 0);
        w->editor().itemsChanged({});
        // Hiding is on by default: the hidden item has no scene graphic while a shown one does.
        QVERIFY(w->hidesUnshownItems());
        QVERIFY(!w->graphic("CGJE1"));
        QVERIFY(w->graphic("ZDSL1"));
        // Unchecking the box adds the graphic at once, without another itemsChanged call.
        child<QCheckBox>("ckHideUnshown")->setChecked(false);
        QVERIFY(w->graphic("CGJE1"));
    }

    void paperRefusal() {
        // 32.1 is refused: the sink gets the message and the field goes back to the stored 14.00.
        child<QLineEdit>("edtPaperHeight")->setText("32.1");
        click("btSavePaper");
        QCOMPARE(f->sink.last(), QString("失败，票据最高不能大于32厘米。"));
        QCOMPARE(child<QLineEdit>("edtPaperHeight")->text(), QString("14.00"));
        child<QLineEdit>("edtPaperHeight")->setText("32.0");
        click("btSavePaper");
        // 32.0 is accepted, and the status bar's height becomes 320 mm.
        QCOMPARE(w->statusText(0), QString("普通发票收据[241,320]"));
    }

    void deletedTemplateCloses() {
        // The spy is set up before the rows go, so the rejected signal cannot be missed.
        QSignalSpy closed(w.get(), &QDialog::rejected);
        w->clickItem("ZDSL1");
        // The template's row is deleted under the open dialog; the next move with btDown must
        // leave every CKControl row as it was.
        f->exec("DELETE FROM CKTypeTable WHERE CheckTypeID = 1");
        const QStringList before = f->dump("CKControl");
        click("btDown");
        QCOMPARE(f->dump("CKControl"), before);
        // wait runs the event loop for up to two seconds until the dialog rejects.
        QVERIFY(closed.wait(2000));
    }

    // The test page: the layout with sample values through the print job,
    // at the place the item has plus the template's offset.
    void testPage() {
        // ZDSL1 gets the sample value 8642 at 700, 400 tenths of a millimetre.
        f->exec(
            "UPDATE CKControl SET Align = '0', InitValue = '8642', CtlX = 700, CtlY = 400 WHERE "
            "CheckTypeID = 1 AND CtlName = 'ZDSL1'");
        // With offsets 30 and −20 the text should print at 730, 380 tenths, which is 73.0 and 38.0
        // in the PDF word box, checked within 0.3 and 1.0.
        f->exec("UPDATE CKTypeTable SET XMove = 30, YMove = -20 WHERE CheckTypeID = 1");
        const QString pdf = f->folder.path() + "test.pdf";
        QVERIFY(w->printTestPage(pdf));
        QVERIFY(w->statusText(1).startsWith("测试页已保存到"));
        const auto text = testsupport::readPdfWords(pdf);
        QVERIFY2(text.ok, qPrintable(text.error));
        const auto words = text.find("8642");
        // The sample value must appear exactly once on the page.
        QCOMPARE(int(words.size()), 1);
        QVERIFY2(qAbs(words[0].box.left() - 73.0) < 0.3,
                 qPrintable(QString::number(words[0].box.left())));
        QVERIFY2(qAbs(words[0].box.top() - 38.0) < 1.0,
                 qPrintable(QString::number(words[0].box.top())));
    }

    // A moved item prints at its new place.
    void movedItemPrintsThere() {
        f->exec("UPDATE CKControl SET Align = '0' WHERE CheckTypeID = 1 AND CtlName = 'ZDSL1'");
        // The expected place is the stored position plus one 50-tenth step right and one down.
        const int x = f->column("ZDSL1", "CtlX").toInt() + 50, y = f->column("ZDSL1", "CtlY").toInt() + 50;
        w->clickItem("ZDSL1");
        // Step 50 makes each arrow button move the selected item by 50.
        w->setStep(50);
        click("btRight");
        click("btDown");
        // The designer is destroyed before printing, so the print command works from the rows the
        // moves wrote.
        w.reset();
        const QString values = f->folder.path() + "values.json";
        QFile v(values);
        QVERIFY(v.open(QIODevice::WriteOnly));
        v.write(QJsonDocument(QJsonObject{{"zdSL1", "7531"}}).toJson());
        v.close();
        const QString pdf = f->folder.path() + "moved.pdf";
        QString o, e;
        QTextStream out(&o), err(&e);
        // Prints through the command-line path with the values file and the fixture's data folder;
        // 0 means the command succeeded.
        QCOMPARE(shell::cmdPrint({"--template", "1", "--values", values, "--pdf", pdf, "--data-dir", f->folder.path()}, out, err), 0);
        const auto text = testsupport::readPdfWords(pdf);
        QVERIFY2(text.ok, qPrintable(text.error));
        const auto words = text.find("7531");
        QCOMPARE(int(words.size()), 1);
        // The template's offsets are read from the table, since this test leaves them as the
        // fixture stores them.
        const int xMove = store::queryTexts(f->db.db(), "SELECT XMove FROM CKTypeTable WHERE CheckTypeID = 1").value(0).toInt();
        const int yMove = store::queryTexts(f->db.db(), "SELECT YMove FROM CKTypeTable WHERE CheckTypeID = 1").value(0).toInt();
        // Same rule as the test page: (position + offset) / 10, within 0.3 across and 1.0 down.
        QVERIFY2(qAbs(words[0].box.left() - (x + xMove) / 10.0) < 0.3, qPrintable(QString::number(words[0].box.left())));
        QVERIFY2(qAbs(words[0].box.top() - (y + yMove) / 10.0) < 1.0, qPrintable(QString::number(words[0].box.top())));
    }
};

// QTEST_MAIN supplies main; with QtWidgets included it creates the QApplication the dialog needs.
QTEST_MAIN(TestTemplateDesigner)
#include "tst_template_designer.moc"
