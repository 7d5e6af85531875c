/*
 * Drives the template manager, package and upgrade windows and the main window's menu through
 * their accessors, on a fixture data folder. It checks list contents, button states and the
 * message sink. WindowEnv adds Settings and fills the TemplateServices struct each template window
 * takes. Hooks such as askText, chooseImportFile and chooseExportFile stand in for dialogs, so no
 * test waits on a user. shoot saves screenshots only when BILLPRINT_SHOTS is set to a folder.
 */
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "package_fixture.h"
#include "shell/ui/main_window.h"
#include "store/settings.h"
#include "templates/template_package.h"
#include "templates/ui/template_manager_window.h"
#include "templates/ui/template_package_window.h"
#include "templates/ui/upgrade_window.h"

using namespace templates::ui;
using testsupport::TemplateEnv;

namespace {

// The services hold pointers to this struct's members, so a window must not outlive its WindowEnv.
struct WindowEnv : TemplateEnv {
    store::Settings settings{db, path()};
    TemplateServices services() {
        TemplateServices s;
        s.db = &db;
        s.settings = &settings;
        s.catalog = &catalog;
        s.sink = &sink;
        s.runPath = path();
        return s;
    }
};

// Every row must have an item in col, or item() returns null and text() fails.
QStringList column(QTableWidget* grid, int col) {
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) out << grid->item(r, col)->text();
    return out;
}

QStringList texts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Does nothing unless the variable is set; its value is the folder that receives name.png.
void shoot(QWidget* w, const char* name) {
    if (!qEnvironmentVariableIsSet("BILLPRINT_SHOTS")) return;
    w->grab().save(qEnvironmentVariable("BILLPRINT_SHOTS") + u'/' + QString::fromLatin1(name) + ".png");
}

}  // namespace

