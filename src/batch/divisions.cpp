/*
 * Recognizes Chinese administrative regions (province, city and county) inside free text, using a
 * character trie built from tab-separated division lists. Each list row goes to add(), which
 * records provinces, cities and counties in their tables and puts their full and short names into
 * the trie through addName(). Lookup walks the trie from a start position with hitsAt(). chain()
 * turns those hits into a Region by reading a province, then a city, then a county, skipping gaps
 * and filler levels between them. chainAt() tries three readings and keeps the best, and find()
 * and findAll() scan text for starting positions.
 */
#include "batch/divisions.h"

#include <QFile>
#include <QTextStream>

namespace batch {

namespace {

// Only these four count as municipalities: their rows are skipped in the provinces list, and no
// city short name is added for them.
bool isMunicipality(const QString& full) {
    return full == u"北京市" || full == u"天津市" || full == u"上海市" || full == u"重庆市";
}

// What may stand between two levels: "浙江省 杭州市", "浙江省/杭州市", "浙江省-杭州市".
bool isGap(QChar c) {
    return c == u' ' || c == u'/' || c == u'-';
}

// Returns the first index at or after i that is not a gap, or t.size() when gaps run to the end.
qsizetype skipGaps(QStringView t, qsizetype i) {
    while (i < t.size() && isGap(t[i])) ++i;
    return i;
}

// True only for the CJK Unified Ideographs block and Extension A; any other character, punctuation
// and Latin included, counts as a word end in the checks below.
bool isHan(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf);
}

// Short forms of a province name: 广东省 → 广东, 广西壮族自治区 → 广西.
QStringList provinceShorts(const QString& full) {
    static const QHash<QString, QStringList> special = {
        {QStringLiteral("广西壮族自治区"), {QStringLiteral("广西"), QStringLiteral("广西自治区")}},
        {QStringLiteral("宁夏回族自治区"), {QStringLiteral("宁夏"), QStringLiteral("宁夏自治区")}},
        {QStringLiteral("西藏自治区"), {QStringLiteral("西藏")}},
        {QStringLiteral("新疆维吾尔自治区"),
         {QStringLiteral("新疆"), QStringLiteral("新疆维吾尔族自治区"),
          QStringLiteral("新疆自治区")}},
        {QStringLiteral("内蒙古自治区"), {QStringLiteral("内蒙古"), QStringLiteral("内蒙")}},
        {QStringLiteral("香港特别行政区"), {QStringLiteral("香港")}},
        {QStringLiteral("澳门特别行政区"), {QStringLiteral("澳门")}},
    };
    // A name outside the table loses one trailing 省 or 市 (北京市 → 北京); any other ending yields no
    // short form.
    if (special.contains(full)) return special.value(full);
    if (full.endsWith(u'省') || full.endsWith(u'市')) return {full.left(full.size() - 1)};
    return {};
}

// Short forms of a city: 深圳市 → 深圳, 延边朝鲜族自治州 → 延边, 锡林郭勒盟 → 锡林郭勒.
QString cityShort(const QString& full) {
    static const QStringList peoples = {
        QStringLiteral("朝鲜族"), QStringLiteral("土家族"), QStringLiteral("苗族"),
        QStringLiteral("布依族"), QStringLiteral("侗族"),   QStringLiteral("傣族"),
        QStringLiteral("景颇族"), QStringLiteral("白族"),   QStringLiteral("哈尼族"),
        QStringLiteral("彝族"),   QStringLiteral("壮族"),   QStringLiteral("藏族"),
        QStringLiteral("羌族"),   QStringLiteral("傈僳族"), QStringLiteral("回族"),
        QStringLiteral("蒙古"),   QStringLiteral("哈萨克"), QStringLiteral("柯尔克孜")};
    // The short form is cut at the earliest ethnic name found at index 2 or later, before the
    // suffix. 延边朝鲜族自治州 has 8 characters, so cut starts at 5; 朝鲜族 sits at 2, so 延边 remains. With no
    // ethnic name found, only 自治州 is dropped.
    if (full.endsWith(QStringLiteral("自治州"))) {
        qsizetype cut = full.size() - 3;
        for (const QString& p : peoples) {
            const qsizetype i = full.indexOf(p);
            if (i >= 2 && i < cut) cut = i;
        }
        return full.left(cut);
    }
    // At least two characters must remain, so a two-character name ending in 市 gets no short form.
    for (const QString suffix :
         {QStringLiteral("地区"), QStringLiteral("市"), QStringLiteral("盟")})
        if (full.endsWith(suffix) && full.size() - suffix.size() >= 2)
            return full.left(full.size() - suffix.size());
    return QString();
}

// Levels that exports write between the real ones: "北京市市辖区朝阳区",
// "湖北省省直辖县级行政区划仙桃市".
const QStringList& fillerLevels() {
    // The longer fillers are listed before the shorter ones they contain.
    static const QStringList f = {
        QStringLiteral("自治区直辖县级行政区划"), QStringLiteral("省直辖县级行政区划"),
        QStringLiteral("直辖县级行政区划"), QStringLiteral("市辖区"), QStringLiteral("县")};
    return f;
}

// Repeats until no filler matches, so stacked fillers such as 市辖区 followed by 县 are all passed.
// The one-character 县 is skipped only before a non-Han character or the end, so text where 县
// begins a longer word is left alone.
qsizetype skipFillers(QStringView t, qsizetype pos) {
    for (bool again = true; again;) {
        again = false;
        for (const QString& f : fillerLevels())
            if (t.mid(pos).startsWith(f) &&
                (f.size() > 1 || pos + 1 >= t.size() || !isHan(t[pos + 1]))) {
                pos = skipGaps(t, pos + f.size());
                again = true;
            }
    }
    return pos;
}

// Rows are tab-separated; blank lines, lines starting with '#' and rows with fewer than two fields
// are skipped. In the counties file a row needs three fields. A file that cannot be opened adds
// nothing.
void loadFile(Divisions& d, const QString& path, bool counties) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        const QStringList parts = line.split(u'\t');
        if (parts.size() < 2) continue;
        if (counties && parts.size() >= 3)
            d.add(parts[0].trimmed(), parts[1].trimmed(), parts[2].trimmed());
        else if (!counties && !isMunicipality(parts[0].trimmed()))
            d.add(parts[0].trimmed(), parts[1].trimmed(), QString());
    }
}

}  // namespace

