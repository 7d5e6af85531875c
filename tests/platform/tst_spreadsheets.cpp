// Reading shop spreadsheets back as the clerk sees them, and writing the
// export, against fixtures made by the writers shops use
// (tests/data/make_sheet_fixtures.py).

#include <zip.h>

#include <QDir>
#include <QElapsedTimer>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include "platform/zip_archive.h"

#include "platform/cell_format.h"
#include "platform/spreadsheet_reader.h"
#include "platform/xlsx_writer.h"

using platform::SheetRow;
using platform::SpreadsheetReader;

namespace {

// Fixture paths are built from the source tree root given in the BILLPRINT_TEST_SOURCE environment
// variable, so the tests can run from any build directory.
QString fixture(const QString& name) {
    return qEnvironmentVariable("BILLPRINT_TEST_SOURCE") + QStringLiteral("/tests/data/") + name;
}

// Every row of a sheet as "number: cell|cell|...".
QStringList readAll(SpreadsheetReader& r, int maxRows = 100) {
    // The maxRows cap stops a reader that never reports the end from looping forever. Empty cells
    // still take their place between the bars, so "1: a||c" shows a blank B.
    QStringList out;
    SheetRow row;
    while (out.size() < maxRows && r.nextRow(&row))
        out << QString::number(row.number) + QStringLiteral(": ") + row.cells.join(u'|');
    return out;
}

// The same rows read as UTF-8 (what the import stores), in the same form.
QStringList readAllUtf8(SpreadsheetReader& r, int maxRows = 100) {
    QStringList out;
    // Reads through the UTF-8 row type, whose cells are byte views, so this path can be compared
    // with the QString path row for row.
    platform::SheetRowUtf8 row;
    while (out.size() < maxRows && r.nextRowUtf8(&row)) {
        QStringList cells;
        // Each cell is decoded with the size it reports rather than up to a terminator, so
        // embedded NUL characters survive the comparison.
        for (int i = 0; i < row.size(); ++i) cells << QString::fromUtf8(row.cell(i).data(), qsizetype(row.cell(i).size()));
        out << QString::number(row.number) + QStringLiteral(": ") + cells.join(u'|');
    }
    return out;
}

// Gives an empty list when the file won't open or the sheet can't be chosen, with the matching
// message in error. On success, error still takes the reader's message, because reading can stop
// partway with an error after some rows.
QStringList readFile(const QString& name, int sheet = 0, QString* error = nullptr) {
    QString e;
    auto r = SpreadsheetReader::open(fixture(name), &e);
    if (!r) {
        if (error) *error = e;
        return {};
    }
    if (!r->selectSheet(sheet)) {
        if (error) *error = r->error();
        return {};
    }
    QStringList rows = readAll(*r);
    if (error) *error = r->error();
    return rows;
}

// The SpreadsheetML namespace, shared by the workbook, styles, shared strings and sheet parts so
// each part is recognised.
const char kNs[] = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";

// A workbook of one sheet written byte for byte as given, with shared
// strings and a style 1 formatted 000000.
QString writeWorkbook(const QString& file, const QByteArray& sheet, const QByteArray& shared, bool stored = false) {
    // Prefix of every relationship type. chopped(1) drops its final slash to give the
    // relationships namespace used for r:id in the workbook.
    const QByteArray rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    // Style index 1 maps to custom format 164, "000000", so a cell with s="1" holding 42 reads as
    // 000042. The shared strings and the sheet come from the caller unchanged.
    const QList<QPair<const char*, QByteArray>> parts = {
        {"[Content_Types].xml", "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {"_rels/.rels", "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + rels + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                        "</Relationships>"},
        {"xl/workbook.xml", QByteArray("<workbook ") + kNs + " xmlns:r=\"" + rels.chopped(1) +
                                "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"" + rels + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + rels + "sharedStrings\" Target=\"sharedStrings.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + rels + "styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/styles.xml", QByteArray("<styleSheet ") + kNs + "><numFmts><numFmt numFmtId=\"164\" formatCode=\"000000\"/>"
                              "</numFmts><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>"},
        {"xl/sharedStrings.xml", shared},
        {"xl/worksheets/sheet1.xml", sheet},
    };
    int err = 0;
    // ZIP_TRUNCATE lets one path be written again, as changedBytesAreDamage does when it writes
    // the stored and then the deflated copy to the same file.
    zip_t* z = zip_open(QFile::encodeName(file).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // An empty path is returned on failure, so the caller's open fails with a message instead of
    // reading a stale file.
    if (!z) return {};
    for (const auto& [name, data] : parts) {
        // freep is 0, so libzip never frees these buffers; they belong to parts, which outlives
        // zip_close.
        zip_source_t* src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
        const zip_int64_t index = zip_file_add(z, name, src, ZIP_FL_OVERWRITE);
        // With stored set, every member is kept uncompressed, so its text can be found and edited
        // in the file's raw bytes.
        if (stored) zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    zip_close(z);  // reads the buffers, still alive here
    return file;
}

// Wraps row markup in a UTF-8 worksheet with a single sheetData element.
QByteArray sheetXml(const QByteArray& rows) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet ") + kNs + "><sheetData>" + rows +
           "</sheetData></worksheet>";
}

}  // namespace

// Each slot reads fixtures or hand-built files through SpreadsheetReader, or writes through
// XlsxWriter and reads back. Rows are compared as "number: cell|cell" strings from readAll and
// readAllUtf8. Skipped row numbers in the expected lists show rows the reader does not emit.
class TestSpreadsheets : public QObject {
    Q_OBJECT

private slots:
    // Each writer's file reads as the cells show: text stays text, numbers
    // take their format, dates come as dates, formulas as their value.
    void readsAsShown_data() {
        // sheet is the index to select, sheets the names the reader must list in order, and rows
        // the expected text of that sheet.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QStringList>("sheets");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("xlsxwriter: shared strings, rich text, formats, merged title")
            << "orders_xlsxwriter.xlsx" << 1 << QStringList{"说明", "订单"}
            << QStringList{"1: 2024年1月订单",
                           "2: 收货人姓名|联系手机|固定电话|收货地址|订单编号|编码|下单日期|金额",
                           "3: 张三|13800138000|'0755-1234|广东省深圳市南山区科技园1号|245932725488808666|0042|"
                           "2024-01-05|1,234.50",
                           "4: 李四|13900139000||北京市朝阳区建国路8号\n2号楼||010020|2024-02-29 13:30:00|0.3"};
        QTest::newRow("openpyxl: absolute part paths, gaps in the titles")
            << "customers_openpyxl.xlsx" << 0 << QStringList{"客户", "空表"}
            << QStringList{"1: 姓名||电话|地址|比例|邮编", "2: 王五||0042|上海市徐汇区漕溪北路1号|25%|010020",
                           "3: 赵六||020-88886666|广州市天河区|12.5|2023-12-31"};
        // Rows 3 and 4 are absent from the expected list, so rows without cells are not returned.
        QTest::newRow("hand-made: phonetic runs, booleans, errors, ISO dates, escapes, far columns")
            << "quirks.xlsx" << 0 << QStringList{"Sheet1"}
            << QStringList{"1: 东京|a\rb|_x0041_", "2: TRUE|#N/A|2024-03-01", "5: |x|245932725488809000|富 文本"};
        QTest::newRow("csv in GB18030: quotes, commas, line breaks, =\"...\" numbers")
            << "customers_gb18030.csv" << 0 << QStringList{"customers_gb18030"}
            << QStringList{"1: 收件人|手机号码|详细地址|订单号|编码",
                           "2: 张三|13800138000|深圳市南山区, 科技园|245932725488808666|0042",
                           "3: 李四|13900139000|北京市\n朝阳区|A1"};
        QTest::newRow("csv in UTF-8 with BOM") << "customers_utf8bom.csv" << 0 << QStringList{"customers_utf8bom"}
            << QStringList{"1: 收件人|手机号码|详细地址|订单号|编码",
                           "2: 张三|13800138000|深圳市南山区, 科技园|245932725488808666|0042",
                           "3: 李四|13900139000|北京市\n朝阳区|A1"};
        QTest::newRow("tab-separated text named .xls") << "orders_tab.xls" << 0 << QStringList{"orders_tab"}
            << QStringList{"1: 收件人|手机号码|详细地址|订单号|编码",
                           "2: 张三|13800138000|深圳市南山区, 科技园|245932725488808666|0042",
                           "3: 李四|13900139000|北京市\n朝阳区|A1"};
        QTest::newRow("xls (BIFF8)") << "customers.xls" << 0 << QStringList{"客户", "第二页"}
            << QStringList{"1: 联系人|电话|地址|日期|编码", "2: 孙七|0042|杭州市西湖区|2024-01-05|10020",
                           "3: 周八|13800138000"};
        QTest::newRow("xls by xlwt: number formats, dates and times, booleans")
            << "formats_xlwt.xls" << 0 << QStringList{"格式"}
            << QStringList{"1: 010020|1,234.50|25%|2024-01-05|2024-02-29 13:30:00|08:05:00|TRUE"};
        QTest::newRow("xls record by record: mini stream, strings over CONTINUE, cached formula results, "
                      "1904 dates, chart sheet skipped, hidden sheet kept")
            << "biff8_records.xls" << 0 << QStringList{"订单", "隐藏"}
            << QStringList{"1: 收件人|ABCDE深圳市南山区|富文本|东京|0042", "2: 010020|1,234.50|12.50%|2024-01-05|0.3",
                           "3: 公式结果|TRUE|#DIV/0!|3.5|FALSE|#N/A|直接文字", "5: |||第五行"};
        QTest::newRow("xls of Excel 95 in GBK") << "biff5_gbk.xls" << 0 << QStringList{"客户"}
            << QStringList{"1: 姓名", "2: 张三丰"};
        QTest::newRow("ods: repeated cells and rows, dates, long numbers, paragraphs")
            << "customers.ods" << 0 << QStringList{"客户", "第二页"}
            << QStringList{"1: 联系人||电话|日期|编码", "2: 吴  九||0042|2024-01-05|010020",
                           "5: 245932725488808666||第一段\n第二段"};
    }
    // Reads every row twice, as QString and as UTF-8, and both must match the same expected list.
    void readsAsShown() {
        QFETCH(QString, file);
        QFETCH(int, sheet);
        QFETCH(QStringList, sheets);
        QFETCH(QStringList, rows);
        QString error;
        auto r = SpreadsheetReader::open(fixture(file), &error);
        QVERIFY2(r, qPrintable(error));
        QCOMPARE(r->sheetNames(), sheets);
        // Width is limited before the sheet is chosen. Cells past column 61 are dropped rather
        // than widening every row.
        r->setMaxColumns(61);
        QVERIFY(r->selectSheet(sheet));
        QCOMPARE(readAll(*r), rows);
        QVERIFY2(!r->failed(), qPrintable(r->error()));
        // Selecting the same sheet again must rewind it, or the UTF-8 pass would find no rows
        // left.
        QVERIFY(r->selectSheet(sheet));
        QCOMPARE(readAllUtf8(*r), rows);
        // Choosing the sheet again starts it over.
        QVERIFY(r->selectSheet(sheet));
        SheetRow first;
        QVERIFY(r->nextRow(&first));
        // Only the first row is read here, to show that a third select starts at the top even
        // after a full read.
        QCOMPARE(QString::number(first.number) + QStringLiteral(": ") + first.cells.join(u'|'), rows.first());
    }

