/*
 * Provides the built-in form templates as a fixed list, each pairing its catalogue data with a
 * layout text in the FormLayout text format measured in tenths of a millimetre. There are two
 * receipts, three express waybills, an export invoice and a freight invoice. Each layout is kept
 * as a raw UTF-8 string literal and turned into a QString when the list is first built. Some
 * entries also carry option name/value pairs named with the "cfg" prefix, the same prefix
 * LayoutCache copies from DMTable into CheckConfig. A separate plain layout serves as the picture
 * when no template picture is set.
 */
#include "templates/shipped_forms.h"

#include "templates/catalog.h"

namespace templates {

namespace {

// 通用收据：带金额格和大写格，241 x 140 mm.
const char* const kReceiptBoxes = R"(
paper #FFFDF7
ink #B22222
font 10
text 805 30 800 90 收~~款~~收~~据 pt=20 b a=c
hl 905 125 600 pen=5
hl 905 138 600 pen=2
text 100 60 170 50 票据代码
field ZDFPDM 270 57 450 56
text 1700 60 120 50 NO. pt=12 b
field ZDPJBH 1820 55 480 60 f=13 b
text 100 165 180 56 开票日期
field ZDNIAN 280 165 110 56 a=c
text 390 165 50 56 年
field ZDYUE 440 165 70 56 a=c
text 510 165 50 56 月
field ZDRI 560 165 70 56 a=c
text 630 165 50 56 日
field SELDATE 700 165 360 56
text 1300 165 120 56 验证码
field ZDCODEAUTO 1420 165 885 56 f=9
cell 100 240 1300 80 付款单位（个人） ZDGKMC f=11
cell 1400 240 905 80 税号 ZDGKSHUIHAO
head 100 320 550 100 品~~~名
head 650 320 200 100 货号
head 850 320 200 100 规格
head 1050 320 130 100 单位
head 1180 320 170 100 数量
head 1350 320 240 100 单价
rect 1590 320 715 100
text 1590 320 715 50 金~~~~额 a=c
each 1..5 420 80 cell 100 @ 550 80 - ZDSFNR$
each 1..5 420 80 cell 650 @ 200 80 - ZDHUOHAO$ f=9
each 1..5 420 80 cell 850 @ 200 80 - ZDGUIGE$ f=9
each 1..5 420 80 cell 1050 @ 130 80 - ZDDW$ a=c
each 1..5 420 80 cell 1180 @ 170 80 - ZDSL$ a=r
each 1..5 420 80 cell 1350 @ 240 80 - ZDDJ$ a=r
fig 1 1590 420 65 80 units f=11
each 2..5 500 80 fig $ 1590 @ 65 80 f=11
cell 100 820 1490 80 合~~~~~~~~计 -
fig 6 1590 820 65 80 f=11 b
cell 100 900 2205 90 金额大写 -
dx 380 912 60 50 66 f=11
text 1610 900 80 90 小写
field ZDHJJE 1700 917 590 56 f=11 b
cell 100 990 2205 80 备注 ZDREMARK
text 100 1090 330 70 收款单位（盖章）
field ZDINCOMP 430 1097 700 56
text 1150 1090 150 70 开票人
field KPREN 1300 1097 300 56
text 1650 1090 150 70 收款人
field SKREN 1800 1097 300 56
text 100 1180 200 60 收款方式
check 0 300 1190 现金
check 1 500 1190 转账
check 2 700 1190 支票
check 3 900 1190 电子支付
text 100 1290 2205 50 第二联：收据联（交付款人） pt=8 a=c
)";

// 简易收据：左边存根，表格线和表头随数据打印，241 x 140 mm.
const char* const kReceiptPlain = R"(
paper #FFFFFF
ink #1F3A93
font 10
rect 60 100 440 1240
text 60 120 440 70 存~~根 pt=14 b a=c
text 80 230 400 45 客户 pt=8
field CGGKMC 80 280 400 56 f=9
hl 80 340 400 pen=2
text 80 380 400 45 金额 pt=8
field CGHJJE 80 430 400 56 b
hl 80 490 400 pen=2
text 80 530 400 45 日期 pt=8
field CGNIANYUERI 80 580 400 56 f=9
hl 80 640 400 pen=2
text 80 680 400 45 收款人 pt=8
field CGSKREN 80 730 400 56 f=9
hl 80 790 400 pen=2
text 80 830 400 45 摘要 pt=8
field CGDEF1 80 880 400 56 f=9
hl 80 940 400 pen=2
vl 530 100 1240 pen=2
text 1055 50 800 90 收~~款~~收~~据 pt=20 b a=c
text 1880 90 120 56 NO. pt=12 b
field ZDPJBH 2000 90 350 56 f=12 b
text 560 185 160 60 日期：
field ZDNIANYUERI 720 187 450 56
field SELDATE 1200 187 380 56
text 560 260 240 60 付款单位：
field ZDGKMC 800 262 1000 56 f=11
hl 800 322 1000 pen=2
line ZDLINE1 560 340 1790 0
line ZDLINE2 560 420 1790 0
line ZDLINE3 560 795 1790 0
line ZDLINE4 560 875 1790 0
line ZDLINE5 560 955 1790 0
line ZDLINE6 560 340 0 615
line ZDLINE7 2350 340 0 615
line ZDLINE8 1100 340 0 455
line ZDLINE9 1580 340 0 455
line ZDLINE10 1850 340 0 535
field LBGOODNAME 560 352 540 56 a=c b init=品名
field LBGUIGE 1100 352 200 56 a=c b init=规格
field LBUNIT 1300 352 120 56 a=c b init=单位
field LBAMOUNT 1420 352 160 56 a=c b init=数量
field LBPRICE 1580 352 270 56 a=c b init=单价
field LBJE 1850 352 500 56 a=c b init=金额
each 1..5 430 73 field ZDSFNR$ 575 @ 515 56
each 1..5 430 73 field ZDGUIGE$ 1110 @ 185 56 f=9
each 1..5 430 73 field ZDDW$ 1305 @ 110 56 a=c
each 1..5 430 73 field ZDSL$ 1425 @ 150 56 a=r
each 1..5 430 73 field ZDDJ$ 1590 @ 250 56 a=r
each 1..5 430 73 field ZDJE$ 1860 @ 480 56 a=r
text 575 795 600 80 合计（小写）
field ZDHJJE 1860 807 480 56 a=r b
text 575 875 300 80 金额大写
field ZDJEDX 880 887 1450 56 f=11
text 560 980 140 60 备注：
field ZDREMARK 700 982 1650 56
text 560 1070 300 60 收款单位（盖章）：
field ZDINCOMP 860 1072 700 56
text 1600 1070 130 60 开票人：
field KPREN 1730 1072 250 56
text 1990 1070 130 60 收款人：
field SKREN 2120 1072 230 56
text 560 1160 200 60 付款方式：
check 0 760 1170 现金
check 1 960 1170 转账
check 2 1160 1170 其他
text 560 1260 1790 50 本收据加盖收款单位印章后有效 pt=8 a=c
)";

