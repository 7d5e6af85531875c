#pragma once

#include <QDate>
#include <QHash>
#include <QString>

#include "bills/bill_history.h"

// The export goods invoice's rate typing and the columns a saved invoice
// writes and reads, free of widgets.
namespace bills::export_invoice {

// Typing in the option bar's rate: the text loses its first full-width colon;
// it becomes the invoice's rate when it differs from it, holds ":" and does
// not end with it.
struct RateTyping {
    QString barText;
    bool takeIt = false;
};
RateTyping rateTyped(const QString& barText, const QString& invoiceRate);

// Control name → text of the invoice's items.
using ItemValues = QHash<QString, QString>;
// The history row columns an invoice writes (besides 模板种类, 勾选项 and
// 票据状态, which the frame writes). The number goes into 票据编号 and the
// currency code is taken off the saved totals.
BillRow rowFromItems(const ItemValues& items, const QString& moneyName, const QString& moneyCode,
                     const QDate& date);
// The item texts a saved row gives back. An older row that has its number
// only in 发票编号 still shows it.
ItemValues itemsFromRow(const BillRow& row);

}  // namespace bills::export_invoice
