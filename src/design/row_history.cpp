/*
 * Records database changes as row differences and replays them for undo and redo. captureRows
 * snapshots the rows each scope selects, keyed by the scope's key column, and diffRows compares
 * two snapshots into Inserted, Deleted and Changed rows. applyDelta replays a delta forwards or
 * backwards in one transaction, touching each row only where it still stands as the change left
 * it. ChangeRecorder::record runs a change between two captures and pushes the difference onto the
 * undo stack as a RowChangeCommand, whose undo and redo call applyDelta and report through the
 * applied callback.
 */
#include "design/row_history.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUndoStack>
#include <optional>

#include "store/schema.h"
#include "store/sql.h"

namespace design {

namespace {

// Values read back from the database compare by text when their types
// differ (an integer column read as a number, written from a string).
bool sameValue(const QVariant& a, const QVariant& b) {
    // Two nulls match; a null never matches a non-null value.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    // The text fallback makes the integer 5 and the string "5" equal.
    return a == b || a.toString() == b.toString();
}

// Rows match only with the same column names and equal values in each.
bool sameRow(const QVariantMap& a, const QVariantMap& b) {
    if (a.size() != b.size()) return false;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (!b.contains(it.key()) || !sameValue(it.value(), b.value(it.key()))) return false;
    return true;
}

// The stored row now; nullopt inside `found` when it is gone.
bool readRow(QSqlDatabase db, const QString& table, const QString& key, qint64 id,
             std::optional<QVariantMap>* found, QString* error) {
    QSqlQuery q(db);
    if (!store::runBound(q,
                         QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                             .arg(store::quoteIdentifier(table), store::quoteIdentifier(key)),
                         {id})) {
        if (error) *error = q.lastError().text();
        return false;
    }
    // Cleared first, so a row that is not found leaves nullopt even if found held an earlier row.
    found->reset();
    if (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap row;
        for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), r.value(i));
        *found = row;
    }
    return true;
}

bool run(QSqlDatabase db, const QString& sql, const QVariantList& values, QString* error) {
    QSqlQuery q(db);
    if (store::runBound(q, sql, values)) return true;
    if (error) *error = q.lastError().text();
    return false;
}

