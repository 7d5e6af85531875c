/*
 * Writes to a history kind's table: voids rows by key in one transaction, empties the table,
 * updates a single cell, and pre-enters a run of unused numbered bills. Two free helpers look up a
 * contact's full name by mnemonic prefix and build a parcel-tracking URL. All SQL goes through
 * exec, which prepares the statement, binds values in order and passes back the driver's error.
 * Table and column names are quoted into the text, while values are always bound. Failures return
 * -1, false or nothing, with the reason passed back or shown through the message sink.
 */
#include "bills/history/history_store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUrlQuery>

#include "contacts/grid_sql.h"
#include "platform/message_sink.h"
#include "printing/amount_words.h"
#include "store/schema.h"

namespace bills::history {

namespace {

QString q(const QString& identifier) { return store::quoteIdentifier(identifier); }

const QString kInvoiceCode = QStringLiteral("发票代码");
const QString kOldInvoiceNumber = QStringLiteral("发票编号");
constexpr int kMaxPreEntry = 100;
constexpr int kShownSkips = 4;

// error may be null and is left untouched on success.
bool exec(QSqlQuery& query, const QString& sql, const QVariantList& binds, QString* error) {
    bool ok = query.prepare(sql);
    if (ok) {
        for (const QVariant& v : binds) query.addBindValue(v);
        ok = query.exec();
    }
    if (!ok && error) *error = query.lastError().text();
    return ok;
}

}  // namespace

QStringList HistoryStore::columns() const { return store::tableColumns(db_, kind_.table); }

int HistoryStore::voidRows(const QVariantList& keys, QString* error) const {
    // No keys returns 0 without opening a transaction. Any failure rolls back every chunk already
    // written and returns -1.
    if (keys.isEmpty()) return 0;
    if (!db_.transaction()) {
        if (error) *error = db_.lastError().text();
        return -1;
    }
    int changed = 0;
    // Chunks keep far below SQLite's limit on bound values.
    for (qsizetype at = 0; at < keys.size(); at += 500) {
        // 500 keys plus the status value make 501 binds per statement.
        const QVariantList part = keys.mid(at, 500);
        QSqlQuery query(db_);
        if (!exec(query,
                  QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 IN (%4)")
                      .arg(q(kind_.table), q(kStatusColumn), q(kKeyColumn),
                           QStringList(part.size(), QStringLiteral("?")).join(u',')),
                  QVariantList{kStatusVoid} + part, error)) {
            db_.rollback();
            return -1;
        }
        // Counts only rows actually changed, so keys that match no row make the result smaller
        // than keys.size().
        changed += query.numRowsAffected();
    }
    if (!db_.commit()) {
        if (error) *error = db_.lastError().text();
        // Rolls back after a failed commit so the transaction does not stay open.
        db_.rollback();
        return -1;
    }
    return changed;
}

int HistoryStore::clearAll(QString* error) const {
    QSqlQuery query(db_);
    // Deletes every row with no condition and returns how many went.
    if (!exec(query, QStringLiteral("DELETE FROM %1").arg(q(kind_.table)), {}, error)) return -1;
    return query.numRowsAffected();
}

bool HistoryStore::updateCell(const QVariant& key, const QString& column, const QVariant& value,
                              QString* error) const {
    QString name;
    // Matches case-insensitively and keeps the table's spelling of the name. The key column is
    // refused so that a row's identity cannot change.
    for (const QString& c : columns())
        if (c.compare(column, Qt::CaseInsensitive) == 0) name = c;
    if (name.isEmpty() || name == kKeyColumn) {
        if (error) *error = QStringLiteral("没有这一列：") + column;
        return false;
    }
    QSqlQuery query(db_);
    return exec(query, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(q(kind_.table), q(name), q(kKeyColumn)),
                {value, key}, error);
}

// Pads on the left with zeros to the given width, for example (42, 6) gives "000042"; longer
// numbers are not cut.
QString padNumber(quint64 n, int digits) { return QStringLiteral("%1").arg(n, digits, 10, QChar(u'0')); }

int HistoryStore::preEnterNumbers(const PreEntry& r, platform::MessageSink& sink,
                                  const std::function<void(const QString&)>& status) const {
    const QString caption = QStringLiteral("提示");
    const QString fromText = r.from.trimmed();
    const QString toText = r.to.trimmed();
    bool okFrom = false, okTo = false;
    // Non-integer text leaves the ok flag false, as does an overflow in toULongLong, so both cases
    // share one message.
    const quint64 from = printing::isIntegerText(fromText) ? fromText.toULongLong(&okFrom) : 0;
    const quint64 to = printing::isIntegerText(toText) ? toText.toULongLong(&okTo) : 0;
    if (!okFrom || !okTo) {
        sink.inform(QStringLiteral("请输入合法的编号范围，只能是数字！"), caption);
        return -1;
    }
    // Tested only when to >= from, so the subtraction cannot wrap. The range is inclusive: 1..100
    // (a difference of 99) passes, while 1..101 is refused.
    if (to >= from && to - from >= quint64(kMaxPreEntry)) {
        sink.inform(QStringLiteral("一次不能导入超过100张！"), caption);
        return -1;
    }
    if (r.templateName.trimmed().isEmpty()) {
        sink.inform(QStringLiteral("模板种类不能为空！"), caption);
        return -1;
    }
    // Twenty digits are enough for any quint64, so the upper bound cannot turn a valid number
    // away.
    const int digits = std::clamp(r.digits, 4, 20);
    // A number with more digits than the bill has boxes is refused rather
    // than cut to its last digits (which would enter a different bill).
    if (to < from || QString::number(to).size() > digits) {
        sink.inform(QStringLiteral("编号范围输入错误！"), caption);
        return -1;
    }

    const QStringList have = columns();
    // The required columns are checked before anything is written.
    if (!have.contains(kInvoiceCode) || !have.contains(kind_.numberColumn) || !have.contains(kStatusColumn)) {
        sink.error(QStringLiteral("登记错误,Error=") + QStringLiteral("数据表缺少发票代码或编号列"),
                   QStringLiteral("失败"));
        return -1;
    }
    // Rows entered by older releases carry the number in 发票编号 only.
    QString sameNumber = q(kind_.numberColumn) + QStringLiteral(" = ?");
    // When the old column exists and differs from the number column, each check binds the number
    // twice.
    const bool oldColumn = have.contains(kOldInvoiceNumber) && kOldInvoiceNumber != kind_.numberColumn;
    if (oldColumn) sameNumber = u'(' + sameNumber + QStringLiteral(" OR ") + q(kOldInvoiceNumber) + QStringLiteral(" = ?)");
    // IFNULL lets rows with a NULL code match an empty code.
    const QString existsSql = QStringLiteral("SELECT 1 FROM %1 WHERE IFNULL(%2, '') = ? AND %3 LIMIT 1")
                                  .arg(q(kind_.table), q(kInvoiceCode), sameNumber);
    const QString insertSql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                                  .arg(q(kind_.table), q(kTemplateColumn), q(kInvoiceCode), q(kind_.numberColumn),
                                       q(kStatusColumn));
    const QString code = r.code.trimmed();
    int inserted = 0;
    int skipped = 0;
    // The loop breaks after n == to instead of testing n <= to, so a "to" equal to the largest
    // quint64 cannot make n wrap.
    for (quint64 n = from;; ++n) {
        const QString number = padNumber(n, digits);
        if (status) status(QStringLiteral("登记编号为：") + number + QStringLiteral("的票据!"));
        QSqlQuery query(db_);
        QString why;
        QVariantList binds{code, number};
        if (oldColumn) binds << number;
        if (!exec(query, existsSql, binds, &why)) {
            if (status) status(QString());
            sink.error(QStringLiteral("登记错误,Error=") + why, QStringLiteral("失败"));
            return -1;
        }
        if (query.next()) {
            // Only the first four skips are shown; the rest are still counted.
            if (++skipped <= kShownSkips)
                sink.inform(number + QStringLiteral("编号票据已经存在了，跳过登记了！"), caption);
        } else {
            // Releases the SELECT before the same query object prepares the insert.
            query.finish();
            if (exec(query, insertSql, {r.templateName.trimmed(), code, number, kStatusUnused}, &why))
                ++inserted;
            else
                sink.error(QStringLiteral("登记票据“") + number + QStringLiteral("”失败！") + why, caption);
        }
        if (n == to) break;
    }
    if (status) status(QString());
    sink.inform(QStringLiteral("登记结束！"), caption);
    // Skipped and failed numbers are not counted in the result.
    return inserted;
}

// Backslash, "%" and "_" in the code are escaped so it matches as a literal prefix. Among matches,
// the shortest code wins, then the lowest ID. No match and a failed query both give nothing, but
// only a failure fills error.
std::optional<QString> nameByCodePrefix(QSqlDatabase db, const QString& code, QString* error) {
    QString pattern = code;
    pattern.replace(u'\\', QLatin1String("\\\\"));
    pattern.replace(u'%', QLatin1String("\\%"));
    pattern.replace(u'_', QLatin1String("\\_"));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!exec(query,
              QStringLiteral("SELECT \"全称\" FROM CKPersonalInfoTable WHERE \"助记码\" LIKE ? ESCAPE '\\' "
                             "ORDER BY length(\"助记码\"), ID LIMIT 1"),
              {pattern + u'%'}, error))
        return std::nullopt;
    if (!query.next()) return std::nullopt;
    return query.value(0).toString();
}

