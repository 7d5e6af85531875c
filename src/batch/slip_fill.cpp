/*
 * Maps receiver-list columns to express slip controls and fills a slip from one row. slipColumns()
 * fixes which column feeds which control and in what order. slipValuesForRow() walks that table
 * and applies the station fallback, the grid's visibility, and the phone and amount rules.
 * SlipFiller adds the slip's own rules and base values on top: entries() gives what a row types
 * into the slip, and valuesFor() gives the final printed values.
 */
#include "batch/slip_fill.h"

#include <QDate>

#include "bills/express/express_items.h"
#include "bills/express/express_logic.h"
#include "platform/ini_file.h"
#include "printing/amount_words.h"
#include "templates/layout_cache.h"

namespace batch {

namespace items = bills::express::items;

// Built on first call. The order here is the fill order, which matters where two entries set one
// control, such as the station set after the city.
const std::vector<SlipColumn>& slipColumns() {
    static const std::vector<SlipColumn> c = {
        {QStringLiteral("全称"), items::zdSKR, false},
        {QStringLiteral("联系人"), items::zdSKRLXR, false},
        {QStringLiteral("电话"), items::zdskrDH, false},
        {QStringLiteral("手机"), items::skrHandset, false},
        {QStringLiteral("国家"), items::edtCountryDest, false},
        {QStringLiteral("省"), items::zdSKRS, false},
        {QStringLiteral("市"), items::zdSKRXS, false},
        {QStringLiteral("镇区"), items::edtSJRTown, false},
        {QStringLiteral("地址"), items::zdSkrDZ, false},
        {QStringLiteral("邮编"), items::zdSKRYB, false},
        {QStringLiteral("目的站"), items::cbDestSite, true},
        {QStringLiteral("内件说明"), items::zdWPNR, true},
        {QStringLiteral("金额大写1"), items::zdJEDX1, true},
        {QStringLiteral("件数"), items::edtAmount, true},
        {QStringLiteral("重量"), items::edtWeight, true},
        {QStringLiteral("费用"), items::edtMoney, true},
        {QStringLiteral("备注"), items::zdBz, true},
        {QStringLiteral("代收金额"), items::zdDaisJE, true},
        {QStringLiteral("手续费"), items::zdShouxuFee, true},
        {QStringLiteral("体积"), items::zdTiJi, true},
        {QStringLiteral("保价金额"), items::zdBJJE, true},
        {QStringLiteral("保价费"), items::zdBJFee, true},
        {QStringLiteral("运费"), items::zdYunFee, true},
        {QStringLiteral("送货费"), items::zdSongHFee, true},
        {QStringLiteral("加急费"), items::zdJiaJiFee, true},
        {QStringLiteral("其他费"), items::zdQiTaFee, true},
        {QStringLiteral("包装费"), items::zdBaoZFee, true},
        {QStringLiteral("自定义3"), items::zdDef(3), true},
        {QStringLiteral("自定义4"), items::zdDef(4), true},
        {QStringLiteral("自定义5"), items::zdDef(5), true},
    };
    return c;
}

// With the mobile hidden, phone 123 and mobile 456 give 123/456, and an empty phone gives 456.
// With the mobile shown, or no mobile, the phone comes back unchanged, even when it is empty.
QString slipPhone(const QString& phone, const QString& handset, bool handsetHidden) {
    if (!handsetHidden || handset.isEmpty()) return phone;
    return phone.isEmpty() ? handset : phone + u'/' + handset;
}

namespace {
// True only for a non-empty run of ASCII digits: 120 passes, while 12.5, 1,200 and an empty text
// fail.
bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9') return false;
    return true;
}
}  // namespace

std::vector<SlipValue> slipValuesForRow(const QHash<QString, QString>& row,
                                        const std::function<bool(const QString&)>& shown,
                                        bool handsetHidden) {
    std::vector<SlipValue> out;
    out.reserve(slipColumns().size());
    for (const SlipColumn& c : slipColumns()) {
        QString value = row.value(c.column);
        // Without a shown function every column counts as shown.
        bool isShown = !shown || shown(c.column);
        // The fallback applies only when the row has no 目的站 key at all; a 目的站 key holding an empty
        // text is used as it is.
        if (c.column == QStringLiteral("目的站") && !row.contains(c.column)) {
            // A list whose station column is titled 目的地 fills the same control.
            value = row.value(QStringLiteral("目的地"));
            if (shown) isShown = shown(QStringLiteral("目的地"));
        }
        // Columns with onlyWhenShown false (the name, phone and address block) always fill their
        // control, even when the grid hides them or the row lacks them.
        if (c.onlyWhenShown && !isShown) continue;
        // An amount of 500 passes; 500元 or a blank cell clears the control text.
        if (c.column == QStringLiteral("电话"))
            value = slipPhone(value, row.value(QStringLiteral("手机")), handsetHidden);
        else if (c.column == QStringLiteral("金额大写1") && !allDigits(value))
            value.clear();
        // A column absent from the row gives an empty value here.
        out.push_back({c.control, value});
    }
    return out;
}

