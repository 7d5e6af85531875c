#include "bills/export_invoice/export_invoice_logic.h"

#include <QRegularExpression>

#include "printing/amount_words.h"

namespace bills::export_invoice {

namespace {

using Wide = __int128;

// A decimal text as digits and a scale: "680.23" → 68023, 2. Nothing for
// an empty text, a second point or more than 15 digits.
struct Decimal {
    qint64 digits = 0;
    int scale = 0;
    bool negative = false;
};
std::optional<Decimal> parseDecimal(const QString& text) {
    QString t = text;
    Decimal d;
    if (t.startsWith(u'-')) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    if (point >= 0 && t.indexOf(u'.', point + 1) >= 0) return std::nullopt;
    QString intPart = point >= 0 ? t.left(point) : t;
    QString fracPart = point >= 0 ? t.mid(point + 1) : QString();
    if (intPart.isEmpty() && fracPart.isEmpty()) return std::nullopt;
    // Trailing zeros after the point and leading zeros carry nothing.
    while (fracPart.endsWith(u'0')) fracPart.chop(1);
    while (intPart.startsWith(u'0')) intPart.remove(0, 1);
    const QString all = intPart + fracPart;
    if (all.size() > 15) return std::nullopt;
    for (QChar c : all)
        if (c < u'0' || c > u'9') return std::nullopt;
    d.digits = all.isEmpty() ? 0 : all.toLongLong();
    d.scale = int(fracPart.size());
    return d;
}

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
    if ((num % den) * 2 >= den) ++q;
    return neg ? -q : q;
}

Cents toCents(const Decimal& d) {
    const Wide v = d.scale <= 2 ? Wide(d.digits) * pow10(2 - d.scale) : roundDiv(d.digits, pow10(d.scale - 2));
    return Cents(d.negative ? -v : v);
}

bool inRange(Cents c) { return c >= 0 && c < kTotalLimitCents; }

}  // namespace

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

