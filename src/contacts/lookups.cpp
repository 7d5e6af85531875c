/*
 * Contacts::Lookups fills drop-downs by running read-only selects through store::queryTexts on the
 * store database's connection. Dictionary entries are filtered by list name and a set of template
 * ids. Currencies are looked up by name or by code in either direction. Cities come from a
 * province, matched in full first and then by prefix. Methods given an empty key return an empty
 * result without querying. Results keep the order the SQL gives them.
 */
#include "contacts/lookups.h"

#include <QSqlQuery>

#include "store/database.h"
#include "store/sql.h"

namespace contacts {

namespace {

// Returns the first row's text, or an empty string when the query returns no rows.
QString firstText(QSqlDatabase db, const QString& sql, const QVariantList& binds) {
    const QStringList l = store::queryTexts(db, sql, binds);
    return l.isEmpty() ? QString() : l.first();
}

// The 类型 value that marks province and city rows in DMTable2.
const QString kProvinceKind = QStringLiteral("省市");

}  // namespace

// " 12, 0,12,x" gives [12, 0]: parts are trimmed, and blank or non-numeric parts and repeats are
// dropped, keeping first-seen order.
QList<int> Lookups::parseIdList(const QString& idList) {
    QList<int> ids;
    for (const QString& part : idList.split(u',')) {
        bool ok = false;
        const int id = part.trimmed().toInt(&ok);
        if (ok && !ids.contains(id)) ids << id;
    }
    return ids;
}

QStringList Lookups::loadDMListByName(const QString& name, const QString& idList) const {
    if (name.isEmpty()) return {};
    // Without any valid id there is no IN list to build, so nothing is queried.
    const QList<int> ids = parseIdList(idList);
    if (ids.isEmpty()) return {};
    // Bind order follows the placeholders: the name, each id, then the placeholder text appended
    // at the call for the DMValue <> ? test.
    QVariantList binds{name};
    for (int id : ids) binds << id;
    // Two ids give "?,?".
    const QString marks = QStringList(ids.size(), QStringLiteral("?")).join(u',');
    // One row per entry; an entry of several templates sorts by the highest.
    return store::queryTexts(db_.db(),
                 QStringLiteral("SELECT DMValue FROM DMTable WHERE DMName = ? AND CheckTypeID IN (") +
                     marks +
                     QStringLiteral(") AND DMValue IS NOT NULL AND DMValue <> ? GROUP BY DMValue "
                                    "ORDER BY MAX(CheckTypeID) DESC, DMValue"),
                 binds << kEmptyListPlaceholder);
}

QStringList Lookups::loadMoneyTypeList() const {
    return store::queryTexts(db_.db(), QStringLiteral("SELECT DISTINCT \"币种\" FROM coins"));
}

QString Lookups::getMoneyCodeByName(const QString& name) const {
    if (name.isEmpty()) return {};
    return firstText(db_.db(), QStringLiteral("SELECT \"缩写\" FROM coins WHERE \"币种\" = ?"), {name});
}

QString Lookups::getMoneyNameByCode(const QString& code) const {
    if (code.isEmpty()) return {};
    return firstText(db_.db(), QStringLiteral("SELECT \"币种\" FROM coins WHERE \"缩写\" = ?"), {code});
}

QStringList Lookups::loadProvinces() const {
    return store::queryTexts(db_.db(),
                 QStringLiteral("SELECT DISTINCT \"一级代码\" FROM DMTable2 WHERE \"类型\" = ? "
                                "AND \"一级代码\" IS NOT NULL ORDER BY \"一级代码\""),
                 {kProvinceKind});
}

QStringList Lookups::loadCitysByProvince(const QString& province) const {
    const QString p = province.trimmed();
    if (p.isEmpty()) return {};
    // Exact match against the trimmed 一级代码, so stray spaces in the table do not stop a match.
    const QStringList exact = store::queryTexts(db_.db(),
                 QStringLiteral("SELECT DISTINCT \"二级代码\" FROM DMTable2 WHERE trim(\"一级代码\") = ? "
                                "AND \"类型\" = ? AND \"二级代码\" IS NOT NULL ORDER BY \"二级代码\""),
                 {p, kProvinceKind});
    // The prefix lookup runs only when the exact one found nothing and the name has at least two
    // characters. It binds the name's length for substr, so a two-character name compares the
    // first two characters of each trimmed 一级代码.
    if (!exact.isEmpty() || p.size() < 2) return exact;
    // A short name as recognised order texts give it (广东, 广西) finds the
    // province the list writes in full (广东省, 广西壮族自治区).
    return store::queryTexts(db_.db(),
                 QStringLiteral("SELECT DISTINCT \"二级代码\" FROM DMTable2 WHERE substr(trim(\"一级代码\"), 1, ?) = ? "
                                "AND \"类型\" = ? AND \"二级代码\" IS NOT NULL ORDER BY \"二级代码\""),
                 {int(p.size()), p, kProvinceKind});
}

}  // namespace contacts
