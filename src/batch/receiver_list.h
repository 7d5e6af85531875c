#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include "contacts/person.h"

// The receivers of the batch print list (table ReceiverList): adding rows,
// the list query with its filters, in-place edits, column fills, deletes and
// the printed state. Shared by the batch window, the spreadsheet import, the
// order-text recogniser and the command line.
namespace batch {

// Columns this program adds to ReceiverList (also to databases of older
// releases, on first use): when the row was entered ("yyyy-MM-dd HH:mm:ss",
// local time) and whether a print run printed it (0 or 1).
inline const QString kEntryTimeColumn = QStringLiteral("录入时间");
inline const QString kPrintedColumn = QStringLiteral("已打印");
inline const QString kEntryTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The group name that lists every row whatever its group.
inline const QString kAllGroups = QStringLiteral("全部列表");
// The group of rows put aside for a print of their own (the tab 【临时打印】).
inline const QString kTempGroup = QStringLiteral("临时打印");

struct ListFilter {
    enum class Printed { Any, Unprinted, Printed };
    QString group;          // empty: rows without a group; kAllGroups: every row
    QStringList keyColumns; // searched for key (OR); ignored when key is blank
    QString key;
    bool keyEquals = false; // "等于" instead of "包含"
    bool descending = false;
    bool anyDate = true;    // "不限日期时间"
    QDateTime from, to;     // entry time range, both ends included, when !anyDate
    Printed printed = Printed::Any;
};

class ReceiverList {
public:
    // Adds the entry-time and printed columns to the table when it lacks
    // them; ok() tells whether that worked.
    explicit ReceiverList(QSqlDatabase db);

    bool ok() const { return ok_; }
    QString lastError() const { return error_; }
    QSqlDatabase db() const { return db_; }

    // Adds the two columns of this program when missing.
    static bool ensureColumns(QSqlDatabase db, QString* error = nullptr);

    // The table's columns as the database has them (ID first).
    QStringList columns() const;

    // One receiver from a contact (Name → 全称, Contactor → 联系人, Goods →
    // 内件说明, DestSite → 目的站 …), entered now and not printed. Returns
    // the new ID, 0 when the record has no contact, name and address (nothing
    // added), -1 on failure (lastError()).
    qint64 addReceiverAndGoods(const contacts::TPersonKDD& p);
    // One receiver from column → value pairs (an import row). Names that are
    // not columns of the table, ID and the two own columns are refused with
    // -1; blank values are stored as empty texts. Returns the new ID.
    // Callers adding many rows wrap the calls in one transaction.
    qint64 addRow(const QList<QPair<QString, QString>>& values);

    // The clock used for new rows (tests set it; invalid: now).
    void setEntryTime(const QDateTime& when) { entryTime_ = when; }

    // The SELECT of the list (every column) for a filter; values to bind in
    // order go to binds. Key columns that are not columns of the table are
    // left out.
    QString listQuery(const ListFilter& f, QVariantList* binds) const;
    // The IDs the filter lists, in list order.
    QList<qint64> listIds(const ListFilter& f) const;
    // A row as column → text (null: empty); empty when there is no such row.
    QHash<QString, QString> row(qint64 id) const;

    bool updateCell(qint64 id, const QString& column, const QString& value);
    bool markPrinted(const QList<qint64>& ids);
    bool deleteRows(const QList<qint64>& ids);
    // Puts the rows into a group (empty: back into the main list). Returns
    // the number of rows moved, -1 on failure.
    int moveToGroup(const QList<qint64>& ids, const QString& group);
    // Deletes every row and starts the numbering again at 1.
    bool clearAll();

    // "批量填充列": every row's target becomes part1 + part2 + part3. A part
    // holding "@" names a column (every "@" removed; it must be a column of
    // the table), any other part is literal text; a null column counts as
    // empty. Returns the number of rows changed, -1 on failure or when a
    // named column does not exist.
    int fillColumn(const QString& target, const QStringList& parts);

private:
    bool isColumn(const QString& name) const;
    QDateTime stamp() const;

    QSqlDatabase db_;
    bool ok_ = false;
    mutable QString error_;
    QDateTime entryTime_;
    mutable QStringList columns_;
};

}  // namespace batch