QString centsText(Cents cents, bool withThousands) {
    const bool neg = cents < 0;
    const quint64 a = neg ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(a / 100);
    if (withThousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    const QString frac = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return (neg ? QStringLiteral("-") : QString()) + whole + u'.' + frac;
}

QString centsWords(Cents cents) { return printing::getStandardChineseJEDX(centsText(cents, false)); }

std::optional<Cents> parseDecimalCents(const QString& text) {
    QString t = foldWideForms(text).trimmed();
    // Commas only as thousands separators: "1,000.5" yes, "1,5" no.
    if (t.contains(u',')) {
        static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
        if (!grouped.match(t).hasMatch()) return std::nullopt;
        t.remove(u',');
    }
    const auto d = parseDecimal(t);
    if (!d) return std::nullopt;
    return toCents(*d);
}

std::optional<Cents> amountInText(const QString& text) {
    static const QRegularExpression runs(QStringLiteral("[0-9,.]{1,16}"));
    QString last;
    auto it = runs.globalMatch(foldWideForms(text));
    while (it.hasNext()) last = it.next().captured(0);
    last.remove(u',');
    if (last.isEmpty()) return std::nullopt;
    const auto d = parseDecimal(last);
    if (!d) return std::nullopt;
    return toCents(*d);
}

LineSum lineSum(const QString& quantityText, const QString& priceText) {
    const QString q = foldWideForms(quantityText).trimmed();
    const QString p = foldWideForms(priceText).trimmed();
    LineSum r;
    if (q.isEmpty() && p.isEmpty()) return r;
    auto parse = [](const QString& t) -> std::optional<Decimal> {
        QString s = t;
        if (s.contains(u',')) {
            static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
            if (!grouped.match(s).hasMatch()) return std::nullopt;
            s.remove(u',');
        }
        return parseDecimal(s);
    };
    const auto qd = q.isEmpty() ? std::optional<Decimal>(Decimal{1, 0, false}) : parse(q);
    const auto pd = p.isEmpty() ? std::optional<Decimal>(Decimal{0, 0, false}) : parse(p);
    if (!qd || !pd) {
        r.state = LineSum::State::NotANumber;
        r.badText = !qd ? quantityText.trimmed() : priceText.trimmed();
        return r;
    }
    // Exact product, then to cents: 2.5 × 3.125 = 7.8125 → 7.81.
    Wide prod = Wide(qd->digits) * Wide(pd->digits);
    const int scale = qd->scale + pd->scale;
    Wide cents = scale <= 2 ? prod * pow10(2 - scale) : roundDiv(prod, pow10(scale - 2));
    if (qd->negative != pd->negative) cents = -cents;
    if (cents >= Wide(kTotalLimitCents) || cents < 0) {
        r.state = LineSum::State::OutOfRange;
        return r;
    }
    r.state = LineSum::State::Ok;
    r.cents = Cents(cents);
    r.text = centsText(r.cents, true);
    return r;
}

QString notANumberMessage(const QString& badText) {
    return QStringLiteral("“") + badText + QStringLiteral("”不是有效的数值！");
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
    const auto a = colon > 0 ? parseDecimal(last.left(colon)) : std::nullopt;
    const auto b = colon > 0 ? parseDecimal(last.mid(colon + 1)) : std::nullopt;
    if (!a || !b) {
        r.message = kBadRateMessage;
        return r;
    }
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
    if (v >= Wide(kTotalLimitCents) * 100000 || v <= -Wide(kTotalLimitCents) * 100000) return -1;
    return Cents(v);
}

RateTyping rateTyped(const QString& barText, const QString& invoiceRate) {
    RateTyping r;
    r.barText = barText;
    if (barText == invoiceRate) return r;
    const qsizetype wide = r.barText.indexOf(QStringLiteral("："));
    if (wide >= 0) r.barText.remove(wide, 1);
    const qsizetype colon = r.barText.indexOf(u':');
    r.takeIt = colon >= 0 && !r.barText.endsWith(u':') && r.barText != invoiceRate;
    return r;
}

Totals computeTotals(const QStringList& sums, const QStringList& fobs, const QString& rateText,
                     const TotalOptions& o, const QString& code, const QString& name) {
    Totals t;
    auto addUp = [&t](const QStringList& texts, bool fob, Cents* total) {
        for (int i = 0; i < texts.size(); ++i) {
            const QString s = texts[i];
            if (s.trimmed().isEmpty()) continue;
            const auto c = amountInText(s);
            if (!c) {
                t.error = fob ? Totals::Error::BadFob : Totals::Error::BadSum;
                t.badLine = i + 1;
                t.badIsFob = fob;
                t.message = fob ? QStringLiteral("请输入正确的离岸价(如：256.89 或 USD256.89)！")
                                : QStringLiteral("不正确的金额(") + s + QStringLiteral(")！");
                return false;
            }
            *total += *c;
            if (*total >= kTotalLimitCents) {
                t.error = Totals::Error::OutOfRange;
                t.badLine = i + 1;
                t.badIsFob = fob;
                t.message = kRangeMessage;
                return false;
            }
        }
        return true;
    };
    if (!addUp(sums, false, &t.sales) || !addUp(fobs, true, &t.fob)) return t;
    if (!inRange(t.sales) || !inRange(t.fob)) {
        t.error = Totals::Error::OutOfRange;
        t.badIsFob = !inRange(t.fob);
        t.message = kRangeMessage;
        return t;
    }
    const Rate rate = parseRate(rateText);
    if (!rate.ok && (t.sales != 0 || t.fob != 0)) {
        t.error = Totals::Error::Rate;
        t.message = rate.message;
    }
    t.salesRmb = convert(t.sales, rate);
    t.fobRmb = convert(t.fob, rate);
    if (!inRange(t.salesRmb) || !inRange(t.fobRmb)) {
        t.error = Totals::Error::OutOfRange;
        t.message = kRangeMessage;
        return t;
    }
    // An invoice without any sales amount shows no sales totals at all, so a
    // new invoice prints none.
    bool anySale = false;
    for (const QString& s : sums) anySale = anySale || !s.trimmed().isEmpty();
    if (t.sales != 0) t.waiXX = (o.codeInFigures ? code : QString()) + centsText(t.sales, false);
    if (anySale) {
        t.waiDX = (o.nameBeforeWords ? name : QString()) + centsWords(t.sales);
        t.rmbXX = (o.codeInFigures ? QStringLiteral("RMB") : QString()) + centsText(t.salesRmb, false);
        t.rmbDX = (o.rmbWordsPrefix ? QStringLiteral("人民币") : QString()) + centsWords(t.salesRmb);
    }
    if (t.fob != 0) t.fobWaiXX = code + centsText(t.fob, true);
    if (t.fobRmb != 0) t.fobRmbXX = QStringLiteral("RMB") + centsText(t.fobRmb, true);
    return t;
}

namespace {

struct Column {
    const char* control;
    const char* column;
};
// Items written and read back one to one.
const Column kPlain[] = {
    {"zdXiaoHComp", "销方单位"}, {"zdXiaoHAddr", "销方地址"}, {"zdXiaoHPhone", "销方电话"},
    {"zdGouHComp", "购方单位"},  {"zdGouHAddr", "购方地址"},  {"zdGouHPhone", "购方电话"},
    {"zdCheckDMNo", "发票代码"}, {"zdKaiPRen", "开票人"},     {"zdHeTNo", "合同号码"},
    {"zdTrustNo", "信用证号"},   {"zdTradeType", "贸易方式"}, {"zdShouHType", "收汇方式"},
    {"zdYunSTool", "运输方式"},  {"zdPortFrom", "启运港"},    {"zdPortMid", "转运港"},
    {"zdPortDest", "目的港"},    {"zdExchRate", "当期汇率"},  {"zdDef1", "自定义1"},
    {"zdDef2", "自定义2"},       {"zdDef3", "自定义3"},       {"zdRemark", "备注"},
};
const Column kLine[] = {{"zdOrdNo", "订单号码"}, {"zdGoodName", "商品名称"}, {"zdUnit", "单位"},
                        {"zdAmount", "数量"},    {"zdPrice", "单价"},       {"zdSum", "销售额"},
                        {"zdD2Price", "离岸价"}};

QString withoutFirst(QString text, const QString& code) {
    if (!code.isEmpty()) {
        const qsizetype i = text.indexOf(code);
        if (i >= 0) text.remove(i, code.size());
    }
    return text;
}

}  // namespace

BillRow rowFromItems(const ItemValues& items, const QString& moneyName, const QString& moneyCode,
                     const QDate& date) {
    BillRow row;
    for (const auto& c : kPlain) row.insert(QString::fromUtf8(c.column), items.value(QLatin1String(c.control)));
    for (int n = 1; n <= kLines; ++n)
        for (const auto& c : kLine)
            row.insert(QString::fromUtf8(c.column) + QString::number(n),
                       items.value(QLatin1String(c.control) + QString::number(n)));
    row.insert(QStringLiteral("票据编号"), items.value(QStringLiteral("zdCheckNo")));
    row.insert(QStringLiteral("币种"), moneyName);
    row.insert(QStringLiteral("金额合计"), withoutFirst(items.value(QStringLiteral("zdWaiHJXX")), moneyCode));
    row.insert(QStringLiteral("离岸价合计"), withoutFirst(items.value(QStringLiteral("zdFobWaiHJXX")), moneyCode));
    row.insert(QStringLiteral("出票日期"), date.toString(QStringLiteral("yyyy-MM-dd")));
    return row;
}

ItemValues itemsFromRow(const BillRow& row) {
    ItemValues items;
    for (const auto& c : kPlain) items.insert(QLatin1String(c.control), row.value(QString::fromUtf8(c.column)));
    for (int n = 1; n <= kLines; ++n)
        for (const auto& c : kLine)
            items.insert(QLatin1String(c.control) + QString::number(n),
                         row.value(QString::fromUtf8(c.column) + QString::number(n)));
    QString number = row.value(QStringLiteral("票据编号"));
    if (number.trimmed().isEmpty()) number = row.value(QStringLiteral("发票编号"));
    items.insert(QStringLiteral("zdCheckNo"), number);
    return items;
}

}  // namespace bills::export_invoice
