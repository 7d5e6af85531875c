#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "bills/bill_kind.h"

namespace store {
class Database;
}

namespace bills {

// Column name → value of one saved bill.
using BillRow = QHash<QString, QString>;

// Reads and writes the rows of a bill kind's history table. Column names
// are checked against the table's own columns (a column the database lacks
// is skipped, as old databases lack some); every value is bound.
class BillHistory {
public:
    BillHistory(store::Database& db, const BillKindInfo& kind);

    // The row with that 流水号; nothing when there is none. error is set when
    // the query failed.
    std::optional<BillRow> loadRow(int billId, QString* error = nullptr) const;

    enum class Outcome { Inserted, Updated, Void, Failed };
    struct SaveResult {
        Outcome outcome = Outcome::Failed;
        int billId = -1;
        QString error;
    };
    // Updates the row with 流水号 billId, or inserts a new one when there is
    // none; a row whose 票据状态 is "作废" is left alone (Outcome::Void).
    // The write is one transaction: a failure leaves the table as it was.
    SaveResult saveRow(int billId, const BillRow& columns) const;

    QStringList columns() const;

private:
    store::Database& db_;
    const BillKindInfo& kind_;
};

}  // namespace bills
