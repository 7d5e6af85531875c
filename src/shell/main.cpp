#include <QApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "printing/ui/printer_port.h"
#include "shell/app.h"
#include "shell/cli.h"

namespace {

bool isSubcommand(int argc, char** argv) {
    if (argc < 2) return false;
    const QString a = QString::fromLocal8Bit(argv[1]);
    return !a.startsWith(QLatin1String("--data-dir"));
}

bool haveDisplay() {
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

void setIdentity() {
    QCoreApplication::setApplicationName(QStringLiteral("billprint"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BILLPRINT_VERSION));
    QCoreApplication::setOrganizationName(QStringLiteral("billprint"));
}

}  // namespace

int main(int argc, char** argv) {
    if (isSubcommand(argc, argv)) {
        // Headless: printing to PDF still needs fonts, so a GUI application
        // on the offscreen platform when there is no display.
        if (!haveDisplay()) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        setIdentity();
        printing::ui::installSystemPrinter();
        QTextStream out(stdout);
        QTextStream err(stderr);
        const auto code = shell::runCommandLine(app.arguments().mid(1), out, err);
        out.flush();
        err.flush();
        return code.value_or(0);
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
