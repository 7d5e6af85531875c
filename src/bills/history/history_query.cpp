/*
 * Turns a HistoryFilter into SQL text plus bound values for a kind's table, recording for each
 * control whether it was used, left out or refused. Conditions gathers WHERE fragments and binds
 * together, so each "?" lines up with its value. buildHistoryQuery shares one WHERE clause between
 * the list query and the summary query that summarize runs. The remaining helpers parse amount
 * text, match a sort column case-insensitively, round totals to cents, and map the date tree's
 * named nodes to ranges counted back from a given today.
 */
#include "bills/history/history_query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "contacts/person_store.h"
#include "printing/amount_words.h"
#include "store/schema.h"

namespace bills::history {

namespace {

// SQLite refuses LIKE patterns above 50000 bytes; longer filters are
// matched with instr on the ASCII-lowered texts, which is what LIKE's
// case rule amounts to.
constexpr qsizetype kMaxLikePattern = 40000;

// Identifiers are quoted into the text because SQL cannot bind names; values are always bound.
QString q(const QString& identifier) { return store::quoteIdentifier(identifier); }

// Numeric value of an amount column: the number at the start of the text,
// 0 when there is none (SQLite's CAST reads exactly that prefix).
QString numeric(const QString& column) { return QStringLiteral("IFNULL(CAST(%1 AS REAL), 0)").arg(q(column)); }

// parts and binds must grow together: each part brings exactly as many values as it has "?".
struct Conditions {
    QStringList parts;
    QVariantList binds;

