#pragma once

#include <QByteArray>
#include <QHash>
#include <QSqlDatabase>
#include <QStringList>
#include <QTextStream>

namespace printing {
class MapValueSource;
}
namespace templates {
class Catalog;
}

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

// Shared with the other commands that draw a bill (billprint preview):
// item values of a JSON file (texts, true/false, numbers as written), with
// their names; false after a message on err.
bool readPrintValues(const QString& file, printing::MapValueSource& values, QStringList& names, QTextStream& err);
// A template by id or full name; 0 when there is none.
int findPrintTemplate(const templates::Catalog& catalog, const QString& ref);
// The money code of the template's remembered currency.
QString printMoneyCode(QSqlDatabase db, int templateId);

}  // namespace shell
