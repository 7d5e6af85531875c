/*
 * Extends the grid list model with per-kind behaviour: row colours taken from the status column,
 * and in-place edits written through HistoryStore. Written values sit in an overlay hash keyed by
 * cell, which display and edit reads consult before the base data. queryChange empties the overlay
 * and finds the status column again each time new rows arrive, so the overlay never outlives the
 * rows it describes.
 */
#include "bills/history/history_list_model.h"

#include <QSqlRecord>

#include "bills/history/history_store.h"

namespace bills::history {

namespace {
// Row goes in the high 32 bits and column in the low 32; for example, row 3, column 5 gives
// 0x0000000300000005.
quint64 cellKey(const QModelIndex& i) { return (quint64(quint32(i.row())) << 32) | quint32(i.column()); }
}  // namespace

HistoryListModel::HistoryListModel(const HistoryKind& kind, QObject* parent) : grid::ListModel(parent), kind_(kind) {}

QColor HistoryListModel::statusBackground(const QString& status) {
    if (status == kStatusVoid) return Qt::red;
    if (status == kStatusUsed) return Qt::yellow;
    return Qt::white;
}

QColor HistoryListModel::statusForeground(const QString& status) {
    return status == kStatusVoid ? QColor(Qt::white) : QColor(Qt::black);
}

void HistoryListModel::queryChange() {
    edited_.clear();
    // Stays -1 when the kind has no colours or the table lacks 票据状态, which switches colouring off
    // in data().
    statusColumn_ = kind_.statusColours ? record().indexOf(kStatusColumn) : -1;
}

int HistoryListModel::column(const QString& field) const { return record().indexOf(field); }

QString HistoryListModel::text(int row, const QString& field) const {
    const int c = column(field);
    return c < 0 ? QString() : data(index(row, c), Qt::EditRole).toString();
}

QVariant HistoryListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The isEmpty test skips the hash lookup in the common case where nothing has been edited.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && !edited_.isEmpty()) {
        const auto it = edited_.constFind(cellKey(index));
        if (it != edited_.constEnd()) return *it;
    }
    if (statusColumn_ >= 0 && (role == Qt::BackgroundRole || role == Qt::ForegroundRole)) {
        // Reads the status through data() with EditRole, so an edited status recolours its row at
        // once. The recursion stops there because EditRole is not a colour role.
        const QString status = data(this->index(index.row(), statusColumn_), Qt::EditRole).toString();
        return role == Qt::BackgroundRole ? statusBackground(status) : statusForeground(status);
    }
    return grid::ListModel::data(index, role);
}

Qt::ItemFlags HistoryListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = grid::ListModel::flags(index);
    // The key column stays read-only because setData uses it to find the row to write.
    if (kind_.editable && index.isValid() && index.column() != keyColumn()) f |= Qt::ItemIsEditable;
    return f;
}

bool HistoryListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // Non-edit roles and cells without the editable flag are refused, which rejects every edit for
    // kinds other than receipts.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    const int keyCol = keyColumn();
    if (keyCol < 0) return false;
    // An unchanged value counts as success without touching the database.
    if (data(index, Qt::EditRole).toString() == value.toString()) return true;
    // The key is read from the base model; the overlay can never hold it because the key column is
    // not editable.
    const QVariant key = grid::ListModel::data(this->index(index.row(), keyCol), Qt::EditRole);
    QString error;
    if (!HistoryStore(database(), kind_).updateCell(key, record().fieldName(index.column()), value, &error)) {
        emit writeFailed(error);
        return false;
    }
    // The list keeps its place; the written value shows until the next query.
    edited_.insert(cellKey(index), value);
    // The whole row is reported changed, because an edited status cell changes the colours of
    // every cell in that row.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

}  // namespace bills::history
