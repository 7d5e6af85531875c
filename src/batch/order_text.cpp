/*
 * Turns pasted order text, from a chat or an order page, into OrderFields: receiver names,
 * mobiles, phones, postcodes, region, street, company and remark. normalizeOrderText tidies the
 * text for display. recognizeOrderText applies the replacements, masks page noise, finds keys and
 * their values, and drops the sender's part. It then takes numbers, picks a region from the keyed
 * levels or the best-scoring match in the text, peels names, wishes and companies off the end of
 * the street, and ranks the name candidates. The word tables are static and built on first use,
 * and the region lookups all go through Divisions::shipped().
 */
#include "batch/order_text.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

#include "batch/divisions.h"
#include "batch/order_tokens.h"

namespace batch {

namespace {

using RX = QRegularExpression;

// Single-character surnames. hasSurname and readWord test one QChar against this string with
// contains, so the order of the characters does not matter.
const QString kSurnames = QStringLiteral(
    "李王张刘陈杨黄赵周吴徐孙朱马胡郭林何高梁郑罗宋谢唐韩曹许邓萧冯曾程蔡彭潘袁于董余苏叶吕魏蒋田杜"
    "丁沈姜范傅钟"
    "卢江汪戴崔任陆廖姚方金邱夏谭韦贾邹石熊孟秦阎薛侯雷白龙段郝孔邵史毛常万顾赖武康贺严尹钱施牛洪龚"
    "栾肖詹翁"
    "阮欧柳莫葛文温易卓樊谷骆喻邢蓝殷饶凌覃伍单祝褚向柯倪庞关闫鲁甘景纪舒屈项涂童齐黎宁兰路俞季包左"
    "费汤焦车"
    "巫聂祁申艾尚靳华房裴曲苗岳梅卞储池米练揭禤麦植冼岑利古符卜占查郎茅苟芦管扈仇连鞠邬隋晏郜滕沙窦"
    "晋乔杭裘邝麻仲荣鲍丰戚解伏庄应宫盛刁付安冉敖衣冷辛乐佟郁游瞿蒲闵娄粟蓬全强耿宗迟巩都阙商卫桂危"
    "佘匡"
    "和昌湛农仝帅原逯钮缪习红达母那寇过补仉畅亓宿羊禹铁竺戈芮郦宦归栗谈帖哈阿买依努热朴"
    "陶毕成穆时牟尤阳司吉简娄窦岑席柏臧姬师桑郎甄丛虞明邝郗蒯隗缑訾逄滑厍麴晁鄢凃佴璩党宫"
    "章苑闻凤花葛荀靖皮尉宓蔺");
// hasSurname checks these with startsWith before the single-character table. readWord also accepts
// a word equal to one of them as a surname standing apart from the given name.
const QStringList kCompoundSurnames = {
    QStringLiteral("欧阳"), QStringLiteral("司马"), QStringLiteral("上官"), QStringLiteral("诸葛"),
    QStringLiteral("东方"), QStringLiteral("皇甫"), QStringLiteral("慕容"), QStringLiteral("尉迟"),
    QStringLiteral("公孙"), QStringLiteral("令狐"), QStringLiteral("端木"), QStringLiteral("司徒"),
    QStringLiteral("夏侯"), QStringLiteral("轩辕"), QStringLiteral("长孙"), QStringLiteral("宇文"),
    QStringLiteral("西门"), QStringLiteral("南宫"), QStringLiteral("独孤"), QStringLiteral("呼延")};

// Words that stand alone in chats and order pages but are no names.
const QSet<QString>& notNames() {
    // Matched against the whole word only, as a QSet lookup of the full string, so "收货地址" is
    // rejected while a longer word containing it is not.
    static const QSet<QString> s = {
        QStringLiteral("收货地址"), QStringLiteral("收货人"),     QStringLiteral("收件人"),
        QStringLiteral("联系人"),   QStringLiteral("联系方式"),   QStringLiteral("地址"),
        QStringLiteral("电话"),     QStringLiteral("手机"),       QStringLiteral("邮编"),
        QStringLiteral("谢谢"),     QStringLiteral("您好"),       QStringLiteral("你好"),
        QStringLiteral("亲亲"),     QStringLiteral("好的"),       QStringLiteral("在吗"),
        QStringLiteral("老板"),     QStringLiteral("掌柜"),       QStringLiteral("发货"),
        QStringLiteral("快递"),     QStringLiteral("顺丰"),       QStringLiteral("包邮"),
        QStringLiteral("默认地址"), QStringLiteral("麻烦"),       QStringLiteral("尽快发货"),
        QStringLiteral("中国"),     QStringLiteral("中国大陆"),   QStringLiteral("复制"),
        QStringLiteral("已复制"),   QStringLiteral("收到"),       QStringLiteral("买家"),
        QStringLiteral("卖家"),     QStringLiteral("客服"),       QStringLiteral("尽快"),
        QStringLiteral("急用"),     QStringLiteral("收件信息"),   QStringLiteral("收货信息"),
        QStringLiteral("寄到"),     QStringLiteral("发到"),       QStringLiteral("地址是"),
        QStringLiteral("我的地址"), QStringLiteral("详细地址"),   QStringLiteral("所在地区"),
        QStringLiteral("手机号"),   QStringLiteral("电话号码"),   QStringLiteral("谢谢老板"),
        QStringLiteral("周末送货"), QStringLiteral("工作日送货"), QStringLiteral("送货上门"),
        QStringLiteral("放门卫"),   QStringLiteral("放快递柜"),   QStringLiteral("代收点"),
        QStringLiteral("驿站"),     QStringLiteral("菜鸟驿站"),   QStringLiteral("收货"),
        QStringLiteral("收件"),     QStringLiteral("联系"),       QStringLiteral("详细"),
        QStringLiteral("所在"),     QStringLiteral("固定"),       QStringLiteral("区域"),
        QStringLiteral("街道"),     QStringLiteral("微笑"),       QStringLiteral("加急"),
        QStringLiteral("易碎轻放"), QStringLiteral("发件人"),     QStringLiteral("寄件人"),
        QStringLiteral("好滴"),     QStringLiteral("嗯嗯"),       QStringLiteral("帮我寄到"),
        QStringLiteral("麻烦发到"), QStringLiteral("老板发货到"), QStringLiteral("改一下"),
        QStringLiteral("新地址"),   QStringLiteral("收件地址"),   QStringLiteral("门卫室"),
        QStringLiteral("物业代收"), QStringLiteral("我的"),       QStringLiteral("我们"),
        QStringLiteral("你的"),     QStringLiteral("我家"),       QStringLiteral("新的")};
    return s;
}

// Examples: "欧阳宇轩" passes on its compound surname, "张三" passes on 张, and an empty view is false.
bool hasSurname(QStringView name) {
    for (const QString& c : kCompoundSurnames)
        if (name.startsWith(c)) return true;
    return !name.isEmpty() && kSurnames.contains(name[0]);
}

// An empty view is false, so a dot-separated name with an empty part fails the test in
// looksLikeName.
bool allHan(QStringView s) {
    for (QChar c : s)
        if (!isHan(c)) return false;
    return !s.isEmpty();
}

// Suffix test against a list of literals; one match is enough.
bool endsWithAny(QStringView s, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (s.endsWith(QStringView(w))) return true;
    return false;
}

bool containsAny(QStringView s, std::initializer_list<const char16_t*> words) {
    for (const char16_t* w : words)
        if (s.contains(QStringView(w))) return true;
    return false;
}

// A word of a street: a number, a bracket note or a word of places.
bool isStreetWord(QStringView w) {
    // A digit, an opening bracket or '#' makes any word a street word before the place characters
    // are looked at, so "3#" and "(北门)" both count.
    for (QChar c : w)
        if (isDigit(c) || c == u'(' || c == u'[' || c == u'#') return true;
    static const QString marks = QStringLiteral(
        "路街道巷弄号楼室栋幢座苑园村组区期院里府城庄屯寨湾坊厦场寓舍门口站厂镇乡段排层铺馆堂宫阁墅"
        "邸庭轩居岛港社");
    for (QChar c : w)
        if (marks.contains(c)) return true;
    return false;
}

// The short courier wishes and chat words after an address.
bool isWish(QStringView w) {
    for (QChar c : w)
        if (isDigit(c) || c == u'(' || c == u'[') return false;
    return containsAny(
        w, {u"送货", u"派送",   u"送达",     u"配送", u"签收", u"门卫", u"快递柜", u"驿站",
            u"代收", u"打电话", u"电话联系", u"谢谢", u"尽快", u"发货", u"不在家", u"轻放",
            u"易碎", u"加急",   u"麻烦",     u"老板", u"辛苦", u"哦",   u"哈",     u"呀",
            u"吧",   u"啦",     u"好的",     u"微笑", u"亲"});
}

// Trailing chat punctuation is dropped before the set lookup. For example, "电话:" becomes "电话" and
// is filler, and a word of punctuation only becomes empty and also counts as filler.
bool isFiller(QStringView w) {
    static const QSet<QString> s = {
        QStringLiteral("手机"), QStringLiteral("电话"), QStringLiteral("手机号"),
        QStringLiteral("联系电话"), QStringLiteral("收件人"), QStringLiteral("收货人"),
        QStringLiteral("联系人"), QStringLiteral("收件"), QStringLiteral("收货"),
        QStringLiteral("找"), QStringLiteral("给"), QStringLiteral("收"), QStringLiteral("联系"),
        QStringLiteral("电话号码"), QStringLiteral("号码"), QStringLiteral("Tel"),
        QStringLiteral("TEL"), QStringLiteral("寄到"), QStringLiteral("发到"),
        QStringLiteral("寄给"), QStringLiteral("发给"), QStringLiteral("地址"),
        QStringLiteral("地址是"), QStringLiteral("复制"), QStringLiteral("在吗"),
        // What the window's tidying leaves of a key it split: 所在|地区:, 详细|地址:.
        QStringLiteral("所在"), QStringLiteral("详细"), QStringLiteral("街道"),
        QStringLiteral("固定")};
    QStringView v = w;
    while (!v.isEmpty() && QStringView(u".。~!?…,:").contains(v.last())) v.chop(1);
    return v.isEmpty() || s.contains(v.toString());
}

// The end of a company name, or -1: 有限公司, 学校, 医院, 办事处, 中心 (of a
// service, not of an estate), 集团, 店 …
qsizetype companyEnd(QStringView w) {
    // Each ending is searched at every occurrence. A hit counts only with at least two characters
    // before it and no digit among them, and the furthest such end wins. For "深圳市腾云科技有限公司张三", 有限公司
    // and 公司 both end at 11, which leaves "张三" after the company.
    static const char16_t* ends[] = {
        u"股份有限公司", u"有限责任公司", u"有限公司", u"分公司",   u"公司",     u"事务所",
        u"经销部",       u"分行",         u"支行",     u"大学",     u"中学",     u"小学",
        u"学院",         u"学校",         u"委员会",   u"卫生院",   u"医院",     u"法院",
        u"检察院",       u"研究所",       u"研究院",   u"办事处",   u"营业部",   u"工作室",
        u"商行",         u"门市部",       u"集团",     u"幼儿园",   u"银行",     u"旗舰店",
        u"专卖店",       u"便利店",       u"分店",     u"门店",     u"超市",     u"药店",
        u"药房",         u"服务中心",     u"物流中心", u"配送中心", u"培训中心", u"检测中心",
        u"营销中心",     u"研发中心",     u"活动中心", u"维修中心", u"体检中心", u"厂"};
    qsizetype best = -1;
    for (const char16_t* e : ends) {
        const QStringView ev(e);
        for (qsizetype at = w.indexOf(ev); at >= 0; at = w.indexOf(ev, at + 1)) {
            const qsizetype end = at + ev.size();
            // A name before the end: at least two characters of its own, no number.
            if (at >= 2 && end > best &&
                std::none_of(w.begin(), w.begin() + at, [](QChar c) { return isDigit(c); }))
                best = end;
        }
    }
    // A shop: 小天鹅火锅店 (a name of three characters at least before 店).
    if (best < 0 && w.size() >= 4 && w.endsWith(u'店') &&
        std::none_of(w.begin(), w.end(), [](QChar c) { return isDigit(c); }))
        best = w.size();
    // 厂 inside a street ("1号厂房") is no company.
    if (best > 0 && best < w.size() && w[best - 1] == u'厂' && w[best] == u'房') return -1;
    return best;
}

// Characters that end place and organisation words; looksLikeName rejects a word ending in one of
// them unless it starts with a surname.
bool isPlaceEnd(QChar c) {
    return QStringLiteral("省市区县镇乡村路街道巷弄号楼室栋幢座苑园院店厂司局站部处队").contains(c);
}

// The checks run in order: length and stop words, chat openers and hand-over endings, dotted
// names, plain Han names with titles, estates, then place endings, wishes and filler. "王先生" passes
// because it has three characters and a surname, while "先生" alone fails. A word equal to a
// division name passes only with a surname.
bool looksLikeName(QStringView s) {
    if (s.size() < 2 || s.size() > 20 || notNames().contains(s.toString())) return false;
    for (const char16_t* w : {u"麻烦", u"帮我", u"帮忙", u"请帮", u"亲亲", u"亲,", u"老板"})
        if (s.startsWith(QStringView(w))) return false;
    if (endsWithAny(
            s, {u"发到", u"寄到", u"送到", u"发往", u"寄往", u"寄给", u"发给", u"一下", u"地址"}))
        return false;
    // A name with the dot of the example below is tested on its own: a Han part before the first
    // dot, and Han after it once every further dot is removed. The 20-character limit applies, but
    // the four-character limit does not.
    const qsizetype dot = s.indexOf(QChar(0xb7));
    if (dot >= 0) {
        // 迪丽热巴·迪力木拉提
        return dot >= 1 && dot + 1 < s.size() && allHan(s.left(dot)) &&
               allHan(s.mid(dot + 1).toString().remove(QChar(0xb7)));
    }
    if (!allHan(s)) return false;
    if (s.size() <= 4 && endsWithAny(s, {u"先生", u"女士", u"小姐"}))
        return s.size() >= 3 && hasSurname(s);
    // 金地华府, 明珠小区: estates named like people.
    if (s.size() >= 3 &&
        (endsWithAny(s, {u"中心", u"广场", u"大厦", u"花园", u"小区", u"公寓", u"家园", u"新村",
                         u"一期", u"二期", u"三期", u"一区", u"二区", u"华府", u"雅苑", u"名邸"}) ||
         (s.size() == 4 && QStringView(u"苑府城园区村期院庄寓").contains(s.last()))))
        return false;
    // Plain Han names are limited to four characters; longer words were only allowed through to
    // reach the estate test above.
    if (s.size() > 4) return false;
    if (isPlaceEnd(s.last()) && !hasSurname(s)) return false;
    if (isWish(s) || isFiller(s)) return false;
    return !Divisions::shipped().isName(s) || hasSurname(s);
}

// A name as written, without what goes with it: a nickname or title in
// brackets, a 收 mark, chat punctuation.
QString cleanName(QStringView w) {
    QString s = w.toString();
    while (!s.isEmpty() && QStringView(u"?!.~。…,:").contains(s.back())) s.chop(1);
    if (s.endsWith(u')') || s.endsWith(u']')) {
        // The later of the two opening brackets is taken; lastIndexOf returns -1 when a bracket is
        // absent, so max picks the one that exists.
        const qsizetype open = std::max(s.lastIndexOf(u'('), s.lastIndexOf(u'['));
        if (open >= 2) s.truncate(open);
    }
    for (const char16_t* mark : {u"(收)", u"收件", u"收货", u"收"})
        if (s.endsWith(QStringView(mark)) &&
            looksLikeName(QStringView(s).chopped(QStringView(mark).size())))
            s.chop(QStringView(mark).size());
    // "给刘德华", "寄给张三": the word that hands over, glued before the name.
    for (const char16_t* lead : {u"寄给", u"发给", u"交给", u"给", u"找"})
        if (s.startsWith(QStringView(lead)) &&
            looksLikeName(QStringView(s).mid(QStringView(lead).size())))
            s.remove(0, QStringView(lead).size());
    return s.trimmed();
}

// ---------------------------------------------------------------- keys

enum class Field {
    Name,
    Receiver,
    Sender,
    Mobile,
    Phone,
    Area,
    AreaSingle,
    Address,
    Postcode,
    Company,
    Country,
    Remark,
    Noise
};

// blankForm keys may take a value after a blank wherever they start a piece (after a blank or a
// hard separator); the other keys only at the start of a line.
struct KeyWord {
    QString word;
    Field field;
    bool blankForm;  // "姓名 张三": a key set off by a blank only
};

const std::vector<KeyWord>& keyWords() {
    // Stable-sorted longest first, keeping the order of the add calls within one length.
    // keysByFirst keeps that order, so findKeys meets "收货人姓名" before "收货人" at the same position
    // and stops at the first key that yields a value.
    static const std::vector<KeyWord> k = [] {
        std::vector<KeyWord> v;
        auto add = [&](Field f, bool blank, std::initializer_list<const char16_t*> words) {
            for (const char16_t* w : words) v.push_back({QString::fromUtf16(w), f, blank});
        };
        add(Field::Receiver, true,
            {u"收货人姓名", u"收件人姓名", u"收货人", u"收件人", u"收件方", u"收货方", u"收方"});
        add(Field::Name, true, {u"联系人姓名", u"联系人", u"姓名", u"收件姓名", u"名字"});
        add(Field::Sender, true,
            {u"寄件人姓名", u"寄件人", u"发件人", u"寄件方", u"发件方", u"发货人", u"寄方"});
        add(Field::Mobile, true,
            {u"手机号码", u"手机号", u"手机", u"联系电话", u"电话号码", u"联系方式", u"联系手机",
             u"电话", u"Tel", u"TEL", u"tel"});
        add(Field::Phone, true, {u"固定电话", u"固话", u"座机"});
        add(Field::Area, true,
            {u"所在地区", u"省市区", u"所在地", u"所在省份", u"所在城市", u"区县", u"县区"});
        add(Field::Area, false, {u"地区", u"区域", u"省份", u"城市"});
        add(Field::AreaSingle, false, {u"省", u"市", u"区", u"县"});
        add(Field::Address, true,
            {u"收货地址", u"收件地址", u"详细地址", u"街道地址", u"地址信息", u"地址", u"收货信息",
             u"收件信息", u"收货人信息", u"收件人信息"});
        add(Field::Postcode, true, {u"邮政编码", u"邮编"});
        add(Field::Company, false, {u"公司名称", u"单位名称", u"工作单位", u"公司", u"单位"});
        add(Field::Country, true, {u"国家"});
        add(Field::Remark, true, {u"买家留言", u"留言", u"备注"});
        add(Field::Noise, true,
            {u"订单编号", u"订单号", u"交易号", u"买家昵称", u"买家账号", u"会员名", u"买家",
             u"旺旺"});
        add(Field::Noise, false,
            {u"昵称", u"商品名称", u"宝贝名称", u"商品", u"宝贝", u"付款时间", u"下单时间",
             u"成交时间", u"创建时间", u"支付时间", u"实付款", u"运单号", u"快递单号", u"物流",
             u"数量", u"规格", u"颜色分类", u"价格", u"金额"});
        std::stable_sort(v.begin(), v.end(), [](const KeyWord& a, const KeyWord& b) {
            return a.word.size() > b.word.size();
        });
        return v;
    }();
    return k;
}

const QHash<QChar, std::vector<const KeyWord*>>& keysByFirst() {
    // Holds pointers into the static vector of keyWords, which is never changed after it is built,
    // so the pointers stay valid.
    static const QHash<QChar, std::vector<const KeyWord*>> h = [] {
        QHash<QChar, std::vector<const KeyWord*>> m;
        for (const KeyWord& k : keyWords()) m[k.word[0]].push_back(&k);
        return m;
    }();
    return h;
}

// keyStart..valueStart covers the key with its colon or blanks. valueEnd stays -1 until the second
// pass of findKeys sets it.
struct KeyHit {
    Field field;
    qsizetype keyStart, valueStart, valueEnd;
    int level = 0;  // of an area key: 1 province, 2 city, 3 county, 0 all of them
};

// Any key with 省 gives 1 (省份, 所在省份, 省市区), a key with 市 gives 2 (城市), the four listed county keys
// give 3, and keys such as 地区 or 所在地 give 0.
int areaLevel(const QString& key) {
    if (key.contains(u'省')) return 1;
    if (key.contains(u'市') && key != u"省市区") return 2;
    if (key == u"区" || key == u"县" || key == u"区县" || key == u"县区") return 3;
    return 0;
}

// Only U+0020 counts as a blank here.
bool isBlank(QChar c) {
    return c == u' ';
}

// For each position, the keys that begin with that character are tried. prev is taken as a newline
// at the start, so a key at offset 0 counts as starting a line. A key yields a value in one of
// four forms: a bracketed label, a colon after at most three blanks, a value after blanks, or a
// value glued on. When a key yields no value, shorter keys at the same position are still tried.
std::vector<KeyHit> findKeys(const WorkText& w) {
    std::vector<KeyHit> hits;
    const QStringView t = w.view();
    const auto& index = keysByFirst();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const auto it = index.constFind(t[i]);
        if (it == index.cend()) continue;
        const QChar prev = i > 0 ? t[i - 1] : QChar(u'\n');
        const bool atStart = isHardSeparator(prev) || isBlank(prev);
        for (const KeyWord* k : it.value()) {
            if (!t.mid(i).startsWith(k->word)) continue;
            const qsizetype j = i + k->word.size();
            qsizetype x = j;
            while (x < t.size() && isBlank(t[x]) && x - j < 3) ++x;
            qsizetype value = -1;
            // A key enclosed by '[' and ']' is a label; keyStart moves back over the '[' and the
            // value begins after the ']'.
            if (prev == u'[' && j < t.size() && t[j] == u']') {
                // "【收货信息】刘备": a label in brackets.
                hits.push_back({k->field, i - 1, j + 1, -1, areaLevel(k->word)});
                i = j;
                break;
            }
            if (x < t.size() && t[x] == u':') {
                // A single 省, 市, 区 or 县 before a colon counts only when the character before it is
                // not Han. For example, "市:郴州市" at a line start is a key, while "南山区:" is left to
                // the text.
                if (k->field != Field::AreaSingle || !isHan(prev)) value = x + 1;
            } else if (k->field == Field::AreaSingle && !(i == 0 || prev == u'\n')) {
                continue;
            } else if ((k->blankForm ? atStart : (i == 0 || prev == u'\n')) && x > j &&
                       x < t.size() && !isHardSeparator(t[x])) {
                value = x;
            } else if (x == j && j < t.size() &&
                       (((k->field == Field::Mobile || k->field == Field::Phone ||
                          k->field == Field::Postcode) &&
                         (isDigit(t[j]) || t[j] == u'(' || t[j] == u'+')) ||
                        ((k->field == Field::Receiver || k->field == Field::Name) &&
                         k->word.size() >= 3 && isHan(t[j])))) {
                value = j;
            }
            if (value < 0) continue;
            while (value < t.size() && isBlank(t[value])) ++value;
            hits.push_back({k->field, i, value, -1, areaLevel(k->word)});
            // Scanning resumes at the value, so key words inside a value can still start a new
            // key.
            i = value - 1;
            break;
        }
    }
    // A value runs to the next key or the end of its line.
    for (size_t h = 0; h < hits.size(); ++h) {
        qsizetype end = hits[h].valueStart;
        const qsizetype limit = h + 1 < hits.size() ? hits[h + 1].keyStart : t.size();
        while (end < limit && t[end] != u'\n') ++end;
        hits[h].valueEnd = end;
    }
    return hits;
}

// Reads from w.text(). Hard separators inside the value become blanks before simplified()
// collapses the whitespace.
QString valueText(const WorkText& w, const KeyHit& h) {
    QString v = w.text().mid(h.valueStart, h.valueEnd - h.valueStart);
    for (QChar& c : v)
        if (isHardSeparator(c)) c = u' ';
    return v.simplified();
}

// ---------------------------------------------------------------- words

struct Word {
    qsizetype start, end;
};

// The words of [from, to): split at blanks and hard separators, brackets kept whole.
std::vector<Word> wordsOf(QStringView t, qsizetype from, qsizetype to, bool stopAtSeparator) {
    std::vector<Word> out;
    qsizetype i = from;
    while (i < to) {
        while (i < to && (isBlank(t[i]) || (!stopAtSeparator && isHardSeparator(t[i])))) ++i;
        if (i >= to || (stopAtSeparator && isHardSeparator(t[i]))) break;
        const qsizetype s = i;
        int depth = 0;
        while (i < to && !isHardSeparator(t[i]) && (depth > 0 || !isBlank(t[i]))) {
            if (t[i] == u'(' || t[i] == u'[') ++depth;
            if ((t[i] == u')' || t[i] == u']') && depth > 0) --depth;
            ++i;
        }
        out.push_back({s, i});
        if (stopAtSeparator && i < to && isHardSeparator(t[i])) break;
    }
    return out;
}

QStringView wordText(QStringView t, const Word& w) {
    return t.mid(w.start, w.end - w.start);
}

// Skips empty values and duplicates, keeping the first order in which values were seen.
void addUnique(QStringList& list, const QString& v) {
    if (!v.isEmpty() && !list.contains(v)) list << v;
}

// strength ranks names: 1 for a plain name, 2 with a surname or the dot, plus the bonus of 2
// inside a keyed value, and 4 for a keyed fallback. at is the text offset that breaks ties.
struct Candidate {
    QString value;
    qsizetype at;
    int strength;
};

int nameStrength(QStringView n) {
    if (hasSurname(n) || n.contains(QChar(0xb7))) return 2;
    return 1;
}

// What a word outside the street is: a name, a company, a company with the
// name glued after it ("…物流有限公司何俊杰").
void readWord(QStringView t, const std::vector<Word>& words, size_t& i, QList<Candidate>& names,
              QList<Candidate>& companies, int bonus) {
    const QStringView text = wordText(t, words[i]);
    // "马 云": a surname set apart from the given name.
    if (i + 1 < words.size() && words[i + 1].start == words[i].end + 1) {
        const QString next = cleanName(wordText(t, words[i + 1]));
        const bool surname = (text.size() == 1 && kSurnames.contains(text[0])) ||
                             kCompoundSurnames.contains(text.toString());
        if (surname && next.size() <= 2 && allHan(next)) {
            const QString joined = text.toString() + next;
            if (looksLikeName(joined)) {
                names << Candidate{joined, words[i].start, 2 + bonus};
                ++i;
                return;
            }
        }
    }
    if (const qsizetype e = companyEnd(text); e > 0) {
        QString rest = cleanName(text.mid(e));
        if (isFiller(rest)) rest.clear();
        // When the rest after a company end is neither empty nor name-like, the company reading is
        // dropped and the whole word is tried as a name below.
        if (rest.isEmpty() || looksLikeName(rest)) {
            companies << Candidate{text.left(e).toString(), words[i].start, 0};
            if (!rest.isEmpty())
                names << Candidate{rest, words[i].start + e, nameStrength(rest) + bonus};
            return;
        }
    }
    const QString n = cleanName(text);
    if (looksLikeName(n)) names << Candidate{n, words[i].start, nameStrength(n) + bonus};
}

}  // namespace

