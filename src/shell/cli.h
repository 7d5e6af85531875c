#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace shell {

// Runs a headless subcommand (args without the program name). Returns the
// exit code, or nothing when args name no subcommand (start the windows).
std::optional<int> runCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// The value of "--data-dir DIR" or "--data-dir=DIR" in args, removed from them.
QString takeDataDirOption(QStringList& args);

}  // namespace shell
