#include "bills/freight_invoice/freight_invoice_logic.h"

#include "printing/amount_words.h"

namespace bills::freight_invoice {

namespace {

using Wide = __int128;

struct Decimal {
    qint64 digits = 0;
    int scale = 0;
    bool negative = false;
};

// Digits with at most one point and an optional leading minus.
std::optional<Decimal> parseDecimal(const QString& text, bool allowSign) {
    QString t = text;
    Decimal d;
    if (allowSign && t.startsWith(u'-')) {
        d.negative = true;
        t.remove(0, 1);
    }
    const qsizetype point = t.indexOf(u'.');
    if (point >= 0 && t.indexOf(u'.', point + 1) >= 0) return std::nullopt;
    QString intPart = point >= 0 ? t.left(point) : t;
    QString fracPart = point >= 0 ? t.mid(point + 1) : QString();
    if (intPart.isEmpty() && fracPart.isEmpty()) return std::nullopt;
    for (QChar c : intPart + fracPart)
        if (c < u'0' || c > u'9') return std::nullopt;
    while (fracPart.endsWith(u'0')) fracPart.chop(1);
    while (intPart.startsWith(u'0')) intPart.remove(0, 1);
    const QString all = intPart + fracPart;
    if (all.size() > 15) return std::nullopt;
    d.digits = all.isEmpty() ? 0 : all.toLongLong();
    d.scale = int(fracPart.size());
    return d;
}

Wide pow10(int n) {
    Wide r = 1;
    while (n-- > 0) r *= 10;
    return r;
}

Wide roundDiv(Wide num, Wide den) {
    const bool neg = num < 0;
    if (neg) num = -num;
    Wide q = num / den;
    if ((num % den) * 2 >= den) ++q;
    return neg ? -q : q;
}

// Exact decimal text of digits × 10^-scale without trailing zeros.
QString plainText(Wide digits, int scale, bool negative) {
    QString s;
    if (digits == 0) return QStringLiteral("0");
    Wide v = digits;
    while (v > 0) {
        s.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    if (scale > 0) {
        while (s.size() <= scale) s.prepend(u'0');
        s.insert(s.size() - scale, u'.');
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    return (negative ? QStringLiteral("-") : QString()) + s;
}

}  // namespace

std::optional<Cents> parseCents(const QString& text) {
    const auto d = parseDecimal(text.trimmed(), true);
    if (!d) return std::nullopt;
    const Wide v = d->scale <= 2 ? Wide(d->digits) * pow10(2 - d->scale) : roundDiv(d->digits, pow10(d->scale - 2));
    return Cents(d->negative ? -v : v);
}

QString centsText(Cents cents, bool withThousands) {
    const bool neg = cents < 0;
    const quint64 a = neg ? quint64(-(cents + 1)) + 1 : quint64(cents);
    QString whole = QString::number(a / 100);
    if (withThousands)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    return (neg ? QStringLiteral("-") : QString()) + whole + u'.' +
           QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
}

std::optional<QString> lineAmount(const QString& quantityText, const QString& priceText) {
    const QString q = quantityText.trimmed();
    const QString p = priceText.trimmed();
    const auto qd = q.isEmpty() ? std::optional<Decimal>(Decimal{1, 0, false}) : parseDecimal(q, false);
    const auto pd = p.isEmpty() ? std::optional<Decimal>(Decimal{0, 0, false}) : parseDecimal(p, false);
    if (!qd || !pd) return std::nullopt;
    return plainText(Wide(qd->digits) * pd->digits, qd->scale + pd->scale, false);
}

QString lineText(Cents cents, bool withThousands, bool withCode, const QString& moneyCode) {
    return (withCode ? moneyCode : QString()) + centsText(cents, withThousands);
}

bool isZeroLineText(const QString& text) {
    static const QStringList zeros = {QStringLiteral("0"),     QStringLiteral("0.00"),
                                      QStringLiteral("0.0"),   QStringLiteral("￥0"),
                                      QStringLiteral("￥0.00"), QStringLiteral("￥0.0")};
    return zeros.contains(text);
}

TotalCheck checkTotal(const QString& text, Cents* cents) {
    const QString t = text.trimmed();
    Cents c = 0;
    if (!t.isEmpty()) {
        const auto v = parseCents(t);
        if (!v) {
            // A number too long to count is out of range, not "not a number".
            const auto d = parseDecimal(t, true);
            if (!d && t.size() > 15) {
                bool ok = false;
                t.toDouble(&ok);
                if (ok) return TotalCheck::OutOfRange;
            }
            return TotalCheck::NotANumber;
        }
        c = *v;
    }
    if (cents) *cents = c;
    if (c >= kTotalLimitCents || c < 0) return TotalCheck::OutOfRange;
    return TotalCheck::Ok;
}

std::array<QString, 11> capitalBoxes(Cents cents) {
    std::array<QString, 11> boxes;
    if (cents <= 0) return boxes;
    const QString cells = printing::getChineseDigitCells(centsText(cents, false), 9, QStringLiteral(".00"));
    if (cells == QStringLiteral("零") || cells.size() != 11) return boxes;
    for (int i = 0; i < 11; ++i) boxes[i] = cells.mid(i, 1);
    return boxes;
}

TotalTexts totalTexts(Cents cents, const TotalOptions& o, const QString& moneyCode, const QString& currencyName) {
    TotalTexts t;
    t.figures = centsText(cents, false);
    if (cents == 0) {
        t.capitals = QStringLiteral("零元整");
        return t;
    }
    QString printed = (o.totalWithCode ? moneyCode : QString()) + centsText(cents, true);
    if (!o.totalThousands) printed.remove(u',');
    if (o.totalWithYuan) printed += QStringLiteral("元");
    t.printed = printed;
    t.boxes = capitalBoxes(cents);
    QString words = o.nonStandard ? printing::getNoStandardChineseJEDX(t.boxes)
                                  : printing::getStandardChineseJEDX(centsText(cents, false));
    if (currencyName != QStringLiteral("人民币") || o.rmbPrefix) words = currencyName + words;
    if (o.yuanAsCircle) words.replace(QStringLiteral("元"), QStringLiteral("圆"));
    t.capitals = words;
    return t;
}

namespace {

struct Column {
    const char* control;
    const char* column;
};
const Column kPlain[] = {{"zdFPDM", "票据代码"}, {"zdGKMC", "顾客名称"}, {"zdGKShuiHao", "顾客税号"},
                         {"KPRen", "开票人"},    {"SKRen", "收款人"},    {"zdRemark", "备注"},
                         {"zdHJJEXX", "合计金额"}};
const Column kLine[] = {{"zdSFNR", "收费内容"}, {"zdHuoHao", "货号"}, {"zdGuiGe", "规格"}, {"zdDW", "单位"},
                        {"zdSL", "数量"},       {"zdDJ", "单价"},     {"zdJEXX", "金额"}};

}  // namespace

BillRow rowFromItems(const ItemValues& items, const QString& currencyName, const QDate& date,
                     const std::array<bool, 10>& visibleDefs) {
    BillRow row;
    for (const auto& c : kPlain) row.insert(QString::fromUtf8(c.column), items.value(QLatin1String(c.control)));
    row.insert(QStringLiteral("票据编号"), items.value(QStringLiteral("zdPJBH")));
    row.insert(QStringLiteral("币种"), currencyName);
    row.insert(QStringLiteral("出票日期"), date.toString(QStringLiteral("yyyy-MM-dd")));
    for (int n = 1; n <= kLines; ++n)
        for (const auto& c : kLine)
            row.insert(QString::fromUtf8(c.column) + QString::number(n),
                       items.value(QLatin1String(c.control) + QString::number(n)));
    for (int i = 1; i <= 10; ++i)
        if (visibleDefs[i - 1])
            row.insert(QStringLiteral("自定义%1").arg(i), items.value(QStringLiteral("zdDef%1").arg(i)));
    return row;
}

ItemValues itemsFromRow(const BillRow& row) {
    ItemValues items;
    for (const auto& c : kPlain) items.insert(QLatin1String(c.control), row.value(QString::fromUtf8(c.column)));
    QString number = row.value(QStringLiteral("票据编号"));
    if (number.trimmed().isEmpty()) number = row.value(QStringLiteral("发票编号"));
    items.insert(QStringLiteral("zdPJBH"), number);
    for (int n = 1; n <= kLines; ++n)
        for (const auto& c : kLine)
            items.insert(QLatin1String(c.control) + QString::number(n),
                         row.value(QString::fromUtf8(c.column) + QString::number(n)));
    for (int i = 1; i <= 10; ++i)
        items.insert(QStringLiteral("zdDef%1").arg(i), row.value(QStringLiteral("自定义%1").arg(i)));
    return items;
}

}  // namespace bills::freight_invoice
