// The spreadsheet import: matching columns to items, choosing the title row
// and sheet, the repeat check, the log, the row cap and stopping.

#include <QFile>
#include <QSqlQuery>
#include <QTextStream>
#include <QtTest>
#include <memory>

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

QString fixture(const QString& name) {
    return qEnvironmentVariable("BILLPRINT_TEST_SOURCE") + QStringLiteral("/tests/data/") + name;
}

// "item<-column title" for every bound target, in target order.
QStringList bindings(const SpreadsheetImport& imp) {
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
    platform::RecordingMessageSink sink;

    QString csv(const QString& name, const QString& text) {
        const QString path = dir->path() + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text.toUtf8());
        return path;
    }
    QStringList column(const QString& sql) {
        QStringList out;
        QSqlQuery q(db->db());
        q.exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }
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
    void cleanup() {
        db.reset();
        dir.reset();
    }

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
        const int book = int(ImportScene::AddressBook), list = int(ImportScene::Receivers);
        QTest::newRow("gap in titles") << book << "姓名,,电话" << QStringList{"联系人<-姓名", "电话<-电话"};
        QTest::newRow("城市 is the city, 会员ID the name") << list << "城市,会员ID"
                                                     << QStringList{"单位全称<-会员ID", "市<-城市"};
        QTest::newRow("left column wins") << book << "x,电话,y,z,联系电话" << QStringList{"电话<-电话"};
        QTest::newRow("Taobao orders") << list
            << "订单编号,买家会员名,买家支付宝账号,买家应付货款,买家留言,收货人姓名,收货地址,联系电话,联系手机,"
               "宝贝标题,宝贝总数量,订单备注"
            << QStringList{"单位全称<-买家会员名", "联系人<-收货人姓名", "电话<-联系电话", "手机<-联系手机",
                           "地址<-收货地址", "备注<-买家留言", "物品内容<-宝贝标题", "件数<-宝贝总数量",
                           "订单号<-订单编号"};
        QTest::newRow("Pinduoduo orders") << list << "订单号,商品,收货人,手机,省,市,区,街道,详细地址,商品数量(件)"
            << QStringList{"联系人<-收货人", "手机<-手机", "省<-省", "市<-市", "镇区<-区", "地址<-详细地址",
                           "物品内容<-商品", "件数<-商品数量(件)", "订单号<-订单号"};
        QTest::newRow("Youzan orders") << list
            << "订单号,收货人/提货人,收货人手机号/提货人手机号,收货人省份,收货人城市,收货人地区,详细收货地址/提货地址,"
               "商品名称,买家备注"
            << QStringList{"手机<-收货人手机号/提货人手机号", "省<-收货人省份", "市<-收货人城市",
                           "镇区<-收货人地区", "地址<-详细收货地址/提货地址", "备注<-买家备注", "物品内容<-商品名称",
                           "订单号<-订单号"};
        QTest::newRow("hand-made list") << book
            << "客户名称,收件人,手机号码,固定电话,所在地区,城市,区县,详细地址,邮政编码"
            << QStringList{"单位全称<-客户名称", "联系人<-收件人", "电话<-固定电话", "手机<-手机号码",
                           "省<-所在地区", "市<-城市", "镇区<-区县", "地址<-详细地址", "邮编<-邮政编码"};
    }
    void automaticMatching() {
        QFETCH(int, scene);
        QFETCH(QString, titles);
        QFETCH(QStringList, bound);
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
        QCOMPARE(imp.sheet(), 1);
        QCOMPARE(imp.titleRow(), 2);
        QCOMPARE(imp.columns().first().text(), QStringLiteral("列1:收货人姓名"));
        // A first row that matches keeps its place even when later rows match too.
        QVERIFY(imp.openFile(csv(QStringLiteral("a.csv"), QStringLiteral("姓名,电话\n手机,地址\n")), &error));
        QCOMPARE(imp.titleRow(), 1);
        QVERIFY(imp.openFile(csv(QStringLiteral("b.csv"), QStringLiteral("2024年订单\n姓名,电话\n张,1\n")), &error));
        QCOMPARE(imp.titleRow(), 2);
    }

    // Address book: values stored as text, apostrophes dropped once,
    // invalid and repeated rows logged, the second run skips every row.
    void addressBookRun() {
        const QString file = csv(QStringLiteral("p.csv"),
                                 QStringLiteral("单位全称,联系人,电话,地址,单位类型\n"
                                                "甲公司,张三,'0755-1234'5,深圳,我方单位\n"
                                                ",,,只有地址,\n"
                                                "乙公司,李四,0042,北京,其他\n"));
        SpreadsheetImport imp(db->db(), ImportScene::AddressBook);
        QString error;
        QVERIFY(imp.openFile(file, &error));
        imp.options().unitTypeFixed = false;
        imp.setBinding(batch::importTargetIndex(QStringLiteral("cbACCType")), 5);
        auto r = imp.run(sink, logPath());
        QCOMPARE(r.stored, 2);
        QCOMPARE(r.skipped, 1);
        QCOMPARE(column(QStringLiteral("SELECT \"电话\" || '|' || \"单位类型\" FROM CKPersonalInfoTable ORDER BY ID")),
                 (QStringList{"0755-1234'5|我方单位", "0042|往来单位"}));
        platform::IniFile log(logPath());
        QCOMPARE(log.readString(QStringLiteral("LOG"), QStringLiteral("N3")),
                 QStringLiteral("无效行，联系人、电话、全称均为空！"));
        QCOMPARE(log.readString(QStringLiteral("INFO"), QStringLiteral("Finish")),
                 QStringLiteral("导入结束，共有 2 条导入成功！\r\n 其中跳过了1 条重复的或无效(单位、联系人、电话都为空)的记录！"));

        // Again, asking on repeats: 是 skips, 否 adds.
        imp.options().alert = true;
        sink.answers = {true, false};
        r = imp.run(sink, logPath());
        QCOMPARE(r.stored, 1);
        QCOMPARE(sink.messages.front().text,
                 QStringLiteral("单位\"甲公司(联系人:张三)\"已经存在,是否跳过？点击\"是\"跳过,点击\"否\"继续添加！"));
        QCOMPARE(sink.messages.front().caption, QStringLiteral("记录已经存在"));
        log.reload();
        QCOMPARE(log.readString(QStringLiteral("LOG"), QStringLiteral("N2")),
                 QStringLiteral("重复，单位：甲公司,联系人：张三,电话：0755-1234'5"));
        QVERIFY(!log.valueExists(QStringLiteral("LOG"), QStringLiteral("N4")));
    }

    // No criterion: the question first; 否 ends the run before any row.
    // Name, contact and address unbound: refused.
    void refusals() {
        SpreadsheetImport imp(db->db(), ImportScene::Receivers);
        QString error;
        QVERIFY(imp.openFile(csv(QStringLiteral("r.csv"), QStringLiteral("联系人,电话\n张三,1\n")), &error));
        imp.options().byName = imp.options().byContact = imp.options().byPhone = false;
        sink.answers = {false};
        QVERIFY(!imp.run(sink, logPath()).ran);
        QCOMPARE(sink.last(), QStringLiteral("你未选择任何重复判断依据。这样将可能会插入重复记录。确认允许重复吗？"));
        QVERIFY(imp.run(sink, logPath()).ran);  // 是: imported without a check
        QCOMPARE(column(QStringLiteral("SELECT \"联系人\" FROM ReceiverList")), QStringList{"张三"});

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
        imp.options().orderIdOn = imp.options().memberIdOn = true;
        imp.setBinding(batch::importTargetIndex(QStringLiteral("cbName")),
                       imp.binding(batch::importTargetIndex(QStringLiteral("会员ID"))));
        QVERIFY(imp.run(sink, logPath()).ran);
        QCOMPARE(column(QStringLiteral("SELECT \"全称\" || '|' || \"备注\" FROM ReceiverList ORDER BY ID")),
                 (QStringList{"会员ID:abc|加急 订单号:A1;会员ID:abc", "|订单号:B2;"}));
    }

    // The row cap comes from Config.ini and keeps its message; stopping asks
    // after every row until answered 是; a file that breaks mid-way leaves
    // the rows before it stored and the log saying where it stopped.
    void capStopAndBrokenFile() {
        QString rows = QStringLiteral("联系人,电话\n");
        for (int i = 0; i < 6; ++i) rows += QStringLiteral("人%1,%1\n").arg(i);
        const QString file = csv(QStringLiteral("c.csv"), rows);
        SpreadsheetImport imp(db->db(), ImportScene::AddressBook);
        QString error;
        QVERIFY(imp.openFile(file, &error));
        imp.options().maxRows = 4;
        auto r = imp.run(sink, logPath());
        QVERIFY(r.limitHit);
        QCOMPARE(r.stored, 3);
        QVERIFY(sink.texts().contains(QStringLiteral("导入中止，一次最大行数为4")));

        imp.options().maxRows = 6000;
        imp.options().judgeRepeated = false;
        sink.answers = {false, true};
        r = imp.run(sink, logPath(), {}, [] { return true; });
        QVERIFY(r.stopped);
        QCOMPARE(r.stored, 2);
        QCOMPARE(sink.texts().count(QStringLiteral("需要中止导出操作吗？")), 2);
        platform::IniFile log(logPath());
        QCOMPARE(log.readString(QStringLiteral("INFO"), QStringLiteral("Stop")), QStringLiteral("在第3行之后中止"));

        // UTF-8 for the first megabyte, then a GBK line.
        QByteArray big("联系人,电话\n");
        int n = 0;
        while (big.size() < (3 << 19)) big += QStringLiteral("人%1,%1\n").arg(++n).toUtf8();
        big += QByteArray("\xd5\xc5\xc8\xfd,1\n");
        QFile f(dir->path() + QStringLiteral("broken.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(big);
        f.close();
        SpreadsheetImport broken(db->db(), ImportScene::Receivers);
        QVERIFY(broken.openFile(f.fileName(), &error));
        broken.options().judgeRepeated = false;
        broken.options().maxRows = 1000000;
        r = broken.run(sink, logPath());
        QVERIFY(!r.readError.isEmpty());
        QCOMPARE(r.stored, n);
        log.reload();
        QVERIFY(log.readString(QStringLiteral("INFO"), QStringLiteral("Stop"))
                    .startsWith(QStringLiteral("读取到第%1行之后中止：").arg(n + 2)));
    }

    void commandLine() {
        QString so, se;
        QTextStream o(&so), e(&se);
        const QStringList base{QStringLiteral("import"), fixture(QStringLiteral("customers_gb18030.csv")),
                               QStringLiteral("--into"), QStringLiteral("addressbook"), QStringLiteral("--data-dir"),
                               dir->path()};
        db.reset();
        QCOMPARE(shell::runCommandLine(base, o, e), std::optional<int>(0));
        o.flush();
        QVERIFY2(so.contains(QStringLiteral("联系人 <- 列1:收件人")), qPrintable(so));
        QVERIFY(so.contains(QStringLiteral("stored 2, skipped 0, failed 0")));
        so.clear();
        QCOMPARE(shell::runCommandLine(base, o, e), std::optional<int>(0));
        o.flush();
        QVERIFY2(so.contains(QStringLiteral("stored 0, skipped 2, failed 0")), qPrintable(so));
        QCOMPARE(shell::runCommandLine(base + QStringList{QStringLiteral("--no-repeat-check")}, o, e),
                 std::optional<int>(0));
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
};

QTEST_GUILESS_MAIN(TestSpreadsheetImport)
#include "tst_spreadsheet_import.moc"
