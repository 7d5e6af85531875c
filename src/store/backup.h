#pragma once

#include <QDate>
#include <QString>

namespace store {

class Database;

// Copies the open database, consistent even while it is being written, to
// target: written under a temporary name beside it and renamed into place,
// so target is either the complete copy or untouched.
bool backupDatabase(Database& db, const QString& target, QString* error = nullptr);

// The backup of the day: Data/backup/EPData-YYYYMMDD.ini when it is not there
// yet; only the newest keep are kept. made gets the file written (empty when
// today's was there already).
bool dailyBackup(Database& db, const QString& runPath, const QDate& today, int keep = 14, QString* made = nullptr,
                 QString* error = nullptr);

// A file is a billprint database when it is a sound SQLite file holding the
// tables of one. why says what is wrong otherwise.
bool isBillprintDatabase(const QString& file, QString* why = nullptr);

// Replaces the main database of runPath by file after checking it; the
// current database is copied to Data/backup/ first (keptCopy). Nothing is
// replaced when any step fails.
bool restoreDatabase(const QString& runPath, const QString& file, QString* keptCopy = nullptr,
                     QString* error = nullptr);

}  // namespace store
