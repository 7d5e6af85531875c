#pragma once

#include <QDate>
#include <QHash>
#include <QString>
#include <array>
#include <optional>

#include "bills/bill_history.h"

// The amount rules of the international freight invoice, free of widgets:
// six charge lines, the total in whole cents in 64 bits, its texts and its
// eleven capital boxes, and the columns a saved invoice writes and reads.
namespace bills::freight_invoice {

using Cents = qint64;
inline constexpr int kLines = 6;
inline constexpr Cents kTotalLimitCents = Cents(1000000000) * 100;
inline const QString kAmountCaption = QStringLiteral("金额输入");
inline const QString kRangeMessage = QStringLiteral("金额值必须小于1,000,000,000之间！");
inline const QString kNotNumberMessage = QStringLiteral("金额只能为数值，例如：123.50");
inline const QString kBadLineMessage = QStringLiteral("非法的数量或单价(必须是英文半角的数字和.)！");
inline const QString kBadAmountMessage = QStringLiteral("错误,非法的数值或溢出！");

// A plain decimal amount ("-12.5", "1234") in cents, halves away from zero;
// nothing for anything else or more than 15 digits.
std::optional<Cents> parseCents(const QString& text);
// "1234.50"; with thousands "1,234.50".
QString centsText(Cents cents, bool withThousands);

// Quantity × unit price as the line's amount text (plain decimal, exact):
// a blank quantity counts 1, a blank price 0. Nothing when either is not
// digits and one point.
std::optional<QString> lineAmount(const QString& quantityText, const QString& priceText);

// The printed text of a line amount (zdJEn).
QString lineText(Cents cents, bool withThousands, bool withCode, const QString& moneyCode);
// A line text that reads as zero and goes when its description is empty.
bool isZeroLineText(const QString& text);

// The total as typed or summed.
enum class TotalCheck { Ok, OutOfRange, NotANumber };
TotalCheck checkTotal(const QString& text, Cents* cents);

struct TotalOptions {
    bool totalWithCode = true;    // cfgTotalJEWithSheep
    bool totalThousands = true;   // cfgHJJENeedQianFF
    bool totalWithYuan = false;   // cfgHJJEXXWithYuan
    bool rmbPrefix = false;       // cfgJEDXRMBChecked
    bool nonStandard = false;     // cfgJEDXFormatNoStandard
    bool yuanAsCircle = false;    // cfgJEDXYuan
};

struct TotalTexts {
    QString figures;   // zdHJJEXX
    QString printed;   // zdHJJE
    QString capitals;  // zdJEDX
    std::array<QString, 11> boxes;  // zddxYY … zddxF
};
// The texts of a total; 0 gives "0.00", "零元整" and empty boxes.
TotalTexts totalTexts(Cents cents, const TotalOptions& options, const QString& moneyCode,
                      const QString& currencyName);

// The eleven capital boxes of a total: 20000000 → 零贰零零零零零零零零零;
// all empty for 0.
std::array<QString, 11> capitalBoxes(Cents cents);

// Control name → text.
using ItemValues = QHash<QString, QString>;
// The columns a saved invoice writes besides 模板种类, 其他选项 and 票据状态.
// visibleDefs: which of zdDef1 … zdDef10 are shown (only those are written).
BillRow rowFromItems(const ItemValues& items, const QString& currencyName, const QDate& date,
                     const std::array<bool, 10>& visibleDefs);
// Item texts from a saved row; a number kept only in 发票编号 still shows.
ItemValues itemsFromRow(const BillRow& row);

}  // namespace bills::freight_invoice
