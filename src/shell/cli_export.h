#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint export TABLE OUT.xlsx [--data-dir DIR]: one list table of the
// main database to a spreadsheet file.
int cmdExport(QStringList args, QTextStream& out, QTextStream& err);

// The tables the command exports, by the names it accepts.
QStringList exportableTables();

}  // namespace shell
