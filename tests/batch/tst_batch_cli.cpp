/*
 * Tests the command-line program as a child process: text goes in on standard input, and the exit
 * code, standard output and standard error are checked. The recognize command is tested on one
 * text, in JSON-lines mode including a malformed line and an overlong one, and with a data
 * folder's replacement table. The batch-print command is tested for page output, row marking,
 * argument errors and a database that refuses to mark rows.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QtTest>

#include "batch/receiver_list.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/sql.h"
#include "support/data_folder_fixture.h"
#include "support/pdf_words.h"

namespace {

// code starts at -1. After billprint it holds QProcess::exitCode().
struct Run {
    int code = -1;
    QByteArray out, err;
};

// Closing the write channel after writing gives the program end-of-input, so a command reading
// standard input to the end can finish. The wait is capped at 60 seconds.
Run billprint(const QStringList& args, const QByteArray& input = {}) {
    QProcess p;
    p.start(QStringLiteral(BILLPRINT_EXE), args);
    p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace

class TestBatchCli : public QObject {
    Q_OBJECT

private slots:
    void recognizeOneText() {
        const Run r = billprint({"recognize"}, QStringLiteral("收货地址:张伟，138 0013 8000，0755-83216789转806，"
                                                              "广东省 深圳市 南山区 科技园路1号，518000")
                                                   .toUtf8());
        QCOMPARE(r.code, 0);
        const QJsonObject o = QJsonDocument::fromJson(r.out).object();
        // Exactly 11 keys are expected, so a field added to or removed from the output breaks this
        // check.
        QCOMPARE(o.size(), 11);
        QCOMPARE(o.value("name").toString(), QStringLiteral("张伟"));
        QCOMPARE(o.value("mobile").toString(), QStringLiteral("13800138000"));
        QCOMPARE(o.value("phone").toString(), QStringLiteral("0755-83216789转806"));
        QCOMPARE(o.value("district").toString(), QStringLiteral("南山区"));
        // A part the text lacks comes back as an empty string.
        QCOMPARE(o.value("company").toString(), QString());
    }

    void recognizeJsonLines() {
        const Run r = billprint({"recognize", "--jsonl"},
                                QStringLiteral("{\"id\":\"a\",\"text\":\"王芳 浙江省杭州市西湖区文三路1号 13912345678\"}\n"
                                               "not json\n{\"id\":7,\"text\":\"\"}\n")
                                    .toUtf8());
        // The second line is not JSON. The third line has an empty text but is still answered, and
        // its numeric id stays a number.
        QCOMPARE(r.code, 1);  // the bad line is reported, the others answered
        QVERIFY(r.err.contains("line 2"));
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
        QCOMPARE(first.value("id").toString(), QStringLiteral("a"));
        QCOMPARE(first.value("fields").toObject().value("city").toString(), QStringLiteral("杭州市"));
        QCOMPARE(QJsonDocument::fromJson(lines[1]).object().value("id").toInt(), 7);
    }

    // A line over 1 MiB is one error; the lines after it keep their numbers.
    void recognizeOverlongLine() {
        // 3 << 20 is 3 MiB of 'x', three times the per-line limit.
        QByteArray input = "{\"id\":1,\"text\":\"" + QByteArray(3 << 20, 'x') + "\"}\n";
        input += "not json\n{\"id\":3,\"text\":\"王芳 浙江省杭州市西湖区文三路1号 13912345678\"}\n";
        const Run r = billprint({"recognize", "--jsonl"}, input);
        QCOMPARE(r.code, 1);
        QCOMPARE(r.err.count('\n'), 2);
        QVERIFY2(r.err.contains("line 1 ") && r.err.contains("line 2 "), r.err.constData());
        const QList<QByteArray> lines = r.out.trimmed().split('\n');
        QCOMPARE(lines.size(), 1);
        QCOMPARE(QJsonDocument::fromJson(lines[0]).object().value("id").toInt(), 3);
    }

    // The user's replacement table of the data folder applies, as in the window.
    void recognizeWithReplacementTable() {
        testsupport::DataFolderFixture dir;
        QVERIFY(dir.ok());
        {
            store::Database db;
            QVERIFY(db.open(store::DataFolder::mainDatabase()));
            QSqlQuery q(db.db());
            // Two rows of type 其他字符 are added: one replaces 號 with 号, the other replaces 靓仔 with
            // nothing. The expected street 弥敦道1号 shows that both rows were applied.
            for (const auto& [from, to] : {std::pair{"號", "号"}, std::pair{"靓仔", ""}})
                QVERIFY(store::runBound(q, "INSERT INTO DMTable2(\"类型\", \"一级代码\", \"二级代码\") VALUES('其他字符', ?, ?)",
                                        {QString::fromUtf8(from), QString::fromUtf8(to)}));
        }
        const QByteArray text = QStringLiteral("陈大文 香港九龙油尖旺区弥敦道1號靓仔 13500001111").toUtf8();
        Run r = billprint({"recognize", "--data-dir", dir.path()}, text);
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(QJsonDocument::fromJson(r.out).object().value("street").toString(), QStringLiteral("弥敦道1号"));
        // The same folder is passed in the --data-dir=path form to check that both spellings of
        // the option work.
        r = billprint({"recognize", "--jsonl", "--data-dir=" + dir.path()},
                      "{\"id\":1,\"text\":\"" + text + "\"}\n");
        QVERIFY2(r.code == 0, r.err.constData());
        QCOMPARE(QJsonDocument::fromJson(r.out).object().value("fields").toObject().value("street").toString(),
                 QStringLiteral("弥敦道1号"));
        // A folder without a database is an error, not an empty table.
        QTemporaryDir empty;
        r = billprint({"recognize", "--data-dir", empty.path()}, text);
        QCOMPARE(r.code, 1);
        QVERIFY(r.out.isEmpty());
    }

    // The list printed without windows: one page per row, the rows marked,
    // and a second run of the unprinted rows finds none.
    void batchPrintTheList() {
        testsupport::DataFolderFixture dir;
        QVERIFY(dir.ok());
        {
            store::Database db;
            QVERIFY(db.open(store::DataFolder::mainDatabase()));
            batch::ReceiverList list(db.db());
            // Two rows with distinct contacts, so each page can be matched to its own row.
            for (const char* name : {"Alice", "Bob"})
                QVERIFY(list.addRow({{"联系人", name}, {"手机", "13800000001"}, {"地址", "Road 1"}}) > 0);
        }
        const QString pdf = dir.path() + "list.pdf";
        Run r = billprint({"batch-print", "--pdf", pdf, "--rows", "unprinted", "--data-dir", dir.path()});
        QVERIFY2(r.code == 0, r.err.constData());
        const auto words = testsupport::readPdfWords(pdf);
        QVERIFY2(words.ok, qPrintable(words.error));
        QCOMPARE(int(words.pages.size()), 2);
        // Page order follows row order: the first page has only the first row.
        QVERIFY(words.pageText(0).contains("Alice") && !words.pageText(0).contains("Bob"));
        QVERIFY(words.pageText(1).contains("Bob"));
        // After the first run has marked both rows, no unprinted rows are left and the run exits
        // with 1.
        r = billprint({"batch-print", "--pdf", pdf, "--rows", "unprinted", "--data-dir", dir.path()});
        QCOMPARE(r.code, 1);
        // An unknown --rows value exits with 2, which keeps argument errors apart from run
        // failures (1).
        r = billprint({"batch-print", "--pdf", pdf, "--rows", "some", "--data-dir", dir.path()});
        QCOMPARE(r.code, 2);
        r = billprint({"batch-print", "--pdf", pdf, "--template", "no such", "--data-dir", dir.path()});
        QCOMPARE(r.code, 1);

        // Rows that could not be marked would print again: the run failed.
        {
            store::Database db;
            QVERIFY(db.open(store::DataFolder::mainDatabase()));
            QSqlQuery q(db.db());
            // All rows are reset to unprinted, and then a trigger aborts every update of the
            // table, so printing succeeds but marking fails.
            QVERIFY(q.exec("UPDATE ReceiverList SET 已打印 = 0"));
            QVERIFY(q.exec("CREATE TRIGGER refuse_mark BEFORE UPDATE ON ReceiverList "
                           "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
        }
        r = billprint({"batch-print", "--pdf", pdf, "--rows", "unprinted", "--data-dir", dir.path()});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains("could not be marked as printed: database or disk is full"), r.err.constData());
        // The success summary must not appear when marking failed.
        QVERIFY(!r.out.contains("printed 2 slips"));
    }
};

// The CLI tests need no widgets, so a core application is enough.
QTEST_GUILESS_MAIN(TestBatchCli)
#include "tst_batch_cli.moc"
