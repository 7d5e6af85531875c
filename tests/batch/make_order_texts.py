#!/usr/bin/env python3
"""Writes data/order_texts.jsonl: 200 order texts of the five kinds clerks
paste, each with the fields it must give. Run once; the output is committed."""
import json, random

random.seed(20261215)

# province as written, province expected (its short name), city, district, street
PLACES = [
    ("广东省", "广东", "深圳市", "南山区", "科技园南区高新南四道18号创维半导体设计大厦西座1201"),
    ("广东省", "广东", "广州市", "天河区", "天河路385号太古汇一座3楼"),
    ("广东省", "广东", "东莞市", "长安镇", "长青南路128号"),
    ("北京市", "北京", "北京市", "朝阳区", "建国路88号SOHO现代城A座2005室"),
    ("北京", "北京", "北京市", "海淀区", "中关村大街27号中关村大厦8层"),
    ("上海市", "上海", "上海市", "浦东新区", "张江路665号3号楼502室"),
    ("天津", "天津", "天津市", "南开区", "鞍山西道192号"),
    ("重庆市", "重庆", "重庆市", "渝中区", "解放碑民权路28号英利国际金融中心"),
    ("河北省", "河北", "石家庄市", "长安区", "中山东路326号"),
    ("山西省", "山西", "太原市", "小店区", "长风街113号"),
    ("内蒙古自治区", "内蒙古", "锡林郭勒盟", "锡林浩特市", "额尔敦路16号"),
    ("内蒙古", "内蒙古", "呼和浩特市", "赛罕区", "大学西街235号"),
    ("辽宁省", "辽宁", "大连市", "中山区", "人民路23号"),
    ("吉林省", "吉林", "延边朝鲜族自治州", "延吉市", "光明街1088号"),
    ("黑龙江省", "黑龙江", "哈尔滨市", "南岗区", "西大直街92号"),
    ("江苏省", "江苏", "苏州市", "昆山市", "前进东路579号"),
    ("江苏", "江苏", "南京市", "鼓楼区", "汉口路22号南京大学"),
    ("浙江省", "浙江", "杭州市", "西湖区", "文三路478号华星时代广场A座"),
    ("浙江省", "浙江", "金华市", "义乌市", "稠城街道篁园路99号"),
    ("安徽省", "安徽", "合肥市", "蜀山区", "长江西路669号"),
    ("福建省", "福建", "厦门市", "思明区", "湖滨南路388号国贸大厦15楼"),
    ("江西省", "江西", "南昌市", "红谷滩区", "丰和中大道1099号"),
    ("山东省", "山东", "青岛市", "市南区", "香港中路76号"),
    ("山东", "山东", "济南市", "历下区", "泉城路180号"),
    ("河南省", "河南", "郑州市", "金水区", "花园路39号"),
    ("湖北省", "湖北", "宜昌市", "长阳土家族自治县", "龙舟坪镇清江大道56号"),
    ("湖北省", "湖北", "武汉市", "洪山区", "珞喻路1037号华中科技大学"),
    ("湖南省", "湖南", "岳阳市", "汨罗市", "归义镇建设路18号"),
    ("湖南省", "湖南", "湘西土家族苗族自治州", "吉首市", "人民北路12号"),
    ("广西壮族自治区", "广西", "南宁市", "青秀区", "民族大道136号"),
    ("广西", "广西", "桂林市", "阳朔县", "西街50号"),
    ("海南省", "海南", "海口市", "龙华区", "滨海大道103号"),
    ("四川省", "四川", "成都市", "武侯区", "人民南路四段12号"),
    ("四川省", "四川", "甘孜藏族自治州", "康定市", "炉城镇向阳街8号"),
    ("贵州省", "贵州", "黔东南苗族侗族自治州", "凯里市", "北京东路7号"),
    ("云南省", "云南", "西双版纳傣族自治州", "景洪市", "勐泐大道6号"),
    ("云南", "云南", "昆明市", "五华区", "东风西路11号"),
    ("西藏自治区", "西藏", "拉萨市", "城关区", "北京中路45号"),
    ("陕西省", "陕西", "西安市", "雁塔区", "小寨东路126号"),
    ("甘肃省", "甘肃", "临夏回族自治州", "临夏市", "团结路3号"),
    ("青海省", "青海", "海西蒙古族藏族自治州", "格尔木市", "昆仑路22号"),
    ("宁夏回族自治区", "宁夏", "银川市", "兴庆区", "解放西街2号"),
    ("新疆维吾尔自治区", "新疆", "伊犁哈萨克自治州", "伊宁市", "斯大林街15号"),
    ("新疆", "新疆", "乌鲁木齐市", "天山区", "解放北路118号"),
    ("香港特别行政区", "香港", "九龙", "油尖旺区", "弥敦道132号美丽华大厦8楼"),
    ("澳门特别行政区", "澳门", "澳门半岛", "花地玛堂区", "黑沙环新街52号"),
    ("台湾省", "台湾", "台北市", "", "信义路五段7号"),
    ("河北省", "河北", "承德市", "围场满族蒙古族自治县", "围场镇木兰路9号"),
    ("内蒙古自治区", "内蒙古", "兴安盟", "乌兰浩特市", "兴安北大路31号"),
    ("黑龙江省", "黑龙江", "大兴安岭地区", "漠河市", "西林吉镇中华路5号"),
]

