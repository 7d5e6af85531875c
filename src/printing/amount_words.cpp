/*
 * Turns amounts into Chinese capital money text, into one capital digit per box, and into the
 * figures of form money boxes, and also formats plain money text and date items. Every amount
 * passes through scaleDecimal, which rounds a decimal string digit by digit. A double is therefore
 * first turned into its shortest decimal text by decimalText. Rounding is half away from zero
 * everywhere except WriteToJEGrid, which rounds half to even. capitalsFromCents writes every cent
 * digit with its place unit and then collapses the zeros with replacement rules, while
 * digitCellsFromScaled and getNoStandardChineseJEDX work box by box; no state is kept between
 * calls.
 */
#include "printing/amount_words.h"

#include <QLocale>
#include <cmath>
#include <optional>

namespace printing {

namespace {

// Characters 0-9: the capital digits; 10-25: the units of cent positions 16
// down to 1 (position 16 is 拾万亿, written 拾 like every tens place).
const QString kTable = QStringLiteral("零壹贰叁肆伍陆柒捌玖拾万仟佰拾亿仟佰拾万仟佰拾元角分");
// Position 16 is the highest unit in kTable, so an amount must stay below 10^14 yuan:
// 99999999999999.99 is the largest.
constexpr int kMaxCentDigits = 16;

// The caller must pass a character from '0' to '9'.
QChar capitalDigit(QChar d) { return kTable.at(d.unicode() - u'0'); }
// fromRight runs from 1 to 16: 1 gives 分 (index 25), 3 gives 元 and 11 gives 亿.
QChar unitOfPosition(int fromRight) { return kTable.at(26 - fromRight); }

enum class Rounding { HalfAwayFromZero, HalfEven };

// A decimal number scaled by 10^decimals and rounded to a whole number, kept
// as its digits so that no amount loses precision on the way.
struct Scaled {
    // "-0" yields negative with digits "0". Callers test isZero before they write a sign.
    bool negative = false;
    QString digits;  // no leading zeros; "0" for zero
    bool isZero() const { return digits == QLatin1String("0"); }
};

// An empty view counts as all digits, so "12." and ".5" pass here. scaleDecimal rejects a number
// only when both of its halves are empty.
bool allDigits(QStringView s) {
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}

std::optional<Scaled> scaleDecimal(const QString& textIn, int decimals, Rounding rounding) {
    QString text = textIn.trimmed();
    Scaled out;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        out.negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    const qsizetype dot = text.indexOf(u'.');
    const QString intPart = dot < 0 ? text : text.left(dot);
    const QString fracPart = dot < 0 ? QString() : text.mid(dot + 1);
    if (intPart.isEmpty() && fracPart.isEmpty()) return std::nullopt;
    if (!allDigits(intPart) || !allDigits(fracPart)) return std::nullopt;

    // This is the scaled value before rounding, with the fraction cut or zero-padded to the
    // requested decimals: "12.3" with 2 decimals gives "1230".
    QString kept = intPart + fracPart.left(decimals).leftJustified(decimals, u'0');
    const QString rest = fracPart.mid(decimals);
    bool up = false;
    if (!rest.isEmpty()) {
        const QChar first = rest.at(0);
        bool beyondHalf = false;
        for (qsizetype i = 1; i < rest.size(); ++i)
            if (rest.at(i) != u'0') beyondHalf = true;
        // Rounding depends only on the dropped digits. A first dropped digit above 5, or a 5 with
        // anything non-zero after it, always rounds up.
        if (first > u'5' || (first == u'5' && beyondHalf)) {
            up = true;
        } else if (first == u'5') {
            if (rounding == Rounding::HalfAwayFromZero) {
                up = true;
            } else {
                // Half to even looks at the last kept digit: "12.345" stays 1234 and "12.355"
                // becomes 1236. With nothing kept, for example ".5" at 0 decimals, the digit
                // counts as 0 and nothing rounds up.
                const QChar last = kept.isEmpty() ? QChar(u'0') : kept.back();
                up = (last.unicode() - u'0') % 2 == 1;
            }
        }
    }
    // kept is empty only when there is no integer part and decimals is 0, as for ".4".
    if (kept.isEmpty()) kept = QStringLiteral("0");
    if (up) {
        // The carry turns trailing 9s into 0s: "9.995" at 2 decimals keeps "999", which becomes
        // "1000".
        qsizetype i = kept.size() - 1;
        while (i >= 0 && kept[i] == u'9') kept[i--] = u'0';
        if (i < 0)
            kept.prepend(u'1');
        else
            kept[i] = QChar(kept[i].unicode() + 1);
    }
    qsizetype lead = 0;
    while (lead < kept.size() - 1 && kept[lead] == u'0') ++lead;
    out.digits = kept.mid(lead);
    return out;
}

// The shortest decimal text that reads back as the same double, so 1234.56
// is treated as 1234.56 and not as 1234.5599999….
std::optional<QString> decimalText(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    // The 'f' format never uses an exponent, so 1e20 comes out as plain digits that scaleDecimal
    // accepts. NaN and infinities were turned away above.
    return QLocale::c().toString(v, 'f', QLocale::FloatingPointShortest);
}

QString capitalsFromCents(const QString& cents) {
    const int n = int(cents.size());
    QString s;
    // Each cent digit is written followed by its place unit: "10000" gives 壹佰零拾零元零角零分.
    for (int i = 0; i < n; ++i) {
        s += capitalDigit(cents[i]);
        s += unitOfPosition(n - i);
    }
    static const std::pair<const char16_t*, const char16_t*> rules[] = {
        {u"零仟", u"零"}, {u"零佰", u"零"}, {u"零拾", u"零"}, {u"零零零", u"零"},
        {u"零零", u"零"}, {u"零亿", u"亿"}, {u"零万", u"万"}, {u"零元", u"元"},
        {u"亿万", u"亿"}, {u"零角", u"零"}, {u"零分", u"整"}, {u"零整", u"整"},
    };
    // Each rule runs once, in list order, over the whole text, and later rules clean up what
    // earlier ones leave. For example, 壹佰零拾零元零角零分 goes through 壹佰零元…, 壹佰元零零分 and 壹佰元零整 to end as
    // 壹佰元整.
    for (const auto& [from, to] : rules) s.replace(QString::fromUtf16(from), QString::fromUtf16(to));

    // The rules swallow the 零 of a whole zero 万 group between 亿 and a
    // non-zero 仟 (200006094.50 would read 贰亿陆仟…); the writing rules for
    // amounts keep it.
    if (n >= 11) {
        // Returns the cent digit at a place counted from the right, where 1 is 分.
        auto digitAt = [&](int fromRight) { return cents[n - fromRight]; };
        bool wanZero = true;
        for (int p = 7; p <= 10; ++p)
            if (digitAt(p) != u'0') wanZero = false;
        if (wanZero && digitAt(6) != u'0') {
            const qsizetype at = s.indexOf(u'亿');
            if (at >= 0) s.insert(at + 1, u'零');
        }
    }
    return s.trimmed();
}

std::optional<QString> standardFromText(const QString& text) {
    // Zero, and any amount that rounds to no cent at all, is 零元整 (never
    // "整" or "负整").
    const auto cents = scaleDecimal(text, 2, Rounding::HalfAwayFromZero);
    if (!cents) return std::nullopt;
    if (cents->isZero()) return QStringLiteral("零元整");
    // The zero test comes before this check and before the sign, so "-0.001" still gives 零元整.
    if (cents->digits.size() > kMaxCentDigits) return std::nullopt;
    return (cents->negative ? QStringLiteral("负") : QString()) + capitalsFromCents(cents->digits);
}

// Any pattern that is not listed, an empty one included, asks for two decimals.
int patternDecimals(const QString& pattern) {
    if (pattern == QLatin1String("0")) return 0;
    if (pattern == QLatin1String("0.0") || pattern == QLatin1String(".0")) return 1;
    return 2;
}

// With digits "12345", 2 decimals and 5 boxes, the integer part is "123", padded to "00123", and
// the fraction is "45", giving 零零壹贰叁肆伍. With digits "5" the integer part is "0" and the fraction
// is "05".
QString digitCellsFromScaled(const Scaled& v, int decimals, int boxes) {
    QString intPart = v.digits;
    QString frac;
    if (decimals > 0) {
        intPart = v.digits.size() > decimals ? v.digits.left(v.digits.size() - decimals)
                                             : QStringLiteral("0");
        frac = v.digits.right(decimals).rightJustified(decimals, u'0');
    }
    // A box holds a digit: a minus sign fits none of them.
    if (v.negative && !v.isZero()) return QStringLiteral("超出位数限制");
    if (boxes < intPart.size()) return QStringLiteral("超出位数限制");
    intPart = intPart.rightJustified(boxes, u'0');
    QString out;
    // Characters that are not digits are passed through unchanged.
    for (QChar c : intPart + frac) out += (c >= u'0' && c <= u'9') ? capitalDigit(c) : c;
    return out;
}

}  // namespace

QString getStandardChineseJEDX(const QString& amountText, bool* ok) {
    const auto r = standardFromText(amountText);
    if (ok) *ok = r.has_value();
    return r.value_or(QString());
}

QString getStandardChineseJEDX(double amount, bool* ok) {
    const auto text = decimalText(amount);
    if (!text) {
        if (ok) *ok = false;
        return {};
    }
    // Going through the text overload makes a double round exactly like its shortest decimal text.
    return getStandardChineseJEDX(*text, ok);
}

QString getChineseDigitCells(const QString& amountText, int boxes, const QString& pattern,
                             bool* ok) {
    QString text = amountText;
    // Thousands commas are dropped, so "1,234.5" parses.
    text.remove(u',');
    const int decimals = patternDecimals(pattern);
    // This pass only checks that the text is a number. Its value is not used.
    const auto exact = scaleDecimal(text, 0, Rounding::HalfAwayFromZero);
    if (ok) *ok = exact.has_value();
    if (!exact) return {};
    // Exactly zero (not merely rounding to zero) is a single 零.
    const auto fine = scaleDecimal(text, 64, Rounding::HalfAwayFromZero);
    if (fine->isZero()) return QStringLiteral("零");
    return digitCellsFromScaled(*scaleDecimal(text, decimals, Rounding::HalfAwayFromZero), decimals,
                                boxes);
}

QString getChineseDigitCells(double amount, int boxes, const QString& pattern) {
    const auto text = decimalText(amount);
    return text ? getChineseDigitCells(*text, boxes, pattern) : QString();
}

const std::array<QString, 11>& moneyBoxNames() {
    // The order matches the MoneyBox enum, so names[YY] is "YY" and names[F] is "F".
    static const std::array<QString, 11> names = {
        QStringLiteral("YY"), QStringLiteral("QW"), QStringLiteral("BW"), QStringLiteral("SW"),
        QStringLiteral("WY"), QStringLiteral("QY"), QStringLiteral("BY"), QStringLiteral("SY"),
        QStringLiteral("Y"),  QStringLiteral("J"),  QStringLiteral("F")};
    return names;
}

MoneyGrid WriteToJEGrid(const QString& moneyCode, int line, double amount, bool currencySign) {
    MoneyGrid g;
    // The negated test also catches NaN, which compares false with 0.
    if (!(amount > 0)) {
        g.notPositive = true;
        return g;
    }
    const auto text = decimalText(amount);
    const auto cents = text ? scaleDecimal(*text, 2, Rounding::HalfEven) : std::nullopt;
    // Cents are counted in 64 bits: every amount a form accepts fills its boxes.
    if (!cents || cents->digits.size() > 18) {
        g.rangeError = true;
        return g;
    }
    const QString& d = cents->digits;
    // Digits fill the boxes from 分 leftwards. For 1234.5 the cents are "123450", so F=0, J=5, Y=4,
    // SY=3, BY=2 and QY=1, and the boxes further left stay empty. Digits beyond the eleventh are
    // not placed.
    for (int i = 0; i < 11 && i < d.size(); ++i) g.figures[F - i] = d.at(d.size() - 1 - i);

    if (line == kTotalLine) {
        const Scaled yuanCents{false, d};
        // The nine integer boxes plus 角 and 分 take exactly the eleven capital boxes: 1234.5 gives
        // 零零零零零壹贰叁肆伍零. An amount that rounds to no cent, such as 0.001, leaves the capitals empty.
        const QString cells = cents->isZero() ? QStringLiteral("零") : digitCellsFromScaled(yuanCents, 2, 9);
        if (cells != QStringLiteral("零"))
            for (int i = 0; i < 11 && i < cells.size(); ++i) g.capitals[i] = cells.at(i);
    }

    if (currencySign && !g.figures[F].isEmpty()) {
        // The search runs from 角 leftwards to the first empty box: 1234.5 puts the code into WY
        // and 0.05 puts it into J. When all eleven boxes are full, no sign is written.
        for (int i = J; i >= YY; --i) {
            if (g.figures[i].isEmpty()) {
                g.figures[i] = moneyCode;
                break;
            }
        }
    }
    return g;
}

QString getNoStandardChineseJEDX(const MoneyBoxes& capitalBoxes, bool nonStandardOption) {
    if (!nonStandardOption) return {};
    // The units are in box order, so units.at(i) belongs to capitalBoxes[i].
    static const QString units = QStringLiteral("亿仟佰拾万仟佰拾元角分");
    QString out;
    bool leading = true;
    for (int i = 0; i < 11; ++i) {
        const QString& box = capitalBoxes[i];
        // Only zero or empty boxes before the first digit are skipped. After that every box is
        // written with its unit, and an empty box gives its unit alone. The capitals of 1234.5
        // read back as 壹仟贰佰叁拾肆元伍角零分.
        if (leading && (box.isEmpty() || box == QStringLiteral("零"))) continue;
        leading = false;
        out += box + units.at(i);
    }
    return out;
}

QString formatMoneyText(double amount, bool withThousands) {
    const auto text = decimalText(amount);
    if (!text) return {};
    const auto v = scaleDecimal(*text, 2, Rounding::HalfAwayFromZero);
    // Splits the cent digits: "5" gives integer part "0" and fraction "05".
    QString intPart = v->digits.size() > 2 ? v->digits.left(v->digits.size() - 2) : QStringLiteral("0");
    const QString frac = v->digits.right(2).rightJustified(2, u'0');
    if (withThousands)
        for (qsizetype i = intPart.size() - 3; i > 0; i -= 3) intPart.insert(i, u',');
    // An amount that rounds to zero cents, such as -0.001, prints as "0.00" with no sign.
    return (v->negative && !v->isZero() ? QStringLiteral("-") : QString()) + intPart + u'.' + frac;
}

QString normalizeNumberText(const QString& text) {
    QString s = text.trimmed();
    if (s.isEmpty()) return s;
    QString out;
    for (QChar c : s) {
        // The full-width digits are consecutive code points, so the offset from '０' gives the
        // ASCII digit.
        if (c >= u'０' && c <= u'９') c = QChar(u'0' + (c.unicode() - u'０'));
        if (c == u'．' || c == u'。') c = u'.';
        // Everything else is dropped, including '+', commas and the full-width minus. The result
        // is not checked: "1.2.3" stays as it is.
        if (c == u'-' || c == u'.' || (c >= u'0' && c <= u'9')) out += c;
    }
    return out;
}

bool isNumberText(const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    // The loop runs over the untrimmed text, so surrounding blanks make the result false, while
    // "." alone and "1.2.3" give true.
    for (QChar c : text)
        if (c != u'.' && (c < u'0' || c > u'9')) return false;
    return true;
}

bool isIntegerText(const QString& text) {
    if (text.trimmed().isEmpty()) return false;
    return allDigits(text);
}

QString yearItemText(int year, bool twoDigitYear) {
    if (!twoDigitYear) return QString::number(year);
    // 2015 gives "15", and 2005 gives "5", which is padded to "05".
    const QString s = QString::number(year - 2000);
    return s.size() == 1 ? u'0' + s : s;
}

QString twoDigitItemText(int value) {
    // Only values from 0 to 9 get a leading 0: 7 gives "07".
    return value < 10 && value >= 0 ? u'0' + QString::number(value) : QString::number(value);
}

QStringList fullDateFormats() {
    return {QStringLiteral("YYYY-MM-DD"), QStringLiteral("YYYY/MM/DD"), QStringLiteral("YYYY年MM月DD日"),
            QStringLiteral("YYYYMMDD hh:nn"), QStringLiteral("YYYY/MM/DD hh:nn")};
}

QString defaultFullDateFormat() { return QStringLiteral("YYYY年MM月DD日"); }

QString fullDateText(const QDateTime& when, const QString& formatIn) {
    QString format = formatIn;
    // "YYYY-MM-DD hh:nn" is accepted here even though fullDateFormats does not offer it. Anything
    // else unknown falls back to the date only.
    if (!fullDateFormats().contains(format) && format != QLatin1String("YYYY-MM-DD hh:nn"))
        format = QStringLiteral("YYYY-MM-DD");
    const QDate d = when.date();
    const QTime t = when.time();
    QString out = format;
    // The year is padded to four digits (999 gives "0999"). The tokens are replaced one after
    // another, and the digits put in cannot form a later token.
    out.replace(QLatin1String("YYYY"), QString::number(d.year()).rightJustified(4, u'0'));
    out.replace(QLatin1String("MM"), twoDigitItemText(d.month()));
    out.replace(QLatin1String("DD"), twoDigitItemText(d.day()));
    out.replace(QLatin1String("hh"), twoDigitItemText(t.hour()));
    out.replace(QLatin1String("nn"), twoDigitItemText(t.minute()));
    return out;
}

}  // namespace printing
