#include "shell/app.h"

#include <QApplication>
#include <QScreen>
#include <QElapsedTimer>
#include <QMessageBox>
#include <cstdio>

#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "shell/ui/desktop_look.h"
#include "shell/ui/splash_screen.h"
#include "shell/ui/main_window.h"
#include "store/data_folder.h"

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
    QApplication::setWindowIcon(programIcon());
    QStringList args = app.arguments().mid(1);
    const QString dir = takeDataDirOption(args);
    QString why;
    if (!prepareDataFolder(store::DataFolder::resolve(dir), &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("程序加载错误：") + why);
        return 1;
    }
    const QString runPath = store::DataFolder::runPath();
    trace.step("data folder");

    MainWindow main(runPath);
    trace.step("main window");
    // Shown before the receipt window is built, so the window is there at once.
    // Sized to the screen too, for desktops without a window manager that maximizes.
    if (const QScreen* screen = main.screen()) main.resize(screen->availableGeometry().size());
    main.showMaximized();
    app.processEvents();
    trace.step("first paint");
    // Start-up timing (bench/startup): the main window has been shown.
    if (qEnvironmentVariableIsSet("BILLPRINT_EXIT_AFTER_SHOW")) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    // Nobody reaches a bill before logging in, when the option asks for it.
    if (!main.startupLogin()) return 0;
    // The program starts with the receipt window open.
    main.openBillWindow(QStringLiteral("m_new_Receipts"));
    app.processEvents();
    trace.step("receipt window");
    if (main.terminateRequested()) return 0;

    {
        SplashScreen boot(runPath + QStringLiteral("Image/Sys_boot.jpg"));
        boot.showForAMoment();
    }
    if (main.terminateRequested()) return 0;
    return app.exec();
}

}  // namespace shell