bool updateColumns(QSqlDatabase db, const QString& table, const QString& key, qint64 id,
                   const QVariantMap& columns, QString* error) {
    // With no columns there is nothing to write, and it counts as success.
    if (columns.isEmpty()) return true;
    QStringList sets;
    QVariantList values;
    for (auto it = columns.begin(); it != columns.end(); ++it) {
        sets << store::quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    // The key binds last, to the WHERE placeholder that follows the SET values.
    values << id;
    return run(db,
               QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                   .arg(store::quoteIdentifier(table), sets.join(QStringLiteral(", ")),
                        store::quoteIdentifier(key)),
               values, error);
}

bool insertRow(QSqlDatabase db, const QString& table, const QVariantMap& row, QString* error) {
    QStringList cols, marks;
    QVariantList values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        cols << store::quoteIdentifier(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    return run(db,
               QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(store::quoteIdentifier(table), cols.join(QStringLiteral(", ")),
                        marks.join(QStringLiteral(", "))),
               values, error);
}

// Brings one row from `from` to `to` where it still is as `from` left it.
bool applyRow(QSqlDatabase db, const RowDelta::Row& r, bool backward, QString* error) {
    using K = RowDelta::Kind;
    const QVariantMap& from = backward ? r.after : r.before;
    const QVariantMap& to = backward ? r.before : r.after;
    K kind = r.kind;
    // Going backwards swaps before and after and turns an insert into a delete and a delete into
    // an insert; a change stays a change.
    if (backward && kind != K::Changed) kind = kind == K::Inserted ? K::Deleted : K::Inserted;
    std::optional<QVariantMap> now;
    if (!readRow(db, r.table, r.key, r.id, &now, error)) return false;
    switch (kind) {
        case K::Changed: {
            if (!now) return true;  // deleted since: nothing of ours to put back
            QVariantMap write;
            for (auto it = to.begin(); it != to.end(); ++it)
                if (sameValue(now->value(it.key()), from.value(it.key())))
                    write.insert(it.key(), it.value());
            return updateColumns(db, r.table, r.key, r.id, write, error);
        }
        case K::Inserted:  // make the row exist again
            // A row that already exists again is left as it is.
            return now ? true : insertRow(db, r.table, to, error);
        case K::Deleted: {  // make the row go, unless someone has worked on it since
            // The full row as it was when it existed; the row is deleted only if it still matches
            // that in every column.
            const QVariantMap& was = backward ? r.after : r.before;
            if (!now || !sameRow(*now, was)) return true;
            return run(db,
                       QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                           .arg(store::quoteIdentifier(r.table), store::quoteIdentifier(r.key)),
                       {r.id}, error);
        }
    }
    return true;
}

}  // namespace

bool captureRows(QSqlDatabase db, const std::vector<RowScope>& scopes, RowImage* out,
                 QString* error) {
    out->tables.clear();
    for (const RowScope& s : scopes) {
        // Rows are mapped by the value of the scope's key column.
        RowImage::Table t{s.table, s.key, {}};
        QSqlQuery q(db);
        // s.where is inserted as SQL text and its placeholders are bound from s.values.
        const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2")
                                .arg(store::quoteIdentifier(s.table), s.where);
        if (!store::runBound(q, sql, s.values)) {
            if (error) *error = q.lastError().text();
            return false;
        }
        while (q.next()) {
            const QSqlRecord r = q.record();
            QVariantMap row;
            for (int i = 0; i < r.count(); ++i) row.insert(r.fieldName(i), r.value(i));
            // A key that repeats keeps only the last row read for it.
            t.rows[r.value(s.key).toLongLong()] = row;
        }
        out->tables.push_back(std::move(t));
    }
    return true;
}

RowDelta diffRows(const RowImage& before, const RowImage& after) {
    RowDelta d;
    using K = RowDelta::Kind;
    // Tables pair by position, so both images must come from the same scope list; a table with no
    // partner in before counts as empty, making all its rows Inserted.
    for (size_t i = 0; i < after.tables.size(); ++i) {
        const auto& a = after.tables[i];
        static const RowImage::Table none;
        const auto& b = i < before.tables.size() ? before.tables[i] : none;
        for (const auto& [id, row] : b.rows)
            if (!a.rows.count(id)) d.rows.push_back({a.table, a.key, id, K::Deleted, row, {}});
        for (const auto& [id, row] : a.rows) {
            const auto was = b.rows.find(id);
            if (was == b.rows.end()) {
                d.rows.push_back({a.table, a.key, id, K::Inserted, {}, row});
                continue;
            }
            // A Changed row keeps only the columns that differ, each with its old and new value.
            RowDelta::Row c{a.table, a.key, id, K::Changed, {}, {}};
            for (auto it = row.begin(); it != row.end(); ++it) {
                const QVariant old = was->second.value(it.key());
                if (sameValue(old, it.value())) continue;
                c.before.insert(it.key(), old);
                c.after.insert(it.key(), it.value());
            }
            // Rows with no differing column are not recorded.
            if (!c.after.isEmpty()) d.rows.push_back(std::move(c));
        }
    }
    return d;
}

bool applyDelta(QSqlDatabase db, const RowDelta& delta, bool backward, QString* error) {
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    // Taken back in the reverse order of the change.
    const auto n = delta.rows.size();
    for (size_t k = 0; k < n; ++k) {
        // Backwards, rows are visited last to first.
        const auto& r = delta.rows[backward ? n - 1 - k : k];
        if (!applyRow(db, r, backward, error)) {
            // One failed row rolls back the whole delta, so it is applied entirely or not at all.
            db.rollback();
            return false;
        }
    }
    if (!db.commit()) {
        if (error) *error = db.lastError().text();
        // A failed commit is rolled back so the connection leaves the transaction.
        db.rollback();
        return false;
    }
    return true;
}

RowChangeCommand::RowChangeCommand(QSqlDatabase db, const QString& text, RowDelta delta,
                                   std::function<void(bool, const QString&)> applied)
    : QUndoCommand(text), db_(db), delta_(std::move(delta)), applied_(std::move(applied)) {}

void RowChangeCommand::undo() {
    QString error;
    const bool ok = applyDelta(db_, delta_, true, &error);
    // The callback receives the outcome and the database error text.
    if (applied_) applied_(ok, error);
}

void RowChangeCommand::redo() {
    // While done_ is set, one redo only clears it and writes nothing, because QUndoStack::push
    // calls redo for a change that has already run.
    if (done_) {
        done_ = false;
        return;
    }
    QString error;
    const bool ok = applyDelta(db_, delta_, false, &error);
    if (applied_) applied_(ok, error);
}

bool ChangeRecorder::record(const QString& text, const std::vector<RowScope>& scopes,
                            const std::function<bool()>& change) {
    // Without an undo stack the change runs and nothing is recorded.
    if (!stack_) return change();
    RowImage before;
    const bool captured = captureRows(db_, scopes, &before);
    const bool result = change();
    RowImage after;
    // If either capture fails, the change's result is still returned but no undo step is made.
    if (!captured || !captureRows(db_, scopes, &after)) return result;
    RowDelta delta = diffRows(before, after);
    // An empty delta pushes nothing, so a change that altered no row adds no undo step.
    if (!delta.empty()) stack_->push(new RowChangeCommand(db_, text, std::move(delta), applied_));
    return result;
}

}  // namespace design
