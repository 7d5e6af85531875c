// The yardstick of bench_startup: the least a Qt Widgets program does to
// show a main window, started and ended the way billprint is.
#include <QApplication>
#include <QMainWindow>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("bare"));
    w.showMaximized();
    app.processEvents();
    if (qEnvironmentVariableIsSet("BILLPRINT_EXIT_AFTER_SHOW")) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    return app.exec();
}