// normalizeOrderText prepares text for display. Blank lines are dropped except the last line, so a
// trailing newline survives the join. Text that is only whitespace gives an empty string.
// Full-width space, hyphen, colon and comma become ASCII, repeated blanks collapse, and blanks
// after colons and around commas go.
QString normalizeOrderText(const QString& text,
                           const QList<QPair<QString, QString>>& replacements) {
    QString t = text.left(kMaxOrderTextChars);
    static const RX lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = t.split(lineBreak);
    QStringList kept;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines[i].trimmed().isEmpty() || i + 1 == lines.size()) kept << lines[i];
    t = kept.join(u'\n');
    if (t.trimmed().isEmpty()) return QString();
    for (const QString w :
         {QStringLiteral("旺旺在线"), QStringLiteral("旺旺离线"), QStringLiteral("手机在线")})
        t.replace(w, QStringLiteral(","));
    t.replace(QChar(0x3000), u' ')
        .replace(QStringLiteral("－"), QStringLiteral("-"))
        .replace(QStringLiteral("："), QStringLiteral(":"));
    while (t.contains(QStringLiteral("  "))) t.replace(QStringLiteral("  "), QStringLiteral(" "));
    t.replace(QStringLiteral(": "), QStringLiteral(":"));
    // Keys written without their colon get one.
    for (const QString key :
         {QStringLiteral("地址"), QStringLiteral("姓名"), QStringLiteral("联系人")})
        if (!t.contains(key + u':')) t.replace(key, key + u':');
    t.replace(QStringLiteral("，"), QStringLiteral(","))
        .replace(QStringLiteral(", "), QStringLiteral(","))
        .replace(QStringLiteral(" ,"), QStringLiteral(","));
    t.replace(QStringLiteral("地区:"), QStringLiteral("区域:"));
    // Only the first occurrence is rewritten; the 8 is the length of the searched name.
    if (const qsizetype at = t.indexOf(QStringLiteral("新疆维吾尔自治区")); at >= 0)
        t.replace(at, 8, QStringLiteral("新疆维吾尔族自治区"));
    for (const auto& [from, to] : replacements)
        if (!from.isEmpty()) t.replace(from, to);
    // The address and the phone each start a line of their own.
    // The break goes before the whole key: 收货地址 stays one word.
    static const RX addressKey(
        QStringLiteral("(?<!^)(?<!收货|收件|详细|街道)((?:收货|收件|详细|街道)?地址:)"));
    static const RX phoneKey(QStringLiteral("(?<!^)(?<!联系|固定)((?:联系|固定)?电话:)"));
    static const RX addressLine(QStringLiteral("\n(?:收货|收件|详细|街道)?地址:"));
    static const RX phoneLine(QStringLiteral("\n(?:联系|固定)?电话:"));
    if (!t.contains(addressLine)) t.replace(addressKey, QStringLiteral("\n\\1"));
    if (!t.contains(phoneLine)) t.replace(phoneKey, QStringLiteral("\n\\1"));
    // The memo keeps its last line; it must not grow a line on each tidying.
    return u'\n' + t + (t.endsWith(u'\n') ? QString() : QStringLiteral("\n"));
}

