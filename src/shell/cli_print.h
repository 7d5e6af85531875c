#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QTextStream>

namespace shell {

// billprint print --template ID_OR_FULL_NAME --values FILE.json
//                 (--pdf OUT.pdf | --printer NAME) [--copies N] [--data-dir DIR]
// Prints one bill of the template with the item values of FILE.json (item
// name → text, or true/false for check boxes) exactly as its bill window's
// print job does. Any failure exits non-zero and leaves no output file.
int cmdPrint(QStringList args, QTextStream& out, QTextStream& err);

// The literal text of every number member of the top-level object of json
// (valid JSON), by member name: printed as written, never through a double.
QHash<QString, QString> numberLiterals(const QByteArray& json);

}  // namespace shell
