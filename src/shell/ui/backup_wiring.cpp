// Backups from the main window: the copy of the day, taken shortly after the
// start so the first window is not kept waiting, and the two commands of
// the system menu. The store does the copying and checking; this only asks.

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStatusBar>
#include <QTimer>

#include "platform/message_sink.h"
#include "shell/ui/backup_wiring.h"
#include "shell/ui/main_window.h"
#include "store/backup.h"
#include "store/database.h"

namespace shell {

namespace {

// One filter string for both file dialogs; its first entry is the one offered first.
const QString kFilter = QStringLiteral("数据库备份 (*.ini *.db *.sqlite);;所有文件 (*)");

// The run path is joined without a separator of its own, so the folder name follows it directly.
QString backupFolder(MainWindow& w) { return w.getRunPath() + QStringLiteral("Data/backup/"); }

QString shown(const QString& file) { return QDir::toNativeSeparators(file); }

// Compares the absolute forms as text, so a relative and an absolute name of the same file match.
bool sameFile(const QString& a, const QString& b) {
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

void backupFromMenu(MainWindow& w) {
    // Creating the folder first lets the proposed name point into a folder that exists.
    QDir().mkpath(backupFolder(w));
    // The proposed name carries the date and time to the second, so backups taken in the same
    // minute get distinct names.
    const QString proposed =
        backupFolder(w) + QStringLiteral("EPData-%1.ini")
                              .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")));
    const QString target = w.chooseFile(QStringLiteral("备份数据库"), proposed, kFilter, true);
    // An empty result is taken as a cancelled dialog.
    if (target.isEmpty()) return;
    // Copying onto the file in use is refused before any copying starts.
    if (sameFile(target, w.database().fileName())) {
        w.messages().error(QStringLiteral("不能备份到正在使用的数据库文件本身，请换一个文件名。"), QStringLiteral("错误"));
        return;
    }
    QString why;
    // The wait cursor is restored before any message box, so the box shows the normal cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = store::backupDatabase(w.database(), target, &why);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        // On failure the reason filled in by the store is shown as it is.
        w.messages().error(why, QStringLiteral("错误"));
        return;
    }
    // The target is shown with native separators both in the status bar and in the box.
    w.setStatusText(QStringLiteral("数据库已备份到：") + shown(target));
    w.messages().inform(QStringLiteral("数据库已备份到：\n") + shown(target), QStringLiteral("提示"));
}

// The database in use is closed before the restore and the program starts
// again on the restored one: every window holds handles to the old file.
void restoreFromMenu(MainWindow& w) {
    const QString file = w.chooseFile(QStringLiteral("从备份恢复"), backupFolder(w), kFilter, false);
    if (file.isEmpty()) return;
    QString why;
    // The file in use is turned away before it is checked, with a notice rather than an error.
    if (sameFile(file, w.database().fileName())) {
        w.messages().inform(QStringLiteral("这是正在使用的数据库文件，不需要恢复。"), QStringLiteral("提示"));
        return;
    }
    // The chosen file must pass the store's check before the user is even asked.
    if (!store::isBillprintDatabase(file, &why)) {
        w.messages().error(QStringLiteral("不能从这个文件恢复：\n") + why, QStringLiteral("错误"));
        return;
    }
    const QString question =
        QStringLiteral("从备份恢复会用下面的备份替换现在的全部数据（票据、地址本、模板和设置）：\n%1\n\n"
                       "现在的数据库会先另存到 Data/backup 文件夹。恢复后程序会重新打开。\n\n确定要恢复吗？")
            .arg(shown(file));
    if (!w.messages().askYesNo(question, QStringLiteral("从备份恢复"))) return;
    // If the bill windows refuse to close, nothing has changed yet and the restore stops.
    if (!w.closeBillWindows()) return;

    // The run path is read before the database is closed, as the restore works from it.
    const QString runPath = w.getRunPath();
    // From here on the program restarts whatever the outcome, since the database is no longer
    // open.
    w.database().close();
    QString kept;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // kept receives where the replaced database was saved; it may stay empty, and then that line
    // is left out of the message.
    const bool ok = store::restoreDatabase(runPath, file, &kept, &why);
    QApplication::restoreOverrideCursor();
    if (ok) {
        QString text = QStringLiteral("已从备份恢复：\n") + shown(file);
        if (!kept.isEmpty()) text += QStringLiteral("\n\n原来的数据库另存为：\n") + shown(kept);
        w.messages().inform(text + QStringLiteral("\n\n程序现在重新打开。"), QStringLiteral("从备份恢复"));
    } else {
        w.messages().error(QStringLiteral("恢复失败，数据库没有改变：\n") + why + QStringLiteral("\n\n程序现在重新打开。"),
                           QStringLiteral("错误"));
    }
    // Reached after both success and failure, so the program never runs on with the closed
    // database.
    w.restartProgram();
}

}  // namespace

void wireBackups(MainWindow& w) {
    w.enableCommand(QStringLiteral("mBackupDB"), [&w] { backupFromMenu(w); });
    w.enableCommand(QStringLiteral("mRestoreDB"), [&w] { restoreFromMenu(w); });
    // Runs once, three seconds after wiring; the timer is tied to the window, so it does not fire
    // once the window is gone.
    QTimer::singleShot(3000, &w, [&w] {
        // No copy is taken when the database did not open.
        if (!w.database().isOpen()) return;
        QString why;
        // A failed daily copy shows only in the status bar, for thirty seconds, with no dialog.
        if (!store::dailyBackup(w.database(), w.getRunPath(), QDate::currentDate(), 14, nullptr, &why))
            w.statusBar()->showMessage(QStringLiteral("自动备份失败：") + why, 30000);
    });
}

}  // namespace shell
