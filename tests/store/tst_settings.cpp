/*
 * Tests Settings over configtable, Config.ini and Debug.ini, and the data a new database is
 * shipped with: options, currencies, dictionaries, regions, synonym seeds and pictures. init gives
 * each test a fresh data folder from DataFolderFixture and opens its main database, and cleanup
 * closes and deletes them. Two helpers read query results back: as a list of strings, or as one
 * integer that is -1 on failure.
 */
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QSqlQuery>
#include <QTest>

#include "platform/ini_file.h"
#include "store/database.h"
#include "store/settings.h"
#include "store/shipped_data.h"
#include "support/data_folder_fixture.h"

namespace {

// On failure the list holds a marker with the SQL, so a QCOMPARE against it shows which query
// broke.
QStringList column(const store::Database& db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db.db());
    if (!q.exec(sql)) return {QStringLiteral("<failed: ") + sql + u'>'};
    while (q.next()) out << q.value(0).toString();
    return out;
}

// Returns -1 when the query fails or has no rows, which keeps a failure apart from a real count of
// zero.
int count(const store::Database& db, const QString& sql) {
    QSqlQuery q(db.db());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

}  // namespace

// Settings over configtable, Config.ini and Debug.ini, and the data a new
// database is shipped with.
class TestSettings : public QObject {
    Q_OBJECT

    testsupport::DataFolderFixture* fx_ = nullptr;
    // Reopened in every init over the fresh folder's main database.
    store::Database db_;

private slots:
    void init() {
        // Each test function gets a new folder, so writes made by one test never reach another.
        fx_ = new testsupport::DataFolderFixture;
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
        QVERIFY(db_.open(fx_->path() + QStringLiteral("Data/EPData.ini")));
    }
    void cleanup() {
        // The connection is closed before the fixture that holds its file is deleted.
        db_.close();
        delete fx_;
    }

