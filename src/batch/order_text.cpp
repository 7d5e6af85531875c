#include "batch/order_text.h"

#include <QRegularExpression>
#include <QSet>

#include "batch/divisions.h"

namespace batch {

namespace {

using RX = QRegularExpression;

// Han characters as a class (no Unicode properties: the engine runs without them).
#define HAN "\\x{3400}-\\x{4dbf}\\x{4e00}-\\x{9fff}"

const QString kSurnames = QStringLiteral(
    "李王张刘陈杨黄赵周吴徐孙朱马胡郭林何高梁郑罗宋谢唐韩曹许邓萧冯曾程蔡彭潘袁于董余苏叶吕魏蒋田杜丁沈姜范傅钟"
    "卢江汪戴崔任陆廖姚方金邱夏谭韦贾邹石熊孟秦阎薛侯雷白龙段郝孔邵史毛常万顾赖武康贺严尹钱施牛洪龚栾肖詹翁"
    "阮欧柳莫葛文温易卓樊谷骆喻邢蓝殷饶凌覃伍单祝褚向柯倪庞关闫鲁甘景纪舒屈项涂童齐黎宁兰路俞季包左费汤焦车"
    "秦巫聂祁申艾尚靳华房裴曲苗岳梅卞储池米梁练揭禤麦植冼岑利古符卜占查郎茅苟芦管扈仇连鞠邬储隋晏郜滕沙窦"
    "晋乔杭裘邝麻仲荣鲍丰戚解伏庄应宫盛刁付安冉敖衣冷辛乐佟郁俞游瞿蒲闵娄粟蓬全强耿宗迟巩都阙商卫桂危佘匡"
    "和昌湛农仝帅原逯钮缪习红达母那寇过补仉畅亓宿羊禹铁竺戈芮郦宦归栗谈帖哈阿买依努热朴");
const QStringList kCompoundSurnames = {
    QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("上官"), QStringLiteral("诸葛"), QStringLiteral("东方"),
    QStringLiteral("皇甫"), QStringLiteral("慕容"), QStringLiteral("尉迟"), QStringLiteral("公孙"), QStringLiteral("令狐"),
    QStringLiteral("端木"), QStringLiteral("司徒"), QStringLiteral("夏侯"), QStringLiteral("轩辕"), QStringLiteral("长孙"),
    QStringLiteral("宇文"), QStringLiteral("西门"), QStringLiteral("南宫"), QStringLiteral("独孤"), QStringLiteral("呼延")};

// Words that stand alone in chats and order pages but are no names.
const QSet<QString> kNotNames = {
    QStringLiteral("收货地址"), QStringLiteral("收货人"), QStringLiteral("收件人"), QStringLiteral("联系人"),
    QStringLiteral("联系方式"), QStringLiteral("地址"), QStringLiteral("电话"), QStringLiteral("手机"),
    QStringLiteral("邮编"), QStringLiteral("谢谢"), QStringLiteral("您好"), QStringLiteral("你好"),
    QStringLiteral("亲亲"), QStringLiteral("好的"), QStringLiteral("在吗"), QStringLiteral("老板"),
    QStringLiteral("掌柜"), QStringLiteral("发货"), QStringLiteral("快递"), QStringLiteral("顺丰"),
    QStringLiteral("包邮"), QStringLiteral("默认地址"), QStringLiteral("麻烦"), QStringLiteral("尽快发货"),
    QStringLiteral("中国"), QStringLiteral("中国大陆"), QStringLiteral("复制"), QStringLiteral("已复制"),
    QStringLiteral("收到"), QStringLiteral("买家"), QStringLiteral("卖家"), QStringLiteral("客服"),
    QStringLiteral("尽快"), QStringLiteral("急用"), QStringLiteral("收件信息"), QStringLiteral("收货信息"),
    QStringLiteral("寄到"), QStringLiteral("发到"), QStringLiteral("地址是"), QStringLiteral("我的地址"),
    QStringLiteral("详细地址"), QStringLiteral("所在地区"), QStringLiteral("手机号"), QStringLiteral("电话号码"),
    QStringLiteral("旺旺在线"), QStringLiteral("旺旺离线"), QStringLiteral("手机在线"), QStringLiteral("谢谢老板"),
    QStringLiteral("周末送货"), QStringLiteral("工作日送货"), QStringLiteral("送货上门"), QStringLiteral("放门卫"),
    QStringLiteral("放快递柜"), QStringLiteral("代收点"), QStringLiteral("驿站"), QStringLiteral("菜鸟驿站"),
    // What is left of a key the tidying split before its 地址: or 电话:.
    QStringLiteral("收货"), QStringLiteral("收件"), QStringLiteral("联系"), QStringLiteral("详细"),
    QStringLiteral("所在"), QStringLiteral("固定"), QStringLiteral("区域"), QStringLiteral("街道")};

// Keys of key:value texts, longest first within each field.
struct Key {
    const char* field;
    QStringList words;
};
const std::vector<Key>& keys() {
    static const std::vector<Key> k = {
        {"name", {QStringLiteral("收货人姓名"), QStringLiteral("收件人姓名"), QStringLiteral("联系人姓名"),
                  QStringLiteral("收货人"), QStringLiteral("收件人"), QStringLiteral("联系人"), QStringLiteral("姓名"),
                  QStringLiteral("收件姓名")}},
        {"mobile", {QStringLiteral("手机号码"), QStringLiteral("手机号"), QStringLiteral("手机"),
                    QStringLiteral("联系电话"), QStringLiteral("电话号码"), QStringLiteral("联系方式"),
                    QStringLiteral("电话")}},
        {"phone", {QStringLiteral("固定电话"), QStringLiteral("固话"), QStringLiteral("座机")}},
        {"area", {QStringLiteral("所在地区"), QStringLiteral("所在地"), QStringLiteral("地区"), QStringLiteral("区域"),
                  QStringLiteral("省市区"), QStringLiteral("所在省份"), QStringLiteral("省份"), QStringLiteral("所在城市"),
                  QStringLiteral("城市"), QStringLiteral("区县"), QStringLiteral("县区"), QStringLiteral("省"),
                  QStringLiteral("市"), QStringLiteral("区"), QStringLiteral("县")}},
        {"address", {QStringLiteral("收货地址"), QStringLiteral("收件地址"), QStringLiteral("详细地址"),
                     QStringLiteral("街道地址"), QStringLiteral("地址"), QStringLiteral("收货信息"),
                     QStringLiteral("收件信息"), QStringLiteral("收货人信息"), QStringLiteral("收件人信息")}},
        {"postcode", {QStringLiteral("邮政编码"), QStringLiteral("邮编")}},
        {"company", {QStringLiteral("公司名称"), QStringLiteral("单位名称"), QStringLiteral("公司"), QStringLiteral("单位")}},
        {"country", {QStringLiteral("国家")}},
        {"remark", {QStringLiteral("买家留言"), QStringLiteral("留言"), QStringLiteral("备注")}},
        // Lines of the order page that hold no part of the receiver.
        {"noise", {QStringLiteral("订单编号"), QStringLiteral("订单号"), QStringLiteral("交易号"),
                   QStringLiteral("买家昵称"), QStringLiteral("昵称"), QStringLiteral("旺旺"), QStringLiteral("会员名"),
                   QStringLiteral("商品名称"), QStringLiteral("宝贝名称"), QStringLiteral("商品"), QStringLiteral("宝贝"),
                   QStringLiteral("付款时间"), QStringLiteral("下单时间"), QStringLiteral("成交时间"),
                   QStringLiteral("创建时间"), QStringLiteral("支付时间"), QStringLiteral("实付款"),
                   QStringLiteral("运单号"), QStringLiteral("快递单号"), QStringLiteral("物流"), QStringLiteral("数量"),
                   QStringLiteral("规格"), QStringLiteral("颜色分类"), QStringLiteral("价格"), QStringLiteral("金额")}},
    };
    return k;
}

const RX& keyPattern() {
    static const RX rx = [] {
        QStringList all;
        for (const Key& k : keys()) all += k.words;
        std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        // One-character keys (省:, 市:) only where no word runs into them.
        QStringList longer, single;
        for (const QString& w : all) (w.size() == 1 ? single : longer) << w;
        return RX(QStringLiteral("(") + longer.join(u'|') + QStringLiteral("|(?<![" HAN "])(?:") + single.join(u'|') +
                  QStringLiteral("))[ ]{0,3}:"));
    }();
    return rx;
}

const RX& keyStart() {
    static const RX rx = [] {
        QStringList all;
        for (const Key& k : keys())
            for (const QString& w : k.words)
                if (w.size() > 1) all << w;
        std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
        return RX(QStringLiteral("^(") + all.join(u'|') + QStringLiteral(")[ ]{1,4}(?=[^ :])"));
    }();
    return rx;
}

QString fieldOfKey(const QString& word) {
    for (const Key& k : keys())
        if (k.words.contains(word)) return QString::fromLatin1(k.field);
    return QString();
}

// Characters that mean nothing to a receiver: direction marks, zero-width
// marks, emoji and controls.
QString cleaned(const QString& in) {
    QString out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char16_t c = in[i].unicode();
        if (QChar::isSurrogate(c)) continue;
        if ((c >= 0x200b && c <= 0x200f) || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||
            c == 0xfeff || (c >= 0x2600 && c <= 0x27bf) || c == 0xfffd)
            continue;
        if (c == u'\r') {
            out += u'\n';
        } else if (c == u'\t' || c == 0x3000 || c == 0xa0) {
            out += u' ';
        } else if (c < 0x20 && c != u'\n') {
            continue;
        } else if (c >= 0xff01 && c <= 0xff5e) {
            out += QChar(char16_t(c - 0xfee0));  // full-width ASCII
        } else if (c == 0x3010 || c == 0x3016) {
            out += u'[';
        } else if (c == 0x3011 || c == 0x3017) {
            out += u']';
        } else if (c == 0x3001 || c == 0xff64) {
            out += u',';
        } else if (c == 0x2022 || c == 0x30fb || c == 0xff65 || c == 0x2027) {
            out += QChar(0xb7);  // the dot inside names
        } else if (c == 0x2014 || c == 0x2013 || c == 0x2212) {
            out += u'-';
        } else {
            out += QChar(c);
        }
    }
    return out;
}

bool isHan(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4e00 && u <= 0x9fff) || (u >= 0x3400 && u <= 0x4dbf);
}