NAMES = ["张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏", "黄晓明", "周杰", "吴桐", "徐丽华", "孙悦",
         "马超", "朱琳", "胡歌", "郭靖", "林晓燕", "何平", "高强", "罗敏", "欧阳娜娜", "司马光明", "诸葛亮亮",
         "禤国强", "揭晓东", "买买提·艾力", "阿依古丽·买买提", "迪丽热巴·迪力木拉提", "覃小妹", "佘诗敏",
         "冼少华", "麦家豪", "岑小宝", "练志伟", "上官婉儿", "蓝天", "冉冉", "谢霆", "温小柔", "卢一"]

COMPANIES = ["深圳市腾飞科技有限公司", "广州白云律师事务所", "杭州西湖区教育局", "南京大学出版社",
             "成都市武侯区人民医院", "厦门海韵贸易商行", "青岛市市南区人民法院", "昆明滇池经销部",
             "义乌市小商品城营业部", "武汉光谷创新工作室"]

def mobile():
    return random.choice(["13", "15", "18", "17", "19", "14"]) + "".join(random.choice("0123456789") for _ in range(9))

def landline():
    area = random.choice(["010", "020", "021", "0755", "0571", "027", "028", "0592", "0532", "0991"])
    n = random.choice("2345678") + "".join(random.choice("0123456789") for _ in range(7 if len(area) == 3 else random.choice([6, 7])))
    return area, n

def postcode():
    return random.choice("12345678") + "".join(random.choice("0123456789") for _ in range(5))

def place_text(p, sep=" ", drop_province=False, short=False):
    prov_w, prov, city, dist, street = p
    parts = []
    if not drop_province:
        parts.append(prov_w)
    parts += [city, dist, street] if dist else [city, street]
    return sep.join(x for x in parts if x)

def expected(name, mob, phone, p, pc, company="", country="", street_override=None):
    prov_w, prov, city, dist, street = p
    if city in ("东莞市", "中山市"):  # no districts: the town is part of the street
        dist, street = "", dist + street
    return {"name": name, "mobile": mob, "phone": phone, "province": prov, "city": city, "district": dist,
            "street": street_override or street, "postcode": pc, "company": company, "country": country}

rows = []
def add(kind, text, exp):
    rows.append({"id": f"{kind}{sum(1 for r in rows if r['id'][0] == kind) + 1:02d}", "kind": kind, "text": text, "fields": exp})

# (a) one line "收货地址:" name, mobile, landline, address with blanks, postcode
for i in range(40):
    p = PLACES[i % len(PLACES)]
    name = NAMES[i % len(NAMES)]
    mob, (area, n), pc = mobile(), landline(), postcode()
    sep = random.choice(["，", ","])
    with_phone = i % 3 != 0
    phone_text = f"{area}-{n}" if i % 2 else f"({area}){n}"
    parts = [name, mob] + ([phone_text] if with_phone else []) + [place_text(p, " "), pc]
    text = "收货地址:" + sep.join(parts) if i % 4 else "收货地址：" + (sep + " ").join(parts)
    add("a", text, expected(name, mob, f"{area}-{n}" if with_phone else "", p, pc))

# (b) multi-line key:value blocks
name_keys = ["姓名", "收货人", "联系人", "收件人"]
mob_keys = ["手机", "手机号码", "电话", "联系电话"]
for i in range(40):
    p = PLACES[(i * 7 + 3) % len(PLACES)]
    name = NAMES[(i * 3 + 5) % len(NAMES)]
    mob, (area, n), pc = mobile(), landline(), postcode()
    colon = random.choice([":", "：", ": ", "： "])
    lines = [f"{name_keys[i % 4]}{colon}{name}", f"{mob_keys[i % 4]}{colon}{mob}"]
    phone = ""
    if i % 3 == 0:
        phone = f"{area}-{n}"
        lines.append(f"{random.choice(['固话', '座机'])}{colon}{area}-{n}")
    company = ""
    if i % 5 == 1:
        company = COMPANIES[i % len(COMPANIES)]
        lines.append(f"{random.choice(['公司', '单位'])}{colon}{company}")
    if i % 2:
        lines.append(f"{random.choice(['地址', '收货地址', '详细地址'])}{colon}{place_text(p, random.choice(['', ' ']))}")
    else:
        prov_w, prov_e, city, dist, street = p
        lines.append(f"所在地区{colon}{' '.join(x for x in [prov_w, city, dist] if x)}")
        lines.append(f"详细地址{colon}{street}")
    country = ""
    if i % 10 == 4:
        country = "中国"
        lines.insert(2, f"国家{colon}中国")
    if i % 4 != 3:
        lines.append(f"邮编{colon}{pc}")
    else:
        pc = ""
    random.shuffle(lines) if i % 6 == 5 else None
    add("b", "\n".join(lines), expected(name, mob, phone, p, pc, company, country))

