#pragma once

#include <QSqlDatabase>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace store {

// One statement run for many rows (an import, an export), prepared once on
// the connection's own SQLite handle. Texts are bound and read as they are,
// without a QVariant per value: for a row of twenty texts that costs
// several times what SQLite needs to store the row. Transactions stay with
// the QSqlDatabase the statement was made from.
class BulkStatement {
  public:
    BulkStatement() = default;
    ~BulkStatement();
    BulkStatement(const BulkStatement&) = delete;
    BulkStatement& operator=(const BulkStatement&) = delete;

    // false with lastError() when the connection is not SQLite or sql does
    // not compile.
    bool prepare(QSqlDatabase db, const QString& sql);
    bool isReady() const { return stmt_ != nullptr; }

    // Parameters count from 0. A null QString binds an empty text, never NULL.
    void bindText(int index, const QString& text);
    // UTF-8 the caller keeps unchanged until exec() or reset(): bound
    // without a copy. An empty text binds an empty text, never NULL.
    void bindUtf8(int index, std::string_view text);
    void bindInt(int index, qint64 value);
    // Runs an insert or update, then unbinds every parameter (NULL).
    bool exec();

    // Queries: step to the next row; false at the end or on an error.
    bool next();
    int columnCount() const;
    QString columnName(int column) const;
    // A column of the current row as text (NULL as empty).
    QString text(int column) const;
    // The same as UTF-8, valid until the next step. Numbers read as
    // QVariant::toString() shows them.
    std::string_view utf8(int column);
    // Ends the query and unbinds every parameter, for the next run.
    void reset();

    QString lastError() const { return error_; }

  private:
    bool failed();
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    QString error_;
    std::vector<std::string> numbers_;  // by column, for utf8()
    std::vector<std::string> texts_;    // by parameter, what bindText() bound
};

}  // namespace store
