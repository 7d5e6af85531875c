/*
 * Finds the numbers in an order text (dates and times, mobiles, landlines, Hong Kong, Macau and
 * Taiwan phones, long codes and postcodes) and hides each one from later reading. WorkText folds
 * the pasted text into one uniform form for matching and keeps, for each folded character, its
 * index in the original, so a span found in the folded text can be given back as written.
 * takeNumbers walks the folded text and tries the matchers at each word start in a fixed order. It
 * records each hit as a token and masks its span with kGap, so no later match or reading sees it
 * again.
 */
#include "batch/order_tokens.h"

#include <algorithm>

namespace batch {

namespace {

// fold returns this for characters that are left out. A real folded character is never 0, since
// controls below 0x20 are dropped as well.
constexpr char16_t kDrop = 0;

// The folded form of a character; kDrop for marks that mean nothing to a
// receiver (direction and zero-width marks, emoji, controls).
char16_t fold(char16_t c) {
    // FF01–FF5E lie exactly 0xFEE0 above ASCII 0x21–0x7E, so full-width ２ becomes 2 and （ becomes
    // (.
    if (c >= 0xff01 && c <= 0xff5e) return char16_t(c - 0xfee0);  // full-width ASCII
    switch (c) {
        case u'\r':
        case u'\n':
            return u'\n';
        case u'\t':
        case 0x3001:  // 、
        case 0xff64:
            return u',';
        case 0x3000:
        case 0xa0:
            return u' ';
        case 0x3010:  // 【
        case 0x3016:
        case 0x3014:  // 〔
        case 0x300c:  // 「
        case 0x300e:
            return u'[';
        case 0x3011:
        case 0x3017:
        case 0x3015:
        case 0x300d:
        case 0x300f:
            return u']';
        case 0x2022:
        case 0x30fb:
        case 0xff65:
        case 0x2027:
            return 0xb7;  // the dot inside names
        case 0x2014:
        case 0x2013:
        case 0x2212:
            return u'-';
        // A kGap already in the input becomes a blank, so in the folded text kGap marks only the
        // spans that mask hid.
        case WorkText::kGap:
            return u' ';
        default:
            break;
    }
    // Both halves of a surrogate pair are dropped, so characters beyond the basic plane, such as
    // most emoji, vanish whole.
    if (QChar::isSurrogate(c)) return kDrop;
    if ((c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) ||
        (c >= 0x2066 && c <= 0x2069) || c == 0xfeff || (c >= 0x2600 && c <= 0x27bf) ||
        c == 0xfffd || c == 0xfe0f)
        return kDrop;
    // Tab, CR and LF were handled above; every other control is dropped.
    if (c < 0x20) return kDrop;
    return c;
}

// What a written character shows in a field: letters and digits half-width,
// brackets and everything else as written.
char16_t shown(char16_t c) {
    // Only digits, Latin letters, # and - are narrowed here. Unlike in fold, full-width brackets
    // and punctuation keep their written form.
    if ((c >= 0xff10 && c <= 0xff19) || (c >= 0xff21 && c <= 0xff3a) ||
        (c >= 0xff41 && c <= 0xff5a) || c == 0xff03 || c == 0xff0d)
        return char16_t(c - 0xfee0);
    if (c == 0x3000 || c == 0xa0 || c == u'\t' || c == u'\n' || c == u'\r') return u' ';
    return c;
}

}  // namespace

// Builds the folded text and from_ side by side. from_[k] is the index in original of folded
// character k, so both always have the same length and a dropped character leaves no position.
WorkText::WorkText(const QString& original) : original_(original) {
    t_.reserve(original.size());
    from_.reserve(size_t(original.size()));
    for (qsizetype i = 0; i < original.size(); ++i) {
        const char16_t f = fold(original[i].unicode());
        if (f == kDrop) continue;
        t_ += QChar(f);
        from_.push_back(i);
    }
}

// Clamped to the text. from_ is left alone, so positions keep their meaning after masking.
void WorkText::mask(qsizetype from, qsizetype to) {
    for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, t_.size()); ++i)
        t_[i] = QChar(kGap);
}

// Each masked position gives a blank, and other characters come from the original through shown. A
// blank is skipped at the start or after another blank, and the result is trimmed. Characters that
// fold dropped stay out.
QString WorkText::written(qsizetype from, qsizetype to) const {
    QString out;
    out.reserve(to - from);
    for (qsizetype i = std::max<qsizetype>(0, from); i < std::min(to, t_.size()); ++i) {
        if (t_[i].unicode() == kGap) {
            out += u' ';
            continue;
        }
        const char16_t c = shown(original_[from_[size_t(i)]].unicode());
        if (c == u' ' && (out.isEmpty() || out.endsWith(u' '))) continue;
        out += QChar(c);
    }
    return out.trimmed();
}

