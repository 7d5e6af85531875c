#pragma once

#include "bills/bill_items.h"

// Item names of the export goods invoice (出口商品发票), seven goods lines.
// Besides these, the names of bills/bill_items.h.
namespace bills::export_invoice::items {

using namespace bills::items;

inline constexpr int kLines = 7;

// Seller.
inline const QString zdXiaoHComp = QStringLiteral("zdXiaoHComp");    // seller company
inline const QString zdXiaoHAddr = QStringLiteral("zdXiaoHAddr");    // seller address
inline const QString zdXiaoHPhone = QStringLiteral("zdXiaoHPhone");  // seller phone
inline const QString zdXiaoHFax = QStringLiteral("zdXiaoHFax");      // seller fax
inline const QString zdXiaoHBank = QStringLiteral("zdXiaoHBank");    // seller bank
inline const QString zdXiaoHAcct = QStringLiteral("zdXiaoHAcct");    // seller bank account
// Buyer.
inline const QString zdGouHComp = QStringLiteral("zdGouHComp");    // buyer company
inline const QString zdGouHAddr = QStringLiteral("zdGouHAddr");    // buyer address
inline const QString zdGouHPhone = QStringLiteral("zdGouHPhone");  // buyer phone
inline const QString zdGouHBank = QStringLiteral("zdGouHBank");    // buyer bank
inline const QString zdGouHAcct = QStringLiteral("zdGouHAcct");    // buyer bank account
// Numbers, trade and shipping.
inline const QString zdCheckDMNo = QStringLiteral("zdCheckDMNo");  // invoice code
inline const QString zdCheckNo = QStringLiteral("zdCheckNo");      // invoice number
inline const QString zdKaiPRen = QStringLiteral("zdKaiPRen");      // drawer
inline const QString zdHeTNo = QStringLiteral("zdHeTNo");          // contract number
inline const QString zdTrustNo = QStringLiteral("zdTrustNo");      // letter of credit number
inline const QString zdTradeType = QStringLiteral("zdTradeType");  // trade mode
inline const QString zdShouHType = QStringLiteral("zdShouHType");  // settlement mode
inline const QString zdYunSTool = QStringLiteral("zdYunSTool");    // transport
inline const QString zdPortFrom = QStringLiteral("zdPortFrom");    // port of loading
inline const QString zdPortMid = QStringLiteral("zdPortMid");      // port of transhipment
inline const QString zdPortDest = QStringLiteral("zdPortDest");    // port of destination
inline const QString zdExchRate = QStringLiteral("zdExchRate");    // exchange rate of the invoice
inline const QString zdWaiBiName = QStringLiteral("zdWaiBiName");  // currency name
// Goods lines, n = 1 … 7.
inline QString zdOrdNo(int n) { return QStringLiteral("zdOrdNo%1").arg(n); }        // order number
inline QString zdGoodName(int n) { return QStringLiteral("zdGoodName%1").arg(n); }  // goods name
inline QString zdUnit(int n) { return QStringLiteral("zdUnit%1").arg(n); }          // unit
inline QString zdAmount(int n) { return QStringLiteral("zdAmount%1").arg(n); }      // quantity
inline QString zdPrice(int n) { return QStringLiteral("zdPrice%1").arg(n); }        // unit price
inline QString zdSum(int n) { return QStringLiteral("zdSum%1").arg(n); }            // sales amount
inline QString zdD2Price(int n) { return QStringLiteral("zdD2Price%1").arg(n); }    // FOB value
// Totals.
inline const QString zdWaiHJXX = QStringLiteral("zdWaiHJXX");        // foreign total in figures
inline const QString ZDWAIHJDX = QStringLiteral("ZDWAIHJDX");        // foreign total in words
inline const QString zdRmbHJXX = QStringLiteral("zdRmbHJXX");        // RMB total in figures
inline const QString zdRmbHJDX = QStringLiteral("zdRmbHJDX");        // RMB total in words
inline const QString zdFobWaiHJXX = QStringLiteral("zdFobWaiHJXX");  // FOB foreign total
inline const QString zdFobRmbHJXX = QStringLiteral("zdFobRmbHJXX");  // FOB RMB total
inline const QString zdLabel1 = QStringLiteral("zdLabel1");          // fixed text
inline const QString zdJEXX = QStringLiteral("zdJEXX");              // amount in figures of the receipt layout

}  // namespace bills::export_invoice::items
