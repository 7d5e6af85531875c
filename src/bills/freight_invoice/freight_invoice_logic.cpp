#include "bills/freight_invoice/freight_invoice_logic.h"

#include "bills/freight_invoice/freight_invoice_items.h"

namespace bills::freight_invoice {

namespace {

namespace it = items;

struct Column {
    QString control;
    const char* column;
};
// Each plain item is written and read under the same column name. 合计金额 holds the figures text
// zdHJJEXX.
const Column kPlain[] = {{it::zdFPDM, "票据代码"}, {it::zdGKMC, "顾客名称"}, {it::zdGKShuiHao, "顾客税号"},
                         {it::KPRen, "开票人"},    {it::SKRen, "收款人"},    {it::zdRemark, "备注"},
                         {it::zdHJJEXX, "合计金额"}};
struct LineColumn {
    QString (*control)(int);
    const char* column;
};
const LineColumn kLine[] = {{it::zdSFNR, "收费内容"}, {it::zdHuoHao, "货号"}, {it::zdGuiGe, "规格"}, {it::zdDW, "单位"},
                            {it::zdSL, "数量"},       {it::zdDJ, "单价"},     {it::zdJEXX, "金额"}};

}  // namespace

// Built once on the first call: the seven plain items, the number, the seven line items for each
// of the six lines, then zdDef1 … zdDef10. That is 60 names in all.
const QStringList& columnItems() {
    static const QStringList names = [] {
        QStringList out;
        for (const auto& c : kPlain) out << c.control;
        out << it::zdPJBH;
        for (int n = 1; n <= it::kLines; ++n)
            for (const auto& c : kLine) out << c.control(n);
        for (int i = 1; i <= 10; ++i) out << it::zdDef(i);
        return out;
    }();
    return names;
}

BillRow rowFromItems(const ItemValues& items, const QString& currencyName, const QDate& date,
                     const std::array<bool, 10>& visibleDefs) {
    BillRow row;
    for (const auto& c : kPlain) row.insert(QString::fromUtf8(c.column), items.value(c.control));
    row.insert(QStringLiteral("票据编号"), items.value(it::zdPJBH));
    row.insert(QStringLiteral("币种"), currencyName);
    row.insert(QStringLiteral("出票日期"), date.toString(QStringLiteral("yyyy-MM-dd")));
    for (int n = 1; n <= it::kLines; ++n)
        for (const auto& c : kLine)
            row.insert(QString::fromUtf8(c.column) + QString::number(n),
                       items.value(c.control(n)));
    // A hidden free item writes no column, so a template showing only zdDef2 gives a row with 自定义2
    // alone.
    for (int i = 1; i <= 10; ++i)
        if (visibleDefs[i - 1])
            row.insert(QStringLiteral("自定义%1").arg(i), items.value(it::zdDef(i)));
    return row;
}

ItemValues itemsFromRow(const BillRow& row) {
    ItemValues items;
    for (const auto& c : kPlain) items.insert(c.control, row.value(QString::fromUtf8(c.column)));
    QString number = row.value(QStringLiteral("票据编号"));
    // When 票据编号 is blank or only whitespace, the number comes from 发票编号.
    if (number.trimmed().isEmpty()) number = row.value(QStringLiteral("发票编号"));
    items.insert(it::zdPJBH, number);
    for (int n = 1; n <= it::kLines; ++n)
        for (const auto& c : kLine)
            items.insert(c.control(n),
                         row.value(QString::fromUtf8(c.column) + QString::number(n)));
    for (int i = 1; i <= 10; ++i)
        items.insert(it::zdDef(i), row.value(QStringLiteral("自定义%1").arg(i)));
    return items;
}

}  // namespace bills::freight_invoice
