#!/usr/bin/env python3
"""Order texts with their expected fields, varied in every dimension a shop
page or a chat varies: key words and their separators, the order of the
fields, bracket styles, page and chat noise, company, name, number and
division forms. Places come from the shipped division lists.

    make_varied_order_texts.py --seed N --count M OUT.jsonl

Different seeds give independent sets: tune on one, score another that is
never looked at (score_order_texts.py --quiet prints its figures only).

Expected fields, as the recogniser must give them:
  name      the receiver's name as written, without blanks inside, without a
            nickname or title in brackets after it, without a 收 mark;
  mobile    the 11 digits (no 86 prefix); an extension stays as written
            ("17012345678转1234", "18812345678-5678");
  phone     a landline as area code "-" number, its extension as written;
            a number of Hong Kong, Macau or Taiwan with its country code;
  province  short (广东, 内蒙古, 新疆, 北京, 香港); city and district in full
            (a city without districts has none: its towns are street);
  street    what follows the district (or the city), as written, brackets
            and all; blanks between region levels and the street are no part
            of it, nor page noise such as [复制];
  postcode  six digits; company as written; country as written after 国家.
"""
import argparse
import json
import os
import random

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "..", "..", "data")

FIELDS = ["name", "mobile", "phone", "province", "city", "district", "street", "postcode", "company", "country"]

# ---------------------------------------------------------------- divisions

SHOWN = {
    "广西壮族自治区": "广西", "宁夏回族自治区": "宁夏", "西藏自治区": "西藏", "新疆维吾尔自治区": "新疆",
    "内蒙古自治区": "内蒙古", "香港特别行政区": "香港", "澳门特别行政区": "澳门",
}
PROVINCE_SHORT_ALT = {"内蒙古自治区": ["内蒙古", "内蒙"], "新疆维吾尔自治区": ["新疆", "新疆维吾尔族自治区"],
                      "广西壮族自治区": ["广西"], "宁夏回族自治区": ["宁夏"], "西藏自治区": ["西藏"]}
MUNICIPALITIES = {"北京市", "天津市", "上海市", "重庆市"}
# Orders come from where people live: weights of provinces.
WEIGHT = {"广东省": 12, "浙江省": 8, "江苏省": 8, "山东省": 6, "河南省": 5, "四川省": 5, "湖北省": 4, "湖南省": 4,
          "福建省": 4, "河北省": 4, "安徽省": 3, "北京市": 5, "上海市": 5, "天津市": 2, "重庆市": 3,
          "香港特别行政区": 1, "澳门特别行政区": 0.5, "台湾省": 0.5}


def shown(p):
    return SHOWN.get(p, p[:-1] if p.endswith(("省", "市")) else p)


