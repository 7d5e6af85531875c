#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint import FILE --into addressbook|receivers|goods [--sheet NAME_OR_NUMBER]
//                  [--repeat-check|--no-repeat-check] [--data-dir DIR]
// Matches the columns as the import window does, prints the bindings and
// the counts; the log goes to ImportLog.txt in the data folder. Into the
// batch list the repeat check is off unless asked for, as the batch list's
// import opens; into the address book it is on.
int cmdImport(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
