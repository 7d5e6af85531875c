#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The administrative divisions of China as the shipped data files list them
// (provinces and cities, county-level divisions), indexed for finding them
// inside free text.
namespace batch {

struct Region {
    QString province;  // as the slip shows it: 广东, 黑龙江, 北京, 广西, 香港
    QString city;      // 深圳市, 北京市, 延边朝鲜族自治州, 九龙
    QString district;  // 南山区, 汨罗市, 长阳土家族自治县
    qsizetype start = -1;  // where the region text starts in the searched text
    qsizetype end = -1;    // just after it
    bool found() const { return start >= 0; }
};

class Divisions {
public:
    // The divisions of the shipped data files (loaded once).
    static const Divisions& shipped();

    // Adds one province / city / county line (county may be empty).
    void add(const QString& province, const QString& city, const QString& county);

    // The first region named in text: a province, city or county-level
    // name (a province or city also by its short name, as in "广东深圳市"),
    // followed by the lower levels that belong to it. Missing upper levels
    // are derived from the lower ones when that is unambiguous.
    Region find(const QString& text) const;

    // The full name of a province for a full, short or shown name.
    QString provinceFullName(const QString& name) const { return provinceFull_.value(name); }
    // The province as shown for a full or short name ("" when unknown).
    QString provinceShown(const QString& name) const;

private:
    struct City {
        QString province;  // full
        QString name;      // full
        QStringList counties;
    };
    struct Match {
        qsizetype length = 0;
        QString full;
    };
    Match provinceAt(const QString& text, qsizetype at) const;
    // A city of province (any when empty) at the position.
    Match cityAt(const QString& text, qsizetype at, const QString& province, bool shortAllowed) const;
    Match countyAt(const QString& text, qsizetype at, const QString& province, const QString& city) const;
    Region chainAt(const QString& text, qsizetype at) const;

    QHash<QString, QString> provinceFull_;   // full or short name → full
    QHash<QString, QString> provinceShown_;  // full → shown
    QHash<QString, QList<int>> cityByName_;  // full name → cities
    QHash<QString, QList<int>> cityByShort_; // short name → cities
    QHash<QString, QList<int>> countyCities_; // county name → cities holding it
    QHash<QString, int> cityIndex_;           // province + "|" + city → index
    std::vector<City> cities_;
    QSet<QChar> firstChars_;  // no name starts with any other
    int maxName_ = 0;
};

}  // namespace batch
