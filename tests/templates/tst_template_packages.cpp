/*
 * Exercises export and import of template packages against a fixture data folder, and compares
 * each template's rows, item rows, option rows and picture bytes before and after. PackageEnv adds
 * a TemplatePackages bound to the fixture's database, catalog, message sink and folder. It also
 * adds a temporary output folder and query helpers that return one template's rows as string
 * lists, so whole states compare with a single QCOMPARE. Most tests export a package, alter the
 * package or the database, import, and then check the counts, the sink's messages and a database
 * snapshot. The last tests cover the fixed result messages, the proposed file names and the
 * templates command line run through shell::runCommandLine.
 */
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "package_fixture.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "templates/layout_cache.h"
#include "templates/template_package.h"

using templates::TemplatePackages;
using testsupport::editPackage;
using testsupport::TemplateEnv;

namespace {

// Full names of the two templates used throughout. Both must already exist in the fixture's
// catalog, since idOf finds them by full name.
const QString kReceipt1 = QStringLiteral("普通发票收据（通用收据-带金额格）");
const QString kExpress4 = QStringLiteral("快递单（云路快递-两联单）");

// An unopenable or absent file gives an empty array, because readAll on an unopened QFile returns
// nothing; the picture checks rely on this to tell "no picture" apart.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Encodes a solid 40 by 30 image in the given Qt format, so a test can put a real picture of a
// chosen format into a package; the colour only makes pictures differ.
QByteArray pictureData(const char* format, QColor colour) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray out;
    QBuffer b(&out);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return out;
}

// One per test. The base TemplateEnv supplies db, catalog, sink, path() and the
// exec/value/rows/snapshot helpers, and it is built before packages, which takes references to
// them.
struct PackageEnv : TemplateEnv {
    TemplatePackages packages{db, catalog, sink, path()};
    QTemporaryDir out;
    // The package file lives in the temporary folder, so it is removed along with the fixture.
    QString package(const QString& name = QStringLiteral("p.qpk")) const { return out.path() + u'/' + name; }

