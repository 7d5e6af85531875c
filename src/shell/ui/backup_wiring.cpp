// Backups from the main window: the copy of the day, taken shortly after the
// start so the first window is not kept waiting, and the menu command.

#include <QDate>
#include <QDateTime>
#include <QStatusBar>
#include <QTimer>

#include "platform/message_sink.h"
#include "shell/ui/backup_wiring.h"
#include "shell/ui/main_window.h"
#include "store/backup.h"

namespace shell {

void wireBackups(MainWindow& w) {
    w.enableCommand(QStringLiteral("mBackupDB"), [&w] {
        const QString target =
            w.getRunPath() + QStringLiteral("Data/backup/EPData-%1.ini")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
        QString why;
        if (store::backupDatabase(w.database(), target, &why))
            w.messages().inform(QStringLiteral("数据库已备份到：") + target, QStringLiteral("提示"));
        else
            w.messages().error(why, QStringLiteral("错误"));
    });
    QTimer::singleShot(3000, &w, [&w] {
        QString why;
        if (!store::dailyBackup(w.database(), w.getRunPath(), QDate::currentDate(), 14, nullptr, &why))
            w.statusBar()->showMessage(QStringLiteral("自动备份失败：") + why, 30000);
    });
}

}  // namespace shell
