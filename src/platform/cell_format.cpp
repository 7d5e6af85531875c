/*
 * Turns a spreadsheet number-format code into a NumberFormat and renders stored number text with
 * it. fromCode keeps only the first section and strips literals with bareCode to choose between
 * text, date/time, General and a fixed pattern. It then walks the code again to collect the
 * prefix, the suffix and the placeholder counts. formatNumber dispatches on the kind: General and
 * Text go through generalNumber, date kinds through formatSerialDate, and Fixed builds its digits
 * itself, reusing the stored digits of whole numbers so long ids are not rounded through a double.
 */
#include "platform/cell_format.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace platform {

namespace {

// True only for an optional leading minus followed by at least one ASCII digit: "-12" passes,
// while "-", "+12" and "1.0" do not.
bool isPlainInteger(const QString& s) {
    if (s.isEmpty()) return false;
    int i = s[0] == u'-' ? 1 : 0;
    if (i >= s.size()) return false;
    for (; i < s.size(); ++i)
        if (s[i] < u'0' || s[i] > u'9') return false;
    return true;
}

// The code with quoted text, escaped characters and [..] parts removed:
// what is left tells dates from numbers.
QString bareCode(const QString& code) {
    QString out;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        // Quoted literals are skipped whole, so in 0.00" m" the m is not taken for a month.
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') {
            }
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            // The character after a backslash, underscore or asterisk is a literal or padding, so
            // it is skipped too.
            ++i;
        } else if (c == u'[') {
            const int end = code.indexOf(u']', i);
            // An unclosed bracket ends the scan, and the rest of the code is ignored.
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            // [h], [mm], [ss]: elapsed time
            if (!inside.isEmpty() &&
                (inside[0] == u'h' || inside[0] == u'm' || inside[0] == u's') &&
                inside.count(inside[0]) == inside.size())
                out += inside;
            i = end;
        } else {
            out += c.toLower();
        }
    }
    return out;
}

// Inserts a comma before every group of three digits counted from the right: "1234567" gives
// "1,234,567".
QString groupDigits(const QString& digits) {
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += u',';
        out += digits[i];
    }
    return out;
}

}  // namespace

NumberFormat NumberFormat::fromCode(const QString& codeIn) {
    NumberFormat f;
    QString code = codeIn;
    // An empty code or General leaves the default General kind.
    if (code.isEmpty() || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0)
        return f;
    // First section only (positive numbers); the sign is handled by formatNumber.
    {
        bool quoted = false;
        // Cuts at the first semicolon outside quotes and skips the character after a backslash, so
        // a semicolon inside a literal does not end the section.
        for (int i = 0; i < code.size(); ++i) {
            if (code[i] == u'"')
                quoted = !quoted;
            else if (code[i] == u'\\')
                ++i;
            else if (!quoted && code[i] == u';') {
                code = code.left(i);
                break;
            }
        }
    }
    const QString bare = bareCode(code);
    if (bare.trimmed() == QLatin1String("@")) {
        f.kind = Text;
        return f;
    }
    if (bare.contains(QLatin1String("general"))) return f;
    const bool hasDate =
        bare.contains(u'y') || bare.contains(u'd') || bare.contains(u'e') && !bare.contains(u'0');
    const bool hasTime = bare.contains(u'h') || bare.contains(u's');
    // A lone m counts as a month only when no 0 or # placeholder is present, so 0.0m stays a
    // number.
    if (hasDate || hasTime ||
        (bare.contains(u'm') && !bare.contains(u'0') && !bare.contains(u'#'))) {
        // Date and time letters together give DateTime: yyyy-mm-dd hh:mm gives DateTime, while
        // [h]:mm, whose elapsed part bareCode keeps as h, gives Time.
        f.kind = hasDate && hasTime ? DateTime : hasTime ? Time : Date;
        return f;
    }
    if (bare.contains(u'e')) return f;  // scientific: General is close enough
    // Number pattern: literals before and after, placeholders between.
    f.kind = Fixed;
    bool inNumber = false, afterPoint = false, done = false;
    // lit points at the prefix until the number pattern ends, then at the suffix.
    QString* lit = &f.prefix;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        const bool placeholder = c == u'0' || c == u'#' || c == u'?';
        // The first non-placeholder after the number has started ends it, so in 0.0"kg" the quoted
        // text goes to the suffix.
        if (inNumber && !done && !placeholder && c != u',' && c != u'.') {
            done = true;
            lit = &f.suffix;
        }
        if (c == u'"') {
            while (++i < code.size() && code[i] != u'"') *lit += code[i];
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < code.size()) *lit += code[++i];
            continue;
        }
        if (c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'[') {
            const int end = code.indexOf(u']', i);
            if (end < 0) break;
            const QString inside = code.mid(i + 1, end - i - 1);
            if (inside.startsWith(u'$')) {  // currency: [$¥-804] shows ¥
                const int dash = inside.indexOf(u'-');
                *lit += inside.mid(1, dash < 0 ? -1 : dash - 1);
            }
            i = end;
            continue;
        }
        // A point may start the number (.00), but a comma only counts inside it. For #,##0.00 the
        // comma sets grouping, the single 0 before the point gives minInt 1, and the two 0s after
        // it give decimals 2 and minDecimals 2.
        if (!done &&
            (placeholder || (inNumber && (c == u',' || c == u'.')) || (!inNumber && c == u'.'))) {
            inNumber = true;
            if (c == u'.')
                afterPoint = true;
            else if (c == u',') {
                if (!afterPoint) f.grouping = true;
            } else if (afterPoint) {
                ++f.decimals;
                if (c == u'0') ++f.minDecimals;
            } else if (c == u'0') {
                ++f.minInt;
            }
            continue;
        }
        // A percent sign stays in the literal text and also makes formatNumber multiply by 100.
        if (c == u'%') f.percent = true;
        *lit += c;
    }
    if (!inNumber) f.kind = General;  // only text: show the number plainly
    return f;
}

