#!/usr/bin/python3
"""Writes the spreadsheet fixtures of tests/platform and tests/batch.

Each file is made the way shops make theirs: xlsxwriter (back-end exports),
openpyxl (scripts), xlwt (legacy .xls), Python csv in GB18030 and UTF-8,
and, for what no library here writes (ODS, phonetic runs, hostile files),
the zip parts and legacy records written out by hand. Needs python3-openpyxl, python3-xlsxwriter
and python3-xlwt (Debian). Run it from anywhere; it writes beside itself.
"""
import csv
import datetime
import io
import os
import struct
import zipfile

import openpyxl
import xlsxwriter
import xlwt

HERE = os.path.dirname(os.path.abspath(__file__))
HEAD = ["收货人姓名", "联系手机", "固定电话", "收货地址", "订单编号", "编码", "下单日期", "金额"]


def path(name):
    return os.path.join(HERE, name)


def xlsxwriter_orders():
    wb = xlsxwriter.Workbook(path("orders_xlsxwriter.xlsx"))
    note = wb.add_worksheet("说明")
    note.write_string(0, 0, "本表由店铺后台导出")
    ws = wb.add_worksheet("订单")
    bold = wb.add_format({"bold": True})
    ws.merge_range(0, 0, 0, 7, "2024年1月订单", bold)
    for c, h in enumerate(HEAD):
        ws.write_string(1, c, h)
    zip6 = wb.add_format({"num_format": "000000"})
    day = wb.add_format({"num_format": "yyyy-mm-dd"})
    money = wb.add_format({"num_format": "#,##0.00"})
    red = wb.add_format({"color": "red"})
    ws.write_rich_string(2, 0, "张", red, "三")
    ws.write_number(2, 1, 13800138000)
    ws.write_string(2, 2, "'0755-1234")
    ws.write_string(2, 3, "广东省深圳市南山区科技园1号")
    ws.write_string(2, 4, "245932725488808666")
    ws.write_string(2, 5, "0042")
    ws.write_datetime(2, 6, datetime.datetime(2024, 1, 5), day)
    ws.write_number(2, 7, 1234.5, money)
    ws.write_formula(3, 0, '="李"&"四"', None, "李四")
    ws.write_number(3, 1, 13900139000)
    ws.write_string(3, 3, "北京市朝阳区建国路8号\n2号楼")
    ws.write_number(3, 5, 10020, zip6)
    ws.write_datetime(3, 6, datetime.datetime(2024, 2, 29, 13, 30), wb.add_format({"num_format": "yyyy/m/d h:mm"}))
    ws.write_number(3, 7, 0.1 + 0.2)
    wb.close()


def openpyxl_customers():
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = "客户"
    ws.append(["姓名", None, "电话", "地址", "比例", "邮编"])
    ws.append(["王五", None, "0042", "上海市徐汇区漕溪北路1号", 0.25, 10020])
    ws["E2"].number_format = "0%"
    ws["F2"].number_format = "000000"
    ws.append(["赵六", None, "020-88886666", "广州市天河区", 12.5, datetime.date(2023, 12, 31)])
    ws["F3"].number_format = "yyyy-mm-dd"
    wb.create_sheet("空表")
    wb.save(path("customers_openpyxl.xlsx"))


def csv_files():
    rows = [
        ["收件人", "手机号码", "详细地址", "订单号", "编码"],
        ["张三", "13800138000", "深圳市南山区, 科技园", '="245932725488808666"', "0042"],
        ["李四", "13900139000", "北京市\n朝阳区", "A1", ""],
    ]
    with open(path("customers_gb18030.csv"), "w", newline="", encoding="gb18030") as f:
        csv.writer(f).writerows(rows)
    with open(path("customers_utf8bom.csv"), "w", newline="", encoding="utf-8-sig") as f:
        csv.writer(f).writerows(rows)
    # Back-ends that name tab-separated text .xls
    with open(path("orders_tab.xls"), "w", newline="", encoding="utf-8") as f:
        csv.writer(f, delimiter="\t").writerows(rows)


