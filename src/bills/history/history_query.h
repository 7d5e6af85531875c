#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>
#include <vector>

#include "bills/history/history_kind.h"

namespace bills::history {

// What the filter controls of a history window hold.
struct HistoryFilter {
    QString number;
    QString templateName;
    QString status;
    QStringList parties;  // in the order of HistoryKind::parties
    bool anyDate = true;
    QDate from;
    QDate to;
    QString amountFrom;
    QString amountTo;
    bool contains = true;  // "模糊查询"; false: "精确查询"
};

// How a filter control took part in the query: left out (painted white),
// applied (yellow) or refused (red, amounts only).
enum class FieldState { Empty, Applied, Invalid };

struct HistoryQuery {
    QString where;  // "" or " WHERE ..." with one "?" per bind
    QVariantList binds;
    QString sql;         // the list: every column, newest first by the sort column
    QString summarySql;  // row count and the total of the amount column
    QString sortColumn;
    bool dateError = false;  // to-date before from-date: never run

    FieldState number = FieldState::Empty;
    FieldState templateName = FieldState::Empty;
    FieldState status = FieldState::Empty;
    FieldState dates = FieldState::Empty;
    FieldState amountFrom = FieldState::Empty;
    FieldState amountTo = FieldState::Empty;
    std::vector<FieldState> parties;

    // Two queries with the same key list the same rows.
    QString key() const;
};

// Builds the query of the filters. Every typed value is bound; a contains
// filter is a LIKE pattern with "\", "%" and "_" escaped. sortColumn must
// be one of the table's columns (resolveSortColumn).
HistoryQuery buildHistoryQuery(const HistoryKind& kind, const HistoryFilter& filter, const QString& sortColumn);

// The table's own spelling of requested when it is one of its columns,
// else empty.
QString resolveSortColumn(const QStringList& tableColumns, const QString& requested);

// The number an amount filter asks for: a text that passes isNumberText
// and reads as a number; nothing otherwise ("1.2.3" passes the first test
// but is no number).
std::optional<double> amountFilterValue(const QString& text);

struct HistorySummary {
    bool ok = false;
    qint64 count = 0;
    double total = 0;  // numeric value of the amount column, summed in SQL
    QString error;
};
// Counts and sums the rows the query lists without reading them.
HistorySummary summarize(QSqlDatabase db, const HistoryQuery& query);

// "1234.50": the total as shown after the total label.
QString formatTotal(double total);

// The date-tree nodes and the range each sets; nothing for "其他日期"
// and unknown nodes.
QStringList dateTreeNodes();
std::optional<std::pair<QDate, QDate>> dateTreeRange(const QString& node, const QDate& today);

}  // namespace bills::history
