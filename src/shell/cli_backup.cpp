/*
 * Implements the backup and restore commands for the main database of the data folder. Backup
 * checks any --to name first, then prepares the folder, opens the database and has
 * store::backupDatabase write the copy. Restore checks the given file and has
 * store::restoreDatabase put it in place, then reports where the replaced database was kept.
 */
#include "shell/cli_backup.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include "platform/file_target.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/backup.h"
#include "store/data_folder.h"
#include "store/database.h"

namespace shell {

int cmdBackup(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    QString target;
    QString why;
    // A name given by the user is checked like any other output; the copy
    // goes to the file a symbolic link names.
    platform::OutputFile given;
    // Only the spaced form "--to FILE" is accepted; "--to=FILE" or any other extra argument is a
    // usage error with exit 2.
    if (args.size() == 2 && args[0] == QLatin1String("--to")) {
        if (!platform::checkOutputFile(args[1], &given, &why)) {
            err << "billprint backup: " << why << "\n";
            return 1;
        }
        target = given.writePath;
    } else if (!args.isEmpty()) {
        err << "usage: billprint backup [--to FILE] [--data-dir DIR]\n";
        return 2;
    }
    if (!prepareDataFolder(store::DataFolder::resolve(dir), &why)) {
        err << "billprint backup: " << why << "\n";
        return 1;
    }
    // Without --to, the file name carries the local time to the second, in the form
    // yyyyMMdd-HHmmss.
    if (target.isEmpty())
        target = store::DataFolder::runPath() + QStringLiteral("Data/backup/EPData-%1.ini")
                                                     .arg(QDateTime::currentDateTime().toString(
                                                         QStringLiteral("yyyyMMdd-HHmmss")));
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint backup: " << why << "\n";
        return 1;
    }
    if (!store::backupDatabase(db, target, &why)) {
        // When writeFailureCause finds nothing more specific it returns why unchanged, and that is
        // printed as is. Otherwise the message names the target and the cause found for its
        // folder.
        const QString cause = platform::writeFailureCause(QFileInfo(target).absolutePath(), why);
        err << "billprint backup: " << (cause == why ? why : QStringLiteral("无法写入 %1：%2").arg(target, cause))
            << "\n";
        return 1;
    }
    // Reached only after the copy was written.
    platform::keepReplacedAttributes(given);
    out << "backup written: " << target << "\n";
    return 0;
}

int cmdRestore(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    if (args.size() != 1) {
        err << "usage: billprint restore FILE [--data-dir DIR]\n";
        return 2;
    }
    const QString file = QFileInfo(args[0]).absoluteFilePath();
    const QString runPath = store::DataFolder::resolve(dir);
    QString why;
    // The file is checked before anything in the run path is touched. prepareDataFolder is not
    // called and the current database is never opened, so a folder whose database is missing or
    // unusable can still be restored.
    if (!store::isBillprintDatabase(file, &why)) {
        err << "billprint restore: " << why << "\n";
        return 1;
    }
    if (!QDir().mkpath(runPath + QStringLiteral("Data"))) {
        err << "billprint restore: cannot create " << runPath << "Data\n";
        return 1;
    }
    QString kept;
    if (!store::restoreDatabase(runPath, file, &kept, &why)) {
        err << "billprint restore: " << why << "\n";
        return 1;
    }
    // An empty kept prints no line.
    if (!kept.isEmpty()) out << "previous database kept: " << kept << "\n";
    out << "database restored from: " << file << "\n";
    return 0;
}

}  // namespace shell
