#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>

// Money amounts in Chinese capitals and in per-box digits, clean-up of typed
// numbers, and the texts of date items. Pure functions; nothing here touches
// the database or a printer.
namespace printing {

// Capital amount text: 1234.56 → 壹仟贰佰叁拾肆元伍角陆分, 0 → 零元整,
// -25.3 → 负贰拾伍元叁角整. Fails (ok = false, empty result) for a text that
// is not a number and for amounts of more than 16 cent digits.
QString getStandardChineseJEDX(double amount, bool* ok = nullptr);
QString getStandardChineseJEDX(const QString& amountText, bool* ok = nullptr);

// One capital digit per box: the integer part padded with 零 to `boxes`
// characters, then the decimals the pattern asks for ("0" none, "0.0"/".0"
// one, anything else two); 0 gives "零", and too many integer digits or a
// negative amount (no box takes a sign) give "超出位数限制". Commas in the text are ignored. ok = false only for a text
// that is not a number.
QString getChineseDigitCells(const QString& amountText, int boxes, const QString& pattern,
                             bool* ok = nullptr);
QString getChineseDigitCells(double amount, int boxes, const QString& pattern);

// The eleven boxes of one money row, from the left: 亿 仟万 佰万 拾万 万 仟 佰 拾 元 角 分.
enum MoneyBox { YY, QW, BW, SW, WY, QY, BY, SY, Y, J, F };
using MoneyBoxes = std::array<QString, 11>;
// Suffixes of the box controls in box order: "YY", "QW", … "F".
const std::array<QString, 11>& moneyBoxNames();

// What WriteToJEGrid puts into one row of figure boxes, and for the total line
// (line 6) into the capital boxes as well.
struct MoneyGrid {
    MoneyBoxes figures;
    MoneyBoxes capitals;
    // The amount was not above 0: the boxes stay empty and the form resets
    // its total when this was the total line.
    bool notPositive = false;
    // The amount is too large to count in cents: the boxes stay empty.
    bool rangeError = false;
};
constexpr int kTotalLine = 6;
// currencySign: the form's "小计￥" option; the money code then goes into the
// first empty box left of the highest digit.
MoneyGrid WriteToJEGrid(const QString& moneyCode, int line, double amount, bool currencySign);

// The capital text read from the eleven capital boxes (非标准大写): leading
// 零 and empty boxes are skipped, every later box is written with its unit.
// Empty when the option is off or every box is empty.
QString getNoStandardChineseJEDX(const MoneyBoxes& capitalBoxes, bool nonStandardOption = true);

// "0.00", with "," between thousands when asked: 1234567.5 → 1,234,567.50.
QString formatMoneyText(double amount, bool withThousands);

// Typed amount clean-up: full-width digits and points become ASCII, commas
// go, and only "-", "." and digits stay: "１，２３４。５元" → "1234.5".
QString normalizeNumberText(const QString& text);

// Digits and "." only (no sign, no blanks); false for a blank text.
bool isNumberText(const QString& text);
// Digits only; false for a blank text.
bool isIntegerText(const QString& text);

// Date items.
// Four digits, or with the two-digit option the year minus 2000 given a
// leading 0 when it is a single digit (2005 → 05).
QString yearItemText(int year, bool twoDigitYear);
// Month and day: two digits.
QString twoDigitItemText(int value);
// The full-date formats offered to the user, the default among them.
QStringList fullDateFormats();
QString defaultFullDateFormat();
// The date (and time of day) in one of the full-date formats; separators as
// written, whatever the locale says. An unknown format gives YYYY-MM-DD.
QString fullDateText(const QDateTime& when, const QString& format);

}  // namespace printing