namespace {

// A run of `count` digits from i, a single blank or hyphen allowed after
// the digits counted in `gaps` ("138 0013 8000", "8888-8888"); the end, or -1.
qsizetype digitsFrom(QStringView t, qsizetype i, int count, QString* digits,
                     std::initializer_list<int> gaps) {
    // With gaps {3, 7}, "138 0013 8000" takes three digits, skips the blank at n = 3, takes four
    // more, skips the blank at n = 7 and takes four more. It returns the end, with digits
    // "13800138000". A gap is skipped only when a digit follows it.
    int n = 0;
    qsizetype j = i;
    while (j < t.size() && n < count) {
        if (isDigit(t[j])) {
            *digits += t[j];
            ++n;
            ++j;
        } else if (std::find(gaps.begin(), gaps.end(), n) != gaps.end() &&
                   (t[j] == u' ' || t[j] == u'-') && j + 1 < t.size() && isDigit(t[j + 1])) {
            ++j;
        } else {
            break;
        }
    }
    // Fewer than count digits gives -1, but *digits may already hold the partial run, so a caller
    // reusing it must clear it.
    return n == count ? j : -1;
}

bool endsNumber(QStringView t, qsizetype j) {
    // A number may end the text or stand before anything but an ASCII letter or digit, so
    // 13800138000a is no mobile.
    return j >= t.size() || !isAsciiAlnum(t[j]);
}

// An extension after a number: 转806, 转分机806, 分机806, -806, #806, ext 806.
qsizetype extensionFrom(QStringView t, qsizetype j, QString* value) {
    qsizetype k = j;
    while (k < t.size() && t[k] == u' ' && k - j < 2) ++k;
    // Longer words come before their own prefixes (转分机 before 分机 and 转, ext. before ext), so the
    // longest written form wins.
    static const char16_t* words[] = {u"转分机", u"分机号", u"分机", u"转", u"ext.",
                                      u"ext",    u"EXT",    u"-",    u"#"};
    for (const char16_t* w : words) {
        const QStringView word(w);
        if (!t.mid(k).startsWith(word)) continue;
        qsizetype d = k + word.size();
        while (d < t.size() && t[d] == u' ' && d - k - word.size() < 2) ++d;
        qsizetype e = d;
        while (e < t.size() && isDigit(t[e]) && e - d < 6) ++e;
        // Without one to six digits ending there (a seventh digit also fails), nothing is taken. j
        // is returned, which leaves any blanks after the number outside the token.
        if (e == d || !endsNumber(t, e)) return j;
        *value += (word == u"ext." || word == u"ext" || word == u"EXT" ? QStringLiteral("转")
                                                                       : word.toString()) +
                  t.mid(d, e - d).toString();
        return e;
    }
    return j;
}

// Country prefixes of mainland numbers: +86, 0086, 86, each maybe followed by a blank or hyphen.
qsizetype afterPrefix(QStringView t, qsizetype i) {
    // The bracketed and plus forms come before 86. A bare 86 matches the start of any run
    // beginning with 86, which is why the callers fall back to reading from i.
    for (const char16_t* p : {u"(+86)", u"+86", u"0086", u"86"}) {
        const QStringView pv(p);
        if (!t.mid(i).startsWith(pv)) continue;
        qsizetype k = i + pv.size();
        if (k < t.size() && (t[k] == u' ' || t[k] == u'-')) ++k;
        return k;
    }
    return -1;
}

qsizetype mobileAt(QStringView t, qsizetype i, QString* value) {
    auto core = [&](qsizetype k) -> qsizetype {
        // A mobile starts with 1 and a second digit 3–9, has eleven digits, and may be split after
        // the third and the seventh. The value keeps only the digits, then any extension.
        if (k + 1 >= t.size() || t[k] != u'1' || t[k + 1] < u'3' || t[k + 1] > u'9') return -1;
        QString d;
        const qsizetype e = digitsFrom(t, k, 11, &d, {3, 7});
        if (e < 0 || !endsNumber(t, e)) return -1;
        *value = d;
        return extensionFrom(t, e, value);
    };
    // The number after a prefix is tried first. +86 138-0013-8000 gives 13800138000, and the token
    // covers the prefix too.
    if (const qsizetype k = afterPrefix(t, i); k > i)
        if (const qsizetype e = core(k); e > 0) return e;
    return core(i);
}

qsizetype landlineAt(QStringView t, qsizetype i, QString* value) {
    auto body = [&](qsizetype k) -> qsizetype {
        // The area code may stand in brackets, as (0755).
        const bool bracket = k < t.size() && t[k] == u'(';
        if (bracket) ++k;
        if (k + 3 >= t.size() || t[k] != u'0' || !isDigit(t[k + 1]) || t[k + 1] == u'0') return -1;
        // 010 and 02x have three digits, all others four.
        const int areaLength = (t[k + 1] == u'1' || t[k + 1] == u'2') ? 3 : 4;
        for (int a = 0; a < areaLength; ++a)
            if (k + a >= t.size() || !isDigit(t[k + a])) return -1;
        const QString area = t.mid(k, areaLength).toString();
        qsizetype j = k + areaLength;
        if (bracket) {
            if (j >= t.size() || t[j] != u')') return -1;
            ++j;
        }
        // Up to two blanks may stand between area code and number, then an optional hyphen, with
        // at most four blanks and hyphen in all.
        const qsizetype beforeGap = j;
        while (j < t.size() && t[j] == u' ' && j - beforeGap < 2) ++j;
        if (j < t.size() && t[j] == u'-') {
            ++j;
            while (j < t.size() && t[j] == u' ' && j - beforeGap < 4) ++j;
        }
        // The local number must start with 2–9. Eight digits split after the fourth are tried
        // before seven split after the third or fourth. So (0755) 8321-6789 gives 0755-83216789,
        // and 010 2345678 gives 010-2345678.
        if (j >= t.size() || t[j] < u'2' || t[j] > u'9') return -1;
        // Without any gap the whole run must be the number: 075583216789.
        QString d;
        qsizetype e = digitsFrom(t, j, 8, &d, {4});
        if (e < 0 || !endsNumber(t, e)) {
            d.clear();
            e = digitsFrom(t, j, 7, &d, {3, 4});
            if (e < 0 || !endsNumber(t, e)) return -1;
        }
        *value = area + u'-' + d;
        return extensionFrom(t, e, value);
    };
    if (const qsizetype k = afterPrefix(t, i); k > i)
        if (const qsizetype e = body(k); e > 0) return e;
    return body(i);
}

// Hong Kong and Macau (eight digits) and Taiwan (nine) with their country code.
qsizetype foreignAt(QStringView t, qsizetype i, QString* value) {
    qsizetype k = i;
    const bool plus = k < t.size() && t[k] == u'+';
    if (plus) ++k;
    for (const auto& [code, length] :
         {std::pair{u"852", 8}, std::pair{u"853", 8}, std::pair{u"886", 9}}) {
        const QStringView c(code);
        if (!t.mid(k).startsWith(c)) continue;
        qsizetype j = k + c.size();
        // Up to three blanks or hyphens may follow the code.
        const qsizetype gap = j;
        while (j < t.size() && (t[j] == u' ' || t[j] == u'-') && j - gap < 3) ++j;
        // Without a + the code must be followed by a separator, so a bare run such as 85212345678
        // is not read as a Hong Kong number.
        if (j == gap && !plus) return -1;
        QString d;
        const qsizetype e = digitsFrom(t, j, length, &d, {3, 4, 6});
        if (e < 0 || !endsNumber(t, e)) return -1;
        *value = (plus ? QStringLiteral("+") : QString()) + c.toString() + u'-' + d;
        return extensionFrom(t, e, value);
    }
    return -1;
}

// Times of chat messages and order pages: 2024-03-18 14:22:05, 2024/5/3, 10:21.
qsizetype timeAt(QStringView t, qsizetype i) {
    // Moves j over at most hi digits and reports whether at least lo were read. j moves even when
    // it fails.
    auto digits = [&](qsizetype& j, int lo, int hi) {
        const qsizetype s = j;
        while (j < t.size() && isDigit(t[j]) && j - s < hi) ++j;
        return j - s >= lo;
    };
    // A clock is h:mm or hh:mm with an optional :ss, and it must not run into a letter or digit.
    auto clock = [&](qsizetype j) -> qsizetype {
        if (!digits(j, 1, 2) || j >= t.size() || t[j] != u':') return -1;
        ++j;
        if (!digits(j, 2, 2)) return -1;
        if (j + 2 < t.size() && t[j] == u':' && isDigit(t[j + 1])) {
            ++j;
            if (!digits(j, 2, 2)) return -1;
        }
        return endsNumber(t, j) ? j : -1;
    };
    qsizetype j = i;
    // The date needs a four-digit year, then -, /, . or 年, a month of one or two digits, then -,
    // /, . or 月, and a day with an optional 日. Up to two blanks and a clock may follow, as in
    // 2024-03-18 14:22:05.
    if (digits(j, 4, 4) && j < t.size() && QStringView(u"-/.年").contains(t[j])) {
        ++j;
        if (digits(j, 1, 2) && j < t.size() && QStringView(u"-/.月").contains(t[j])) {
            ++j;
            if (digits(j, 1, 2)) {
                if (j < t.size() && t[j] == u'日') ++j;
                qsizetype k = j;
                while (k < t.size() && t[k] == u' ' && k - j < 2) ++k;
                if (const qsizetype e = clock(k); e > 0) return e;
                return endsNumber(t, j) ? j : -1;
            }
        }
    }
    // When there is no date, a bare clock such as 10:21 is read from i.
    return clock(i);
}

// Order numbers, tracking numbers and other long codes: nine digits or more in a row.
qsizetype codeAt(QStringView t, qsizetype i) {
    qsizetype j = i;
    int run = 0, longest = 0;
    // The run takes ASCII letters, digits, _ and -. The whole run is the code once nine digits
    // stand together in it, so SF1234567890 is taken whole.
    while (j < t.size() && (isAsciiAlnum(t[j]) || t[j] == u'_' || t[j] == u'-')) {
        run = isDigit(t[j]) ? run + 1 : 0;
        longest = std::max(longest, run);
        ++j;
    }
    return longest >= 9 ? j : -1;
}

// A postcode: six digits standing alone, maybe in brackets; never a room or a house number.
qsizetype postcodeAt(QStringView t, qsizetype i, QString* value, qsizetype* start) {
    // Six digits right after - or # are taken as part of a room or house number.
    if (i > 0 && (t[i - 1] == u'-' || t[i - 1] == u'#')) return -1;
    for (int k = 0; k < 6; ++k)
        if (i + k >= t.size() || !isDigit(t[i + k])) return -1;
    qsizetype e = i + 6;
    if (!endsNumber(t, e)) return -1;
    // A following 号, 室, 栋 or similar word, or - or #, also marks a house or room number, so
    // 518000号 is no postcode.
    if (e < t.size() && QStringView(u"号室栋楼层单元弄幢座期-#户排").contains(t[e])) return -1;
    *value = t.mid(i, 6).toString();
    *start = i;
    // takeNumbers reaches the digits as a start of their own after skipping the (. Here start
    // moves back, so the mask covers (518000) with its brackets.
    if (i > 0 && t[i - 1] == u'(' && e < t.size() && t[e] == u')') {
        *start = i - 1;
        ++e;
    }
    return e;
}

}  // namespace

