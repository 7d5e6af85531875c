// The spreadsheet import: matching columns to items, choosing the title row
// and sheet, the repeat check, the log, the row cap and stopping.

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTextStream>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "batch/spreadsheet_import.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using batch::ImportScene;
using batch::SpreadsheetImport;

namespace {

// Builds a path under tests/data in the source tree named by BILLPRINT_TEST_SOURCE. When the
// variable is unset, the path starts at /tests/data/.
QString fixture(const QString& name) {
    return qEnvironmentVariable("BILLPRINT_TEST_SOURCE") + QStringLiteral("/tests/data/") + name;
}

// "item<-column title" for every bound target, in target order.
QStringList bindings(const SpreadsheetImport& imp) {
    // Lists bindings in target order, not column order. For each target i with binding(i) >= 0, it
    // scans columns() for the entry whose column number equals the binding and writes
    // "item<-title". So the titles "城市,会员ID" give 单位全称<-会员ID before 市<-城市.
    QStringList out;
    const auto& t = batch::importTargets();
    for (int i = 0; i < int(t.size()); ++i)
        if (imp.binding(i) >= 0)
            for (const auto& e : imp.columns())
                if (e.column == imp.binding(i)) out << t[i].item + QStringLiteral("<-") + e.title;
    return out;
}

}  // namespace

class TestSpreadsheetImport : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    std::unique_ptr<store::Database> db;
    // Answers the import's questions. init clears its recorded messages and queued answers and
    // sets its default answer to true, so a test that queues nothing answers 是 to every question.
    platform::RecordingMessageSink sink;

    // Writes text as UTF-8 into the fixture folder and returns the path. name is appended straight
    // to dir->path(), which must therefore end in a separator. The open is not checked, so a
    // failure shows up later as openFile failing.
    QString csv(const QString& name, const QString& text) {
        const QString path = dir->path() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }
    // Runs sql on the test's connection and returns the first field of each result row as text; a
    // failing query gives an empty list.
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q(db->db());
        q.exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    // The import log is an ini file in the fixture folder. Each run rewrites it, so an IniFile
    // opened earlier has to reload.
    QString logPath() const { return dir->path() + QStringLiteral("ImportLog.txt"); }