// 飞鸿速运标准单：寄件人在左，收件人在右，230 x 127 mm.
const char* const kExpressStandard = R"(
paper #FFFFFF
ink #C8102E
font 11
capfont 8
text 60 30 700 80 飞鸿速运 pt=20 b
text 60 110 700 40 FEIHONG~EXPRESS pt=8
text 780 35 400 40 月结账号 pt=8
field ZDUSERCODE 780 80 420 56 f=10
text 1250 35 300 40 运单号码 pt=8
field ZDPJBH 1250 75 950 65 f=14 b
field SELDATE 1800 20 400 50
rect 50 160 2200 1070 pen=6
vl 1150 160 700 pen=5
cell 50 160 550 70 寄件人信息 -
cell 600 160 550 70 始发站 CBFROMSITE f=10
cell 50 230 550 90 姓名 ZDHKRLXR
cell 600 230 550 90 电话 ZDHKRDH f=10
cell 50 320 1100 90 单位名称 ZDHKR
cell 50 410 360 90 省 ZDHKRS f=10
cell 410 410 370 90 市/县 ZDHKRXS f=10
cell 780 410 370 90 区/镇 EDTFJRTOWN f=10
cell 50 500 1100 150 详细地址 ZDHKRDZ f=10 bf=9 bn=auto lh=40
cell 50 650 550 100 手机 HKRHANDSET f=10
cell 600 650 550 100 邮编 -
boxes ZDHKRYB 760 670 6 60 60 f=11
cell 50 750 550 110 寄件人签名 ZDSIGN
cell 600 750 550 110 客户编码 ZDJFKHBM f=10
cell 1150 160 550 70 收件人信息 -
cell 1700 160 550 70 目的站 CBDESTSITE f=10
cell 1150 230 550 90 姓名 ZDSKRLXR
cell 1700 230 550 90 电话 ZDSKRDH f=10
cell 1150 320 1100 90 单位名称 ZDSKR
cell 1150 410 360 90 省 ZDSKRS f=10
cell 1510 410 370 90 市/县 ZDSKRXS f=10
cell 1880 410 370 90 区/镇 EDTSJRTOWN f=10
cell 1150 500 1100 150 详细地址 ZDSKRDZ f=10 bf=9 bn=auto lh=40
cell 1150 650 550 100 手机 SKRHANDSET f=10
cell 1700 650 550 100 邮编 -
boxes ZDSKRYB 1860 670 6 60 60 f=11
cell 1150 750 550 110 收件人签名 -
cell 1700 750 550 110 客户编码 ZDSFKHBM f=10
cell 50 860 700 190 托寄物内容 ZDWPNR cap=top f=10 bf=9 bn=auto lh=40
cell 750 860 200 95 件数 EDTAMOUNT cap=top f=10
cell 950 860 200 95 重量(kg) EDTWEIGHT cap=top f=10
cell 1150 860 200 95 体积(m³) ZDTIJI cap=top f=10
cell 1350 860 225 95 运费 ZDYUNFEE cap=top f=10
cell 1575 860 225 95 保价金额 ZDBJJE cap=top f=10
cell 1800 860 225 95 保价费 ZDBJFEE cap=top f=10
cell 2025 860 225 95 包装费 ZDBAOZFEE cap=top f=10
cell 750 955 200 95 加急费 ZDJIAJIFEE cap=top f=10
cell 950 955 200 95 送货费 ZDSONGHFEE cap=top f=10
cell 1150 955 200 95 其他费 ZDQITAFEE cap=top f=10
cell 1350 955 225 95 代收金额 ZDDAISJE cap=top f=10
cell 1575 955 225 95 手续费 ZDSHOUXUFEE cap=top f=10
cell 1800 955 450 95 费用总计 EDTMONEY cap=top f=12 b
rect 50 1050 700 120
check 0 80 1090 文件
check 1 230 1090 物品
check 2 380 1090 保价
check 3 530 1090 代收货款
cell 750 1050 1500 120 代收货款（大写） -
boxes ZDJEDX1 1200 1105 7 80 55 cjk units=万,仟,佰,拾,元,角,分 f=11
text 60 1170 150 60 寄件日期
field ZDNIAN 215 1178 110 44 f=9 a=c
text 325 1170 40 60 年
field ZDYUE 370 1178 70 44 f=9 a=c
text 440 1170 40 60 月
field ZDRI 485 1178 70 44 f=9 a=c
text 555 1170 40 60 日
field ZDTIME 600 1178 70 44 f=9 a=c
text 670 1170 40 60 时
cell 1150 1170 1100 60 备注 ZDBZ f=9
)";