// recognizeOrderText applies the replacements to the raw text before WorkText is built, whereas
// normalizeOrderText applies them after tidying. Every later step reads through t and w.
OrderFields recognizeOrderText(const QString& input,
                               const QList<QPair<QString, QString>>& replacements) {
    OrderFields f;
    QString original = input.left(kMaxOrderTextChars);
    for (const auto& [from, to] : replacements)
        if (!from.isEmpty()) original.replace(from, to);
    WorkText w(original);
    const QStringView t = w.view();
    if (t.trimmed().isEmpty()) return f;

    // Page noise: shop status words and buttons copied with the text.
    for (const char16_t* noise :
         {u"旺旺在线", u"旺旺离线", u"手机在线", u"[复制]", u"(复制)", u"[已复制]", u"[微笑]",
          u"(已复制)", u"[查看]", u"[修改]", u"复制地址"})
        for (qsizetype at = t.indexOf(QStringView(noise)); at >= 0;
             at = t.indexOf(QStringView(noise), at + 1))
            w.mask(at, at + QStringView(noise).size());

    // Keys, and what their values are.
    std::vector<KeyHit> keys = findKeys(w);
    for (const KeyHit& k : keys) w.mask(k.keyStart, k.valueStart);
    // With both parties in the text, the sender's part goes.
    const bool bothParties =
        std::any_of(keys.begin(), keys.end(),
                    [](const KeyHit& k) { return k.field == Field::Sender; }) &&
        std::any_of(keys.begin(), keys.end(),
                    [](const KeyHit& k) { return k.field == Field::Receiver; });
    if (bothParties) {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i].field != Field::Sender) continue;
            qsizetype end = t.size();
            for (size_t j = i + 1; j < keys.size(); ++j)
                if (keys[j].field == Field::Receiver) {
                    end = keys[j].keyStart;
                    break;
                }
            w.mask(keys[i].keyStart, end);
            for (KeyHit& k : keys)
                if (k.keyStart >= keys[i].keyStart && k.keyStart < end && &k != &keys[i])
                    k.field = Field::Noise;
        }
        keys.erase(std::remove_if(keys.begin(), keys.end(),
                                  [](const KeyHit& k) { return k.field == Field::Sender; }),
                   keys.end());
    }
    // Values of one word (a company, a country) or of one piece (a remark,
    // page noise) end there: the rest of the line is read as usual.
    for (KeyHit& k : keys) {
        const bool oneWord = k.field == Field::Company || k.field == Field::Country;
        const bool onePiece = k.field == Field::Remark || k.field == Field::Noise;
        if (!oneWord && !onePiece) continue;
        qsizetype e = k.valueStart;
        while (e < k.valueEnd && !isHardSeparator(t[e]) && !(oneWord && isBlank(t[e]))) ++e;
        k.valueEnd = e;
    }
    QStringList keyedCompanies, remarks;
    for (const KeyHit& k : keys) {
        switch (k.field) {
            case Field::Company:
                if (const QString v = valueText(w, k); !v.isEmpty()) keyedCompanies << v;
                w.mask(k.valueStart, k.valueEnd);
                break;
            case Field::Country:
                if (f.country.isEmpty()) f.country = valueText(w, k);
                w.mask(k.valueStart, k.valueEnd);
                break;
            case Field::Remark:
                if (const QString v = valueText(w, k); !v.isEmpty()) remarks << v;
                w.mask(k.valueStart, k.valueEnd);
                break;
            case Field::Noise:
                w.mask(k.valueStart, k.valueEnd);
                break;
            // Leading blanks are skipped, and the postcode is taken only when the digit run is
            // exactly six long; runs of five or seven digits are left to takeNumbers.
            case Field::Postcode: {
                qsizetype i = k.valueStart;
                while (i < k.valueEnd && isBlank(t[i])) ++i;
                qsizetype e = i;
                while (e < k.valueEnd && isDigit(t[e])) ++e;
                if (e - i == 6) {
                    addUnique(f.postcodes, t.mid(i, 6).toString());
                    w.mask(k.valueStart, e);
                }
                break;
            }
            default:
                break;
        }
    }

    // Numbers.
    const std::vector<NumberToken> numbers = takeNumbers(w);
    for (const NumberToken& n : numbers) {
        if (n.kind == NumberToken::Mobile) addUnique(f.mobiles, n.value);
        if (n.kind == NumberToken::Phone) addUnique(f.phones, n.value);
    }
    for (const NumberToken& n : numbers)
        if (n.kind == NumberToken::Postcode) addUnique(f.postcodes, n.value);
    // A chat header: a line of one word (the account) and a time.
    for (const NumberToken& n : numbers) {
        if (n.kind != NumberToken::Time) continue;
        qsizetype a = n.start, b = n.end;
        while (a > 0 && t[a - 1] != u'\n') --a;
        while (b < t.size() && t[b] != u'\n') ++b;
        if (wordsOf(t, a, b, false).size() <= 1) w.mask(a, b);
    }
    // A phone without area code after its key ("电话:7654321"), or standing alone.
    if (f.phones.isEmpty()) {
        auto local = [&](qsizetype from, qsizetype to) {
            for (const Word& wd : wordsOf(t, from, to, false)) {
                const QStringView v = wordText(t, wd);
                if (v.size() >= 7 && v.size() <= 8 && v[0] >= u'2' && v[0] <= u'9' &&
                    std::all_of(v.begin(), v.end(), [](QChar c) { return isDigit(c); })) {
                    f.phones << v.toString();
                    w.mask(wd.start, wd.end);
                    return true;
                }
            }
            return false;
        };
        bool found = false;
        for (const KeyHit& k : keys)
            if (!found && (k.field == Field::Phone || k.field == Field::Mobile))
                found = local(k.valueStart, k.valueEnd);
        if (!found) local(0, t.size());
    }
    // value(0) gives an empty string when a list is empty.
    f.mobile = f.mobiles.value(0);
    f.phone = f.phones.value(0);
    f.postcode = f.postcodes.value(0);

    // The region: from the keyed levels, else the place in the text that
    // names most levels and has a street after it.
    const Divisions& div = Divisions::shipped();
    Region region;
    qsizetype streetFrom = -1, streetTo = -1;
    const KeyHit* address = nullptr;
    // The first Address key whose value holds at least one word.
    for (const KeyHit& k : keys)
        if (k.field == Field::Address && !address &&
            !wordsOf(t, k.valueStart, k.valueEnd, false).empty())
            address = &k;
    // Keyed levels may come in any order: 市:郴州市 省:湖南 区:桂东县.
    std::vector<std::pair<int, QString>> levels;
    // Stable-sorted by level, so level 0 comes first, then province, city and county. "市:郴州市 省:湖南
    // 区:桂东县" is searched as "湖南 郴州市 桂东县".
    for (const KeyHit& k : keys)
        if (k.field == Field::Area || k.field == Field::AreaSingle)
            levels.emplace_back(k.level, valueText(w, k));
    std::stable_sort(levels.begin(), levels.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList areaValues;
    for (const auto& l : levels) areaValues << l.second;
    bool keyedRegion = false;
    if (!areaValues.isEmpty()) {
        region = div.find(areaValues.join(u' '));
        if (region.found()) {
            keyedRegion = true;
            for (const KeyHit& k : keys)
                if (k.field == Field::Area || k.field == Field::AreaSingle)
                    w.mask(k.valueStart, k.valueEnd);
            // The offsets refer to the joined keyed values, not to t, so they are cleared.
            region.start = region.end = -1;
            // When the address value repeats the region (same province or city, ending inside the
            // address), the street starts after it, and its district fills a missing one only when
            // the city matches. Otherwise, a county of the keyed city at the start of the address
            // becomes the district: with city 郴州市 and address "桂东县沙田镇…", it takes "桂东县" if the
            // data lists it under that city.
            if (address) {
                streetFrom = address->valueStart;
                streetTo = address->valueEnd;
                // The detail often repeats the region, or opens with the district.
                qsizetype at = streetFrom;
                while (at < streetTo && (isBlank(t[at]) || isHardSeparator(t[at]))) ++at;
                const Region again = div.regionAt(t, at);
                if (again.found() && again.end <= streetTo &&
                    (again.province == region.province || again.city == region.city)) {
                    if (region.district.isEmpty() && again.city == region.city)
                        region.district = again.district;
                    streetFrom = again.end;
                } else if (region.district.isEmpty() && !region.city.isEmpty()) {
                    if (const qsizetype n = div.countyOfCityAt(t, at, region.city); n > 0) {
                        region.district = t.mid(at, n).toString();
                        streetFrom = at + n;
                    }
                }
            }
        }
    }
    // Scores each region findAll returns. Written bits 1, 2 and 4 give 1 for the province, 1 for
    // the city and 2 for a district, so "深圳市南山区" scores 3. A region inside the keyed address adds
    // 3, a street after it adds 2, and a word that reads as a company after the region takes 6
    // off. Only a strictly higher score replaces the choice, so ties keep the leftmost, and a
    // region scoring 0 or less is never chosen.
    if (!keyedRegion) {
        int best = 0;
        for (const Region& r : div.findAll(t)) {
            // Levels named count, not those derived: 白沙乡 alone is no region of its own.
            int score = (r.written & 1) + ((r.written & 2) >> 1) + ((r.written & 4) >> 1);
            if (address && r.start >= address->valueStart && r.start < address->valueEnd)
                score += 3;
            // What follows in the same word: a company named after its city,
            // or the street.
            qsizetype e = r.end;
            while (e < t.size() && !isHardSeparator(t[e]) && !isBlank(t[e])) ++e;
            const QStringView glued = t.mid(r.end, e - r.end);
            // In "深圳市腾云科技有限公司", the glued "腾云科技有限公司" has no street character, so the region is
            // taken as part of a company name.
            if (!glued.isEmpty() && companyEnd(t.mid(r.start, e - r.start)) > 0 &&
                !isStreetWord(glued.left(companyEnd(t.mid(r.start, e - r.start)))))
                score -= 6;
            else {
                // Blanks, '/' and '-' after the region are skipped; the run up to the next hard
                // separator must be at least two characters long and a street word.
                qsizetype s = r.end;
                while (s < t.size() && (isBlank(t[s]) || t[s] == u'/' || t[s] == u'-')) ++s;
                qsizetype s2 = s;
                while (s2 < t.size() && !isHardSeparator(t[s2])) ++s2;
                if (s2 - s >= 2 && isStreetWord(t.mid(s, s2 - s))) score += 2;
            }
            if (score > best) {
                best = score;
                region = r;
            }
        }
        // The street runs from the region to the next hard separator, clipped to the end of the
        // keyed address when the region lies inside it.
        if (region.found()) {
            streetFrom = region.end;
            streetTo = streetFrom;
            while (streetTo < t.size() && !isHardSeparator(t[streetTo])) ++streetTo;
            if (address && region.start >= address->valueStart && region.start < address->valueEnd)
                streetTo = std::min(streetTo, address->valueEnd);
        }
    }
    f.province = region.province;
    f.city = region.city;
    f.district = region.district;

    QList<Candidate> names, companies;
    // The street and what stands after it in its piece.
    std::vector<Word> street;
    // Words are peeled off the end of the street, and peeling stops at the first word that is none
    // of these: filler is dropped, a wish becomes a remark, a company word goes to readWord, and
    // with more than one word left, a name is taken. A single remaining non-company word always
    // stays as the street.
    if (streetFrom >= 0) {
        while (streetFrom < streetTo && (t[streetFrom] == u'/' || t[streetFrom] == u'-'))
            ++streetFrom;
        street = wordsOf(t, streetFrom, streetTo, true);
        while (!street.empty()) {
            const Word last = street.back();
            const QStringView text = wordText(t, last);
            if (isFiller(text)) {
                street.pop_back();
            } else if (isWish(text)) {
                remarks << text.toString();
                street.pop_back();
            } else if (const qsizetype e = companyEnd(text);
                       e > 0 && (e == text.size() || isFiller(text.mid(e)) ||
                                 looksLikeName(cleanName(text.mid(e))))) {
                std::vector<Word> one = {last};
                size_t i = 0;
                readWord(t, one, i, names, companies, 0);
                street.pop_back();
            } else if (street.size() > 1) {
                // "… 马 云": a name set apart after the street.
                std::vector<Word> pair;
                // The pair is tried only with at least three words and a one-character word before
                // the last. i == 1 afterwards means readWord joined surname and given name, so
                // both words leave the street.
                if (street.size() > 2 && wordText(t, street[street.size() - 2]).size() == 1)
                    pair = {street[street.size() - 2], last};
                QList<Candidate> found;
                QList<Candidate> none;
                size_t i = 0;
                if (!pair.empty()) readWord(t, pair, i, found, none, 0);
                if (!found.isEmpty() && i == 1) {
                    names << found.first();
                    street.pop_back();
                    street.pop_back();
                    continue;
                }
                const QString n = cleanName(text);
                // 华润城, 恒大城【北门进】 are estates; 欧阳宇轩（喵了个咪） is a name.
                const bool placeEnd = n.size() >= 3 && isStreetWord(n.right(1));
                if (looksLikeName(n) && !(placeEnd && (n == text || !hasSurname(n)))) {
                    names << Candidate{n, last.start, nameStrength(n)};
                    street.pop_back();
                } else {
                    break;
                }
            } else {
                break;
            }
        }
    }
    // The span from the region, or the street start, to the last street word. Words overlapping it
    // are not read as names below, except for the part of a word before the region.
    const qsizetype addressStart = region.start >= 0 ? region.start : streetFrom;
    const qsizetype addressEnd =
        street.empty() ? (region.end >= 0 ? region.end : streetFrom) : street.back().end;

    // Names and companies elsewhere: keyed names first.
    for (const KeyHit& k : keys) {
        if (k.field != Field::Name && k.field != Field::Receiver) continue;
        std::vector<Word> words = wordsOf(t, k.valueStart, k.valueEnd, true);
        if (words.empty()) continue;
        QList<Candidate> found, unused;
        size_t i = 0;
        readWord(t, words, i, found, unused, 2);
        auto latin = [](QStringView v) {
            // Every character must pass isAsciiAlnum and must not be a digit.
            return !v.isEmpty() && std::all_of(v.begin(), v.end(), [](QChar c) {
                return isAsciiAlnum(c) && !isDigit(c);
            });
        };
        if (!found.isEmpty()) {
            names << found.first();
        } else if (words.size() > 1 && latin(wordText(t, words[0])) &&
                   latin(wordText(t, words[1])) && words[1].start == words[0].end + 1) {
            // "Amy Wang"
            names << Candidate{t.mid(words[0].start, words[1].end - words[0].start).toString(),
                               words[0].start, 4};
        } else {
            const QString n = cleanName(wordText(t, words[0]));
            if (!n.isEmpty() && n.size() <= 24 && !notNames().contains(n) && !isFiller(n))
                names << Candidate{n, words[0].start, 4};
        }
    }
    {
        // All words are scanned, including keyed values again; repeats are removed later by
        // addUnique. In "张三广东省深圳市…", the part "张三" before the region is still read.
        std::vector<Word> words = wordsOf(t, 0, t.size(), false);
        for (size_t i = 0; i < words.size(); ++i) {
            if (addressStart >= 0 && words[i].end > addressStart && words[i].start < addressEnd) {
                // Before the region in its word: "寄到杭州市…", "张三广东省…".
                if (region.start > words[i].start) {
                    std::vector<Word> one = {{words[i].start, region.start}};
                    size_t j = 0;
                    readWord(t, one, j, names, companies, 0);
                }
                continue;
            }
            readWord(t, words, i, names, companies, 0);
        }
    }
    // Stronger names come first, and equal strengths keep text order.
    std::stable_sort(names.begin(), names.end(), [](const Candidate& a, const Candidate& b) {
        return a.strength != b.strength ? a.strength > b.strength : a.at < b.at;
    });
    // "…科技园路1号张三13800138000": with no name anywhere else, a name glued
    // after the house or room number.
    if (names.isEmpty() && !street.empty()) {
        Word& last = street.back();
        const QStringView text = wordText(t, last);
        const QStringView numberEnds(u"号室楼栋座层");
        qsizetype cut = text.size();
        while (cut > 0 && isHan(text[cut - 1]) && !numberEnds.contains(text[cut - 1])) --cut;
        const QStringView tail = text.mid(cut);
        if (cut > 0 && (isDigit(text[cut - 1]) || numberEnds.contains(text[cut - 1])) &&
            tail.size() >= 2 && tail.size() <= 3 && hasSurname(tail) && looksLikeName(tail)) {
            names << Candidate{tail.toString(), last.start + cut, 2};
            last.end = last.start + cut;
        }
    }
    if (!street.empty()) {
        // The street is the written text from the first to the last street word. If the first word
        // ends in a town word and the next word follows after one blank, that blank is removed:
        // "长安镇 长青南路128号" becomes "长安镇长青南路128号".
        f.street = w.written(street.front().start, street.back().end);
        // "长安镇 长青南路128号": the town and the street read as one.
        const QStringView first = wordText(t, street.front());
        if (street.size() > 1 && allHan(first) &&
            endsWithAny(first, {u"镇", u"乡", u"街道", u"街道办事处", u"街办"})) {
            const QString firstWritten = w.written(street.front().start, street.front().end);
            if (f.street.startsWith(firstWritten + u' ')) f.street.remove(firstWritten.size(), 1);
        }
    }
    for (const Candidate& n : names) addUnique(f.names, n.value);
    f.name = f.names.value(0);

    // Keyed companies come first, then the found companies in text order.
    for (const QString& c : keyedCompanies) addUnique(f.companies, c);
    std::stable_sort(companies.begin(), companies.end(),
                     [](const Candidate& a, const Candidate& b) { return a.at < b.at; });
    for (const Candidate& c : companies) addUnique(f.companies, c.value);
    f.company = f.companies.value(0);

    f.annotation = remarks.join(u' ').simplified();
    // With no region and no street, each piece between hard separators is trimmed of non-street
    // words at both ends. The longest span of at least five characters wins, and an earlier piece
    // keeps a tie.
    if (f.street.isEmpty() && streetFrom < 0) {
        // No place named: the longest piece that reads as a street.
        std::vector<Word> best;
        qsizetype i = 0;
        while (i < t.size()) {
            while (i < t.size() && isHardSeparator(t[i])) ++i;
            qsizetype e = i;
            while (e < t.size() && !isHardSeparator(t[e])) ++e;
            std::vector<Word> words = wordsOf(t, i, e, true);
            while (!words.empty() && !isStreetWord(wordText(t, words.back()))) words.pop_back();
            while (!words.empty() && !isStreetWord(wordText(t, words.front())))
                words.erase(words.begin());
            if (!words.empty() && words.back().end - words.front().start >= 5 &&
                (best.empty() ||
                 words.back().end - words.front().start > best.back().end - best.front().start))
                best = words;
            i = e;
        }
        if (!best.empty()) f.street = w.written(best.front().start, best.back().end);
    }
    // Trailing punctuation is chopped; a street equal to the chosen name is cleared, and an empty
    // street is not added to addresses.
    while (!f.street.isEmpty() && QStringView(u"~.。!！?？…,，;；:：-").contains(f.street.back()))
        f.street.chop(1);
    f.street = f.street.trimmed();
    if (f.street == f.name) f.street.clear();
    addUnique(f.addresses, f.street);
    return f;
}

