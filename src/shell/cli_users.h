#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint users list | add NAME --role ROLE | passwd NAME  [--data-dir DIR]
// passwd reads the new password twice from the terminal (not echoed), or
// once from standard input when that is not a terminal; never from the
// command line.
int cmdUsers(QStringList args, QTextStream& out, QTextStream& err);
// The same with the password source given (tests).
int cmdUsersWithInput(QStringList args, QTextStream& in, bool terminal, QTextStream& out, QTextStream& err);

}  // namespace shell
