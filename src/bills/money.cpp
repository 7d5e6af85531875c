/*
 * Parses and formats bill money exactly from integer digits and a decimal scale, using 128-bit
 * integers (a GCC and Clang extension) for products and conversions so that intermediate values
 * cannot overflow. Typed text is folded from full-width forms and stripped of well-placed
 * thousands commas before parseDecimal splits it. scaledToCents then brings any scale to cents,
 * rounding halves away from zero through roundDiv.
 */
#include "bills/money.h"

#include <QRegularExpression>

#include "printing/amount_words.h"

namespace bills {

namespace {

using Wide = __int128;

Wide pow10(int n) {
    Wide r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

// num ÷ den to the nearest whole number, halves away from zero (den > 0).
Wide roundDiv(Wide num, Wide den) {
    const bool neg = num < 0;
    if (neg) num = -num;
    Wide q = num / den;
    // Compares twice the remainder with den: 125 ÷ 10 gives 13, and -125 ÷ 10 gives -13.
    if ((num % den) * 2 >= den) ++q;
    return neg ? -q : q;
}

Wide scaledToCents(Wide digits, int scale) {
    // Scale 4 with digits 78125 (7.8125) gives roundDiv(78125, 100) = 781; scale 1 with digits 125
    // gives 1250.
    return scale <= 2 ? digits * pow10(2 - scale) : roundDiv(digits, pow10(scale - 2));
}

// Exact decimal text of digits × 10^-scale without trailing zeros.
QString plainText(Wide digits, int scale, bool negative) {
    if (digits == 0) return QStringLiteral("0");
    QString s;
    for (Wide v = digits; v > 0; v /= 10) s.prepend(QChar(u'0' + int(v % 10)));
    if (scale > 0) {
        while (s.size() <= scale) s.prepend(u'0');
        s.insert(s.size() - scale, u'.');
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return (negative ? QStringLiteral("-") : QString()) + s;
}

// Thousands commas only in their places: "1,000.5" yes, "1,5" no.
std::optional<QString> withoutGrouping(const QString& t) {
    if (!t.contains(u',')) return t;
    // One to three digits, then groups of exactly three: "12,345.6" passes, while "1,5" and
    // "1234,567" fail.
    static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    if (!grouped.match(t).hasMatch()) return std::nullopt;
    QString s = t;
    s.remove(u',');
    return s;
}

}  // namespace

std::optional<Decimal> parseDecimal(const QString& text, bool allowSign) {
    QString t = text;
    Decimal d;
    if (allowSign && t.startsWith(u'-')) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    // A second point rejects the text.
    if (point >= 0 && t.indexOf(u'.', point + 1) >= 0) return std::nullopt;
    QString intPart = point >= 0 ? t.left(point) : t;
    QString fracPart = point >= 0 ? t.mid(point + 1) : QString();
    // "5." and ".5" pass; an empty text or a lone point does not.
    if (intPart.isEmpty() && fracPart.isEmpty()) return std::nullopt;
    // A minus not removed above, a plus sign or a space also lands here and rejects the text.
    for (QChar c : intPart + fracPart)
        if (c < u'0' || c > u'9') return std::nullopt;
    // Trailing zeros after the point and leading zeros carry nothing.
    while (fracPart.endsWith(u'0')) fracPart.chop(1);
    while (intPart.startsWith(u'0')) intPart.remove(0, 1);
    const QString all = intPart + fracPart;
    // Fifteen digits stay well inside qint64, and the count is taken after zeros are dropped:
    // "0680.2300" becomes "68023" with scale 2.
    if (all.size() > 15) return std::nullopt;
    // All zeros ("0.00") leave nothing, giving digits 0 and scale 0.
    d.digits = all.isEmpty() ? 0 : all.toLongLong();
    d.scale = int(fracPart.size());
    return d;
}

Cents toCents(const Decimal& d) {
    const Wide v = scaledToCents(d.digits, d.scale);
    return Cents(d.negative ? -v : v);
}

std::optional<Cents> parseCents(const QString& text) {
    const auto d = parseDecimal(text.trimmed());
    if (!d) return std::nullopt;
    return toCents(*d);
}

QString centsText(Cents cents, bool withThousands) {
    const bool neg = cents < 0;
    // Negates as -(cents + 1) + 1 in unsigned form so the most negative qint64 does not overflow.
    const quint64 a = neg ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(a / 100);
    if (withThousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    return (neg ? QStringLiteral("-") : QString()) + whole + u'.' +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString centsWords(Cents cents) { return printing::getStandardChineseJEDX(centsText(cents)); }

QString foldWideForms(const QString& text) {
    QString s = text;
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u >= 0xFF10 && u <= 0xFF19) c = QChar(u'0' + (u - 0xFF10));
        else if (u == 0xFF0E || u == 0x3002) c = u'.';
        else if (u == 0xFF0C) c = u',';
        else if (u == 0xFF1A) c = u':';
    }
    return s;
}

std::optional<Cents> parseTypedCents(const QString& text) {
    // Folding comes before trimming and the grouping check, so full-width digits and commas are
    // checked too; a leading minus is allowed.
    const auto t = withoutGrouping(foldWideForms(text).trimmed());
    if (!t) return std::nullopt;
    const auto d = parseDecimal(*t);
    if (!d) return std::nullopt;
    return toCents(*d);
}

std::optional<Cents> amountInText(const QString& text) {
    // The pattern has no minus, so a text such as "-5" yields 500; the last run wins, and its
    // commas are dropped without checking their places.
    static const QRegularExpression runs(QStringLiteral("[0-9,.]{1,16}"));
    QString last;
    auto it = runs.globalMatch(foldWideForms(text));
    while (it.hasNext()) last = it.next().captured(0);
    last.remove(u',');
    if (last.isEmpty()) return std::nullopt;
    const auto d = parseDecimal(last, false);
    if (!d) return std::nullopt;
    return toCents(*d);
}

LineProduct lineProduct(const QString& quantityText, const QString& priceText, bool wide) {
    LineProduct r;
    auto parse = [wide](const QString& raw) -> std::optional<Decimal> {
        if (!wide) return parseDecimal(raw, false);
        const auto t = withoutGrouping(foldWideForms(raw));
        return t ? parseDecimal(*t) : std::nullopt;
    };
    const QString q = quantityText.trimmed();
    const QString p = priceText.trimmed();
    const auto qd = q.isEmpty() ? std::optional<Decimal>(Decimal{1, 0, false}) : parse(q);
    const auto pd = p.isEmpty() ? std::optional<Decimal>(Decimal{0, 0, false}) : parse(p);
    if (!qd || !pd) {
        r.state = LineProduct::State::NotANumber;
        // The quantity is reported when both fail.
        r.badText = !qd ? q : p;
        return r;
    }
    // Two 15-digit values fit in 128 bits: 2.5 × 3.125 gives 25 × 3125 = 78125 with scale 1 + 3 =
    // 4.
    const Wide prod = Wide(qd->digits) * pd->digits;
    const int scale = qd->scale + pd->scale;
    // A zero product is never negative, whatever the signs.
    r.negative = prod != 0 && qd->negative != pd->negative;
    r.text = plainText(prod, scale, r.negative);
    const Wide c = scaledToCents(prod, scale);
    // Beyond 64 bits: as far out of range as any total can be.
    r.cents = c > Wide(kBillionCents) * 1000 ? kBillionCents * 1000 : Cents(c);
    if (r.negative) r.cents = -r.cents;
    return r;
}

Rate parseRate(const QString& text) {
    Rate r;
    QString t = text.trimmed();
    t.replace(QStringLiteral("："), QStringLiteral(":"));
    r.cleaned = t;
    if (t.isEmpty()) {
        r.message = kNoRateMessage;
        return r;
    }
    static const QRegularExpression pattern(QStringLiteral("[0-9.]{1,8}:[0-9.,]{1,8}"));
    QString last;
    auto it = pattern.globalMatch(foldWideForms(t));
    while (it.hasNext()) last = it.next().captured(0);
    last.remove(u',');
    const qsizetype colon = last.indexOf(u':');
    // colon > 0 needs at least one character before the colon; with no match, last is empty and
    // the rate is refused as bad.
    const auto a = colon > 0 ? parseDecimal(last.left(colon), false) : std::nullopt;
    const auto b = colon > 0 ? parseDecimal(last.mid(colon + 1), false) : std::nullopt;
    if (!a || !b) {
        r.message = kBadRateMessage;
        return r;
    }
    // A zero on either side is refused here, which also keeps convert's denominator non-zero.
    if (a->digits == 0 || b->digits == 0) {
        r.message = kInvalidRateMessage;
        return r;
    }
    r.ok = true;
    r.foreign = a->digits;
    r.foreignScale = a->scale;
    r.rmb = b->digits;
    r.rmbScale = b->scale;
    return r;
}

Cents convert(Cents foreignCents, const Rate& rate) {
    if (!rate.ok) return 0;
    // x × (rmb ÷ 10^rs) ÷ (foreign ÷ 10^fs)
    const Wide num = Wide(foreignCents) * rate.rmb * pow10(rate.foreignScale);
    const Wide den = Wide(rate.foreign) * pow10(rate.rmbScale);
    const Wide v = roundDiv(num, den);
    if (v >= Wide(kBillionCents) * 100000 || v <= -Wide(kBillionCents) * 100000) return -1;
    return Cents(v);
}

}  // namespace bills
