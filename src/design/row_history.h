#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QUndoCommand>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <vector>

namespace design {

// The rows a change may touch: table, its key column and the condition that
// finds them (values bound in order). Identifiers come from code only.
struct RowScope {
    QString table;
    QString key;
    QString where;
    QVariantList values;
};

// Every column of every row of some scopes, by table and key, as stored.
struct RowImage {
    struct Table {
        QString table;
        QString key;
        std::map<qint64, QVariantMap> rows;
    };
    std::vector<Table> tables;
};

// Reads the rows of the scopes; false when a query fails.
bool captureRows(QSqlDatabase db, const std::vector<RowScope>& scopes, RowImage* out,
                 QString* error = nullptr);
// Makes the stored rows equal `to`, where `from` is what is stored now (same
// scopes): rows only in `from` are deleted, the others written column by
// column (inserted under their old key when missing). One transaction.
bool restoreRows(QSqlDatabase db, const RowImage& from, const RowImage& to, QString* error = nullptr);

// One step of a design window's undo history: the rows before and after a
// change that is already in the database. Undo and redo write the rows back
// at once and then tell the window (applied) so it shows what is stored.
class RowChangeCommand : public QUndoCommand {
public:
    RowChangeCommand(QSqlDatabase db, const QString& text, RowImage before, RowImage after,
                     std::function<void(bool ok, const QString& error)> applied);
    void undo() override;
    void redo() override;

private:
    QSqlDatabase db_;
    RowImage before_;
    RowImage after_;
    std::function<void(bool, const QString&)> applied_;
    bool done_ = true;  // the change itself was made before the command was pushed
};

// Records a change as an undo step: captures the scopes, runs change, captures
// them again and pushes the step when anything differs. stack may be null
// (no history kept). Returns change's result.
class ChangeRecorder {
public:
    ChangeRecorder(QSqlDatabase db, QUndoStack* stack,
                   std::function<void(bool ok, const QString& error)> applied)
        : db_(db), stack_(stack), applied_(std::move(applied)) {}
    bool record(const QString& text, const std::vector<RowScope>& scopes,
                const std::function<bool()>& change);
    QUndoStack* stack() const { return stack_; }

private:
    QSqlDatabase db_;
    QUndoStack* stack_;
    std::function<void(bool, const QString&)> applied_;
};

}  // namespace design