class TestTemplateWindows : public QObject {
    Q_OBJECT

private slots:
    // The second constructor argument is the opener's kind. The window starts filtered to that
    // kind (3 templates) and updates buttons and menu items as the tabs change.
    void managerOpensOnTheOpenersKindAndFollowsTheTabs() {
        WindowEnv e;
        TemplateManagerWindow w(e.services(), 4, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        shoot(&w, "manager");
        QCOMPARE(w.kindFilter()->currentText(), QStringLiteral("快递单"));
        QCOMPARE(w.windowTitle(), QStringLiteral("快递单模板管理(查询3个)"));
        QCOMPARE(w.button("btSetToDefault")->text(), QStringLiteral("设置为【默认】快递单"));
        QVERIFY(w.button("btDelete")->isEnabled());
        QVERIFY(!w.button("btShow")->isEnabled());
        // On this tab delete is disabled while properties stay enabled.
        w.tabs()->setCurrentIndex(2);  // 默认的模板
        QCOMPARE(column(w.grid(), 1), QStringList{"快递单（飞鸿速运-标准单）"});
        QVERIFY(!w.button("btDelete")->isEnabled());
        QVERIFY(!w.menuItem("nDelete")->isEnabled());
        QVERIFY(w.menuItem("nProperty")->isEnabled());
        // btALL resets the kind filter and the tab, showing all 7 templates.
        w.button("btALL")->click();
        QCOMPARE(w.kindFilter()->currentText(), QStringLiteral("所有模板种类"));
        QCOMPARE(w.tabs()->currentIndex(), 0);
        QCOMPARE(w.grid()->rowCount(), 7);
        // The key searches once and is emptied.
        w.keyField()->setText(QStringLiteral("云路"));
        // Return runs the search and then empties the field.
        QTest::keyClick(w.keyField(), Qt::Key_Return);
        QCOMPARE(column(w.grid(), 1), QStringList{"快递单（云路快递-两联单）"});
        QVERIFY(w.keyField()->text().isEmpty());
    }

    // askText always answers with a fixed text, so the cloned template's name is known.
    void managerCommandsChangeTheListAndSayWhatHappened() {
        WindowEnv e;
        auto s = e.services();
        s.askText = [](QWidget*, const QString&, const QString&) { return QStringLiteral("副本"); };
        TemplateManagerWindow w(s, 0, nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const int row = column(w.grid(), 1).indexOf(QStringLiteral("快递单（云路快递-两联单）"));
        w.grid()->setCurrentCell(row, 1);
        w.menuItem("nCloneTemplate")->trigger();
        QVERIFY(column(w.grid(), 1).contains(QStringLiteral("快递单（副本）")));
        // Hide two at once: one hint, both on the hidden tab.
        w.grid()->clearSelection();
        w.grid()->selectRow(column(w.grid(), 1).indexOf(QStringLiteral("快递单（副本）")));
        w.grid()->selectionModel()->select(w.grid()->model()->index(row, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(w.selectedIds().size(), 2);
        e.sink.clear();
        w.button("btHide")->click();
        QCOMPARE(e.sink.texts(), QStringList{QStringLiteral("隐藏的模板，可在【隐藏的模板】中重新启用。")});
        w.tabs()->setCurrentIndex(3);
        QCOMPARE(w.grid()->rowCount(), 2);
        // Design: the offset window is not there yet, said in Chinese.
        w.tabs()->setCurrentIndex(0);
        w.grid()->setCurrentCell(0, 1);
        // The properties command only reports to the sink here.
        w.menuItem("nProperty")->trigger();
        QCOMPARE(e.sink.last(), QStringLiteral("打印偏移调整窗口还没有提供，敬请期待~"));
        // The wheel steps like the arrow keys.
        w.grid()->setCurrentCell(1, 1);
        // A delta of -120 is one wheel notch down, which moves the current row from 1 to 2, like
        // one Down key press.
        QWheelEvent wheel(QPointF(5, 5), w.grid()->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.grid()->viewport(), &wheel);
        QCOMPARE(w.grid()->currentRow(), 2);
    }

    // Exports two templates, loads the package through the browse button, imports both, then uses
    // the export page.
    void packageWindowImportsAndHidesItsExportPanel() {
        WindowEnv e;
        templates::TemplatePackages packages(e.db, e.catalog, e.sink, e.path());
        QTemporaryDir out;
        const QString pkg = out.path() + "/two.qpk";
        QCOMPARE(packages.exportPackage(pkg, {"快递单（云路快递-两联单）", "快递单（青鸟同城-急送单）"}).succeeded, 2);
        e.sink.clear();

        TemplatePackageWindow w(e.services(), TemplatePackageWindow::Pages::Both, nullptr);
        w.chooseImportFile = [&] { return pkg; };
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.button("btBrowseImport")->click();
        QCOMPARE(texts(w.importList()), QStringList{"快递单（云路快递-两联单）"});
        QCOMPARE(texts(w.packageList()), QStringList{"快递单（青鸟同城-急送单）"});
        w.button("btImpSelAll")->click();
        shoot(&w, "package_import");
        w.button("btImport")->click();
        QCOMPARE(e.sink.last(), QStringLiteral("导入结束，成功导入单据2个!"));
        QVERIFY(w.progress()->isHidden());
        // Not a package name: refused, nothing listed.
        w.chooseImportFile = [] { return QStringLiteral("/tmp/x.zip"); };
        w.button("btBrowseImport")->click();
        QCOMPARE(e.sink.last(), QStringLiteral("请选择标准的青岚票据包，例如：中国银行进账单.qpk"));
        QVERIFY(w.importFile()->text().isEmpty());

        // The export page shows only its label until it is clicked enough in
        // a maximized window.
        w.pages()->setCurrentIndex(1);
        QVERIFY(w.exportPanel()->isHidden());
        for (int i = 0; i < 20; ++i) w.constructionClicked();
        w.showMaximized();
        QVERIFY(w.exportPanel()->isHidden());
        w.constructionClicked();
        QVERIFY(!w.exportPanel()->isHidden());
        QCOMPARE(w.existingList()->count(), 7);
        // The inner lambda is needed because QCOMPARE returns void, while this hook must return a
        // QString.
        w.chooseExportFile = [&](const QString& proposed) {
            [&] { QCOMPARE(proposed, QStringLiteral("快递单-云路快递-两联单.qpk")); }();
            return out.path() + "/one.qpk";
        };
        w.existingList()->setCurrentRow(w.existingList()->row(
            w.existingList()->findItems(QStringLiteral("快递单（云路快递-两联单）"), Qt::MatchExactly).first()));
        w.button("btESelect")->click();
        w.button("btBrowseExport")->click();
        QVERIFY(w.button("btExport")->isEnabled());
        w.button("btExport")->click();
        QCOMPARE(e.sink.last(), QStringLiteral("导出完成,成功导出1个单据！"));
        shoot(&w, "package_export");
    }

    // The ImportOnly page set has a single page, and with no file chosen the import button stays
    // disabled.
    void importOnlyWindowHasNoExportPage() {
        WindowEnv e;
        TemplatePackageWindow w(e.services(), TemplatePackageWindow::Pages::ImportOnly, nullptr);
        QCOMPARE(w.pages()->count(), 1);
        w.chooseImportFile = [] { return QString(); };
        w.button("btBrowseImport")->click();
        QVERIFY(!w.button("btImport")->isEnabled());
    }

    // Start stays disabled until the environment test has run. On an already current database, the
    // start button reports that no upgrade is needed and disables itself again.
    void upgradeWindowOnACurrentDatabase() {
        WindowEnv e;
        UpgradeWindow w(e.db, e.settings, &e.sink, e.path() + "Data/Template.a01", QString(), nullptr);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        shoot(&w, "upgrade");
        QVERIFY(!w.button("btStartUpdate")->isEnabled());
        w.button("btEnvTest")->click();
        QCOMPARE(e.sink.last(), QStringLiteral("请选择青岚快递打印软件的主运行程序(例如:D:/青岚打印/青岚V927.exe)~"));
        QVERIFY(w.button("btStartUpdate")->isEnabled());
        w.button("btStartUpdate")->click();
        QCOMPARE(e.sink.last(), QStringLiteral("当前软件已经是V9.28，无需再升级！"));
        QVERIFY(!w.button("btStartUpdate")->isEnabled());
    }

    // The help command is hidden by default. It is made visible only to check that it is wired;
    // each name must have an action before isEnabled is called.
    void mainWindowOffersTheTemplateCommands() {
        testsupport::DataFolderFixture folder;
        platform::RecordingMessageSink sink;
        shell::MainWindow w(folder.path(), &sink);
        QVERIFY(!w.menuAction("N9281")->isVisible());
        w.menuAction("N9281")->setVisible(true);  // the hidden help command is wired
        for (const char* name : {"nTempManage", "nImpExp", "N9281", "ToolButton15"})
            QVERIFY2(w.menuAction(QString::fromLatin1(name)) && w.menuAction(QString::fromLatin1(name))->isEnabled(),
                     name);
    }
};

QTEST_MAIN(TestTemplateWindows)
#include "tst_template_windows.moc"
