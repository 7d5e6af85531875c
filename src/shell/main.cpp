#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>
#include <cstdlib>
#include <tuple>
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

// While the application object connects to the display, Qt's messages are
// held back: a display that does not answer is said in one line with a
// non-zero exit, not in Qt's paragraph followed by an abort and a core dump.
// Once connected, the held messages go out as usual.
QtMessageHandler previousHandler = nullptr;
QList<std::tuple<QtMsgType, QString>>* heldMessages = nullptr;

void connectingMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages->append({type, text});
        return;
    }
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    const QByteArray name = wayland ? qgetenv("WAYLAND_DISPLAY") : qgetenv("DISPLAY");
    std::fprintf(stderr,
                 "billprint: cannot open the display %s (%s): it does not answer or cannot be used here; "
                 "the windows need a working display, the commands run without one when %s is unset\n",
                 name.constData(), wayland ? "WAYLAND_DISPLAY" : "DISPLAY", wayland ? "WAYLAND_DISPLAY" : "DISPLAY");
    std::fflush(stderr);
    std::_Exit(1);
}

template <typename App>
std::unique_ptr<App> connectApplication(int& argc, char** argv) {
    QList<std::tuple<QtMsgType, QString>> held;
    heldMessages = &held;
    previousHandler = qInstallMessageHandler(connectingMessages);
    auto app = std::make_unique<App>(argc, argv);
    qInstallMessageHandler(previousHandler);
    heldMessages = nullptr;
    for (const auto& [type, text] : held) {
        switch (type) {
            case QtDebugMsg: qDebug("%s", qPrintable(text)); break;
            case QtInfoMsg: qInfo("%s", qPrintable(text)); break;
            case QtWarningMsg: qWarning("%s", qPrintable(text)); break;
            default: qCritical("%s", qPrintable(text)); break;
        }
    }
    return app;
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
        const auto app = connectApplication<QGuiApplication>(argc, argv);
        printing::ui::installSystemPrinter();
        return runCommand(*app);
    }
    if (!haveDisplay()) {
        std::fputs("billprint: no display found (set DISPLAY or WAYLAND_DISPLAY); "
                   "use 'billprint --help' for the headless commands\n",
                   stderr);
        return 1;
    }
    const auto app = connectApplication<QApplication>(argc, argv);
    setIdentity();
    return shell::runApplication(*app);
}
