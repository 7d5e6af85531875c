#pragma once

#include <QString>

// Item names that more than one bill kind uses, so the frame and the amount
// code can name them. Each kind's own header adds its items and makes these
// visible under its namespace too.
namespace bills::items {

// ---------------------------------------------------------------- date
inline const QString SelDate = QStringLiteral("SelDate");          // the bill date (picker)
inline const QString zdNian = QStringLiteral("zdNian");            // year
inline const QString zdYue = QStringLiteral("zdYue");              // month
inline const QString zdRi = QStringLiteral("zdRi");                // day
inline const QString zdNianYueRi = QStringLiteral("zdNianYueRi");  // full date in the chosen format

// ---------------------------------------------------------------- numbers and notes
inline const QString zdPJBH = QStringLiteral("zdPJBH");      // bill number (slip number on the express slip)
inline const QString zdFPDM = QStringLiteral("zdFPDM");      // bill code
inline const QString zdRemark = QStringLiteral("zdRemark");  // remark
inline const QString KPRen = QStringLiteral("KPRen");        // drawer
inline const QString SKRen = QStringLiteral("SKRen");        // payee person
inline QString zdDef(int n) { return QStringLiteral("zdDef%1").arg(n); }  // free item n
inline QString DEFCHECK(int i) { return QStringLiteral("DEFCHECK%1").arg(i); }  // check-box item i (from 0)

// ---------------------------------------------------------------- own company and customer
// (the receipt; the freight invoice names its payee company ZDINCOMP)
inline const QString zdInShuiHao = QStringLiteral("zdInShuiHao");    // own tax number
inline const QString zdInBank = QStringLiteral("zdInBank");          // own bank
inline const QString zdInBankAcct = QStringLiteral("zdInBankAcct");  // own bank account
inline const QString zdGKMC = QStringLiteral("zdGKMC");              // customer name
inline const QString zdGKShuiHao = QStringLiteral("zdGKShuiHao");    // customer tax number

// ---------------------------------------------------------------- goods lines, n = 1 …
inline QString zdSFNR(int n) { return QStringLiteral("zdSFNR%1").arg(n); }      // description
inline QString zdHuoHao(int n) { return QStringLiteral("zdHuoHao%1").arg(n); }  // article number
inline QString zdGuiGe(int n) { return QStringLiteral("zdGuiGe%1").arg(n); }    // specification
inline QString zdDW(int n) { return QStringLiteral("zdDW%1").arg(n); }          // unit
inline QString zdSL(int n) { return QStringLiteral("zdSL%1").arg(n); }          // quantity
inline QString zdDJ(int n) { return QStringLiteral("zdDJ%1").arg(n); }          // unit price
inline QString zdJEXX(int n) { return QStringLiteral("zdJEXX%1").arg(n); }      // line amount as a number (input box)
inline QString zdJE(int n) { return QStringLiteral("zdJE%1").arg(n); }          // line amount as printed

// Column headings of the lines.
inline const QString lbHuoHao = QStringLiteral("lbHuoHao");      // "货号"
inline const QString lbGoodName = QStringLiteral("lbGoodName");  // "品名"
inline const QString lbUnit = QStringLiteral("lbUnit");          // "单位"
inline const QString lbAmount = QStringLiteral("lbAmount");      // "数量"
inline const QString lbGuiGe = QStringLiteral("lbGuiGe");        // "规格"
inline const QString lbPrice = QStringLiteral("lbPrice");        // "单价"
inline const QString lbJE = QStringLiteral("lbJE");              // "金额"

// ---------------------------------------------------------------- total
inline const QString zdHJJEXX = QStringLiteral("zdHJJEXX");    // total in figures, "0.00"
inline const QString zdHJJE = QStringLiteral("zdHJJE");        // total as printed
inline const QString zdJEDX = QStringLiteral("zdJEDX");        // total in capital words
inline const QString inputJEXX = QStringLiteral("inputJEXX");  // box for typing the total
// Capital box of the total, one per unit: box = "YY" (亿) … "F" (分).
inline QString zddx(const QString& box) { return QStringLiteral("zddx") + box; }
// Figure box of line n (the total is line 6).
inline QString zdBox(const QString& box, int line) { return QStringLiteral("zd%1%2").arg(box).arg(line); }

}  // namespace bills::items
