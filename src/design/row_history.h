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

// What one change did: per row the columns it changed (before → after), or
// the whole row it inserted or deleted. Columns it left alone are not part
// of it, so taking it back never touches another window's work.
struct RowDelta {
    enum class Kind { Changed, Inserted, Deleted };
    struct Row {
        QString table;
        QString key;
        qint64 id = 0;
        Kind kind = Kind::Changed;
        QVariantMap before;  // Changed: its columns; Deleted: the whole row
        QVariantMap after;   // Changed: its columns; Inserted: the whole row
    };
    std::vector<Row> rows;
    bool empty() const { return rows.empty(); }
};

// Reads the rows of the scopes; false when a query fails.
bool captureRows(QSqlDatabase db, const std::vector<RowScope>& scopes, RowImage* out,
                 QString* error = nullptr);
RowDelta diffRows(const RowImage& before, const RowImage& after);
// Takes a change back (backward) or makes it again, in one transaction. A
// column is written only while it still holds what the change left there; a
// row is deleted only while nobody changed it since. Whatever others did
// later stays.
bool applyDelta(QSqlDatabase db, const RowDelta& delta, bool backward, QString* error = nullptr);

// One step of a design window's undo history: a change that is already in
// the database. Undo and redo write it back at once and then tell the
// window (applied) so it shows what is stored.
class RowChangeCommand : public QUndoCommand {
  public:
    RowChangeCommand(QSqlDatabase db, const QString& text, RowDelta delta,
                     std::function<void(bool ok, const QString& error)> applied);
    void undo() override;
    void redo() override;

  private:
    QSqlDatabase db_;
    RowDelta delta_;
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
