#pragma once

#include "bills/bill_items.h"

// Item names of the express delivery slip (快递单). Besides these, the names
// of bills/bill_items.h (zdPJBH is the slip number here).
namespace bills::express::items {

using namespace bills::items;

// Sender.
inline const QString zdHKR = QStringLiteral("zdHKR");                    // sender company
inline const QString zdHKRLXR = QStringLiteral("zdHKRLXR");              // sender contact
inline const QString zdHKRS = QStringLiteral("zdHKRS");                  // sender province
inline const QString zdHKRXS = QStringLiteral("zdHKRXS");                // sender county or city
inline const QString edtFJRTown = QStringLiteral("edtFJRTown");          // sender town or district
inline const QString zdHkrDZ = QStringLiteral("zdHkrDZ");                // sender address
inline const QString zdhkrDH = QStringLiteral("zdhkrDH");                // sender phone
inline const QString hkrHandset = QStringLiteral("hkrHandset");          // sender mobile
inline const QString edtCountryFrom = QStringLiteral("edtCountryFrom");  // sender country
inline const QString zdHKRYB = QStringLiteral("zdHKRYB");                // sender postcode
inline const QString zdJFKHBM = QStringLiteral("zdJFKHBM");              // sender customer number
inline const QString zdSign = QStringLiteral("zdSign");                  // sender signature
inline const QString cbFromSite = QStringLiteral("cbFromSite");          // origin station
// Receiver.
inline const QString zdSKR = QStringLiteral("zdSKR");                    // receiver company
inline const QString zdSKRLXR = QStringLiteral("zdSKRLXR");              // receiver contact
inline const QString zdSKRS = QStringLiteral("zdSKRS");                  // receiver province
inline const QString zdSKRXS = QStringLiteral("zdSKRXS");                // receiver county or city
inline const QString edtSJRTown = QStringLiteral("edtSJRTown");          // receiver town or district
inline const QString zdSkrDZ = QStringLiteral("zdSkrDZ");                // receiver address
inline const QString zdskrDH = QStringLiteral("zdskrDH");                // receiver phone
inline const QString skrHandset = QStringLiteral("skrHandset");          // receiver mobile
inline const QString edtCountryDest = QStringLiteral("edtCountryDest");  // receiver country
inline const QString zdSKRYB = QStringLiteral("zdSKRYB");                // receiver postcode
inline const QString zdSFKHBM = QStringLiteral("zdSFKHBM");              // receiver customer number
inline const QString cbDestSite = QStringLiteral("cbDestSite");          // destination station
// Shipment.
inline const QString zdUserCode = QStringLiteral("zdUserCode");  // express account
inline const QString zdWPNR = QStringLiteral("zdWPNR");          // contents
inline const QString edtAmount = QStringLiteral("edtAmount");    // pieces
inline const QString edtWeight = QStringLiteral("edtWeight");    // weight
inline const QString zdTiJi = QStringLiteral("zdTiJi");          // volume
inline const QString zdBz = QStringLiteral("zdBz");              // remarks
// Fees.
inline const QString edtMoney = QStringLiteral("edtMoney");        // total charge
inline const QString zdYunFee = QStringLiteral("zdYunFee");        // freight
inline const QString zdBJJE = QStringLiteral("zdBJJE");            // insured value
inline const QString zdBJFee = QStringLiteral("zdBJFee");          // insurance fee
inline const QString zdDaisJE = QStringLiteral("zdDaisJE");        // cash on delivery
inline const QString zdShouxuFee = QStringLiteral("zdShouxuFee");  // handling fee
inline const QString zdJiaJiFee = QStringLiteral("zdJiaJiFee");    // urgent fee
inline const QString zdBaoZFee = QStringLiteral("zdBaoZFee");      // packing fee
inline const QString zdSongHFee = QStringLiteral("zdSongHFee");    // delivery fee
inline const QString zdQiTaFee = QStringLiteral("zdQiTaFee");      // other fees
inline const QString zdJEDX1 = QStringLiteral("zdJEDX1");          // amount: figures, digit cells or capital words
// Date and fixed texts.
inline const QString zdTime = QStringLiteral("zdTime");  // posting hour
inline QString zdTxt(int n) { return QStringLiteral("zdTxt%1").arg(n); }  // fixed text (1, 2)

}  // namespace bills::express::items
