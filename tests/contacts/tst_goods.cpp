// The goods catalogue: short codes, the editor's save rules, the lists and
// the spreadsheet import.

#include <QFile>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QtTest>
#include <memory>

#include "contacts/goods.h"
#include "platform/message_sink.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using contacts::Article;
using contacts::GoodsStore;

class TestGoods : public QObject {
    Q_OBJECT

    std::unique_ptr<testsupport::DataFolderFixture> dir;
    std::unique_ptr<store::Database> db;

    // One row per product as name|model|price|number in ID order; IFNULL covers only the number,
    // so a null in any other column turns that whole row into an empty string.
    QStringList rows() {
        QStringList out;
        QSqlQuery q(db->db());
        q.exec(QStringLiteral("SELECT \"商品名\" || '|' || \"规格\" || '|' || \"单价\" || '|' || IFNULL(\"货号\", '') "
                              "FROM Products ORDER BY ID"));
        while (q.next()) out << q.value(0).toString();
        return out;
    }

    // Errors are not checked; a failed query gives an empty list.
    QStringList texts(const QString& sql) {
        QStringList out;
        QSqlQuery q(db->db());
        q.exec(sql);
        while (q.next()) out << q.value(0).toString();
        return out;
    }

private slots:
    void init() {
        dir = std::make_unique<testsupport::DataFolderFixture>();
        QVERIFY2(dir->ok(), qPrintable(dir->error()));
        db = std::make_unique<store::Database>();
        QVERIFY(db->open(store::DataFolder::mainDatabase()));
    }
    void cleanup() {
        db.reset();
        dir.reset();
    }