QString digitsOnly(const QString& s) {
    QString d;
    for (QChar c : s)
        if (c.isDigit()) d += c;
    return d;
}

QString trimmedPiece(QString s) {
    static const RX edges(QStringLiteral("^[ ,;:.\\-\\[\\]()]+|[ ,;:\\-\\[\\]()]+$"));
    return s.remove(edges);
}

bool hasSurname(const QString& name) {
    for (const QString& c : kCompoundSurnames)
        if (name.startsWith(c)) return true;
    return !name.isEmpty() && kSurnames.contains(name[0]);
}

bool looksLikeName(const QString& s) {
    static const RX plain(QStringLiteral("^[" HAN "]{2,4}$"));
    static const RX dotted(QStringLiteral("^[" HAN "]{1,10}\\x{b7}[" HAN "\\x{b7}]{1,16}$"));
    static const RX polite(QStringLiteral("^[" HAN "]{1,2}(先生|女士|小姐)$"));
    static const RX placeEnd(QStringLiteral("[省市区县镇乡村路街道巷弄号楼室栋幢座苑园院店厂司局站部处队]$"));
    // "麻烦发…", "帮我发到…": the request before the address, not a name.
    static const RX request(QStringLiteral("^(?:麻烦|帮我|帮忙|请帮|亲亲|亲)|(?:发到|寄到|送到|发往|寄往|寄给|发给)$"));
    if (kNotNames.contains(s) || request.match(s).hasMatch()) return false;
    if (polite.match(s).hasMatch()) return true;
    if (!plain.match(s).hasMatch() && !dotted.match(s).hasMatch()) return false;
    if (s.size() <= 4 && placeEnd.match(s).hasMatch() && !hasSurname(s)) return false;
    return !Divisions::shipped().find(s).found() || hasSurname(s);
}

