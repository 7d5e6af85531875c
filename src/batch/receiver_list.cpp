/*
 * Reads and writes the batch print list table through one database connection. The constructor
 * adds the entry-time and printed columns when they are missing. Writes that take a column name
 * check it against the cached column list before any SQL is built, so only names the table has are
 * spliced into statements. Values travel as bound parameters; numeric ID lists are the exception
 * and are joined into IN clauses. A failing call leaves its message in error_ for lastError().
 */
#include "batch/receiver_list.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include "store/schema.h"
#include "store/sql.h"

namespace batch {

namespace {

const QString kTable = QStringLiteral("ReceiverList");

// Column names go through store::quoteIdentifier before they are spliced into SQL text.
QString q(const QString& name) { return store::quoteIdentifier(name); }

// One "?" per value, joined with commas: 3 gives "?,?,?" and 0 gives an empty text.
QString placeholders(qsizetype n) {
    QStringList p;
    for (qsizetype i = 0; i < n; ++i) p << QStringLiteral("?");
    return p.join(u',');
}

}  // namespace

ReceiverList::ReceiverList(QSqlDatabase db) : db_(db) { ok_ = ensureColumns(db_, &error_); }

// An empty column list is taken to mean the table is absent, and nothing is created then. Each
// missing column gets its own ALTER TABLE, so a table that already has one of them only receives
// the other.
bool ReceiverList::ensureColumns(QSqlDatabase db, QString* error) {
    const QStringList have = store::tableColumns(db, kTable);
    if (have.isEmpty()) {
        if (error) *error = QStringLiteral("没有收件人列表（ReceiverList）");
        return false;
    }
    // The printed column defaults to 0, so an INSERT that leaves it out stores 0.
    const std::pair<QString, QString> wanted[] = {{kEntryTimeColumn, QStringLiteral("TEXT")},
                                                  {kPrintedColumn, QStringLiteral("INTEGER DEFAULT 0")}};
    for (const auto& [name, type] : wanted) {
        if (have.contains(name, Qt::CaseInsensitive)) continue;
        QSqlQuery a(db);
        if (!a.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(kTable, q(name), type))) {
            // Another connection may have added it meanwhile.
            if (store::tableColumns(db, kTable).contains(name, Qt::CaseInsensitive)) continue;
            if (error) *error = a.lastError().text();
            return false;
        }
    }
    return true;
}

QStringList ReceiverList::columns() const {
    // The list is read once and kept. An empty result is read again on the next call; a non-empty
    // one is never refreshed for this object.
    if (columns_.isEmpty()) columns_ = store::tableColumns(db_, kTable);
    return columns_;
}

// The test ignores case, as SQLite does for column names; an empty name is never a column.
bool ReceiverList::isColumn(const QString& name) const {
    return !name.isEmpty() && columns().contains(name, Qt::CaseInsensitive);
}

// Setting an invalid QDateTime through setEntryTime goes back to the live clock.
QDateTime ReceiverList::stamp() const {
    return entryTime_.isValid() ? entryTime_ : QDateTime::currentDateTime();
}

qint64 ReceiverList::addReceiverAndGoods(const contacts::TPersonKDD& p) {
    if (p.Contactor.isEmpty() && p.Name.isEmpty() && p.Address.isEmpty()) return 0;
    // Every pair must name a column of the table, so a table lacking for example 目的站 or 内件说明 makes
    // the whole call return -1 with nothing stored. 批打分组 is set to an empty text, which puts the
    // row in the main list; that list takes rows whose group is blank or null.
    return addRow({{QStringLiteral("全称"), p.Name},
                   {QStringLiteral("省"), p.Province},
                   {QStringLiteral("市"), p.City},
                   {QStringLiteral("地址"), p.Address},
                   {QStringLiteral("镇区"), p.Town},
                   {QStringLiteral("电话"), p.Phone},
                   {QStringLiteral("联系人"), p.Contactor},
                   {QStringLiteral("邮编"), p.Zipcode},
                   {QStringLiteral("手机"), p.Handset},
                   {QStringLiteral("国家"), p.Country},
                   {QStringLiteral("内件说明"), p.Goods},
                   {QStringLiteral("备注"), p.Remark},
                   {QStringLiteral("目的站"), p.DestSite},
                   {QStringLiteral("批打分组"), QString()}});
}

