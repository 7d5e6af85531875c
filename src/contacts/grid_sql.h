#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace grid {

class ListModel;

// Deletes the rows of table whose keyField equals one of keys, every key a
// bound value, all in one transaction. table and keyField are identifiers
// from code. Rows deleted, or -1 with the reason in error.
int deleteByKeys(QSqlDatabase db, const QString& table, const QString& keyField,
                 const QVariantList& keys, QString* error = nullptr);

// Deletes every row of the model's list (all of it, not only the fetched
// part). Rows deleted, or -1 with the reason.
int deleteListed(const ListModel& model, QString* error = nullptr);

}  // namespace grid
