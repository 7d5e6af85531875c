#pragma once

#include <QString>
#include <QVariantList>

namespace bills::receipts {

// The goods list of the receipt's picker: goods whose name contains the
// text, or whose short code or 规格 starts with it, by name; every
// good without a text. The text is bound and taken literally.
struct GoodsQuery {
    QString sql;
    QVariantList binds;
};
GoodsQuery loadDataGoods(const QString& text);

}  // namespace bills::receipts
