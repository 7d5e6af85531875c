#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "bills/bill_history.h"

// The amount and rate rules of the export goods invoice, free of widgets.
// Every amount is a whole number of cents in 64 bits, so the totals, the
// converted RMB amounts and the words are exact to the cent.
namespace bills::export_invoice {

using Cents = qint64;

// Totals of one billion and more, and negative totals, are refused.
inline constexpr Cents kTotalLimitCents = Cents(1000000000) * 100;
inline const QString kRangeMessage = QStringLiteral("金额值必须小于1,000,000,000之间！");
inline const QString kRangeCaption = QStringLiteral("金额输入");
inline constexpr int kLines = 7;

// Full-width digits, point, comma and colon as typed with a Chinese input
// method become their ASCII forms; nothing else changes.
QString foldWideForms(const QString& text);

// "0.00" from cents, with "," between thousands when asked: 123450 → 1,234.50.
QString centsText(Cents cents, bool withThousands);
// The capital words of an amount (零元整 for 0).
QString centsWords(Cents cents);

// A decimal number typed by hand (digits, one point, an optional leading
// minus, thousands commas only in their places) in cents, rounded half away
// from zero. Nothing for anything else or for more than 15 digits.
std::optional<Cents> parseDecimalCents(const QString& text);

// The amount a sales amount or FOB value holds: the last run of digits,
// commas and points (at most 16 characters) with the commas removed, so
// "USD1,234.50" reads 123450. Nothing when no number remains.
std::optional<Cents> amountInText(const QString& text);

// Quantity × unit price of one goods line. Both blank: Empty. A blank
// quantity counts 1 and a blank price 0. NotANumber names the bad text;
// a negative sum or one of a billion and more is OutOfRange.
struct LineSum {
    enum class State { Empty, Ok, NotANumber, OutOfRange } state = State::Empty;
    Cents cents = 0;
    QString text;     // the sales amount shown: 1,234.50
    QString badText;  // with NotANumber: the quantity or price that is not a number
};
LineSum lineSum(const QString& quantityText, const QString& priceText);
// The message for a quantity or price that is not a number.
QString notANumberMessage(const QString& badText);

// The exchange rate "foreign units:RMB units" (100:680.23, 1:7.12).
struct Rate {
    bool ok = false;
    QString message;  // why it is refused
    QString cleaned;  // the rate text with full-width colons replaced, trimmed
    qint64 foreign = 0, rmb = 0;  // digits without the point
    int foreignScale = 0, rmbScale = 0;  // digits after the point
};
Rate parseRate(const QString& text);
inline const QString kNoRateMessage = QStringLiteral("没有输入汇率！");
inline const QString kBadRateMessage = QStringLiteral("没有输入正确的汇率(如: 100:680.23等)！");
inline const QString kInvalidRateMessage = QStringLiteral("无效的外汇汇率！");
// The amount in RMB at that rate, to the nearest cent (0 for a refused rate).
Cents convert(Cents foreignCents, const Rate& rate);

// Typing in the option bar's rate: the text loses its first full-width colon;
// it becomes the invoice's rate when it differs from it, holds ":" and does
// not end with it.
struct RateTyping {
    QString barText;
    bool takeIt = false;
};
RateTyping rateTyped(const QString& barText, const QString& invoiceRate);

struct TotalOptions {
    bool codeInFigures = false;    // cfgTotalJEWithSheep
    bool nameBeforeWords = false;  // cfgJEDXWithMoneyName
    bool rmbWordsPrefix = true;    // cfgRMBJEDXWithRMB
};

// Every total of the invoice, from the line amounts and FOB values.
struct Totals {
    enum class Error { None, BadSum, BadFob, OutOfRange, Rate } error = Error::None;
    int badLine = 0;      // with BadSum / BadFob / OutOfRange: the line (1..7), 0 for the rate
    bool badIsFob = false;
    QString message;      // what to say
    Cents sales = 0, salesRmb = 0, fob = 0, fobRmb = 0;
    QString waiXX, waiDX, rmbXX, rmbDX;  // zdWaiHJXX, ZDWAIHJDX, zdRmbHJXX, zdRmbHJDX
    QString fobWaiXX, fobRmbXX;          // zdFobWaiHJXX, zdFobRmbHJXX
};
// sums and fobs: the texts of the seven lines (blank ones are skipped).
Totals computeTotals(const QStringList& sums, const QStringList& fobs, const QString& rateText,
                     const TotalOptions& options, const QString& moneyCode, const QString& moneyName);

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
