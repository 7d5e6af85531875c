/*
 * Connects the template windows to the main window's commands and to the bill environment.
 * servicesFor builds a TemplateServices value for each template window. It holds the main window's
 * database, settings, message sink and run path, the environment's catalog, and callbacks that
 * lead back into the main window. wireTemplateWindows registers three commands and installs two
 * callbacks on the environment, all capturing main and env by reference, so both must outlive
 * every command and callback. After the package window closes, any open express slip window is
 * refreshed.
 */
#include "shell/ui/template_wiring.h"

#include <QAction>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "bills/ui/bill_environment.h"
#include "bills/ui/bill_form_frame.h"
#include "platform/ui/input_value_dialog.h"
#include "printing/ui/calibration_window.h"
#include "shell/ui/bill_wiring.h"
#include "shell/ui/main_window.h"
#include "store/data_folder.h"
#include "templates/catalog.h"
#include "templates/ui/template_manager_window.h"
#include "templates/ui/template_package_window.h"
#include "templates/ui/upgrade_window.h"

namespace shell {

namespace {

// A fresh value is built on every call. Its pointers and lambdas refer to main and env, so it is
// only usable while they live.
templates::ui::TemplateServices servicesFor(MainWindow& main, bills::ui::BillEnvironment& env) {
    templates::ui::TemplateServices s;
    s.db = &main.database();
    s.settings = &main.settings();
    s.catalog = &env.catalog();
    s.sink = &main.messages();
    s.runPath = main.getRunPath();
    s.askText = [](QWidget* parent, const QString& title, const QString& def) {
        return platform::giveMeAnValue(parent, title, def, QStringLiteral("string"));
    };
    // The online update is reached only through the "updates" menu action, and only when that
    // action exists and is enabled; otherwise the call does nothing.
    s.openOnlineUpdate = [&main] {
        if (QAction* a = main.menuAction(QStringLiteral("updates")); a && a->isEnabled()) a->trigger();
    };
    // An invalid URL from vendorPage opens nothing.
    s.openVendorPage = [&main](const QString& path) {
        const QUrl url = main.core().vendorPage(path);
        if (url.isValid()) main.BrowseURL(url.toString());
    };
    s.openOffset = [&main, &env](QWidget* parent, int id) {
        printing::ui::openCalibrationWindow(calibrationContext(main, env), parent, id);
    };
    // servicesFor is called again only when an import is requested, so building one services value
    // never recurses.
    s.openImport = [&main, &env](QWidget* parent) {
        // The import-only page set is used here, while the menu command opens the window with both
        // pages.
        templates::ui::TemplatePackageWindow w(servicesFor(main, env),
                                               templates::ui::TemplatePackageWindow::Pages::ImportOnly, parent);
        w.exec();
    };
    return s;
}

// The open express slip window lists the templates anew and keeps its own.
void reloadExpressWindow(MainWindow& main) {
    // Every MDI subwindow is checked; qobject_cast yields null for widgets that are not
    // BillFormFrame, and those are skipped, so several matching slip windows can all be refreshed.
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList()) {
        auto* frame = qobject_cast<bills::ui::BillFormFrame*>(sub->widget());
        if (frame && frame->kind().windowName == QLatin1String("TfmCheckKDD")) {
            frame->reloadTypeNameList();
            frame->buildCommonBlocks();
        }
    }
}

void openUpgrade(MainWindow& main) {
    // The template file path is appended to the run path with no separator added.
    templates::ui::UpgradeWindow w(main.database(), main.settings(), &main.messages(),
                                   main.getRunPath() + QStringLiteral("Data/Template.a01"),
                                   QCoreApplication::applicationFilePath(), &main);
    w.exec();
}

}  // namespace

void wireTemplateWindows(MainWindow& main, bills::ui::BillEnvironment& env) {
    // Management opens on the check type currently chosen in the main window.
    main.enableCommand(QStringLiteral("nTempManage"), [&main, &env] {
        templates::ui::openTemplateManager(servicesFor(main, env), main.currentCheckTypeId(), &main);
    });
    main.enableCommand(QStringLiteral("nImpExp"), [&main, &env] {
        {
            templates::ui::TemplatePackageWindow w(servicesFor(main, env),
                                                   templates::ui::TemplatePackageWindow::Pages::Both, &main);
            w.exec();
        }
        reloadExpressWindow(main);
    });
    main.enableCommand(QStringLiteral("N9281"), [&main] { openUpgrade(main); });

    // A bill window's "配置常用模板" tab: management on the window's kind.
    env.context().openTemplateManagement = [&main, &env](int templateId) {
        // Same manager as the nTempManage command, but opened on the id the bill window passes in.
        templates::ui::openTemplateManager(servicesFor(main, env), templateId, &main);
    };
    // An old database without the columns of this release.
    env.catalog().setSchemaUpgradeHandler([&main] { openUpgrade(main); });
}

}  // namespace shell