    void shortCodes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::newRow("first level") << "打印机" << "DYJ";
        QTest::newRow("Latin before Chinese") << "HP打印机" << "HPDYJ";
        QTest::newRow("digit and letter") << "a4纸" << "A4Z";
        QTest::newRow("second level") << "亍鼗" << "CT";
        QTest::newRow("punctuation and blanks skipped") << "（新）墨 盒-黑" << "XMHH";
        // Characters outside GB2312 still get initials.
        QTest::newRow("beyond GB2312") << "𠀀㐀" << "HQ";
    }
    void shortCodes() {
        QFETCH(QString, name);
        QFETCH(QString, code);
        QCOMPARE(contacts::getPinyinInitials(name), code);
    }

    // Every first-level GB2312 character keeps the initial of its place in
    // that code page's pronunciation order.
    void firstLevelKeepsItsInitial() {
        // Each range is a span of two-byte codes read as high byte times 256 plus low byte, with
        // the letter every character in it must give.
        const struct { int lo, hi; char letter; } ranges[] = {
            {45217, 45252, 'A'}, {45253, 45760, 'B'}, {45761, 46317, 'C'}, {46318, 46825, 'D'}, {46826, 47009, 'E'},
            {47010, 47296, 'F'}, {47297, 47613, 'G'}, {47614, 48118, 'H'}, {48119, 49061, 'J'}, {49062, 49323, 'K'},
            {49324, 49895, 'L'}, {49896, 50370, 'M'}, {50371, 50613, 'N'}, {50614, 50621, 'O'}, {50622, 50905, 'P'},
            {50906, 51386, 'Q'}, {51387, 51445, 'R'}, {51446, 52217, 'S'}, {52218, 52697, 'T'}, {52698, 52979, 'W'},
            {52980, 53640, 'X'}, {53641, 54480, 'Y'}, {54481, 55289, 'Z'}};
        int checked = 0;
        for (const auto& r : ranges) {
            for (int code = r.lo; code <= r.hi; ++code) {
                // Skips codes whose low byte lies outside 0xA1 to 0xFE, so a range spanning two
                // high bytes checks only the valid tail of one and the head of the next.
                if ((code & 0xFF) < 0xA1 || (code & 0xFF) > 0xFE) continue;
                const char bytes[] = {char(code >> 8), char(code & 0xFF)};
                // A fresh decoder per pair carries no state over from the previous one.
                QStringDecoder gb("GB18030");
                const QString ch = gb.decode(QByteArray(bytes, 2));
                QCOMPARE(contacts::getPinyinInitials(ch), QString(QLatin1Char(r.letter)));
                ++checked;
            }
        }
        // The total guards the table: a dropped or shortened range changes the count.
        QCOMPARE(checked, 3755);
    }

    void saveRules() {
        GoodsStore goods(db->db());
        QString msg;
        Article a;
        a.price = QStringLiteral("1");
        // An empty name is refused first, even with a price set.
        QCOMPARE(goods.save(a, &msg), GoodsStore::Saved::Refused);
        QCOMPARE(msg, QStringLiteral("商品名不能为空！"));
        a.name = QStringLiteral(" 打印机 ");
        // A price of blanks counts as empty.
        a.price = QStringLiteral("  ");
        QCOMPARE(goods.save(a, &msg), GoodsStore::Saved::Refused);
        QCOMPARE(msg, QStringLiteral("单价不能为空！"));

        a.price = QStringLiteral("100");
        a.model = QStringLiteral("T60");
        a.category = QStringLiteral(" 办公 ");
        // Blanks around the name and the category are trimmed; the category is trimmed in the
        // article itself.
        QCOMPARE(goods.save(a, &msg), GoodsStore::Saved::Added);
        QCOMPARE(msg, QStringLiteral("成功新增一条商品信息！"));
        QCOMPARE(a.category, QStringLiteral("办公"));
        // A new article with the same name and model changes that one.
        a.price = QStringLiteral("120");
        // Still no id, but the name and model match the stored row, so that row is changed rather
        // than a second one added.
        QCOMPARE(goods.save(a, &msg), GoodsStore::Saved::ChangedExisting);
        QCOMPARE(msg, QStringLiteral("历史商品信息修改成功！"));
        QCOMPARE(rows(), QStringList{"打印机|T60|120|"});
        // By ID; an ID that is gone writes nothing.
        a.id = QStringLiteral("1");
        // The number holds quotes and SQL text, and the rows check below shows it stored as typed.
        a.number = QStringLiteral("'; DROP TABLE Products; --");
        QCOMPARE(goods.save(a, &msg), GoodsStore::Saved::Updated);
        QCOMPARE(msg, QStringLiteral("历史商品资料更新成功！"));
        a.id = QStringLiteral("99");
        // An id with no row reports nothing written and leaves the table as it was.
        QCOMPARE(goods.save(a, &msg), GoodsStore::Saved::NothingWritten);
        QCOMPARE(rows(), QStringList{"打印机|T60|120|'; DROP TABLE Products; --"});
        QCOMPARE(goods.distinctCategories(), QStringList{"办公"});
    }

    void listQuery() {
        GoodsStore goods(db->db());
        QVariantList binds;
        contacts::GoodsQuery g;
        // The key, quote included, goes into binds once for each searched column.
        g.key = QStringLiteral("墨'盒");
        // A sort column that is not a product column falls back to ordering by name, and the
        // direction comes out upper-cased.
        g.sortColumn = QStringLiteral("x; DROP TABLE Products");
        g.sortDirection = QStringLiteral("asc");
        const QString sql = goods.listSql(g, &binds);
        QCOMPARE(sql, QStringLiteral("SELECT * FROM Products WHERE (instr(\"商品名\", ?) > 0 OR instr(\"规格\", ?) > 0) "
                                     "ORDER BY \"商品名\" ASC"));
        QCOMPARE(binds, (QVariantList{QStringLiteral("墨'盒"), QStringLiteral("墨'盒")}));
        QCOMPARE(goods.distinctUnits().size(), 6);  // the defaults while the table is empty
    }

    // Titles are compared with the table's columns, never put into SQL;
    // 规格型号 fills 规格; a second run skips what is there.
    void importFile() {
        const QString file = dir->path() + QStringLiteral("goods.csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The fifth title holds a quote and SQL, matches no column and is ignored; the data row
        // without a name is the one skipped.
        f.write(QStringLiteral("商品名,规格型号,单价,货号,\"x\"\") VALUES(1);--\"\n"
                               "墨盒,黑色,35,M1,z\n,无名,1,,\n纸,A4,20,,\n")
                    .toUtf8());
        f.close();
        GoodsStore goods(db->db());
        platform::RecordingMessageSink sink;
        auto r = goods.importFile(file, false, false, sink);
        // On failure, the sink's messages are printed.
        QVERIFY2(r.inserted == 2, qPrintable(sink.texts().join(u'\n')));
        QCOMPARE(r.skipped, 1);
        QCOMPARE(rows(), (QStringList{"墨盒|黑色|35|M1", "纸|A4|20|"}));
        // Short codes as the editor derives them, so that the receipt's goods picker finds them.
        QCOMPARE(texts(QStringLiteral("SELECT \"简码\" FROM Products ORDER BY ID")), (QStringList{"MH", "Z"}));
        // Run again, nothing is inserted, and the message counts 3 skipped rows.
        r = goods.importFile(file, false, false, sink);
        QCOMPARE(r.inserted, 0);
        QCOMPARE(sink.last(), QStringLiteral("导入完成，共有 0 条导入成功！ 其中跳过了3 条已经存在的记录！"));

        QVERIFY(f.open(QIODevice::WriteOnly));
        // Without a 规格 or 规格型号 column the check fails and importFile reports it did not run.
        f.write("商品名,单价\n墨盒,35\n");
        f.close();
        r = goods.importFile(file, false, false, sink);
        QVERIFY(!r.ran);
        QCOMPARE(sink.last(), QStringLiteral("验证数据文件失败，文档的第一行必须含有列：\r商品名,规格,单价"));

        // A short code of the file's own is kept; an empty one is derived,
        // no longer than the editor's box takes.
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The first row brings its own short code; the second has none and a long name.
        f.write("商品名,规格,单价,简码\n墨水,红,5,MSH\n中华人民共和国国家标准打印纸样品,B5,9,\n");
        f.close();
        QCOMPARE(goods.importFile(file, false, false, sink).inserted, 2);
        // Leaves out the rows of the first import.
        QCOMPARE(texts(QStringLiteral("SELECT \"简码\" FROM Products WHERE \"商品名\" <> '墨盒' AND \"商品名\" <> '纸' ORDER BY ID")),
                 (QStringList{"MSH", "ZHRMGHGGJBZD"}));
    }

    // Prices are typed texts but sort as numbers; what is no number comes
    // after them, blanks last.
    void pricesSortAsNumbers() {
        GoodsStore goods(db->db());
        QSqlQuery q(db->db());
        // Prices go in as text: a word, an empty text and one with a thousands separator among
        // them.
        for (const char* price : {"12.50", "1.2", "面议", "1280.5", "", "6.35", "88.00", "1,280.60"})
            QVERIFY(q.exec(QStringLiteral("INSERT INTO Products (\"商品名\", \"单价\") VALUES ('x', '%1')").arg(QString::fromUtf8(price))));
        // 批价 gets the same texts, so both price columns are sorted.
        QVERIFY(q.exec(QStringLiteral("UPDATE Products SET \"批价\" = \"单价\"")));
        auto listed = [&](const QString& column, const QString& direction) {
            contacts::GoodsQuery g;
            g.sortColumn = column;
            g.sortDirection = direction;
            QVariantList binds;
            QSqlQuery list(db->db());
            QStringList out;
            if (list.exec(goods.listSql(g, &binds)))
                while (list.next()) out << list.value(column).toString();
            return out;
        };
        // 1,280.60 sorts as 1280.6: after 1280.5 ascending and before it descending, while 面议 and
        // the blank stay last in both directions.
        QCOMPARE(listed(QStringLiteral("单价"), QStringLiteral("ASC")),
                 (QStringList{"1.2", "6.35", "12.50", "88.00", "1280.5", "1,280.60", "面议", ""}));
        QCOMPARE(listed(QStringLiteral("批价"), QStringLiteral("DESC")),
                 (QStringList{"1,280.60", "1280.5", "88.00", "12.50", "6.35", "1.2", "面议", ""}));
    }
};

QTEST_GUILESS_MAIN(TestGoods)
#include "tst_goods.moc"
