#include "store/bulk_statement.h"

#include <sqlite3.h>

#include <QLocale>
#include <QSqlDriver>
#include <QStringEncoder>
#include <QVariant>

#include "store/sqlite_file.h"

namespace store {

BulkStatement::~BulkStatement() {
    if (stmt_) sqlite3_finalize(stmt_);
}

bool BulkStatement::prepare(QSqlDatabase db, const QString& sql) {
    if (stmt_) sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    db_ = nullptr;
    error_.clear();
    db_ = sqliteHandle(db);
    if (!db_) {
        error_ = QStringLiteral("数据库连接不可用");
        return false;
    }
    if (sqlite3_prepare16_v3(db_, sql.utf16(), int(sql.size() * 2), SQLITE_PREPARE_PERSISTENT, &stmt_,
                             nullptr) != SQLITE_OK) {
        failed();
        stmt_ = nullptr;
        return false;
    }
    texts_.assign(size_t(sqlite3_bind_parameter_count(stmt_)), std::string());
    return true;
}

bool BulkStatement::failed() {
    error_ = QString::fromUtf8(sqlite3_errmsg(db_));
    return false;
}

void BulkStatement::bindText(int index, const QString& text) {
    // Bound as UTF-8, the database's own encoding: SQLite then stores the
    // bytes as they are instead of converting (and allocating) per value.
    // texts_ was sized at prepare(): growing it would move the texts
    // already bound.
    if (index < 0 || size_t(index) >= texts_.size()) return;
    std::string& buf = texts_[size_t(index)];
    buf.resize(size_t(text.size()) * 3 + 1);
    QStringEncoder utf8(QStringEncoder::Utf8);
    char* end = utf8.appendToBuffer(buf.data(), text);
    const auto n = int(end - buf.data());
    // A non-null pointer even for an empty text, so nothing binds as NULL.
    sqlite3_bind_text(stmt_, index + 1, buf.data(), n, SQLITE_STATIC);
}

void BulkStatement::bindUtf8(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index + 1, text.empty() ? "" : text.data(), int(text.size()), SQLITE_STATIC);
}

void BulkStatement::bindInt(int index, qint64 value) {
    sqlite3_bind_int64(stmt_, index + 1, value);
}

bool BulkStatement::exec() {
    const int rc = sqlite3_step(stmt_);
    sqlite3_reset(stmt_);
    // The texts bound belong to the caller and may be gone by the next row.
    sqlite3_clear_bindings(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    return failed();
}

bool BulkStatement::next() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed();
    return false;
}

int BulkStatement::columnCount() const { return sqlite3_column_count(stmt_); }

QString BulkStatement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(stmt_, column));
}

QString BulkStatement::text(int column) const {
    const auto* p = static_cast<const char16_t*>(sqlite3_column_text16(stmt_, column));
    if (!p) return QString();
    return QString(reinterpret_cast<const QChar*>(p), sqlite3_column_bytes16(stmt_, column) / 2);
}

std::string_view BulkStatement::utf8(int column) {
    switch (sqlite3_column_type(stmt_, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_FLOAT: {
            // SQLite's own rendering differs from Qt's (1.0e+20 against 1e+20).
            if (numbers_.size() <= size_t(column)) numbers_.resize(size_t(column) + 1);
            numbers_[size_t(column)] =
                QString::number(sqlite3_column_double(stmt_, column), 'g', QLocale::FloatingPointShortest)
                    .toStdString();
            return numbers_[size_t(column)];
        }
        default: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
            return p ? std::string_view(p, size_t(sqlite3_column_bytes(stmt_, column))) : std::string_view();
        }
    }
}

void BulkStatement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

}  // namespace store