const Divisions& Divisions::shipped() {
    // Built once on first call; every later call returns the same object.
    static const Divisions d = [] {
        Divisions x;
        // The counties list must load first. add() refuses a city-only row whose name is already
        // known as a county, which keeps county-level cities out of the city table.
        loadFile(x, QStringLiteral(":/shipped/counties.tsv"), true);
        loadFile(x, QStringLiteral(":/shipped/provinces.tsv"), false);
        return x;
    }();
    return d;
}

// Each trie edge is keyed by the parent node index shifted left 16 bits, or'ed with the UTF-16
// code unit, so one hash holds every edge; missing nodes are appended to nodes_. A (kind, index)
// pair is stored only once per end node, while different divisions sharing a name share that node.
void Divisions::addName(const QString& name, Kind kind, int index) {
    if (name.isEmpty()) return;
    int node = 0;
    for (QChar c : name) {
        const quint64 key = (quint64(node) << 16) | c.unicode();
        auto it = edges_.constFind(key);
        if (it == edges_.cend()) {
            nodes_.emplace_back();
            it = edges_.insert(key, int(nodes_.size() - 1));
        }
        node = it.value();
    }
    for (const Entry& e : nodes_[size_t(node)])
        if (e.kind == kind && e.index == index) return;
    nodes_[size_t(node)].push_back({kind, index});
}