    // The reader matches option names after trimming and without case. The writer, however, uses
    // the exact name.
    void optionNameWithTrailingSpace() {
        store::Settings s(db_, fx_->path());
        QSqlQuery q(db_.db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO configtable(cname, cvalue) VALUES('MyOption ', 'stored')")));
        QCOMPARE(s.getConfigByname(QStringLiteral("MyOption")), QStringLiteral("stored"));
        QCOMPARE(s.getConfigByname(QStringLiteral("myoption")), QStringLiteral("stored"));
        // The plain name is another row: set inserts it, the spaced row stays.
        QVERIFY(s.setConfigByname(QStringLiteral("MyOption"), QStringLiteral("new")));
        // Both the spaced row and the new plain one now exist, so trim(cname) finds 2 rows.
        QCOMPARE(count(db_, QStringLiteral("SELECT count(*) FROM configtable WHERE trim(cname)='MyOption'")), 2);
        const QString got = s.getConfigByname(QStringLiteral("MyOption"));
        // With two matching rows, either value may come back, so both are accepted.
        QVERIFY2(got == QLatin1String("stored") || got == QLatin1String("new"), qPrintable(got));
        // A second set updates in place.
        QVERIFY(s.setConfigByname(QStringLiteral("MyOption"), QStringLiteral("newer")));
        // The exact name now exists, so this set updates that one row instead of adding a third.
        QCOMPARE(count(db_, QStringLiteral("SELECT count(*) FROM configtable WHERE cname='MyOption'")), 1);
        QCOMPARE(s.getConfigByname(QStringLiteral("NoSuchOption")), QString());
    }

    // Reading never reports: a missing configtable gives a null string. Writing does report, and
    // its reason names the table.
    void getNeverReports() {
        store::Settings s(db_, fx_->path());
        QSqlQuery q(db_.db());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE configtable")));
        QCOMPARE(s.getConfigByname(QStringLiteral("version")), QString());
        QString why;
        QVERIFY(!s.setConfigByname(QStringLiteral("x"), QStringLiteral("y"), &why));
        QVERIFY(why.contains(QLatin1String("configtable")));
    }

    // Only "1" and lower-case "yes" count as on. "YES", "true", an empty value and a missing
    // option all give false.
    void booleanOptions_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("yes") << QStringLiteral("yes") << true;
        QTest::newRow("YES") << QStringLiteral("YES") << false;
        QTest::newRow("no") << QStringLiteral("no") << false;
        QTest::newRow("true") << QStringLiteral("true") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void booleanOptions() {
        QFETCH(QString, stored);
        QFETCH(bool, on);
        store::Settings s(db_, fx_->path());
        QVERIFY(s.setConfigByname(QStringLiteral("flag"), stored));
        QCOMPARE(s.getBoolOption(QStringLiteral("flag")), on);
        QVERIFY(!s.getBoolOption(QStringLiteral("missing flag")));
    }

    // The inner scope ends the first Settings before the counter check below.
    void userIniAndDebugLog() {
        {
            store::Settings s(db_, fx_->path());
            QCOMPARE(s.getINIConfigByname(QStringLiteral("KDDView_DBLOPEN")), QString());
            // Section and key are read back in other letter cases below, so INI lookups must
            // ignore case.
            s.setINIConfigByname(QStringLiteral("KDDView_DBLOPEN"), QStringLiteral("1"));
            // DebugOutN numbers its keys per name, here print-1 and print-2, while DebugOut writes
            // the plain name.
            s.DebugOutN(QStringLiteral("print"), QStringLiteral("first"));
            s.DebugOutN(QStringLiteral("print"), QStringLiteral("second"));
            s.DebugOut(QStringLiteral("plain"), QStringLiteral("text"));
            // Written at once: another reader sees it before anything closes.
            platform::IniFile other(fx_->path() + QStringLiteral("Config.ini"));
            QCOMPARE(other.readString(QStringLiteral("config"), QStringLiteral("kddview_dblopen")), QStringLiteral("1"));
            // Reopening picks up a change made by someone else.
            other.writeString(QStringLiteral("Config"), QStringLiteral("ZPView_DBLOPEN"), QStringLiteral("0"));
            // Rereads Config.ini, so the value the other IniFile wrote becomes visible.
            s.OpenUserIniFile();
            QCOMPARE(s.getINIConfigByname(QStringLiteral("ZPView_DBLOPEN")), QStringLiteral("0"));
        }
        platform::IniFile debug(fx_->path() + QStringLiteral("Debug.ini"));
        QCOMPARE(debug.keys(QStringLiteral("debug")),
                 (QStringList{QStringLiteral("print-1"), QStringLiteral("print-2"), QStringLiteral("plain")}));
        QCOMPARE(debug.readString(QStringLiteral("debug"), QStringLiteral("print-2")), QStringLiteral("second"));
        // The counter starts again with each run.
        store::Settings again(db_, fx_->path());
        again.DebugOutN(QStringLiteral("next"), QStringLiteral("x"));
        // debug was read before this write, so it must be reloaded to see next-1.
        debug.reload();
        QVERIFY(debug.valueExists(QStringLiteral("debug"), QStringLiteral("next-1")));
    }

    void shippedOptionsCurrenciesAndDictionaries() {
        store::Settings s(db_, fx_->path());
        // A new database carries the version from the build's BILLPRINT_VERSION macro.
        QCOMPARE(s.getConfigByname(QStringLiteral("version")), QStringLiteral(BILLPRINT_VERSION));
        QVERIFY(s.getBoolOption(QStringLiteral("启用系统背景")));
        QCOMPARE(s.getConfigByname(QStringLiteral("进入系统需验证")), QStringLiteral("no"));

        // Ordered by 顺序 descending, the first currency listed is the one shown first.
        const QStringList names = column(db_, QStringLiteral("SELECT \"币种\" FROM coins ORDER BY \"顺序\" DESC"));
        QCOMPARE(names.first(), QStringLiteral("人民币"));
        const std::pair<const char*, const char*> required[] = {{"人民币", "￥"}, {"美元", "US$"}, {"欧元", "€"},
                                                                {"港币", "HK$"},  {"日元", "JP¥"}, {"英镑", "£"}};
        for (const auto& [name, code] : required) {
            QSqlQuery q(db_.db());
            QVERIFY(q.prepare(QStringLiteral("SELECT \"缩写\" FROM coins WHERE \"币种\" = ?")));
            q.addBindValue(QString::fromUtf8(name));
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toString(), QString::fromUtf8(code));
        }
        // The shared dictionaries use CheckTypeID 0, and each must hold at least the listed number
        // of entries.
        for (const ShippedCheck& c : dictionaryChecks()) {
            const int n = count(db_, QStringLiteral("SELECT count(*) FROM DMTable WHERE CheckTypeID = 0 AND DMName = '%1'")
                                         .arg(QString::fromUtf8(c.name)));
            QVERIFY2(n >= c.atLeast, c.name);
        }
        // The replacement table of the address parser is the user's own.
        QCOMPARE(count(db_, QStringLiteral("SELECT count(*) FROM DMTable2 WHERE \"类型\" = '其他字符'")), 0);
    }

