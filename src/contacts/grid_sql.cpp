/*
 * Deletes rows of a table in bulk, either by a list of key values or by whatever rows a
 * ListModel's select picks. Table and key names pass through store::quoteIdentifier, and every
 * value is bound. The key path splits the keys into chunks of kChunk placeholders inside one
 * transaction. On any failure it rolls back, so either all chunks stay deleted or none do. Both
 * functions return the count of deleted rows, or -1 with the database's text in error.
 */
#include "contacts/grid_sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include "contacts/grid_list_model.h"
#include "store/schema.h"

namespace grid {

namespace {

// Well below every SQLite limit on bound values per statement.
constexpr int kChunk = 500;

// Rolls back the open transaction and records the reason; callers ignore its false and return -1
// themselves.
bool fail(QSqlDatabase db, const QString& why, QString* error) {
    db.rollback();
    if (error) *error = why;
    return false;
}

}  // namespace

int deleteByKeys(QSqlDatabase db, const QString& table, const QString& keyField,
                 const QVariantList& keys, QString* error) {
    // An empty key list returns 0 without opening a transaction.
    if (keys.isEmpty()) return 0;
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return -1;
    }
    const QString head = QStringLiteral("DELETE FROM ") + store::quoteIdentifier(table) +
                         QStringLiteral(" WHERE ") + store::quoteIdentifier(keyField) +
                         QStringLiteral(" IN (");
    int deleted = 0;
    // 1200 keys run three statements with 500, 500 and 200 placeholders; each statement gets
    // exactly as many binds as it has placeholders.
    for (qsizetype at = 0; at < keys.size(); at += kChunk) {
        const QVariantList part = keys.mid(at, kChunk);
        QSqlQuery q(db);
        if (!q.prepare(head + QStringList(part.size(), QStringLiteral("?")).join(u',') + u')')) {
            fail(db, q.lastError().text(), error);
            return -1;
        }
        for (const QVariant& v : part) q.addBindValue(v);
        if (!q.exec()) {
            fail(db, q.lastError().text(), error);
            return -1;
        }
        // A key that matches no row, or one already deleted by an earlier chunk, adds nothing
        // here.
        deleted += q.numRowsAffected();
    }
    // A failed commit also goes through fail, so the rollback discards every chunk.
    if (!db.commit()) {
        fail(db, db.lastError().text(), error);
        return -1;
    }
    return deleted;
}

int deleteListed(const ListModel& model, QString* error) {
    if (model.sql().isEmpty() || model.table().isEmpty() || model.keyField().isEmpty()) {
        if (error) *error = QStringLiteral("the list has no table or key");
        return -1;
    }
    QSqlDatabase db = model.database();
    const QString key = store::quoteIdentifier(model.keyField());
    QSqlQuery q(db);
    // The list's own select picks the rows, with its values bound again.
    if (!q.prepare(QStringLiteral("DELETE FROM ") + store::quoteIdentifier(model.table()) +
                   QStringLiteral(" WHERE ") + key + QStringLiteral(" IN (SELECT ") + key +
                   QStringLiteral(" FROM (") + model.sql() + QStringLiteral("))"))) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    // Only the embedded select has placeholders, so its binds line up in their original order.
    for (const QVariant& v : model.binds()) q.addBindValue(v);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return -1;
    }
    // A single statement with no explicit transaction.
    return q.numRowsAffected();
}

}  // namespace grid