private slots:
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
        sink.clear();
        sink.answers.clear();
        sink.defaultAnswer = true;
    }
    // The database is released before its folder fixture, so the connection closes before the
    // fixture is destroyed.
    void cleanup() {
        db.reset();
        dir.reset();
    }

    // Synonyms form a comma list in which each piece is trimmed, spaces and tabs alike, and empty
    // pieces are skipped. A piece without a star must equal the title, ignoring a-z case. A piece
    // with stars matches a title that contains the text between them, and there case counts. A
    // bare star matches nothing.
    void titleTest_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("synonyms");
        QTest::addColumn<bool>("match");
        QTest::newRow("exact, a-z case ignored") << "NAME" << "联系人,name" << true;
        QTest::newRow("star: contained") << "收货人姓名" << "*姓名*" << true;
        QTest::newRow("star: case counts") << "NAME" << "*name*" << false;
        QTest::newRow("star alone never matches") << "x" << "*" << false;
        QTest::newRow("exact only when no star") << "城市名" << "城市" << false;
        QTest::newRow("every piece trimmed: first") << "a" << "a ,b" << true;
        QTest::newRow("every piece trimmed: tab") << "订单编号" << "\t订单编号,订单ID" << true;
        QTest::newRow("every piece trimmed: last") << "b" << "a, b" << true;
        QTest::newRow("empty pieces skipped") << "b" << ",,b," << true;
    }
    void titleTest() {
        QFETCH(QString, title);
        QFETCH(QString, synonyms);
        QFETCH(bool, match);
        QCOMPARE(batch::matchColumnOK(title, synonyms), match);
    }

    // Targets take columns left to right, the earlier target first; the
    // shipped synonyms bind what shop back-ends export.
    void automaticMatching_data() {
        QTest::addColumn<int>("scene");
        QTest::addColumn<QString>("titles");
        QTest::addColumn<QStringList>("bound");
        // The scene travels through the data table as an int and is cast back to ImportScene in
        // automaticMatching.
        const int book = int(ImportScene::AddressBook), list = int(ImportScene::Receivers);
        // The empty second title is skipped, and 电话 still binds to its own column, the third.
        QTest::newRow("gap in titles") << book << "姓名,,电话" << QStringList{"联系人<-姓名", "电话<-电话"};
        QTest::newRow("城市 is the city, 会员ID the name") << list << "城市,会员ID"
                                                     << QStringList{"单位全称<-会员ID", "市<-城市"};
        // 电话 at column 2 and 联系电话 at column 5 both suit the phone; the leftmost column wins and
        // 联系电话 stays unbound.
        QTest::newRow("left column wins") << book << "x,电话,y,z,联系电话" << QStringList{"电话<-电话"};
        // 电话号码 contains the phone word but stays unbound, because 固定电话 and 移动电话 take 电话 and 手机 as
        // exact names first.
        QTest::newRow("exact names before containment") << book << "移动电话,固定电话,电话号码"
                                                        << QStringList{"电话<-固定电话", "手机<-移动电话"};
        // Titles with 买家 and 收货人 prefixes bind through the shipped synonyms, while 买家支付宝账号, 买家应付货款
        // and 订单备注 stay unbound.
        QTest::newRow("Taobao orders") << list
            << "订单编号,买家会员名,买家支付宝账号,买家应付货款,买家留言,收货人姓名,收货地址,联系电话,联系手机,"
               "宝贝标题,宝贝总数量,订单备注"
            << QStringList{"单位全称<-买家会员名", "联系人<-收货人姓名", "电话<-联系电话", "手机<-联系手机",
                           "地址<-收货地址", "备注<-买家留言", "物品内容<-宝贝标题", "件数<-宝贝总数量",
                           "订单号<-订单编号"};
        QTest::newRow("Pinduoduo orders") << list << "订单号,商品,收货人,手机,省,市,区,街道,详细地址,商品数量(件)"
            << QStringList{"联系人<-收货人", "手机<-手机", "省<-省", "市<-市", "镇区<-区", "地址<-详细地址",
                           "物品内容<-商品", "件数<-商品数量(件)", "订单号<-订单号"};
        // No title binds 联系人 here. Titles joined with "/" bind as a whole, so 手机 takes
        // 收货人手机号/提货人手机号.
        QTest::newRow("Youzan orders") << list
            << "订单号,收货人/提货人,收货人手机号/提货人手机号,收货人省份,收货人城市,收货人地区,详细收货地址/提货地址,"
               "商品名称,买家备注"
            << QStringList{"手机<-收货人手机号/提货人手机号", "省<-收货人省份", "市<-收货人城市",
                           "镇区<-收货人地区", "地址<-详细收货地址/提货地址", "备注<-买家备注", "物品内容<-商品名称",
                           "订单号<-订单号"};
        // 所在地区 binds 省 and 区县 binds 镇区.
        QTest::newRow("hand-made list") << book
            << "客户名称,收件人,手机号码,固定电话,所在地区,城市,区县,详细地址,邮政编码"
            << QStringList{"单位全称<-客户名称", "联系人<-收件人", "电话<-固定电话", "手机<-手机号码",
                           "省<-所在地区", "市<-城市", "镇区<-区县", "地址<-详细地址", "邮编<-邮政编码"};
    }
    void automaticMatching() {
        QFETCH(int, scene);
        QFETCH(QString, titles);
        QFETCH(QStringList, bound);
        // Each data row writes its titles plus one data row "1,2" as t.csv. openFile does the
        // matching, so the bindings can be read right after it.
        SpreadsheetImport imp(db->db(), ImportScene(scene));
        QString error;
        QVERIFY2(imp.openFile(csv(QStringLiteral("t.csv"), titles + QStringLiteral("\n1,2\n")), &error),
                 qPrintable(error));
        QCOMPARE(bindings(imp), bound);
    }

    // Titles under a merged caption, on the second sheet.
    void titleRowAndSheet() {
        SpreadsheetImport imp(db->db(), ImportScene::Receivers);
        QString error;
        QVERIFY2(imp.openFile(fixture(QStringLiteral("orders_xlsxwriter.xlsx")), &error), qPrintable(error));
        // sheet() counts from 0 and titleRow() from 1: this is the second sheet, and the row below
        // the merged caption.
        QCOMPARE(imp.sheet(), 1);
        QCOMPARE(imp.titleRow(), 2);
        // Column texts read "列<number>:<title>", numbered from 1.
        QCOMPARE(imp.columns().first().text(), QStringLiteral("列1:收货人姓名"));
        // A first row that matches keeps its place even when later rows match too.
        QVERIFY(imp.openFile(csv(QStringLiteral("a.csv"), QStringLiteral("姓名,电话\n手机,地址\n")), &error));
        QCOMPARE(imp.titleRow(), 1);
        // A first row holding only a caption is passed over, and the titles are found on row 2.
        QVERIFY(imp.openFile(csv(QStringLiteral("b.csv"), QStringLiteral("2024年订单\n姓名,电话\n张,1\n")), &error));
        QCOMPARE(imp.titleRow(), 2);
        // Data rows are no titles, however many targets their texts contain
        // (省 in an address, 电话 in a remark): a weak title row keeps its place.
        QVERIFY(imp.openFile(csv(QStringLiteral("w.csv"), QStringLiteral("顾客,号码,地址,附言\n"
                                                                          "张三,13800138000,深圳南山,到了打电话\n"
                                                                          "李四,,广东省广州市天河区,到了打电话\n")),
                             &error));
        // Only 地址 names a target; 顾客, 号码 and 附言 stay unbound, and row 1 remains the title row.
        QCOMPARE(imp.titleRow(), 1);
        QCOMPARE(bindings(imp), QStringList{"地址<-地址"});
    }

    // Returning customers: a criterion the row has no value for never
    // holds; the phone is the telephone, else the mobile, found in either
    // column.
    void repeatCheck_data() {
        QTest::addColumn<QString>("criteria");  // N 全称, C 联系人, P 电话
        QTest::addColumn<QString>("rows");      // 单位全称,联系人,电话,手机,地址
        // stored is the count that run reports, and logN3 is the LOG entry N3, empty when absent.
        // LOG keys are sheet row numbers, so N3 is the second data row.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("logN3");
        const QString repeatN3 = QStringLiteral("重复，单位：,联系人：程淑珍,电话：");
        // The company is empty, so the name criterion never holds and neither row is a repeat,
        // even with NCP; the next data row behaves the same with the same mobile.
        QTest::newRow("same name, another mobile") << "NCP" << ",程淑珍,,13800000001,杭州\n,程淑珍,,13900000002,宁波\n"
                                                   << 2 << "";
        QTest::newRow("same name and mobile, no company") << "NCP" << ",程淑珍,,13800000001,杭州\n,程淑珍,,13800000001,宁波\n"
                                                          << 2 << "";
        // By contact and phone alone, the same name and mobile make row 3 a repeat. Only one row
        // is stored, and the log names the contact with an empty 电话 because that row has no
        // telephone.
        QTest::newRow("same name and mobile, by contact and phone")
            << "CP" << ",程淑珍,,13800000001,杭州\n,程淑珍,,13800000001,宁波\n" << 1 << repeatN3;
        // The number sits in 电话 on row 2 and in 手机 on row 3, and it still counts as the same
        // phone.
        QTest::newRow("mobile stored as a telephone") << "CP" << ",程淑珍,13800000001,,杭州\n,程淑珍,,13800000001,宁波\n"
                                                      << 1 << repeatN3;
        // Neither row has a phone, so the phone criterion never holds and both rows are stored.
        QTest::newRow("no phone at all") << "CP" << ",程淑珍,,,杭州\n,程淑珍,,,宁波\n" << 2 << "";
        QTest::newRow("company, contact and telephone") << "NCP" << "甲公司,张三,0571-1,,杭州\n甲公司,张三,0571-1,,宁波\n"
                                                        << 1 << "重复，单位：甲公司,联系人：张三,电话：0571-1";
        // Rows with no company, contact or phone are invalid whatever the criteria; none is stored
        // and each is logged.
        QTest::newRow("empty everything") << "NCP" << ",,,,杭州\n,,,,宁波\n" << 0
                                          << "无效行，联系人、电话、全称均为空！";
    }
    void repeatCheck() {
        QFETCH(QString, criteria);
        QFETCH(QString, rows);
        QFETCH(int, stored);
        QFETCH(QString, logN3);
        SpreadsheetImport imp(db->db(), ImportScene::Receivers);
        QString error;
        QVERIFY(imp.openFile(csv(QStringLiteral("r.csv"), QStringLiteral("单位全称,联系人,电话,手机,地址\n") + rows), &error));
        // options() returns a reference; the letters in criteria switch the three repeat criteria
        // on or off before run.
        auto& o = imp.options();
        o.byName = criteria.contains(u'N');
        o.byContact = criteria.contains(u'C');
        o.byPhone = criteria.contains(u'P');
        // The stored count of the run is compared first, then the log file is read afresh.
        QCOMPARE(imp.run(sink, logPath()).stored, stored);
        QCOMPARE(platform::IniFile(logPath()).readString(QStringLiteral("LOG"), QStringLiteral("N3")), logN3);
    }

    // Rows without a cell are rows of the sheet: counted, logged, skipped.
    // Cells are stored trimmed of any white space, full-width too.
    void emptySheetRows() {
        SpreadsheetImport imp(db->db(), ImportScene::Receivers);
        QString error;
        // Row 1 holds the titles and rows 2, 4 and 5 are empty lines. Rows 3 and 6 hold names
        // padded with U+3000, U+00A0, a tab, a plain space and U+2003.
        QVERIFY(imp.openFile(csv(QStringLiteral("e.csv"),
                                 QStringLiteral("联系人,电话\n\n\u3000张三\u00a0,1\n\n\n\t李四 \u2003,2\n")),
                             &error));
        // The repeat check is off, so only emptiness decides which rows are skipped.
        imp.options().judgeRepeated = false;
        const auto r = imp.run(sink, logPath());
        QCOMPARE(r.stored, 2);
        QCOMPARE(r.skipped, 3);
        QCOMPARE(column(QStringLiteral("SELECT \"联系人\" FROM ReceiverList ORDER BY ID")), (QStringList{"张三", "李四"}));
        platform::IniFile log(logPath());
        // Total counts the five rows after the title row, empty ones included.
        QCOMPARE(log.readString(QStringLiteral("INFO"), QStringLiteral("Total")), QStringLiteral("本次任务数据共有：5行"));
        // Each empty line is logged under its own sheet row number.
        for (const char* n : {"N2", "N4", "N5"})
            QCOMPARE(log.readString(QStringLiteral("LOG"), QLatin1String(n)), QStringLiteral("无效行，联系人、电话、全称均为空！"));
    }

    // Address book: values stored as text, apostrophes dropped once,
    // invalid and repeated rows logged, the second run skips every row.
    void addressBookRun() {
        // Row 2's telephone starts with an apostrophe and has another one inside. Row 3 has only
        // an address, and row 4's 0042 must keep its leading zeros.
        const QString file = csv(QStringLiteral("p.csv"),
                                 QStringLiteral("单位全称,联系人,电话,地址,单位类型\n"
                                                "甲公司,张三,'0755-1234'5,深圳,我方单位\n"
                                                ",,,只有地址,\n"
                                                "乙公司,李四,0042,北京,其他\n"));
        SpreadsheetImport imp(db->db(), ImportScene::AddressBook);
        QString error;
        QVERIFY(imp.openFile(file, &error));
        // With unitTypeFixed off, the cbACCType target is bound to column 5, 单位类型; binding numbers
        // count from 1, like the column texts.
        imp.options().unitTypeFixed = false;
        imp.setBinding(batch::importTargetIndex(QStringLiteral("cbACCType")), 5);
        auto r = imp.run(sink, logPath());
        QCOMPARE(r.stored, 2);
        QCOMPARE(r.skipped, 1);
        // Only the leading apostrophe is dropped, so '0755-1234'5 becomes 0755-1234'5. 我方单位 is
        // kept as it is, and 其他 is stored as 往来单位.
        QCOMPARE(column(QStringLiteral("SELECT \"电话\" || '|' || \"单位类型\" FROM CKPersonalInfoTable ORDER BY ID")),
                 (QStringList{"0755-1234'5|我方单位", "0042|往来单位"}));
        platform::IniFile log(logPath());
        // The address-only row 3 is the one skipped.
        QCOMPARE(log.readString(QStringLiteral("LOG"), QStringLiteral("N3")),
                 QStringLiteral("无效行，联系人、电话、全称均为空！"));
        QCOMPARE(log.readString(QStringLiteral("INFO"), QStringLiteral("Finish")),
                 QStringLiteral("导入结束，共有 2 条导入成功！\r\n 其中跳过了1 条重复的或无效(单位、联系人、电话都为空)的记录！"));

        // Again, asking on repeats: 是 skips, 否 adds.
        imp.options().alert = true;
        // The same file runs again with alert on. 甲公司 is asked about first and answered 是, so it
        // is skipped; 乙公司 gets 否 and is added again, the one row stored.
        sink.answers = {true, false};
        r = imp.run(sink, logPath());
        QCOMPARE(r.stored, 1);
        QCOMPARE(sink.messages.front().text,
                 QStringLiteral("单位\"甲公司(联系人:张三)\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！"));
        QCOMPARE(sink.messages.front().caption, QStringLiteral("记录已经存在"));
        // The run rewrote the log, so the IniFile reads it anew.
        log.reload();
        QCOMPARE(log.readString(QStringLiteral("LOG"), QStringLiteral("N2")),
                 QStringLiteral("重复，单位：甲公司,联系人：张三,电话：0755-1234'5"));
        // A repeat answered 否 leaves no LOG entry for its row.
        QVERIFY(!log.valueExists(QStringLiteral("LOG"), QStringLiteral("N4")));
    }

    // No criterion: the question first; 否 ends the run before any row.
    // Name, contact and address unbound: refused.
    void refusals() {
        SpreadsheetImport imp(db->db(), ImportScene::Receivers);
        QString error;
        QVERIFY(imp.openFile(csv(QStringLiteral("r.csv"), QStringLiteral("联系人,电话\n张三,1\n")), &error));
        // All three criteria are off. The queued 否 answers the warning, and the run ends with ran
        // false before any row.
        imp.options().byName = imp.options().byContact = imp.options().byPhone = false;
        sink.answers = {false};
        QVERIFY(!imp.run(sink, logPath()).ran);
        QCOMPARE(sink.last(), QStringLiteral("你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？"));
        // With the queue used up, the default 是 applies and the row goes in without a check.
        QVERIFY(imp.run(sink, logPath()).ran);  // 是: imported without a check
        QCOMPARE(column(QStringLiteral("SELECT \"联系人\" FROM ReceiverList")), QStringList{"张三"});

        // Titles that bind only phone targets leave name, contact and address unbound, so run
        // refuses with the message below and reports ran false.
        QVERIFY(imp.openFile(csv(QStringLiteral("s.csv"), QStringLiteral("电话,手机\n1,2\n")), &error));
        QVERIFY(!imp.run(sink, logPath()).ran);
        QCOMPARE(sink.last(),
                 QStringLiteral("收、发件单位名称、联系人、地址不能同时为空，请选择有效的Excel数据文件并匹配项目！"));
    }

    // Batch list: order number and member name go to the remark; a name
    // column that is the member column gets the member prefix.
    void batchRemark() {
        SpreadsheetImport imp(db->db(), ImportScene::Receivers);
        QString error;
        QVERIFY(imp.openFile(csv(QStringLiteral("o.csv"), QStringLiteral("联系人,备注,订单号,旺旺,地址\n"
                                                                          "张三,加急,A1,abc,深圳\n"
                                                                          "李四,,B2,,北京\n")),
                             &error));
        // Both options are on, and cbName is bound to the same column as the 会员ID target.
        imp.options().orderIdOn = imp.options().memberIdOn = true;
        imp.setBinding(batch::importTargetIndex(QStringLiteral("cbName")),
                       imp.binding(batch::importTargetIndex(QStringLiteral("会员ID"))));
        QVERIFY(imp.run(sink, logPath()).ran);
        // For row 2, 全称 gets "会员ID:" plus the member, and 备注 is the remark, a space, "订单号:A1;" and
        // the member part. Row 3 has an empty member and remark, so it keeps only "订单号:B2;" and
        // its 全称 stays empty with no prefix.
        QCOMPARE(column(QStringLiteral("SELECT \"全称\" || '|' || \"备注\" FROM ReceiverList ORDER BY ID")),
                 (QStringList{"会员ID:abc|加急 订单号:A1;会员ID:abc", "|订单号:B2;"}));
    }

    // The row cap comes from Config.ini and keeps its message; stopping asks
    // after every row until answered 是; a file that breaks mid-way leaves
    // the rows before it stored and the log saying where it stopped.
    void capStopAndBrokenFile() {
        QString rows = QStringLiteral("联系人,电话\n");
        // Six data rows, 人0 to 人5, with phones 0 to 5.
        for (int i = 0; i < 6; ++i) rows += QStringLiteral("人%1,%1\n").arg(i);
        const QString file = csv(QStringLiteral("c.csv"), rows);
        SpreadsheetImport imp(db->db(), ImportScene::AddressBook);
        QString error;
        QVERIFY(imp.openFile(file, &error));
        // With maxRows 4, three rows are stored before the cap ends the run, limitHit is set and
        // the cap's message is shown.
        imp.options().maxRows = 4;
        auto r = imp.run(sink, logPath());
        QVERIFY(r.limitHit);
        QCOMPARE(r.stored, 3);
        QVERIFY(sink.texts().contains(QStringLiteral("导入中止，一次最大行数为4")));

        // The cap is raised and the repeat check is off, so the same six rows import again. The
        // stop callback always says yes, so the question follows each row.
        imp.options().maxRows = 6000;
        imp.options().judgeRepeated = false;
        // 否 after the first row and 是 after the second give two rows stored and two questions. The
        // log places the stop after row 3, the sheet row of the second data row.
        sink.answers = {false, true};
        r = imp.run(sink, logPath(), {}, [] { return true; });
        QVERIFY(r.stopped);
        QCOMPARE(r.stored, 2);
        QCOMPARE(sink.texts().count(QStringLiteral("需要中止导出操作吗？")), 2);
        platform::IniFile log(logPath());
        QCOMPARE(log.readString(QStringLiteral("INFO"), QStringLiteral("Stop")), QStringLiteral("在第3行之后中止"));

        // UTF-8 for the first megabyte, then a GBK line.
        QByteArray big("联系人,电话\n");
        // Lines are added until the file reaches 3 << 19 = 1572864 bytes; n counts the lines
        // added.
        int n = 0;
        while (big.size() < (3 << 19)) big += QStringLiteral("人%1,%1\n").arg(++n).toUtf8();
        // These bytes are not valid UTF-8, so reading fails at this line.
        big += QByteArray("\xd5\xc5\xc8\xfd,1\n");
        QFile f(dir->path() + QStringLiteral("broken.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(big);
        f.close();
        SpreadsheetImport broken(db->db(), ImportScene::Receivers);
        QVERIFY(broken.openFile(f.fileName(), &error));
        broken.options().judgeRepeated = false;
        // The cap is high enough and the repeat check is off, so only the read error ends the run.
        broken.options().maxRows = 1000000;
        r = broken.run(sink, logPath());
        QVERIFY(!r.readError.isEmpty());
        // Every row before the break is stored. The stop message names row n + 2, because the
        // title row plus n data rows put the broken line there.
        QCOMPARE(r.stored, n);
        log.reload();
        QVERIFY(log.readString(QStringLiteral("INFO"), QStringLiteral("Stop"))
                    .startsWith(QStringLiteral("读取到第%1行之后中止：").arg(n + 2)));
    }

    // The batch list imports without a repeat check unless asked for, the
    // address book with one; rows left out make a failed run.
    void commandLine() {
        QString so, se;
        QTextStream o(&so), e(&se);
        const QString file = csv(QStringLiteral("c.csv"), QStringLiteral("单位全称,联系人,电话\n甲公司,张三,1\n"));
        // Runs the import command against the fixture folder, clearing the captured streams first
        // and flushing them afterwards; an empty result becomes -1.
        auto import = [&](const QString& into, const QStringList& more = {}) {
            so.clear();
            se.clear();
            const auto code = shell::runCommandLine(
                QStringList{QStringLiteral("import"), file, QStringLiteral("--into"), into, QStringLiteral("--data-dir"),
                            dir->path()} + more,
                o, e);
            o.flush();
            e.flush();
            return code.value_or(-1);
        };
        // The test's own connection is closed, so only the command line uses the data folder.
        db.reset();
        // Into an empty table, both targets store the row and print the binding with its column
        // text.
        for (const QString into : {QStringLiteral("receivers"), QStringLiteral("addressbook")}) {
            QCOMPARE(import(into), 0);
            QVERIFY2(so.contains(QStringLiteral("联系人 <- 列2:联系人")), qPrintable(so));
            QVERIFY2(so.contains(QStringLiteral("stored 1, skipped 0, failed 0")), qPrintable(so + se));
        }
        // Receivers have no repeat check by default, so the same row goes in again; --repeat-check
        // then finds the repeat and skips it.
        QCOMPARE(import(QStringLiteral("receivers")), 0);
        QVERIFY2(so.contains(QStringLiteral("stored 1, skipped 0")), qPrintable(so));
        QCOMPARE(import(QStringLiteral("receivers"), {QStringLiteral("--repeat-check")}), 0);
        QVERIFY2(so.contains(QStringLiteral("stored 0, skipped 1")), qPrintable(so));
        // The address book checks for repeats by default; --no-repeat-check turns that check off.
        QCOMPARE(import(QStringLiteral("addressbook")), 0);
        QVERIFY2(so.contains(QStringLiteral("stored 0, skipped 1")), qPrintable(so));
        QCOMPARE(import(QStringLiteral("addressbook"), {QStringLiteral("--no-repeat-check")}), 0);
        QVERIFY2(so.contains(QStringLiteral("stored 1, skipped 0")), qPrintable(so));

        // Stopped at the row limit: what was stored stays, the run failed.
        platform::IniFile(store::DataFolder::configIni()).writeInteger(QStringLiteral("Import"), QStringLiteral("MaxRows"), 1);
        // MaxRows 1 in Config.ini caps this run: the exit code is 1 and the cap's message goes to
        // the error stream.
        QCOMPARE(import(QStringLiteral("receivers")), 1);
        QVERIFY2(se.contains(QStringLiteral("导入中止，一次最大行数为1")), qPrintable(se));

        // The hostile_html.xls fixture ends with exit code 1, and --sheet 9 on customers.xls ends
        // with exit code 2.
        QCOMPARE(shell::runCommandLine({QStringLiteral("import"), fixture(QStringLiteral("hostile_html.xls")),
                                        QStringLiteral("--into"), QStringLiteral("receivers"),
                                        QStringLiteral("--data-dir"), dir->path()},
                                       o, e),
                 std::optional<int>(1));
        QCOMPARE(shell::runCommandLine({QStringLiteral("import"), fixture(QStringLiteral("customers.xls")),
                                        QStringLiteral("--into"), QStringLiteral("receivers"), QStringLiteral("--sheet"),
                                        QStringLiteral("9"), QStringLiteral("--data-dir"), dir->path()},
                                       o, e),
                 std::optional<int>(2));
    }

    // A folder, a pipe or a device is named as such, not as a missing file
    // (and a pipe is not opened: that would wait for a writer).
    void notAFile_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("into");
        QTest::addColumn<QString>("cause");
        QTest::newRow("folder") << "" << "receivers" << "这是一个文件夹";
        QTest::newRow("pipe") << "pipe" << "receivers" << "这是一个命名管道";
        QTest::newRow("device") << "/dev/null" << "goods" << "这是一个设备文件";
        QTest::newRow("missing") << "none.csv" << "goods" << "文件不存在";
    }
    void notAFile() {
        QFETCH(QString, path);
        QFETCH(QString, into);
        QFETCH(QString, cause);
        // Relative paths are joined to the fixture folder; the empty path names the folder itself.
        if (!path.startsWith(u'/')) path = dir->path() + path;
        // The pipe is made in every data row; only the pipe row passes it to the command.
        QVERIFY(::mkfifo(QFile::encodeName(dir->path() + QStringLiteral("pipe")).constData(), 0600) == 0);
        // The test's connection is closed before the command line runs.
        db.reset();
        QString so, se;
        QTextStream o(&so), e(&se);
        QCOMPARE(shell::runCommandLine({QStringLiteral("import"), path, QStringLiteral("--into"), into,
                                        QStringLiteral("--data-dir"), dir->path()},
                                       o, e),
                 std::optional<int>(1));
        e.flush();
        // Every case exits with code 1, and the cause must appear on the error stream.
        QVERIFY2(se.contains(cause), qPrintable(se));
    }

    // On a full disk the counts are what the database kept, and the run
    // fails saying why (needs a small file system of its own: root).
    void fullDisk_data() {
        QTest::addColumn<QString>("into");
        QTest::addColumn<QString>("table");
        QTest::newRow("batch list") << "receivers" << "ReceiverList";
        QTest::newRow("goods") << "goods" << "Products";
    }
    void fullDisk() {
        QFETCH(QString, into);
        QFETCH(QString, table);
        QTemporaryDir tmp;
        const QString d = tmp.path() + u'/';
        // Mounting a 1 MiB tmpfs needs root; without it the test is skipped.
        if (QProcess::execute(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=1m", "tmpfs", d}) != 0)
            QSKIP("cannot mount a small file system here");
        // Unmounts when the test returns, including when a failed check returns early.
        struct Unmount {
            QString d;
            ~Unmount() { QProcess::execute(QStringLiteral("umount"), {d}); }
        } unmount{d};
        db.reset();
        QString so, se;
        QTextStream o(&so), e(&se);
        // init creates the data folder on the small file system.
        QCOMPARE(shell::runCommandLine({QStringLiteral("init"), QStringLiteral("--data-dir"), d}, o, e),
                 std::optional<int>(0));
        // The cap is raised above the 30000 rows, so the full disk ends the run rather than the
        // cap.
        platform::IniFile(d + QStringLiteral("Config.ini"))
            .writeInteger(QStringLiteral("Import"), QStringLiteral("MaxRows"), 100000);
        QString rows = QStringLiteral("商品名,规格,单价,联系人,地址\n");
        for (int i = 0; i < 30000; ++i)
            rows += QStringLiteral("商品%1,规格型号说明文字,12.50,联系人%1,浙江省杭州市西湖区文三路%1号\n").arg(i);
        // The CSV stays in the fixture folder, so only the database lives on the small file
        // system.
        const QString file = csv(QStringLiteral("many.csv"), rows);
        const auto code = shell::runCommandLine(
            {QStringLiteral("import"), file, QStringLiteral("--into"), into, QStringLiteral("--data-dir"), d}, o, e);
        o.flush();
        e.flush();
        QCOMPARE(code, std::optional<int>(1));
        QVERIFY2(se.contains(QStringLiteral("磁盘已满")), qPrintable(se));
        // Reads the count that the command printed after "stored ".
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("stored (\\d+),")).match(so);
        QVERIFY2(m.hasMatch(), qPrintable(so));
        {
            // A separate named connection opens the database file under Data/ to count the rows
            // that were kept.
            QSqlDatabase kept = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kept"));
            kept.setDatabaseName(d + QStringLiteral("Data/EPData.ini"));
            QVERIFY(kept.open());
            QSqlQuery q(kept);
            QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM ") + table) && q.next());
            // The table count equals the printed count and is below 30000, so the disk filled
            // during the run.
            QCOMPARE(q.value(0).toInt(), m.captured(1).toInt());
            QVERIFY(q.value(0).toInt() < 30000);
        }
        // Runs after the block, so the connection and the query are destroyed before the named
        // connection is removed.
        QSqlDatabase::removeDatabase(QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(TestSpreadsheetImport)
#include "tst_spreadsheet_import.moc"
