#pragma once

#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint templates [--data-dir DIR]: one line per template: id, full
// name, default and common flags, paper size. Prepares the data folder first
// (a new one gets the shipped templates).
// billprint templates export OUT.qpk ID_OR_FULL_NAME...: a template package.
// billprint templates import FILE.qpk [FULL_NAME...]: templates from a
// package (all when none named); non-zero when any failed.
int cmdTemplates(QStringList args, QTextStream& out, QTextStream& err);

// billprint upgrade [--data-dir DIR]: brings the data folder's databases up
// to this release; non-zero when a step failed.
int cmdUpgrade(QStringList args, QTextStream& out, QTextStream& err);

}  // namespace shell
