/*
 * Widget tests of the form design window on the receipt template. init builds a DesignFixture, a
 * template catalog on its connection and a layout cache on that catalog, in this order. open()
 * then assembles a FormDesignContext whose callbacks the test controls (template id 1, the
 * administrator flag, a canned answer to every question) and shows the window. Tests change rows
 * first and open afterwards, then drive the window with clicks, keys and mouse moves. Results are
 * compared both to the stored Src columns and to the geometry of the on-form controls. cleanup
 * destroys the window before the next init replaces the fixture it points into.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include "design/design_fixture.h"
#include "design/ui/form_design_window.h"
#include "design/ui/template_designer.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

using design::ui::FormDesignWindow;

class TestFormDesign : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DesignFixture> f;
    // Built in init on the fixture's database and sink; the cache below needs it, so it is made
    // first.
    std::unique_ptr<templates::Catalog> catalog;
    std::unique_ptr<templates::LayoutCache> cache;
    std::unique_ptr<FormDesignWindow> w;
    // Returned by the context's administrator callback; set back to false in each init.
    bool admin = false;
    // Returned by the context's askValue callback for whatever question the window asks.
    QString answer;

    // Rows changed before this call are what the window starts from, which is why each test runs
    // its SQL first.
    void open() {
        design::ui::FormDesignContext c;
        c.db = &f->db;
        c.sink = &f->sink;
        c.catalog = catalog.get();
        c.cache = cache.get();
        c.currentTemplateId = [] { return 1; };
        c.isAdministrator = [this] { return admin; };
        c.askValue = [this](QWidget*, const QString&, const QString&, const QString&) { return answer; };
        w = std::make_unique<FormDesignWindow>(c);
        // Waiting for the window to be exposed makes its geometry and mouse coordinates valid
        // before the test interacts with it.
        QVERIFY(w->openFor(0));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    }
    // A missing child ends the whole run through qFatal, instead of letting a test go on with a
    // null pointer.
    template <class T>
    T* child(const char* name) {
        auto* c = w->findChild<T*>(QString::fromLatin1(name));
        if (!c) qFatal("no child %s", name);
        return c;
    }
    // The item's screen rectangle as stored, built from SrcX, SrcY, SrcW and SrcH.
    QRect stored(const QString& item) {
        return QRect(f->column(item, "SrcX").toInt(), f->column(item, "SrcY").toInt(), f->column(item, "SrcW").toInt(),
                     f->column(item, "SrcH").toInt());
    }

private slots:
    void init() {
        f = std::make_unique<testsupport::DesignFixture>();
        QVERIFY(f->open());
        catalog = std::make_unique<templates::Catalog>(f->db, f->sink);
        cache = std::make_unique<templates::LayoutCache>(*catalog, f->folder.path());
        admin = false;
    }
    void cleanup() { w.reset(); }

    void placesControlsByKind() {
        f->exec("UPDATE CKControl SET CtlW = 300, CtlH = 3, Bold = 1, SrcX = 40, SrcY = 300, SrcW = 150, SrcH = 1, NeedShow = 1 "
                "WHERE CheckTypeID = 1 AND CtlName = 'ZDLINE1'");
        open();
        // Control lookup ignores case, and a text item is shown as a line edit.
        QVERIFY(qobject_cast<QLineEdit*>(w->itemControl("zdsl1")));
        auto* check = qobject_cast<QCheckBox*>(w->itemControl("DEFCHECK0"));
        QVERIFY(check);
        // The first check box shows the first title of the shipped check-box list.
        QCOMPARE(check->text(), QString("现金"));
        QCOMPARE(w->itemControl("ZDSL1")->geometry(), stored("ZDSL1"));
        // A bold horizontal line: 1 pixel high on the form, 2 once selected, length kept.
        QWidget* line = w->itemControl("ZDLINE1");
        // On the form the bold line is only 1 pixel high; once selected it grows to 2.
        QCOMPARE(line->geometry(), QRect(40, 300, 150, 1));
        w->selectControl(line);
        QCOMPARE(line->geometry(), QRect(40, 300, 150, 2));
        // Saves a screenshot of the window only when the DESIGN_SHOT environment variable names a
        // file.
        if (qEnvironmentVariableIsSet("DESIGN_SHOT")) w->grab().save(qEnvironmentVariable("DESIGN_SHOT"));
    }

    void selectAndSave() {
        f->exec("UPDATE CKControl SET SrcH = 200 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL1'");
        open();
        w->listCtlLabelClick("数量1");
        QCOMPARE(w->statusText(0), QString("当前调整:数量1"));
        // The stored height of 200 shows as 120 both in the spin box and on the control, and
        // saving then stores 120.
        QCOMPARE(child<QSpinBox>("SrcH")->value(), 120);
        QCOMPARE(w->itemControl("ZDSL1")->height(), 120);
        QTest::mouseClick(child<QPushButton>("btSaveCheck"), Qt::LeftButton);
        QCOMPARE(f->sink.last(), QString("' 数量1' 打印细节修改成功！"));
        QCOMPARE(f->column("ZDSL1", "SrcH").toInt(), 120);
        // Step buttons move by the step and store at once.
        const QRect before = stored("ZDSL1");
        // The right step button moves 3 pixels and stores at once, with no save click.
        QTest::mouseClick(child<QToolButton>("btRunR"), Qt::LeftButton);
        QCOMPARE(stored("ZDSL1"), before.translated(3, 0));
        QCOMPARE(w->messageText(), QString("移动填写项目并不会影响打印位置"));
        // Undo puts the stored row back and the control with it.
        QTest::keyClick(w.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(stored("ZDSL1"), before);
        QCOMPARE(w->itemControl("ZDSL1")->geometry(), before);
        // The image item has no control.
        f->exec("INSERT INTO NameDict (CheckTypeName, CtlName, CtlLabel, CtlType) VALUES ('普通发票收据', 'ZDPIC', '图片', 'IMAGE')");
        // Reloads the item list so the new image entry can be selected, which then reports that no
        // item definition is found.
        w->initFormType(true);
        w->listCtlLabelClick("图片");
        QCOMPARE(f->sink.last(), QString("找不到对应的项目定义~~"));
    }

    // The form's undo takes back the screen place only: what the print
    // designer did to the same item in between stays, through redo too.
    void undoKeepsPrintLayout() {
        open();
        w->listCtlLabelClick("数量1");
        const QRect before = stored("ZDSL1");
        const int x0 = f->column("ZDSL1", "CtlX").toInt(), y0 = f->column("ZDSL1", "CtlY").toInt();
        // A one-pixel move left, which becomes the undo step named after the item.
        QTest::keyClick(w.get(), Qt::Key_Left, Qt::ControlModifier);
        connect(w.get(), &FormDesignWindow::printDesignerOpening, this, [&](QDialog* d) {
            auto* designer = static_cast<design::ui::TemplateDesigner*>(d);
            // Queued with the dialog as context, so the actions run inside the designer's own loop
            // once it is shown.
            QTimer::singleShot(0, d, [designer, x0, y0] {
                designer->clickItem("ZDSL1");
                designer->beginDrag(QPointF(x0 + 5, y0 + 5));
                designer->dragTo(QPointF(x0 + 85, y0 + 45), true);
                designer->endDrag();
                auto* font = designer->findChild<QComboBox*>("cbFontName");
                font->lineEdit()->setText("黑体");
                QTest::keyClick(font->lineEdit(), Qt::Key_Return);
                designer->findChild<QSpinBox*>("edtFontSize")->setValue(14);
                designer->findChild<QSpinBox*>("edtCtlW")->setValue(200);
                // The designer is rejected, yet the checks below find its changes stored, so its
                // edits are written as they are made.
                designer->reject();
            });
        });
        QTest::mouseClick(child<QPushButton>("btPreview"), Qt::LeftButton);
        auto printLayout = [&] {
            return QStringList{f->column("ZDSL1", "CtlX").toString(), f->column("ZDSL1", "CtlY").toString(),
                               f->column("ZDSL1", "CtlW").toString(), f->column("ZDSL1", "CtlFontName").toString(),
                               f->column("ZDSL1", "CtlFontSize").toString()};
        };
        // The drag moves by 80 and 40; width, font name and size are the values set in the
        // designer.
        const QStringList designed{QString::number(x0 + 80), QString::number(y0 + 40), "200", "黑体", "14"};
        QCOMPARE(printLayout(), designed);
        QToolButton *undo = nullptr, *redo = nullptr;
        // The undo and redo buttons are found by the start of their text.
        for (auto* b : w->findChildren<QToolButton*>()) {
            if (b->text().startsWith("撤销")) undo = b;
            if (b->text().startsWith("重做")) redo = b;
        }
        QVERIFY(undo && redo);
        QCOMPARE(undo->text(), QString("撤销 数量1"));
        QTest::mouseClick(undo, Qt::LeftButton);
        QCOMPARE(stored("ZDSL1"), before);
        QCOMPARE(w->itemControl("ZDSL1")->geometry(), before);
        QCOMPARE(printLayout(), designed);
        QTest::mouseClick(redo, Qt::LeftButton);
        // Redo applies the one-pixel move left again; the print columns keep the designer's values
        // throughout.
        QCOMPARE(stored("ZDSL1"), before.translated(-1, 0));
        QCOMPARE(printLayout(), designed);
    }

    // A drag with the mouse: the item follows the pointer from the first
    // move on, the message shows in the status bar and the form stays put.
    void mouseDrag() {
        // Only ZDSL1 stays shown, so the drag acts on that control alone.
        f->exec("UPDATE CKControl SET NeedShow = 0 WHERE CheckTypeID = 1 AND CtlName <> 'ZDSL1'");
        open();
        QWidget* c = w->itemControl("ZDSL1");
        const QRect before = stored("ZDSL1");
        // The panel's position within the window, to check that dragging does not move the form
        // itself.
        const QPoint form = w->panelImgBg()->mapTo(w.get(), QPoint());
        const QPoint start = c->mapToGlobal(QPoint(5, 5));
        QTest::mousePress(c, Qt::LeftButton, {}, QPoint(5, 5));
        // Two moves of 4 and then 10 pixels from the press point, with events processed after each
        // so the control follows the pointer.
        for (int dy : {4, 10}) {
            QTest::mouseMove(c, c->mapFromGlobal(start + QPoint(0, dy)));
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(c, Qt::LeftButton, {}, c->mapFromGlobal(start + QPoint(0, 10)));
        QCOMPARE(stored("ZDSL1"), before.translated(0, 10));
        QCOMPARE(c->geometry(), before.translated(0, 10));
        QCOMPARE(w->panelImgBg()->mapTo(w.get(), QPoint()), form);
        QCOMPARE(w->messageText(), QString("拖动了【数量1】(精确移动请试试，Ctrl+方向键),拖动不会影响打印位置！"));
        auto* message = child<QLabel>("lbMessage");
        QVERIFY(message->isVisible());
        // The message label is placed in the window's status bar.
        QCOMPARE(message->parentWidget(), w->findChild<QStatusBar*>());
    }

    void keyboardStopsInside() {
        f->exec("UPDATE CKControl SET SrcX = 12, SrcY = 515, SrcW = 1, SrcH = 14 WHERE CheckTypeID = 1 AND CtlName = 'ZDSL2'");
        open();
        w->listCtlLabelClick("数量2");
        // A ten-pixel step down from 515 would reach 525 but stops at 519, 10 short of the picture
        // height.
        QTest::keyClick(w.get(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->itemControl("ZDSL2")->y(), 529 - 10);  // picture 529 high
        QTest::keyClick(w.get(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
        // A ten-pixel step left from 12 stops at 10.
        QCOMPARE(w->itemControl("ZDSL2")->x(), 10);
        QCOMPARE(w->messageText(), QString("左移了10像素移动后不要忘记修正打印距左距顶参数，否则不会影响打印效果哦。"));
        QTest::keyClick(w.get(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(w->itemControl("ZDSL2")->width(), 1);
        // The spin box already shows 519 before anything is stored.
        QCOMPARE(child<QSpinBox>("SrcY")->value(), 519);
        // Stored by the save made before another item is selected.
        w->listCtlLabelClick("数量3");
        QCOMPARE(stored("ZDSL2"), QRect(10, 519, 1, 14));
    }

    void hideAndMissingRows() {
        f->exec("DELETE FROM CKControl WHERE CheckTypeID = 1 AND CtlName IN ('ZDSL4', 'DEFCHECK2')");
        open();
        w->listCtlLabelClick("数量1");
        // Checking the box hides the control at once.
        child<QCheckBox>("ckHidden")->setChecked(true);
        QVERIFY(!w->itemControl("ZDSL1")->isVisible());
        // Selecting another item saves the hidden one and inserts the missing ZDSL4 row with its
        // type and title.
        w->listCtlLabelClick("数量4");
        QCOMPARE(f->column("ZDSL1", "NeedShow").toInt(), 0);
        QCOMPARE(f->column("ZDSL1", "NeedPrint").toInt(), 0);
        QCOMPARE(f->column("ZDSL4", "CtlType").toString(), QString("TEXT"));
        QCOMPARE(f->column("ZDSL4", "CtlCName").toString(), QString("数量4"));
        // The missing check-box row is inserted with a title built from the label's prefix and the
        // caption.
        w->listCtlLabelClick("勾选2");
        QCOMPARE(f->column("DEFCHECK2", "CtlType").toString(), QString("CHECKBOX"));
        QCOMPARE(f->column("DEFCHECK2", "CtlCName").toString(), QString("勾选-支票"));
    }

    void deletedTemplateClosesWithoutWriting() {
        open();
        w->listCtlLabelClick("数量1");
        // Rejection is how the window closes after it finds its template gone.
        QSignalSpy closed(w.get(), &QDialog::rejected);
        f->exec("DELETE FROM CKTypeTable WHERE CheckTypeID = 1");
        const QStringList before = f->dump("CKControl");
        // A step button is the first write attempted after the deletion; it must be refused and
        // make the window close.
        QTest::mouseClick(child<QToolButton>("btRunD"), Qt::LeftButton);
        QCOMPARE(f->sink.last(), QString("该模板已被删除，设计窗口将关闭，未保存任何修改。"));
        // The window may close after the click returns, so the test waits up to two seconds for
        // it.
        QVERIFY(closed.wait(2000));
        QCOMPARE(f->dump("CKControl"), before);
    }

    void checkItemTitles() {
        open();
        answer = "发票（正本）， 副本";
        // The window asks for the titles through askValue, gets the answer set above and stores
        // the cleaned list.
        w->nCheckBoxSetClick();
        QCOMPARE(store::queryTexts(f->db.db(), "SELECT CheckBoxs FROM CKTypeTable WHERE CheckTypeID = 1").value(0),
                 QString("发票正本,副本"));
        // The second check box now shows the second cleaned title.
        QCOMPARE(qobject_cast<QCheckBox*>(w->itemControl("DEFCHECK1"))->text(), QString("副本"));
        // Brackets and spaces only clean down to nothing: the window refuses with a message and
        // keeps the stored titles.
        answer = " （ ） ";
        w->nCheckBoxSetClick();
        QCOMPARE(f->sink.last(), QString("输入了无效的字符(引号\\?\\*\\(\\)\\%)!"));
        QCOMPARE(store::queryTexts(f->db.db(), "SELECT CheckBoxs FROM CKTypeTable WHERE CheckTypeID = 1").value(0),
                 QString("发票正本,副本"));
    }

    void consoleOnlyForAdministrator_data() {
        QTest::addColumn<bool>("administrator");
        QTest::newRow("nobody logged in") << false;
        QTest::newRow("administrator") << true;
    }
    void consoleOnlyForAdministrator() {
        QFETCH(bool, administrator);
        admin = administrator;
        open();
        // Thirty clicks on the status bar never show the console; the thirty-first shows it, and
        // the Heron tab exists, only for an administrator.
        for (int i = 0; i < 30; ++i) QTest::mouseClick(w->findChild<QStatusBar*>(), Qt::LeftButton);
        QVERIFY(!w->consoleVisible());
        QTest::mouseClick(w->findChild<QStatusBar*>(), Qt::LeftButton);
        QCOMPARE(w->consoleVisible(), administrator);
        QCOMPARE(w->findChild<QWidget*>("TabHeron") != nullptr, administrator);
        if (!administrator) return;
        // The statement targets template 2, so its effect can be checked apart from the open
        // template.
        child<QLineEdit>("edtRunSql")->setText("UPDATE CKTypeTable SET ShowOrd = 9 WHERE CheckTypeID = 2");
        // The first run's question is answered no: nothing runs and no backup folder appears. The
        // second run, with no answers left, makes one backup file and executes the statement.
        f->sink.answers = {false};
        w->btRunSQLClick();
        QVERIFY(!QDir(f->folder.path() + "Data/backup").exists());
        w->btRunSQLClick();
        QCOMPARE(QDir(f->folder.path() + "Data/backup").entryList(QDir::Files).size(), 1);
        QCOMPARE(store::queryTexts(f->db.db(), "SELECT ShowOrd FROM CKTypeTable WHERE CheckTypeID = 2").value(0), QString("9"));
    }

    void otherPages() {
        open();
        w->pages()->setCurrentIndex(1);
        // Page 1 only shows a note.
        QVERIFY(child<QLabel>("lbOffsetNote")->text().contains("还没有提供"));
        bool opened = false;
        connect(w.get(), &FormDesignWindow::printDesignerOpening, this, [&](QDialog* d) {
            opened = d->objectName() == "TfmTemplateDesigner";
            // Rejected from the event loop with the dialog as context, so the designer is closed
            // right after it opens.
            QTimer::singleShot(0, d, &QDialog::reject);
        });
        w->pages()->setCurrentIndex(0);
        QTest::mouseClick(child<QPushButton>("btPreview"), Qt::LeftButton);
        QVERIFY(opened);
        // Closing rebuilds the layout cache of the template.
        QFile::remove(cache->cacheFile(1));
        w->close();
        QVERIFY(QFile::exists(cache->cacheFile(1)));
    }
};

// QTEST_MAIN builds the application and runs every private slot.
QTEST_MAIN(TestFormDesign)
#include "tst_form_design.moc"