struct Found {
    QString value;
    qsizetype at;
};

// Numbers of a text, each taken out (its place becomes ",") as it is found.
struct Numbers {
    QList<Found> mobiles, phones, postcodes;
};

Numbers takeNumbers(QString& t) {
    Numbers n;
    // A mobile: 11 digits from 13..19, with blanks or hyphens anywhere, after
    // an optional 86 / +86 / 0086; never digits inside a longer number.
    static const RX mobile(QStringLiteral(
        "(?<![0-9A-Za-z])(?:(?:\\+|00)?86[ -]{0,2})?(1[3-9][0-9](?:[ -]?[0-9]){8})(?![0-9A-Za-z])"));
    // A landline with its area code, maybe in brackets, maybe with an extension.
    static const RX phone(QStringLiteral(
        "(?<![0-9A-Za-z])(?:\\+?86[ -]?)?\\(?(0[1-9][0-9]{1,2})\\)?[ -]{0,2}([2-9][0-9]{2,3}[ ]?[0-9]{4})"
        "(?:[ ]{0,2}(转|分机|ext\\.?|-|#)[ ]{0,2}([0-9]{1,6}))?(?![0-9A-Za-z])"));
    // Order numbers, tracking numbers and other long codes.
    static const RX code(QStringLiteral("(?<![0-9A-Za-z])[0-9A-Za-z_-]{0,20}[0-9]{9,}[0-9A-Za-z_-]{0,20}"));
    // Times of chat messages and order pages.
    static const RX stamp(QStringLiteral(
        "(?:[0-9]{2,4}[-/.年][0-9]{1,2}[-/.月][0-9]{1,2}日?)?[ ]{0,2}[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?"
        "|[0-9]{4}[-/.年][0-9]{1,2}[-/.月][0-9]{1,2}日?"));
    static const RX postcode(QStringLiteral("(?<![0-9A-Za-z])\\(?[ ]{0,2}([0-9]{6})[ ]{0,2}\\)?(?![0-9A-Za-z号室栋楼层])"));

    auto take = [&t](const RX& rx, const std::function<void(const QRegularExpressionMatch&)>& fn) {
        QString out;
        qsizetype last = 0;
        auto it = rx.globalMatch(t);
        while (it.hasNext()) {
            const auto m = it.next();
            if (fn) fn(m);
            out += QStringView(t).mid(last, m.capturedStart() - last);
            out += u',';
            last = m.capturedEnd();
        }
        out += QStringView(t).mid(last);
        t = out;
    };
    take(stamp, {});
    take(mobile, [&](const QRegularExpressionMatch& m) { n.mobiles << Found{digitsOnly(m.captured(1)), m.capturedStart()}; });
    take(phone, [&](const QRegularExpressionMatch& m) {
        QString p = m.captured(1) + u'-' + QString(m.captured(2)).remove(u' ');
        // The extension keeps a hyphen written so; 分机, ext and # read 转.
        if (!m.captured(4).isEmpty()) p += (m.captured(3) == QLatin1String("-") ? QStringLiteral("-") : QStringLiteral("转")) + m.captured(4);
        n.phones << Found{p, m.capturedStart()};
    });
    take(code, {});
    take(postcode, [&](const QRegularExpressionMatch& m) { n.postcodes << Found{m.captured(1), m.capturedStart()}; });
    return n;
}

