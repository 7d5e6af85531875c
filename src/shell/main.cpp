#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "printing/ui/printer_port.h"
#include "shell/app.h"
#include "shell/cli.h"

namespace {

bool haveDisplay() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void setIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("billprint"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BILLPRINT_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("billprint"));
}

int runCommand(QCoreApplication& app) {
    setIdentity();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const auto code = shell::runCommandLine(app.arguments().mid(1), out, err);
    out.flush();
    err.flush();
    return code.value_or(0);
}

}  // namespace

// Called by the billprint executable (src/shell/launcher/main.cpp) for the
// windows and every command it does not run itself.
extern "C" __attribute__((visibility("default"))) int billprint_main(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    if (const auto needs = shell::commandAppFor(args)) {
        if (*needs == shell::CommandApp::Headless) {
            QCoreApplication app(argc, argv);
            return runCommand(app);
        }
        // Rendering needs fonts: the offscreen platform when there is no display.
        if (!haveDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        printing::ui::installSystemPrinter();
        return runCommand(app);
    }
    if (!haveDisplay()) {
        std::fputs("billprint: no display found (set DISPLAY or WAYLAND_DISPLAY); "
                   "use 'billprint --help' for the headless commands\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    setIdentity();
    return shell::runApplication(app);
}