SlipFiller::SlipFiller(printing::MapValueSource base, SlipRules rules)
    : base_(std::move(base)), rules_(std::move(rules)) {}

// Reads the same cache settings as the windowless filler: each cached item name, trimmed, takes
// its default value and hidden state.
SlipFiller SlipFiller::fromLayoutCache(const platform::IniFile* ini) {
    using templates::LayoutCache;
    printing::MapValueSource base;
    SlipRules rules;
    const QStringList items =
        ini ? ini->readString(LayoutCache::configItemsSection(), LayoutCache::configItemsKey())
                  .split(u',', Qt::SkipEmptyParts)
            : QStringList{};
    for (const QString& raw : items) {
        const QString name = raw.trimmed();
        const LayoutCache::Placement p = LayoutCache::placementFromIni(ini, name);
        base.setValue(name, p.defaultValue);
        if (!p.visible) base.setHidden(name);
        // The comparison ignores case, so the cache may spell the mobile item in any case.
        if (!p.visible && name.compare(items::skrHandset, Qt::CaseInsensitive) == 0)
            rules.handsetHidden = true;
    }
    // The date prints only with its option on, as today's date.
    if (LayoutCache::getInifCheckConfigByName(ini, QStringLiteral("cfgWantPrintRQ")) == QLatin1String("1")) {
        const QDate d = QDate::currentDate();
        base.setValue(items::zdNian, printing::yearItemText(d.year(), false));
        base.setValue(items::zdYue, printing::twoDigitItemText(d.month()));
        base.setValue(items::zdRi, printing::twoDigitItemText(d.day()));
    } else {
        for (const QString& n : bills::express::dateItems()) base.setHidden(n);
    }
    // Both options are texts of the cache's check settings; only "1" turns the city rule on.
    rules.destIsCity =
        LayoutCache::getInifCheckConfigByName(ini, QStringLiteral("cfgDestSiteIsCity")) == QLatin1String("1");
    rules.amountFormat = LayoutCache::getInifCheckConfigByName(ini, QStringLiteral("cfgJEDXFormat"));
    return SlipFiller(std::move(base), std::move(rules));
}

std::vector<SlipValue> SlipFiller::entries(const QHash<QString, QString>& row,
                                           const std::function<bool(const QString&)>& shown) const {
    std::vector<SlipValue> out;
    for (SlipValue& v : slipValuesForRow(row, shown, rules_.handsetHidden)) {
        // The flag is taken before v is moved into out on the next line.
        const bool city = v.control == items::zdSKRXS;
        out.push_back(std::move(v));
        // The city change rule; a shown station column, filled later, wins.
        if (city && rules_.destIsCity) out.push_back({items::cbDestSite, out.back().value});
    }
    return out;
}

printing::MapValueSource SlipFiller::valuesFor(const QHash<QString, QString>& row,
                                               const std::function<bool(const QString&)>& shown) const {
    // Every call starts from a copy of base_, so what one row sets never carries into the next.
    printing::MapValueSource v = base_;
    for (const SlipValue& s : entries(row, shown)) {
        QString value = s.value;
        // Only the amount is changed here. entries() keeps it as figures; valuesFor turns it into
        // the format text, or leaves it as typed when formatAmount reports Invalid.
        if (s.control == items::zdJEDX1 && !value.isEmpty()) {
            // The amount field's leave rule: the figures in the slip's format.
            const auto r = bills::express::formatAmount(rules_.amountFormat, value);
            if (r.outcome != bills::express::AmountText::Outcome::Invalid) value = r.text;
        }
        // Entries apply in order, so a later entry for the same control, such as the station
        // column after the city, replaces the earlier one.
        v.setValue(s.control, value);
    }
    return v;
}

}  // namespace batch