// 云路快递两联单：寄件人在上，收件人在下，费用在右栏，230 x 127 mm.
const char* const kExpressTwoPart = R"(
paper #FCFDFF
ink #1F4E9A
font 11
capfont 8
text 60 30 560 80 云路快递 pt=18 b
text 640 45 600 50 国内快递运单 pt=11
field SELDATE 1650 60 400 50
rect 50 140 2200 1090 pen=6
vl 1600 140 1090 pen=5
rect 50 140 70 420
text 50 140 70 420 寄|件|人 pt=11 b a=c
cell 120 140 480 90 寄件人 ZDHKRLXR
cell 600 140 500 90 电话 ZDHKRDH f=10
cell 1100 140 500 90 手机 HKRHANDSET f=10
cell 120 230 1480 90 单位名称 ZDHKR
cell 120 320 380 80 省份 ZDHKRS f=10
cell 500 320 380 80 城市 ZDHKRXS f=10
cell 880 320 320 80 区县 EDTFJRTOWN f=10
cell 1200 320 400 80 邮编 -
boxes ZDHKRYB 1285 332 6 50 56 f=10
cell 120 400 1480 160 详细地址 ZDHKRDZ f=10 bf=9 bn=auto lh=40
rect 50 560 70 420
text 50 560 70 420 收|件|人 pt=11 b a=c
cell 120 560 480 90 收件人 ZDSKRLXR
cell 600 560 500 90 电话 ZDSKRDH f=10
cell 1100 560 500 90 手机 SKRHANDSET f=10
cell 120 650 1480 90 单位名称 ZDSKR
cell 120 740 380 80 省份 ZDSKRS f=10
cell 500 740 380 80 城市 ZDSKRXS f=10
cell 880 740 320 80 区县 EDTSJRTOWN f=10
cell 1200 740 400 80 邮编 -
boxes ZDSKRYB 1285 752 6 50 56 f=10
cell 120 820 1480 160 详细地址 ZDSKRDZ f=10 bf=9 bn=auto lh=40
cell 50 980 780 130 物品内容 ZDWPNR cap=top f=10 bf=9 bn=auto lh=40
cell 830 980 250 130 件数 EDTAMOUNT cap=top f=10
cell 1080 980 260 130 重量(公斤) EDTWEIGHT cap=top f=10
cell 1340 980 260 130 体积 ZDTIJI cap=top f=10
rect 50 1110 780 120
check 0 80 1150 文件
check 1 220 1150 物品
check 2 360 1150 易碎品
check 3 540 1150 加急
cell 830 1110 770 120 备注 ZDBZ f=9 bf=8 bn=auto lh=36
cell 1600 140 650 110 运单号 ZDPJBH cap=top f=13 b
cell 1600 250 650 90 月结账号 ZDUSERCODE f=10
cell 1600 340 325 90 始发地 CBFROMSITE f=10
cell 1925 340 325 90 目的地 CBDESTSITE f=10
cell 1600 430 325 80 运费 ZDYUNFEE f=10
cell 1925 430 325 80 保价费 ZDBJFEE f=10
cell 1600 510 325 80 保价金额 ZDBJJE f=10
cell 1925 510 325 80 包装费 ZDBAOZFEE f=10
cell 1600 590 325 80 加急费 ZDJIAJIFEE f=10
cell 1925 590 325 80 送货费 ZDSONGHFEE f=10
cell 1600 670 325 80 代收金额 ZDDAISJE f=10
cell 1925 670 325 80 手续费 ZDSHOUXUFEE f=10
cell 1600 750 325 80 其他费 ZDQITAFEE f=10
cell 1925 750 325 80 客户编码 ZDJFKHBM f=9
cell 1600 830 650 90 费用合计 EDTMONEY f=12 b
cell 1600 920 650 80 代收款大写 ZDJEDX1 f=9
cell 1600 1000 650 120 寄件人签名 ZDSIGN cap=top
cell 1600 1120 650 110 寄件日期 - cap=top
field ZDNIAN 1620 1170 110 45 f=10 a=c
text 1730 1170 45 45 年
field ZDYUE 1775 1170 60 45 f=10 a=c
text 1835 1170 45 45 月
field ZDRI 1880 1170 60 45 f=10 a=c
text 1940 1170 45 45 日
field ZDTIME 1985 1170 60 45 f=10 a=c
text 2045 1170 45 45 时
)";