// Gets or creates a province. Its shown name is the first short form, or the full name when there
// is none: 广东省 is shown as 广东. Both the full and the short names map back to the index.
int Divisions::provinceIndex(const QString& full) {
    if (const auto it = provinceByName_.constFind(full); it != provinceByName_.cend())
        return it.value();
    const int i = int(provinces_.size());
    const QStringList shorts = provinceShorts(full);
    provinces_.push_back({full, shorts.value(0, full), isMunicipality(full)});
    provinceByName_.insert(full, i);
    addName(full, Province, i);
    for (const QString& s : shorts) {
        provinceByName_.insert(s, i);
        addName(s, ProvinceShort, i);
    }
    return i;
}

// Cities are keyed by province index and name, so equal city names in different provinces stay
// apart. A county whose name equals its city's is not stored, and countyNames_ counts how often
// each county name occurs.
void Divisions::add(const QString& province, const QString& city, const QString& countyListed) {
    if (province.isEmpty() || city.isEmpty()) return;
    // "嘉模堂区（氹仔）": texts write the name without the bracket.
    QString county = countyListed;
    // The name is truncated only when the bracket is at index 2 or later, so at least two
    // characters remain.
    if (const qsizetype b = county.indexOf(u'（'); b >= 2) county.truncate(b);
    const int p = provinceIndex(province);
    const QString key = QString::number(p) + u'|' + city;
    int c = cityByKey_.value(key, -1);
    if (c < 0) {
        // A county-level city the province runs itself is no city of another.
        if (county.isEmpty() && countyNames_.contains(city)) return;
        c = int(cities_.size());
        cities_.push_back({p, city});
        cityByKey_.insert(key, c);
        addName(city, City, c);
        const QString s = cityShort(city);
        if (!s.isEmpty() && !isMunicipality(city)) {
            addName(s, CityShort, c);
            // 延边州, 恩施州: an autonomous prefecture as people write it.
            if (city.endsWith(QStringLiteral("自治州"))) addName(s + u'州', CityShort, c);
        }
    }
    if (!county.isEmpty() && county != city) {
        counties_.push_back({c, county});
        countyNames_[county] += 1;
        addName(county, County, int(counties_.size() - 1));
    }
}

// Collects every name that ends along the walk from at, with its length. The reverse puts the
// longest match first, which chain() relies on when it takes the first acceptable hit.
void Divisions::hitsAt(QStringView text, qsizetype at, std::vector<Hit>& out) const {
    out.clear();
    int node = 0;
    for (qsizetype i = at; i < text.size(); ++i) {
        const auto it = edges_.constFind((quint64(node) << 16) | text[i].unicode());
        if (it == edges_.cend()) break;
        node = it.value();
        for (const Entry& e : nodes_[size_t(node)]) out.push_back({i - at + 1, e});
    }
    std::reverse(out.begin(), out.end());
}