struct Keyed {
    QHash<QString, QStringList> values;  // field → values in text order
};

// Takes the key labels out of every line and records the value that follows
// each up to the next key or the end of the line. Lines of order-page noise
// and chat headers go.
QString takeKeys(const QString& text, Keyed& keyed) {
    static const RX chatHeader(QStringLiteral(
        "^[^,]{0,24}[ ]{0,2}(?:[0-9]{2,4}[-/.年][0-9]{1,2}[-/.月][0-9]{1,2}日?[ ]{0,2})?[0-9]{1,2}:[0-9]{2}(?::[0-9]{2})?[ ]{0,2}$"));
    QStringList outLines;
    const QStringList lines = text.split(u'\n');
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        if (line.isEmpty() || chatHeader.match(line).hasMatch()) continue;
        // "姓名 张三": a key at the line start set off by blanks only.
        if (const auto m = keyStart().match(line); m.hasMatch())
            line = m.captured(1) + u':' + line.mid(m.capturedEnd());
        QList<QRegularExpressionMatch> found;
        auto it = keyPattern().globalMatch(line);
        while (it.hasNext()) found << it.next();
        if (found.isEmpty()) {
            outLines << line;
            continue;
        }
        QString rest = line.left(found.first().capturedStart());
        bool dropLine = false;
        for (qsizetype i = 0; i < found.size(); ++i) {
            const qsizetype from = found[i].capturedEnd();
            const qsizetype to = i + 1 < found.size() ? found[i + 1].capturedStart() : line.size();
            const QString value = line.mid(from, to - from);
            const QString field = fieldOfKey(found[i].captured(1));
            if (field == QLatin1String("noise")) {
                // The key's value goes; a product title may name places.
                if (i == 0 && rest.trimmed().isEmpty() && found.size() == 1) dropLine = true;
                rest += u',';
                // Only the first word of noise values without blanks stays out.
                if (i + 1 < found.size()) continue;
                continue;
            }
            keyed.values[field] << trimmedPiece(value);
            rest += u',' + value;
        }
        if (!dropLine) outLines << rest;
    }
    return outLines.join(u'\n');
}

