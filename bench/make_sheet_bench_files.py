#!/usr/bin/python3
"""Writes the files of bench/sheets_bench.cpp into a folder:

  orders.xlsx  ROWS order rows x 16 columns, shared strings, as a shop back-end
               exports them (python3-xlsxwriter)
  orders.csv   the same rows, UTF-8
  orders.xls   the first 65,535 rows (the most a legacy sheet holds; python3-xlwt)
"""
import csv
import os
import random
import sys

import xlsxwriter
import xlwt

HEAD = ["订单编号", "买家会员名", "收货人姓名", "联系手机", "联系电话", "省", "市", "区", "收货地址", "邮编",
        "宝贝标题", "宝贝总数量", "重量", "运费", "买家留言", "下单时间"]
PROVINCES = ["广东省", "浙江省", "江苏省", "北京市", "上海市", "四川省", "湖北省", "山东省"]
CITIES = ["深圳市", "杭州市", "南京市", "成都市", "武汉市", "济南市", "广州市", "苏州市"]
GOODS = ["纯棉T恤 白色 XL", "保温杯 500ml", "蓝牙耳机 降噪版", "办公椅 人体工学", "A4复印纸 5包", "手机壳 透明"]


def rows(n):
    rnd = random.Random(42)
    for i in range(n):
        yield [str(245932725488800000 + i), "buyer%06d" % rnd.randrange(1000000), "客户%d" % i,
               "13%09d" % rnd.randrange(10 ** 9), "0755-%08d" % rnd.randrange(10 ** 8), rnd.choice(PROVINCES),
               rnd.choice(CITIES), "某某区", "科技园路%d号%d栋%d室" % (rnd.randrange(999), rnd.randrange(30), i % 1000),
               "%06d" % rnd.randrange(1000000), rnd.choice(GOODS), str(rnd.randrange(1, 9)),
               "%.2f" % (rnd.random() * 10), str(rnd.randrange(6, 30)), "" if i % 3 else "请尽快发货",
               "2024-01-%02d 10:%02d:00" % (i % 28 + 1, i % 60)]


def main(folder, n):
    os.makedirs(folder, exist_ok=True)
    wb = xlsxwriter.Workbook(os.path.join(folder, "orders.xlsx"))
    ws = wb.add_worksheet("订单")
    ws.write_row(0, 0, HEAD)
    for r, row in enumerate(rows(n), 1):
        ws.write_row(r, 0, row)
    wb.close()
    with open(os.path.join(folder, "orders.csv"), "w", newline="", encoding="utf-8") as f:
        w = csv.writer(f)
        w.writerow(HEAD)
        w.writerows(rows(n))
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("订单")
    for c, h in enumerate(HEAD):
        sheet.write(0, c, h)
    for r, row in enumerate(rows(min(n, 65535)), 1):
        for c, v in enumerate(row):
            sheet.write(r, c, v)
    book.save(os.path.join(folder, "orders.xls"))


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]))
