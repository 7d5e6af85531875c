#pragma once

#include "bills/bill_items.h"

// Item names of the international freight invoice (国际货运发票), six charge
// lines. Besides these, the names of bills/bill_items.h.
namespace bills::freight_invoice::items {

using namespace bills::items;

inline constexpr int kLines = 6;

inline const QString ZDINCOMP = QStringLiteral("ZDINCOMP");  // payee company (own side)
// Fixed texts of the template (1 … 32), printed as labels.
inline QString lb_(int n) { return QStringLiteral("lb_%1").arg(n); }

}  // namespace bills::freight_invoice::items