def load_divisions():
    cities = {}  # (province, city) -> [counties]
    with open(os.path.join(DATA, "counties.tsv"), encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            p, c, d = line.rstrip("\n").split("\t")[:3]
            if "（" in d or "群岛" in d or "海域" in d:
                continue
            cities.setdefault((p, c), []).append(d)
    return cities


CITIES = load_divisions()
PROVINCES = sorted({p for p, _ in CITIES})


def city_short(c):
    if c.endswith("自治州"):
        for people in ("朝鲜族", "土家族", "苗族", "布依族", "侗族", "傣族", "景颇族", "白族", "哈尼族", "彝族", "壮族",
                       "藏族", "羌族", "傈僳族", "回族", "蒙古", "哈萨克", "柯尔克孜"):
            i = c.find(people)
            if i >= 2:
                return c[:i]
        return None
    for s in ("地区", "市", "盟"):
        if c.endswith(s) and len(c) - len(s) >= 2:
            return c[: -len(s)]
    return None


def pick_place(r):
    p = r.choices(PROVINCES, [WEIGHT.get(x, 1.5) for x in PROVINCES])[0]
    cs = [c for (q, c) in CITIES if q == p]
    c = r.choice(cs)
    ds = CITIES[(p, c)]
    d = r.choice(ds)
    no_districts = d == c  # counties under the province, cities without districts
    return p, c, ("" if no_districts else d)


def region_text(r, p, c, d):
    """The region as written and the district written (maybe empty)."""
    sep = r.choices(["", " ", "/", "-"], [55, 35, 5, 5])[0]
    parts = []
    muni = p in MUNICIPALITIES
    hk = p in ("香港特别行政区", "澳门特别行政区")
    u = r.random()
    if muni:
        forms = [[p, d], [p, p, d], [p[:-1], d], [p[:-1], p, d], [p, "市辖区", d], [p, p, "市辖区", d]]
        parts = r.choices(forms, [40, 20, 15, 10, 4, 4])[0]
        if not d:
            parts = [x for x in parts if x and x != "市辖区"]
        if parts == [""]:
            parts = [p]
    elif hk:
        forms = [[p, c, d], [shown(p), c, d], [shown(p), d], [p, d]]
        parts = r.choice(forms)
    else:
        pw = r.choices(["full", "short", "none"], [65, 20, 15])[0]
        if pw == "full":
            parts.append(p)
        elif pw == "short":
            parts.append(r.choice(PROVINCE_SHORT_ALT.get(p, [shown(p)])))
        # Exports write the level the lists have for counties the province runs.
        if pw == "full" and not d and c not in ("东莞市", "中山市", "儋州市", "嘉峪关市") and r.random() < 0.25:
            parts.append("自治区直辖县级行政区划" if p.endswith("自治区") else "省直辖县级行政区划")
        cs = city_short(c)
        parts.append(cs if cs and pw != "none" and d and r.random() < 0.12 else c)
        if d:
            parts.append(d)
    parts = [x for x in parts if x]
    return sep.join(parts), sep


# ---------------------------------------------------------------- streets

ROAD1 = list("人民解放建设中山和平新华文化幸福长江黄河朝阳光明胜利东风友谊青年迎宾滨江环城科技学府工业兴业金融创业"
             "天山昆仑泰山华山嵩山珠江湘江汉江淮河松花岭南江北城南城北龙华凤凰翠竹桂花梧桐银杏枫林松柏")
ROAD_WORDS = ["人民", "解放", "建设", "中山", "和平", "新华", "文化", "幸福", "长江", "黄河", "朝阳", "光明", "胜利",
              "东风", "友谊", "青年", "迎宾", "滨江", "环城", "科技", "学府", "工业", "兴业", "金融", "创业", "天山",
              "昆仑", "泰山", "珠江", "湘江", "淮河", "岭南", "龙华", "凤凰", "翠竹", "桂花", "梧桐", "银杏", "枫林",
              "北京", "上海", "南京", "广州", "延安", "井冈山", "五一", "八一", "前进", "红旗", "振兴", "复兴",
              "府前", "站前", "海滨", "望江", "临江", "锦绣", "德政", "康乐", "长安", "太平", "永安", "长春", "秀水"]
DIRS = ["", "", "", "东", "西", "南", "北", "中", "东一", "西二", "南三"]
ROAD_TYPES = ["路", "路", "路", "街", "大道", "大街", "巷", "道", "胡同", "弄", "里"]
ESTATE1 = ["阳光", "碧桂园", "万科", "金地", "绿地", "保利", "恒大", "华润", "龙湖", "锦绣", "翠苑", "丽景", "凤凰",
           "明珠", "时代", "国际", "世纪", "星河", "金色", "蓝湾", "紫荆", "香榭", "御景", "海棠", "怡和", "东方",
           "新城", "百合", "书香", "康桥", "滨河", "盛世", "幸福里", "如意", "嘉禾", "天鹅湖", "水岸"]
ESTATE2 = ["花园", "小区", "大厦", "广场", "公寓", "家园", "新村", "苑", "城", "中心", "名邸", "华府", "一区",
           "二期", "雅苑", "商务楼", "写字楼", "国际中心", "科技园"]
TOWN_SUFFIX = ["镇", "镇", "街道", "乡", "街道办事处"]
TOWN_WORDS = ["城关", "长安", "虎门", "小榄", "龙舟坪", "归义", "柳市", "金沙", "塘厦", "石碣", "新塘", "沙井", "黄埔",
              "粤海", "稠城", "西林吉", "下关", "拉卜楞", "城桥", "巴彦浩特", "龙岗", "松岗", "桥头", "北滘", "大良",
              "横沥", "清溪", "凤岗", "古镇", "三乡", "坦洲", "那大", "新华", "城厢", "永宁", "青山", "白沙", "马坝"]
NOTES = ["南门进", "北门进", "近地铁站", "3栋2单元", "菜鸟驿站", "丰巢柜", "西侧", "靠近超市", "A座", "门卫室",
         "2号门", "东门", "5栋302", "一楼商铺", "后门", "物业代收"]
BRACKETS = [("（", "）"), ("(", ")"), ("【", "】"), ("[", "]"), ("〔", "〕")]


def num(r, lo=1, hi=999):
    return str(r.randint(lo, hi))


def unit(r):
    f = r.randint(0, 9)
    if f == 0:
        return num(r, 1, 30) + "栋" + num(r, 1, 6) + "单元" + num(r, 101, 2805)
    if f == 1:
        return r.choice("ABCDE") + "座" + num(r, 101, 3208) + "室"
    if f == 2:
        return num(r, 1, 20) + "号楼" + num(r, 101, 2206)
    if f == 3:
        return num(r, 1, 40) + "幢" + num(r, 101, 1802) + "室"
    if f == 4:
        return num(r, 1, 30) + "-" + num(r, 1, 6) + "-" + num(r, 101, 2805)
    if f == 5:
        return num(r, 2, 40) + "楼"
    if f == 6:
        return num(r, 101, 3301) + "室"
    if f == 7:
        return num(r, 1, 9) + "期" + num(r, 1, 30) + "栋" + num(r, 101, 2805) + "房"
    if f == 8:
        return num(r, 1, 30) + "栋" + num(r, 101, 2805)
    return num(r, 1, 20) + "号" + num(r, 101, 1502)


def street(r, with_town):
    """A street as written in the text and as expected (the same here)."""
    parts = []
    town = ""
    if with_town:
        town = r.choice(TOWN_WORDS) + r.choice(TOWN_SUFFIX)
    kind = r.choices(["road", "estate", "village", "park", "school"], [55, 25, 10, 6, 4])[0]
    road = r.choice(ROAD_WORDS) + r.choice(DIRS) + r.choice(ROAD_TYPES)
    if kind == "village":
        s = r.choice(ROAD_WORDS) + "村" + r.choice(["", num(r, 1, 12) + "组", num(r, 1, 12) + "组" + num(r, 1, 88) + "号",
                                                     num(r, 1, 200) + "号"])
    elif kind == "park":
        s = r.choice(ROAD_WORDS) + r.choice(["工业园区", "产业园", "开发区", "科技园"]) + road + num(r) + "号" + \
            r.choice(["", num(r, 1, 12) + "号厂房", unit(r)])
    elif kind == "school":
        s = road + num(r) + "号" + r.choice(["", ""]) + r.choice(ROAD_WORDS) + r.choice(["大学", "学院", "中学"]) + \
            r.choice(["", num(r, 1, 30) + "号宿舍楼" + num(r, 101, 650), "东区" + num(r, 1, 20) + "栋"])
    else:
        s = road + num(r) + r.choice(["号", "号", "号", "号院", "弄" + num(r, 1, 40) + "号"])
        if kind == "estate" or r.random() < 0.35:
            s += r.choice(["", "", " "]) + r.choice(ESTATE1) + r.choice(ESTATE2) + r.choice(["", unit(r)])
        elif r.random() < 0.5:
            s += unit(r)
    if r.random() < 0.12:
        o, c = r.choice(BRACKETS)
        s += o + r.choice(NOTES) + c
    written = town + r.choice(["", "", "", " "]) + s if town else s
    expected = town + s if town else s
    return written, expected


# ---------------------------------------------------------------- people

SURNAMES = list("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈"
                "姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫"
                "孔向汤常温康施文牛樊葛邢安齐易乔伍庞颜倪庄聂章鲁岳翟殷詹申欧耿关兰焦俞左柳甘祝包宁尚符舒阮柯纪梅"
                "童凌毕单季裴霍涂成苗谷盛曲翁冉骆蓝路游辛靳管柴蒙鲍华喻祁蒲房滕屈饶解牟艾尤阳时穆农司卓古吉缪简车"
                "项连芦麦褚娄窦戚岑景党宫费卜冷晏席卫米柏宗瞿桂全佟应臧闵苟邬边卞姬师和仇栾隋商刁沙荣巫寇桑郎甄丛"
                "仲虞敖巩明佘池查麻苑迟邝")
RARE = list("禤郗蒯隗缑冼訾亓仉逄滑钮厍麴逯郜晁鄢凃揭佴璩")
COMPOUND = ["欧阳", "司马", "上官", "诸葛", "东方", "皇甫", "慕容", "尉迟", "公孙", "令狐", "端木", "司徒", "夏侯",
            "轩辕", "长孙", "宇文", "西门", "南宫", "独孤", "呼延"]
GIVEN = list("伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰萍红鹏飞鑫宇浩然子轩梓涵一诺欣怡思雨晨曦佳琪"
             "俊杰文博雅婷嘉欣志强建国海燕春梅秋菊冬雪晓东晓红国庆国华玉梅丽娟宏伟振华立新永刚家豪泽宇若曦"
             "诗涵梦琪雨涵紫萱可馨心怡天佑浩宇思远逸凡子墨昊天宸瑞锦程慧敏淑芬美玲志明德华")
MINORITY = ["次仁", "央金卓玛", "扎西顿珠", "尼玛", "格桑梅朵", "巴特尔", "其其格", "阿依古丽", "买买提",
            "热依拉", "达瓦", "卓玛", "多吉", "拉姆"]
DOTTED = ["迪丽热巴·迪力木拉提", "尼格买提·热合曼", "阿不都·热西提", "古丽娜扎·艾力", "买买提·吐尔逊",
          "帕尔哈提·艾则孜", "努尔·艾力"]
NICKNAMES = ["喵了个咪", "小胖", "阿狸", "Lucky", "宝宝", "大宝贝", "小可爱", "木木", "土豆", "小太阳", "老王",
             "七七", "团子", "Coco"]
TITLES = ["先生", "女士", "小姐", "收"]
ACCOUNTS = ["追风少年", "快乐的小猪", "tb1234567", "淘气包8888", "jd_4k9x2m", "小鱼儿爱吃鱼", "云淡风轻", "hello_kitty",
            "糖糖小铺", "开心果2019", "阳光男孩", "爱吃草莓的猫", "一只小熊", "星辰大海"]


def person(r):
    """(name as written, expected name)."""
    u = r.random()
    if u < 0.04:
        n = r.choice(DOTTED)
        return n, n
    if u < 0.08:
        n = r.choice(MINORITY)
        return n, n
    sur = r.choice(COMPOUND) if u < 0.13 else (r.choice(RARE) if u < 0.18 else r.choice(SURNAMES))
    k = r.choices([1, 2], [35, 65])[0]
    given = "".join(r.choice(GIVEN) for _ in range(k))
    if r.random() < 0.05:
        n = sur + r.choice(["先生", "女士", "小姐"])
        return n, n
    n = sur + given
    w = r.random()
    if w < 0.04 and len(n) <= 3:
        return sur + " " + given, n
    if w < 0.09:
        o, c = r.choice([("（", "）"), ("(", ")")])
        return n + o + r.choice(NICKNAMES + ["先生", "女士", "小姐"]) + c, n
    return n, n


def mobile(r):
    """(written, expected)."""
    d = r.choice(["13", "15", "18", "17", "19", "16", "14"]) + "".join(str(r.randint(0, 9)) for _ in range(9))
    if d[1] in "34" and r.random() < 0.5:
        d = "1" + r.choice("3589") + d[2:]
    f = r.choices(["plain", "groups", "hyphens", "cc", "ext"], [70, 8, 6, 8, 8])[0]
    if f == "plain":
        return d, d
    if f == "groups":
        return d[:3] + " " + d[3:7] + " " + d[7:], d
    if f == "hyphens":
        return d[:3] + "-" + d[3:7] + "-" + d[7:], d
    if f == "cc":
        return r.choice(["+86 ", "+86", "86-", "+86-", "0086 "]) + d, d
    ext = str(r.randint(1000, 9999))
    sep = r.choice(["转", "-", "转"])
    return d + sep + ext, d + sep + ext


AREA_CODES = ["010", "020", "021", "022", "023", "024", "025", "027", "028", "029", "0755", "0571", "0532", "0592",
              "0731", "0871", "0991", "0898", "0351", "0431", "0451", "0551", "0791", "0771", "0851", "0931", "0971",
              "0951", "0311", "0371", "0531", "0574", "0757", "0769", "0760", "0377", "0917", "0816"]


def landline(r):
    a = r.choice(AREA_CODES)
    n = str(r.randint(2, 8)) + "".join(str(r.randint(0, 9)) for _ in range(7 if len(a) == 3 or r.random() < 0.8 else 6))
    expected = a + "-" + n
    f = r.choices(["hyphen", "spaced", "brackets", "fwbrackets", "blank", "groups", "ext", "foreign"],
                  [45, 6, 10, 5, 8, 6, 12, 8])[0]
    if f == "hyphen":
        w = a + "-" + n
    elif f == "spaced":
        w = a + " - " + n[:4] + " " + n[4:]
    elif f == "brackets":
        w = "(" + a + ")" + (n[:4] + "-" + n[4:] if r.random() < 0.4 else n)
    elif f == "fwbrackets":
        w = "（" + a + "）" + n
    elif f == "blank":
        w = a + " " + n
    elif f == "groups":
        w = a + " " + n[:4] + " " + n[4:]
    elif f == "ext":
        ext = str(r.randint(1, 9999))
        sep = r.choice(["转", "转", "-", "转分机", "分机"])
        w = a + "-" + n + sep + ext
        expected = w
    else:
        cc, body = r.choice([("852", "6" + "".join(str(r.randint(0, 9)) for _ in range(7))),
                             ("853", "6" + "".join(str(r.randint(0, 9)) for _ in range(7))),
                             ("886", "9" + "".join(str(r.randint(0, 9)) for _ in range(8)))])
        plus = r.choice(["+", ""])
        if r.random() < 0.5:
            w = plus + cc + "-" + body
        else:
            w = plus + cc + " " + " ".join(body[i:i + 3] for i in range(0, len(body), 3)) if len(body) == 9 else \
                plus + cc + " " + body[:4] + " " + body[4:]
        expected = plus + cc + "-" + body
    return w, expected


def postcode(r):
    return str(r.randint(1, 8)) + "".join(str(r.randint(0, 9)) for _ in range(5))


def postcode_written(r, pc, sep_before):
    f = r.choices(["bare", "brackets", "fw", "key", "keyblank", "long"], [40, 20, 10, 15, 8, 7])[0]
    if f == "bare":
        return pc
    if f == "brackets":
        return "(" + pc + ")"
    if f == "fw":
        return "（" + pc + "）"
    if f == "key":
        return r.choice(["邮编:", "邮编：", "邮编: "]) + pc
    if f == "keyblank":
        return "邮编 " + pc
    return "邮政编码" + r.choice(["", ":", "："]) + pc


COMPANY_WORDS = ["海纳", "中澜", "锦程", "华信", "恒通", "鑫源", "天成", "博雅", "兴隆", "宏达", "金鹏", "瑞丰", "盛世",
                 "众合", "远航", "启明", "新思路", "佳美", "德胜", "万象", "蓝天", "优品", "创艺", "汇通"]
TRADES = ["服饰", "物流", "科技", "贸易", "电子", "食品", "建材", "文化传媒", "网络科技", "商贸", "机械", "医疗器械",
          "家居", "印务", "餐饮管理", "教育咨询"]
FORMS = ["有限公司", "有限公司", "有限责任公司", "股份有限公司", "公司"]
OTHER_ORGS = ["第三中学", "实验小学", "人民医院", "中医院", "驻京办事处", "办事处", "服务中心", "物流中心", "集团",
              "旗舰店", "便利店", "工作室", "大学", "职业技术学院", "卫生院", "营业部", "分公司", "幼儿园", "研究所"]


def company(r, city):
    prefix = r.choices(["", city, city_short(city) or city], [50, 35, 15])[0]
    if r.random() < 0.7:
        return prefix + r.choice(COMPANY_WORDS) + r.choice(TRADES) + r.choice(FORMS)
    return prefix + r.choice(COMPANY_WORDS + ["", ""]) + r.choice(OTHER_ORGS)


# ---------------------------------------------------------------- layouts

NAME_KEYS = ["收货人", "收件人", "姓名", "联系人", "收件人姓名", "收货人姓名", "名字", "收件姓名"]
MOBILE_KEYS = ["手机", "手机号", "手机号码", "联系电话", "电话", "联系方式", "电话号码", "Tel", "TEL"]
PHONE_KEYS = ["座机", "固话", "固定电话", "电话"]
ADDRESS_KEYS = ["地址", "收货地址", "详细地址", "收件地址", "地址信息"]
AREA_KEYS = ["所在地区", "地区", "省市区", "所在地"]
COMPANY_KEYS = ["公司", "单位", "公司名称", "单位名称", "工作单位"]
REMARKS = ["易碎轻放", "周末送货", "工作日送货", "放门卫", "不要放快递柜", "尽快发货", "送到前打电话", "加急"]


def colon(r):
    return r.choices([":", "：", ": ", "： ", " ", "：  "], [35, 35, 8, 8, 10, 4])[0]


def fieldsep(r):
    return r.choices(["，", ",", " ", "  ", "，", "；", "、", " , "], [30, 20, 25, 5, 5, 5, 5, 5])[0]


def noise_line(r):
    return r.choice([
        "订单编号" + colon(r) + str(r.randint(10 ** 15, 10 ** 18)),
        "订单号" + colon(r) + str(r.randint(10 ** 15, 10 ** 18)),
        "买家昵称" + colon(r) + r.choice(ACCOUNTS),
        "付款时间" + colon(r) + "2024-%02d-%02d %02d:%02d:%02d" % (r.randint(1, 12), r.randint(1, 28), r.randint(0, 23),
                                                              r.randint(0, 59), r.randint(0, 59)),
        "成交时间：2024/%d/%d %02d:%02d" % (r.randint(1, 12), r.randint(1, 28), r.randint(0, 23), r.randint(0, 59)),
        "宝贝名称" + colon(r) + r.choice(["纯棉T恤男款 白色 XL", "广东凉茶 24罐装", "北京烤鸭礼盒", "手机壳 苹果15"]),
        "实付款" + colon(r) + "¥%d.%02d" % (r.randint(9, 999), r.randint(0, 99)),
        "数量" + colon(r) + str(r.randint(1, 9)),
        "运单号" + colon(r) + "SF" + str(r.randint(10 ** 11, 10 ** 12)),
    ])


def make(r, idx):
    p, c, d = pick_place(r)
    town_in_street = (not d) or r.random() < 0.15
    st_w, st_e = street(r, town_in_street)
    reg_w, reg_sep = region_text(r, p, c, d)
    nm_w, nm_e = person(r)
    has_mobile = r.random() < 0.93
    mo_w, mo_e = mobile(r) if has_mobile else ("", "")
    has_phone = r.random() < (0.25 if has_mobile else 1.0)
    ph_w, ph_e = landline(r) if has_phone else ("", "")
    has_pc = r.random() < 0.35
    pc = postcode(r) if has_pc else ""
    has_co = r.random() < 0.15
    co = company(r, c) if has_co else ""
    country = ""
    remark = r.choice(REMARKS) if r.random() < 0.1 else ""
    sep_region_street = reg_sep if reg_sep in (" ",) else r.choice(["", "", " "])
    address_w = reg_w + sep_region_street + st_w
    want = {"name": nm_e, "mobile": mo_e, "phone": ph_e, "province": shown(p), "city": c, "district": d,
            "street": st_e, "postcode": pc, "company": co, "country": ""}
    kind = r.choices(["taobao", "keyed", "loose", "chat", "page", "parties", "tabbed"], [18, 22, 18, 16, 12, 8, 6])[0]

    def numbers(order=None):
        items = []
        if mo_w:
            items.append(mo_w)
        if ph_w:
            items.append(ph_w)
        r.shuffle(items) if order is None else None
        return items

    if kind == "taobao":
        s = fieldsep(r)
        pieces = [nm_w] + numbers() + [address_w]
        if pc:
            pieces.append(postcode_written(r, pc, s) if r.random() < 0.4 else pc)
        if co and r.random() < 0.5:
            pieces.insert(1, co)
        elif co:
            co = ""
            want["company"] = ""
        head = r.choice(["收货地址", "收货信息", "收件信息", ""])
        text = (head + colon(r) if head else "") + s.join(pieces)
    elif kind == "keyed":
        lines = []
        split_area = r.random() < 0.4
        lines.append((r.choice(NAME_KEYS), nm_w))
        if mo_w:
            lines.append((r.choice(MOBILE_KEYS), mo_w))
        if ph_w:
            lines.append((r.choice(PHONE_KEYS) if mo_w else r.choice(PHONE_KEYS + MOBILE_KEYS[:5]), ph_w))
        if split_area:
            if r.random() < 0.3 and p not in MUNICIPALITIES:
                lines.append(("省", p if r.random() < 0.7 else shown(p)))
                lines.append(("市", c))
                if d:
                    lines.append((r.choice(["区", "区县", "县区"]), d))
            else:
                lines.append((r.choice(AREA_KEYS), reg_w.replace(reg_sep, " ") if reg_sep else reg_w))
            lines.append((r.choice(["详细地址", "街道地址", "地址"]), st_w))
        else:
            lines.append((r.choice(ADDRESS_KEYS), address_w))
        if pc:
            lines.append((r.choice(["邮编", "邮政编码"]), pc))
        if co:
            lines.append((r.choice(COMPANY_KEYS), co))
        if r.random() < 0.1:
            country = r.choice(["中国", "中华人民共和国"])
            want["country"] = country
            lines.append(("国家", country))
        if remark:
            lines.append((r.choice(["备注", "留言", "买家留言"]), remark))
        head = lines[:1]
        rest = lines[1:]
        if r.random() < 0.4:
            r.shuffle(rest)
            lines = head + rest
        if r.random() < 0.2:
            r.shuffle(lines)
        joiner = "\n" if r.random() < 0.85 else r.choice(["  ", "，", " "])
        text = joiner.join(k + colon(r) + v for k, v in lines)
    elif kind == "loose":
        items = [nm_w, address_w] + numbers()
        if pc:
            items.insert(2, postcode_written(r, pc, " "))
        if co:
            # A company without a key after the address, or glued before the name.
            if r.random() < 0.5:
                items.insert(2, co)
            else:
                items[0] = co + nm_w
        order = r.random()
        if order < 0.3:
            r.shuffle(items)
        elif order < 0.5:
            items = items[1:] + items[:1]
        s = r.choice([" ", " ", "  ", "，", "\n", ","])
        text = s.join(items)
    elif kind == "chat":
        pre = r.choice(["麻烦发到", "寄到", "地址：", "亲，地址是", "老板发货到", "帮我寄到", "发", "我的地址", "", "",
                        "在吗 发货地址改一下\n", "好的 "])
        post = r.choice(["", "", "谢谢", "谢谢老板", "尽快发货哦", "周末不在家", "~", "。"])
        nm_part = r.choice([nm_w, nm_w + "收", "收件人" + nm_w, "收件人：" + nm_w, "给 " + nm_w, nm_w])
        if nm_part.endswith("收") and "（" in nm_w or "(" in nm_w:
            nm_part = nm_w
        nums = numbers()
        nums_w = " ".join(r.choice(["", "电话", "手机", "电话 ", "手机:"]) + x for x in nums)
        order = r.random()
        if order < 0.4:
            body = address_w + " " + nm_part + " " + nums_w
        elif order < 0.7:
            body = nm_part + " " + nums_w + " " + address_w
        else:
            body = nm_part + r.choice([" ", "\n"]) + nums_w + r.choice([" ", "\n"]) + address_w
        if pc:
            body += " " + postcode_written(r, pc, " ")
        if co:
            body = address_w + " " + co + nm_part + " " + nums_w if r.random() < 0.5 else \
                body.replace(address_w, address_w + " " + co)
            if pc:
                body += " " + postcode_written(r, pc, " ")
        text = (pre + ("" if pre.endswith(("\n", " ")) or not pre else " ") + body + (" " + post if post else "")).strip()
        if r.random() < 0.3:
            who = r.choice(ACCOUNTS)
            stamp = "2024-%02d-%02d %02d:%02d:%02d" % (r.randint(1, 12), r.randint(1, 28), r.randint(0, 23),
                                                      r.randint(0, 59), r.randint(0, 59))
            text = who + " " + stamp + "\n" + text
            if r.random() < 0.5:
                text += "\n" + who + " " + stamp + "\n" + r.choice(["谢谢老板", "好的", "[微笑]", "麻烦快点"])
    elif kind == "page":
        lines = [noise_line(r) for _ in range(r.randint(1, 3))]
        if r.random() < 0.5:
            lines.insert(0, r.choice(["买家", "买家账号", "会员名", "旺旺"]) + colon(r) + r.choice(ACCOUNTS))
        body = r.choice(["收货地址", "收货信息", "收件信息"]) + colon(r) + \
            "，".join([nm_w] + numbers() + [address_w] + ([pc] if pc else []))
        if r.random() < 0.3:
            body += r.choice([" [复制]", "[复制]", " (复制)", " 复制"])
        lines.insert(r.randint(0, len(lines)), body)
        if co:
            co = ""
            want["company"] = ""
        if remark:
            lines.append("买家留言" + colon(r) + remark)
        text = "\n".join(lines)
    elif kind == "parties":
        # A chat with both parties: the receiver is wanted.
        q, cq, dq = pick_place(r)
        sw, _ = street(r, not dq)
        rw, _ = region_text(r, q, cq, dq)
        sn, _ = person(r)
        sm, _ = mobile(r)
        sender = r.choice(["寄件人", "发件人", "寄件方"]) + colon(r) + " ".join([sn, sm, rw + sw])
        recv = r.choice(["收件人", "收货人", "收件方"]) + colon(r) + " ".join([nm_w] + numbers() + [address_w])
        if pc:
            pc = ""
            want["postcode"] = ""
        if co:
            co = ""
            want["company"] = ""
        text = "\n".join([sender, recv] if r.random() < 0.6 else [recv, sender])
    else:  # tabbed: a row copied out of a spreadsheet
        cells = [nm_w] + ([mo_w] if mo_w else []) + ([ph_w] if ph_w else []) + [address_w] + ([pc] if pc else [])
        if co:
            cells.insert(1, co)
        text = "\t".join(cells)
    # Light noise of copying.
    if r.random() < 0.05:
        text = "\u200b" + text
    if r.random() < 0.04:
        text = text.replace(" ", "\u3000", 1)
    if r.random() < 0.04:
        text = text + r.choice(["😊", " 👍", "~~"])
    want["street"] = st_e
    return {"id": "v%05d" % idx, "kind": kind, "text": text, "fields": want}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--seed", type=int, required=True)
    ap.add_argument("--count", type=int, default=3000)
    ap.add_argument("out")
    a = ap.parse_args()
    r = random.Random(a.seed)
    with open(a.out, "w", encoding="utf-8") as f:
        for i in range(a.count):
            f.write(json.dumps(make(r, i), ensure_ascii=False) + "\n")


if __name__ == "__main__":
    main()