qint64 ReceiverList::addRow(const QList<QPair<QString, QString>>& values) {
    QStringList names;
    QVariantList binds;
    for (const auto& [column, value] : values) {
        // Any refused name stops the call before SQL is built, so a row is stored whole or not at
        // all.
        if (!isColumn(column) || column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            column == kEntryTimeColumn || column == kPrintedColumn) {
            error_ = QStringLiteral("收件人列表没有可写的列：") + column;
            return -1;
        }
        names << q(column);
        // A null value is stored as an empty text, not as a null one.
        binds << (value.isNull() ? QStringLiteral("") : value);
    }
    // The two own columns are always appended last, with their values in the same order, so names,
    // binds and placeholders stay index-aligned.
    names << q(kEntryTimeColumn) << q(kPrintedColumn);
    // The time is stored as text in kEntryTimeFormat. That layout has fixed width with the largest
    // unit first, which is what lets listQuery compare entry times as strings.
    binds << stamp().toString(kEntryTimeFormat) << 0;
    QSqlQuery ins(db_);
    if (!store::runBound(ins, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(kTable, names.join(u','), placeholders(names.size())),
                         binds)) {
        error_ = ins.lastError().text();
        return -1;
    }
    return ins.lastInsertId().toLongLong();
}

// Conditions are joined with AND, and each "?" has its bind appended in the same order.
QString ReceiverList::listQuery(const ListFilter& f, QVariantList* binds) const {
    QStringList where;
    const QString group = f.group.trimmed();
    // There are three cases. kAllGroups adds no condition. A named group must match exactly; only
    // the filter's name is trimmed, not the stored one. An empty group takes rows whose group is
    // blank after TRIM or is NULL.
    if (group == kAllGroups) {
    } else if (!group.isEmpty()) {
        where << q(QStringLiteral("批打分组")) + QStringLiteral(" = ?");
        binds->append(group);
    } else {
        where << QStringLiteral("(TRIM(%1) = '' OR %1 IS NULL)").arg(q(QStringLiteral("批打分组")));
    }
    const QString key = f.key.trimmed();
    if (!key.isEmpty()) {
        // Each usable key column adds one condition and one bind of the same key. With key 张 and
        // columns 全称 and 联系人 the clause becomes (instr(全称, ?) > 0 OR instr(联系人, ?) > 0), with 张
        // bound twice. When none of the listed columns exists the clause is 0, so a non-blank key
        // lists nothing.
        QStringList any;
        for (const QString& c : f.keyColumns) {
            if (!isColumn(c)) continue;
            // instr is a case-sensitive substring test in SQLite; keyEquals switches to equality
            // of the whole value.
            any << (f.keyEquals ? q(c) + QStringLiteral(" = ?") : QStringLiteral("instr(%1, ?) > 0").arg(q(c)));
            binds->append(key);
        }
        where << (any.isEmpty() ? QStringLiteral("0") : QStringLiteral("(") + any.join(QStringLiteral(" OR ")) + u')');
    }
    // Both ends are formatted like the stored times, so BETWEEN compares texts that sort like the
    // times they hold, with both ends included.
    if (!f.anyDate) {
        where << q(kEntryTimeColumn) + QStringLiteral(" BETWEEN ? AND ?");
        binds->append(f.from.toString(kEntryTimeFormat));
        binds->append(f.to.toString(kEntryTimeFormat));
    }
    // COALESCE makes a NULL printed state count as 0, that is, unprinted.
    if (f.printed == ListFilter::Printed::Unprinted)
        where << QStringLiteral("COALESCE(%1, 0) = 0").arg(q(kPrintedColumn));
    else if (f.printed == ListFilter::Printed::Printed)
        where << QStringLiteral("COALESCE(%1, 0) <> 0").arg(q(kPrintedColumn));
    QString sql = QStringLiteral("SELECT * FROM ") + kTable;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    sql += f.descending ? QStringLiteral(" ORDER BY ID DESC") : QStringLiteral(" ORDER BY ID");
    return sql;
}

QList<qint64> ReceiverList::listIds(const ListFilter& f) const {
    QVariantList binds;
    QString sql = listQuery(f, &binds);
    // Only the select list changes; the WHERE text and its binds stay the same, so listIds lists
    // exactly the rows of listQuery, in the same order.
    sql.replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT ID"));
    QList<qint64> ids;
    QSqlQuery s(db_);
    s.setForwardOnly(true);
    if (!store::runBound(s, sql, binds)) {
        error_ = s.lastError().text();
        // On failure the empty list comes back and lastError() tells why.
        return ids;
    }
    while (s.next()) ids << s.value(0).toLongLong();
    return ids;
}

QHash<QString, QString> ReceiverList::row(qint64 id) const {
    QHash<QString, QString> out;
    QSqlQuery s(db_);
    if (!store::runBound(s, QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(kTable), {id}) || !s.next())
        return out;
    const QSqlRecord r = s.record();
    // Keys are the field names as the record gives them. SQL NULL becomes a null QString, and a
    // missing ID gives an empty hash.
    for (int i = 0; i < r.count(); ++i) out.insert(r.fieldName(i), r.isNull(i) ? QString() : r.value(i).toString());
    return out;
}

