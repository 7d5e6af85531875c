#pragma once

#include <QColor>
#include <QHash>

#include "bills/history/history_kind.h"
#include "contacts/grid_list_model.h"

namespace bills::history {

// The list of a history window: rows fetched as the grid needs them,
// coloured by 票据状态 where the kind has statuses, and (receipts) edited
// in place, each edit written back to its row.
class HistoryListModel : public grid::ListModel {
    Q_OBJECT
public:
    explicit HistoryListModel(const HistoryKind& kind, QObject* parent = nullptr);

    // Row colours by status: void white on red, used black on yellow,
    // others black on white.
    static QColor statusBackground(const QString& status);
    static QColor statusForeground(const QString& status);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Column of a field of the list, -1 when it has none.
    int column(const QString& field) const;
    // Text of a field in a row.
    QString text(int row, const QString& field) const;

signals:
    // An in-place edit could not be written.
    void writeFailed(const QString& error);

protected:
    void queryChange() override;

private:
    const HistoryKind& kind_;
    int statusColumn_ = -1;
    QHash<quint64, QVariant> edited_;  // row << 32 | column → written value
};

}  // namespace bills::history