    // The shipped region table should have 34 first-level names and no placeholder second-level
    // rows.
    void provincesAndCities() {
        const QStringList provinces =
            column(db_, QStringLiteral("SELECT DISTINCT \"一级代码\" FROM DMTable2 WHERE \"类型\" = '省市'"));
        QCOMPARE(provinces.size(), 34);
        for (const char* p : {"北京市", "广东省", "新疆维吾尔自治区", "香港特别行政区", "澳门特别行政区", "台湾省"})
            QVERIFY2(provinces.contains(QString::fromUtf8(p)), p);
        // No placeholder rows of the source slipped in.
        QCOMPARE(count(db_, QStringLiteral("SELECT count(*) FROM DMTable2 WHERE \"二级代码\" IN "
                                           "('市辖区', '县', '') OR \"二级代码\" LIKE '%直辖县级%'")),
                 0);
        const QStringList guangdong = column(
            db_, QStringLiteral("SELECT \"二级代码\" FROM DMTable2 WHERE \"一级代码\" = '广东省'"));
        // Guangdong is expected to list exactly 21 second-level names.
        QCOMPARE(guangdong.size(), 21);
        QVERIFY(guangdong.contains(QStringLiteral("深圳市")));
        // Beijing lists districts, and Hubei lists a county-level city, directly as second-level
        // names.
        QVERIFY(column(db_, QStringLiteral("SELECT \"二级代码\" FROM DMTable2 WHERE \"一级代码\" = '北京市'"))
                    .contains(QStringLiteral("朝阳区")));
        QVERIFY(column(db_, QStringLiteral("SELECT \"二级代码\" FROM DMTable2 WHERE \"一级代码\" = '湖北省'"))
                    .contains(QStringLiteral("仙桃市")));
    }

    // The store:: prefix is needed because this slot has the same name as the seed function.
    void matchColumnSeedRows() {
        QSqlQuery q(db_.db());
        // Every shipped row must match the seed list at the same index, with MatchType fixed and
        // ShowOrd 0.
        QVERIFY(q.exec(QStringLiteral("SELECT MatchType, ItemName, SourceName, ShowOrd FROM MatchColumn ORDER BY Id")));
        const auto& seed = store::matchColumnSeedRows();
        size_t i = 0;
        while (q.next()) {
            QVERIFY(i < seed.size());
            QCOMPARE(q.value(0).toString(), QStringLiteral("收件信息导入"));
            QCOMPARE(q.value(1).toString(), seed[i].first);
            QCOMPARE(q.value(2).toString(), seed[i].second);
            QCOMPARE(q.value(3).toInt(), 0);
            ++i;
        }
        // The original rows in their order, each list extended only at its end
        // (shop export wordings), then the rows added after them.
        QCOMPARE(i, size_t(34));
        QCOMPARE(seed.front().first, QStringLiteral("联系人"));
        QVERIFY(seed.front().second.startsWith(QStringLiteral("联系人,收件人姓名,收货人,收件联系人,*姓名*,name,fullname,")));
        // Index 32 is the grouping row, two places before the last row.
        QCOMPARE(seed[32].second, QStringLiteral("分组,批打分组,导入分组"));
        QCOMPARE(seed.back().first, QStringLiteral("邮编"));
        const QStringList order = column(db_, QStringLiteral("SELECT SourceName FROM MatchColumn WHERE ItemName='订单号'"));
        QCOMPARE(order.size(), 1);
        // The order-number entry keeps its leading tab.
        QVERIFY(order.first().startsWith(QStringLiteral("\t订单编号,订单ID,订单号")));
    }

    // Pictures are shipped into Image/, where Sys_boot.jpg is 370 by 249 pixels.
    void pictures() {
        const QString dir = fx_->path() + QStringLiteral("Image/");
        QImage boot(dir + QStringLiteral("Sys_boot.jpg"));
        QCOMPARE(boot.size(), QSize(370, 249));
        QVERIFY(!QImage(dir + QStringLiteral("sys_bg.jpg")).isNull());
        // An existing picture (the user's own) is never replaced.
        QFile mine(dir + QStringLiteral("sys_bg.jpg"));
        QVERIFY(mine.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mine.write("my own picture");
        mine.close();
        // One picture is deleted and the other overwritten by the user, so a second write can show
        // both rules at once.
        QFile::remove(dir + QStringLiteral("Sys_boot.jpg"));
        QString why;
        // Writing again recreates the deleted picture and leaves the overwritten one as the user
        // made it.
        QVERIFY2(store::writeShippedPictures(dir, &why), qPrintable(why));
        QVERIFY(QFile::exists(dir + QStringLiteral("Sys_boot.jpg")));
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("my own picture"));
    }

private:
    // A dictionary name in DMTable and the least number of rows it must ship with.
    struct ShippedCheck {
        const char* name;
        int atLeast;
    };
    static std::vector<ShippedCheck> dictionaryChecks() {
        return {{"备注", 5}, {"物品内容", 5}, {"附注内容", 3}};
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
