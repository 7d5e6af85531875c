#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

#include "bills/bill_history.h"

// The columns a saved international freight invoice writes and reads.
namespace bills::freight_invoice {

// Control name → text.
using ItemValues = QHash<QString, QString>;
// The items rowFromItems reads.
const QStringList& columnItems();
// The columns a saved invoice writes besides 模板种类, 其他选项 and 票据状态.
// visibleDefs: which of zdDef1 … zdDef10 are shown (only those are written).
BillRow rowFromItems(const ItemValues& items, const QString& currencyName, const QDate& date,
                     const std::array<bool, 10>& visibleDefs);
// Item texts from a saved row; a number kept only in 发票编号 still shows.
ItemValues itemsFromRow(const BillRow& row);

}  // namespace bills::freight_invoice
