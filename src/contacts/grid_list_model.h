#pragma once

#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QVariantList>

namespace grid {

// The list of a grid: rows of one table chosen by a select whose values are
// bound. Rows are fetched as the view needs them, so a list of a million rows
// opens at once. Knowing the table and its key column lets the grid helpers
// delete listed or selected rows and export the whole list.
class ListModel : public QSqlQueryModel {
    Q_OBJECT
public:
    explicit ListModel(QObject* parent = nullptr);

    // table and keyField are identifiers from code; the select must return
    // keyField among its columns.
    void setSource(QSqlDatabase db, const QString& table, const QString& keyField);

    // Runs the select. On failure the list is emptied and false returned
    // with the database's reason.
    bool runQuery(const QString& sql, const QVariantList& binds = {}, QString* error = nullptr);
    // The last select again (nothing when none ran yet).
    bool refresh(QString* error = nullptr);
    // Forgets the list.
    void closeList();
    bool isOpen() const;

    // Rows of the whole list, fetched or not (counted once per query).
    int totalRows() const;
    // Column of keyField in the list, -1 when it has none.
    int keyColumn() const;

    QSqlDatabase database() const { return db_; }
    QString table() const { return table_; }
    QString keyField() const { return keyField_; }
    QString sql() const { return sql_; }
    QVariantList binds() const { return binds_; }

private:
    QSqlDatabase db_;
    QString table_;
    QString keyField_;
    QString sql_;
    QVariantList binds_;
    mutable int total_ = -1;
};

}  // namespace grid
