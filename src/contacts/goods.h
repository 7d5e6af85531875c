#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace platform {
class MessageSink;
}

// The goods catalogue (table Products): short codes, saving an article,
// the lists of the management window, deleting and the spreadsheet import.
namespace contacts {

// The short code of a goods name: Latin letters and digits kept (upper
// case), each Chinese character the initial of its pinyin, anything else
// skipped.
QString getPinyinInitials(const QString& name);
// What the editor's short-code box holds for a name: as many of its
// initials as the box takes.
QString shortCodeOf(const QString& name);
inline constexpr int kShortCodeLength = 12;

struct Article {
    QString id;  // empty for a new article
    QString number;     // 货号
    QString name;       // 商品名
    QString model;       // 规格
    QString unit;       // 单位
    QString price;      // 单价
    QString wholesale;  // 批价
    QString shortCode;  // 简码
    QString remark;     // 备注
    QString category;   // 分类
};

struct GoodsQuery {
    QString key;       // contained in 商品名 or 规格
    QString name;      // equal to 商品名 ("所有商品" or empty: any)
    QString category;  // equal to 分类 (empty: any)
    QString sortColumn = QStringLiteral("商品名");
    QString sortDirection = QStringLiteral("DESC");
    bool sorted = true;  // false: the database's order ("分类内所有")
};

inline const QString kAllGoods = QStringLiteral("所有商品");
inline const QString kAllCategories = QStringLiteral("全部分类");

class GoodsStore {
public:
    explicit GoodsStore(QSqlDatabase db) : db_(db) {}

    enum class Saved { Refused, NothingWritten, Updated, Added, ChangedExisting, Failed };
    // Saves by the editor's rules: trims every value (category written back
    // into a), updates by ID, or for a new article updates those with the
    // same name and model, else adds one. message: the text to show
    // (empty when none).
    Saved save(Article& a, QString* message);

    // SELECT of the grid's list with its binds; the sort column must be a
    // column of Products (else 商品名). Prices sort as numbers, texts that
    // are none after them.
    QString listSql(const GoodsQuery& q, QVariantList* binds) const;
    int count() const;
    QStringList distinctUnits() const;       // the six default units when empty
    QStringList distinctCategories() const;  // trimmed, non-blank, in order
    QStringList distinctNamesDescending() const;

    bool deleteIds(const QList<qint64>& ids, QString* error);
    bool clearAll(QString* error);

    static QStringList columns();  // of Products, ID first

    struct ImportResult {
        bool ran = false;
        int inserted = 0;
        int skipped = 0;
        int failed = 0;
        QString writeError;  // the database kept no more rows (disk full …)
        QString endText;
    };
    // Imports the first sheet (or sheet) of a spreadsheet file. byNameOnly:
    // repeats by 商品名 alone, else by 商品名 and 规格. Header texts are
    // only compared with the table's columns; the values are bound. A row
    // without a short code gets the one the editor derives from the name.
    // inserted counts the rows the database committed.
    ImportResult importFile(const QString& path, bool byNameOnly, bool alert, platform::MessageSink& sink,
                            int sheet = 0, const std::function<void(double)>& progress = {},
                            const std::function<bool()>& stopRequested = {});

private:
    QSqlDatabase db_;
};

}  // namespace contacts
