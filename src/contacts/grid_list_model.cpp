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

void ListModel::closeList() { clear(); }

bool ListModel::isOpen() const { return query().isActive() && columnCount() > 0; }

int ListModel::totalRows() const {
    if (sql_.isEmpty() || !isOpen()) return 0;
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + sql_ + u')')) return rowCount();
    for (const QVariant& v : binds_) q.addBindValue(v);
    if (!q.exec() || !q.next()) return rowCount();
    return q.value(0).toInt();
}

int ListModel::keyColumn() const { return keyField_.isEmpty() ? -1 : record().indexOf(keyField_); }

}  // namespace grid