std::vector<NumberToken> takeNumbers(WorkText& w) {
    std::vector<NumberToken> out;
    const QString& t = w.text();
    qsizetype i = 0;
    while (i < t.size()) {
        const QChar c = t[i];
        // A number may start only at an ASCII letter, digit, + or ( that no letter or digit comes
        // before, so a match never begins inside a word.
        const bool starts =
            (isAsciiAlnum(c) || c == u'+' || c == u'(') && (i == 0 || !isAsciiAlnum(t[i - 1]));
        if (!starts) {
            ++i;
            continue;
        }
        QString value;
        qsizetype e, start = i;
        NumberToken::Kind kind;
        // The first matcher that succeeds decides. An eleven-digit mobile or a twelve-digit
        // landline such as 075583216789 would also pass codeAt, so phones must be tried before
        // codes.
        if ((e = timeAt(t, i)) > 0) {
            kind = NumberToken::Time;
        } else if ((e = mobileAt(t, i, &value)) > 0) {
            kind = NumberToken::Mobile;
        } else if ((e = landlineAt(t, i, &value)) > 0 || (e = foreignAt(t, i, &value)) > 0) {
            kind = NumberToken::Phone;
        } else if ((e = codeAt(t, i)) > 0) {
            kind = NumberToken::Code;
        } else if ((e = postcodeAt(t, i, &value, &start)) > 0) {
            kind = NumberToken::Postcode;
        } else {
            while (i < t.size() && isAsciiAlnum(t[i])) ++i;
            if (i < t.size() && !isAsciiAlnum(t[i])) ++i;
            continue;
        }
        // Time and Code tokens carry an empty value. start and e are positions in the folded text,
        // and masking hides the span from later steps and from written.
        out.push_back({kind, value, start, e});
        w.mask(start, e);
        i = e;
    }
    return out;
}

}  // namespace batch
