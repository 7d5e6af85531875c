#include "shell/app.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>

#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/data_folder.h"

namespace shell {

int runApplication(QApplication& app) {
    QStringList args = app.arguments().mid(1);
    const QString dir = takeDataDirOption(args);
    QString why;
    if (!prepareDataFolder(store::DataFolder::resolve(dir), &why)) {
        QMessageBox::critical(nullptr, QStringLiteral("错误"), QStringLiteral("程序加载错误：") + why);
        return 1;
    }
    QMainWindow w;
    w.setWindowTitle(QStringLiteral("billprint"));
    w.resize(1024, 720);
    w.show();
    return app.exec();
}

}  // namespace shell
