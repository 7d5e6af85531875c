/*
 * Tests the pasted-order reader from the outside. recognizeOrderText splits a free-form order text
 * into name, phones, region levels, street, postcode, company and remark; normalizeOrderText is
 * the tidying pass the window applies before reading; regionInAddress adds or strips region levels
 * in an address. The quality test scores whole JSONL sets against thresholds, while cases and
 * forms pin single fields, and badInput bounds run time on hostile input. fieldOf lets every data
 * table name a field by string, so all checks go through one name-to-member mapping.
 */
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "batch/order_text.h"

using batch::OrderFields;
using batch::recognizeOrderText;

namespace {

// These are the ten fields the quality sets are scored on. annotation is deliberately absent, so
// remarks never count towards the quality totals, even though fieldOf can return them.
const char* kFields[] = {"name", "mobile", "phone", "province", "city", "district",
                         "street", "postcode", "company", "country"};

// Builds a name-to-value hash from f on every call and looks up name. An unknown or misspelled
// name returns an empty QString, so a typo in a data row only passes where the expected value is
// empty.
QString fieldOf(const OrderFields& f, const QString& name) {
    const QHash<QString, QString> m = {{"name", f.name},         {"mobile", f.mobile},   {"phone", f.phone},
                                       {"province", f.province}, {"city", f.city},       {"district", f.district},
                                       {"street", f.street},     {"postcode", f.postcode}, {"company", f.company},
                                       {"country", f.country},   {"annotation", f.annotation}};
    return m.value(name);
}

}  // namespace

