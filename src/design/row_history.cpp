#include "design/row_history.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUndoStack>
#include <set>

#include "store/schema.h"
#include "store/sql.h"

namespace design {

namespace {

bool same(const RowImage& a, const RowImage& b) {
    if (a.tables.size() != b.tables.size()) return false;
    for (size_t i = 0; i < a.tables.size(); ++i)
        if (a.tables[i].rows != b.tables[i].rows) return false;
    return true;
}

bool writeRow(QSqlDatabase db, const QString& table, const QString& key, qint64 id,
              const QVariantMap& row, bool exists, QString* error) {
    QSqlQuery q(db);
    QStringList cols;
    QVariantList values;
    QString sql;
    if (exists) {
        for (auto it = row.begin(); it != row.end(); ++it) {
            if (it.key() == key) continue;
            cols << store::quoteIdentifier(it.key()) + QStringLiteral(" = ?");
            values << it.value();
        }
        values << id;
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                  .arg(store::quoteIdentifier(table), cols.join(QStringLiteral(", ")),
                       store::quoteIdentifier(key));
    } else {
        QStringList marks;
        for (auto it = row.begin(); it != row.end(); ++it) {
            cols << store::quoteIdentifier(it.key());
            marks << QStringLiteral("?");
            values << it.value();
        }
        sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                  .arg(store::quoteIdentifier(table), cols.join(QStringLiteral(", ")),
                       marks.join(QStringLiteral(", ")));
    }
    if (!store::runBound(q, sql, values)) {
        if (error) *error = q.lastError().text();
        return false;
    }
    return true;
}

}  // namespace

bool captureRows(QSqlDatabase db, const std::vector<RowScope>& scopes, RowImage* out, QString* error) {
    out->tables.clear();
    for (const RowScope& s : scopes) {
        RowImage::Table t{s.table, s.key, {}};
        QSqlQuery q(db);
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
            t.rows[r.value(s.key).toLongLong()] = row;
        }
        out->tables.push_back(std::move(t));
    }
    return true;
}

bool restoreRows(QSqlDatabase db, const RowImage& from, const RowImage& to, QString* error) {
    if (!db.transaction()) {
        if (error) *error = db.lastError().text();
        return false;
    }
    auto fail = [&](const QString& why) {
        db.rollback();
        if (error) *error = why;
        return false;
    };
    for (size_t i = 0; i < to.tables.size(); ++i) {
        const auto& target = to.tables[i];
        const auto* now = i < from.tables.size() ? &from.tables[i] : nullptr;
        if (now) {
            for (const auto& [id, row] : now->rows) {
                (void)row;
                if (target.rows.count(id)) continue;
                QSqlQuery q(db);
                if (!store::runBound(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                            .arg(store::quoteIdentifier(target.table),
                                                 store::quoteIdentifier(target.key)),
                                     {id}))
                    return fail(q.lastError().text());
            }
        }
        for (const auto& [id, row] : target.rows) {
            if (now && now->rows.count(id) && now->rows.at(id) == row) continue;
            // The row may have been deleted by someone else since: look.
            QSqlQuery q(db);
            if (!store::runBound(q, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?")
                                        .arg(store::quoteIdentifier(target.table),
                                             store::quoteIdentifier(target.key)),
                                 {id}))
                return fail(q.lastError().text());
            const bool exists = q.next();
            q.finish();
            QString why;
            if (!writeRow(db, target.table, target.key, id, row, exists, &why)) return fail(why);
        }
    }
    if (!db.commit()) return fail(db.lastError().text());
    return true;
}

RowChangeCommand::RowChangeCommand(QSqlDatabase db, const QString& text, RowImage before,
                                   RowImage after, std::function<void(bool, const QString&)> applied)
    : QUndoCommand(text), db_(db), before_(std::move(before)), after_(std::move(after)),
      applied_(std::move(applied)) {}

void RowChangeCommand::undo() {
    QString error;
    const bool ok = restoreRows(db_, after_, before_, &error);
    if (applied_) applied_(ok, error);
}

void RowChangeCommand::redo() {
    if (done_) {
        done_ = false;
        return;
    }
    QString error;
    const bool ok = restoreRows(db_, before_, after_, &error);
    if (applied_) applied_(ok, error);
}

bool ChangeRecorder::record(const QString& text, const std::vector<RowScope>& scopes,
                            const std::function<bool()>& change) {
    if (!stack_) return change();
    RowImage before;
    const bool captured = captureRows(db_, scopes, &before);
    const bool result = change();
    RowImage after;
    if (captured && captureRows(db_, scopes, &after) && !same(before, after))
        stack_->push(new RowChangeCommand(db_, text, std::move(before), std::move(after), applied_));
    return result;
}

}  // namespace design