struct Piece {
    QString text;
    qsizetype at;  // order in the text
};

QList<Piece> piecesOf(const QString& t) {
    QList<Piece> out;
    static const RX sep(QStringLiteral("[,;\\n]"));
    qsizetype at = 0;
    for (const QString& p : t.split(sep)) {
        const QString s = trimmedPiece(p);
        if (!s.isEmpty()) out << Piece{s, at};
        at += p.size() + 1;
    }
    return out;
}

int regionScore(const Region& r, qsizetype streetLength) {
    if (!r.found()) return 0;
    return (r.province.isEmpty() ? 0 : 1) + (r.city.isEmpty() ? 0 : 1) + (r.district.isEmpty() ? 0 : 2) +
           (streetLength > 1 ? 2 : 0);
}

void addUnique(QStringList& list, const QString& v) {
    if (!v.isEmpty() && !list.contains(v)) list << v;
}

QString townAtStart(QString& street) {
    static const RX town(QStringLiteral("^([" HAN "]{2,4}(?:镇|街道|乡))"));
    const auto m = town.match(street);
    if (!m.hasMatch()) return QString();
    street = street.mid(m.capturedEnd()).trimmed();
    return m.captured(1);
}

}  // namespace

QString normalizeOrderText(const QString& text, const QList<QPair<QString, QString>>& replacements) {
    QString t = text.left(kMaxOrderTextChars);
    static const RX lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = t.split(lineBreak);
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty() || i + 1 == lines.size()) kept << lines[i];
    t = kept.join(u'\n');
    if (t.trimmed().isEmpty()) return QString();
    for (const QString w : {QStringLiteral("旺旺在线"), QStringLiteral("旺旺离线"), QStringLiteral("手机在线")})
        t.replace(w, QStringLiteral(","));
    t.replace(QChar(0x3000), u' ').replace(QStringLiteral("－"), QStringLiteral("-")).replace(QStringLiteral("："), QStringLiteral(":"));
    while (t.contains(QStringLiteral("  "))) t.replace(QStringLiteral("  "), QStringLiteral(" "));
    t.replace(QStringLiteral(": "), QStringLiteral(":"));
    // Keys written without their colon get one.
    for (const QString key : {QStringLiteral("地址"), QStringLiteral("姓名"), QStringLiteral("联系人")})
        if (!t.contains(key + u':')) t.replace(key, key + u':');
    t.replace(QStringLiteral("，"), QStringLiteral(",")).replace(QStringLiteral(", "), QStringLiteral(",")).replace(QStringLiteral(" ,"), QStringLiteral(","));
    t.replace(QStringLiteral("地区:"), QStringLiteral("区域:"));
    if (const qsizetype at = t.indexOf(QStringLiteral("新疆维吾尔自治区")); at >= 0)
        t.replace(at, 8, QStringLiteral("新疆维吾尔族自治区"));
    for (const auto& [from, to] : replacements)
        if (!from.isEmpty()) t.replace(from, to);
    // The address and the phone each start a line of their own.
    // The break goes before the whole key: 收货地址 stays one word.
    static const RX addressKey(QStringLiteral("(?<!^)(?<!收货|收件|详细|街道)((?:收货|收件|详细|街道)?地址:)"));
    static const RX phoneKey(QStringLiteral("(?<!^)(?<!联系|固定)((?:联系|固定)?电话:)"));
    static const RX addressLine(QStringLiteral("\n(?:收货|收件|详细|街道)?地址:"));
    static const RX phoneLine(QStringLiteral("\n(?:联系|固定)?电话:"));
    if (!t.contains(addressLine)) t.replace(addressKey, QStringLiteral("\n\\1"));
    if (!t.contains(phoneLine)) t.replace(phoneKey, QStringLiteral("\n\\1"));
    // The memo keeps its last line; it must not grow a line on each tidying.
    return u'\n' + t + (t.endsWith(u'\n') ? QString() : QStringLiteral("\n"));
}