    // Files that are not what they claim, or are built to hurt, end with a
    // message and never with a crash, a hang or a half-read sheet passed off
    // as whole.
    void hostileFiles_data() {
        QTest::addColumn<QString>("file");
        // Each message is matched with contains, so only the distinctive part of the reader's
        // wording is pinned.
        QTest::addColumn<QString>("message");  // part of the message
        QTest::newRow("encrypted") << "hostile_encrypted.xlsx" << "设置了密码";
        QTest::newRow("truncated") << "hostile_truncated.xlsx" << "损坏或不完整";
        QTest::newRow("zip bomb") << "hostile_bomb.xlsx" << "解压后异常庞大";
        QTest::newRow("external entity") << "hostile_xxe.xlsx" << "文档类型声明";
        QTest::newRow("HTML named .xls") << "hostile_html.xls" << "网页（HTML）";
        QTest::newRow("unknown encoding") << "hostile_unknown.csv" << "编码无法识别";
        QTest::newRow("missing") << "no_such_file.xlsx" << "不存在";
        QTest::newRow("xls: sector chain in a loop") << "hostile_fat_loop.xls" << "扇区链循环";
        QTest::newRow("xls: sector past the end of the file") << "hostile_sector_range.xls" << "损坏或不完整";
        QTest::newRow("xls: string table claims more than it holds") << "hostile_sst_count.xls" << "条数与内容不符";
        QTest::newRow("xls: CONTINUE cuts a character in half") << "hostile_continue_cut.xls" << "续接记录处被截断";
        QTest::newRow("xls: truncated") << "hostile_truncated.xls" << "损坏或不完整";
        QTest::newRow("xls: password") << "hostile_password.xls" << "设置了密码";
    }
    // The row list is ignored; only the message and the time taken are checked.
    void hostileFiles() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QElapsedTimer t;
        t.start();
        QString error;
        readFile(file, 0, &error);
        QVERIFY2(error.contains(message), qPrintable(error));
        // Twenty seconds bounds every case, so a looping sector chain or an oversized expansion
        // that ran on would fail here instead of hanging the suite.
        QVERIFY(t.elapsed() < 20000);
    }