NumberFormat NumberFormat::builtin(int id) {
    switch (id) {
        case 1:
            return fromCode(QStringLiteral("0"));
        case 2:
            return fromCode(QStringLiteral("0.00"));
        case 3:
            return fromCode(QStringLiteral("#,##0"));
        case 4:
            return fromCode(QStringLiteral("#,##0.00"));
        case 9:
            return fromCode(QStringLiteral("0%"));
        case 10:
            return fromCode(QStringLiteral("0.00%"));
        case 37:
        case 38:
            return fromCode(QStringLiteral("#,##0"));
        case 39:
        case 40:
            return fromCode(QStringLiteral("#,##0.00"));
        case 49: {
            NumberFormat f;
            f.kind = Text;
            return f;
        }
        default:
            break;
    }
    // Ids that are not listed above and fall outside these date and time ranges return General.
    NumberFormat f;
    if ((id >= 14 && id <= 17) || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) ||
        (id >= 50 && id <= 58))
        f.kind = Date;
    else if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47))
        f.kind = Time;
    else if (id == 22)
        f.kind = DateTime;
    return f;
}

QString generalNumber(double v) {
    if (!std::isfinite(v)) return QString();
    // Whole values below 1e21 print in fixed notation with no decimals. Others use 15 significant
    // digits, upper-cased so an exponent reads E: 1e21 gives 1E+21.
    if (v == std::floor(v) && std::fabs(v) < 1e21) return QString::number(v, 'f', 0);
    QString s = QString::number(v, 'g', 15);
    return s.toUpper();
}

// "2.45932725488809E+17" -> "245932725488809000": the digits as written,
// not those of the nearest double.
QString wholeFromScientific(const QString& raw) {
    const int e = raw.indexOf(u'E', 0, Qt::CaseInsensitive);
    if (e < 0) return QString();
    bool ok = false;
    const int exp = raw.mid(e + 1).toInt(&ok);
    if (!ok || exp < 0 || exp > 20) return QString();
    QString mant = raw.left(e);
    const bool negative = mant.startsWith(u'-');
    if (negative) mant.remove(0, 1);
    const int point = mant.indexOf(u'.');
    QString digits = mant;
    int fracLen = 0;
    if (point >= 0) {
        digits.remove(point, 1);
        fracLen = mant.size() - point - 1;
    }
    // Rejects a mantissa that is not all digits once the point is removed, or that has more
    // fraction digits than the exponent can absorb, since the result would not be whole.
    if (!isPlainInteger(digits) || fracLen > exp) return QString();
    digits += QString(exp - fracLen, u'0');
    while (digits.size() > 1 && digits.startsWith(u'0')) digits.remove(0, 1);
    return negative ? u'-' + digits : digits;
}

