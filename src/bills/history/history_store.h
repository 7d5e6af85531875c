#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <functional>
#include <optional>

#include "bills/history/history_kind.h"

namespace platform {
class MessageSink;
}

namespace bills::history {

// The writes of a history window on its table: void, clear, a cell edit,
// the express slip's late numbers and remarks, the export invoice's
// pre-entered numbers. Table and column names come from HistoryKind or
// are checked against the table's own columns; values are bound.
class HistoryStore {
public:
    HistoryStore(QSqlDatabase db, const HistoryKind& kind) : db_(db), kind_(kind) {}

    QStringList columns() const;

    // Sets 票据状态 to "作废" for the rows with these 流水号. Rows changed,
    // -1 with the reason.
    int voidRows(const QVariantList& keys, QString* error = nullptr) const;
    // Deletes every row of the table. Rows deleted, -1 with the reason.
    int clearAll(QString* error = nullptr) const;
    // Writes value into column of the row with that 流水号; the column must
    // be one of the table's (not 流水号). false with the reason.
    bool updateCell(const QVariant& key, const QString& column, const QVariant& value,
                    QString* error = nullptr) const;

    // Pre-entry of consecutive bill numbers (export invoices).
    struct PreEntry {
        QString from;  // whole numbers, as typed
        QString to;
        QString code;  // 发票代码
        int digits = 8;
        QString templateName;
    };
    // Checks the request, then inserts one "未用" row per number not yet
    // stored with that code. Messages go to sink; status(text) shows the
    // number being entered ("" at the end). Rows inserted, -1 when the
    // request was refused or the loop could not run.
    int preEnterNumbers(const PreEntry& request, platform::MessageSink& sink,
                        const std::function<void(const QString&)>& status = {}) const;

private:
    mutable QSqlDatabase db_;  // a handle; transactions are not const in Qt
    const HistoryKind& kind_;
};

// The full name of the contact whose 助记码 starts with code and is the
// shortest such code; nothing when none. error is set when the query failed.
std::optional<QString> nameByCodePrefix(QSqlDatabase db, const QString& code, QString* error = nullptr);

// The vendor site's tracking page for one express slip: site + "/help/kddsearch"
// with typekey and kddno in the query, then the product parameters every
// vendor address carries ("pname=…&ptype=…&ver=…"); invalid when there is no site.
QUrl trackingUrl(const QString& site, const QString& templateName, const QString& slipNumber,
                 const QString& productParams = QString());

// The number n written with at least `digits` digits, zeros in front.
QString padNumber(quint64 n, int digits);

}  // namespace bills::history
