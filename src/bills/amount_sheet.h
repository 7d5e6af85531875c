#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "bills/money.h"
#include "printing/amount_words.h"

// The amounts of a bill, free of widgets and exact to the cent: goods lines
// (quantity × price), their sum within the kind's limits, the total in
// figures, as printed, in capital words and digit by digit in boxes, the
// currency and, for the export invoice, the totals converted at a rate. The
// windows hand it what the clerk typed and show what it computes.
namespace bills {

// How a bill kind adds its amounts up.
struct AmountRules {
    int lines = 0;
    bool lineBoxes = false;         // figure boxes per line and for the total
    bool visibleLinesOnly = false;  // only lines the form shows are summed
    bool digitRange = false;        // the option "大写格式" limits the sum
    bool zeroTotalInWords = false;  // a zero total reads 零元整
    bool minusInTypedTotal = false; // the minus key passes in the typed total
    QString rangeMessage;           // a total out of range

    static const AmountRules& receipt();
    static const AmountRules& freightInvoice();
    static const AmountRules& exportInvoice();
};

inline const QString kAmountCaption = QStringLiteral("金额输入");
inline const QString kBadLineMessage = QStringLiteral("非法的数量或单价(必须是英文半角的数字和.)！");
inline const QString kBadAmountMessage = QStringLiteral("错误,非法的数值或溢出！");
inline const QString kNotNumberMessage = QStringLiteral("金额只能为数值，例如：123.50");
inline const QString kBelowRangeMessage = QStringLiteral("金额值必须介于0~1,000,000,000之间！");
inline const QString kRangeMessage = QStringLiteral("金额值必须小于1,000,000,000之间！");

// The options of the option bar that shape the texts.
struct AmountOptions {
    bool totalWithCode = true;    // cfgTotalJEWithSheep: money code before the total
    bool totalThousands = true;   // cfgHJJENeedQianFF
    bool totalWithYuan = false;   // cfgHJJEXXWithYuan
    bool lineWithCode = false;    // cfgJENeedSheep: money code before line amounts (and in their boxes)
    bool lineThousands = false;   // cfgJEXXNeedQianFF
    bool rmbPrefix = false;       // cfgJEDXRMBChecked: 人民币 before the words
    bool nonStandard = false;     // cfgJEDXFormatNoStandard: words read from the boxes
    bool yuanAsCircle = false;    // cfgJEDXYuan: 元 written 圆
    // Export invoice.
    bool nameBeforeWords = false; // cfgJEDXWithMoneyName
    bool rmbWordsPrefix = true;   // cfgRMBJEDXWithRMB
};

// The digits of the option "大写格式" as a limit: the text up to and
// including its first blank with every 0 made 9 ("0000.00 " → 9999.99).
struct DigitRange {
    Cents limit = 0;
    QString kept;  // as shown in the overflow message: "9999.99 "
};
DigitRange digitRange(const QString& formatText);

// Amount text without trailing zeros: 1200000 → "12000", 1250 → "12.5".
QString plainCentsText(Cents cents);

class AmountSheet {
public:
    explicit AmountSheet(const AmountRules& rules) : rules_(rules) {}
    const AmountRules& rules() const { return rules_; }

    void setCurrency(const QString& name, const QString& code) {
        currency_ = name;
        code_ = code;
    }
    const QString& currency() const { return currency_; }
    void setOptions(const AmountOptions& o) { options_ = o; }
    const AmountOptions& options() const { return options_; }
    void setDigitRange(const QString& formatText) { rangeText_ = formatText; }

    // A failure to say: what, and under which caption.
    struct Refusal {
        QString message;
        QString caption;
        bool error = false;  // an error box rather than a notice
        explicit operator bool() const { return !message.isEmpty(); }
    };

    // The amount a line's number box holds (blank: 0).
    struct Line {
        Refusal refused;
        Cents cents = 0;
        QString text;               // the printed line amount (blank for a blank box)
        printing::MoneyBoxes boxes; // with lineBoxes
    };
    Line line(int n, const QString& amountText) const;
    // A line amount that reads zero goes when its line has no description.
    static bool isZeroLineText(const QString& text);

    // The sum of the lines' number boxes; counted[i]: the form shows line
    // i + 1 (with visibleLinesOnly). A refusal for a box that is no number
    // or a sum beyond the digit range; the sum is 0 then.
    struct Sum {
        Refusal refused;
        Cents cents = 0;
    };
    Sum sum(const QStringList& amountTexts, const std::vector<bool>& counted = {}) const;

    // A total as typed or summed.
    struct Check {
        Refusal refused;
        Cents cents = 0;
    };
    Check checkTotal(const QString& text) const;

    struct Total {
        QString figures;  // zdHJJEXX: "0.00"
        QString printed;  // zdHJJE
        QString words;    // zdJEDX
        printing::MoneyGrid grid;  // figure boxes of the total and the capital boxes
    };
    Total total(Cents cents) const;

    // --- the export invoice: sales amounts and FOB values in a foreign
    // currency, converted to RMB at the invoice's rate.
    struct SaleLine {
        enum class State { Empty, Ok, NotANumber, OutOfRange } state = State::Empty;
        Cents cents = 0;
        QString text;     // 1,234.50
        QString badText;  // with NotANumber
    };
    SaleLine saleLine(const QString& quantityText, const QString& priceText) const;
    static QString notANumberMessage(const QString& badText);

    struct ForeignTotals {
        enum class Error { None, BadSum, BadFob, OutOfRange, Rate } error = Error::None;
        int badLine = 0;  // 1-based, 0 for the rate
        bool badIsFob = false;
        QString message;
        Cents sales = 0, salesRmb = 0, fob = 0, fobRmb = 0;
        QString waiXX, waiDX, rmbXX, rmbDX;  // zdWaiHJXX, ZDWAIHJDX, zdRmbHJXX, zdRmbHJDX
        QString fobWaiXX, fobRmbXX;          // zdFobWaiHJXX, zdFobRmbHJXX
    };
    ForeignTotals foreignTotals(const QStringList& sums, const QStringList& fobs, const QString& rateText) const;

private:
    const AmountRules& rules_;
    AmountOptions options_;
    QString currency_ = QStringLiteral("人民币");
    QString code_;
    QString rangeText_;
};

}  // namespace bills