    // A package of the given templates, made by the export.
    QString exported(const QStringList& names, const QString& name = QStringLiteral("p.qpk")) {
        // Any failed or missing template aborts the whole run with the sink's last message, so no
        // test goes on with a partial package; the sink is then cleared so only the messages the
        // test produces remain.
        const auto r = packages.exportPackage(package(name), names);
        if (r.failed != 0 || r.succeeded != names.size()) qFatal("export failed: %s", qPrintable(sink.last()));
        sink.clear();
        return package(name);
    }
    // An unknown full name gives no id, and toInt turns that into 0.
    int idOf(const QString& fullName) { return catalog.loadCheckTypeIDByTypeFullName(fullName).toInt(); }
    // The ID and CheckTypeID columns are passed apart from the query: an import into a new id
    // changes both, and the round trip compares items across ids, so those two must not take part
    // in the comparison.
    QStringList items(int id) {
        return rows(QStringLiteral("SELECT * FROM CKControl WHERE CheckTypeID = %1").arg(id), {"ID", "CheckTypeID"});
    }
    QStringList options(int id) {
        return rows(QStringLiteral("SELECT DMName, DMValue FROM DMTable WHERE CheckTypeID = %1").arg(id));
    }
    // These are the CKTypeTable columns a package carries unchanged; columns the import sets by
    // itself (id, use flags, picture name, calibration) are left out.
    QStringList carried(int id) {
        return rows(QStringLiteral("SELECT TypeName, TypeFirstName, TypeDescribe, THeight, TWidth, HVPrint, PWidth, "
                                   "PHeight, CheckBoxs FROM CKTypeTable WHERE CheckTypeID = %1")
                        .arg(id));
    }
    // Reads the file named by ImgFile under imageDir; with no file, or an empty ImgFile, the
    // result is empty.
    QByteArray picture(int id) {
        return fileBytes(imageDir() + value(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE CheckTypeID = ?"), {id}));
    }
};

}  // namespace

// Each slot builds its own fixture, so no test sees another's changes.
class TestTemplatePackages : public QObject {
    Q_OBJECT

private slots:
    // Both templates get an extra option, then their state is recorded, exported, deleted from all
    // three tables and imported back; every carried row and the picture must return under the new
    // ids.
    void roundTripBringsBackRowsItemsOptionsAndPicture() {
        PackageEnv e;
        const int ids[] = {e.idOf(kReceipt1), e.idOf(kExpress4)};
        // The value includes the id, so the two templates' extra options differ and a swap between
        // them would show.
        for (int id : ids)
            e.exec(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES('cfgTest', ?, ?)"),
                   {QStringLiteral("值%1").arg(id), id});
        QStringList rowsBefore[2], itemsBefore[2], optionsBefore[2];
        QByteArray pictureBefore[2];
        for (int i = 0; i < 2; ++i) {
            rowsBefore[i] = e.carried(ids[i]);
            itemsBefore[i] = e.items(ids[i]);
            optionsBefore[i] = e.options(ids[i]);
            pictureBefore[i] = e.picture(ids[i]);
            QVERIFY(!itemsBefore[i].isEmpty());
            QVERIFY(!optionsBefore[i].isEmpty());
            QVERIFY(!pictureBefore[i].isEmpty());
        }
        // The export happens before the deletes, so the package holds the full state recorded
        // above.
        const QString pkg = e.exported({kReceipt1, kExpress4});
        for (int id : ids) {
            e.exec(QStringLiteral("DELETE FROM CKControl WHERE CheckTypeID = ?"), {id});
            e.exec(QStringLiteral("DELETE FROM DMTable WHERE CheckTypeID = ?"), {id});
            e.exec(QStringLiteral("DELETE FROM CKTypeTable WHERE CheckTypeID = ?"), {id});
        }
        // An empty selection imports every template in the package; here that is 2.
        const auto r = e.packages.importPackage(pkg, {});
        QCOMPARE(r.succeeded, 2);
        QCOMPARE(r.failed, 0);
        QCOMPARE(e.sink.last(), QStringLiteral("导入结束，成功导入单据2个!"));
        for (int i = 0; i < 2; ++i) {
            const QString name = i == 0 ? kReceipt1 : kExpress4;
            const int id = e.idOf(name);
            QVERIFY(id > 7);  // new ids after the largest
            QCOMPARE(e.carried(id), rowsBefore[i]);
            QCOMPARE(e.items(id), itemsBefore[i]);
            QCOMPARE(e.options(id), optionsBefore[i]);
            QCOMPARE(e.picture(id), pictureBefore[i]);
            // Imported templates are in use, common, not default; the picture
            // gets a name of ours.
            QCOMPARE(e.value(QStringLiteral("SELECT Visiable || IsCommon || IsDefault || ShowOrd FROM CKTypeTable "
                                            "WHERE CheckTypeID = ?"),
                             {id}),
                     QStringLiteral("启用是00"));
            // The picture name is a prefix chosen by the template's kind followed by the new id,
            // for example kdd plus the id plus .jpg for the express template, not the name the
            // package carried.
            QCOMPARE(e.value(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE CheckTypeID = ?"), {id}),
                     (i == 0 ? QStringLiteral("fpiv") : QStringLiteral("kdd")) + QString::number(id) + ".jpg");
        }
    }

    // Importing a template whose full name already exists replaces its items and options but keeps
    // its id, its row count, and the local XMove, YMove, HVPrint and IsDefault values.
    void reimportReplacesTheTemplateAndKeepsItsId() {
        PackageEnv e;
        const int id = e.idOf(kExpress4);
        const QStringList items = e.items(id), options = e.options(id);
        const QString pkg = e.exported({kExpress4});
        // The number of templates before the import; the import must not add a row.
        const int templates = e.value(QStringLiteral("SELECT count(*) FROM CKTypeTable")).toInt();
        // Local changes the package must undo: every item moved, plus an option and an item the
        // package does not hold.
        e.exec(QStringLiteral("UPDATE CKControl SET CtlX = CtlX + 7 WHERE CheckTypeID = ?"), {id});
        e.exec(QStringLiteral("INSERT INTO DMTable(DMName, DMValue, CheckTypeID) VALUES('cfgLocal', 'x', ?)"), {id});
        e.exec(QStringLiteral("INSERT INTO CKControl(CheckTypeID, CtlName) VALUES(?, 'ZDEXTRA')"), {id});

        // The printer's calibration and the user's default stay with the
        // template (the package brings neither).
        e.exec(QStringLiteral("UPDATE CKTypeTable SET XMove = 120, YMove = -40, HVPrint = 1, IsDefault = '默认' "
                              "WHERE CheckTypeID = ?"),
               {id});

        // A layout cache file is built for the id, so the test can show that the import removes
        // it.
        templates::LayoutCache cache(e.catalog, e.path());
        QVERIFY(cache.buildCheckIniFile(id));
        // The second argument selects which of the package's templates to import.
        QCOMPARE(e.packages.importPackage(pkg, {kExpress4}).succeeded, 1);
        QCOMPARE(e.idOf(kExpress4), id);
        QCOMPARE(e.value(QStringLiteral("SELECT XMove || ',' || YMove || ',' || HVPrint || ',' || IsDefault FROM CKTypeTable "
                                        "WHERE CheckTypeID = ?"),
                         {id}),
                 QStringLiteral("120,-40,1,默认"));
        // The old layout is not read for the new rows.
        QVERIFY(!QFileInfo::exists(cache.cacheFile(id)));
        // The count is unchanged, so the template was replaced in place and not added.
        QCOMPARE(e.value(QStringLiteral("SELECT count(*) FROM CKTypeTable")).toInt(), templates);
        QCOMPARE(e.items(id), items);
        QCOMPARE(e.options(id), options);
    }

    // The import has to undo everything for the failed template, including the new rows already
    // written and the new picture, so the snapshot after it equals the one before.
    void failureInTheMiddleLeavesTheOldTemplateIntact() {
        PackageEnv e;
        const QString pkg = e.exported({kExpress4});
        // The package brings another picture, and a row the database refuses
        // after the old rows are gone and some new ones are written.
        const QByteArray red = pictureData("JPG", Qt::red);
        // OFFSET 5 in rowid order picks the sixth item row, so five rows go in before the trigger
        // refuses one.
        editPackage(pkg, {QStringLiteral("UPDATE _ckControl SET CtlName = 'BROKEN' WHERE rowid = "
                                         "(SELECT rowid FROM _ckControl ORDER BY rowid LIMIT 1 OFFSET 5)")});
        {
            // The braces close the package before the import opens it.
            store::SqliteFile f;
            QVERIFY(f.open(pkg, store::SqliteFile::Mode::ReadWrite));
            QSqlQuery q(f.db());
            QVERIFY(q.prepare(QStringLiteral("UPDATE _CKTypeTable SET Img_Bytes = ?")));
            q.addBindValue(red);
            QVERIFY(q.exec());
        }
        // A TEMP trigger exists only on this connection. It names main.CKControl, so it fires for
        // the import's inserts into the real table.
        e.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.CKControl WHEN NEW.CtlName = 'BROKEN' "
                              "BEGIN SELECT RAISE(ABORT, 'broken row'); END"));
        // The snapshot is taken after the trigger exists, so the trigger itself is not a
        // difference.
        const QStringList before = e.snapshot();
        const auto r = e.packages.importPackage(pkg, {});
        QCOMPARE(r.failed, 1);
        QCOMPARE(r.message, QStringLiteral("导入结束，失败1个!"));
        QVERIFY(e.sink.texts().join(u'\n').contains(QStringLiteral("导入失败，单据：") + kExpress4));
        QCOMPARE(e.snapshot(), before);
    }