// 青鸟同城急送单：收件人在前，费用横排，230 x 127 mm.
const char* const kExpressCity = R"(
paper #FBFFFB
ink #1E7B3C
font 11
capfont 8
text 60 30 800 80 青鸟同城急送 pt=18 b
text 60 110 800 40 城市当日达~·~同城急件专用 pt=8
field ZDTXT1 900 60 500 60 f=12 b init=易碎品~轻拿轻放
field SELDATE 1800 20 400 50
text 1450 75 120 60 单号
field ZDPJBH 1570 75 660 65 f=14 b
rect 50 160 2200 1070 pen=6
vl 1300 160 520 pen=5
cell 50 160 600 100 收件人 ZDSKRLXR f=13 b
cell 650 160 650 100 手机 SKRHANDSET f=13 b
cell 50 260 600 80 固话 ZDSKRDH f=10
cell 650 260 650 80 单位 ZDSKR f=10
cell 50 340 400 80 省 ZDSKRS f=10
cell 450 340 420 80 市 ZDSKRXS f=10
cell 870 340 430 80 区 EDTSJRTOWN f=10
cell 50 420 1250 180 收件地址 ZDSKRDZ cap=top f=12 bf=10 bn=auto lh=45
cell 50 600 650 80 邮编 -
boxes ZDSKRYB 190 612 6 55 56 f=11
cell 700 600 600 80 目的站 CBDESTSITE f=10
cell 1300 160 475 100 寄件人 ZDHKRLXR
cell 1775 160 475 100 电话 ZDHKRDH f=10
cell 1300 260 950 80 单位 ZDHKR f=10
cell 1300 340 950 80 手机 HKRHANDSET f=10
cell 1300 420 950 180 寄件地址 ZDHKRDZ cap=top f=10 bf=9 bn=auto lh=40
cell 1300 600 950 80 始发站 CBFROMSITE f=10
cell 50 680 900 130 物品内容 ZDWPNR cap=top f=10 bf=9 bn=auto lh=40
cell 950 680 200 130 件数 EDTAMOUNT cap=top f=10
cell 1150 680 200 130 重量 EDTWEIGHT cap=top f=10
cell 1350 680 450 130 备注 ZDBZ cap=top f=9 bf=8 bn=auto lh=36
cell 1800 680 450 65 取件员 ZDDEF1 f=9
cell 1800 745 450 65 派件员 ZDDEF2 f=9
cell 50 810 220 120 运费 ZDYUNFEE cap=top f=10
cell 270 810 220 120 加急费 ZDJIAJIFEE cap=top f=10
cell 490 810 220 120 送货费 ZDSONGHFEE cap=top f=10
cell 710 810 220 120 包装费 ZDBAOZFEE cap=top f=10
cell 930 810 220 120 保价金额 ZDBJJE cap=top f=10
cell 1150 810 220 120 保价费 ZDBJFEE cap=top f=10
cell 1370 810 220 120 代收金额 ZDDAISJE cap=top f=10
cell 1590 810 220 120 手续费 ZDSHOUXUFEE cap=top f=10
cell 1810 810 220 120 其他费 ZDQITAFEE cap=top f=10
cell 2030 810 220 120 合计 EDTMONEY cap=top f=11 b
rect 50 930 900 150
check 0 80 960 当日达
check 1 300 960 次日达
check 2 520 960 夜间件
check 3 80 1020 文件
check 4 300 1020 物品
check 5 520 1020 代收货款
cell 950 930 1300 150 金额大写 ZDJEDX1 cap=top f=10
cell 50 1080 700 150 寄件人签名 ZDSIGN cap=top
cell 750 1080 700 75 月结账号 ZDUSERCODE f=10
cell 750 1155 700 75 收件人签名 -
cell 1450 1080 800 150 寄件时间 - cap=top
field ZDNIAN 1470 1140 120 50 f=10 a=c
text 1590 1140 50 50 年
field ZDYUE 1640 1140 70 50 f=10 a=c
text 1710 1140 50 50 月
field ZDRI 1760 1140 70 50 f=10 a=c
text 1830 1140 50 50 日
field ZDTIME 1880 1140 70 50 f=10 a=c
text 1950 1140 50 50 时
)";