QUrl trackingUrl(const QString& site, const QString& templateName, const QString& slipNumber,
                 const QString& productParams) {
    // A blank site, an invalid URL or one without a host gives an empty URL.
    if (site.trimmed().isEmpty()) return {};
    QUrl url(site.trimmed());
    if (!url.isValid() || url.host().isEmpty()) return {};
    QString path = url.path();
    while (path.endsWith(u'/')) path.chop(1);
    url.setPath(path + QStringLiteral("/help/kddsearch"));
    // Values go in encoded: QUrlQuery would leave "+" (a blank to the site)
    // and read "%41" in a slip number as "A".
    const auto encoded = [](const QString& v) { return QString::fromLatin1(QUrl::toPercentEncoding(v)); };
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("typekey"), encoded(templateName));
    query.addQueryItem(QStringLiteral("kddno"), encoded(slipNumber));
    // Parameters are split on "&" and then at the first "="; a pair without "=" gets an empty
    // value, and empty pieces are dropped.
    for (const QString& pair : productParams.split(u'&', Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(u'=');
        query.addQueryItem(encoded(eq < 0 ? pair : pair.left(eq)), encoded(eq < 0 ? QString() : pair.mid(eq + 1)));
    }
    url.setQuery(query);
    // Clears any fragment the site URL carried.
    url.setFragment(QString());
    return url;
}

}  // namespace bills::history