    // The sheet XML as writers and hand-made tools really write it: every
    // spelling XML allows reads the same cells, and broken XML ends the
    // sheet with a message instead of rows made up.
    void sheetXmlAsWritten_data() {
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("error");  // part of the message; empty: none
        // Every case but the prefixed and UTF-16 ones builds its sheet through sheetXml with the
        // default namespace.
        const auto rows = [](const QByteArray& r) { return sheetXml(r); };
        // t="s" index 0 is "a&b" from the shared strings. The str cell shows its cached value, and
        // CDATA content is taken literally, so "&amp;" stays five characters.
        QTest::newRow("entities, character references, CDATA")
            << rows("<row r=\"1\"><c t=\"inlineStr\"><is><t>&lt;a&gt; &amp; &quot;q&quot; &apos;&#65;&#x4E2D;</t></is></c>"
                    "<c t=\"s\"><v>0</v></c><c t=\"str\"><f>A1&amp;\"x\"</f><v><![CDATA[<b>&amp;]]></v></c></row>")
            << QStringList{"1: <a> & \"q\" 'A中|a&b|<b>&amp;"} << QString();
        // The first cell is B2, so A stays empty. B2 is shared string 1, "x y", and style 1 pads
        // 42 and 7 to six digits.
        QTest::newRow("attributes in any order, either quote, spaced")
            << rows("<row r='2'><c t='s' r='B2'><v>1</v></c><c s = \"1\"  r = \"C2\" ><v>42</v></c>"
                    "<c\nr=\"D2\"\ts=\"1\"\n><v>7</v></c></row>")
            << QStringList{"2: |x y|000042|000007"} << QString();
        // Row 1 has two empty cells, then an r-less cell in C. The self-closing row 2 has no cells
        // and is not returned. The next r-less row becomes 3: A=1, D3=4, then E=5 after D, with
        // extLst ignored. The last row becomes 4.
        QTest::newRow("self-closing cells and rows, no r attributes")
            << rows("<row r=\"1\"><c r=\"A1\"/><c r=\"B1\" s=\"1\"/><c><v>3</v></c></row><row r=\"2\"/>"
                    "<row><c><v>1</v></c><c r=\"D3\"><v>4</v></c><c><v>5</v><extLst/></c></row><row><c><v>6</v></c></row>")
            << QStringList{"1: ||3", "3: 1|||4|5", "4: 6"} << QString();
        // When a column is met again, the later value replaces the earlier one, so C1 shows 9. B1
        // was never given and stays empty.
        QTest::newRow("cells out of order, a cell met again")
            << rows("<row r=\"1\"><c r=\"C1\"><v>3</v></c><c r=\"A1\"><v>1</v></c><c r=\"C1\"><v>9</v></c></row>")
            << QStringList{"1: 1||9"} << QString();
        // A raw CRLF and a lone CR both become LF. The character reference &#13; and the _x000D_
        // escape both give a real CR, which survives.
        QTest::newRow("whitespace kept, line ends made LF, &#13; kept")
            << rows("<row r=\"1\"><c t=\"inlineStr\"><is><t xml:space=\"preserve\">  two  </t></is></c>"
                    "<c t=\"inlineStr\"><is><t>a\r\nb\rc&#13;d_x000D_e</t></is></c></row>")
            << QStringList{"1:   two  |a\nb\nc\rd\re"} << QString();
        // Run texts are joined without separators and rPh runs are dropped. Shared string 2 is
        // likewise read as 东京 without its phonetic run.
        QTest::newRow("rich text runs, phonetic runs dropped")
            << rows("<row r=\"1\"><c t=\"inlineStr\"><is><r><rPr><b/></rPr><t>富</t></r><r><t>文</t></r>"
                    "<rPh sb=\"0\" eb=\"1\"><t>ふ</t></rPh><phoneticPr fontId=\"1\"/></is></c><c t=\"s\"><v>2</v></c></row>")
            << QStringList{"1: 富文|东京"} << QString();
        // Text outside v is ignored. The comment inside v splits its text into "1" and "2", which
        // are joined to 12 in column B.
        QTest::newRow("prefixed names, comments, processing instructions, stray text")
            << QByteArray("<?xml version=\"1.0\"?><!-- by hand --><x:worksheet xmlns:x=\"http://schemas.openxmlformats."
                          "org/spreadsheetml/2006/main\"><x:sheetData>junk<x:row r=\"1\"><!-- c --><x:c r=\"B1\">"
                          "<?pi x?><x:v>1<!-- mid -->2</x:v></x:c>tail</x:row></x:sheetData></x:worksheet>")
            << QStringList{"1: |12"} << QString();
        // Encoded as UTF-16LE with a byte order mark and the declaration changed to match, so the
        // reader must detect the encoding from the bytes.
        QTest::newRow("UTF-16 part")
            << QByteArray(QStringEncoder(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom)(QString::fromUtf8(
                   sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is><t>中文 ü</t></is></c></row>").replace("UTF-8", "UTF-16"))))
            << QStringList{"1: 中文 ü"} << QString();
        // Only XML's predefined entities are accepted; an HTML entity ends the sheet with an error
        // and no rows.
        QTest::newRow("undeclared entity")
            << rows("<row r=\"1\"><c t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>") << QStringList()
            << "实体";
        QTest::newRow("document type declaration inside")
            << rows("<!DOCTYPE x><row r=\"1\"><c><v>1</v></c></row>") << QStringList() << "文档类型声明";
        QTest::newRow("row never closed")
            << rows("<row r=\"1\"><c><v>1</v></c>") << QStringList() << "标记不匹配";
        // 1048576 is the last row the grid has, so it is returned. The r-less row after it would
        // be 1048577 and ends the sheet as damaged.
        QTest::newRow("row after the last row")
            << rows("<row r=\"1048576\"><c><v>1</v></c></row><row><c><v>2</v></c></row>")
            << QStringList{"1048576: 1"} << "已损坏";
        // Not even the first row is returned, since 2147483647 is already past the grid's last
        // row.
        QTest::newRow("row number past 32 bits")
            << rows("<row r=\"2147483647\"><c><v>1</v></c></row><row r=\"99999999999999\"><c><v>2</v></c></row>")
            << QStringList() << "已损坏";
        // XFD is the last column, so the r-less cell after it lies outside the grid. The whole row
        // is refused rather than returned cut short.
        QTest::newRow("column after XFD")
            << rows("<row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>") << QStringList() << "已损坏";
        // The cut drops the 24 bytes of closing tags and 16 more, so the file ends inside the
        // second row's start tag. Row 1 is still returned, followed by an incomplete-file error.
        QTest::newRow("cut off") << sheetXml("<row r=\"1\"><c><v>1</v></c></row><row r=\"2\"><c><v>2</v>").chopped(40)
                                 << QStringList{"1: 1"} << "不完整";
    }
    void sheetXmlAsWritten() {
        QFETCH(QByteArray, sheet);
        QFETCH(QStringList, rows);
        QFETCH(QString, error);
        QTemporaryDir dir;
        // Three shared strings: 0 is "a&b", 1 is "x y" with its space kept, and 2 is 东京 built from
        // runs, with a phonetic run that must not show.
        const QByteArray shared = QByteArray("<sst ") + kNs +
                                  "><si><t>a&amp;b</t></si><si><t xml:space=\"preserve\">x y</t></si><si><r><t>东</t></r>"
                                  "<r><t>京</t></r><rPh><t>とうきょう</t></rPh></si></sst>";
        QString e;
        auto r = SpreadsheetReader::open(writeWorkbook(dir.filePath(QStringLiteral("t.xlsx")), sheet, shared), &e);
        QVERIFY2(r, qPrintable(e));
        QCOMPARE(readAll(*r), rows);
        // An empty expected error means the read must not fail; otherwise the message must contain
        // the expected part.
        QVERIFY2(error.isEmpty() ? !r->failed() : r->error().contains(error), qPrintable(r->error()));
        // The UTF-8 path must give the same rows and the same error from a fresh start of the
        // sheet.
        QVERIFY(r->selectSheet(0));
        QCOMPARE(readAllUtf8(*r), rows);
        QVERIFY2(error.isEmpty() ? !r->failed() : r->error().contains(error), qPrintable(r->error()));
    }

    // Bytes changed in a member are damage, found by the checksum: in a
    // stored member the text would otherwise read as changed, and a flipped
    // bit in deflated data is no zip bomb.
    void changedBytesAreDamage() {
        QTemporaryDir dir;
        QByteArray rows;
        // 2000 rows of distinct text make a member whose deflated size passes the 1000-byte check
        // below. i*7 equals 7000 only at row 1000, so the search below finds one place.
        for (int i = 1; i <= 2000; ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c t=\"inlineStr\"><is><t>收件人" + QByteArray::number(i * 7) +
                    " 广东省深圳市南山区科技园路" + QByteArray::number(i) + "号</t></is></c></row>";
        const QByteArray sheet = sheetXml(rows);
        const QByteArray shared = QByteArray("<sst ") + kNs + "/>";
        // Rewrites the file with the given bytes and reads every row. It returns the open error or
        // the reader's error, and an empty result means a clean read.
        auto readBack = [&](const QString& file, const QByteArray& bytes) {
            QFile f(file);
            f.open(QIODevice::WriteOnly | QIODevice::Truncate);
            f.write(bytes);
            f.close();
            QString e;
            auto r = SpreadsheetReader::open(file, &e);
            if (!r) return e;
            readAll(*r, 100000);
            return r->error();
        };
        const QString file = dir.filePath(QStringLiteral("w.xlsx"));

        // The stored copy keeps the sheet text readable in the archive bytes, so a character can
        // be changed in place while the XML stays well-formed.
        QFile f(writeWorkbook(file, sheet, shared, true));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray storedBytes = f.readAll();
        f.close();
        // The unchanged bytes must read cleanly, so any error after the edit comes from the edit
        // alone.
        QVERIFY(readBack(file, storedBytes).isEmpty());
        QByteArray changed = storedBytes;
        const qsizetype at = changed.indexOf("收件人7000");
        QVERIFY(at > 0);
        changed[at + 9] = '1';  // 7000 → 7100, still well-formed
        // The only damage is the changed digit; the checksum must catch it even though the sheet
        // would still parse.
        QVERIFY2(readBack(file, changed).contains(QStringLiteral("损坏")), qPrintable(readBack(file, changed)));

        // The same path is rewritten with deflated members, replacing the stored copy.
        QFile g(writeWorkbook(file, sheet, shared));
        QVERIFY(g.open(QIODevice::ReadOnly));
        const QByteArray deflated = g.readAll();
        g.close();
        // The first occurrence of the name is in the member's local header, which comes before the
        // central directory.
        const qsizetype name = deflated.indexOf("xl/worksheets/sheet1.xml");
        QVERIFY(name > 26);
        // From the local header layout, the two bytes before the name give the extra field length,
        // and 24 is the length of the name itself. Data therefore starts at name + 24 + extra.
        const qsizetype start = name + 24 + qFromLittleEndian<quint16>(deflated.constData() + name - 2);
        // The compressed size sits 12 bytes before the name, in the local header.
        const qsizetype length = qFromLittleEndian<quint32>(deflated.constData() + name - 12);
        QVERIFY(length > 1000);
        for (int k = 1; k < 16; ++k) {
            QByteArray flipped = deflated;
            // For k = 1 to 15 the flip falls at k/20 of the compressed data, from 5% to 75% in.
            // Each flip uses bit k % 8, so every bit position is tried.
            const qsizetype pos = start + length * k / 20;
            flipped[pos] = char(flipped[pos] ^ (1 << (k % 8)));
            const QString e = readBack(file, flipped);
            // Each flip must be reported as damage and never as an oversized expansion.
            QVERIFY2(e.contains(QStringLiteral("损坏")) && !e.contains(QStringLiteral("庞大")),
                     qPrintable(QString::number(k) + u' ' + e));
        }
    }

    // A sheet of a few megabytes is read in pieces; cells cut by the piece
    // boundaries still read whole, entities and all.
    void longSheetReadInPieces() {
        QByteArray rows;
        // 60000 rows of inline text make a sheet of a few megabytes, so many cells and entities
        // straddle the reader's piece boundaries.
        const int n = 60000;
        for (int i = 1; i <= n; ++i)
            rows += "<row r=\"" + QByteArray::number(i) + "\"><c r=\"A" + QByteArray::number(i) +
                    "\" t=\"inlineStr\"><is><t>第" + QByteArray::number(i) + "行 &amp; &#x4E2D;</t></is></c><c t=\"s\"><v>" +
                    QByteArray::number(i % 2) + "</v></c></row>";
        QTemporaryDir dir;
        auto r = SpreadsheetReader::open(
            writeWorkbook(dir.filePath(QStringLiteral("long.xlsx")), sheetXml(rows),
                          QByteArray("<sst ") + kNs + "><si><t>even</t></si><si><t>odd</t></si></sst>"),
            nullptr);
        QVERIFY(r);
        SheetRow row;
        int read = 0;
        while (r->nextRow(&row)) {
            ++read;
            // Cell A is the row number with &amp; and &#x4E2D; decoded. Cell B is shared string i
            // % 2, so odd rows give index 1, "odd".
            const QStringList want{QStringLiteral("第%1行 & 中").arg(read),
                                   read % 2 ? QStringLiteral("odd") : QStringLiteral("even")};
            // Row numbers must run 1, 2, 3 without a gap, and every cell must match, or the first
            // bad row is named.
            if (row.number != read || row.cells != want)
                QFAIL(qPrintable(QStringLiteral("row %1: %2").arg(row.number).arg(row.cells.join(u'|'))));
        }
        QVERIFY2(!r->failed(), qPrintable(r->error()));
        // All 60000 rows must arrive; a short count would mean a piece boundary ended the sheet
        // early.
        QCOMPARE(read, n);
    }

    // A legacy file past 7 MB keeps part of its sector allocation table in
    // extension sectors the header points to; the workbook here lies in
    // sectors only that part describes. Written sparse, it costs no disk.
    void xlsAllocationTableInExtensionSectors() {
        // Little-endian writers for the binary header, table and directory fields.
        auto u16 = [](QByteArray& b, int at, quint16 v) { qToLittleEndian(v, b.data() + at); };
        auto u32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
        // Each record is a 4-byte header of type and body length, followed by the body.
        auto record = [&](quint16 type, const QByteArray& body) {
            QByteArray r(4, '\0');
            u16(r, 0, type);
            u16(r, 2, quint16(body.size()));
            return r + body;
        };
        const QByteArray bof = QByteArray::fromHex("0006050000000000000000000000000000");
        QByteArray sheetBof = bof;
        sheetBof[2] = 0x10;
        const QByteArray name = QByteArray("\x01\x01", 2) + QByteArray::fromHex("DC8F");  // 远
        const QByteArray label = QByteArray::fromHex("000000000000") + QByteArray("\x02\x00\x01", 3) +
                                 QByteArray::fromHex("DC8F0459");  // 远处
        // Globals are a BOF record, a record naming the sheet, and an end record.
        QByteArray globals = record(0x0809, bof.left(16)) + record(0x0085, QByteArray(6, '\0') + name) +
                             record(0x000A, {});
        // The first record takes 4 header bytes plus 16 of body, so byte 24 is the first body byte
        // of the second record. It is set to the globals' length, where the sheet's records begin.
        u32(globals, 24, quint32(globals.size()));  // where the sheet starts
        QByteArray workbook = globals + record(0x0809, sheetBof.left(16)) + record(0x0204, label) +
                              record(0x000A, {});
        // Padded to 4096 bytes, exactly eight 512-byte sectors, matching the eight-sector chain
        // and the size given in the directory.
        workbook.append(4096 - workbook.size(), '\0');

        // Table sectors are 0 to 109, the extension sector is 110 and the directory is 111. Each
        // table sector holds 128 entries, so the workbook at sector 14000 has its entry in table
        // sector 14000 / 128 = 109, the one only the extension sector lists.
        const int fatSectors = 110, difat = 110, directory = 111, data = 14000;
        QByteArray head(512, '\0'), fat(fatSectors * 512, '\xFF'), ext(512, '\xFF'), dir(512, '\0');
        head.replace(0, 8, QByteArray::fromHex("D0CF11E0A1B11AE1"));
        u16(head, 24, 0x3E), u16(head, 26, 3), u16(head, 28, 0xFFFE), u16(head, 30, 9), u16(head, 32, 6);
        u32(head, 44, fatSectors), u32(head, 48, directory), u32(head, 56, 4096);
        u32(head, 60, 0xFFFFFFFE), u32(head, 68, difat), u32(head, 72, 1);
        // The header has room for 109 table sector numbers, 0 to 108.
        for (int i = 0; i < 109; ++i) u32(head, 76 + 4 * i, i);
        // The extension sector supplies the 110th table sector, 109, and its last slot ends the
        // extension chain.
        u32(ext, 0, 109);
        u32(ext, 508, 0xFFFFFFFE);
        // Sectors that the table itself occupies carry their own marker, and the extension sector
        // and directory get theirs below. Every other entry stays all ones except the workbook
        // chain.
        for (int i = 0; i < fatSectors; ++i) u32(fat, 4 * i, 0xFFFFFFFD);
        u32(fat, 4 * difat, 0xFFFFFFFC);
        u32(fat, 4 * directory, 0xFFFFFFFE);
        // Sectors 14000 to 14007 are chained in order, with the eighth ending the chain.
        for (int i = 0; i < 8; ++i) u32(fat, 4 * (data + i), i < 7 ? data + i + 1 : 0xFFFFFFFE);
        const QString entryNames[] = {QStringLiteral("Root Entry"), QStringLiteral("Workbook")};
        // Directory entries are 128 bytes each. Each name is written as UTF-16 with its byte
        // length including a terminator, 2 * size + 2. The root entry links to entry 1, and the
        // Workbook entry starts at sector data with size 4096.
        for (int e = 0; e < 2; ++e) {
            const QString& n = entryNames[e];
            for (int i = 0; i < n.size(); ++i) u16(dir, 128 * e + 2 * i, n[i].unicode());
            u16(dir, 128 * e + 64, quint16(2 * n.size() + 2));
            dir[128 * e + 66] = e == 0 ? 5 : 2;
            u32(dir, 128 * e + 68, 0xFFFFFFFF), u32(dir, 128 * e + 72, 0xFFFFFFFF);
            u32(dir, 128 * e + 76, e == 0 ? 1 : 0xFFFFFFFF);
            u32(dir, 128 * e + 116, e == 0 ? 0xFFFFFFFE : data);
            u32(dir, 128 * e + 120, e == 0 ? 0 : 4096);
        }
        QTemporaryDir tmp;
        const QString file = tmp.filePath(QStringLiteral("large.xls"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Header then sectors 0 to 111 in order: 110 table sectors, the extension sector and the
        // directory.
        f.write(head + fat + ext + dir);
        // Sector n begins at (n + 1) * 512 after the 512-byte header, so sector 14000 lies at
        // 7,168,512 bytes. The gap before it is left as a hole.
        QVERIFY(f.seek(qint64(data + 1) * 512));
        f.write(workbook);
        f.close();

        QString error;
        auto r = SpreadsheetReader::open(file, &error);
        QVERIFY2(r, qPrintable(error));
        // The sheet name and the cell can only be read if sector 109 of the table is found through
        // the extension sector.
        QCOMPARE(r->sheetNames(), QStringList{"远"});
        QCOMPARE(readAll(*r), QStringList{"1: 远处"});
    }

    // A sheet claiming the whole grid yields its few cells; columns past the
    // reader's width are dropped.
    void hugeDimensions() {
        QString error;
        auto r = SpreadsheetReader::open(fixture(QStringLiteral("hostile_huge.xlsx")), &error);
        QVERIFY2(r, qPrintable(error));
        // The declared size is reported as claimed, 1048576 rows, even though only two rows hold
        // cells.
        QCOMPARE(r->declaredRows(), 1048576);
        r->setMaxColumns(61);
        // Only the two rows with cells are returned, so nothing is built for the empty rows
        // between.
        QCOMPARE(readAll(*r), (QStringList{"1: 姓名", "1048576: 末行"}));
        QVERIFY(!r->failed());
        // A sheet without even a title row reads as no rows and no failure.
        auto empty = SpreadsheetReader::open(fixture(QStringLiteral("hostile_noheader.xlsx")), &error);
        QVERIFY(empty);
        QVERIFY(readAll(*empty).isEmpty());
        QVERIFY(!empty->failed());
    }

    // raw is the stored number text, code a format code, where empty means no code, and shown what
    // formatNumber must give.
    void numberFormats_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        QTest::newRow("general long id") << "245932725488808666" << "General" << "245932725488808666";
        // A whole number in scientific notation is shown with all its digits and no exponent, like
        // the long id above it.
        QTest::newRow("general scientific whole") << "1.2345678901234E+17" << "" << "123456789012340000";
        QTest::newRow("general fraction") << "0.30000000000000004" << "" << "0.3";
        QTest::newRow("zero padded") << "10020" << "000000" << "010020";
        QTest::newRow("grouped money") << "-1234.5" << "\"¥\"#,##0.00;[Red]-#,##0.00" << "-¥1,234.50";
        QTest::newRow("percent") << "0.125" << "0.0%" << "12.5%";
        QTest::newRow("suffix text") << "3" << "0\"件\"" << "3件";
        // Date formats in any spelling come out as ISO dates; serial 45296 is 2024-01-05.
        QTest::newRow("CJK date") << "45296" << "yyyy\"年\"m\"月\"d\"日\"" << "2024-01-05";
        // 0.5625 of a day is 13.5 hours, shown with seconds as 13:30:00 even though the code has
        // none.
        QTest::newRow("time") << "0.5625" << "h:mm" << "13:30:00";
        QTest::newRow("text format") << "42" << "@" << "42";
        // Serial 60 is shown as the 29 February 1900 that the Excel calendar counts.
        QTest::newRow("leap day Excel invents") << "60" << "yyyy-mm-dd" << "1900-02-29";
    }
    void numberFormats() {
        QFETCH(QString, raw);
        QFETCH(QString, code);
        QFETCH(QString, shown);
        // The format is parsed from its code once and applied to the raw text.
        QCOMPARE(platform::formatNumber(raw, platform::NumberFormat::fromCode(code)), shown);
    }

    // The export keeps every character (those XML cannot carry as escapes,
    // in well-formed XML), refuses what a cell cannot hold and reads back
    // through the same reader.
    void writerRoundTrip() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("out.xlsx"));
        platform::XlsxWriter w;
        QVERIFY(w.open(file));
        // The empty middle title must still hold column B.
        QVERIFY(w.writeHeader({QStringLiteral("名称"), QString(), QStringLiteral("备注")}));
        // Leading and trailing spaces, an empty cell, CRLF, a literal _x0041_ that must not be
        // decoded on reading, XML specials, control characters, NUL, noncharacters and an emoji
        // must all read back unchanged.
        const QStringList cells{QStringLiteral(" 0042 "), QString(), QStringLiteral("a\r\nb _x0041_ <&> \u0001 中_x4E2D"),
                                QStringLiteral("cut") + QChar(0) + QStringLiteral("here\u000B\uFFFE\uFFFFend😀")};
        QVERIFY(w.writeRow(cells));
        // Bytes that are not UTF-8 (a text column holding other bytes) are
        // replaced, never written raw; an encoded surrogate is escaped.
        QVERIFY(w.writeRow(std::vector<std::string_view>{std::string_view("x\xC3(\xFFy\xED\xA0\x80", 8)}));
        QVERIFY(w.finish());
        {
            // The sheet part is parsed right through with Qt's XML reader, so every escape written
            // must be well-formed XML.
            platform::ZipArchive zip;
            QString e;
            QVERIFY2(zip.open(file, &e), qPrintable(e));
            QXmlStreamReader xml(zip.read(QStringLiteral("xl/worksheets/sheet1.xml"), &e));
            while (!xml.atEnd()) xml.readNext();
            QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        }
        // Only the finished file may remain in the directory, with no temporary files left beside
        // it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
        QString error;
        auto r = SpreadsheetReader::open(file, &error);
        QVERIFY2(r, qPrintable(error));
        SheetRow row;
        // The first row is the header; the second is the cell row compared next.
        QVERIFY(r->nextRow(&row));
        QVERIFY(r->nextRow(&row));
        QCOMPARE(row.cells, cells);
        QVERIFY(r->nextRow(&row));
        QCOMPARE(row.cells, QStringList{QStringLiteral("x\uFFFD(\uFFFDy") + QChar(0xD800)});

        platform::XlsxWriter tooLong;
        QVERIFY(tooLong.open(dir.filePath(QStringLiteral("long.xlsx"))));
        QVERIFY(tooLong.writeHeader({QStringLiteral("名称"), QStringLiteral("备注")}));
        QVERIFY(tooLong.writeRow({QStringLiteral("a"), QStringLiteral("b")}));
        // 32768 is one character over the 32767 a cell holds. The row is refused with a message
        // naming row 3 (header, "a b" row, this row), column B and its title "备注".
        QVERIFY(!tooLong.writeRow({QStringLiteral("a"), QString(32768, u'x')}, &error));
        QCOMPARE(error, QStringLiteral("第3行第B列（备注）的内容有32768个字符，超过表格单元格最多能容纳的32767个字符，"
                                       "导出已中止（内容不会被截断）"));
        // After the refusal the writer is aborted, and the check below shows long.xlsx is not left
        // on disk.
        tooLong.abort();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.xlsx"});
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestSpreadsheets)
#include "tst_spreadsheets.moc"