// 出口商品发票：241 x 228 mm.
const char* const kExportInvoice = R"(
paper #FFFFFF
ink #222222
font 10
text 605 30 1200 90 出~口~商~品~发~票 pt=20 b a=c
text 605 120 1200 45 COMMERCIAL~INVOICE pt=9 a=c
field ZDLABEL1 100 60 400 56 b init=ORIGINAL
field SELDATE 1930 60 380 56
cell 100 190 740 80 发票代码 ZDCHECKDMNO
cell 840 190 740 80 发票号码 ZDCHECKNO f=11 b
cell 1580 190 730 80 开票日期 ZDNIANYUERI
rect 100 270 70 400
text 100 270 70 400 销|货|方 pt=10 b a=c
cell 170 270 1035 80 名称 ZDXIAOHCOMP
cell 170 350 1035 110 地址 ZDXIAOHADDR f=9 bn=auto lh=38
cell 170 460 517 70 电话 ZDXIAOHPHONE f=9
cell 687 460 518 70 传真 ZDXIAOHFAX f=9
cell 170 530 1035 70 开户银行 ZDXIAOHBANK f=9
cell 170 600 1035 70 账号 ZDXIAOHACCT f=9
rect 1205 270 70 400
text 1205 270 70 400 购|货|方 pt=10 b a=c
cell 1275 270 1035 80 名称 ZDGOUHCOMP
cell 1275 350 1035 110 地址 ZDGOUHADDR f=9 bn=auto lh=38
cell 1275 460 1035 70 电话 ZDGOUHPHONE f=9
cell 1275 530 1035 70 开户银行 ZDGOUHBANK f=9
cell 1275 600 1035 70 账号 ZDGOUHACCT f=9
cell 100 670 737 80 合同号码 ZDHETNO
cell 837 670 737 80 信用证号 ZDTRUSTNO
cell 1574 670 736 80 贸易方式 ZDTRADETYPE
cell 100 750 737 80 收汇方式 ZDSHOUHTYPE
cell 837 750 737 80 运输方式 ZDYUNSTOOL
cell 1574 750 736 80 汇率 ZDEXCHRATE
cell 100 830 737 80 启运港 ZDPORTFROM
cell 837 830 737 80 转运港 ZDPORTMID
cell 1574 830 736 80 目的港 ZDPORTDEST
head 100 930 300 80 订单号码
head 400 930 600 80 商品名称
head 1000 930 150 80 单位
head 1150 930 200 80 数量
head 1350 930 250 80 单价
head 1600 930 350 80 销售额
head 1950 930 360 80 离岸价
each 1..7 1010 80 cell 100 @ 300 80 - ZDORDNO$ f=9
each 1..7 1010 80 cell 400 @ 600 80 - ZDGOODNAME$
each 1..7 1010 80 cell 1000 @ 150 80 - ZDUNIT$ f=9 a=c
each 1..7 1010 80 cell 1150 @ 200 80 - ZDAMOUNT$ a=r
each 1..7 1010 80 cell 1350 @ 250 80 - ZDPRICE$ a=r
each 1..7 1010 80 cell 1600 @ 350 80 - ZDSUM$ a=r
each 1..7 1010 80 cell 1950 @ 360 80 - ZDD2PRICE$ a=r
cell 100 1570 500 80 币种 ZDWAIBINAME
cell 600 1570 1000 80 合~~~~计 -
cell 1600 1570 350 80 - ZDWAIHJXX a=r b
cell 1950 1570 360 80 - ZDFOBWAIHJXX f=9 a=r b
cell 100 1650 2210 80 外币大写 ZDWAIHJDX
cell 100 1730 1500 80 人民币大写 ZDRMBHJDX
cell 1600 1730 350 80 - ZDRMBHJXX f=9 a=r
cell 1950 1730 360 80 - ZDFOBRMBHJXX f=9 a=r
cell 100 1810 1500 130 备注 ZDREMARK cap=top f=9 bn=auto lh=38
cell 1600 1810 710 65 自定义1 ZDDEF1 f=9
cell 1600 1875 710 65 自定义2 ZDDEF2 f=9
cell 100 1940 1100 80 自定义3 ZDDEF3 f=9
cell 1200 1940 1110 80 开票人 ZDKAIPREN
check 0 100 2070 正本
check 1 300 2070 副本
check 2 500 2070 已核销
text 1500 2050 810 80 销货单位（盖章） a=r
text 100 2160 2210 60 本发票仅用于出口商品结算 pt=8 a=c
)";