// In the adding mode, levels not already in the address (checked with blanks removed) are
// prefixed. With province 北京, city 北京市 and address "朝阳区…", the prefix "北京北京市" loses its first
// "北京", giving "北京市朝阳区…". Otherwise, each level is removed once from the address at its first
// occurrence.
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
    // With 北京 and 北京市, the city is removed first.
    if (!city.isEmpty() && city.contains(province)) parts.swapItemsAt(0, 1);
    QString out = address;
    for (const QString& part : parts) {
        if (part.isEmpty()) continue;
        // The province is shown short; the address may write it out (广东省).
        QString name = part;
        // For province 广东 and address "广东省深圳市…", the full name is removed if provinceFullName
        // returns "广东省", so no stray 省 is left behind.
        if (part == province) {
            const QString full = Divisions::shipped().provinceFullName(part);
            if (!full.isEmpty() && out.contains(full)) name = full;
        }
        qsizetype at = out.indexOf(name);
        if (at < 0) continue;
        out.remove(at, name.size());
        // After a removal, one of two blanks meeting at the joint is dropped, then the text is
        // trimmed and leading commas are removed.
        while (at < out.size() && at > 0 && out[at] == u' ' && out[at - 1] == u' ')
            out.remove(at, 1);
        out = out.trimmed();
        while (out.startsWith(u',')) out.remove(0, 1);
    }
    return out;
}

// The street with the province, city and district added or removed according to
// containProvinceCity.
QString addressLine(const OrderFields& f, bool containProvinceCity) {
    return regionInAddress(f.street, f.province, f.city, f.district, containProvinceCity);
}

}  // namespace batch
