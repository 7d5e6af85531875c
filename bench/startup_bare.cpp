// The yardstick of bench_startup: the least a Chinese Qt Widgets program
// does to show its main window (a menu bar, a status bar, a Chinese label,
// so the CJK fonts are set up as in any such program), started and ended
// the way billprint is.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("票据打印"));
    w.menuBar()->addMenu(QStringLiteral("文件(&F)"))->addAction(QStringLiteral("退出(&X)"));
    w.menuBar()->addMenu(QStringLiteral("帮助(&H)"));
    w.setCentralWidget(new QLabel(QStringLiteral("欢迎使用票据打印")));
    w.statusBar()->showMessage(QStringLiteral("就绪"));
    w.showMaximized();
    app.processEvents();
    if (qEnvironmentVariableIsSet("BILLPRINT_EXIT_AFTER_SHOW")) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    return app.exec();
}
