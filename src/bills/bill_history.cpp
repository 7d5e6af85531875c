/*
 * Loads and saves one bill row in a bill kind's history table, keyed by 流水号. Saving first maps the
 * given names onto the table's real columns. Then, inside one database transaction, it looks the
 * id up, stops at voided bills, and either updates the matched columns or inserts a row and
 * reports its new id. Identifiers are quoted and values are bound as parameters.
 */
#include "bills/bill_history.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "store/database.h"
#include "store/schema.h"

namespace bills {

namespace {
const QString kKey = QStringLiteral("流水号");
const QString kStatus = QStringLiteral("票据状态");
const QString kVoid = QStringLiteral("作废");
}  // namespace

// Both db and kind are held by reference and must outlive this object.
BillHistory::BillHistory(store::Database& db, const BillKindInfo& kind) : db_(db), kind_(kind) {}

QStringList BillHistory::columns() const { return store::tableColumns(db_.db(), kind_.historyTable); }

std::optional<BillRow> BillHistory::loadRow(int billId, QString* error) const {
    QSqlQuery q(db_.db());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?")
                       .arg(store::quoteIdentifier(kind_.historyTable), store::quoteIdentifier(kKey)))) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    q.addBindValue(billId);
    if (!q.exec()) {
        if (error) *error = q.lastError().text();
        return std::nullopt;
    }
    // A missing row returns nothing without setting error, so an empty error tells absence apart
    // from failure.
    if (!q.next()) return std::nullopt;
    BillRow row;
    const QSqlRecord rec = q.record();
    // Every column comes back as text under the field name the query reports.
    for (int i = 0; i < rec.count(); ++i) row.insert(rec.fieldName(i), q.value(i).toString());
    return row;
}

BillHistory::SaveResult BillHistory::saveRow(int billId, const BillRow& values) const {
    SaveResult result;
    const QStringList have = columns();
    // An empty column list is taken as a missing table; the outcome stays Failed.
    if (have.isEmpty()) {
        result.error = QStringLiteral("没有找到数据表 %1").arg(kind_.historyTable);
        return result;
    }
    // Only the table's own columns, with the table's spelling.
    QStringList names;
    QVariantList binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        // The key is never written: it only selects the row, and after an insert the new id is
        // read from lastInsertId.
        if (it.key().compare(kKey, Qt::CaseInsensitive) == 0) continue;
        for (const QString& c : have) {
            // Names match without regard to case but are written with the table's spelling. Names
            // with no matching column are dropped, and names and binds grow together so the
            // placeholders line up.
            if (c.compare(it.key(), Qt::CaseInsensitive) == 0) {
                names << c;
                binds << it.value();
                break;
            }
        }
    }
    QString err;
    const bool ok = db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            bool exists = false;
            // An id of 0 or less skips the lookup and always inserts.
            if (billId > 0) {
                q.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                              .arg(kind_.hasStatus ? store::quoteIdentifier(kStatus) : QStringLiteral("1"),
                                   store::quoteIdentifier(kind_.historyTable),
                                   store::quoteIdentifier(kKey)));
                q.addBindValue(billId);
                if (!q.exec()) {
                    err = q.lastError().text();
                    return false;
                }
                if (q.next()) {
                    exists = true;
                    if (kind_.hasStatus && q.value(0).toString() == kVoid) {
                        result.outcome = Outcome::Void;
                        // Returning false ends the transaction as failed but keeps Outcome::Void,
                        // which the check after the transaction preserves.
                        return false;
                    }
                }
                // finish releases the SELECT before q is prepared again for the write.
                q.finish();
            }
            if (exists) {
                // An existing row with no matching columns counts as Updated with no statement
                // run.
                if (!names.isEmpty()) {
                    QStringList sets;
                    for (const QString& n : names) sets << store::quoteIdentifier(n) + QStringLiteral(" = ?");
                    q.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                  .arg(store::quoteIdentifier(kind_.historyTable),
                                       sets.join(QStringLiteral(", ")), store::quoteIdentifier(kKey)));
                    for (const QVariant& v : binds) q.addBindValue(v);
                    q.addBindValue(billId);
                    if (!q.exec()) {
                        err = q.lastError().text();
                        return false;
                    }
                }
                result.outcome = Outcome::Updated;
                result.billId = billId;
                return true;
            }
            QStringList quoted, marks;
            for (const QString& n : names) {
                quoted << store::quoteIdentifier(n);
                marks << QStringLiteral("?");
            }
            // With no columns to write, DEFAULT VALUES still creates a row, so an id can be
            // returned.
            if (names.isEmpty())
                q.prepare(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(store::quoteIdentifier(kind_.historyTable)));
            else
                q.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(store::quoteIdentifier(kind_.historyTable), quoted.join(u','), marks.join(u',')));
            for (const QVariant& v : binds) q.addBindValue(v);
            if (!q.exec()) {
                err = q.lastError().text();
                return false;
            }
            result.outcome = Outcome::Inserted;
            result.billId = q.lastInsertId().toInt();
            return true;
        },
        &err);
    // Any other failure, including one the transaction reports itself, becomes Failed with the
    // collected error text.
    if (!ok && result.outcome != Outcome::Void) {
        result.outcome = Outcome::Failed;
        result.error = err;
    }
    return result;
}

}  // namespace bills
