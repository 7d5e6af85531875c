/*
 * Builds the parameterized SELECT for the address-book list from the public filter fields of
 * PersonQuery. search() checks the fields and joins the advanced, quick-search, unit-type and
 * group conditions with AND, binding every typed value. When no filter is set it falls back to
 * all(). orderBy() appends the order to either query. clickNode() turns a tree path into those
 * same fields and sortBy() changes only the two order fields, so callers set fields first and then
 * call search().
 */
#include "contacts/person_query.h"

#include "contacts/person.h"
#include "contacts/person_store.h"
#include "platform/message_sink.h"
#include "store/schema.h"

namespace contacts {

const QString PersonQuery::kAllGroups = QStringLiteral("全部分组");
const QString PersonQuery::kRegionHeading = QStringLiteral("[按地区分组]");
const QString PersonQuery::kGroupHeading = QStringLiteral("[按其他分组]");

namespace {

// Every column name goes through quoteIdentifier before it enters the SQL text.
QString q(const QString& c) { return store::quoteIdentifier(c); }

// The fixed head of every list query selects the columns() list, quoted and comma-joined, so
// result column positions equal columns() indexes.
QString head() {
    QStringList cols;
    for (const QString& c : PersonQuery::columns()) cols << q(c);
    return QStringLiteral("SELECT ") + cols.join(u',') + QStringLiteral(" FROM CKPersonalInfoTable");
}

}  // namespace

const QStringList& PersonQuery::columns() {
    static const QStringList c = {
        QStringLiteral("ID"),       QStringLiteral("全称"),     QStringLiteral("单位类型"),
        QStringLiteral("分组"),     QStringLiteral("助记码"),   QStringLiteral("联系人"),
        QStringLiteral("电话"),     QStringLiteral("手机"),     QStringLiteral("国家"),
        QStringLiteral("省"),       QStringLiteral("市"),       QStringLiteral("镇区"),
        QStringLiteral("地址"),     QStringLiteral("邮编"),     QStringLiteral("开户银行"),
        QStringLiteral("开户行账号"), QStringLiteral("开户行地址"), QStringLiteral("开户行行号"),
        QStringLiteral("识别号"),   QStringLiteral("扩展信息"), QStringLiteral("自定义1"),
        QStringLiteral("自定义2"),  QStringLiteral("自定义3"),  QStringLiteral("排序"),
    };
    return c;
}

// Works on a copy, so the static list returned by columns() stays intact.
QStringList PersonQuery::searchColumns() {
    QStringList c = columns();
    c.removeAll(QStringLiteral("ID"));
    c.removeAll(QStringLiteral("排序"));
    return c;
}

// Any sortDir other than "asc" in any letter case gives DESC, so an empty sortDir sorts
// descending. A sortColumn outside columns() never reaches the SQL. In the full-list fallback the
// direction applies only to 全称: forAll with an empty column gives ORDER BY "排序","全称" DESC.
QString PersonQuery::orderBy(bool forAll) const {
    const QString dir = sortDir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0
                            ? QStringLiteral("ASC")
                            : QStringLiteral("DESC");
    if (columns().contains(sortColumn)) return QStringLiteral(" ORDER BY ") + q(sortColumn) + u' ' + dir;
    if (forAll)
        return QStringLiteral(" ORDER BY ") + q(QStringLiteral("排序")) + u',' + q(QStringLiteral("全称")) + u' ' + dir;
    return QStringLiteral(" ORDER BY ") + q(QStringLiteral("全称")) + u' ' + dir;
}

PersonQuery::Sql PersonQuery::all() const { return {head() + orderBy(true), {}, true}; }

std::optional<PersonQuery::Sql> PersonQuery::search(platform::MessageSink& sink) {
    // An empty group is normalized first, so both the no-filter check below and the group
    // condition treat it as all groups.
    if (group.isEmpty()) group = kAllGroups;
    const QString k = key.trimmed();
    // No filter at all becomes the plain list, which the caller recognizes by Sql::all.
    if (k.isEmpty() && unitType.isEmpty() && advKey.isEmpty() && !advanced && group == kAllGroups)
        return all();

    QStringList where;
    QVariantList binds;
    if (advanced) {
        // advColumn must be one of searchColumns(), which keeps it meaningful and lets it be
        // spliced into the SQL as an identifier.
        if (advColumn.isEmpty() || !searchColumns().contains(advColumn)) {
            sink.inform(QStringLiteral("请选择查询的数据列！"));
            return std::nullopt;
        }
        if (advKey.isEmpty()) {
            sink.inform(QStringLiteral("请选择查询的关键词！"));
            return std::nullopt;
        }
        if (advEqual) {
            where << q(advColumn) + QStringLiteral(" = ?");
            binds << advKey;
        } else {
            where << q(advColumn) + QStringLiteral(" LIKE ?") + kLikeEscape;
            binds << likeContains(advKey);
        }
    }
    // Quick search clears unitType on the object itself, so that filter stays cleared for later
    // searches too. Each of the eight columns gets its own bound copy of the pattern, matching the
    // eight placeholders in order.
    if (!k.isEmpty()) {
        unitType.clear();
        QStringList any;
        for (const char* c : {"全称", "联系人", "电话", "手机", "开户行账号", "省", "助记码", "地址"}) {
            any << q(QString::fromUtf8(c)) + QStringLiteral(" LIKE ?") + kLikeEscape;
            binds << likeContains(k);
        }
        where << u'(' + any.join(QStringLiteral(" OR ")) + u')';
    }
    if (!unitType.isEmpty()) {
        where << q(QStringLiteral("单位类型")) + QStringLiteral(" = ?");
        binds << unitType;
    }
    // Conditions are added in a fixed order: advanced, quick, unit type, group. Binds were
    // appended in the same order, so placeholders and values line up.
    if (group != kAllGroups) {
        where << q(QStringLiteral("分组")) + QStringLiteral(" = ?");
        binds << group;
    }
    QString sql = head();
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    return Sql{sql + orderBy(false), binds, false};
}

// An unknown column leaves both fields untouched. Otherwise the direction flips from its previous
// value whichever column was sorted before: ASC becomes DESC, and anything else becomes ASC.
void PersonQuery::sortBy(const QString& column) {
    if (!columns().contains(column)) return;
    sortColumn = column;
    sortDir = sortDir.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0 ? QStringLiteral("DESC")
                                                                                : QStringLiteral("ASC");
}

// Every click first clears all filter fields, so filters never combine across clicks.
// ["[按地区分组]","广东"] sets key to "广东", a quick search whose columns include 省. ["[按其他分组]","A"] sets
// group to "A". A one-element path naming a unit type or the default drawer sets that field. Any
// other deeper path uses the whole joined text as the group.
QString PersonQuery::clickNode(const QStringList& path) {
    key.clear();
    advKey.clear();
    advanced = false;
    group.clear();
    unitType.clear();
    if (path.isEmpty()) return {};
    const QString top = path.first();
    const QString joined = path.join(u'\\');
    if (path.size() == 1) {
        // A heading only clears the filters; the list and tab stay as they are.
        if (top == kRegionHeading || top == kGroupHeading) return {};
        if (top == kOwnUnit || top == kOtherUnit) unitType = top;
        else if (top == kDefaultDrawerGroup) group = kDefaultDrawerGroup;
        return joined;
    }
    const QString rest = path.mid(1).join(u'\\');
    if (top == kRegionHeading) key = rest;
    else if (top == kGroupHeading) group = rest;
    else group = joined;
    return joined;
}

}  // namespace contacts
