/*
 * Builds the default item lists for the four template kinds the program ships, each a vector of
 * KindItem records filled with sample values. The private Items builder stamps every record with
 * one kind name and a ShowOrd. By default the ShowOrd is ten past the previous one. The builder
 * also has helpers that add whole families at once: eleven figure boxes per amount row, eleven
 * capital-digit boxes, thirteen check boxes and seven column headings. Each per-kind function
 * chains add calls group by group and ends with take(); shippedKindItems picks that function by
 * kind name, and shippedKinds lists the four names.
 */
#include "templates/shipped_kinds.h"

#include "templates/catalog.h"

namespace templates {

namespace {

// Place-value codes from highest to lowest, used to build the names of figure and capital boxes.
// Index i here pairs with index i of kUnitNames, so both arrays must keep the same eleven entries
// in the same order, matching the loops bounded by 11 below.
const char* const kUnits[] = {"YY", "QW", "BW", "SW", "WY", "QY", "BY", "SY", "Y", "J", "F"};
// Display names for the same eleven places, 亿 down to 分, used in item labels. The last three
// places (元, 角, 分) hold the units and the two decimals, so an amount written right-aligned across
// the eleven boxes reads as a money figure.
const char* const kUnitNames[] = {"亿", "千万", "百万", "十万", "万", "千", "百", "十", "元", "角", "分"};

// Fluent builder: each method appends records and returns *this so calls can be chained. The
// counter next_ carries print order from one call to the next, so the order of calls fixes every
// defaulted ShowOrd.
class Items {
public:
    // Every record made by this builder carries this kind name; one builder serves exactly one
    // kind.
    explicit Items(const QString& kind) : kind_(kind) {}

    // Next item in print order (ShowOrd steps of 10 unless given).
    Items& add(const QString& name, const QString& label, const QString& data, const QString& group,
               const QString& type = QStringLiteral("TEXT"), bool print = true, int showOrd = -1) {
        KindItem k;
        k.kindName = kind_;
        // Item names are uppercased, so the stored name is upper case whatever the caller passes;
        // labels and data are kept as given.
        k.name = name.toUpper();
        k.label = label;
        k.data = data;
        k.groups = group;
        k.type = type;
        k.printItem = print;
        // A negative showOrd means take the running counter, and an explicit value is used as is.
        // Either way next_ moves to ten past it, so after add(..., 350) the next defaulted item
        // gets 360.
        k.showOrd = showOrd >= 0 ? showOrd : next_;
        next_ = k.showOrd + 10;
        items_.push_back(k);
        return *this;
    }
    // Sets the ShowOrd the next defaulted item will take without adding anything; an explicit
    // showOrd passed to add still overrides it.
    Items& at(int showOrd) {
        next_ = showOrd;
        return *this;
    }

    // The figure boxes of one amount row.
    Items& figures(const QString& suffix, const QString& labelPrefix, const QString& group,
                   const QString& digits) {
        // Adds eleven TEXT boxes named ZD + unit code + suffix, e.g. ZDBY1 for the third-lowest
        // whole place of row 1. Box i takes character i of digits, trimmed, so an 11-character
        // right-aligned string spreads one character per box. For "      25000", boxes 0–5 stay
        // empty and 2, 5, 0, 0, 0 land in 百, 十, 元, 角, 分, i.e. 250.00. Positions past the string's
        // end get an empty value.
        for (int i = 0; i < 11; ++i)
            add(QStringLiteral("ZD") + QLatin1String(kUnits[i]) + suffix,
                labelPrefix + QStringLiteral("-") + QString::fromUtf8(kUnitNames[i]),
                i < digits.size() ? digits.mid(i, 1).trimmed() : QString(), group);
        return *this;
    }
    // Adds the eleven capital-digit boxes, ZDDX + unit code, all in group 大写金额格. The names carry
    // no suffix, so a kind can hold only one such row. Character i goes to place i untrimmed; Qt's
    // mid gives an empty string past the end, so a short string leaves the low places empty.
    Items& capitals(const QString& digits) {
        for (int i = 0; i < 11; ++i)
            add(QStringLiteral("ZDDX") + QLatin1String(kUnits[i]),
                QStringLiteral("大写-") + QString::fromUtf8(kUnitNames[i]), digits.mid(i, 1),
                QStringLiteral("大写金额格"));
        return *this;
    }
    // Adds thirteen CHECKBOX items, DEFCHECK0 to DEFCHECK12, each printing a tick. Without
    // firstShowOrd they follow the counter in steps of ten. With it they take consecutive values:
    // checks(409) gives 409 to 421, after which next_ is 431.
    Items& checks(int firstShowOrd = -1) {
        for (int i = 0; i <= 12; ++i)
            add(QStringLiteral("DEFCHECK%1").arg(i), QStringLiteral("勾选%1").arg(i),
                QStringLiteral("√"), QStringLiteral("勾选项"), QStringLiteral("CHECKBOX"), true,
                firstShowOrd >= 0 ? firstShowOrd + i : -1);
        return *this;
    }
    // Adds seven LABEL items whose data is the heading text itself, in column order 品名 to 金额,
    // following the running counter.
    Items& headings() {
        const char* names[][2] = {{"LBGOODNAME", "品名"}, {"LBHUOHAO", "货号"}, {"LBGUIGE", "规格"},
                                  {"LBUNIT", "单位"},     {"LBAMOUNT", "数量"}, {"LBPRICE", "单价"},
                                  {"LBJE", "金额"}};
        for (const auto& n : names)
            add(QLatin1String(n[0]), QStringLiteral("表头-") + QString::fromUtf8(n[1]),
                QString::fromUtf8(n[1]), QStringLiteral("表头"), QStringLiteral("LABEL"));
        return *this;
    }

