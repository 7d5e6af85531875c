#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint backup [--to FILE] [--data-dir DIR]: a consistent copy of the
// database, by default Data/backup/EPData-YYYYMMDD-HHMMSS.ini.
int cmdBackup(QStringList args, QTextStream& out, QTextStream& err);
// billprint restore FILE [--data-dir DIR]: puts a backup in place of the
// database after checking it; the current one is copied to Data/backup/.
int cmdRestore(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
