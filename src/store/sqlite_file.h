#pragma once

#include <QSqlDatabase>
#include <QString>

struct sqlite3;

namespace store {

// SQLite's own handle of an open Qt connection; null when it is none.
sqlite3* sqliteHandle(const QSqlDatabase& db);

// Copies the whole database open on from (its -wal included, as a reader
// sees it now) over the database open on to, page by page through SQLite's
// backup interface: consistent while others write, and the only way to
// copy a file this process may hold a connection to. Page contents are
// copied as they are, so a database with damaged pages copies too.
bool copyDatabasePages(const QSqlDatabase& from, const QSqlDatabase& to, QString* error = nullptr);

// Copies the database open on from into to, a new or empty file, through
// copyDatabasePages. Leaves nothing at to on failure.
bool copyDatabaseInto(const QSqlDatabase& from, const QString& to, QString* error = nullptr);
// The same from the SQLite file from.
bool copyDatabaseFile(const QString& from, const QString& to, QString* error = nullptr);

// A connection of its own to a SQLite file that is not the main database:
// the template database and template packages. Unlike store::Database it
// keeps the rollback journal (a package is a single file that is copied
// and mailed around) and can open a file read-only.
class SqliteFile {
public:
    SqliteFile() = default;
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    enum class Mode { ReadWrite, ReadOnly };
    // Opens an existing SQLite file; never creates one. A read-only opening
    // also refuses to run anything that writes, and trusts nothing that the
    // file's schema defines (views, triggers) to call functions.
    bool open(const QString& file, Mode mode, QString* error = nullptr);
    void close();

    bool isOpen() const;
    QSqlDatabase db() const;
    QString fileName() const { return file_; }

private:
    QString name_;
    QString file_;
};

}  // namespace store