    // Moves the collected records out, so it should be the last call on a builder; the moved-from
    // vector is not meant to be filled again.
    std::vector<KindItem> take() { return std::move(items_); }

private:
    QString kind_;
    // ShowOrd of the next defaulted item; starting at 10 gives the first item of a kind ShowOrd 10
    // unless one is passed.
    int next_ = 10;
    std::vector<KindItem> items_;
};

// Shorthand for the default type, needed where a later argument (print flag or showOrd) must be
// passed and the type therefore can't be left to its default.
const QString T = QStringLiteral("TEXT");

// Receipt kind, built entirely on the running counter from 10 in steps of ten. The groups come in
// this order: header, customer, five detail lines and their figure boxes, a total figure row,
// capitals, totals, seller, other, custom fields, check boxes, the 副本 group, headings and ruling
// lines.
std::vector<KindItem> receiptItems() {
    Items it(kKindReceipt);
    const QString head = QStringLiteral("票头");
    // SELDATE closes the header with no data and printing turned off.
    it.add(QStringLiteral("ZDFPDM"), QStringLiteral("票据代码"), QStringLiteral("133011920101"), head)
        .add(QStringLiteral("ZDPJBH"), QStringLiteral("票据编号"), QStringLiteral("00086421"), head)
        .add(QStringLiteral("ZDNIAN"), QStringLiteral("年"), QStringLiteral("2024"), head)
        .add(QStringLiteral("ZDYUE"), QStringLiteral("月"), QStringLiteral("05"), head)
        .add(QStringLiteral("ZDRI"), QStringLiteral("日"), QStringLiteral("18"), head)
        .add(QStringLiteral("ZDNIANYUERI"), QStringLiteral("年月日"), QStringLiteral("2024年05月18日"), head)
        .add(QStringLiteral("SELDATE"), QStringLiteral("日期选择"), QString(), head, T, false);
    const QString cust = QStringLiteral("客户");
    it.add(QStringLiteral("ZDGKMC"), QStringLiteral("顾客名称"), QStringLiteral("杭州青禾商贸有限公司"), cust)
        .add(QStringLiteral("ZDGKSHUIHAO"), QStringLiteral("顾客税号"), QStringLiteral("91330106MA27XK3L5Q"), cust)
        .add(QStringLiteral("ZDGKADDR"), QStringLiteral("顾客地址"), QStringLiteral("杭州市西湖区文三路100号"), cust)
        .add(QStringLiteral("ZDGKPHONE"), QStringLiteral("顾客电话"), QStringLiteral("0571-88886666"), cust);
    // These five parallel lists are indexed by n - 1 in the loop below, so each must keep five
    // entries. Each amount is quantity times price, e.g. 2 × 125.00 = 250.00.
    const QStringList goods = {QStringLiteral("复印纸"), QStringLiteral("墨盒"), QStringLiteral("文件夹"),
                               QStringLiteral("订书机"), QStringLiteral("计算器")};
    const QStringList prices = {QStringLiteral("125.00"), QStringLiteral("86.50"), QStringLiteral("4.20"),
                                QStringLiteral("32.00"), QStringLiteral("58.00")};
    const QStringList amounts = {QStringLiteral("250.00"), QStringLiteral("173.00"), QStringLiteral("42.00"),
                                 QStringLiteral("32.00"), QStringLiteral("58.00")};
    const QStringList qty = {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("10"),
                             QStringLiteral("1"), QStringLiteral("1")};
    const QStringList units = {QStringLiteral("箱"), QStringLiteral("个"), QStringLiteral("个"),
                               QStringLiteral("台"), QStringLiteral("台")};
    // Each detail line n gets seven items whose names and labels end in n, all in group 明细n.
    for (int n = 1; n <= 5; ++n) {
        const QString s = QString::number(n);
        const QString g = QStringLiteral("明细") + s;
        it.add(QStringLiteral("ZDSFNR") + s, QStringLiteral("收费内容") + s, goods[n - 1], g)
            .add(QStringLiteral("ZDHUOHAO") + s, QStringLiteral("货号") + s, QStringLiteral("HP-00") + s, g)
            .add(QStringLiteral("ZDGUIGE") + s, QStringLiteral("规格") + s, QStringLiteral("标准"), g)
            .add(QStringLiteral("ZDDW") + s, QStringLiteral("单位") + s, units[n - 1], g)
            .add(QStringLiteral("ZDSL") + s, QStringLiteral("数量") + s, qty[n - 1], g)
            .add(QStringLiteral("ZDDJ") + s, QStringLiteral("单价") + s, prices[n - 1], g)
            .add(QStringLiteral("ZDJE") + s, QStringLiteral("金额") + s, amounts[n - 1], g);
    }
    // Each cell string is eleven characters wide to match the eleven boxes. The first five repeat
    // the detail amounts without the point. The sixth is the total 555.00: five spaces, ￥ in the 千
    // box, then 5, 5, 5, 0, 0.
    const QStringList cells = {QStringLiteral("      25000"), QStringLiteral("      17300"),
                               QStringLiteral("       4200"), QStringLiteral("       3200"),
                               QStringLiteral("       5800"), QStringLiteral("     ￥55500")};
    for (int n = 1; n <= 5; ++n)
        it.figures(QString::number(n), QStringLiteral("金额格") + QString::number(n),
                   QStringLiteral("金额格") + QString::number(n), cells[n - 1]);
    // Suffix 6 keeps the total row's box names apart from the five detail rows.
    it.figures(QStringLiteral("6"), QStringLiteral("合计格"), QStringLiteral("合计金额格"), cells[5]);
    // Characters 6 to 8 are 伍, so the 百, 十 and 元 places read five and every other place zero, the
    // capital form of 555.00.
    it.capitals(QStringLiteral("零零零零零零伍伍伍零零"));
    const QString total = QStringLiteral("合计");
    // These totals agree with the five detail amounts: 250 + 173 + 42 + 32 + 58 = 555.
    it.add(QStringLiteral("ZDHJJEXX"), QStringLiteral("合计小写数值"), QStringLiteral("555.00"), total)
        .add(QStringLiteral("ZDHJJE"), QStringLiteral("合计金额"), QStringLiteral("￥555.00"), total)
        .add(QStringLiteral("ZDJEDX"), QStringLiteral("金额大写"), QStringLiteral("伍佰伍拾伍元整"), total);
    const QString seller = QStringLiteral("销货方");
    it.add(QStringLiteral("ZDINCOMP"), QStringLiteral("销货方名称"), QStringLiteral("青岚文化用品有限公司"), seller)
        .add(QStringLiteral("ZDINSHUIHAO"), QStringLiteral("销货方税号"), QStringLiteral("91330100MA2H8Q1X7C"), seller)
        .add(QStringLiteral("ZDINADDR"), QStringLiteral("销货方地址"), QStringLiteral("杭州市拱墅区湖墅南路8号"), seller)
        .add(QStringLiteral("ZDINPHONE"), QStringLiteral("销货方电话"), QStringLiteral("0571-85550000"), seller)
        .add(QStringLiteral("ZDINBANK"), QStringLiteral("开户银行"), QStringLiteral("城市商业银行湖墅支行"), seller)
        .add(QStringLiteral("ZDINBANKACCT"), QStringLiteral("银行账号"), QStringLiteral("3301 0400 0012 3456"), seller)
        .add(QStringLiteral("KPREN"), QStringLiteral("开票人"), QStringLiteral("李丽"), seller)
        .add(QStringLiteral("SKREN"), QStringLiteral("收款人"), QStringLiteral("王强"), seller);
    const QString other = QStringLiteral("其他");
    it.add(QStringLiteral("ZDREMARK"), QStringLiteral("备注"), QStringLiteral("货款已结清"), other)
        .add(QStringLiteral("ZDCODEAUTO"), QStringLiteral("验证码"), QStringLiteral("8392 0475 6172 8394"), other);
    // Ten free fields, ZDDEF1 to ZDDEF10, whose sample data is their own label text.
    for (int i = 1; i <= 10; ++i)
        it.add(QStringLiteral("ZDDEF%1").arg(i), QStringLiteral("自定义%1").arg(i),
               QStringLiteral("自定义%1").arg(i), QStringLiteral("自定义"));
    it.checks();
    const QString twin = QStringLiteral("副本");
    // The 副本 group repeats selected main values under CG-prefixed names. Apart from the amounts,
    // their data is written out again here, so changing a main sample value means changing its
    // copy below too.
    for (int i = 1; i <= 3; ++i)
        it.add(QStringLiteral("CGDEF%1").arg(i), QStringLiteral("自定义%1(副)").arg(i),
               QStringLiteral("自定义%1").arg(i), twin);
    it.add(QStringLiteral("CGGKMC"), QStringLiteral("顾客名称(副)"), QStringLiteral("杭州青禾商贸有限公司"), twin)
        .add(QStringLiteral("CGSKREN"), QStringLiteral("收款人(副)"), QStringLiteral("王强"), twin);
    // CGJEn reuses amounts[n - 1], so these stay in step with the detail amounts without further
    // edits.
    for (int n = 1; n <= 5; ++n)
        it.add(QStringLiteral("CGJE%1").arg(n), QStringLiteral("金额%1(副)").arg(n), amounts[n - 1], twin);
    it.add(QStringLiteral("CGHJJE"), QStringLiteral("合计金额(副)"), QStringLiteral("￥555.00"), twin)
        .add(QStringLiteral("CGNIANYUERI"), QStringLiteral("年月日(副)"), QStringLiteral("2024年05月18日"), twin);
    it.headings();
    // Ten LINE items with a dash as data close the receipt kind.
    for (int i = 1; i <= 10; ++i)
        it.add(QStringLiteral("ZDLINE%1").arg(i), QStringLiteral("表格线%1").arg(i), QStringLiteral("-"),
               QStringLiteral("表格线"), QStringLiteral("LINE"));
    return it.take();
}

// Express slip kind: every item passes an explicit ShowOrd, so ordering does not depend on call
// order. The values leave gaps between groups: slip from 1, sender from 10, receiver from 100,
// goods from 200, fees from 350, date from 400 and custom from 450.
std::vector<KindItem> expressItems() {
    Items it(kKindExpress);
    const QString slip = QStringLiteral("单号");
    const QString from = QStringLiteral("寄件人");
    const QString to = QStringLiteral("收件人");
    const QString goods = QStringLiteral("物品");
    const QString fee = QStringLiteral("费用");
    const QString date = QStringLiteral("日期");
    const QString custom = QStringLiteral("自定义");
    it.add(QStringLiteral("ZDPJBH"), QStringLiteral("速递单号"), QStringLiteral("FH 8801 2345 6789"), slip, T, true, 1)
        .add(QStringLiteral("ZDUSERCODE"), QStringLiteral("快递帐号"), QStringLiteral("0571-123456"), slip, T, true, 5)
        .add(QStringLiteral("ZDHKR"), QStringLiteral("寄件单位"), QStringLiteral("青岚文化用品有限公司"), from, T, true, 10)
        .add(QStringLiteral("ZDHKRLXR"), QStringLiteral("寄件联系人"), QStringLiteral("张明"), from, T, true, 12)
        .add(QStringLiteral("ZDHKRS"), QStringLiteral("寄方所在省"), QStringLiteral("浙江省"), from, T, true, 14)
        .add(QStringLiteral("ZDHKRXS"), QStringLiteral("寄方所在县/市"), QStringLiteral("杭州市"), from, T, true, 16)
        .add(QStringLiteral("EDTFJRTOWN"), QStringLiteral("寄件人镇/区"), QStringLiteral("拱墅区"), from, T, true, 18)
        .add(QStringLiteral("ZDHKRDZ"), QStringLiteral("寄方地址"), QStringLiteral("湖墅南路8号青岚大厦5楼"), from, T, true, 20)
        .add(QStringLiteral("ZDHKRDH"), QStringLiteral("寄方联系电话"), QStringLiteral("0571-85550000"), from, T, true, 22)
        .add(QStringLiteral("HKRHANDSET"), QStringLiteral("寄件方手机"), QStringLiteral("13905710001"), from, T, true, 24)
        .add(QStringLiteral("EDTCOUNTRYFROM"), QStringLiteral("寄方所在国家"), QStringLiteral("中国"), from, T, true, 26)
        .add(QStringLiteral("ZDHKRYB"), QStringLiteral("寄方邮编"), QStringLiteral("310005"), from, T, true, 28)
        .add(QStringLiteral("ZDJFKHBM"), QStringLiteral("寄方编码"), QStringLiteral("HZ0001"), from, T, true, 29)
        .add(QStringLiteral("ZDSIGN"), QStringLiteral("寄件人签名"), QStringLiteral("张明"), from, T, true, 30)
        .add(QStringLiteral("CBFROMSITE"), QStringLiteral("始发站"), QStringLiteral("杭州"), from, T, true, 32)
        .add(QStringLiteral("ZDSKR"), QStringLiteral("收件单位"), QStringLiteral("北京远航科技有限公司"), to, T, true, 100)
        .add(QStringLiteral("ZDSKRLXR"), QStringLiteral("收件联系人"), QStringLiteral("刘洋"), to, T, true, 102)
        .add(QStringLiteral("ZDSKRS"), QStringLiteral("收方所在省"), QStringLiteral("北京市"), to, T, true, 104)
        .add(QStringLiteral("ZDSKRXS"), QStringLiteral("收方所在县/市"), QStringLiteral("北京市"), to, T, true, 106)
        .add(QStringLiteral("EDTSJRTOWN"), QStringLiteral("收件人镇/区"), QStringLiteral("海淀区"), to, T, true, 108)
        .add(QStringLiteral("ZDSKRDZ"), QStringLiteral("收件方地址"), QStringLiteral("中关村大街27号远航大厦1208室"), to, T, true, 110)
        .add(QStringLiteral("ZDSKRDH"), QStringLiteral("收方联系电话"), QStringLiteral("010-62880000"), to, T, true, 112)
        .add(QStringLiteral("SKRHANDSET"), QStringLiteral("收方手机"), QStringLiteral("13801010002"), to, T, true, 114)
        .add(QStringLiteral("EDTCOUNTRYDEST"), QStringLiteral("收方所在国家"), QStringLiteral("中国"), to, T, true, 116)
        .add(QStringLiteral("ZDSKRYB"), QStringLiteral("收方邮编"), QStringLiteral("100080"), to, T, true, 118)
        .add(QStringLiteral("ZDSFKHBM"), QStringLiteral("收方客户编号"), QStringLiteral("BJ0002"), to, T, true, 119)
        .add(QStringLiteral("CBDESTSITE"), QStringLiteral("目的站"), QStringLiteral("北京"), to, T, true, 120)
        .add(QStringLiteral("ZDWPNR"), QStringLiteral("物品内容"), QStringLiteral("文件资料"), goods, T, true, 200)
        .add(QStringLiteral("EDTAMOUNT"), QStringLiteral("件数"), QStringLiteral("1"), goods, T, true, 210)
        .add(QStringLiteral("EDTWEIGHT"), QStringLiteral("重量"), QStringLiteral("0.5"), goods, T, true, 220)
        .add(QStringLiteral("ZDBZ"), QStringLiteral("备注说明"), QStringLiteral("请工作日送达"), goods, T, true, 230)
        .add(QStringLiteral("EDTMONEY"), QStringLiteral("总费用"), QStringLiteral("22.00"), fee, T, true, 350)
        .add(QStringLiteral("ZDTIJI"), QStringLiteral("体积"), QStringLiteral("0.01"), goods, T, true, 357)
        .add(QStringLiteral("ZDDAISJE"), QStringLiteral("代收金额"), QStringLiteral("1200.00"), fee, T, true, 357)
        .add(QStringLiteral("ZDSHOUXUFEE"), QStringLiteral("手续费"), QStringLiteral("3.00"), fee, T, true, 358)
        .add(QStringLiteral("ZDBJJE"), QStringLiteral("保价金额"), QStringLiteral("2000.00"), fee, T, true, 359)
        .add(QStringLiteral("ZDBJFEE"), QStringLiteral("保价费"), QStringLiteral("10.00"), fee, T, true, 360)
        .add(QStringLiteral("ZDYUNFEE"), QStringLiteral("运费"), QStringLiteral("12.00"), fee, T, true, 361)
        .add(QStringLiteral("ZDJIAJIFEE"), QStringLiteral("加急费"), QStringLiteral("5.00"), fee, T, true, 362)
        .add(QStringLiteral("ZDBAOZFEE"), QStringLiteral("包装费"), QStringLiteral("2.00"), fee, T, true, 363)
        .add(QStringLiteral("ZDSONGHFEE"), QStringLiteral("送货费"), QStringLiteral("0.00"), fee, T, true, 364)
        .add(QStringLiteral("ZDQITAFEE"), QStringLiteral("其他费"), QStringLiteral("0.00"), fee, T, true, 365)
        .add(QStringLiteral("ZDJEDX1"), QStringLiteral("金额大写1"), QStringLiteral("零壹贰零零零零"), fee, T, true, 366)
        .add(QStringLiteral("ZDNIAN"), QStringLiteral("寄出年"), QStringLiteral("2024"), date, T, true, 400)
        .add(QStringLiteral("ZDYUE"), QStringLiteral("寄出月"), QStringLiteral("05"), date, T, true, 401)
        .add(QStringLiteral("ZDRI"), QStringLiteral("寄出日"), QStringLiteral("18"), date, T, true, 402)
        .add(QStringLiteral("ZDTIME"), QStringLiteral("寄出时"), QStringLiteral("15"), date, T, true, 403)
        .add(QStringLiteral("SELDATE"), QStringLiteral("日期选择"), QString(), date, T, false, 404);
    // Check boxes take 409 to 421 here, between the date items ending at 404 and the custom fields
    // starting at 450.
    it.checks(409);
    // Custom fields and fixed texts again pass explicit numbers, so the counter value 431 left by
    // checks is never used.
    it.add(QStringLiteral("ZDDEF1"), QStringLiteral("自定义1"), QStringLiteral("自定义1"), custom, T, true, 450)
        .add(QStringLiteral("ZDDEF2"), QStringLiteral("自定义2"), QStringLiteral("自定义2"), custom, T, true, 451)
        .add(QStringLiteral("ZDDEF3"), QStringLiteral("自定义3"), QStringLiteral("自定义3"), custom, T, true, 470)
        .add(QStringLiteral("ZDDEF4"), QStringLiteral("自定义4"), QStringLiteral("自定义4"), custom, T, true, 471)
        .add(QStringLiteral("ZDDEF5"), QStringLiteral("自定义5"), QStringLiteral("自定义5"), custom, T, true, 472)
        .add(QStringLiteral("ZDTXT1"), QStringLiteral("固定文字1"), QStringLiteral("易碎品 轻拿轻放"), custom, T, true, 480)
        .add(QStringLiteral("ZDTXT2"), QStringLiteral("固定文字2"), QStringLiteral("月结客户"), custom, T, true, 481);
    return it.take();
}

// Export invoice kind, built on the running counter from 10. It covers header, seller, buyer,
// trade terms, seven goods lines, totals in foreign currency and RMB, remarks, three custom
// fields, one fixed label and the check boxes.
std::vector<KindItem> exportItems() {
    Items it(kKindExportInvoice);
    const QString head = QStringLiteral("票头");
    it.add(QStringLiteral("ZDCHECKDMNO"), QStringLiteral("发票代码"), QStringLiteral("233011920101"), head)
        .add(QStringLiteral("ZDCHECKNO"), QStringLiteral("发票号码"), QStringLiteral("00031752"), head)
        .add(QStringLiteral("ZDNIAN"), QStringLiteral("年"), QStringLiteral("2024"), head)
        .add(QStringLiteral("ZDYUE"), QStringLiteral("月"), QStringLiteral("05"), head)
        .add(QStringLiteral("ZDRI"), QStringLiteral("日"), QStringLiteral("18"), head)
        .add(QStringLiteral("ZDNIANYUERI"), QStringLiteral("年月日"), QStringLiteral("2024年05月18日"), head)
        .add(QStringLiteral("SELDATE"), QStringLiteral("日期选择"), QString(), head, T, false);
    const QString seller = QStringLiteral("销货方");
    it.add(QStringLiteral("ZDXIAOHCOMP"), QStringLiteral("销方单位"), QStringLiteral("青岚进出口有限公司"), seller)
        .add(QStringLiteral("ZDXIAOHADDR"), QStringLiteral("销方地址"), QStringLiteral("宁波市江北区人民路132号"), seller)
        .add(QStringLiteral("ZDXIAOHPHONE"), QStringLiteral("销货方电话"), QStringLiteral("0574-87650000"), seller)
        .add(QStringLiteral("ZDXIAOHFAX"), QStringLiteral("销货方传真"), QStringLiteral("0574-87650001"), seller)
        .add(QStringLiteral("ZDXIAOHBANK"), QStringLiteral("销方开户银行"), QStringLiteral("城市商业银行江北支行"), seller)
        .add(QStringLiteral("ZDXIAOHACCT"), QStringLiteral("销方账号"), QStringLiteral("3302 0100 0098 7654"), seller);
    const QString buyer = QStringLiteral("购货方");
    it.add(QStringLiteral("ZDGOUHCOMP"), QStringLiteral("购方单位"), QStringLiteral("Harbor Trading Co., Ltd."), buyer)
        .add(QStringLiteral("ZDGOUHADDR"), QStringLiteral("购方地址"), QStringLiteral("18 Marine Parade, Singapore"), buyer)
        .add(QStringLiteral("ZDGOUHPHONE"), QStringLiteral("购方联系电话"), QStringLiteral("+65 6123 4567"), buyer)
        .add(QStringLiteral("ZDGOUHBANK"), QStringLiteral("购方开户银行"), QStringLiteral("Harbor Bank"), buyer)
        .add(QStringLiteral("ZDGOUHACCT"), QStringLiteral("购方账号"), QStringLiteral("001-234567-8"), buyer);
    const QString trade = QStringLiteral("贸易信息");
    it.add(QStringLiteral("ZDKAIPREN"), QStringLiteral("开票人"), QStringLiteral("陈静"), trade)
        .add(QStringLiteral("ZDHETNO"), QStringLiteral("合同号码"), QStringLiteral("QL-2024-0518"), trade)
        .add(QStringLiteral("ZDTRUSTNO"), QStringLiteral("信用证号"), QStringLiteral("LC2405180001"), trade)
        .add(QStringLiteral("ZDTRADETYPE"), QStringLiteral("贸易方式"), QStringLiteral("一般贸易"), trade)
        .add(QStringLiteral("ZDSHOUHTYPE"), QStringLiteral("收汇方式"), QStringLiteral("信用证"), trade)
        .add(QStringLiteral("ZDYUNSTOOL"), QStringLiteral("运输方式"), QStringLiteral("海运"), trade)
        .add(QStringLiteral("ZDPORTFROM"), QStringLiteral("启运港"), QStringLiteral("宁波"), trade)
        .add(QStringLiteral("ZDPORTMID"), QStringLiteral("转运港"), QStringLiteral("香港"), trade)
        .add(QStringLiteral("ZDPORTDEST"), QStringLiteral("目的港"), QStringLiteral("新加坡"), trade)
        .add(QStringLiteral("ZDEXCHRATE"), QStringLiteral("当期汇率"), QStringLiteral("100:710.50"), trade)
        .add(QStringLiteral("ZDWAIBINAME"), QStringLiteral("外币名称"), QStringLiteral("美元"), trade);
    const QStringList goods = {QStringLiteral("棉质T恤"), QStringLiteral("牛仔裤"), QStringLiteral("运动鞋"),
                               QStringLiteral("双肩背包"), QStringLiteral("羊毛围巾"), QStringLiteral("棒球帽"),
                               QStringLiteral("帆布袋")};
    // Seven goods lines, each 500 units at 3.20 = 1,600.00 with an FOB value of 1,550.00. The
    // goods list is indexed by n - 1 and must hold seven names.
    for (int n = 1; n <= 7; ++n) {
        const QString s = QString::number(n);
        const QString g = QStringLiteral("商品") + s;
        it.add(QStringLiteral("ZDORDNO") + s, QStringLiteral("订单号码") + s, QStringLiteral("PO-51800") + s, g)
            .add(QStringLiteral("ZDGOODNAME") + s, QStringLiteral("商品名称") + s, goods[n - 1], g)
            .add(QStringLiteral("ZDUNIT") + s, QStringLiteral("单位") + s, QStringLiteral("件"), g)
            .add(QStringLiteral("ZDAMOUNT") + s, QStringLiteral("数量") + s, QStringLiteral("500"), g)
            .add(QStringLiteral("ZDPRICE") + s, QStringLiteral("单价") + s, QStringLiteral("3.20"), g)
            .add(QStringLiteral("ZDSUM") + s, QStringLiteral("销售额") + s, QStringLiteral("1,600.00"), g)
            .add(QStringLiteral("ZDD2PRICE") + s, QStringLiteral("离岸价") + s, QStringLiteral("1,550.00"), g);
    }
    const QString total = QStringLiteral("合计");
    // Totals follow from the lines and ZDEXCHRATE: 7 × 1,600.00 = 11,200.00 and 7 × 1,550.00 =
    // 10,850.00 in foreign currency. At 710.50 per 100 these become 79,576.00 and 77,089.25 in
    // RMB.
    it.add(QStringLiteral("ZDWAIHJXX"), QStringLiteral("外币小写"), QStringLiteral("USD11200.00"), total)
        .add(QStringLiteral("ZDWAIHJDX"), QStringLiteral("外币大写"), QStringLiteral("美元壹万壹仟贰佰元整"), total)
        .add(QStringLiteral("ZDRMBHJXX"), QStringLiteral("人民币小写"), QStringLiteral("RMB79576.00"), total)
        .add(QStringLiteral("ZDRMBHJDX"), QStringLiteral("人民币大写"), QStringLiteral("人民币柒万玖仟伍佰柒拾陆元整"), total)
        .add(QStringLiteral("ZDFOBWAIHJXX"), QStringLiteral("离岸价外币合计"), QStringLiteral("USD10,850.00"), total)
        .add(QStringLiteral("ZDFOBRMBHJXX"), QStringLiteral("离岸价人民币合计"), QStringLiteral("RMB77,089.25"), total)
        .add(QStringLiteral("ZDJEXX"), QStringLiteral("金额小写"), QStringLiteral("11200.00"), total)
        .add(QStringLiteral("ZDJEDX"), QStringLiteral("金额大写"), QStringLiteral("壹万壹仟贰佰元整"), total);
    const QString other = QStringLiteral("其他");
    it.add(QStringLiteral("ZDREMARK"), QStringLiteral("备注说明"), QStringLiteral("唛头：N/M"), other);
    for (int i = 1; i <= 3; ++i)
        it.add(QStringLiteral("ZDDEF%1").arg(i), QStringLiteral("自定义%1").arg(i),
               QStringLiteral("自定义%1").arg(i), QStringLiteral("自定义"));
    // The type is given explicitly to make this fixed text a LABEL, while the print flag and
    // ShowOrd keep their defaults.
    it.add(QStringLiteral("ZDLABEL1"), QStringLiteral("固定文字"), QStringLiteral("ORIGINAL"), other,
           QStringLiteral("LABEL"));
    // Check boxes come last on the running counter, so their ShowOrd values depend on how many
    // items precede them.
    it.checks();
    return it.take();
}

// Freight invoice kind, shaped like the receipt but with six charge lines and payer and payee
// groups. It has capitals but no figure boxes, and adds thirty-two fixed labels, with check boxes
// and headings at the end, all on the running counter.
std::vector<KindItem> freightItems() {
    Items it(kKindFreightInvoice);
    const QString head = QStringLiteral("票头");
    it.add(QStringLiteral("ZDFPDM"), QStringLiteral("票据代码"), QStringLiteral("144031960101"), head)
        .add(QStringLiteral("ZDPJBH"), QStringLiteral("票据编号"), QStringLiteral("00427731"), head)
        .add(QStringLiteral("ZDNIAN"), QStringLiteral("年"), QStringLiteral("2024"), head)
        .add(QStringLiteral("ZDYUE"), QStringLiteral("月"), QStringLiteral("05"), head)
        .add(QStringLiteral("ZDRI"), QStringLiteral("日"), QStringLiteral("18"), head)
        .add(QStringLiteral("ZDNIANYUERI"), QStringLiteral("年月日"), QStringLiteral("2024年05月18日"), head)
        .add(QStringLiteral("SELDATE"), QStringLiteral("日期选择"), QString(), head, T, false);
    const QString cust = QStringLiteral("付款方");
    it.add(QStringLiteral("ZDGKMC"), QStringLiteral("付款单位"), QStringLiteral("深圳远帆贸易有限公司"), cust)
        .add(QStringLiteral("ZDGKSHUIHAO"), QStringLiteral("付款方税号"), QStringLiteral("91440300MA5F2KQ81W"), cust);
    const QStringList charges = {QStringLiteral("海运费"), QStringLiteral("订舱费"), QStringLiteral("报关费"),
                                 QStringLiteral("码头操作费"), QStringLiteral("文件费"), QStringLiteral("拖车费")};
    // Each charge is one unit, so the same amount serves as unit price and line amount. The six
    // sum to 6800 + 300 + 150 + 850 + 450 + 1200 = 9,750.00, the total used below.
    const QStringList amounts = {QStringLiteral("6,800.00"), QStringLiteral("300.00"), QStringLiteral("150.00"),
                                 QStringLiteral("850.00"), QStringLiteral("450.00"), QStringLiteral("1,200.00")};
    for (int n = 1; n <= 6; ++n) {
        const QString s = QString::number(n);
        const QString g = QStringLiteral("明细") + s;
        it.add(QStringLiteral("ZDSFNR") + s, QStringLiteral("收费内容") + s, charges[n - 1], g)
            .add(QStringLiteral("ZDHUOHAO") + s, QStringLiteral("提单号") + s, QStringLiteral("SZX24051800") + s, g)
            .add(QStringLiteral("ZDGUIGE") + s, QStringLiteral("规格") + s, QStringLiteral("40HQ"), g)
            .add(QStringLiteral("ZDDW") + s, QStringLiteral("单位") + s, QStringLiteral("票"), g)
            .add(QStringLiteral("ZDSL") + s, QStringLiteral("数量") + s, QStringLiteral("1"), g)
            .add(QStringLiteral("ZDDJ") + s, QStringLiteral("单价") + s, amounts[n - 1], g)
            .add(QStringLiteral("ZDJE") + s, QStringLiteral("金额") + s, amounts[n - 1], g);
    }
    // 玖, 柒 and 伍 sit at positions 5 to 7, the 千, 百 and 十 places, so the capitals read 9,750 with
    // zeros elsewhere.
    it.capitals(QStringLiteral("零零零零零玖柒伍零零零"));
    const QString total = QStringLiteral("合计");
    it.add(QStringLiteral("ZDHJJEXX"), QStringLiteral("合计小写数值"), QStringLiteral("9750.00"), total)
        .add(QStringLiteral("ZDHJJE"), QStringLiteral("合计金额"), QStringLiteral("￥9,750.00"), total)
        .add(QStringLiteral("ZDJEDX"), QStringLiteral("金额大写"), QStringLiteral("玖仟柒佰伍拾元整"), total);
    const QString payee = QStringLiteral("收款方");
    it.add(QStringLiteral("ZDINCOMP"), QStringLiteral("收款单位"), QStringLiteral("青岚国际货运代理有限公司"), payee)
        .add(QStringLiteral("ZDINSHUIHAO"), QStringLiteral("收款方税号"), QStringLiteral("91440300MA5G7LZ21B"), payee)
        .add(QStringLiteral("ZDINBANK"), QStringLiteral("收款人开户银行"), QStringLiteral("城市商业银行福田支行"), payee)
        .add(QStringLiteral("ZDINBANKACCT"), QStringLiteral("收款人开户行账号"), QStringLiteral("4420 1000 0076 5432"), payee)
        .add(QStringLiteral("KPREN"), QStringLiteral("开票人"), QStringLiteral("赵敏"), payee)
        .add(QStringLiteral("SKREN"), QStringLiteral("收款人"), QStringLiteral("孙涛"), payee);
    const QString other = QStringLiteral("其他");
    it.add(QStringLiteral("ZDREMARK"), QStringLiteral("备注"), QStringLiteral("SZX-SIN 1x40HQ"), other);
    for (int i = 1; i <= 10; ++i)
        it.add(QStringLiteral("ZDDEF%1").arg(i), QStringLiteral("自定义%1").arg(i),
               QStringLiteral("自定义%1").arg(i), QStringLiteral("自定义"));
    // Thirty-two LABEL items, LB_1 to LB_32, whose data is their own label text.
    for (int i = 1; i <= 32; ++i)
        it.add(QStringLiteral("LB_%1").arg(i), QStringLiteral("固定文字%1").arg(i),
               QStringLiteral("固定文字%1").arg(i), QStringLiteral("固定文字"), QStringLiteral("LABEL"));
    // Check boxes and then headings follow the labels on the running counter, so adding or
    // removing earlier items shifts their ShowOrd values.
    it.checks();
    it.headings();
    return it.take();
}

}  // namespace

// The four kind names in a fixed order; each is one that shippedKindItems recognises.
QStringList shippedKinds() {
    return {kKindReceipt, kKindExpress, kKindExportInvoice, kKindFreightInvoice};
}

// Builds a fresh list on each call by comparing the name against the four kind constants in turn.
std::vector<KindItem> shippedKindItems(const QString& kindName) {
    if (kindName == kKindReceipt) return receiptItems();
    if (kindName == kKindExpress) return expressItems();
    if (kindName == kKindExportInvoice) return exportItems();
    if (kindName == kKindFreightInvoice) return freightItems();
    // Any other name, including an empty one, yields an empty list rather than an error.
    return {};
}

}  // namespace templates
