#pragma once

#include <QString>

namespace store {
class Database;
}

namespace shell {

// Makes the run path usable: creates its folders, and the main and template
// databases from the shipped data when they are missing. An existing
// database is never overwritten; one that is not a usable SQLite file is
// reported and left as it is. false with the reason in error.
// mainDb: when given, the existing main database is left open in it, for a
// caller that needs it next (the main window takes the connection over).
bool prepareDataFolder(const QString& runPath, QString* error, store::Database* mainDb = nullptr);

}  // namespace shell
