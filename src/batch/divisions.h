#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <vector>

// The administrative divisions of China as the shipped data files list them
// (provinces and cities, county-level divisions), in a character trie for
// finding them inside free text.
namespace batch {

struct Region {
    QString province;      // as the slip shows it: 广东, 黑龙江, 北京, 广西, 香港
    QString city;          // 深圳市, 北京市, 延边朝鲜族自治州, 九龙
    QString district;      // 南山区, 汨罗市, 长阳土家族自治县
    qsizetype start = -1;  // where the region text starts in the searched text
    qsizetype end = -1;    // just after it
    int written = 0;       // the levels named in the text: 1 province, 2 city, 4 district
    bool found() const { return start >= 0; }
    int levels() const {
        return int(!province.isEmpty()) + int(!city.isEmpty()) + int(!district.isEmpty());
    }
};

class Divisions {
  public:
    // The divisions of the shipped data files (loaded once).
    static const Divisions& shipped();

    // Adds one province / city / county line (county may be empty).
    void add(const QString& province, const QString& city, const QString& county);

    // The first region named in text: a province, city or county-level
    // name (a province or city also by its short name, as in "广东深圳市"),
    // followed by the lower levels that belong to it, levels set apart by
    // blanks, "/" or "-" or not at all. Missing upper levels are derived
    // from the lower ones when that is unambiguous.
    Region find(QStringView text) const;
    // Every region of the text, left to right, none overlapping another.
    QList<Region> findAll(QStringView text) const;
    // The region that starts exactly at `at`, if any.
    Region regionAt(QStringView text, qsizetype at) const;
    // The length of a county of city at `at` (0 when none).
    qsizetype countyOfCityAt(QStringView text, qsizetype at, const QString& city) const;

    // The full name of a province for a full, short or shown name.
    QString provinceFullName(const QString& name) const;
    // The province as shown for a full or short name ("" when unknown).
    QString provinceShown(const QString& name) const;
    // true when the word is the name of a division (full or short).
    bool isName(QStringView word) const;

  private:
    enum Kind : quint8 { Province, ProvinceShort, City, CityShort, County, Skip };
    struct Entry {
        Kind kind;
        int index;  // into provinces_, cities_ or counties_
    };
    struct ProvinceInfo {
        QString full, shown;
        bool municipality = false;
    };
    struct CityInfo {
        int province;
        QString name;
    };
    struct CountyInfo {
        int city;
        QString name;
    };
    struct Hit {
        qsizetype length;
        Entry entry;
    };

    void addName(const QString& name, Kind kind, int index);
    int provinceIndex(const QString& full);
    // Names starting at `at`, longest first.
    void hitsAt(QStringView text, qsizetype at, std::vector<Hit>& out) const;
    Region chainAt(QStringView text, qsizetype at) const;
    Region chain(QStringView text, qsizetype at, const std::vector<Hit>& hits, bool useProvince,
                 bool useCity) const;

    std::vector<ProvinceInfo> provinces_;
    std::vector<CityInfo> cities_;
    std::vector<CountyInfo> counties_;
    QHash<QString, int> provinceByName_;  // full or short name
    QHash<QString, int> cityByKey_;       // province index + "|" + name
    QHash<QString, int> countyNames_;     // how many counties have the name
    // Trie: node 0 is the root; an edge is (node << 16 | character).
    QHash<quint64, int> edges_;
    std::vector<std::vector<Entry>> nodes_ = std::vector<std::vector<Entry>>(1);
};

}  // namespace batch