def xlwt_customers():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("客户")
    for c, h in enumerate(["联系人", "电话", "地址", "日期", "编码"]):
        ws.write(0, c, h)
    ws.write(1, 0, "孙七")
    ws.write(1, 1, "0042")
    ws.write(1, 2, "杭州市西湖区")
    ws.write(1, 3, datetime.date(2024, 1, 5), xlwt.easyxf(num_format_str="yyyy-mm-dd"))
    ws.write(1, 4, 10020)
    ws.write(2, 0, "周八")
    ws.write(2, 1, 13800138000)
    wb.add_sheet("第二页").write(0, 0, "备注")
    wb.save(path("customers.xls"))


def write_zip(name, members, compression=zipfile.ZIP_DEFLATED):
    with zipfile.ZipFile(path(name), "w", compression) as z:
        for n, data in members:
            z.writestr(n, data)


CT = ('<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/'
      'content-types"><Default Extension="xml" ContentType="application/xml"/></Types>')
ROOT_RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/'
             'package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/'
             'officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
WB = ('<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/'
      '2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
      '<sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>')
WB_RELS = ('<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/'
           '2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/'
           'relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://'
           'schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
           '</Relationships>')
NS = 'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def handmade_xlsx(name, sheet, shared="<sst %s/>" % NS):
    write_zip(name, [("[Content_Types].xml", CT), ("_rels/.rels", ROOT_RELS), ("xl/workbook.xml", WB),
                     ("xl/_rels/workbook.xml.rels", WB_RELS), ("xl/sharedStrings.xml", shared),
                     ("xl/worksheets/sheet1.xml", sheet)])


def quirks():
    shared = ('<sst %s><si><r><t>东</t></r><r><rPr><b/></rPr><t>京</t></r><rPh sb="0" eb="1"><t>とうきょう</t></rPh>'
              '</si><si><t>a_x000D_b</t></si><si><t>_x005F_x0041_</t></si></sst>' % NS)
    sheet = ('<worksheet %s><dimension ref="A1:C3"/><sheetData>'
             '<row><c t="s"><v>0</v></c><c t="s"><v>1</v></c><c t="s"><v>2</v></c></row>'
             '<row><c t="b"><v>1</v></c><c t="e"><v>#N/A</v></c><c t="d"><v>2024-03-01T00:00:00</v></c></row>'
             '<row r="5"><c r="B5" t="str"><f>A1</f><v>x</v></c><c r="C5"><v>2.45932725488809E+17</v></c>'
             '<c r="D5" t="inlineStr"><is><r><t>富</t></r><r><t xml:space="preserve"> 文本</t></r></is></c>'
             '<c r="XFD5" t="inlineStr"><is><t>far</t></is></c></row>'
             '</sheetData></worksheet>' % NS)
    handmade_xlsx("quirks.xlsx", sheet, shared)


