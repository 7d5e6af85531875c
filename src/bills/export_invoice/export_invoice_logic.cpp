/*
 * Converts between an export invoice's item texts and its history-row columns, and decides whether
 * typed rate text is taken. Two tables drive both directions. kPlain maps one item to one column.
 * kLine pairs a per-line name maker with a column base to which the line number is appended.
 * rowFromItems and itemsFromRow therefore mirror each other, except for the number, currency,
 * totals and date, which are handled by hand.
 */
#include "bills/export_invoice/export_invoice_logic.h"

#include "bills/export_invoice/export_invoice_items.h"

namespace bills::export_invoice {

RateTyping rateTyped(const QString& barText, const QString& invoiceRate) {
    RateTyping r;
    r.barText = barText;
    // Text equal to the invoice's rate comes back untouched with takeIt false, before any colon
    // removal.
    if (barText == invoiceRate) return r;
    const qsizetype wide = r.barText.indexOf(QStringLiteral("："));
    // Only the first full-width colon is removed; any later one stays in the text.
    if (wide >= 0) r.barText.remove(wide, 1);
    const qsizetype colon = r.barText.indexOf(u':');
    // Example: against "100:670", typing "100:680" gives takeIt true. "100:" gives false because
    // it ends with the colon, and "100" gives false because it has no colon.
    r.takeIt = colon >= 0 && !r.barText.endsWith(u':') && r.barText != invoiceRate;
    return r;
}

namespace {

namespace it = items;

struct Column {
    QString control;
    const char* column;
};
// Items written and read back one to one.
const Column kPlain[] = {
    {it::zdXiaoHComp, "销方单位"}, {it::zdXiaoHAddr, "销方地址"}, {it::zdXiaoHPhone, "销方电话"},
    {it::zdGouHComp, "购方单位"},  {it::zdGouHAddr, "购方地址"},  {it::zdGouHPhone, "购方电话"},
    {it::zdCheckDMNo, "发票代码"}, {it::zdKaiPRen, "开票人"},     {it::zdHeTNo, "合同号码"},
    {it::zdTrustNo, "信用证号"},   {it::zdTradeType, "贸易方式"}, {it::zdShouHType, "收汇方式"},
    {it::zdYunSTool, "运输方式"},  {it::zdPortFrom, "启运港"},    {it::zdPortMid, "转运港"},
    {it::zdPortDest, "目的港"},    {it::zdExchRate, "当期汇率"},  {it::zdDef(1), "自定义1"},
    {it::zdDef(2), "自定义2"},     {it::zdDef(3), "自定义3"},     {it::zdRemark, "备注"},
};
struct LineColumn {
    QString (*control)(int);
    const char* column;
};
const LineColumn kLine[] = {{it::zdOrdNo, "订单号码"}, {it::zdGoodName, "商品名称"}, {it::zdUnit, "单位"},
                            {it::zdAmount, "数量"},    {it::zdPrice, "单价"},       {it::zdSum, "销售额"},
                            {it::zdD2Price, "离岸价"}};

// Removes only the first occurrence of code. An empty code, or a code not found, returns the text
// as it was. For example, "USD12.00" with code "USD" becomes "12.00".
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
    // Every kPlain column is written, even for an item missing from items, because QHash::value
    // gives an empty QString for an absent key.
    for (const auto& c : kPlain) row.insert(QString::fromUtf8(c.column), items.value(c.control));
    // Writes 7 lines × 7 columns, each named base plus line. For example, zdPrice(3) goes to
    // "单价3".
    for (int n = 1; n <= it::kLines; ++n)
        for (const auto& c : kLine)
            row.insert(QString::fromUtf8(c.column) + QString::number(n),
                       items.value(c.control(n)));
    row.insert(QStringLiteral("票据编号"), items.value(it::zdCheckNo));
    row.insert(QStringLiteral("币种"), moneyName);
    // The two foreign totals are stored with the currency code taken out. The RMB totals and the
    // words are not written; the window derives them again when the row is read.
    row.insert(QStringLiteral("金额合计"), withoutFirst(items.value(it::zdWaiHJXX), moneyCode));
    row.insert(QStringLiteral("离岸价合计"), withoutFirst(items.value(it::zdFobWaiHJXX), moneyCode));
    // The date is stored as ISO text, e.g. "2024-03-05". Zero-padding keeps text order equal to
    // date order.
    row.insert(QStringLiteral("出票日期"), date.toString(QStringLiteral("yyyy-MM-dd")));
    return row;
}

ItemValues itemsFromRow(const BillRow& row) {
    ItemValues items;
    for (const auto& c : kPlain) items.insert(c.control, row.value(QString::fromUtf8(c.column)));
    for (int n = 1; n <= it::kLines; ++n)
        for (const auto& c : kLine)
            items.insert(c.control(n),
                         row.value(QString::fromUtf8(c.column) + QString::number(n)));
    // A blank or whitespace-only 票据编号 falls back to 发票编号, so older rows still show a number.
    QString number = row.value(QStringLiteral("票据编号"));
    if (number.trimmed().isEmpty()) number = row.value(QStringLiteral("发票编号"));
    items.insert(it::zdCheckNo, number);
    return items;
}

}  // namespace bills::export_invoice