    // One text filter over one or more columns.
    void text(const QStringList& columns, const QString& value, bool contains) {
        QStringList any;
        // For an exact match, each column gets its own equality, with the same value bound once
        // per column.
        if (!contains) {
            for (const QString& c : columns) {
                any << q(c) + QStringLiteral(" = ?");
                binds << value;
            }
        } else {
            const QString pattern = contacts::likeContains(value);
            // Measured in UTF-8 bytes because SQLite's limit is in bytes; a CJK character takes 3,
            // so a pattern of roughly 13 000 such characters switches to instr.
            const bool like = pattern.toUtf8().size() <= kMaxLikePattern;
            for (const QString& c : columns) {
                if (like) {
                    any << q(c) + QStringLiteral(" LIKE ?") + contacts::kLikeEscape;
                    binds << pattern;
                } else {
                    any << QStringLiteral("instr(lower(%1), lower(?)) > 0").arg(q(c));
                    binds << value;
                }
            }
        }
        // A single condition stays bare. Several are ORed inside parentheses so they do not merge
        // with the surrounding ANDs; an express receiver, for example, becomes ("收件单位" LIKE ? OR
        // "收件联系人" LIKE ?).
        parts << (any.size() == 1 ? any.first() : u'(' + any.join(QStringLiteral(" OR ")) + u')');
    }
};

}  // namespace

// 0x1F separates the binds, and the type id precedes each value, so an integer 1 and the text "1"
// give different keys.
QString HistoryQuery::key() const {
    QString k = sql;
    for (const QVariant& v : binds) {
        k += QChar(0x1F);
        k += QString::number(v.typeId()) + u':' + v.toString();
    }
    return k;
}

std::optional<double> amountFilterValue(const QString& text) {
    if (!printing::isNumberText(text)) return std::nullopt;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Returns the table's own spelling, so the quoted identifier matches the column exactly.
QString resolveSortColumn(const QStringList& tableColumns, const QString& requested) {
    for (const QString& c : tableColumns)
        if (c.compare(requested, Qt::CaseInsensitive) == 0) return c;
    return {};
}

HistoryQuery buildHistoryQuery(const HistoryKind& kind, const HistoryFilter& f, const QString& sortColumn) {
    HistoryQuery out;
    Conditions c;
    auto text = [&](const QStringList& columns, const QString& value) {
        // An empty control adds no condition and is reported as Empty.
        if (value.isEmpty()) return FieldState::Empty;
        c.text(columns, value, f.contains);
        return FieldState::Applied;
    };
    out.number = text({kind.numberColumn}, f.number);
    if (!kind.templateFilter.isEmpty()) out.templateName = text({kTemplateColumn}, f.templateName);
    if (!kind.statusFilter.isEmpty()) out.status = text({kStatusColumn}, f.status);
    for (size_t i = 0; i < kind.parties.size(); ++i) {
        // Missing entries in f.parties count as empty and extra ones are ignored, so out.parties
        // always has one state per party of the kind.
        const QString v = qsizetype(i) < f.parties.size() ? f.parties.at(qsizetype(i)) : QString();
        out.parties.push_back(text(kind.parties[i].columns, v));
    }
    if (!f.anyDate) {
        // An invalid or reversed range adds no condition and sets dateError instead.
        if (!f.from.isValid() || !f.to.isValid() || f.to < f.from) {
            out.dateError = true;
            out.dates = FieldState::Invalid;
        } else {
            // Dates are stored as ISO text ("yyyy-MM-dd", maybe with a time):
            // from the first day up to, not including, the day after the last.
            c.parts << QStringLiteral("%1 >= ? AND %1 < ?").arg(q(kind.dateColumn));
            // A range from day D to day E binds D and E+1, so a stored "E 23:59" still sorts below
            // E+1 and matches.
            c.binds << f.from.toString(Qt::ISODate) << f.to.addDays(1).toString(Qt::ISODate);
            out.dates = FieldState::Applied;
        }
    }
    if (kind.amountFilter) {
        auto amount = [&](const QString& value, const char* op) {
            if (value.isEmpty()) return FieldState::Empty;
            const auto v = amountFilterValue(value);
            // A refused amount adds no condition; the other filters still apply.
            if (!v) return FieldState::Invalid;
            c.parts << numeric(kind.amountColumn) + QLatin1String(op) + QStringLiteral(" ?");
            c.binds << *v;
            return FieldState::Applied;
        };
        out.amountFrom = amount(f.amountFrom, " >=");
        out.amountTo = amount(f.amountTo, " <=");
    }
    out.where = c.parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + c.parts.join(QStringLiteral(" AND "));
    out.binds = c.binds;
    // Without a requested column, the list sorts by the key. Any other sort column gets the key as
    // a tie-breaker, so rows with equal values keep a fixed order.
    out.sortColumn = sortColumn.isEmpty() ? kKeyColumn : sortColumn;
    QString order = q(out.sortColumn) + QStringLiteral(" DESC");
    if (out.sortColumn != kKeyColumn) order += QStringLiteral(", ") + q(kKeyColumn) + QStringLiteral(" DESC");
    out.sql = QStringLiteral("SELECT * FROM %1%2 ORDER BY %3").arg(q(kind.table), out.where, order);
    // TOTAL returns 0.0 when no rows match, where SUM would return NULL. Kinds without a total
    // label sum the constant 0.
    const QString total = kind.totalLabel.isEmpty()
                              ? QStringLiteral("0")
                              : QStringLiteral("TOTAL(CAST(%1 AS REAL))").arg(q(kind.amountColumn));
    out.summarySql = QStringLiteral("SELECT COUNT(*), %1 FROM %2%3").arg(total, q(kind.table), out.where);
    return out;
}

HistorySummary summarize(QSqlDatabase db, const HistoryQuery& query) {
    HistorySummary s;
    QSqlQuery sq(db);
    // Forward-only, because only the single summary row is read. A failed prepare or exec, or a
    // missing row, leaves ok false and passes back the driver's error text.
    sq.setForwardOnly(true);
    bool ok = sq.prepare(query.summarySql);
    if (ok) {
        for (const QVariant& v : query.binds) sq.addBindValue(v);
        ok = sq.exec() && sq.next();
    }
    if (!ok) {
        s.error = sq.lastError().text();
        return s;
    }
    s.ok = true;
    s.count = sq.value(0).toLongLong();
    s.total = sq.value(1).toDouble();
    return s;
}

QString formatTotal(double total) {
    const double cents = std::round(total * 100.0) / 100.0;
    // The cents == 0 test turns a negative zero (for example, from a total of -0.004) into 0, so
    // it shows "0.00" rather than "-0.00".
    return QString::number(cents == 0 ? 0.0 : cents, 'f', 2);
}

QStringList dateTreeNodes() {
    return {QStringLiteral("今天"),       QStringLiteral("最近三天"),   QStringLiteral("最近一周"),
            QStringLiteral("最近一个月"), QStringLiteral("最近三个月"), QStringLiteral("最近一年"),
            QStringLiteral("本月内"),     QStringLiteral("本年度内"),   QStringLiteral("其他日期")};
}

std::optional<std::pair<QDate, QDate>> dateTreeRange(const QString& node, const QDate& today) {
    // Offsets count back inclusively: 最近三天 is today and the two days before, hence 2. "其他日期"
    // matches no branch and gives nothing.
    static const std::pair<const char*, int> back[] = {{"今天", 0},        {"最近三天", 2},    {"最近一周", 6},
                                                       {"最近一个月", 30}, {"最近三个月", 90}, {"最近一年", 365}};
    for (const auto& [name, days] : back)
        if (node == QString::fromUtf8(name)) return std::pair{today.addDays(-days), today};
    if (node == QStringLiteral("本月内")) return std::pair{QDate(today.year(), today.month(), 1), today};
    if (node == QStringLiteral("本年度内")) return std::pair{QDate(today.year(), 1, 1), today};
    return std::nullopt;
}

}  // namespace bills::history