OrderFields recognizeOrderText(const QString& input, const QList<QPair<QString, QString>>& replacements) {
    OrderFields f;
    QString t = input.left(kMaxOrderTextChars);
    for (const auto& [from, to] : replacements)
        if (!from.isEmpty()) t.replace(from, to);
    t = cleaned(t);
    static const RX status(QStringLiteral("旺旺在线|旺旺离线|手机在线|\\[[^\\]\\n]{0,8}\\]|\\(复制\\)"));
    t.replace(status, QStringLiteral(","));
    static const RX blanks(QStringLiteral("[ ]{2,}"));
    t.replace(blanks, QStringLiteral(" "));
    if (t.trimmed().isEmpty()) return f;

    // "收件人何嘉欣": a receiver key glued to the name reads as a key.
    static const RX gluedKey(QStringLiteral(
        "(收件人|收货人|联系人)(?![:姓信地电手的])(?=[" HAN "\\x{b7}]{2,12}(?:[ ,;\\n0-9+(]|$))"));
    t.replace(gluedKey, QStringLiteral("\\1:"));

    Keyed keyed;
    t = takeKeys(t, keyed);
    const Numbers numbers = takeNumbers(t);

    // Mobiles and phones: the first found leads.
    for (const Found& m : numbers.mobiles) addUnique(f.mobiles, m.value);
    for (const Found& p : numbers.phones) addUnique(f.phones, p.value);
    // A keyed phone without area code ("电话:7654321").
    if (f.phones.isEmpty())
        for (const QString& v : keyed.values.value(QStringLiteral("phone"))) {
            static const RX local(QStringLiteral("(?<![0-9])[0-9]{7,8}(?![0-9])"));
            const auto m = local.match(v);
            if (m.hasMatch()) addUnique(f.phones, m.captured());
        }
    f.mobile = f.mobiles.value(0);
    f.phone = f.phones.value(0);
    if (f.phone.isEmpty()) {
        // A local number standing alone ("83216789") when no number has its area code.
        static const RX local(QStringLiteral("(?:^|[ ,\\n])([2-9][0-9]{6,7})(?=$|[ ,\\n])"));
        if (const auto m = local.match(t); m.hasMatch()) {
            f.phone = m.captured(1);
            f.phones << f.phone;
            t.replace(m.capturedStart(1), m.capturedLength(1), QStringLiteral(","));
        }
    }

    // Postcode: a keyed one first, then one in brackets, else the last.
    for (const QString& v : keyed.values.value(QStringLiteral("postcode"))) {
        const QString d = digitsOnly(v);
        if (d.size() == 6) addUnique(f.postcodes, d);
    }
    for (const Found& p : numbers.postcodes) addUnique(f.postcodes, p.value);
    f.postcode = f.postcodes.value(0);

    // Address: the keyed region and street, or the piece naming a region best.
    const Divisions& div = Divisions::shipped();
    auto clean = [](QString s) {
        static const RX noDigits(QStringLiteral("[,]+"));
        s.replace(noDigits, QStringLiteral(" "));
        return s.simplified();
    };
    QString addressPiece;
    Region region;
    QString street, prefix;
    const QString area = clean(keyed.values.value(QStringLiteral("area")).join(u' '));
    QStringList keyedAddresses;
    for (const QString& a : keyed.values.value(QStringLiteral("address"))) keyedAddresses << a;
    const QList<Piece> pieces = piecesOf(t);
    if (!area.isEmpty()) {
        region = div.find(area);
        const QString detail = clean(keyedAddresses.join(u' '));
        const Region inner = div.find(detail);
        if (!region.found()) region = inner;
        // "市:呼伦贝尔市" + "地址:满洲里市…": the district opens the detail.
        if (region.found() && region.district.isEmpty()) {
            const Region joined = div.find(area + u' ' + detail);
            if (joined.found() && !joined.district.isEmpty() && joined.city == region.city) region = joined;
        }
        street = detail;
        if (!area.isEmpty() && region.found()) {
            // The detail often repeats the region: "南山区科技园…".
            const QStringList levels = {region.province, div.provinceFullName(region.province), region.city,
                                        region.district};
            for (bool cut = true; cut;) {
                cut = false;
                street = street.trimmed();
                for (const QString& l : levels)
                    if (!l.isEmpty() && street.startsWith(l)) {
                        street = street.mid(l.size());
                        cut = true;
                    }
            }
        } else if (inner.found() && inner.start == 0) {
            street = detail.mid(inner.end).trimmed();
        }
        addressPiece = area + u' ' + detail;
    } else {
        int best = 0;
        const QString keyedAddress = keyedAddresses.join(u' ');
        const QStringList keyedCompanies = keyed.values.value(QStringLiteral("company"));
        for (const Piece& p : pieces) {
            if (keyedCompanies.contains(p.text)) continue;
            const Region r = div.find(p.text);
            if (!r.found()) continue;
            // What follows an address key is the address, before any other line naming a place.
            const int score = regionScore(r, p.text.size() - r.end) + (keyedAddress.contains(p.text) ? 3 : 0);
            if (score > best) {
                best = score;
                region = r;
                addressPiece = p.text;
            }
        }
        if (region.found()) {
            prefix = trimmedPiece(addressPiece.left(region.start));
            street = trimmedPiece(addressPiece.mid(region.end));
        } else {
            // No place name: the longest piece with a street word.
            static const RX streetWord(QStringLiteral("[路街道巷弄号楼室栋幢座村镇乡苑园院区]"));
            for (const Piece& p : pieces)
                if (p.text.size() >= 5 && streetWord.match(p.text).hasMatch() && p.text.size() > street.size() &&
                    !looksLikeName(p.text)) {
                    street = p.text;
                    addressPiece = p.text;
                }
        }
    }
    f.province = region.province;
    f.city = region.city;
    f.district = region.district;
    if (f.district.isEmpty() && region.found()) f.district = townAtStart(street);

    // Names: keyed first, then pieces and the words around the address.
    QList<Found> names;
    for (const QString& v : keyed.values.value(QStringLiteral("name"))) {
        static const RX apart(QStringLiteral("[ ,;]"));
        const QString n = v.split(apart, Qt::SkipEmptyParts).value(0);
        if (!n.isEmpty() && n.size() <= 24 && !kNotNames.contains(n)) names << Found{n, -1};
    }
    // "张三收", "张三(收)": the receiver marked as such.
    auto unmarked = [](QString w) {
        // "金正恩?", "张三。": chat punctuation after the name.
        static const RX trailing(QStringLiteral("[?!.~\\x{3002}\\x{2026}]+$"));
        w.remove(trailing);
        static const RX marked(QStringLiteral("^(.{2,20}?)[ ]{0,2}(?:\\(?(?:收件|收货|收)\\)?|\\((?:先生|女士|小姐)\\)?)$"));
        const auto m = marked.match(w);
        return m.hasMatch() && looksLikeName(m.captured(1)) ? m.captured(1) : w;
    };
    auto consider = [&](const QString& s, qsizetype at) {
        for (QString w : s.split(u' ', Qt::SkipEmptyParts)) {
            w = unmarked(w.section(u':', -1));  // "收货信息:蓝可儿"
            if (looksLikeName(w)) names << Found{w, at};
        }
    };
    if (!prefix.isEmpty()) {
        // "张三 广东省…", "到杭州市…": a name before the place, never a lone word.
        consider(prefix, -1);
    }
    // A name after the street, set off by a blank ("…3号 找 张飞 手机"): words of
    // one character and key words around it go with it.
    QString tailName;
    QStringList remarks;
    {
        static const RX filler(QStringLiteral("^(?:.|手机|电话|手机号|联系电话|收件人|收货人|联系人|收件|收货)$"));
        // "…88号 周一至周五送货": a wish for the courier after the street.
        static const RX wish(QStringLiteral(
            "^[^0-9]{0,12}(?:送货|派送|送达|配送|签收|门卫|快递柜|驿站|代收|电话联系|打电话|谢谢|尽快发货)[^0-9]{0,8}$"));
        QStringList words = street.split(u' ', Qt::SkipEmptyParts);
        const qsizetype before = words.size();
        while (words.size() > 1 && wish.match(words.last()).hasMatch()) {
            const QString w = words.takeLast();
            if (!kNotNames.contains(w) || w.size() > 4) remarks.prepend(w);
        }
        while (words.size() > 1 && filler.match(words.last()).hasMatch()) words.removeLast();
        if (words.size() > 1 && looksLikeName(unmarked(words.last()))) {
            tailName = unmarked(words.takeLast());
            while (words.size() > 1 && filler.match(words.last()).hasMatch()) words.removeLast();
            if (hasSurname(tailName)) {
                names << Found{tailName, 0};
                street = words.join(u' ');
                tailName.clear();
            }
        } else if (words.size() < before) {
            street = words.join(u' ');
        }
        if (!tailName.isEmpty()) tailName = tailName + u'\n' + words.join(u' ');
    }
    for (const Piece& p : pieces) {
        if (p.text == addressPiece) continue;
        consider(p.text, p.at);
    }
    // A name without a known surname after the street, when nothing else names one.
    if (names.isEmpty() && !tailName.isEmpty()) {
        names << Found{tailName.section(u'\n', 0, 0), 0};
        street = tailName.section(u'\n', 1);
    }
    // Keyed names lead; among the rest a known surname wins, then the first.
    int chosen = -1;
    for (int i = 0; i < names.size() && chosen < 0; ++i)
        if (names[i].at == -1 && !keyed.values.value(QStringLiteral("name")).isEmpty() && i == 0) chosen = 0;
    for (int i = 0; i < names.size() && chosen < 0; ++i)
        if (hasSurname(names[i].value)) chosen = i;
    if (chosen < 0 && !names.isEmpty()) chosen = 0;
    if (chosen >= 0) f.name = names[chosen].value;
    addUnique(f.names, f.name);
    for (const Found& n : names) addUnique(f.names, n.value);

    // Company: keyed, or a piece of its own ending like a company.
    for (const QString& v : keyed.values.value(QStringLiteral("company"))) addUnique(f.companies, v.simplified());
    static const RX companyEnd(QStringLiteral(
        "^[^,]{2,40}(有限公司|公司|事务所|经销部|分行|支行|大学|中学|小学|学院|委员会|医院|法院|检察院|研究所|研究院|"
        "办事处|营业部|工作室|商行|门市部|厂|集团|中心|幼儿园|银行)$"));
    static const RX digit(QStringLiteral("[0-9]"));
    const QString keyedPlace = keyed.values.value(QStringLiteral("address")).join(u' ') + u' ' + area;
    for (const Piece& p : pieces)
        if (p.text != addressPiece && !keyedPlace.contains(p.text) && !digit.match(p.text).hasMatch() &&
            companyEnd.match(p.text).hasMatch())
            addUnique(f.companies, p.text);
    f.company = f.companies.value(0);

    f.country = keyed.values.value(QStringLiteral("country")).value(0).simplified();
    f.annotation = keyed.values.value(QStringLiteral("remark")).join(u' ').simplified();
    if (f.annotation.isEmpty()) f.annotation = remarks.join(u' ');

    f.street = street.simplified();
    // A street that is only a leftover word of the name is no street.
    if (f.street == f.name) f.street.clear();
    addUnique(f.addresses, f.street);
    return f;
}

