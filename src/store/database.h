#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <functional>
#include <vector>

#include "store/schema.h"

namespace store {

// One connection to a SQLite file. The main window owns the shared one; a
// window that needs its own gets a second connection to the same file with
// openSecond(). Connections live until the object is destroyed.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens an existing database file. Refuses a file that is not a SQLite
    // database (an empty one too) or cannot be read, and never creates one.
    bool open(const QString& file, QString* error = nullptr);
    // A second connection to the file this one is open on.
    bool openSecond(const Database& other, QString* error = nullptr);
    void close();
    // Takes over other's connection (other is left closed): one connection
    // handed on instead of a second one opened.
    void takeOver(Database& other);

    bool isOpen() const;
    QString fileName() const { return file_; }
    QSqlDatabase db() const;
    QString connectionName() const { return name_; }

    // Runs fn inside one transaction; rolls back when fn returns false or
    // the commit fails.
    bool transaction(const std::function<bool()>& fn, QString* error = nullptr);

private:
    bool openFile(const QString& file, QString* error);
    QString name_;
    QString file_;
};

// Creates a new database file with the given tables, filled by seed, under a
// temporary name first and renamed into place only when everything worked:
// an existing file is never touched and a failed creation leaves nothing.
// The reason a SQLite file could not be read, in the program's words: a file
// that is no SQLite database is named as such.
QString unreadableReason(const QString& file, const QSqlError& error);

bool createDatabaseFile(const QString& file, const std::vector<TableDef>& tables,
                        const std::function<bool(QSqlDatabase, QString*)>& seed,
                        QString* error);

}  // namespace store
