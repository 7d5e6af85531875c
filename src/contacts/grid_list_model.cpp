#include "contacts/grid_list_model.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace grid {

ListModel::ListModel(QObject* parent) : QSqlQueryModel(parent) {}

void ListModel::setSource(QSqlDatabase db, const QString& table, const QString& keyField) {
    db_ = db;
    table_ = table;
    keyField_ = keyField;
}

bool ListModel::runQuery(const QString& sql, const QVariantList& binds, QString* error) {
    total_ = -1;
    sql_ = sql;
    binds_ = binds;
    QSqlQuery q(db_);
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant& v : binds) q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok) {
        if (error) *error = q.lastError().text();
        clear();
        return false;
    }
    setQuery(std::move(q));
    if (lastError().isValid()) {
        if (error) *error = lastError().text();
        clear();
        return false;
    }
    return true;
}

bool ListModel::refresh(QString* error) {
    if (sql_.isEmpty()) return false;
    return runQuery(sql_, binds_, error);
}

void ListModel::closeList() {
    total_ = -1;
    clear();
}

bool ListModel::isOpen() const { return query().isActive() && columnCount() > 0; }

int ListModel::totalRows() const {
    if (sql_.isEmpty() || !isOpen()) return 0;
    if (total_ >= 0) return total_;
    // Counting needs no order; sorting a million rows only to count them
    // would take a second. The select comes from code, so its own trailing
    // ORDER BY (one not inside brackets) can be cut off safely.
    QString body = sql_;
    const qsizetype order = body.lastIndexOf(QLatin1String(" ORDER BY "), -1, Qt::CaseInsensitive);
    if (order > 0 && body.indexOf(u')', order) < 0) body.truncate(order);
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + body + u')')) return rowCount();
    for (const QVariant& v : binds_) q.addBindValue(v);
    if (!q.exec() || !q.next()) return rowCount();
    total_ = q.value(0).toInt();
    return total_;
}

int ListModel::keyColumn() const { return keyField_.isEmpty() ? -1 : record().indexOf(keyField_); }

}  // namespace grid