// useProvince requires a province at at, and useCity allows a city to be read. A failed reading
// returns an empty Region. written records which levels appeared in the text (1 province, 2 city,
// 4 county) before any missing level is inferred.
Region Divisions::chain(QStringView text, qsizetype at, const std::vector<Hit>& first,
                        bool useProvince, bool useCity) const {
    Region none;
    int province = -1, city = -1, county = -1;
    bool provinceShort = false, cityShortUsed = false;
    qsizetype pos = at;
    std::vector<Hit> hits;
    const std::vector<Hit>* here = &first;
    if (useProvince) {
        for (const Hit& h : *here)
            if (h.entry.kind == Province || h.entry.kind == ProvinceShort) {
                province = h.entry.index;
                provinceShort = h.entry.kind == ProvinceShort;
                pos = skipGaps(text, at + h.length);
                break;
            }
        if (province < 0) return none;
        pos = skipFillers(text, pos);
        hitsAt(text, pos, hits);
        here = &hits;
    }
    if (province >= 0 && provinces_[size_t(province)].municipality) {
        // "北京 北京市 朝阳区", "北京市市辖区朝阳区": the city repeats the province.
        for (const Hit& h : *here)
            if (h.entry.kind == City && cities_[size_t(h.entry.index)].province == province) {
                city = h.entry.index;
                pos = skipFillers(text, skipGaps(text, pos + h.length));
                hitsAt(text, pos, hits);
                here = &hits;
                break;
            }
        // When no city name follows, a stray 市 is passed, and the city listed under the province's
        // own full name is taken if there is one.
        if (city < 0) {
            if (pos < text.size() && text[pos] == u'市') {
                pos = skipGaps(text, pos + 1);
                hitsAt(text, pos, hits);
                here = &hits;
            }
            const QString& full = provinces_[size_t(province)].full;
            for (int i = 0; i < int(cities_.size()) && city < 0; ++i)
                if (cities_[size_t(i)].province == province && cities_[size_t(i)].name == full)
                    city = i;
        }
    } else if (useCity) {
        for (const Hit& h : *here) {
            if (h.entry.kind != City && h.entry.kind != CityShort) continue;
            const CityInfo& c = cities_[size_t(h.entry.index)];
            if (province >= 0 && c.province != province) continue;
            const qsizetype next = pos + h.length;
            if (h.entry.kind == CityShort) {
                // A short name counts only before a county of its own, a gap or
                // the end of a word: 普洱茶 is no city, 深圳南山区 is.
                const bool ends = next >= text.size() || !isHan(text[next]);
                std::vector<Hit> after;
                hitsAt(text, skipGaps(text, next), after);
                bool ownCounty = false;
                for (const Hit& a : after)
                    if (a.entry.kind == County &&
                        counties_[size_t(a.entry.index)].city == h.entry.index)
                        ownCounty = true;
                if (!ends && !ownCounty) continue;
                cityShortUsed = true;
            }
            city = h.entry.index;
            pos = skipFillers(text, skipGaps(text, next));
            hitsAt(text, pos, hits);
            here = &hits;
            break;
        }
        // Without a province, this reading needs a city; with a province, the chain may go
        // straight on to the county.
        if (!useProvince && city < 0) return none;
    }
    // The county: of the city, else of the province, else one named so only once.
    qsizetype countyLength = 0;
    int holders = 0;
    // holders counts the filtered counties at the first (longest) length, which are same-named
    // ones. If two cities each have a county of that name and neither city is known, holders is 2.
    for (const Hit& h : *here) {
        if (h.entry.kind != County) continue;
        const CountyInfo& k = counties_[size_t(h.entry.index)];
        if (city >= 0 && k.city != city) continue;
        if (province >= 0 && cities_[size_t(k.city)].province != province) continue;
        if (countyLength == 0) {
            county = h.entry.index;
            countyLength = h.length;
            ++holders;
        } else if (h.length == countyLength) {
            ++holders;
        }
    }
    // A township alone (白沙乡) is a street's town, not Taiwan's county.
    if (county >= 0 && city < 0 && province < 0 &&
        (counties_[size_t(county)].name.endsWith(u'乡') ||
         counties_[size_t(county)].name.endsWith(u'镇')))
        return none;
    const int written = (province >= 0 ? 1 : 0) | (city >= 0 ? 2 : 0) | (county >= 0 ? 4 : 0);
    // A lone county yields its city only when its name is unambiguous. When it is ambiguous, a
    // known province keeps the county without a city; otherwise the reading fails.
    if (county >= 0 && city < 0) {
        if (holders == 1)
            city = counties_[size_t(county)].city;
        else if (province < 0)
            return none;
    }
    if (county >= 0) pos += countyLength;
    if (province < 0 && city < 0) return none;
    if (province < 0) province = cities_[size_t(city)].province;
    const ProvinceInfo& p = provinces_[size_t(province)];
    // 北京中路, 上海路: a municipality's short name names a place only before
    // its own levels.
    if (county < 0 && provinceShort && p.municipality && pos == skipGaps(text, at + p.shown.size()))
        return none;
    // A bare short name is a word, not a place (广东凉茶); Hong Kong and Macau
    // are written so ("澳门氹仔…"), unless a street is named after them (香港中路).
    if (county < 0 && city < 0 && provinceShort) {
        if (!p.full.endsWith(QStringLiteral("特别行政区"))) return none;
        QStringView rest = text.mid(pos);
        if (!rest.isEmpty() && QStringLiteral("东西南北中").contains(rest[0])) rest = rest.mid(1);
        for (const char16_t* w : {u"路", u"街", u"大道", u"道", u"巷"})
            if (rest.startsWith(QStringView(w))) return none;
    }
    // A city short name read without a province needs a county after it, so a bare short name
    // fails here; chainAt may still accept another reading.
    if (county < 0 && cityShortUsed && !useProvince) return none;
    Region r;
    r.province = p.shown;
    if (city >= 0) r.city = cities_[size_t(city)].name;
    if (county >= 0) r.district = counties_[size_t(county)].name;
    r.start = at;
    r.end = pos;
    r.written = written;
    return r;
}