# (c) one line: name, address, (postcode), mobile, landline separated by blanks
for i in range(40):
    p = PLACES[(i * 11 + 1) % len(PLACES)]
    name = NAMES[(i * 7 + 2) % len(NAMES)]
    mob, (area, n), pc = mobile(), landline(), postcode()
    bracket = "(%s)" % pc if i % 2 else "（%s）" % pc
    with_phone = i % 2 == 0
    text = f"{name} {place_text(p, '')} {bracket} {mob}" + (f" {area}-{n}" if with_phone else "")
    add("c", text, expected(name, mob, f"{area}-{n}" if with_phone else "", p, pc))

# (d) chat style
for i in range(40):
    p = PLACES[(i * 13 + 6) % len(PLACES)]
    name = NAMES[(i * 11 + 7) % len(NAMES)]
    mob = mobile()
    prov_w, prov, city, dist, street = p
    short = {"广东省": "广东", "浙江省": "浙江", "江苏省": "江苏", "湖南省": "湖南", "湖北省": "湖北", "四川省": "四川",
             "山东省": "山东", "河南省": "河南", "福建省": "福建"}.get(prov_w)
    style = i % 8
    if style == 0 and short:
        addr = f"{short}{city}{dist}{street}"
    elif style == 1 and prov_w not in ("北京市", "上海市", "天津市", "重庆市", "北京", "天津"):
        addr = f"{city}{dist}{street}"  # no province
    elif style == 2 and prov_w in ("北京市", "上海市", "天津市", "重庆市", "北京", "天津"):
        addr = f"{prov_w.rstrip('市')}{dist}{street}"
    else:
        addr = place_text(p, random.choice(["", " "]))
    mob_text = random.choice([mob, f"{mob[:3]} {mob[3:7]} {mob[7:]}", f"{mob[:3]}-{mob[3:7]}-{mob[7:]}",
                              f"+86 {mob}", f"0086{mob}", f"86-{mob}"])
    form = i % 5
    if form == 0:
        text = f"{name} {mob_text}\n{addr}"
    elif form == 1:
        text = f"{addr} {name} {mob_text}"
    elif form == 2:
        text = f"亲，发到{addr}，{name}收，电话{mob_text}，谢谢"
    elif form == 3:
        text = f"{addr}\n{name}\n{mob_text}"
    else:
        text = f"地址是{addr}，{name}，{mob_text}"
    add("d", text, expected(name, mob, "", p, ""))

# (e) noise around the receiver
for i in range(40):
    p = PLACES[(i * 17 + 9) % len(PLACES)]
    name = NAMES[(i * 13 + 1) % len(NAMES)]
    mob, (area, n), pc = mobile(), landline(), postcode()
    order = "".join(random.choice("0123456789") for _ in range(random.choice([16, 18, 19])))
    nick = random.choice(["tb_xiaoyu2019", "快乐的小猪", "sunny_琳", "淘气包8888", "云朵朵"])
    product = random.choice(["云南普洱茶饼357克 包邮", "新疆和田大枣特级 5斤装", "北京烤鸭礼盒 全聚德风味",
                             "四川麻辣牛肉干 成都特产", "东北黑龙江五常大米10kg"])
    style = i % 8
    phone = ""
    if style == 0:
        text = f"订单编号:{order}\n买家昵称:{nick}\n收货地址:{name}，{mob}，{place_text(p, ' ')}，{pc}"
    elif style == 1:
        text = f"{nick} 2024-03-18 14:22:05\n{name} {mob}\n{place_text(p, '')}\n{nick} 2024-03-18 14:22:31\n谢谢老板"
        pc = ""
    elif style == 2:
        text = f"宝贝:{product}\n收货人:{name}  旺旺在线\n手机:{mob}\n地址:{place_text(p, ' ')}[复制]\n邮编:{pc}"
    elif style == 3:
        text = f"姓名\u3000{name}\n电话\u3000+86{mob}\n地址\u3000{place_text(p, '')}\n订单号 {order}"
        text = text.replace("\u3000", "：\u3000")
        pc = ""
    elif style == 4:
        phone = f"{area}-{n}转{random.randint(100, 9999)}"
        text = f"联系人：{name}\n座机：{area}-{n}转{phone.split('转')[1]}\n手机：{mob}\n地址：{place_text(p, ' ')}\n邮编：{pc}"
    elif style == 5:
        text = f"\u200f{name}\u200e，{mob}，{place_text(p, ' ')} 😊，{pc}"
    elif style == 6:
        text = f"[{nick}] 10:21:33\n商品：{product}\n收件人：{name}\n联系电话：{mob[:3]} {mob[3:7]} {mob[7:]}\n收货地址：{place_text(p, '')}\n交易号：{order}"
        pc = ""
    else:
        text = f"买家留言:周末送货\n{name}，0086-{mob}，{place_text(p, ' ')}，{pc}，订单{order}"
    exp = expected(name, mob, phone, p, pc)
    add("e", text, exp)

with open(__file__.rsplit("/", 1)[0] + "/data/order_texts.jsonl", "w") as f:
    for r in rows:
        f.write(json.dumps(r, ensure_ascii=False) + "\n")
print(len(rows))