    // Column kind selects how the exported package is damaged, and expected is text the sink must
    // contain. Damage to the file as a whole expects accessError, meaning the package is refused
    // as a whole; damage to one template's content expects the per-template failure line, and the
    // value checks add the reason on the next line.
    void hostilePackagesChangeNothing_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("expected");
        const QString access = TemplatePackages::accessError();
        const QString failed = QStringLiteral("导入失败，单据：") + kExpress4;
        QTest::newRow("zero bytes") << "empty" << access;
        QTest::newRow("not a database") << "text" << access;
        QTest::newRow("truncated") << "truncated" << access;
        QTest::newRow("corrupt page") << "corrupt" << access;
        QTest::newRow("huge file") << "huge" << access;
        QTest::newRow("view instead of table") << "view" << access;
        QTest::newRow("picture not a JPEG") << "png" << failed;
        QTest::newRow("picture garbage") << "garbage" << failed;
        QTest::newRow("100 MB text") << "longtext" << failed;
        QTest::newRow("number column with text") << "badnumber" << failed;
        // Values the program's own editors would never let a template hold.
        QTest::newRow("form width -5") << "twidth" << failed + "\nTWidth 为 -5";
        QTest::newRow("form height 99999999") << "theight" << failed + "\nTHeight 为 99999999";
        QTest::newRow("paper height -3") << "pheight" << failed + "\nPHeight 为 -3";
        QTest::newRow("feed direction 7") << "hvprint" << failed + "\nHVPrint 为 7";
        QTest::newRow("item far off the page") << "ctlx" << failed + "\n项目 ZDBIG 的 CtlX 为 1999999999";
        QTest::newRow("negative character pitch") << "pitch" << failed + "\n项目 ZDBIG 的 FitParam 为 -5";
        QTest::newRow("kind contradicts the full name") << "kind" << failed + "\n单据类型“普通发票收据”与模板全名不符";
        QTest::newRow("more items than the kind has names")
            << "items" << failed + "\n模板的项目多于单据类型“快递单”的68个项目";
        // Only a prefix of the message is given, since the check is contains.
        QTest::newRow("picture larger than the windows show") << "bigpicture" << failed + "\n底图尺寸无效或过大（12000×12000";
    }
    // Every case starts from a fresh single-template export, damages it, and must leave the
    // database as it was with no template imported.
    void hostilePackagesChangeNothing() {
        QFETCH(QString, kind);
        QFETCH(QString, expected);
        PackageEnv e;
        const QString pkg = e.exported({kExpress4});
        // This is a lambda because QVERIFY returns from the function that contains it; here that
        // is only the lambda.
        auto rewrite = [&](const QByteArray& data) {
            QFile f(pkg);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(data);
        };
        // The valid bytes are read before any damage, so truncated and corrupt start from a good
        // file.
        const QByteArray whole = fileBytes(pkg);
        // Replaces the picture bytes of every template row in the package; here there is one.
        auto setPicture = [&](const QByteArray& data) {
            store::SqliteFile f;
            QVERIFY(f.open(pkg, store::SqliteFile::Mode::ReadWrite));
            QSqlQuery q(f.db());
            QVERIFY(q.prepare(QStringLiteral("UPDATE _CKTypeTable SET Img_Bytes = ?")));
            q.addBindValue(data);
            QVERIFY(q.exec());
        };
        if (kind == "empty") rewrite({});
        else if (kind == "text") rewrite("CheckTypeID,TypeName\n4,x\n");
        else if (kind == "truncated") rewrite(whole.left(whole.size() / 2));
        else if (kind == "corrupt") {
            // Leaves the first 4096 bytes, which include the SQLite file header, as they are, and
            // scrambles the next 8192. XOR with the index varies the bytes.
            QByteArray b = whole;
            for (int i = 4096; i < 4096 * 3 && i < b.size(); ++i) b[i] = char(0xA5 ^ i);
            rewrite(b);
        } else if (kind == "huge") {
            // Grows the file to 600 MB without writing data, so the disk is not filled, while the
            // reported size is large.
            QFile f(pkg);
            QVERIFY(f.resize(600LL * 1024 * 1024));  // sparse
        } else if (kind == "view")
            editPackage(pkg, {"ALTER TABLE _CKTypeTable RENAME TO t0",
                              "CREATE VIEW _CKTypeTable AS SELECT * FROM t0"});
        else if (kind == "png") setPicture(pictureData("PNG", Qt::blue));
        else if (kind == "garbage") setPicture(QByteArray("\xFF\xD8\xFF\xE0 not really a picture", 26));
        else if (kind == "longtext")
            editPackage(pkg, {"UPDATE _CKTypeTable SET CheckBoxs = hex(zeroblob(50000000))"});
        else if (kind == "badnumber")
            editPackage(pkg, {"UPDATE _ckControl SET CtlX = 'left of the box' WHERE rowid = 3"});
        else if (kind == "twidth") editPackage(pkg, {"UPDATE _CKTypeTable SET TWidth = -5"});
        else if (kind == "theight") editPackage(pkg, {"UPDATE _CKTypeTable SET THeight = 99999999"});
        else if (kind == "pheight") editPackage(pkg, {"UPDATE _CKTypeTable SET PHeight = -3"});
        else if (kind == "hvprint") editPackage(pkg, {"UPDATE _CKTypeTable SET HVPrint = 7"});
        else if (kind == "ctlx")
            editPackage(pkg, {"UPDATE _ckControl SET CtlName = 'ZDBIG', CtlX = 1999999999, CtlW = 1999999999 WHERE rowid = 3"});
        else if (kind == "pitch") editPackage(pkg, {"UPDATE _ckControl SET CtlName = 'ZDBIG', FitParam = '-5' WHERE rowid = 3"});
        else if (kind == "kind") editPackage(pkg, {"UPDATE _CKTypeTable SET TypeFirstName = '普通发票收据'"});
        else if (kind == "items")
            editPackage(pkg, {"INSERT INTO _ckControl(CheckTypeID, CtlName) SELECT CheckTypeID, CtlName || 'X' FROM _ckControl"});
        else if (kind == "bigpicture") {
            // A small JPEG whose frame header says 12000 × 12000.
            QByteArray jpeg = pictureData("JPG", Qt::green);
            // FF C0 is the JPEG start-of-frame marker. Its height and width follow as big-endian
            // 16-bit values at offsets 5 and 7 from the marker (2 marker bytes, 2 length bytes, 1
            // precision byte). sof > 0 holds because the file itself starts with FF D8.
            const qsizetype sof = jpeg.indexOf("\xFF\xC0");
            QVERIFY(sof > 0);
            // For 12000, the high byte 12000 >> 8 is 46 and the low byte 12000 & 0xFF is 224, and
            // 46*256+224 = 12000. The pixel data stays 40 by 30, so only the header claims the
            // large size.
            for (int at : {5, 7}) {
                jpeg[sof + at] = char(12000 >> 8);
                jpeg[sof + at + 1] = char(12000 & 0xFF);
            }
            setPicture(jpeg);
        }

        // The snapshot is taken after the damage, which touches only the package, so any
        // difference comes from the import.
        const QStringList before = e.snapshot();
        const auto r = e.packages.importPackage(pkg, {kExpress4});
        QVERIFY(r.failed != 0);
        QCOMPARE(r.succeeded, 0);
        QVERIFY2(e.sink.texts().join(u'\n').contains(expected), qPrintable(e.sink.texts().join(u'\n')));
        QCOMPARE(e.snapshot(), before);
        if (kind != "huge" && kind != "empty" && kind != "text")
            QVERIFY(!QFileInfo::exists(pkg + "-journal"));  // opened read-only: nothing written beside it
    }

    // SQL text in the names and a relative path in ImgFile must end up stored as plain values.
    // Columns added to the three package tables must be ignored.
    void hostileNamesAndPathsAreOnlyData() {
        PackageEnv e;
        const QString pkg = e.exported({kExpress4});
        const QString evil = QStringLiteral("快递单（x'); DROP TABLE CKControl;--）");
        // Doubled quotes inside the SQL literal store one quote, which gives the exact text of
        // evil.
        editPackage(pkg, {QStringLiteral("UPDATE _CKTypeTable SET TypeName = '快递单（x''); DROP TABLE CKControl;--）', "
                                         "TypeDescribe = 'x''); DROP TABLE CKControl;--', ImgFile = '../../x'"),
                          // A newer release's columns are ignored.
                          "ALTER TABLE _CKTypeTable ADD COLUMN FutureThing TEXT",
                          "ALTER TABLE _ckControl ADD COLUMN FutureItem INTEGER",
                          "ALTER TABLE _Config ADD COLUMN FutureOption TEXT"});
        // Picture and data-folder listings from before the import, to show that the only new file
        // is the generated picture.
        const QStringList pictures = QDir(e.imageDir()).entryList(QDir::Files);
        const QStringList folder = QDir(e.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        const auto r = e.packages.importPackage(pkg, {});
        QCOMPARE(r.succeeded, 1);
        const int id = e.idOf(evil);
        QVERIFY(id > 0);
        // Only the names differ from the original template, so its items must match.
        QCOMPARE(e.items(id), e.items(e.idOf(kExpress4)));
        QCOMPARE(e.value(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE CheckTypeID = ?"), {id}),
                 QStringLiteral("kdd%1.jpg").arg(id));
        // Only the picture of the generated name is new, nothing lands elsewhere.
        QStringList expected = pictures;
        expected << QStringLiteral("kdd%1.jpg").arg(id);
        expected.sort();
        QStringList now = QDir(e.imageDir()).entryList(QDir::Files);
        now.sort();
        QCOMPARE(now, expected);
        // The data folder's top level is unchanged, so the ../../x path wrote nothing outside the
        // image folder.
        QCOMPARE(QDir(e.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), folder);
    }

    // A template whose picture file is gone still travels, without the
    // picture, and the export says so.
    void exportWithoutAMissingPicture() {
        // The express template's picture file is deleted before the export.
        PackageEnv e;
        const QString picture = e.imageDir() + e.value(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE TypeName = ?"),
                                                       {kExpress4});
        QVERIFY(QFile::remove(picture));
        const int id = e.idOf(kExpress4);
        const QStringList items = e.items(id);
        const auto r = e.packages.exportPackage(e.package(), {kReceipt1, kExpress4});
        QCOMPARE(r.succeeded, 2);
        QCOMPARE(r.failed, 0);
        // The warning names the missing file's full path and the template, and the export still
        // counts the template as a success.
        QVERIFY2(e.sink.texts().contains(QStringLiteral("图片获取失败,") + picture +
                                         QStringLiteral("\n模板【%1】导出时不带底图").arg(kExpress4)),
                 qPrintable(e.sink.texts().join(u'\n')));
        // The package is read directly: full names come back in export order, and only the receipt
        // still carries a picture.
        templates::PackageReader reader;
        QVERIFY(reader.open(e.package()));
        QCOMPARE(reader.fullNames(), (QStringList{kReceipt1, kExpress4}));
        QVERIFY(reader.loadTemplate(kExpress4)->picture.isEmpty());
        QVERIFY(!reader.loadTemplate(kReceipt1)->picture.isEmpty());
        // Closed before the import opens the same file.
        reader.close();
        // Back in, the template has its items and no picture.
        e.sink.clear();
        QCOMPARE(e.packages.importPackage(e.package(), {kExpress4}).succeeded, 1);
        QCOMPARE(e.items(id), items);
        // With no picture in the package, ImgFile ends up empty and no picture name is generated.
        QCOMPARE(e.value(QStringLiteral("SELECT ImgFile FROM CKTypeTable WHERE CheckTypeID = ?"), {id}), QString());
        // Nothing chosen: the export says so and writes nothing.
        QCOMPARE(e.packages.exportPackage(e.package("none.qpk"), {}).message,
                 QStringLiteral("还没有选择要导出的票据格式！"));
        QVERIFY(!QFileInfo::exists(e.package("none.qpk")));
    }

    // With _Config dropped, the template still imports into its existing id, but it ends with no
    // CKControl rows, and the sink reports the item import failure for it.
    void olderPackageBringsTemplatesWithoutItems() {
        PackageEnv e;
        const QString pkg = e.exported({kExpress4});
        editPackage(pkg, {"DROP TABLE _Config"});
        const int id = e.idOf(kExpress4);
        const auto r = e.packages.importPackage(pkg, {});
        QCOMPARE(r.succeeded, 1);
        QVERIFY(e.sink.texts().contains(QStringLiteral("导入配置项目失败-") + kExpress4));
        QCOMPARE(e.idOf(kExpress4), id);
        QCOMPARE(e.items(id), QStringList());
    }

    // Static helpers, so no fixture is needed. For one name, the opening full-width bracket
    // becomes '-' and the closing one is dropped; for more names the first name gets a count
    // suffix; for none a fixed default name is used.
    void messagesAndProposedNames() {
        QCOMPARE(TemplatePackages::importResultMessage(3, 1), QStringLiteral("导入结束，成功导入单据3个，失败1个!"));
        QCOMPARE(TemplatePackages::exportResultMessage(0, 2), QStringLiteral("导出结束,失败2个模板！,模板未能导出成功！"));
        QCOMPARE(TemplatePackages::exportResultMessage(2, 0), QStringLiteral("导出完成,成功导出2个单据！"));
        QCOMPARE(TemplatePackages::proposedPackageName({}), QStringLiteral("青岚票据模板.qpk"));
        QCOMPARE(TemplatePackages::proposedPackageName({kExpress4}), QStringLiteral("快递单-云路快递-两联单.qpk"));
        QCOMPARE(TemplatePackages::proposedPackageName({kExpress4, kReceipt1}),
                 QStringLiteral("快递单-云路快递-两联单等2个模板.qpk"));
    }

    // Runs the command line against the fixture folder; run joins standard output and error into
    // text.
    void commandLineExportAndImport() {
        TemplateEnv e;
        QTemporaryDir out;
        const QString pkg = out.path() + "/two.qpk";
        auto run = [&](QStringList args, QString* text = nullptr) {
            QString o, r;
            QTextStream os(&o), es(&r);
            args << "--data-dir" << e.path();
            // An empty optional becomes -1, so a run that gives no exit code fails every
            // comparison.
            const int code = shell::runCommandLine(args, os, es).value_or(-1);
            os.flush();
            es.flush();
            if (text) *text = o + r;
            return code;
        };
        QString text;
        // A template can be chosen by id as well as by full name; here "4" and kReceipt1 give two
        // exports.
        QCOMPARE(run({"templates", "export", pkg, "4", kReceipt1}, &text), 0);
        QVERIFY2(text.contains(QStringLiteral("导出完成,成功导出2个单据！")), qPrintable(text));
        // An unknown id gives exit code 1.
        QCOMPARE(run({"templates", "export", pkg, "999"}, &text), 1);
        QCOMPARE(run({"templates", "import", pkg, kExpress4}, &text), 0);
        QVERIFY2(text.contains(QStringLiteral("导入结束，成功导入单据1个!")), qPrintable(text));
        // One unknown name gives exit code 1 even though the other template is still imported.
        QCOMPARE(run({"templates", "import", pkg, kExpress4, QStringLiteral("快递单（没有）")}, &text), 1);
        QVERIFY2(text.contains(QStringLiteral("导入结束，成功导入单据1个，失败1个!")), qPrintable(text));
        QFile bad(out.path() + "/bad.qpk");
        bad.open(QIODevice::WriteOnly);
        bad.write("nonsense");
        bad.close();
        // A file that is not a package gives exit code 1 and the access error.
        QCOMPARE(run({"templates", "import", bad.fileName()}, &text), 1);
        QVERIFY(text.contains(TemplatePackages::accessError()));
        QCOMPARE(run({"templates"}, &text), 0);  // the listing still works
        QVERIFY(text.contains(kExpress4));
    }
};

QTEST_MAIN(TestTemplatePackages)
#include "tst_template_packages.moc"