Region Divisions::chainAt(QStringView text, qsizetype at) const {
    std::vector<Hit> hits;
    hitsAt(text, at, hits);
    if (hits.empty()) return {};
    // "吉林市" is a city, not the province 吉林 and a stray 市: each reading is
    // tried and the one reaching furthest down wins.
    Region best;
    // When levels() and end are both equal, the earlier reading stays, so the province-first
    // reading wins ties.
    for (const auto& [province, city] :
         {std::pair{true, true}, std::pair{false, true}, std::pair{false, false}}) {
        const Region r = chain(text, at, hits, province, city);
        if (r.found() && (!best.found() || r.levels() > best.levels() ||
                          (r.levels() == best.levels() && r.end > best.end)))
            best = r;
    }
    return best;
}

Region Divisions::regionAt(QStringView text, qsizetype at) const {
    return chainAt(text, at);
}

Region Divisions::find(QStringView text) const {
    // The last character is never tried as a start. A position is skipped when its character
    // begins no name, tested with the root edge key: node 0 shifted is zero, so the key is the
    // bare code unit.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!edges_.contains(text[i].unicode())) continue;
        const Region r = chainAt(text, i);
        if (r.found()) return r;
    }
    return {};
}

QList<Region> Divisions::findAll(QStringView text) const {
    QList<Region> out;
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (!edges_.contains(text[i].unicode())) continue;
        const Region r = chainAt(text, i);
        if (!r.found()) continue;
        out << r;
        // Scanning resumes at the region's end, so the regions found never overlap.
        i = r.end - 1;
    }
    return out;
}

// Returns the length of the longest county name at at whose city is named city, or 0. The city is
// compared by name, so a same-named city in another province also qualifies.
qsizetype Divisions::countyOfCityAt(QStringView text, qsizetype at, const QString& city) const {
    std::vector<Hit> hits;
    hitsAt(text, at, hits);
    for (const Hit& h : hits)
        if (h.entry.kind == County &&
            cities_[size_t(counties_[size_t(h.entry.index)].city)].name == city)
            return h.length;
    return 0;
}

// Accepts full or short names; failing that, each shown name is compared. Returns an empty string
// when nothing matches.
QString Divisions::provinceFullName(const QString& name) const {
    const auto it = provinceByName_.constFind(name);
    if (it != provinceByName_.cend()) return provinces_[size_t(it.value())].full;
    for (const ProvinceInfo& p : provinces_)
        if (p.shown == name) return p.full;
    return QString();
}

QString Divisions::provinceShown(const QString& name) const {
    const auto it = provinceByName_.constFind(name);
    return it == provinceByName_.cend() ? QString() : provinces_[size_t(it.value())].shown;
}

// True only when the longest name starting at 0 covers the whole word; an empty word gives false.
bool Divisions::isName(QStringView word) const {
    std::vector<Hit> hits;
    hitsAt(word, 0, hits);
    return !hits.empty() && hits.front().length == word.size();
}

}  // namespace batch