// 国际货运代理发票：241 x 152 mm.
const char* const kFreightInvoice = R"(
paper #FFFFFF
ink #0B5394
font 10
text 455 30 1300 80 国际货物运输代理业专用发票 pt=17 b a=c
text 455 110 1300 40 INTERNATIONAL~FREIGHT~INVOICE pt=8 a=c
text 1750 50 200 50 发票代码 pt=8
field ZDFPDM 1950 47 360 56
text 1750 110 200 50 发票号码 pt=8
field ZDPJBH 1950 107 360 56 f=11 b
text 100 175 180 56 开票日期
field ZDNIAN 280 175 110 56 a=c
text 390 175 50 56 年
field ZDYUE 440 175 70 56 a=c
text 510 175 50 56 月
field ZDRI 560 175 70 56 a=c
text 630 175 50 56 日
field SELDATE 700 175 360 56
field LB_1 1750 175 560 56 f=9 a=r init=第二联~发票联
cell 100 250 1300 80 付款单位 ZDGKMC f=11
cell 1400 250 910 80 纳税人识别号 ZDGKSHUIHAO
head 100 330 600 70 收费项目
head 700 330 350 70 提单号
head 1050 330 200 70 规格
head 1250 330 120 70 单位
head 1370 330 150 70 数量
head 1520 330 310 70 单价
head 1830 330 480 70 金额
each 1..6 400 70 cell 100 @ 600 70 - ZDSFNR$
each 1..6 400 70 cell 700 @ 350 70 - ZDHUOHAO$ f=9
each 1..6 400 70 cell 1050 @ 200 70 - ZDGUIGE$ f=9
each 1..6 400 70 cell 1250 @ 120 70 - ZDDW$ a=c
each 1..6 400 70 cell 1370 @ 150 70 - ZDSL$ a=r
each 1..6 400 70 cell 1520 @ 310 70 - ZDDJ$ a=r
each 1..6 400 70 cell 1830 @ 480 70 - ZDJE$ a=r
cell 100 820 2210 90 合计人民币（大写） -
dx 560 835 60 46 60 f=11
text 1740 820 90 90 小写
field ZDHJJE 1830 837 470 56 a=r b
cell 100 910 2210 80 备注 ZDREMARK
cell 100 990 1300 80 收款单位 ZDINCOMP
cell 1400 990 910 80 纳税人识别号 ZDINSHUIHAO
cell 100 1070 1300 80 开户银行 ZDINBANK
cell 1400 1070 910 80 账号 ZDINBANKACCT
cell 100 1150 700 80 开票人 KPREN
cell 800 1150 700 80 收款人 SKREN
cell 1500 1150 810 80 运输方式 -
check 0 1680 1170 海运
check 1 1880 1170 空运
check 2 2080 1170 陆运
cell 100 1230 442 70 自定义1 ZDDEF1 f=9
cell 542 1230 442 70 自定义2 ZDDEF2 f=9
cell 984 1230 442 70 自定义3 ZDDEF3 f=9
cell 1426 1230 442 70 自定义4 ZDDEF4 f=9
cell 1868 1230 442 70 自定义5 ZDDEF5 f=9
cell 100 1300 442 70 自定义6 ZDDEF6 f=9
cell 542 1300 442 70 自定义7 ZDDEF7 f=9
cell 984 1300 442 70 自定义8 ZDDEF8 f=9
cell 1426 1300 442 70 自定义9 ZDDEF9 f=9
cell 1868 1300 442 70 自定义10 ZDDEF10 f=9
text 100 1390 2210 50 收款单位（盖章） a=r
text 100 1450 2210 50 本发票限于国际货物运输代理业务使用 pt=8 a=c
)";

