/*
 * Builds the printed values of an express slip from a template's layout cache and one receiver
 * row, without any window. The constructor reads the cached items and options once into defaults
 * and flags. valuesFor copies those defaults for each row and lays the row's values over them, so
 * one row never affects another.
 */
#include "batch/slip_batch.h"

#include <QDate>

#include "batch/slip_fill.h"
#include "bills/express/express_logic.h"
#include "platform/ini_file.h"
#include "printing/amount_words.h"
#include "templates/layout_cache.h"

namespace batch {

namespace {
using templates::LayoutCache;

QStringList cachedItems(const platform::IniFile* ini) {
    return ini ? ini->readString(LayoutCache::configItemsSection(), LayoutCache::configItemsKey())
                     .split(u',', Qt::SkipEmptyParts)
               : QStringList{};
}
}  // namespace

SlipFiller::SlipFiller(const platform::IniFile* ini) {
    // Every cached item name, trimmed, takes its default value and visibility.
    for (const QString& raw : cachedItems(ini)) {
        const QString name = raw.trimmed();
        const LayoutCache::Placement p = LayoutCache::placementFromIni(ini, name);
        defaults_.setValue(name, p.defaultValue);
        if (!p.visible) defaults_.setHidden(name);
        // Keyed by the upper-cased item name, so the SKRHANDSET lookup below finds the receiver
        // mobile item whatever case the cache uses.
        hidden_.insert(name.toUpper(), !p.visible);
    }
    // The date prints only with its option on, as today's date.
    if (LayoutCache::getInifCheckConfigByName(ini, QStringLiteral("cfgWantPrintRQ")) == QLatin1String("1")) {
        const QDate d = QDate::currentDate();
        defaults_.setValue(QStringLiteral("zdNian"), printing::yearItemText(d.year(), false));
        defaults_.setValue(QStringLiteral("zdYue"), printing::twoDigitItemText(d.month()));
        defaults_.setValue(QStringLiteral("zdRi"), printing::twoDigitItemText(d.day()));
    } else {
        for (const QString& n : bills::express::dateItems()) defaults_.setHidden(n);
    }
    handsetHidden_ = hidden_.value(QStringLiteral("SKRHANDSET"), false);
    destIsCity_ = LayoutCache::getInifCheckConfigByName(ini, QStringLiteral("cfgDestSiteIsCity")) == QLatin1String("1");
    amountFormat_ = LayoutCache::getInifCheckConfigByName(ini, QStringLiteral("cfgJEDXFormat"));
}

printing::MapValueSource SlipFiller::valuesFor(const QHash<QString, QString>& row) const {
    printing::MapValueSource v = defaults_;
    // The shown function is null, so every column counts as shown: each station, goods and fee
    // column always sets its control, even to an empty text.
    for (const SlipValue& s : slipValuesForRow(row, nullptr, handsetHidden_)) {
        QString value = s.value;
        // Amount text that formatAmount rejects as Invalid stays as typed.
        if (s.control == QLatin1String("zdJEDX1") && !value.isEmpty()) {
            // The amount field's leave rule: the figures in the template's format.
            const auto r = bills::express::formatAmount(amountFormat_, value);
            if (r.outcome != bills::express::AmountText::Outcome::Invalid) value = r.text;
        }
        v.setValue(s.control, value);
        // 目的站 comes after 市 in slipColumns(), and with every column shown it is always filled, so
        // the station column sets cbDestSite again after this line.
        if (s.control == QLatin1String("zdSKRXS") && destIsCity_) v.setValue(QStringLiteral("cbDestSite"), value);
    }
    return v;
}

}  // namespace batch
