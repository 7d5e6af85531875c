#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace batch {

// The user's replacement table for order texts: the DMTable2 rows of the
// kind "其他字符" as (from, to), in the order they were entered.
QList<QPair<QString, QString>> userReplacements(const QSqlDatabase& db);

}  // namespace batch