// The layout has no font line and no field, cell or check element. Parsing it yields a frame and
// one caption but no items, and checkTitles stays empty. The text box matches the rect exactly, so
// with a=c the caption is centred in the frame, which spans 20 to 2280 across and 20 to 1250 down.
const char* const kDefaultPicture = R"(
paper #F7F7F2
ink #9A9A9A
rect 20 20 2260 1230 pen=4
text 20 20 2260 1230 未指定模板底图 pt=16 a=c
)";

}  // namespace

// The list is built only on the first call and lives until the program ends. Callers get a
// reference to the same vector on every call and must not assume they can change or extend it.
const std::vector<ShippedTemplate>& shippedTemplates() {
    // The two numbers after each name match the paper size noted above each layout, in 0.1 mm;
    // e.g. 2410, 1400 for the 241 x 140 mm receipts. In the first receipt, "each 1..5 420 80" puts
    // the goods rows ZDSFNR1..ZDSFNR5 at y = 420, 500, 580, 660 and 740. "fig 1" at 420 and "each
    // 2..5 500 80 fig" give the figure rows the same y values, so the total row at 820 starts just
    // below the last row (740 + 80).
    static const std::vector<ShippedTemplate> list = {
        {1, kKindReceipt, QStringLiteral("通用收据-带金额格"), 2410, 1400, QStringLiteral("fpiv1.jpg"),
         true, true, 1, QString::fromUtf8(kReceiptBoxes), {}},
        {2, kKindReceipt, QStringLiteral("简易收据-带存根"), 2410, 1400, QStringLiteral("fpiv2.jpg"),
         false, true, 2, QString::fromUtf8(kReceiptPlain), {}},
        {3, kKindExpress, QStringLiteral("飞鸿速运-标准单"), 2300, 1270, QStringLiteral("kdd3.jpg"), true,
         true, 1, QString::fromUtf8(kExpressStandard),
         {{QStringLiteral("cfgJEDXFormat"), QStringLiteral("00000.00  限万位到分")},
          {QStringLiteral("cfgWantPrintRQ"), QStringLiteral("1")}}},
        {4, kKindExpress, QStringLiteral("云路快递-两联单"), 2300, 1270, QStringLiteral("kdd4.jpg"), false,
         true, 2, QString::fromUtf8(kExpressTwoPart),
         {{QStringLiteral("cfgJEDXFormat"), QStringLiteral("打印中国传统大写金额")},
          {QStringLiteral("cfgWantPrintRQ"), QStringLiteral("1")}}},
        {5, kKindExpress, QStringLiteral("青鸟同城-急送单"), 2300, 1270, QStringLiteral("kdd5.jpg"), false,
         true, 3, QString::fromUtf8(kExpressCity),
         {{QStringLiteral("cfgJEDXFormat"), QStringLiteral("打印中国传统大写金额")},
          {QStringLiteral("cfgDestSiteIsCity"), QStringLiteral("1")},
          {QStringLiteral("cfgWantPrintRQ"), QStringLiteral("1")}}},
        {6, kKindExportInvoice, QStringLiteral("标准格式"), 2410, 2280, QStringLiteral("cksp6.jpg"), true,
         true, 1, QString::fromUtf8(kExportInvoice), {}},
        {7, kKindFreightInvoice, QStringLiteral("通用格式"), 2410, 1520, QStringLiteral("ivIntel7.jpg"),
         true, true, 1, QString::fromUtf8(kFreightInvoice), {}},
    };
    // The reference stays valid for the whole run, since it points at a function-local static.
    return list;
}

// A new QString is made from the UTF-8 text on every call, unlike shippedTemplates, which builds
// its strings once.
QString defaultPictureLayout() { return QString::fromUtf8(kDefaultPicture); }

}  // namespace templates
