#include "shell/app.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMessageBox>
#include <QScreen>
#include <cstdio>
#include <future>
#include <memory>

#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "shell/ui/desktop_look.h"
#include "shell/ui/splash_screen.h"
#include "shell/ui/main_window.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/shipped_data.h"

namespace shell {

namespace {
// BILLPRINT_STARTUP_TRACE=1 prints the time of each start-up step to stderr.
class StartupTrace {
public:
    StartupTrace() : on_(qEnvironmentVariableIsSet("BILLPRINT_STARTUP_TRACE")) { clock_.start(); }
    void step(const char* what) {
        if (on_) std::fprintf(stderr, "start-up %-14s %6.1f ms\n", what, clock_.nsecsElapsed() / 1e6);
    }

private:
    bool on_;
    QElapsedTimer clock_;
};
}  // namespace

int runApplication(QApplication& app) {
    StartupTrace trace;
    installChineseLook(app);
    // The font database (reading the font configuration of the system) is
    // the dearest part of a first frame: read on a worker while the data
    // folder is prepared. Only the shared database: font engines are cached
    // per thread, so loading a face here would load it twice.
    auto fonts = std::async(std::launch::async, [] { QFontDatabase::families(QFontDatabase::SimplifiedChinese); });
    QStringList args = app.arguments().mid(1);
    const QString dir = takeDataDirOption(args);
    const QString runPath = store::DataFolder::resolve(dir);
    // Only a first start (a new database, every picture drawn) takes long
    // enough to be worth a splash; a usual start shows the window at once.
    std::unique_ptr<SplashScreen> splash;
    if (!QFileInfo::exists(runPath + QStringLiteral("Data/EPData.ini"))) {
        const QString image = runPath + QStringLiteral("Image/");
        if (QDir().mkpath(image) && store::writeShippedPictures(image, nullptr)) {
            splash = std::make_unique<SplashScreen>(image + QStringLiteral("Sys_boot.jpg"));
            splash->show();
            splash->repaint();
            app.processEvents();
        }
    }
    QString why;
    // Handed on to the main window.
    store::Database bootConnection;
    if (!prepareDataFolder(runPath, &why, &bootConnection)) {
        splash.reset();
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("程序加载错误：") + why);
        return 1;
    }
    trace.step("data folder");

    MainWindow main(store::DataFolder::runPath(), nullptr, nullptr, &bootConnection);
    trace.step("main window");
    // Shown before the receipt window is built, so the window is there at once.
    // Sized to the screen too, for desktops without a window manager that maximizes.
    if (const QScreen* screen = main.screen()) main.resize(screen->availableGeometry().size());
    main.showMaximized();
    app.processEvents();
    splash.reset();
    trace.step("first paint");
    // Start-up timing (bench/startup): the main window has been shown.
    if (qEnvironmentVariableIsSet("BILLPRINT_EXIT_AFTER_SHOW")) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    // What the first frame did not need.
    QApplication::setWindowIcon(programIcon());
    main.finishStartup();
    // Nobody reaches a bill before logging in, when the option asks for it.
    if (!main.startupLogin()) return 0;
    // The program starts with the receipt window open.
    main.openBillWindow(QStringLiteral("m_new_Receipts"));
    app.processEvents();
    trace.step("receipt window");
    if (main.terminateRequested()) return 0;
    return app.exec();
}

}  // namespace shell