// Each data-driven slot has a matching _data slot whose rows Qt Test runs one by one, keyed by the
// row tag.
class TestOrderText : public QObject {
    Q_OBJECT

private slots:
    // Two written sets of texts of the five kinds clerks paste, each read as
    // pasted and as the window shows it after tidying, and a generated set
    // varied in every dimension (its held-out sibling is scored apart).
    void quality_data() {
        // texts is the exact number of non-blank lines the file must hold. minTextsRight is how
        // many of them must have all ten fields right. normalised feeds each text through
        // normalizeOrderText first, as the window does.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("texts");
        QTest::addColumn<int>("minTextsRight");
        QTest::addColumn<bool>("normalised");
        // For example, set 1 needs 180 of its 200 texts fully right (90 %), while the varied set
        // needs 392 of 400 (98 %).
        QTest::newRow("set 1") << "order_texts.jsonl" << 200 << 180 << false;
        QTest::newRow("set 1 tidied") << "order_texts.jsonl" << 200 << 180 << true;
        QTest::newRow("set 2") << "order_texts_fresh.jsonl" << 60 << 54 << false;
        QTest::newRow("set 2 tidied") << "order_texts_fresh.jsonl" << 60 << 54 << true;
        // Generated texts varied in every dimension (make_varied_order_texts.py --seed 1).
        QTest::newRow("varied") << "order_texts_varied.jsonl" << 400 << 392 << false;
        QTest::newRow("varied tidied") << "order_texts_varied.jsonl" << 400 << 392 << true;
    }
    void quality() {
        QFETCH(QString, file);
        QFETCH(bool, normalised);
        // Data files live under BILLPRINT_TEST_SOURCE in "/tests/batch/data/". On failure the
        // message gives the full path that was tried.
        QFile in(qEnvironmentVariable("BILLPRINT_TEST_SOURCE") + "/tests/batch/data/" + file);
        QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(in.fileName()));
        int texts = 0, textsRight = 0, fields = 0, fieldsRight = 0;
        QStringList wrong;
        while (!in.atEnd()) {
            // Each line is one JSON object with id, text and fields. Blank lines are skipped and
            // not counted. A line that is not valid JSON parses to an empty object, so it still
            // counts as a text, with an empty input and empty expected fields.
            const QByteArray line = in.readLine().trimmed();
            if (line.isEmpty()) continue;
            const QJsonObject row = QJsonDocument::fromJson(line).object();
            const QJsonObject want = row.value("fields").toObject();
            const QString text = row.value("text").toString();
            // The tidied rows read the same text the window shows after tidying, so a set must
            // score well both raw and tidied.
            const OrderFields got = recognizeOrderText(normalised ? batch::normalizeOrderText(text) : text);
            bool allRight = true;
            // A field is right only on an exact string match. A field missing from the expected
            // object counts as expected empty.
            for (const char* name : kFields) {
                const QString w = want.value(QLatin1String(name)).toString();
                const QString g = fieldOf(got, QLatin1String(name));
                ++fields;
                if (w == g) {
                    ++fieldsRight;
                } else {
                    allRight = false;
                    // Every mismatch is kept as "id field: want … got …" and printed before the
                    // totals, so a failing run shows which texts went wrong.
                    wrong << QStringLiteral("%1 %2: want \"%3\" got \"%4\"")
                                 .arg(row.value("id").toString(), QLatin1String(name), w, g);
                }
            }
            // A text counts once however many of its fields are wrong. textsRight only grows when
            // all ten matched.
            ++texts;
            if (allRight) ++textsRight;
        }
        for (const QString& w : wrong) qInfo().noquote() << w;
        // std::max(1, fields) avoids dividing by zero for an empty file. For example, 1960 of 2000
        // fields prints "98.0 %".
        qInfo().noquote() << QStringLiteral("fields right: %1/%2 (%3 %), texts right: %4/%5")
                                 .arg(fieldsRight).arg(fields)
                                 .arg(100.0 * fieldsRight / std::max(1, fields), 0, 'f', 1)
                                 .arg(textsRight).arg(texts);
        // QTEST compares against the row's texts column, so a data file that gains or loses lines
        // fails before any score is judged.
        QTEST(texts, "texts");
        // Integer form of "at least 98 % of fields right", with no floating-point rounding. For
        // 2000 fields, 1960 right passes and 1959 fails.
        QVERIFY(fieldsRight * 100 >= fields * 98);
        QFETCH(int, minTextsRight);
        QVERIFY(textsRight >= minTextsRight);
    }

    // The tidying the window does before recognising, step by step.
    void normalise_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("want");
        // As every non-empty expectation shows, the tidied text starts with a newline and ends
        // with one: blank lines are dropped and full-width colons become ASCII ones.
        QTest::newRow("blank lines, full-width colon")
            << "\n\n联系人：张三丰\n \n手机：13912345678" << "\n联系人:张三丰\n手机:13912345678\n";
        // Status chatter such as 旺旺在线 is removed but leaves its commas, and a bare 收货地址 key gains
        // ": ".
        QTest::newRow("status words, comma, bare key")
            << "收货地址 张三，旺旺在线，13800138000" << "\n收货地址: 张三,,,13800138000\n";
        // Each key word starts a new line while the text before it stays on its own line.
        QTest::newRow("key words start their lines whole")
            << "王五 联系电话:13800138000 收货地址:北京" << "\n王五 \n联系电话:13800138000 \n收货地址:北京\n";
        QTest::newRow("ideographic space, full-width hyphen, phone line")
            << "王五 电话：0755－8888 8888　　转1" << "\n王五 \n电话:0755-8888 8888 转1\n";
        QTest::newRow("bare name and address keys") << "姓名 王五 地址 北京" << "\n姓名: 王五 \n地址: 北京\n";
        // Only the first 新疆维吾尔自治区 gains 族 and the second is left as written. The 地区 key becomes
        // 区域.
        QTest::newRow("region key, first xinjiang spelled out")
            << "地区：新疆维吾尔自治区 新疆维吾尔自治区" << "\n区域:新疆维吾尔族自治区 新疆维吾尔自治区\n";
        QTest::newRow("last line kept") << "张三\n13800138000\n" << "\n张三\n13800138000\n";
        // Input made only of blanks, including an ideographic space, tidies to an empty string
        // with no newline at all.
        QTest::newRow("blank") << " \n　\n" << "";
    }
    // The first check compares the exact tidied text. The second runs the tidying twice and checks
    // only that the newline count does not grow, not that the text is identical.
    void normalise() {
        QFETCH(QString, text);
        QTEST(batch::normalizeOrderText(text), "want");
        // The window tidies what it shows again: no line is added.
        QFETCH(QString, want);
        QCOMPARE(batch::normalizeOrderText(batch::normalizeOrderText(text)).count(u'\n'), want.count(u'\n'));
    }

    // The user's replacement table runs after the tidying, in its order.
    void userReplacements() {
        // The table runs in order after tidying. "1號 靓仔" becomes "1号 靓仔", then "1号 " once 靓仔 is
        // deleted, then "1号," because the third rule needs both the 号 from the first rule and the
        // blank the second left behind.
        const QList<QPair<QString, QString>> table = {{"號", "号"}, {"靓仔", ""}, {"号 ", "号,"}};
        QCOMPARE(batch::normalizeOrderText("地址：九龙弥敦道1號 靓仔", table), QStringLiteral("\n地址:九龙弥敦道1号,\n"));
        // recognizeOrderText takes the same table, so the street is read from the replaced text
        // and ends in 号.
        const batch::OrderFields f = recognizeOrderText("陈大文 香港九龙油尖旺区弥敦道1號 13500001111", table);
        QCOMPARE(f.street, QStringLiteral("弥敦道1号"));
    }

    void cases_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("want");
        // Full-width colon after 联系人.
        QTest::newRow("contact key") << "联系人：张三丰\n手机：13912345678" << "name" << "张三丰";
        // The three municipality rows share one text. The province comes out short as 北京 while
        // city and district keep their 市 and 区.
        QTest::newRow("municipality province") << "北京市朝阳区建国路1号 李雷 13800001111" << "province" << "北京";
        QTest::newRow("municipality city") << "北京市朝阳区建国路1号 李雷 13800001111" << "city" << "北京市";
        QTest::newRow("municipality district") << "北京市朝阳区建国路1号 李雷 13800001111" << "district" << "朝阳区";
        QTest::newRow("autonomous region shown short")
            << "新疆维吾尔自治区乌鲁木齐市天山区解放北路1号 马明 13900001111" << "province" << "新疆";
        // Provinces shown by their short names, cities and districts in full.
        const struct {
            const char* tag;
            const char* text;
            const char* field;
            const char* want;
        } forms[] = {
            {"province 省", "广东省深圳市南山区科技园1号 张三 13800001111", "province", "广东"},
            {"province 黑龙江", "黑龙江省哈尔滨市南岗区西大直街1号 张三 13800001111", "province", "黑龙江"},
            {"province taiwan", "台湾省台北市信义区信义路五段7号 张三 13800001111", "province", "台湾"},
            {"province hong kong", "香港特别行政区九龙油尖旺区弥敦道1号 张三 13800001111", "province", "香港"},
            {"province macau", "澳门特别行政区澳门半岛大堂区新马路1号 张三 13800001111", "province", "澳门"},
            {"province guangxi", "广西壮族自治区南宁市青秀区民族大道1号 张三 13800001111", "province", "广西"},
            {"province ningxia", "宁夏回族自治区银川市兴庆区解放西街1号 张三 13800001111", "province", "宁夏"},
            {"province tibet", "西藏自治区拉萨市城关区北京中路1号 张三 13800001111", "province", "西藏"},
            {"province inner mongolia", "内蒙古自治区呼和浩特市赛罕区大学西街1号 张三 13800001111", "province", "内蒙古"},
            {"province xinjiang 族", "新疆维吾尔族自治区乌鲁木齐市天山区解放北路1号 张三 13800001111", "province", "新疆"},
            {"municipality city", "上海浦东新区张江路1号 张三 13800001111", "city", "上海市"},
            {"league", "内蒙古兴安盟乌兰浩特市兴安北大路1号 张三 13800001111", "city", "兴安盟"},
            {"prefecture 地区", "新疆喀什地区莎车县团结路1号 张三 13800001111", "city", "喀什地区"},
            {"autonomous prefecture", "四川甘孜藏族自治州康定市向阳街1号 张三 13800001111", "city", "甘孜藏族自治州"},
            {"county", "新疆喀什地区莎车县团结路1号 张三 13800001111", "district", "莎车县"},
            {"banner", "内蒙古阿拉善盟阿拉善左旗王府街1号 张三 13800001111", "district", "阿拉善左旗"},
            {"county-level city", "内蒙古兴安盟乌兰浩特市兴安北大路1号 张三 13800001111", "district", "乌兰浩特市"},
        };
        for (const auto& r : forms) QTest::newRow(r.tag) << r.text << r.field << r.want;
        // An 11-digit mobile number must not also fill the landline field, which stays empty.
        QTest::newRow("the mobile is no phone") << "王五 13800138000 广东省深圳市南山区科技园1号" << "phone" << "";
        // A mobile-like digit run inside a longer order number is not taken. The free-standing
        // 13711112222 is.
        QTest::newRow("order number is no mobile")
            << "订单号 2024031813800138000123\n赵六 广东省深圳市福田区深南大道1号 13711112222" << "mobile"
            << "13711112222";
        QTest::newRow("extension kept") << "钱七 0755-83216789转806 广东省深圳市罗湖区东门路2号" << "phone"
                                        << "0755-83216789转806";
        QTest::newRow("rare surname after key") << "收件人:禤国强\n地址:广东省佛山市顺德区大良街道1号" << "name"
                                                << "禤国强";
        QTest::newRow("long dotted name") << "收件人:迪丽热巴·迪力木拉提\n手机:13600001111" << "name"
                                          << "迪丽热巴·迪力木拉提";
        QTest::newRow("postcode in full-width brackets")
            << "孙八 湖南省岳阳市岳阳楼区巴陵路1号（414000） 13500001111" << "postcode" << "414000";
        QTest::newRow("province from city") << "杭州市西湖区文三路1号 周九 13500001111" << "province" << "浙江";
        QTest::newRow("county-level city split") << "湖南省岳阳市汨罗市归义镇1号 吴十 13500001111" << "district"
                                                 << "汨罗市";
        QTest::newRow("word glued before city") << "寄到杭州市西湖区文三路1号，郑一，13500001111" << "city"
                                                << "杭州市";
        QTest::newRow("receiver key glued to the name")
            << "麻烦发香港新界沙田区火炭坳背湾街2号 收件人何嘉欣 15920031122" << "name" << "何嘉欣";
        QTest::newRow("label before the name") << "收货信息：蓝可儿，13417756623，广东省 中山市 小榄镇 升平中路18号"
                                               << "name" << "蓝可儿";
        QTest::newRow("marked receiver after the street")
            << "广东省广州市天河区体育西路1号 张三收 13800138000" << "name" << "张三";
        // A landline written in blank-separated groups comes out as area code, hyphen and the
        // remaining digits joined.
        QTest::newRow("landline written in groups") << "冯三 0755 8321 6789 广东省深圳市南山区科技园1号" << "phone"
                                                    << "0755-83216789";
        QTest::newRow("extension after a hyphen kept so")
            << "张三，13800138000，0755-83216789-806，广东省 深圳市 南山区 科技园1号" << "phone" << "0755-83216789-806";
        // One key per line. The four rows below check that the province, city, district and street
        // come from their keys, with the district taken from the start of the 地址 value.
        const QString keyed = "公司:成都锦程商贸有限公司\n姓名:赵丽\n电话:028-85551234\n手机:18980001234\n国家:中国\n"
                              "省:四川省\n市:成都市\n地址:武侯区人民南路四段12号\n邮编:610041";
        QTest::newRow("province key") << keyed << "province" << "四川";
        QTest::newRow("city key") << keyed << "city" << "成都市";
        QTest::newRow("district opening the address") << keyed << "district" << "武侯区";
        QTest::newRow("street after the keyed levels") << keyed << "street" << "人民南路四段12号";
        // The same text gives two rows: the delivery wish after the street goes to the remark and
        // is kept out of street.
        QTest::newRow("wish after the street is no street")
            << "收件人:李四 13800138000 广东省深圳市南山区科技园1号 周一至周五送货" << "street" << "科技园1号";
        QTest::newRow("wish after the street is the remark")
            << "收件人:李四 13800138000 广东省深圳市南山区科技园1号 周一至周五送货" << "annotation" << "周一至周五送货";
        QTest::newRow("chat punctuation after the name")
            << "发到 吉林省延边朝鲜族自治州延吉市 进学街1号 金正恩？ 13800001234" << "name" << "金正恩";
        QTest::newRow("macau written short") << "澳门氹仔孙逸仙大马路1号 何鸿燊 13800001234" << "province" << "澳门";
        QTest::newRow("macau district without its bracket")
            << "澳门特别行政区 澳门外岛 嘉模堂区 孙逸仙大马路1号 何超琼 13800001234" << "district" << "嘉模堂区";
        // 香港中路 is a street name, so no province may be read from it.
        QTest::newRow("street named after hong kong") << "香港中路76号 林一 13800001234" << "province" << "";
        QTest::newRow("prefecture written 州") << "延边州延吉市进学街1号 朴树 13800001234" << "name" << "朴树";
        QTest::newRow("hong kong levels") << "陈二 香港九龙油尖旺区弥敦道1号 13500001111" << "district"
                                          << "油尖旺区";
        // 办 inside 办公室 must not end the company name early.
        QTest::newRow("company not cut at 办") << "公司:市政府办公室\n联系人:林三\n地址:广东省广州市越秀区府前路1号"
                                                << "company" << "市政府办公室";
        // A chat nickname line with a time stamp must not be taken as the name.
        QTest::newRow("chat time stamp is no name")
            << "快乐的小猪 10:21:33\n何四 13500001111\n广东省深圳市南山区科技园1号" << "name" << "何四";
        // Chat texts written apart from the test set.
        QTest::newRow("name after the street among filler words")
            << "老板发货到 黑龙江省齐齐哈尔市龙沙区中华路3号 找 张飞 手机15845671234" << "name" << "张飞";
        QTest::newRow("bracketed label before the name")
            << "【收货信息】刘备，13300001111，四川省成都市锦江区春熙路100号，610000" << "name" << "刘备";
        QTest::newRow("keyed address beats a company naming a place")
            << "单位：深圳市南山区人民医院\n联系人：钟南\n电话：0755-26553111\n地址：广东省深圳市南山区桃园路89号"
            << "street" << "桃园路89号";
        QTest::newRow("name without a listed surname after the street")
            << "西藏拉萨市城关区北京中路1号 次仁 13908901234" << "name" << "次仁";
    }
    void cases() {
        QFETCH(QString, text);
        QFETCH(QString, field);
        // QTEST compares the one named field against the row's want column.
        QTEST(fieldOf(recognizeOrderText(text), field), "want");
    }

    // Forms real shop pages and chats use, each with the fields it must give.
    void forms_data() {
        QTest::addColumn<QString>("text");
        // Each want entry is "field=value". An entry such as "district=" requires that field to be
        // empty.
        QTest::addColumn<QStringList>("want");  // field=value
        QTest::newRow("company without key after the street")
            << QStringLiteral("收货人：张伟 13800138000 陕西省西安市雁塔区科技路48号创业广场B座2406室 西安市海纳服饰有限公司")
            << QStringList{"name=张伟", "company=西安市海纳服饰有限公司", "street=科技路48号创业广场B座2406室", "city=西安市"};
        QTest::newRow("company glued before the name")
            << QStringLiteral("北京市朝阳区建国路88号现代城A座2101室 北京市中澜物流有限公司何俊杰14791234567")
            << QStringList{"name=何俊杰", "company=北京市中澜物流有限公司", "mobile=14791234567", "street=建国路88号现代城A座2101室"};
        QTest::newRow("hospital after the street")
            << QStringLiteral("广东省广州市越秀区中山二路58号 广州市第一人民医院 陈静 13912345678")
            << QStringList{"name=陈静", "company=广州市第一人民医院", "street=中山二路58号"};
        QTest::newRow("nickname in brackets after the name")
            << QStringLiteral("欧阳宇轩（喵了个咪）手机：13712345678 浙江省杭州市西湖区文三路259号")
            << QStringList{"name=欧阳宇轩", "mobile=13712345678", "street=文三路259号"};
        QTest::newRow("title in brackets")
            << QStringLiteral("李小龙(先生) 13612345678 广东省佛山市顺德区大良街道1号")
            << QStringList{"name=李小龙"};
        QTest::newRow("buyer account and consignee")
            << QStringLiteral("订单编号：2024051223456789\n买家：追风少年\n收货地址：檀娜，86-18512345678，江苏省 南京市 鼓楼区 汉口路22号，210093")
            << QStringList{"name=檀娜", "mobile=18512345678", "postcode=210093", "street=汉口路22号"};
        QTest::newRow("sender before receiver")
            << QStringLiteral("寄件人：王强 13800001111 上海市浦东新区张江路665号\n收件人：赵敏 13900002222 四川省成都市武侯区人民南路四段12号")
            << QStringList{"name=赵敏", "mobile=13900002222", "city=成都市", "street=人民南路四段12号"};
        QTest::newRow("receiver before sender")
            << QStringLiteral("收件人：赵敏 13900002222 四川省成都市武侯区人民南路四段12号\n发件人：王强 13800001111 上海市浦东新区张江路665号")
            << QStringList{"name=赵敏", "mobile=13900002222", "city=成都市"};
        QTest::newRow("street note in brackets, page button dropped")
            << QStringLiteral("刘洋，13512345678，浙江省杭州市上城区解放路18号金都大厦1701室（南门进）[复制]")
            << QStringList{"street=解放路18号金都大厦1701室（南门进）"};
        QTest::newRow("building and room in square brackets")
            << QStringLiteral("孙丽 13612345678 浙江省杭州市西湖区翠苑一区【5栋302】")
            << QStringList{"street=翠苑一区【5栋302】", "name=孙丽"};
        QTest::newRow("bracket after the house number")
            << QStringLiteral("周杰 13712345678 江苏省南京市鼓楼区中山路1号(3栋2单元)")
            << QStringList{"street=中山路1号(3栋2单元)", "city=南京市"};
        QTest::newRow("landline extension as written")
            << QStringLiteral("联系人：吴凡\n电话：028-72041831转分机4314\n地址：四川省成都市青羊区西大街1号")
            << QStringList{"phone=028-72041831转分机4314"};
        QTest::newRow("mobile extension 转")
            << QStringLiteral("郑爽 17012345678转1234 湖南省长沙市岳麓区麓山南路2号")
            << QStringList{"mobile=17012345678转1234", "name=郑爽"};
        QTest::newRow("mobile extension after a hyphen")
            << QStringLiteral("郑爽 18812345678-5678 湖南省长沙市岳麓区麓山南路2号")
            << QStringList{"mobile=18812345678-5678"};
        QTest::newRow("landline spaced around its hyphen")
            << QStringLiteral("冯三 0755 - 2688 1234 广东省深圳市南山区科技园1号")
            << QStringList{"phone=0755-26881234", "name=冯三"};
        QTest::newRow("area code in brackets, hyphen inside")
            << QStringLiteral("冯三 (0755)8888-8888 广东省深圳市南山区科技园1号")
            << QStringList{"phone=0755-88888888"};
        QTest::newRow("hong kong number")
            << QStringLiteral("陈大文 852-61234567 香港九龙油尖旺区弥敦道1号")
            << QStringList{"phone=852-61234567", "name=陈大文", "district=油尖旺区"};
        QTest::newRow("taiwan number in groups")
            << QStringLiteral("林志玲 +886 912 345 678 台湾省台北市信义区信义路五段7号")
            << QStringList{"phone=+886-912345678", "name=林志玲"};
        QTest::newRow("postcode key with a blank")
            << QStringLiteral("王芳 13912345678 广东省深圳市南山区科技园路1号 邮编 518057")
            << QStringList{"postcode=518057", "street=科技园路1号"};
        QTest::newRow("postcode key written out")
            << QStringLiteral("王芳 13912345678 广东省深圳市南山区科技园路1号 邮政编码518057")
            << QStringList{"postcode=518057", "street=科技园路1号"};
        QTest::newRow("municipality with 市辖区")
            << QStringLiteral("李雷 13800001111 北京市北京市市辖区朝阳区建国路1号")
            << QStringList{"province=北京", "city=北京市", "district=朝阳区", "street=建国路1号"};
        // For a county run directly by the province, the county-level city fills city and district
        // stays empty.
        QTest::newRow("county run by the province")
            << QStringLiteral("李雷 13800001111 湖北省省直辖县级行政区划仙桃市沙嘴街道新华街1号")
            << QStringList{"province=湖北", "city=仙桃市", "district=", "street=沙嘴街道新华街1号"};
        QTest::newRow("sansha district")
            << QStringLiteral("李雷 13800001111 海南省三沙市西沙区永兴岛北京路1号")
            << QStringList{"city=三沙市", "district=西沙区", "street=永兴岛北京路1号"};
        QTest::newRow("town of a city without districts")
            << QStringLiteral("李雷 13800001111 广东省东莞市长安镇长青南路128号")
            << QStringList{"city=东莞市", "district=", "street=长安镇长青南路128号"};
        QTest::newRow("spaced name")
            << QStringLiteral("收件人：马 云\n手机：13800138000\n地址：浙江省杭州市余杭区文一西路969号")
            << QStringList{"name=马云"};
        QTest::newRow("name with 先生 in brackets")
            << QStringLiteral("赵六（先生） 13612345678 广东省佛山市顺德区大良街道1号")
            << QStringList{"name=赵六"};
        QTest::newRow("office ending")
            << QStringLiteral("北京市海淀区中关村大街1号 北京大学办事处 钱七 13612345678")
            << QStringList{"company=北京大学办事处", "name=钱七"};
        QTest::newRow("group ending")
            << QStringLiteral("上海市黄浦区南京东路1号 上海新世界集团 孙悟空 13612345678")
            << QStringList{"company=上海新世界集团", "name=孙悟空"};
        QTest::newRow("city hospital")
            << QStringLiteral("江苏省苏州市姑苏区观前街1号 苏州市立医院 猪八戒 13612345678")
            << QStringList{"company=苏州市立医院"};
        QTest::newRow("school, name last")
            << QStringLiteral("湖南省长沙市开福区湘春路1号 长沙市第一中学 13612345678 唐僧")
            << QStringList{"company=长沙市第一中学", "name=唐僧"};
        QTest::newRow("service centre")
            << QStringLiteral("四川省成都市金牛区蜀汉路1号 成都市社区服务中心 沙僧 13612345678")
            << QStringList{"company=成都市社区服务中心", "name=沙僧"};
        QTest::newRow("handing word glued before the name")
            << QStringLiteral("亲 帮忙寄到 上海市徐汇区漕溪北路88号圣爱大厦12楼 给刘德华 电话021-64271234 谢谢")
            << QStringList{"name=刘德华", "phone=021-64271234", "street=漕溪北路88号圣爱大厦12楼"};
        QTest::newRow("name glued after the house number")
            << QStringLiteral("深圳市南山区科技园路1号张三13800138000")
            << QStringList{"name=张三", "street=科技园路1号", "mobile=13800138000"};
        QTest::newRow("latin name after its key")
            << QStringLiteral("收件人: Amy Wang 13800138000 上海市浦东新区世纪大道100号")
            << QStringList{"name=Amy Wang", "street=世纪大道100号"};
        QTest::newRow("shop")
            << QStringLiteral("重庆市渝中区解放碑1号 小天鹅火锅店 白龙 13612345678")
            << QStringList{"company=小天鹅火锅店"};
    }
    // Unlike cases, one text here is checked against several fields, and every listed field must
    // match.
    void forms() {
        QFETCH(QString, text);
        QFETCH(QStringList, want);
        const OrderFields got = recognizeOrderText(text);
        for (const QString& w : want) {
            // The field name is the text before the first '='. Rebuilding "field=value" from the
            // reader's result makes a failing QCOMPARE show the field name next to both values.
            const QString field = w.section(u'=', 0, 0);
            QCOMPARE(field + u'=' + fieldOf(got, field), w);
        }
    }

    // "含省市": ticked puts in front what the address lacks, unticked takes it out.
    void regionInAddress_data() {
        // Each row gives an address, the three region levels (province, city, district), and the
        // expected results with "含省市" ticked and unticked.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QStringList>("region");
        QTest::addColumn<QString>("ticked");
        QTest::addColumn<QString>("unticked");
        const QStringList gd = {"广东", "深圳市", "南山区"};
        QTest::newRow("street only") << "科技园1号" << gd << "广东深圳市南山区科技园1号" << "科技园1号";
        // Ticked, the missing 广东 and 南山区 are put in front in level order, and the 深圳市 the address
        // already holds stays where it was. Unticked, all three levels are removed.
        QTest::newRow("holds the city") << "深圳市科技园1号" << gd << "广东南山区深圳市科技园1号" << "科技园1号";
        // An address that already holds every level, even with 省 added and blanks between them, is
        // left unchanged when ticked.
        QTest::newRow("holds all, with blanks") << "广东省 深圳市 南山区 科技园1号" << gd
                                                << "广东省 深圳市 南山区 科技园1号" << "科技园1号";
        // For a municipality only 北京市 is put in front, not the short province as well, giving
        // "北京市朝阳区建国路1号".
        QTest::newRow("municipality") << "建国路1号" << QStringList{"北京", "北京市", "朝阳区"}
                                      << "北京市朝阳区建国路1号" << "建国路1号";
        QTest::newRow("municipality written out") << "北京市朝阳区建国路1号" << QStringList{"北京", "北京市", "朝阳区"}
                                                  << "北京市朝阳区建国路1号" << "建国路1号";
        // With all three levels empty, nothing is added or removed either way.
        QTest::newRow("no region") << "建国路1号" << QStringList{"", "", ""} << "建国路1号" << "建国路1号";
    }
    // Both calls read the same address and region, so each row checks the ticked and unticked
    // forms together.
    void regionInAddress() {
        QFETCH(QString, address);
        QFETCH(QStringList, region);
        QTEST(batch::regionInAddress(address, region[0], region[1], region[2], true), "ticked");
        QTEST(batch::regionInAddress(address, region[0], region[1], region[2], false), "unticked");
    }

    // Bad input gives empty fields or a sensible reading, and never hangs.
    void badInput_data() {
        QTest::addColumn<QString>("text");
        QString big;
        while (big.size() < 100 * 1024) big += QStringLiteral("广东省深圳市南山区科技园路1号 张三 13800138000 ");
        QTest::newRow("100 kB") << big;
        QString digits;
        // Five thousand numbers cycling through 13800138000 … 13800138009. Among this many
        // candidates the reader must still settle on the first one.
        for (int i = 0; i < 5000; ++i) digits += QStringLiteral("1380013800%1 ").arg(i % 10);
        QTest::newRow("many phone-like numbers") << digits;
        // One character repeated 100 × 1024 times, with no blanks or digits to split on.
        QTest::newRow("long run of han") << QString(100 * 1024, QChar(0x5e7f));
        QTest::newRow("long run of digits") << QString(100 * 1024, u'1');
        // Twenty thousand 姓名 keys in a row, each with no value.
        QTest::newRow("long key chains") << QStringLiteral("姓名:").repeated(20000);
        QByteArray garbage(64 * 1024, '\0');
        // 7919 is odd and so coprime to 256, which makes every run of 256 bytes hold each byte
        // value exactly once, zero included. fromLatin1 turns each byte into one character.
        for (int i = 0; i < garbage.size(); ++i) garbage[i] = char((i * 7919) % 256);
        QTest::newRow("binary") << QString::fromLatin1(garbage);
        // Direction marks and emoji only: no field can be read from this.
        QTest::newRow("emoji and marks") << QStringLiteral("\u200f😀😀\u202e😀\u200e");
        // A null QString must be handled like any other input.
        QTest::newRow("empty") << QString();
    }
    // Every row is held to the time limit. Only the two rows checked by tag also have their result
    // inspected.
    void badInput() {
        QFETCH(QString, text);
        QElapsedTimer clock;
        clock.start();
        const OrderFields f = recognizeOrderText(text);
        // Each reading must finish in under a second. On failure the elapsed milliseconds are
        // printed.
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        if (QString(QTest::currentDataTag()) == QLatin1String("emoji and marks")) QVERIFY(f.isEmpty());
        if (QString(QTest::currentDataTag()) == QLatin1String("many phone-like numbers"))
            QCOMPARE(f.mobile, QStringLiteral("13800138000"));
    }

    // Twenty numbers, 13900001000 to 13900001019, follow the address.
    void twentyNumbers() {
        QString text = QStringLiteral("刘五 广东省深圳市南山区科技园1号 ");
        for (int i = 0; i < 20; ++i) text += QStringLiteral("1390000%1 ").arg(1000 + i);
        const OrderFields f = recognizeOrderText(text);
        // The first number becomes mobile, all twenty are kept in mobiles, and the name before the
        // address is still found.
        QCOMPARE(f.mobile, QStringLiteral("13900001000"));
        QCOMPARE(f.mobiles.size(), 20);
        QCOMPARE(f.name, QStringLiteral("刘五"));
    }
};

// QTEST_GUILESS_MAIN uses a core application only, since the reader tests create no widgets.
QTEST_GUILESS_MAIN(TestOrderText)
#include "tst_order_text.moc"
