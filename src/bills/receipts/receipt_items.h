#pragma once

#include "bills/bill_items.h"

// Item names of the receipt and ordinary invoice (普通发票收据), five goods
// lines. Besides these, the names of bills/bill_items.h.
namespace bills::receipts::items {

using namespace bills::items;

inline constexpr int kLines = 5;

// Seller (own company).
inline const QString zdInComp = QStringLiteral("zdInComp");          // seller name
inline const QString zdInAddr = QStringLiteral("zdInAddr");          // seller address
inline const QString zdInPhone = QStringLiteral("zdInPhone");        // seller phone
// Customer.
inline const QString zdGKAddr = QStringLiteral("zdGKAddr");        // customer address
inline const QString zdGKPhone = QStringLiteral("zdGKPhone");      // customer phone

inline const QString zdCodeAuto = QStringLiteral("zdCodeAuto");  // verification code

// Twins: a second printed copy of an item.
inline QString cgDef(int n) { return QStringLiteral("cgDef%1").arg(n); }  // free item n (1 … 3)
inline const QString cgGKMC = QStringLiteral("cgGKMC");                    // customer name
inline const QString cgSKRen = QStringLiteral("cgSKRen");                  // payee person
inline QString cgJE(int n) { return QStringLiteral("cgJE%1").arg(n); }    // printed line amount
inline const QString cgHJJE = QStringLiteral("cgHJJE");                    // printed total
inline const QString cgNianYueRi = QStringLiteral("cgNianYueRi");          // full date

// Ruled lines.
inline QString zdLine(int n) { return QStringLiteral("zdLine%1").arg(n); }  // ruled line (1 … 10)

}  // namespace bills::receipts::items
