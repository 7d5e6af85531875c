#include "batch/divisions.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace batch {

namespace {

const QStringList kMunicipalities = {QStringLiteral("北京市"), QStringLiteral("天津市"), QStringLiteral("上海市"),
                                     QStringLiteral("重庆市")};

// What may stand between two levels: "浙江省 杭州市", "浙江省/杭州市", "浙江省-杭州市".
bool isBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\u3000' || c == u'/' || c == u'-'; }

qsizetype skipBlanks(const QString& t, qsizetype i) {
    while (i < t.size() && isBlank(t[i])) ++i;
    return i;
}

// Short forms of a province name: 广东省 → 广东, 广西壮族自治区 → 广西.
QStringList provinceShorts(const QString& full) {
    static const QHash<QString, QStringList> special = {
        {QStringLiteral("广西壮族自治区"), {QStringLiteral("广西"), QStringLiteral("广西自治区")}},
        {QStringLiteral("宁夏回族自治区"), {QStringLiteral("宁夏"), QStringLiteral("宁夏自治区")}},
        {QStringLiteral("西藏自治区"), {QStringLiteral("西藏")}},
        {QStringLiteral("新疆维吾尔自治区"),
         {QStringLiteral("新疆"), QStringLiteral("新疆维吾尔族自治区"), QStringLiteral("新疆自治区")}},
        {QStringLiteral("内蒙古自治区"), {QStringLiteral("内蒙古"), QStringLiteral("内蒙")}},
        {QStringLiteral("香港特别行政区"), {QStringLiteral("香港")}},
        {QStringLiteral("澳门特别行政区"), {QStringLiteral("澳门")}},
    };
    if (special.contains(full)) return special.value(full);
    if (full.endsWith(u'省') || full.endsWith(u'市')) return {full.left(full.size() - 1)};
    return {};
}

// Short forms of a city: 深圳市 → 深圳, 延边朝鲜族自治州 → 延边, 锡林郭勒盟 → 锡林郭勒.
QString cityShort(const QString& full) {
    static const QStringList peoples = {
        QStringLiteral("朝鲜族"), QStringLiteral("土家族"), QStringLiteral("苗族"),   QStringLiteral("布依族"),
        QStringLiteral("侗族"),   QStringLiteral("傣族"),   QStringLiteral("景颇族"), QStringLiteral("白族"),
        QStringLiteral("哈尼族"), QStringLiteral("彝族"),   QStringLiteral("壮族"),   QStringLiteral("藏族"),
        QStringLiteral("羌族"),   QStringLiteral("傈僳族"), QStringLiteral("回族"),   QStringLiteral("蒙古"),
        QStringLiteral("哈萨克"), QStringLiteral("柯尔克孜")};
    if (full.endsWith(QStringLiteral("自治州"))) {
        qsizetype cut = full.size() - 3;
        for (const QString& p : peoples) {
            const qsizetype i = full.indexOf(p);
            if (i >= 2 && i < cut) cut = i;
        }
        return full.left(cut);
    }
    for (const QString suffix : {QStringLiteral("地区"), QStringLiteral("市"), QStringLiteral("盟")})
        if (full.endsWith(suffix) && full.size() - suffix.size() >= 2) return full.left(full.size() - suffix.size());
    return QString();
}

// Slips and the province list show the short name: 广东, 黑龙江, 北京, 广西, 香港.
QString provinceShownOf(const QString& full) { return provinceShorts(full).value(0, full); }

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
        else if (!counties && !kMunicipalities.contains(parts[0].trimmed()))
            d.add(parts[0].trimmed(), parts[1].trimmed(), QString());
    }
}

}  // namespace

const Divisions& Divisions::shipped() {
    static const Divisions d = [] {
        Divisions x;
        loadFile(x, QStringLiteral(":/shipped/counties.tsv"), true);
        loadFile(x, QStringLiteral(":/shipped/provinces.tsv"), false);
        return x;
    }();
    return d;
}

void Divisions::add(const QString& province, const QString& city, const QString& countyListed) {
    if (province.isEmpty() || city.isEmpty()) return;
    // "嘉模堂区（氹仔）": texts write the name without the bracket.
    QString county = countyListed;
    if (const qsizetype b = county.indexOf(u'（'); b >= 2) county.truncate(b);
    for (const QString& n : provinceShorts(province) + QStringList{province, city, cityShort(city), county})
        if (!n.isEmpty()) firstChars_.insert(n[0]);
    if (!provinceShown_.contains(province)) {
        provinceShown_.insert(province, provinceShownOf(province));
        provinceFull_.insert(province, province);
        for (const QString& s : provinceShorts(province)) provinceFull_.insert(s, province);
        maxName_ = std::max<int>(maxName_, province.size());
    }
    const QString key = province + u'|' + city;
    int index = cityIndex_.value(key, -1);
    if (index < 0) {
        // A county-level city the province runs itself is no city of another.
        if (!county.isEmpty() || !countyCities_.contains(city)) {
            index = int(cities_.size());
            cities_.push_back({province, city, {}});
            cityIndex_.insert(key, index);
            cityByName_[city] << index;
            const QString s = cityShort(city);
            if (!s.isEmpty() && !kMunicipalities.contains(city)) cityByShort_[s] << index;
            // 延边州, 恩施州: an autonomous prefecture as people write it.
            if (!s.isEmpty() && city.endsWith(QStringLiteral("自治州"))) cityByShort_[s + u'州'] << index;
            maxName_ = std::max<int>(maxName_, city.size());
        }
    }
    if (!county.isEmpty() && index >= 0 && county != city) {
        cities_[size_t(index)].counties << county;
        countyCities_[county] << index;
        maxName_ = std::max<int>(maxName_, county.size());
    }
}