def ods():
    content = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.3"><office:body>'
        '<office:spreadsheet><table:table table:name="客户"><table:table-column table:number-columns-repeated="4"/>'
        '<table:table-row><table:table-cell office:value-type="string"><text:p>联系人</text:p></table:table-cell>'
        '<table:table-cell/><table:table-cell office:value-type="string"><text:p>电话</text:p></table:table-cell>'
        '<table:table-cell office:value-type="string"><text:p>日期</text:p></table:table-cell>'
        '<table:table-cell office:value-type="string"><text:p>编码</text:p></table:table-cell>'
        '<table:table-cell table:number-columns-repeated="1019"/></table:table-row>'
        '<table:table-row><table:table-cell office:value-type="string"><text:p>吴<text:s text:c="2"/>九</text:p>'
        '</table:table-cell><table:table-cell/><table:table-cell office:value-type="string"><text:p>0042</text:p>'
        '</table:table-cell><table:table-cell office:value-type="date" office:date-value="2024-01-05">'
        '<text:p>01/05/24</text:p></table:table-cell><table:table-cell office:value-type="float" '
        'office:value="10020"><text:p>010020</text:p></table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="2"><table:table-cell table:number-columns-repeated="1024"/>'
        '</table:table-row>'
        '<table:table-row><table:table-cell office:value-type="float" office:value="245932725488808666">'
        '<text:p>2.45932725488809E+17</text:p></table:table-cell><table:table-cell/>'
        '<table:table-cell office:value-type="string"><text:p>第一段</text:p><text:p>第二段</text:p>'
        '</table:table-cell></table:table-row>'
        '<table:table-row table:number-rows-repeated="1048570"><table:table-cell '
        'table:number-columns-repeated="1024"/></table:table-row></table:table>'
        '<table:table table:name="第二页"><table:table-row><table:table-cell office:value-type="string">'
        '<text:p>备注</text:p></table:table-cell></table:table-row></table:table>'
        '</office:spreadsheet></office:body></office:document-content>')
    with zipfile.ZipFile(path("customers.ods"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.spreadsheet")
        z.writestr("content.xml", content)


def cfb_with_streams(names):
    """A minimal compound file whose directory names the given streams (all empty)."""
    import struct
    sector = 512
    header = bytearray(sector)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<I", header, 44, 1)        # FAT sectors
    struct.pack_into("<I", header, 48, 1)        # first directory sector
    struct.pack_into("<I", header, 56, 4096)     # mini stream cutoff
    struct.pack_into("<I", header, 60, 0xFFFFFFFE)
    struct.pack_into("<I", header, 68, 0xFFFFFFFE)
    struct.pack_into("<I", header, 76, 0)        # DIFAT[0] = sector 0 holds the FAT
    for i in range(1, 109):
        struct.pack_into("<I", header, 76 + 4 * i, 0xFFFFFFFF)
    fat = bytearray(b"\xff" * sector)
    struct.pack_into("<III", fat, 0, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF)
    dirs = bytearray()
    entries = ["Root Entry"] + names
    for i, n in enumerate(entries):
        e = bytearray(128)
        raw = n.encode("utf-16-le") + b"\0\0"
        e[0:len(raw)] = raw
        struct.pack_into("<H", e, 64, len(raw))
        e[66] = 5 if i == 0 else 2
        struct.pack_into("<III", e, 68, 0xFFFFFFFF, i + 1 if 0 < i < len(entries) - 1 else 0xFFFFFFFF,
                         1 if i == 0 else 0xFFFFFFFF)
        struct.pack_into("<I", e, 116, 0xFFFFFFFE)
        dirs += e
    dirs += bytes(sector - len(dirs) % sector) if len(dirs) % sector else b""
    return bytes(header) + bytes(fat) + bytes(dirs[:sector])


def hostile():
    # External entity: a workbook part never needs a DTD.
    xxe = ('<?xml version="1.0"?><!DOCTYPE worksheet [<!ENTITY x SYSTEM "file:///etc/passwd">]>'
           '<worksheet %s><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>&x;</t></is></c></row>'
           '</sheetData></worksheet>' % NS)
    handmade_xlsx("hostile_xxe.xlsx", xxe)
    # A sheet part that inflates 2,000 times its stored size.
    bomb = '<worksheet %s><sheetData>' % NS + " " * (40 << 20) + "</sheetData></worksheet>"
    handmade_xlsx("hostile_bomb.xlsx", bomb)
    # Claims the whole grid, holds three cells.
    huge = ('<worksheet %s><dimension ref="A1:XFD1048576"/><sheetData><row r="1"><c r="A1" t="inlineStr"><is>'
            '<t>姓名</t></is></c><c r="XFD1" t="inlineStr"><is><t>远</t></is></c></row><row r="1048576">'
            '<c r="A1048576" t="inlineStr"><is><t>末行</t></is></c></row></sheetData></worksheet>' % NS)
    handmade_xlsx("hostile_huge.xlsx", huge)
    handmade_xlsx("hostile_noheader.xlsx", '<worksheet %s><sheetData/></worksheet>' % NS)
    with open(path("orders_xlsxwriter.xlsx"), "rb") as f:
        data = f.read()
    with open(path("hostile_truncated.xlsx"), "wb") as f:
        f.write(data[: len(data) // 2])
    with open(path("hostile_encrypted.xlsx"), "wb") as f:
        f.write(cfb_with_streams(["EncryptionInfo", "EncryptedPackage"]))
    with open(path("hostile_html.xls"), "w", encoding="utf-8") as f:
        f.write('<html><head><meta charset="utf-8"></head><body><table><tr><td>收件人</td></tr></table>'
                '</body></html>')
    with open(path("hostile_unknown.csv"), "wb") as f:
        f.write(b"name,phone\r\n\xff\xfe\x80abc,\x80\xff\r\n")


# Legacy .xls written record by record, for what xlwt never writes: the mini
# stream, strings split over CONTINUE records, cached formula results, BIFF5 in a Chinese code page, and the
# broken and crafted files of the hostile set.
ENDC, FREE = 0xFFFFFFFE, 0xFFFFFFFF


def cfb(streams, tamper=None):
    """A compound file of (name, bytes) streams; those under 4096 bytes go to
    the mini stream. tamper(fat, starts) may break the allocation table."""
    S = 512

    def nsec(n, size=S):
        return (n + size - 1) // size

    mini, minifat, starts = bytearray(), [], {}
    for name, data in streams:
        if len(data) < 4096:
            k = nsec(len(data), 64)
            starts[name] = len(minifat) if k else ENDC
            minifat += [len(minifat) + i + 1 for i in range(k - 1)] + ([ENDC] if k else [])
            mini += data + bytes(k * 64 - len(data))
    big = [(n, d) for n, d in streams if len(d) >= 4096]
    n_minifat, n_mini = nsec(len(minifat) * 4), nsec(len(mini))
    n_dir = nsec((1 + len(streams)) * 128)
    n_big = sum(nsec(len(d)) for _, d in big)
    n_fat = 1
    while n_fat * (S // 4) < n_fat + n_dir + n_minifat + n_mini + n_big:
        n_fat += 1
    assert n_fat <= 109  # no extension sectors needed
    fat = [FREE] * (n_fat * (S // 4))
    fat_secs = list(range(n_fat))
    for s in fat_secs:
        fat[s] = 0xFFFFFFFD
    pos = n_fat

    def alloc(k):
        nonlocal pos
        if k == 0:
            return ENDC
        start = pos
        for i in range(k):
            fat[pos + i] = pos + i + 1 if i < k - 1 else ENDC
        pos += k
        return start

    dir_start, minifat_start, mini_start = alloc(n_dir), alloc(n_minifat), alloc(n_mini)
    for name, data in big:
        starts[name] = alloc(nsec(len(data)))
    if tamper:
        tamper(fat, starts)

    def u32s(values, count):
        return struct.pack("<%dI" % count, *(list(values) + [FREE] * (count - len(values))))

    header = bytearray(S)
    header[0:8] = bytes.fromhex("D0CF11E0A1B11AE1")
    struct.pack_into("<HHHHH", header, 24, 0x3E, 3, 0xFFFE, 9, 6)
    struct.pack_into("<IIII", header, 44, n_fat, dir_start, 0, 4096)
    struct.pack_into("<IIII", header, 60, minifat_start, n_minifat, ENDC, 0)
    header[76:S] = u32s(fat_secs, 109)
    out = bytearray(header)
    for k in range(n_fat):
        out += struct.pack("<128I", *fat[k * 128:(k + 1) * 128])
    directory = bytearray()
    entries = [("Root Entry", 5, mini_start, len(mini))] + [(n, 2, starts[n], len(d)) for n, d in streams]
    for i, (name, kind, start, size) in enumerate(entries):
        e = bytearray(128)
        raw = name.encode("utf-16-le") + b"\0\0"
        e[0:len(raw)] = raw
        struct.pack_into("<HBB", e, 64, len(raw), kind, 1)
        right = i + 1 if 0 < i < len(entries) - 1 else FREE
        struct.pack_into("<III", e, 68, FREE, right, 1 if i == 0 and len(entries) > 1 else FREE)
        struct.pack_into("<II", e, 116, start, size)
        directory += e
    out += directory + bytes(n_dir * S - len(directory))
    out += u32s(minifat, n_minifat * 128)
    out += mini + bytes(n_mini * S - len(mini))
    for _, data in big:
        out += data + bytes(nsec(len(data)) * S - len(data))
    return bytes(out)


def rec(kind, data=b""):
    return struct.pack("<HH", kind, len(data)) + data


def bof(dt, version=0x0600):
    return rec(0x0809, struct.pack("<HHHHII", version, dt, 0x0DBB, 0x07CC, 0, 6))


EOF_REC = rec(0x000A)


def xlstr(s, count="<H"):
    """A string of BIFF8: 8-bit when every character fits, else UTF-16."""
    try:
        raw, flag = s.encode("latin-1"), 0
    except UnicodeEncodeError:
        raw, flag = s.encode("utf-16-le"), 1
    return struct.pack(count, len(s)) + bytes([flag]) + raw


def cell(kind, r, c, xf, data):
    return rec(kind, struct.pack("<HHH", r, c, xf) + data)


def rk(v):
    if v == int(v) and -(1 << 29) <= v < (1 << 29):
        return (int(v) << 2) & 0xFFFFFFFF | 2
    bits = struct.unpack("<Q", struct.pack("<d", v))[0]
    assert bits & 0xFFFFFFFF == 0
    return bits >> 32


def formula(r, c, xf, result):
    return cell(0x0006, r, c, xf, result + struct.pack("<HIH", 0, 0, 0))


def workbook(sheets, globals_=b"", sst=None, version=0x0600):
    """sheets: (name, kind, hidden, records); sst: (count, [segment, ...])."""
    def boundsheets(offsets):
        out = b""
        for (name, kind, hidden, _), off in zip(sheets, offsets):
            label = xlstr(name, "<B") if version == 0x0600 else struct.pack("<B", len(name)) + name
            out += rec(0x0085, struct.pack("<IBB", off, hidden, kind) + label)
        return out
    tables = b""
    if sst:
        count, segments = sst
        tables = rec(0x00FC, struct.pack("<II", count, count) + segments[0])
        tables += b"".join(rec(0x003C, seg) for seg in segments[1:])
    head = bof(5, version) + globals_
    size = len(head) + len(boundsheets([0] * len(sheets))) + len(tables) + len(EOF_REC)
    offsets = []
    for _, _, _, body in sheets:
        offsets.append(size)
        size += len(body)
    return head + boundsheets(offsets) + tables + EOF_REC + b"".join(body for _, _, _, body in sheets)


def biff8_records():
    """BIFF8 whose workbook sits in the mini stream."""
    fmt = rec(0x0042, struct.pack("<H", 1200)) + rec(0x0022, struct.pack("<H", 1))  # 1904 dates
    fmt += rec(0x041E, struct.pack("<H", 164) + xlstr("000000"))
    for f in (0, 164, 14, 4, 10):
        fmt += rec(0x00E0, struct.pack("<HH", 0, f) + bytes(16))
    # The 8-bit start of a string, its rest as UTF-16 after a CONTINUE with
    # its own flag byte; rich-text runs after the next CONTINUE; phonetic data.
    seg0 = xlstr("收件人") + struct.pack("<HB", 11, 0) + b"ABCDE"
    seg1 = b"\x01" + "深圳市南山区".encode("utf-16-le") + struct.pack("<HBH", 3, 9, 2) + "富文本".encode("utf-16-le")
    seg2 = bytes(8) + struct.pack("<HBI", 2, 5, 6) + "东京".encode("utf-16-le") + bytes(6) + xlstr("0042")
    sheet = bof(0x10) + rec(0x0200, struct.pack("<IIHHH", 0, 5, 0, 7, 0))
    sheet += b"".join(cell(0x00FD, 0, c, 0, struct.pack("<I", c)) for c in range(5))
    sheet += cell(0x027E, 1, 0, 1, struct.pack("<I", rk(10020)))
    sheet += cell(0x0203, 1, 1, 3, struct.pack("<d", 1234.5))
    serial = (datetime.date(2024, 1, 5) - datetime.date(1904, 1, 1)).days
    sheet += rec(0x00BD, struct.pack("<HHHIHIH", 1, 2, 4, rk(0.125), 2, rk(serial), 3))
    sheet += cell(0x0203, 1, 4, 0, struct.pack("<d", 0.1 + 0.2))
    sheet += formula(2, 0, 0, bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])) + rec(0x04BC, bytes(8))
    sheet += rec(0x0207, xlstr("公式结果"))
    sheet += formula(2, 1, 0, bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF]))
    sheet += formula(2, 2, 0, bytes([2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF]))
    sheet += formula(2, 3, 0, struct.pack("<d", 3.5))
    sheet += cell(0x0205, 2, 4, 0, bytes([0, 0])) + cell(0x0205, 2, 5, 0, bytes([0x2A, 1]))
    sheet += cell(0x0204, 2, 6, 0, xlstr("直接文字"))
    sheet += cell(0x0201, 3, 0, 0, b"")
    sheet += rec(0x00BE, struct.pack("<HHHHHH", 4, 0, 0, 0, 0, 2)) + cell(0x0204, 4, 3, 0, xlstr("第五行"))
    sheet += bof(0x20) + cell(0x0203, 9, 0, 0, struct.pack("<d", 7)) + EOF_REC  # an embedded chart
    sheet += EOF_REC
    chart = bof(0x20) + EOF_REC
    hidden = bof(0x10) + cell(0x0204, 0, 0, 0, xlstr("隐藏")) + EOF_REC
    wb = workbook([("订单", 0, 0, sheet), ("图表", 2, 0, chart), ("隐藏", 0, 1, hidden)], fmt,
                  (5, [seg0, seg1, seg2]))
    with open(path("biff8_records.xls"), "wb") as f:
        f.write(cfb([("Workbook", wb)]))


def biff5_gbk():
    name = "客户".encode("gbk")
    sheet = bof(0x10, 0x0500) + cell(0x0204, 0, 0, 0, struct.pack("<H", 4) + "姓名".encode("gbk"))
    sheet += cell(0x0204, 1, 0, 0, struct.pack("<H", 6) + "张三丰".encode("gbk")) + EOF_REC
    wb = workbook([(name, 0, 0, sheet)], rec(0x0042, struct.pack("<H", 936)), version=0x0500)
    with open(path("biff5_gbk.xls"), "wb") as f:
        f.write(cfb([("Book", wb)]))


def xlwt_formats():
    wb = xlwt.Workbook(encoding="utf-8")
    ws = wb.add_sheet("格式")
    cases = [(10020, "000000"), (1234.5, "#,##0.00"), (0.25, "0%"), (datetime.date(2024, 1, 5), "yyyy-mm-dd"),
             (datetime.datetime(2024, 2, 29, 13, 30), "yyyy-mm-dd hh:mm"), (datetime.time(8, 5), "h:mm")]
    for c, (value, code) in enumerate(cases):
        ws.write(0, c, value, xlwt.easyxf(num_format_str=code))
    ws.write(0, len(cases), True)
    wb.save(path("formats_xlwt.xls"))


def hostile_xls():
    big = workbook([("表", 0, 0, bof(0x10) + cell(0x0204, 0, 0, 0, xlstr("甲")) + EOF_REC)])
    big += bytes(6000 - len(big))  # in sectors of its own, past the mini stream

    def loop(fat, starts):
        fat[starts["Workbook"] + 3] = starts["Workbook"]

    with open(path("hostile_fat_loop.xls"), "wb") as f:
        f.write(cfb([("Workbook", big)], tamper=loop))

    def far(fat, starts):
        fat[starts["Workbook"] + 1] = 0x00FFFFF0

    with open(path("hostile_sector_range.xls"), "wb") as f:
        f.write(cfb([("Workbook", big)], tamper=far))
    sheet = bof(0x10) + cell(0x00FD, 0, 0, 0, struct.pack("<I", 0)) + EOF_REC
    with open(path("hostile_sst_count.xls"), "wb") as f:
        f.write(cfb([("Workbook", workbook([("表", 0, 0, sheet)], sst=(100000000, [xlstr("甲")])))]))
    cut = "收件人".encode("utf-16-le")
    sst = (1, [struct.pack("<HB", 3, 1) + cut[:3], b"\x01" + cut[3:]])
    with open(path("hostile_continue_cut.xls"), "wb") as f:
        f.write(cfb([("Workbook", workbook([("表", 0, 0, sheet)], sst=sst))]))
    # RC4 password protection: a FILEPASS record heads the workbook globals.
    filepass = rec(0x002F, struct.pack("<HHH", 1, 1, 1) + bytes(48))
    with open(path("hostile_password.xls"), "wb") as f:
        f.write(cfb([("Workbook", workbook([("表", 0, 0, sheet)], filepass))]))
    with open(path("customers.xls"), "rb") as f:
        data = f.read()
    with open(path("hostile_truncated.xls"), "wb") as f:
        f.write(data[: len(data) // 2])


if __name__ == "__main__":
    xlsxwriter_orders()
    openpyxl_customers()
    csv_files()
    xlwt_customers()
    quirks()
    ods()
    hostile()
    biff8_records()
    biff5_gbk()
    xlwt_formats()
    hostile_xls()
