#pragma once

#include <QRandomGenerator>
#include <QString>

#include "printing/amount_words.h"

// The amount rules of the receipt window, free of widgets: line amounts,
// the total and its texts, the range limit and the verification code.
namespace bills::receipts {

// Plain decimal text of a number: no exponent, no trailing zeros
// (12.5, 12000, 0.3).
QString plainDecimalText(double value);

// Quantity × price of a goods line. An empty quantity counts 1, an empty
// price 0; ok false when either is not a number of digits and ".".
struct LineProduct {
    bool ok = false;
    double amount = 0;
};
LineProduct lineProduct(const QString& quantityText, const QString& priceText);

// The printed text of a line amount: money code first when asked, thousands
// separators when asked.
QString lineAmountText(double value, bool withThousands, bool withSign, const QString& moneyCode);
// A line amount that reads as zero and is emptied when its line has no text.
bool isZeroAmountText(const QString& text);

// The range limit of the digit-range option: the trimmed text up to and
// including its first blank with every 0 made 9 ("0000.00 " → 9999.99).
struct AmountLimit {
    double limit = 0;
    QString kept;  // the text shown in the overflow message, e.g. "9999.99 "
};
AmountLimit amountLimit(const QString& formatText);
QString overflowMessage(double sum, const AmountLimit& limit);

// Options of the receipt that shape the total's texts.
struct TotalOptions {
    bool totalWithSign = true;   // cfgTotalJEWithSheep
    bool totalThousands = true;  // cfgHJJENeedQianFF
    bool totalWithYuan = false;  // cfgHJJEXXWithYuan
    bool lineSign = false;       // cfgJENeedSheep (money code in the figure boxes)
    bool rmbPrefix = false;      // cfgJEDXRMBChecked
    bool nonStandard = false;    // cfgJEDXFormatNoStandard
    bool yuanAsCircle = false;   // cfgJEDXYuan
};

struct TotalTexts {
    QString figures;   // zdHJJEXX, "0.00"
    QString printed;   // zdHJJE
    QString capitals;  // zdJEDX
    printing::MoneyGrid grid;  // boxes of the total line
};
// The texts of a total above 0.
TotalTexts totalTexts(double value, const TotalOptions& options, const QString& moneyCode,
                      const QString& currencyName);

// Parsing the total as typed or summed.
enum class TotalCheck { Ok, OutOfRange, NotANumber };
TotalCheck checkTotal(const QString& text, double* value);
inline const QString kTotalRangeMessage = QStringLiteral("金额值必须介于0~1,000,000,000之间！");
inline const QString kTotalNotNumberMessage = QStringLiteral("金额只能为数值，例如：123.50");

// A verification code: length characters drawn from seeds, upper-cased,
// a blank after every group characters when group > 0 (none trailing).
QString verificationCode(const QString& seeds, int length, int group,
                         QRandomGenerator* rng = QRandomGenerator::global());

}  // namespace bills::receipts
