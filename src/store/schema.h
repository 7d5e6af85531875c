#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace store {

struct ColumnDef {
    QString name;
    QString type;  // SQLite declaration after the name, e.g. "TEXT", "INTEGER DEFAULT 0"
};

struct TableDef {
    QString name;
    std::vector<ColumnDef> columns;  // the first may be the auto-number key
    QStringList indexes;             // "CREATE INDEX IF NOT EXISTS ..." statements
};

// Every table of the main database.
const std::vector<TableDef>& mainTables();
// The tables of the template database and of template packages.
const std::vector<TableDef>& templateTables();

// The history tables and their kind codes; the only table names that
// history queries compose into SQL.
QStringList historyTables();

// Creates missing tables, adds missing columns and indexes. Safe to run on
// every open. false with the reason in error when a statement failed.
bool ensureSchema(QSqlDatabase db, const std::vector<TableDef>& tables, QString* error);

// ensureSchema, skipped when the database's user_version says it already
// has this release's tables (the check costs milliseconds on every start);
// after it ran, user_version is set so the next start skips it.
bool ensureSchemaCurrent(QSqlDatabase db, const std::vector<TableDef>& tables, QString* error);
// true when the database's user_version says it has the given tables.
bool schemaIsCurrent(QSqlDatabase db, const std::vector<TableDef>& tables);
// The user_version of a database whose schema is the given tables.
int schemaStamp(const std::vector<TableDef>& tables);

// Column names of a table as the database has them (empty when it has none).
QStringList tableColumns(QSqlDatabase db, const QString& table);

// Quotes an identifier for SQL ("name" with inner quotes doubled).
QString quoteIdentifier(const QString& name);

}  // namespace store
