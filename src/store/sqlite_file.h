#pragma once

#include <QSqlDatabase>
#include <QString>

namespace store {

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
