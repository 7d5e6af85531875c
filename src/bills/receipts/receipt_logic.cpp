#include "bills/receipts/receipt_logic.h"

#include <algorithm>
#include <cmath>

namespace bills::receipts {

QString plainDecimalText(double value) {
    // Fifteen significant digits, as a double holds: 123456789.123 stays that,
    // not 123456789.1229999959.
    int decimals = 10;
    if (value != 0 && std::isfinite(value))
        decimals = std::clamp(14 - int(std::floor(std::log10(std::fabs(value)))), 0, 20);
    QString s = QString::number(value, 'f', decimals);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0')) s.chop(1);
        if (s.endsWith(u'.')) s.chop(1);
    }
    if (s == QLatin1String("-0")) s = QStringLiteral("0");
    return s;
}

LineProduct lineProduct(const QString& quantityText, const QString& priceText) {
    const QString qt = quantityText.trimmed();
    const QString pt = priceText.trimmed();
    LineProduct r;
    if ((!qt.isEmpty() && !printing::isNumberText(qt)) || (!pt.isEmpty() && !printing::isNumberText(pt)))
        return r;
    // Digits and points alone still make no number when the points are wrong ("1.2.3", ".").
    bool qOk = true, pOk = true;
    const double q = qt.isEmpty() ? 1.0 : qt.toDouble(&qOk);
    const double p = pt.isEmpty() ? 0.0 : pt.toDouble(&pOk);
    if (!qOk || !pOk) return r;
    r.ok = true;
    r.amount = q * p;
    return r;
}

QString lineAmountText(double value, bool withThousands, bool withSign, const QString& moneyCode) {
    return (withSign ? moneyCode : QString()) + printing::formatMoneyText(value, withThousands);
}

bool isZeroAmountText(const QString& text) {
    static const QStringList zeros = {QStringLiteral("0"),     QStringLiteral("0.00"),
                                      QStringLiteral("0.0"),   QStringLiteral("￥0"),
                                      QStringLiteral("￥0.00"), QStringLiteral("￥0.0")};
    return zeros.contains(text);
}

AmountLimit amountLimit(const QString& formatText) {
    QString t = formatText.trimmed();
    if (t.isEmpty()) t = QStringLiteral("000.00 百位发票");
    const qsizetype blank = t.indexOf(u' ');
    QString kept = blank >= 0 ? t.left(blank + 1) : t;
    kept.replace(u'0', u'9');
    AmountLimit r;
    r.kept = kept;
    r.limit = kept.trimmed().toDouble();
    return r;
}

QString overflowMessage(double sum, const AmountLimit& limit) {
    return QStringLiteral("溢出，发票金额合计“") + plainDecimalText(sum) + QStringLiteral("”大于限位[") +
           limit.kept + QStringLiteral("],请重填金额数量或者修改发票模版设置~");
}

TotalTexts totalTexts(double value, const TotalOptions& o, const QString& moneyCode,
                      const QString& currencyName) {
    TotalTexts t;
    t.figures = printing::formatMoneyText(value, false);
    QString printed = (o.totalWithSign ? moneyCode : QString()) + printing::formatMoneyText(value, true);
    if (!o.totalThousands) printed.remove(u',');
    if (o.totalWithYuan) printed += QStringLiteral("元");
    t.printed = printed;
    t.grid = printing::WriteToJEGrid(moneyCode, printing::kTotalLine, value, o.lineSign);
    QString words = o.nonStandard ? printing::getNoStandardChineseJEDX(t.grid.capitals)
                                  : printing::getStandardChineseJEDX(value);
    if (currencyName != QStringLiteral("人民币") || o.rmbPrefix) words = currencyName + words;
    if (o.yuanAsCircle) words.replace(QStringLiteral("元"), QStringLiteral("圆"));
    t.capitals = words;
    return t;
}

TotalCheck checkTotal(const QString& text, double* value) {
    const QString t = text.trimmed();
    double v = 0;
    if (!t.isEmpty()) {
        bool ok = false;
        v = t.toDouble(&ok);
        if (!ok || !std::isfinite(v)) return TotalCheck::NotANumber;
    }
    if (value) *value = v;
    if (v >= 1000000000.0 || v < 0) return TotalCheck::OutOfRange;
    return TotalCheck::Ok;
}

QString verificationCode(const QString& seeds, int length, int group, QRandomGenerator* rng) {
    if (seeds.isEmpty() || length <= 0) return QString();
    QString code;
    code.reserve(length);
    for (int i = 0; i < length; ++i) code += seeds.at(rng->bounded(int(seeds.size())));
    code = code.toUpper();
    if (group > 0) {
        QString spaced;
        for (int i = 0; i < code.size(); ++i) {
            spaced += code.at(i);
            if ((i + 1) % group == 0) spaced += u' ';
        }
        code = spaced.trimmed();
    }
    return code;
}

}  // namespace bills::receipts
