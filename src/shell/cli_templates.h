#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint templates [--data-dir DIR]: one line per template: id, full
// name, default and common flags, paper size. Prepares the data folder first
// (a new one gets the shipped templates).
int cmdTemplates(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
