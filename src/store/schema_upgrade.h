#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

#include "store/sqlite_file.h"

namespace platform {
class MessageSink;
}

namespace store {

class Database;
class Settings;

// Brings a database written by an older release up to date in place: the
// main database (through the shared connection) and the template database
// Data/Template.a01 (through a connection of its own). Every column, item
// and table is added only when missing, so running it again is harmless.
// The building blocks are also used on their own (the template catalogue,
// the spreadsheet import, the package import).
class SchemaUpgrade {
public:
    // templateFile empty: no template database (its steps report failures).
    SchemaUpgrade(Database& main, Settings& settings, platform::MessageSink& sink,
                  const QString& templateFile, const QString& version);

    // Called at every progress change: position, maximum, label text.
    void setProgressHandler(std::function<void(int, int, const QString&)> fn) { progress_ = std::move(fn); }
    // Called once per template while the templates are gone through, so a
    // window can keep painting.
    void setIdleHandler(std::function<void()> fn) { idle_ = std::move(fn); }

    enum class Outcome { AlreadyCurrent, Done, Incomplete, Failed };
    // The whole upgrade. Says what happened through the sink.
    Outcome run();
    // Steps whose building block failed in the last run.
    QStringList failedSteps() const { return failed_; }

    // The environment test of the old program's path: the message to show.
    static QString environmentMessage(const QString& programFile);

    // Building blocks. db: the connection to work on (invalid: the main one).
    bool aIFExistsColumn(const QString& table, const QString& column, QSqlDatabase db = {}) const;
    // type: "text"/"string" (size, 50 when 0), "number"/"numeric", or a
    // column type word. Names come from code only.
    bool aAddColumn(const QString& table, const QString& column, QSqlDatabase db, int size, const QString& type);
    // created: set when the statement had to create the table.
    bool CreateTableIFNotExists(const QString& table, const QString& createStatement, bool* created = nullptr);
    // Creates MatchColumn when missing; fills the seed rows only into a table
    // that was just created or is empty, so the user's own synonyms stay.
    bool CreateMatchColumnTableIFNotExists();
    // The "version" row of _Config in the template database.
    bool CreateTemplateConfigTable();
    bool initTypeFirstNameValue();
    bool aInsertNameDictItemIFLost(const QString& kind, const QString& label, const QString& type, int order,
                                   int printFlag, const QString& itemName);
    // Sets column := value on the rows matching condition (a fragment from
    // code, with ? for conditionValues); the value is always bound.
    bool aUpdateColumnValue(const QString& table, const QString& column, const QString& condition,
                            const QString& type, const QString& value, const QVariantList& conditionValues = {});

    void ProgressBarInit(int maximum);
    void ProgressBarGrow(int step, const QString& text = QString());
    void ProgressBarEnd();
    QString progressText() const { return label_; }
    int progressPosition() const { return position_; }

    // The template connection (opened by run(), or by openTemplateDatabase()).
    bool openTemplateDatabase(QString* error = nullptr);
    QSqlDatabase templateDb() const { return templates_.db(); }

private:
    QSqlDatabase mainDb() const;
    void report(const QString& text);
    void stepFailed(const QString& what);
    bool addIfMissing(const QString& table, const QString& column, QSqlDatabase db, int size,
                      const QString& type, bool* added = nullptr);

    Database& main_;
    Settings& settings_;
    platform::MessageSink& sink_;
    QString templateFile_;
    QString version_;
    SqliteFile templates_;
    std::function<void(int, int, const QString&)> progress_;
    std::function<void()> idle_;
    QStringList failed_;
    int maximum_ = 0;
    int position_ = 0;
    QString label_;
};

// The messages the upgrade ends with.
QString upgradeDoneMessage();
QString upgradeCurrentMessage();
QString upgradeIncompleteMessage(const QStringList& failedSteps);

}  // namespace store