bool ReceiverList::updateCell(qint64 id, const QString& column, const QString& value) {
    // Unlike addRow, this method lets the entry-time and printed columns be edited; only ID is
    // refused.
    if (!isColumn(column) || column.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
        error_ = QStringLiteral("收件人列表没有可写的列：") + column;
        return false;
    }
    QSqlQuery u(db_);
    // An ID that does not exist still counts as success, with no row changed.
    if (!store::runBound(u, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(kTable, q(column)), {value, id})) {
        error_ = u.lastError().text();
        return false;
    }
    return true;
}

namespace {
// Example: {3, 7, 9} gives "3,7,9". qint64 values format as digits with an optional minus sign
// only.
QString idList(const QList<qint64>& ids) {
    QStringList s;
    for (qint64 id : ids) s << QString::number(id);
    return s.join(u',');
}
}  // namespace

bool ReceiverList::markPrinted(const QList<qint64>& ids) {
    // An empty list would produce "IN ()", so the method returns success early without touching
    // the database.
    if (ids.isEmpty()) return true;
    QSqlQuery u(db_);
    // IDs are numbers of our own, never text from outside.
    if (!u.exec(QStringLiteral("UPDATE %1 SET %2 = 1 WHERE ID IN (%3)").arg(kTable, q(kPrintedColumn), idList(ids)))) {
        error_ = u.lastError().text();
        return false;
    }
    return true;
}

bool ReceiverList::deleteRows(const QList<qint64>& ids) {
    if (ids.isEmpty()) return true;
    QSqlQuery d(db_);
    if (!d.exec(QStringLiteral("DELETE FROM %1 WHERE ID IN (%2)").arg(kTable, idList(ids)))) {
        error_ = d.lastError().text();
        return false;
    }
    return true;
}

// Returns 0 for an empty list without touching the database.
int ReceiverList::moveToGroup(const QList<qint64>& ids, const QString& group) {
    if (ids.isEmpty()) return 0;
    QSqlQuery u(db_);
    if (!store::runBound(u, QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID IN (%3)")
                                .arg(kTable, q(QStringLiteral("批打分组")), idList(ids)),
                         {group.trimmed()})) {
        error_ = u.lastError().text();
        return -1;
    }
    // Counts only rows whose ID exists; IDs missing from the table add nothing.
    return u.numRowsAffected();
}

bool ReceiverList::clearAll() {
    QSqlQuery d(db_);
    if (!d.exec(QStringLiteral("DELETE FROM ") + kTable)) {
        error_ = d.lastError().text();
        return false;
    }
    // The numbering starts again at 1 (only AUTOINCREMENT keys keep a sequence).
    QSqlQuery s(db_);
    // The sequence table is looked for first: it exists only once some table uses AUTOINCREMENT.
    // Deleting the ReceiverList entry resets that counter.
    if (store::tableColumns(db_, QStringLiteral("sqlite_sequence")).size() > 0)
        s.exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'ReceiverList'"));
    return true;
}

// ID is refused, as in updateCell; the own columns may be targets.
int ReceiverList::fillColumn(const QString& target, const QStringList& parts) {
    if (!isColumn(target) || target.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
        error_ = QStringLiteral("收件人列表没有可写的列：") + target;
        return -1;
    }
    QStringList terms;
    QVariantList binds;
    for (const QString& part : parts) {
        // Every "@" is removed wherever it stands, so "@市" and "市@" both name 市.
        if (part.contains(u'@')) {
            QString col = part;
            col.remove(u'@');
            col = col.trimmed();
            if (!isColumn(col)) {
                error_ = QStringLiteral("收件人列表没有列：") + col;
                return -1;
            }
            // A null column joins as empty text instead of nulling the whole target.
            terms << QStringLiteral("COALESCE(%1, '')").arg(q(col));
        } else if (!part.isEmpty()) {
            // Literal parts are bound, never spliced into the SQL; empty literal parts add
            // nothing.
            terms << QStringLiteral("?");
            binds << part;
        }
    }
    // With parts {"@省", "-", "@市"} the target becomes COALESCE(省,'') || ? || COALESCE(市,''), with
    // "-" bound. A row with 省 广东 and 市 广州 then gets 广东-广州. When no part adds a term, the target
    // becomes ''.
    const QString expr = terms.isEmpty() ? QStringLiteral("''") : terms.join(QStringLiteral(" || "));
    QSqlQuery u(db_);
    // The statement has no WHERE clause, so every row of the table is rewritten, whatever group or
    // filter the window shows.
    if (!store::runBound(u, QStringLiteral("UPDATE %1 SET %2 = %3").arg(kTable, q(target), expr), binds)) {
        error_ = u.lastError().text();
        return -1;
    }
    return u.numRowsAffected();
}

}  // namespace batch
