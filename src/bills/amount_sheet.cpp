/*
 * Computes a bill's amounts in whole cents from typed texts. Each kind's fixed rules come from a
 * static built on first use. Line amounts are parsed and can be split into figure boxes. Sums are
 * checked against the digit limit, and totals are rendered as figures, print text and capital
 * words. Export invoices also add sales and FOB columns and convert them at a rate. Failures come
 * back as a refusal message and caption, with the amount left at 0.
 */
#include "bills/amount_sheet.h"

namespace bills {

const AmountRules& AmountRules::receipt() {
    // Built once on first call and shared by every sheet of this kind; AmountSheet keeps only a
    // reference to it.
    static const AmountRules r = [] {
        AmountRules a;
        a.lines = 5;
        a.lineBoxes = true;
        a.visibleLinesOnly = true;
        a.digitRange = true;
        a.rangeMessage = kBelowRangeMessage;
        return a;
    }();
    return r;
}

const AmountRules& AmountRules::freightInvoice() {
    static const AmountRules r = [] {
        AmountRules a;
        a.lines = 6;
        a.zeroTotalInWords = true;
        a.minusInTypedTotal = true;
        a.rangeMessage = kRangeMessage;
        return a;
    }();
    return r;
}

const AmountRules& AmountRules::exportInvoice() {
    static const AmountRules r = [] {
        AmountRules a;
        a.lines = 7;
        a.rangeMessage = kRangeMessage;
        return a;
    }();
    return r;
}

DigitRange digitRange(const QString& formatText) {
    QString t = formatText.trimmed();
    // A blank option falls back to the default format, so the kept text becomes "999.99 " after
    // zeros turn into nines.
    if (t.isEmpty()) t = QStringLiteral("000.00 百位发票");
    const qsizetype blank = t.indexOf(u' ');
    // Text after the first blank is a label and is dropped; with no blank the whole text is kept.
    // A kept text parseCents cannot read gives a limit of 0, which refuses any positive sum.
    QString kept = blank >= 0 ? t.left(blank + 1) : t;
    kept.replace(u'0', u'9');
    DigitRange r;
    r.kept = kept;
    r.limit = parseCents(kept).value_or(0);
    return r;
}

QString plainCentsText(Cents cents) {
    QString s = centsText(cents);
    while (s.endsWith(u'0')) s.chop(1);
    if (s.endsWith(u'.')) s.chop(1);
    return s;
}

AmountSheet::Line AmountSheet::line(int n, const QString& amountText) const {
    Line l;
    const QString t = amountText.trimmed();
    // A blank box is a zero line with no text and no refusal.
    if (t.isEmpty()) return l;
    const auto c = parseCents(t);
    if (!c) {
        l.refused = {kBadAmountMessage, kAmountCaption};
        return l;
    }
    l.cents = *c;
    // The code prefix and the thousands separators follow the line options, not the total options.
    l.text = (options_.lineWithCode ? code_ : QString()) + centsText(*c, options_.lineThousands);
    if (rules_.lineBoxes)
        l.boxes = printing::WriteToJEGrid(code_, n, double(*c) / 100, options_.lineWithCode).figures;
    return l;
}

bool AmountSheet::isZeroLineText(const QString& text) {
    static const QStringList zeros = {QStringLiteral("0"),     QStringLiteral("0.00"),
                                      QStringLiteral("0.0"),   QStringLiteral("￥0"),
                                      QStringLiteral("￥0.00"), QStringLiteral("￥0.0")};
    // Matching is exact and untrimmed, so " 0" or "0.000" do not count as zero.
    return zeros.contains(text);
}

AmountSheet::Sum AmountSheet::sum(const QStringList& amountTexts, const std::vector<bool>& counted) const {
    Sum s;
    for (qsizetype i = 0; i < amountTexts.size(); ++i) {
        const QString t = amountTexts[i].trimmed();
        if (t.isEmpty()) continue;
        // Lines past the end of counted are still summed, so an empty counted sums every line.
        if (rules_.visibleLinesOnly && size_t(i) < counted.size() && !counted[size_t(i)]) continue;
        const auto c = parseCents(t);
        // The first unreadable box stops the sum and refuses it as an error box; later boxes are
        // not read.
        if (!c) {
            s.refused = {QStringLiteral("金额汇总合计失败-") + t, QStringLiteral("错误"), true};
            s.cents = 0;
            return s;
        }
        s.cents += *c;
    }
    if (rules_.digitRange) {
        const DigitRange range = digitRange(rangeText_);
        // A sum equal to the limit passes. The message shows the sum without trailing zeros, so
        // 100000 cents appears as "1000".
        if (s.cents > range.limit) {
            s.refused = {QStringLiteral("溢出，发票金额合计“") + plainCentsText(s.cents) + QStringLiteral("”大于限位[") +
                             range.kept + QStringLiteral("],请重填金额数量或者修改发票模版设置~"),
                         QStringLiteral("提示")};
            s.cents = 0;
        }
    }
    return s;
}

AmountSheet::Check AmountSheet::checkTotal(const QString& text) const {
    Check c;
    const QString t = text.trimmed();
    if (t.isEmpty()) return c;
    const auto v = parseCents(t);
    if (!v) {
        // A number too long to count is out of range, not "not a number".
        bool isNumber = false;
        if (t.size() > 15) t.toDouble(&isNumber);
        c.refused = {isNumber ? rules_.rangeMessage : kNotNumberMessage, kAmountCaption};
        return c;
    }
    // Accepted totals run from 0 up to, but not including, kBillionCents.
    if (*v >= kBillionCents || *v < 0) {
        c.refused = {rules_.rangeMessage, kAmountCaption};
        return c;
    }
    c.cents = *v;
    return c;
}

AmountSheet::Total AmountSheet::total(Cents cents) const {
    Total t;
    t.figures = centsText(cents);
    // A zero total leaves printed and the grid empty, and leaves words empty unless
    // zeroTotalInWords is set.
    if (cents == 0) {
        if (rules_.zeroTotalInWords) t.words = QStringLiteral("零元整");
        return t;
    }
    QString printed = (options_.totalWithCode ? code_ : QString()) + centsText(cents, true);
    // Separators are always inserted first and stripped afterwards, so 123456 cents gives
    // "1,234.56" or "1234.56".
    if (!options_.totalThousands) printed.remove(u',');
    if (options_.totalWithYuan) printed += QStringLiteral("元");
    t.printed = printed;
    // The grid's capitals also feed the non-standard words on the next line.
    t.grid = printing::WriteToJEGrid(code_, printing::kTotalLine, double(cents) / 100, options_.lineWithCode);
    QString words = options_.nonStandard ? printing::getNoStandardChineseJEDX(t.grid.capitals) : centsWords(cents);
    // The currency name goes before the words for any currency other than 人民币, and for 人民币 only
    // with rmbPrefix.
    if (currency_ != QStringLiteral("人民币") || options_.rmbPrefix) words = currency_ + words;
    // The swap runs after the prefix is added, so it touches every 元 in the finished text.
    if (options_.yuanAsCircle) words.replace(QStringLiteral("元"), QStringLiteral("圆"));
    t.words = words;
    return t;
}

// ---------------------------------------------------------------- export invoice

AmountSheet::SaleLine AmountSheet::saleLine(const QString& quantityText, const QString& priceText) const {
    SaleLine r;
    // Only two blank boxes make an empty line; one blank box still goes to lineProduct.
    if (quantityText.trimmed().isEmpty() && priceText.trimmed().isEmpty()) return r;
    const LineProduct p = lineProduct(quantityText, priceText, true);
    if (p.state == LineProduct::State::NotANumber) {
        r.state = SaleLine::State::NotANumber;
        r.badText = p.badText;
        return r;
    }
    // Negative products and products at or above kBillionCents are refused with no text.
    if (p.negative || p.cents >= kBillionCents) {
        r.state = SaleLine::State::OutOfRange;
        return r;
    }
    r.state = SaleLine::State::Ok;
    r.cents = p.cents;
    r.text = centsText(p.cents, true);
    return r;
}

QString AmountSheet::notANumberMessage(const QString& badText) {
    return QStringLiteral("“") + badText + QStringLiteral("”不是有效的数值！");
}

AmountSheet::ForeignTotals AmountSheet::foreignTotals(const QStringList& sums, const QStringList& fobs,
                                                      const QString& rateText) const {
    ForeignTotals t;
    auto inRange = [](Cents c) { return c >= 0 && c < kBillionCents; };
    // Adds one column into *total. It stops at the first non-blank text amountInText cannot read,
    // or at the first running total at or above the limit, and records the 1-based line, the
    // column and the message in t.
    auto addUp = [&t](const QStringList& texts, bool fob, Cents* total) {
        for (qsizetype i = 0; i < texts.size(); ++i) {
            const QString s = texts[i];
            if (s.trimmed().isEmpty()) continue;
            const auto c = amountInText(s);
            if (!c) {
                t.error = fob ? ForeignTotals::Error::BadFob : ForeignTotals::Error::BadSum;
                t.badLine = int(i) + 1;
                t.badIsFob = fob;
                t.message = fob ? QStringLiteral("请输入正确的离岸价(如：256.89 或 USD256.89)！")
                                : QStringLiteral("不正确的金额(") + s + QStringLiteral(")！");
                return false;
            }
            *total += *c;
            if (*total >= kBillionCents) {
                t.error = ForeignTotals::Error::OutOfRange;
                t.badLine = int(i) + 1;
                t.badIsFob = fob;
                t.message = kRangeMessage;
                return false;
            }
        }
        return true;
    };
    // Sums are added before FOB values, so a bad sums line means FOB values are never added.
    if (!addUp(sums, false, &t.sales) || !addUp(fobs, true, &t.fob)) return t;
    const Rate rate = parseRate(rateText);
    // A bad rate counts as an error only when there is something to convert. Both totals are still
    // converted, and a range failure below replaces the rate error.
    if (!rate.ok && (t.sales != 0 || t.fob != 0)) {
        t.error = ForeignTotals::Error::Rate;
        t.message = rate.message;
    }
    t.salesRmb = convert(t.sales, rate);
    t.fobRmb = convert(t.fob, rate);
    if (!inRange(t.salesRmb) || !inRange(t.fobRmb)) {
        t.error = ForeignTotals::Error::OutOfRange;
        t.message = kRangeMessage;
        return t;
    }
    // An invoice without any sales amount shows no sales totals at all, so a
    // new invoice prints none.
    bool anySale = false;
    // A sales box holding 0 still counts as a sale, so the words and RMB figures appear while
    // waiXX stays blank.
    for (const QString& s : sums) anySale = anySale || !s.trimmed().isEmpty();
    const AmountOptions& o = options_;
    if (t.sales != 0) t.waiXX = (o.totalWithCode ? code_ : QString()) + centsText(t.sales);
    if (anySale) {
        t.waiDX = (o.nameBeforeWords ? currency_ : QString()) + centsWords(t.sales);
        t.rmbXX = (o.totalWithCode ? QStringLiteral("RMB") : QString()) + centsText(t.salesRmb);
        t.rmbDX = (o.rmbWordsPrefix ? QStringLiteral("人民币") : QString()) + centsWords(t.salesRmb);
    }
    // FOB figures appear only for non-zero totals and always carry their code, whatever
    // totalWithCode says.
    if (t.fob != 0) t.fobWaiXX = code_ + centsText(t.fob, true);
    if (t.fobRmb != 0) t.fobRmbXX = QStringLiteral("RMB") + centsText(t.fobRmb, true);
    return t;
}

}  // namespace bills