QString regionInAddress(const QString& address, const QString& province, const QString& city,
                        const QString& town, bool containProvinceCity) {
    if (containProvinceCity) {
        const QString bare = QString(address).remove(u' ');
        QString prefix;
        for (const QString& part : {province, city, town})
            if (!part.isEmpty() && !bare.contains(part)) prefix += part;
        // A municipality shows once: 北京 + 北京市 reads 北京市, not 北京北京市.
        if (!province.isEmpty() && city.startsWith(province) && prefix.startsWith(province + city))
            prefix.remove(0, province.size());
        return prefix + address;
    }
    // The longer name goes first: taking 北京 out of 北京市朝阳区 would leave 市.
    QStringList parts = {province, city, town};
    if (!city.isEmpty() && city.contains(province)) parts.swapItemsAt(0, 1);
    QString out = address;
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        // The province is shown short; the address may write it out (广东省).
        QString name = part;
        if (part == province) {
            const QString full = Divisions::shipped().provinceFullName(part);
            if (!full.isEmpty() && out.contains(full)) name = full;
        }
        qsizetype at = out.indexOf(name);
        if (at < 0) continue;
        out.remove(at, name.size());
        while (at < out.size() && at > 0 && out[at] == u' ' && out[at - 1] == u' ') out.remove(at, 1);
        out = out.trimmed();
        while (out.startsWith(u',')) out.remove(0, 1);
    }
    return out;
}

QString addressLine(const OrderFields& f, bool containProvinceCity) {
    return regionInAddress(f.street, f.province, f.city, f.district, containProvinceCity);
}

}  // namespace batch
