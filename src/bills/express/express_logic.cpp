/*
 * Express slip logic. formatAmount turns a typed amount into capital words or per-digit cells, and
 * figuresOfAmountText turns such text back into figures, keeping a result only if converting it
 * again gives the same text. The rest cleans fee text, joins and splits a mobile number inside the
 * phone text, picks an address font size, and holds the fixed tables of party blocks, item groups
 * and saved columns. The functions keep no state of their own; each table is a function-local
 * static built on its first call, so the tables may call one another in any order.
 */
#include "bills/express/express_logic.h"

#include "bills/express/express_items.h"

#include "printing/amount_words.h"

#include <QRegularExpression>
#include <optional>

namespace bills::express {

const BillKindInfo& expressKindInfo() { return BillKindInfo::express(); }

// ---------------------------------------------------------------- amount

const QStringList& amountFormats() {
    // Each cell format is a pattern of 0s with an optional point, then a label that
    // parseAmountFormat ignores because it reads only up to the first blank. figuresOfAmountText
    // tries these in list order, so earlier entries win when a shown text fits several.
    static const QStringList f = {
        QStringLiteral("00000.00  限万位到分"),
        QStringLiteral("00000.0   限万位到角"),
        QStringLiteral("00000     限万位无小数"),
        QStringLiteral("0000.00   限千位到分"),
        QStringLiteral("0000.0    限千位到角"),
        QStringLiteral("0000      限千位无小数"),
        QStringLiteral("000.00    限百位到分"),
        QStringLiteral("000.0     限百位到角"),
        QStringLiteral("000       限百位无小数"),
        QStringLiteral("000000.00 限十万位到分"),
        QStringLiteral("000000.0  限十万位到角"),
        QStringLiteral("000000    限十万位无小数"),
        kFiguresFormat,
        kWordsFormat,
    };
    return f;
}

// Example: "0000.00  限千位到分" gives head "0000.00", point 4, so 4 boxes and pattern "0.00"; "000"
// gives 3 boxes and pattern "0". Any head that is empty, holds a character other than 0 or a
// point, or starts with a point leaves the default AmountFormat unchanged.
AmountFormat parseAmountFormat(const QString& formatText) {
    AmountFormat f;
    const QString t = formatText.trimmed();
    if (t == kWordsFormat) {
        f.mode = AmountFormat::Mode::Words;
        return f;
    }
    const int blank = t.indexOf(u' ');
    const QString head = blank < 0 ? t : t.left(blank);
    if (head.isEmpty()) return f;
    for (QChar c : head)
        if (c != u'0' && c != u'.') return f;
    const int point = head.indexOf(u'.');
    if (point == 0) return f;
    f.mode = AmountFormat::Mode::Cells;
    if (point < 0) {
        f.boxes = head.size();
        f.pattern = QStringLiteral("0");
    } else {
        f.boxes = point;
        // The pattern keeps the last integer 0 plus the decimals, so "00000.0" becomes "0.0".
        f.pattern = head.mid(point - 1);
    }
    return f;
}

// Returns the typed text unchanged, with the default outcome, for the figures format or for blank
// input. Otherwise the outcome is Invalid or Converted; on Invalid the text stays as typed.
AmountText formatAmount(const QString& formatText, const QString& typed) {
    AmountText r;
    r.text = typed;
    const AmountFormat f = parseAmountFormat(formatText);
    if (f.mode == AmountFormat::Mode::Figures) return r;
    if (typed.trimmed().isEmpty()) return r;
    // Blanks around the figures make it no plain number, as letters do.
    const QString amount = typed;
    if (!printing::isNumberText(amount)) {
        r.outcome = AmountText::Outcome::Invalid;
        return r;
    }
    bool ok = false;
    const QString out = f.mode == AmountFormat::Mode::Words
                            ? printing::getStandardChineseJEDX(amount, &ok)
                            : printing::getChineseDigitCells(amount, f.boxes, f.pattern, &ok);
    if (!ok) {
        // Several points and the like: digits and points, yet no number.
        r.outcome = AmountText::Outcome::Invalid;
        return r;
    }
    r.outcome = AmountText::Outcome::Converted;
    r.text = out;
    return r;
}

namespace {

// Position in the capital digit string, so 零 is 0 and 玖 is 9; any other character gives -1.
int capitalValue(QChar c) {
    static const QString digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    return int(digits.indexOf(c));
}

// Capital words as getStandardChineseJEDX writes them, in cents; nullopt
// for anything else.
std::optional<QString> figuresOfWords(const QString& original) {
    // digit holds the last capital digit read. 拾, 佰 and 仟 add it with their weight into section, 万
    // moves section into wan, 亿 moves everything into total, and 元 closes the integer part.
    // Example: "壹万贰仟叁佰元伍角" gives wan 10000, section 2300, total 12300 at 元, cents 50, so the
    // result is "12300.50".
    QString t = original;
    bool negative = false;
    if (t.startsWith(u'负')) {
        negative = true;
        t.remove(0, 1);
    }
    if (t.endsWith(u'整')) t.chop(1);
    if (t.isEmpty()) return std::nullopt;
    qint64 total = 0, wan = 0, section = 0, cents = 0;
    int digit = 0;
    bool inFraction = false;
    for (QChar c : t) {
        const int v = capitalValue(c);
        if (v >= 0) {
            digit = v;
            continue;
        }
        // After 元, 角 or 分, only 角 and 分 may follow, so units written in the wrong order are
        // refused.
        if (inFraction && c != u'角' && c != u'分') return std::nullopt;
        switch (c.unicode()) {
            case u'拾': section += digit * 10; break;
            case u'佰': section += digit * 100; break;
            case u'仟': section += digit * 1000; break;
            case u'万': wan += (section + digit) * 10000; section = 0; break;
            case u'亿': total += (wan + section + digit) * 100000000LL; wan = section = 0; break;
            case u'元':
                total += wan + section + digit;
                wan = section = 0;
                inFraction = true;
                break;
            case u'角': cents += digit * 10; inFraction = true; break;
            case u'分': cents += digit; inFraction = true; break;
            default: return std::nullopt;
        }
        digit = 0;
        // A total above fourteen 9s is refused at once, so later units cannot push it further.
        if (total > 99999999999999LL) return std::nullopt;
    }
    // A final digit with no unit after it, as in words without 元, still counts as units.
    total += wan + section + digit;
    // Cents always get two digits: 5 cents gives ".05".
    const QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(total) + u'.' +
                         QString::number(cents).rightJustified(2, u'0');
    // Only what reads back as the very same words is taken.
    bool ok = false;
    if (printing::getStandardChineseJEDX(text, &ok) != original || !ok) return std::nullopt;
    return text;
}

// Length must be exactly boxes plus decimals. Example: 4 boxes with "0.00" and "零壹贰叁肆伍" give
// digits "012345", integer "0123" trimmed to "123", and text "123.45", which must then convert
// back to the same cells.
std::optional<QString> figuresOfCells(const QString& t, const AmountFormat& f) {
    if (f.mode != AmountFormat::Mode::Cells) return std::nullopt;
    // Patterns other than "0" and "0.0" are taken to have two decimals.
    const int decimals = f.pattern == QLatin1String("0") ? 0 : f.pattern == QLatin1String("0.0") ? 1 : 2;
    if (t.size() != f.boxes + decimals) return std::nullopt;
    QString digits;
    for (QChar c : t) {
        const int v = capitalValue(c);
        if (v < 0) return std::nullopt;
        digits += QChar(u'0' + v);
    }
    QString intPart = digits.left(f.boxes);
    while (intPart.size() > 1 && intPart.startsWith(u'0')) intPart.remove(0, 1);
    const QString text = decimals > 0 ? intPart + u'.' + digits.right(decimals) : intPart;
    // Cells of nothing but 零 came from an amount that rounded away: 0.
    if (!digits.contains(QRegularExpression(QStringLiteral("[1-9]")))) return QStringLiteral("0");
    bool ok = false;
    if (printing::getChineseDigitCells(text, f.boxes, f.pattern, &ok) != t || !ok) return std::nullopt;
    return text;
}

}  // namespace

// Blank or already numeric text is returned as given, untrimmed. Words are tried first, then cells
// in the given format, then cells in every listed format. An empty string means no reading
// matched.
QString figuresOfAmountText(const QString& shownIn, const QString& formatText) {
    const QString shown = shownIn.trimmed();
    if (shown.isEmpty() || printing::isNumberText(shown)) return shownIn;
    if (shown == QStringLiteral("零")) return QStringLiteral("0");
    if (const auto w = figuresOfWords(shown)) return *w;
    if (const auto c = figuresOfCells(shown, parseAmountFormat(formatText))) return *c;
    for (const QString& f : amountFormats())
        if (const auto c = figuresOfCells(shown, parseAmountFormat(f))) return *c;
    return {};
}

// ---------------------------------------------------------------- fees

QString cleanFeeText(const QString& text) {
    // Only ASCII or full-width digits, the points ".", "。" and the full-width point, ASCII and
    // full-width commas, and ASCII or ideographic blanks are accepted; any other character returns
    // the text unchanged. Blank text is also returned untouched.
    const QString t = text.trimmed();
    if (t.isEmpty()) return text;
    for (QChar c : t) {
        const char16_t u = c.unicode();
        const bool digit = (u >= u'0' && u <= u'9') || (u >= 0xFF10 && u <= 0xFF19);
        const bool point = u == u'.' || u == 0x3002 || u == 0xFF0E;
        const bool comma = u == u',' || u == 0xFF0C;
        if (!digit && !point && !comma && u != u' ' && u != 0x3000) return text;
    }
    const QString n = printing::normalizeNumberText(t);
    // The normalized form is used only if it has at most one point and isNumberText accepts it;
    // otherwise the original text stays.
    if (n.count(u'.') > 1 || !printing::isNumberText(n)) return text;
    return n;
}

// ---------------------------------------------------------------- mobile and phone

QString mergeHandsetIntoPhone(const QString& phone, const QString& mobile) {
    // Example: phone A and mobile B give "A\B". The contains test is a substring match, so a
    // mobile already anywhere inside the phone is not added again.
    if (mobile.isEmpty()) return phone;
    if (phone.isEmpty()) return mobile;
    if (phone.contains(mobile)) return phone;
    return phone + u'\\' + mobile;
}

// Removes only the first "\mobile". A mobile that filled an empty phone has no backslash before
// it, so it stays.
QString removeHandsetFromPhone(const QString& phone, const QString& mobile) {
    if (mobile.isEmpty()) return phone;
    QString p = phone;
    const QString part = u'\\' + mobile;
    const int i = p.indexOf(part);
    if (i >= 0) p.remove(i, part.size());
    return p;
}

// ---------------------------------------------------------------- address memo

int addressFontSize(int lines, int height, int eightUpTo) {
    // Single-line text is always 9. Example: 3 lines, height 30, eightUpTo 40 gives 8. If
    // eightUpTo is 21 or less, 8 is never chosen.
    if (lines < 2) return 9;
    if (height <= 21) return 7;
    if (height <= eightUpTo) return 8;
    return 9;
}

// ---------------------------------------------------------------- party blocks

QStringList PartyBlock::names() const {
    // The same order as values(), so callers can pair the two lists by position.
    return {company, contact, province, city, town, address, phone, handset, country, zipcode};
}

// A null person gives every item of the block an empty string, which clears the block.
std::vector<std::pair<QString, QString>> PartyBlock::values(const contacts::TPerson* p) const {
    // Phone before mobile: a mobile arriving in a hidden item may fill the empty phone.
    if (!p) {
        std::vector<std::pair<QString, QString>> out;
        for (const QString& n : names()) out.emplace_back(n, QString());
        return out;
    }
    return {{company, p->Name},   {contact, p->Contactor}, {province, p->Province},
            {city, p->City},      {town, p->Town},         {address, p->Address},
            {phone, p->Phone},    {handset, p->Handset},   {country, p->Country},
            {zipcode, p->Zipcode}};
}

const PartyBlock& senderBlock() {
    // The braces follow PartyBlock's member order, so this order must match the one names()
    // returns.
    static const PartyBlock b{items::zdHKR,          items::zdHKRLXR,
                              items::zdHKRS,         items::zdHKRXS,
                              items::edtFJRTown,     items::zdHkrDZ,
                              items::zdhkrDH,        items::hkrHandset,
                              items::edtCountryFrom, items::zdHKRYB};
    return b;
}

const PartyBlock& receiverBlock() {
    static const PartyBlock b{items::zdSKR,          items::zdSKRLXR,
                              items::zdSKRS,         items::zdSKRXS,
                              items::edtSJRTown,     items::zdSkrDZ,
                              items::zdskrDH,        items::skrHandset,
                              items::edtCountryDest, items::zdSKRYB};
    return b;
}

// Unlike the block, this list adds the destination station and lists phone, postcode and address
// in another order. The customer number is not included.
const QStringList& receiverItems() {
    static const QStringList l = {items::zdSKR,      items::zdSKRLXR,
                                  items::zdSKRS,     items::zdSKRXS,
                                  items::zdskrDH,    items::zdSKRYB,
                                  items::zdSkrDZ,    items::edtSJRTown,
                                  items::skrHandset, items::edtCountryDest,
                                  items::cbDestSite};
    return l;
}

const QStringList& senderItems() {
    // The sender list adds the origin station and the signature to the block's items. The customer
    // number is not included.
    static const QStringList l = {items::zdHKR,      items::zdHKRLXR,
                                  items::zdHKRS,     items::zdHKRXS,
                                  items::zdhkrDH,    items::zdHKRYB,
                                  items::zdHkrDZ,    items::edtFJRTown,
                                  items::hkrHandset, items::edtCountryFrom,
                                  items::cbFromSite, items::zdSign};
    return l;
}

const QStringList& dateItems() {
    static const QStringList l = {items::zdNian, items::zdYue,
                                  items::zdRi, items::zdTime,
                                  items::SelDate};
    return l;
}

// ---------------------------------------------------------------- columns

const std::vector<ColumnOf>& savedColumns() {
    // Order matters on reopening: the receiver city comes before the
    // destination station, which the city may overwrite; phone before mobile.
    static const std::vector<ColumnOf> c = [] {
        // Each entry pairs an item with the header of its saved column. The customer numbers, the
        // signature and zdJEDX1 have no column, so they are not saved.
        return std::vector<ColumnOf>{
            {items::zdPJBH, QStringLiteral("快递单号")},
            {items::zdUserCode, QStringLiteral("快递帐号")},
            {items::zdHKR, QStringLiteral("寄件单位")},
            {items::zdHKRLXR, QStringLiteral("寄件联系人")},
            {items::zdHKRS, QStringLiteral("寄件省")},
            {items::zdHKRXS, QStringLiteral("寄件市县")},
            {items::edtFJRTown, QStringLiteral("寄件镇区")},
            {items::zdHkrDZ, QStringLiteral("寄件地址")},
            {items::zdhkrDH, QStringLiteral("寄件电话")},
            {items::hkrHandset, QStringLiteral("寄方手机")},
            {items::edtCountryFrom, QStringLiteral("寄件国家")},
            {items::zdHKRYB, QStringLiteral("寄方邮编")},
            {items::cbFromSite, QStringLiteral("始发站")},
            {items::zdSKR, QStringLiteral("收件单位")},
            {items::zdSKRLXR, QStringLiteral("收件联系人")},
            {items::zdSKRS, QStringLiteral("收件省")},
            {items::zdSKRXS, QStringLiteral("收件市县")},
            {items::edtSJRTown, QStringLiteral("收件镇区")},
            {items::zdSkrDZ, QStringLiteral("收件地址")},
            {items::zdskrDH, QStringLiteral("收件电话")},
            {items::skrHandset, QStringLiteral("收方手机")},
            {items::edtCountryDest, QStringLiteral("收件国家")},
            {items::zdSKRYB, QStringLiteral("收方邮编")},
            {items::cbDestSite, QStringLiteral("目的站")},
            {items::zdWPNR, QStringLiteral("物品内容")},
            {items::edtAmount, QStringLiteral("件数")},
            {items::edtWeight, QStringLiteral("重量")},
            {items::zdTiJi, QStringLiteral("体积")},
            {items::zdBz, QStringLiteral("备注")},
            {items::edtMoney, QStringLiteral("总费用")},
            {items::zdYunFee, QStringLiteral("运费")},
            {items::zdBJJE, QStringLiteral("保价金额")},
            {items::zdBJFee, QStringLiteral("保价费")},
            {items::zdDaisJE, QStringLiteral("代收金额")},
            {items::zdShouxuFee, QStringLiteral("手续费")},
            {items::zdJiaJiFee, QStringLiteral("加急费")},
            {items::zdBaoZFee, QStringLiteral("包装费")},
            {items::zdSongHFee, QStringLiteral("送货费")},
            {items::zdQiTaFee, QStringLiteral("其他费")},
            {items::zdTime, QStringLiteral("寄件时间")},
            {items::zdDef(1), QStringLiteral("自定义1")},
            {items::zdDef(2), QStringLiteral("自定义2")},
            {items::zdDef(3), QStringLiteral("自定义3")},
            {items::zdDef(4), QStringLiteral("自定义4")},
            {items::zdDef(5), QStringLiteral("自定义5")},
        };
    }();
    return c;
}

const QStringList& trackedItems() {
    static const QStringList l = [] {
        // removeDuplicates keeps the first occurrence. edtWeight and zdTiJi come again through
        // feeItems and are dropped there.
        QStringList t = senderBlock().names() + receiverBlock().names();
        t << items::zdPJBH << items::zdWPNR << items::zdBz
          << items::edtAmount << items::edtWeight
          << items::edtMoney << items::zdTiJi << items::cbFromSite
          << items::cbDestSite << items::zdJFKHBM
          << items::zdSFKHBM;
        t += feeItems().mid(1);  // edtMoney is already in
        for (int i = 1; i <= 5; ++i) t << items::zdDef(i);
        t.removeDuplicates();
        return t;
    }();
    return l;
}

const QStringList& feeItems() {
    // edtMoney must stay first, because trackedItems skips the first entry. Weight and volume are
    // listed here together with the charges.
    static const QStringList l = {
        items::edtMoney,   items::zdYunFee,  items::zdBJJE,
        items::zdBJFee,    items::zdDaisJE,  items::zdShouxuFee,
        items::zdJiaJiFee, items::zdBaoZFee, items::zdSongHFee,
        items::zdQiTaFee,  items::edtWeight, items::zdTiJi};
    return l;
}

}  // namespace bills::express
