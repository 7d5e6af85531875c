#include "shell/app.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "shell/ui/tfm_boot.h"
#include "shell/ui/tfm_main.h"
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
    const QString runPath = store::DataFolder::runPath();

    Tfm_Main main(runPath);
    main.showMaximized();
    // The program starts with the receipt window open, once that window exists.
    main.openBillWindow(QStringLiteral("m_new_Receipts"));
    app.processEvents();
    // Start-up timing (bench/startup): the main window has been shown.
    if (qEnvironmentVariableIsSet("BILLPRINT_EXIT_AFTER_SHOW")) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        return 0;
    }
    if (main.terminateRequested()) return 0;

    {
        Tfm_Boot boot(runPath + QStringLiteral("Image/Sys_boot.jpg"));
        boot.showForAMoment();
    }
    if (main.terminateRequested()) return 0;
    return app.exec();
}

}  // namespace shell