QString Divisions::provinceShown(const QString& name) const {
    const QString full = provinceFull_.value(name);
    return full.isEmpty() ? QString() : provinceShown_.value(full);
}

Divisions::Match Divisions::provinceAt(const QString& text, qsizetype at) const {
    for (qsizetype len = std::min<qsizetype>(maxName_, text.size() - at); len >= 2; --len) {
        const auto it = provinceFull_.constFind(text.mid(at, len));
        if (it != provinceFull_.cend()) return {len, it.value()};
    }
    return {};
}

Divisions::Match Divisions::cityAt(const QString& text, qsizetype at, const QString& province,
                                   bool shortAllowed) const {
    auto fits = [&](const QList<int>& list) -> int {
        for (int i : list)
            if (province.isEmpty() || cities_[size_t(i)].province == province) return i;
        return -1;
    };
    for (qsizetype len = std::min<qsizetype>(maxName_, text.size() - at); len >= 2; --len) {
        const QString w = text.mid(at, len);
        if (const auto it = cityByName_.constFind(w); it != cityByName_.cend()) {
            const int i = fits(it.value());
            if (i >= 0) return {len, cities_[size_t(i)].name};
        }
        if (!shortAllowed) continue;
        if (const auto it = cityByShort_.constFind(w); it != cityByShort_.cend()) {
            const int i = fits(it.value());
            if (i < 0) continue;
            // A short name counts only before a county of its own, a blank or the end:
            // 普洱茶 is no city, 深圳南山区 is.
            const qsizetype next = at + len;
            const qsizetype after = skipBlanks(text, next);
            const bool ends = next >= text.size() || after > next || text[next] == u',';
            const Match county = countyAt(text, after, cities_[size_t(i)].province, cities_[size_t(i)].name);
            if (county.length > 0 || ends) return {len, cities_[size_t(i)].name};
        }
    }
    return {};
}

Divisions::Match Divisions::countyAt(const QString& text, qsizetype at, const QString& province,
                                     const QString& city) const {
    for (qsizetype len = std::min<qsizetype>(maxName_, text.size() - at); len >= 2; --len) {
        const auto it = countyCities_.constFind(text.mid(at, len));
        if (it == countyCities_.cend()) continue;
        for (int i : it.value()) {
            const City& c = cities_[size_t(i)];
            if ((city.isEmpty() || c.name == city) && (province.isEmpty() || c.province == province))
                return {len, c.name};  // full = the city holding it
        }
    }
    return {};
}

Region Divisions::chainAt(const QString& text, qsizetype at) const {
    Region r;
    qsizetype pos = at;
    QString province, city, county;
    bool provinceShort = false, cityShortUsed = false;
    if (const Match p = provinceAt(text, pos); p.length > 0) {
        province = p.full;
        provinceShort = p.length < province.size();
        pos = skipBlanks(text, pos + p.length);
    }
    if (kMunicipalities.contains(province)) {
        city = province;
        // "北京 北京市 朝阳区": the city repeats the province.
        for (const QString skip : {province, QStringLiteral("市辖区"), QStringLiteral("市")})
            if (text.mid(pos, skip.size()) == skip) {
                pos = skipBlanks(text, pos + skip.size());
                break;
            }
    } else if (const Match c = cityAt(text, pos, province, true); c.length > 0) {
        city = c.full;
        cityShortUsed = c.length < city.size();
        pos = skipBlanks(text, pos + c.length);
    }
    if (const Match d = countyAt(text, pos, province, city); d.length > 0) {
        county = text.mid(pos, d.length);
        if (city.isEmpty()) {
            // A district name alone names its city only when no other city has one so named.
            int holders = 0;
            for (int i : countyCities_.value(county))
                if (province.isEmpty() || cities_[size_t(i)].province == province) ++holders;
            if (holders == 1) city = d.full;
            else if (province.isEmpty()) return r;
        }
        pos += d.length;
    }
    if (province.isEmpty() && city.isEmpty()) return r;
    // 北京中路, 上海路: a municipality's short name names a place only before
    // a district or its "市".
    if (county.isEmpty() && provinceShort && kMunicipalities.contains(province) &&
        text.mid(at + province.size() - 1, 1) != QStringLiteral("市"))
        return r;
    // A bare short name is a word, not a place (广东凉茶); Hong Kong and Macau
    // are written so ("澳门氹仔…"), unless a street is named after them (香港中路).
    static const QRegularExpression street(QStringLiteral("^[东西南北中]?(?:路|街|大道|道|巷)"));
    const bool bareRegion = province.endsWith(QStringLiteral("特别行政区")) && city.isEmpty() &&
                            !street.match(QStringView(text).mid(pos)).hasMatch();
    if (county.isEmpty() && !bareRegion &&
        ((provinceShort && city.isEmpty()) || (cityShortUsed && province.isEmpty())))
        return r;
    if (province.isEmpty()) {
        const QList<int> list = cityByName_.value(city);
        if (!list.isEmpty()) province = cities_[size_t(list.first())].province;
    }
    r.province = provinceShown_.value(province, province);
    r.city = city;
    r.district = county;
    r.start = at;
    r.end = pos;
    return r;
}

Region Divisions::find(const QString& text) const {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        if (!firstChars_.contains(c)) continue;
        const Region r = chainAt(text, i);
        if (r.found()) return r;
    }
    return {};
}

}  // namespace batch
