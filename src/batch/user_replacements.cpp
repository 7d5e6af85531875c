/*
 * Reads the user's text replacements from DMTable2, taking the rows of kind 其他字符 through a bound
 * parameter, keeping their rowid order.
 */
#include "batch/user_replacements.h"

#include <QSqlQuery>
#include <QVariant>

#include "store/sql.h"

namespace batch {

QList<QPair<QString, QString>> userReplacements(const QSqlDatabase& db) {
    QList<QPair<QString, QString>> out;
    // A closed database or a failed query gives an empty list.
    if (!db.isOpen()) return out;
    QSqlQuery q(db);
    if (!store::runBound(q,
                         QStringLiteral("SELECT \"一级代码\", \"二级代码\" FROM DMTable2 WHERE "
                                        "\"类型\" = ? ORDER BY rowid"),
                         {QStringLiteral("其他字符")}))
        return out;
    while (q.next()) out << qMakePair(q.value(0).toString(), q.value(1).toString());
    return out;
}

}  // namespace batch
