#pragma once

#include <QString>

namespace shell {

// Makes the run path usable: creates its folders, and the main and template
// databases from the shipped data when they are missing. An existing
// database is never overwritten; one that is not a usable SQLite file is
// reported and left as it is. false with the reason in error.
bool prepareDataFolder(const QString& runPath, QString* error);

}  // namespace shell