QString generalNumber(const QString& raw) {
    // Order matters here. A plain integer is returned verbatim, then a whole scientific value is
    // expanded digit for digit, and only then is the text parsed as a double; text that does not
    // parse comes back unchanged.
    if (isPlainInteger(raw)) return raw;
    if (const QString whole = wholeFromScientific(raw); !whole.isEmpty()) return whole;
    bool ok = false;
    const double v = raw.toDouble(&ok);
    return ok ? generalNumber(v) : raw;
}

QString formatSerialDate(double serial, NumberFormat::Kind kind, bool date1904) {
    // A serial outside 0 to 2958466 days is shown as a plain number.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466) return generalNumber(serial);
    // Rounding to whole seconds first keeps 0.5 at exactly 43200 seconds, which shows as 12:00:00.
    qint64 seconds = qint64(std::llround(serial * 86400.0));
    qint64 day = seconds / 86400;
    const qint64 secs = seconds % 86400;
    QDate d;
    // In the 1904 system day 0 is 1904-01-01. In the 1900 system, serials 1 to 59 count from
    // 1899-12-31, so 1 is 1900-01-01 and 59 is 1900-02-28. Serials from 61 count from 1899-12-30,
    // so 61 is 1900-03-01.
    if (date1904)
        d = QDate(1904, 1, 1).addDays(day);
    else if (day >= 61)
        d = QDate(1899, 12, 30).addDays(day);
    else if (day == 60)
        return QStringLiteral("1900-02-29");  // the day Excel invents
    else
        d = QDate(1899, 12, 31).addDays(day);
    const QString date = d.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = QStringLiteral("%1:%2:%3")
                             .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                             .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                             .arg(secs % 60, 2, 10, QLatin1Char('0'));
    switch (kind) {
        case NumberFormat::Time:
            return time;
        case NumberFormat::DateTime:
            // DateTime drops a midnight time and shows the date alone.
            return secs ? date + u' ' + time : date;
        default:
            return date;
    }
}

QString formatNumber(const QString& raw, const NumberFormat& f, bool date1904) {
    switch (f.kind) {
        case NumberFormat::General:
        case NumberFormat::Text:
            return generalNumber(raw);
        case NumberFormat::Date:
        case NumberFormat::Time:
        case NumberFormat::DateTime: {
            bool ok = false;
            const double v = raw.toDouble(&ok);
            return ok ? formatSerialDate(v, f.kind, date1904) : raw;
        }
        case NumberFormat::Fixed:
            break;
    }
    bool ok = false;
    double v = raw.toDouble(&ok);
    if (!ok) return raw;
    if (f.percent) v *= 100;
    const bool negative = v < 0;
    QString digits;
    // With no decimals and no percent, the stored whole digits are used, so every digit of a long
    // integer survives instead of a rounded double.
    const QString whole = isPlainInteger(raw) ? raw : wholeFromScientific(raw);
    if (f.decimals == 0 && !f.percent && !whole.isEmpty()) {
        digits = whole.startsWith(u'-') ? whole.mid(1) : whole;  // every digit of a long id
    } else {
        digits = QString::number(std::fabs(v), 'f', f.decimals);
    }
    QString intPart = digits, frac;
    const int point = digits.indexOf(u'.');
    if (point >= 0) {
        intPart = digits.left(point);
        frac = digits.mid(point + 1);
        while (frac.size() > f.minDecimals && frac.endsWith(u'0')) frac.chop(1);
    }
    // With no required integer digit a zero integer part disappears: 0.5 under #.00 gives .50.
    if (intPart == QLatin1String("0") && f.minInt == 0) intPart.clear();
    while (intPart.size() < f.minInt) intPart.prepend(u'0');
    // Grouping is applied after padding, so 1234.5 under #,##0.00 gives 1,234.50.
    if (f.grouping) intPart = groupDigits(intPart);
    QString number = intPart;
    if (!frac.isEmpty()) number += u'.' + frac;
    if (number.isEmpty()) number = QStringLiteral("0");
    // A value that shows as all zeros loses its minus: -0.001 under 0.00 gives 0.00, not -0.00.
    const bool allZero =
        number.count(u'0') + number.count(u',') + number.count(u'.') == number.size();
    return (negative && !allZero ? QStringLiteral("-") : QString()) + f.prefix + number + f.suffix;
}

}  // namespace platform
