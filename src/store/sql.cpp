/*
 * Helpers for one-shot statements: runBound prepares, binds values in list order and runs;
 * queryTexts uses it on a forward-only query and gathers column 0.
 */
#include "store/sql.h"

namespace store {

bool runBound(QSqlQuery& q, const QString& sql, const QVariantList& values) {
    if (!q.prepare(sql)) return false;
    for (const QVariant& v : values) q.addBindValue(v);
    return q.exec();
}

QStringList queryTexts(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!runBound(q, sql, values)) return out;
    while (q.next()) out << q.value(0).toString();
    return out;
}

}  // namespace store
