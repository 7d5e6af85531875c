#pragma once

#include <QString>
#include <optional>

// Money of the bills in exact whole cents (64 bits), parsed from and written
// as decimal text without ever going through floating point.
namespace bills {

using Cents = qint64;

// One billion: no bill total reaches it.
inline constexpr Cents kBillionCents = Cents(1000000000) * 100;

// A decimal text as digits and a scale: "680.23" → 68023, 2.
struct Decimal {
    qint64 digits = 0;
    int scale = 0;
    bool negative = false;
};
// Digits with at most one point, a leading minus when allowSign; nothing for
// anything else, an empty text or more than 15 significant digits.
std::optional<Decimal> parseDecimal(const QString& text, bool allowSign = true);
Cents toCents(const Decimal& d);

// A plain decimal amount ("-12.5", "1234") in cents, halves away from zero.
std::optional<Cents> parseCents(const QString& text);
// "1234.50"; with thousands "1,234.50".
QString centsText(Cents cents, bool withThousands = false);
// Capital words: 零元整 for 0.
QString centsWords(Cents cents);

// Full-width digits, point, comma and colon as a Chinese input method types
// them become their ASCII forms; nothing else changes.
QString foldWideForms(const QString& text);

// A number typed by hand, full-width forms and thousands commas (only in
// their places) allowed: "１，２３４.５" → 123450.
std::optional<Cents> parseTypedCents(const QString& text);
// The last run of digits, commas and points (16 at the most) in a text,
// commas removed: "USD1,234.50" → 123450.
std::optional<Cents> amountInText(const QString& text);

// Quantity × unit price of a goods line, exact. A blank quantity counts 1, a
// blank price 0.
struct LineProduct {
    enum class State { Ok, NotANumber } state = State::Ok;
    QString text;     // the exact product as plain decimal text: 7.8125
    Cents cents = 0;  // rounded to cents: 781
    bool negative = false;
    QString badText;  // with NotANumber: the quantity or price that is not a number
};
// wide: full-width forms and thousands commas are read as numbers too.
LineProduct lineProduct(const QString& quantityText, const QString& priceText, bool wide = false);

// The exchange rate "foreign units:RMB units" (100:680.23, 1:7.12).
struct Rate {
    bool ok = false;
    QString message;   // why it is refused
    QString cleaned;   // full-width colons replaced, trimmed
    qint64 foreign = 0, rmb = 0;          // digits without the point
    int foreignScale = 0, rmbScale = 0;   // digits after the point
};
Rate parseRate(const QString& text);
inline const QString kNoRateMessage = QStringLiteral("没有输入汇率！");
inline const QString kBadRateMessage = QStringLiteral("没有输入正确的汇率(如: 100:680.23等)！");
inline const QString kInvalidRateMessage = QStringLiteral("无效的外汇汇率！");
// An amount at that rate to the nearest cent (0 for a refused rate; -1 when
// the result is beyond counting).
Cents convert(Cents foreignCents, const Rate& rate);

}  // namespace bills
