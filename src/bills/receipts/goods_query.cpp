/*
 * Builds the bound SQL for the receipt goods picker, escaping LIKE wildcards in the text so they
 * match literally.
 */
#include "bills/receipts/goods_query.h"

#include "contacts/person_store.h"

namespace bills::receipts {

namespace {
QString startsWith(const QString& text) {
    QString t = text;
    // The backslash is doubled first so the escapes added for % and _ are not doubled again: "a_b"
    // becomes "a\_b%".
    t.replace(u'\\', QLatin1String("\\\\")).replace(u'%', QLatin1String("\\%")).replace(u'_', QLatin1String("\\_"));
    return t + u'%';
}
}  // namespace

GoodsQuery loadDataGoods(const QString& text) {
    const QString t = text.trimmed();
    const QString cols = QStringLiteral(
        "SELECT ID, \"商品名\", \"货号\", \"规格\", \"单位\", \"单价\", \"简码\", \"备注\" FROM Products");
    // Blank text after trimming gives every good and no binds.
    if (t.isEmpty()) return {cols + QStringLiteral(" ORDER BY \"商品名\""), {}};
    return {cols + QStringLiteral(" WHERE \"商品名\" LIKE ?") + contacts::kLikeEscape +
                QStringLiteral(" OR \"简码\" LIKE ?") + contacts::kLikeEscape + QStringLiteral(" OR \"规格\" LIKE ?") +
                contacts::kLikeEscape + QStringLiteral(" ORDER BY \"商品名\""),
            {contacts::likeContains(t), startsWith(t), startsWith(t)}};
}

}  // namespace bills::receipts
