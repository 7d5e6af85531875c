/*
 * Runs the command-line tool through testsupport::runCommand and checks its exit code, standard
 * output and error text. The "words" rows check how amounts are turned into capital-number text,
 * with and without boxes. The print tests write values files into one temporary folder, print a
 * template to PDF, then read the words back with readPdfWords. They compare each word's place
 * against the template item's coordinates from the catalog. initTestCase must pass first, because
 * every print test needs the fixture's data folder.
 */
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include "platform/message_sink.h"
#include "printing/ui/printer_port.h"
#include "shell/cli.h"
#include "store/database.h"
#include "support/command_run.h"
#include "support/data_folder_fixture.h"
#include "support/pdf_words.h"
#include "templates/catalog.h"

namespace {

using Run = testsupport::CommandRun;
// Returns the exit code, standard output and error text of one run as a CommandRun.
Run run(const QStringList& args) { return testsupport::runCommand(args); }


}  // namespace

class TestCliPrint : public QObject {
    Q_OBJECT

    testsupport::DataFolderFixture fx;
    // One folder shared by all slots and rows, so a file written under a fixed name replaces the
    // one from the row before.
    QTemporaryDir dir;

    // Serialises the object to a JSON file in the shared folder and returns its path; calling it
    // again with the same name overwrites the file.
    QString valuesFile(const QJsonObject& o, const QString& name = QStringLiteral("values.json")) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(o).toJson());
        return f.fileName();
    }

private slots:
    // Stops the whole test when the data-folder fixture failed to build, and installs the system
    // printer once, before any slot runs the print command.
    void initTestCase() {
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        printing::ui::installSystemPrinter();
    }

    // The rows expect exit code 1 for an amount that cannot be written (not a number, too many
    // digits, negative or too wide for the boxes) and 2 for a bad command line (unknown option, no
    // amount, a bad box count).
    void words_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::newRow("capitals") << QStringList{"1234.56"} << 0 << QStringLiteral("壹仟贰佰叁拾肆元伍角陆分\n");
        QTest::newRow("negative is a number") << QStringList{"-25.3"} << 0 << QStringLiteral("负贰拾伍元叁角整\n");
        QTest::newRow("negative point") << QStringList{"-.5"} << 0 << QStringLiteral("负伍角整\n");
        // Nine integer boxes plus the pattern's two decimals give 11 digits: 1234.5 becomes
        // 000001234 and 50, so five zeros lead and one trails.
        QTest::newRow("boxes") << QStringList{"--boxes", "9", "--pattern", ".00", "1234.5"} << 0
                               << QStringLiteral("零零零零零壹贰叁肆伍零\n");
        // 123456 needs six integer boxes but only five are given. This row also shows that the
        // --opt=value form is accepted.
        QTest::newRow("boxes overflow") << QStringList{"--boxes=5", "--pattern=0.00", "123456"} << 1 << QString();
        QTest::newRow("negative in boxes") << QStringList{"--boxes", "9", "-12.5"} << 1 << QString();
        // 64 is the highest box count accepted; a count of a billion must also be refused as
        // usage, not wrap into a valid count.
        QTest::newRow("box count above 64") << QStringList{"--boxes", "65", "1"} << 2 << QString();
        QTest::newRow("huge box count") << QStringList{"--boxes", "1000000000", "1"} << 2 << QString();
        // Fourteen integer digits plus two cents, sixteen digits in all, is still accepted;
        // eighteen digits is refused further down.
        QTest::newRow("sixteen cent digits")
            << QStringList{"12345678901234.56"} << 0
            << QStringLiteral("壹拾贰万叁仟肆佰伍拾陆亿柒仟捌佰玖拾万壹仟贰佰叁拾肆元伍角陆分\n");
        // The amount may come before the options. With one decimal box, .56 prints as 6, so the
        // cents are rounded rather than cut off.
        QTest::newRow("boxes amount first") << QStringList{"1234.56", "--boxes", "5", "--pattern", "0.0"} << 0
                                            << QStringLiteral("零壹贰叁肆陆\n");
        QTest::newRow("not a number") << QStringList{"12a"} << 1 << QString();
        QTest::newRow("not a number in boxes") << QStringList{"--boxes", "5", "abc"} << 1 << QString();
        QTest::newRow("too many digits") << QStringList{"123456789012345678"} << 1 << QString();
        QTest::newRow("unknown option") << QStringList{"--wide", "5"} << 2 << QString();
        QTest::newRow("no amount") << QStringList{} << 2 << QString();
        QTest::newRow("bad box count") << QStringList{"--boxes", "x", "5"} << 2 << QString();
    }
    // Prepends the "words" subcommand to the row's arguments.
    void words() {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, out);
        const Run r = run(QStringList{"words"} + args);
        QCOMPARE(r.code, code);
        QCOMPARE(r.out, out);
        // Error text must appear exactly when the exit code is nonzero, so a success may not print
        // warnings.
        QCOMPARE(r.err.isEmpty(), code == 0);
    }

    // A shipped express slip template printed from the command line: every
    // value at its item's place plus the template offset; hidden items and
    // unticked check boxes print nothing.
    void printsAShippedTemplateToPdf() {
        // Opens the same database the tool will read through --data-dir, so the expected positions
        // come from the same template rows.
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        platform::RecordingMessageSink sink;
        templates::Catalog catalog(db, sink);
        const int id = catalog.loadDefaultCheckTypeId(QStringLiteral("快递单"));
        QVERIFY(id > 0);
        const auto info = catalog.loadTemplate(id);
        QVERIFY(info);

        // Values that read back cleanly (no digits after letters, no CJK).
        const QJsonObject values{{"zdHKR", "Acme Trading"},     {"zdSKR", "Beta Works"},
                                 {"zdSKRDZ", "Harbour Road"},   {"zdWPNR", "Books"},
                                 {"edtMoney", "365.00"},        {"defCheck0", true},
                                 {"defCheck1", false},          {"edtCountryFrom", "Hidden"}};
        // The values file and PDF both live in the shared temporary folder.
        const QString out = dir.filePath(QStringLiteral("slip.pdf"));
        const Run r = run({"print", "--template", QString::number(id), "--values", valuesFile(values), "--pdf", out,
                           "--data-dir", fx.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const auto pdf = testsupport::readPdfWords(out);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), size_t(1));
        // Template sizes are in tenths of the unit readPdfWords reports, hence the division by 10,
        // within 0.1.
        QVERIFY(qAbs(pdf.pages[0].width() - info->pWidth / 10.0) < 0.1);
        QVERIFY(qAbs(pdf.pages[0].height() - info->pHeight / 10.0) < 0.1);

        // Only the first word of each value is searched, since the PDF is read back as single
        // words. A ticked check box prints "√", and defCheck1, being false, is left out.
        const std::pair<const char*, const char*> checks[] = {{"zdHKR", "Acme"},  {"zdSKR", "Beta"},
                                                              {"zdSKRDZ", "Harbour"}, {"zdWPNR", "Books"},
                                                              {"edtMoney", "365.00"}, {"defCheck0", "√"}};
        for (const auto& [item, word] : checks) {
            const auto row = catalog.loadTemplateItem(id, QString::fromLatin1(item));
            // The item must exist and be shown; otherwise its position check would compare against
            // an item that never prints.
            QVERIFY2(row && row->needShow, item);
            const auto found = pdf.find(QString::fromUtf8(word));
            QVERIFY2(found.size() == 1, qPrintable(QString::fromUtf8(word) + QStringLiteral(" in ") + pdf.pageText(0)));
            // Expected corner is the item position plus the template offset, in tenths; for
            // example x 200 with xMove 35 gives 23.5. The vertical tolerance is looser than the
            // horizontal one.
            const double left = (row->x + info->xMove) / 10.0, top = (row->y + info->yMove) / 10.0;
            QVERIFY2(qAbs(found[0].box.left() - left) <= 0.3, item);
            QVERIFY2(qAbs(found[0].box.top() - top) <= 1.0, item);
        }
        // A value supplied for a hidden item must not reach the page at all.
        QVERIFY(pdf.find(QStringLiteral("Hidden")).empty());
        QVERIFY(!catalog.loadTemplateItem(id, QStringLiteral("edtCountryFrom"))->needShow);
    }

    // Numbers print exactly as the file writes them (after a byte order
    // mark too), and a PDF holds the copies asked for as pages.
    void numbersAsWrittenAndCopies() {
        // The file is written by hand because a QJsonObject cannot hold a duplicate key, and
        // QJsonDocument would turn 1.10 into 1.1 and round the 20-digit integer through a double.
        const QString values = dir.filePath(QStringLiteral("numbers.json"));
        QFile f(values);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("\xEF\xBB\xBF");
        f.write(R"({"zdSKR": 12345678901234567890, "zdHKR": 1.10, "zdWPNR": -0.50, "zdSKRDZ": 7, "zdHKR": 2.50})");
        f.close();
        const QString out = dir.filePath(QStringLiteral("numbers.pdf"));
        // Template 3 is taken from the fixture's data; three copies must come out as three PDF
        // pages.
        const Run r = run({"print", "--template", "3", "--values", values, "--pdf", out, "--copies", "3", "--data-dir",
                           fx.path()});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const auto pdf = testsupport::readPdfWords(out);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        QCOMPARE(pdf.pages.size(), size_t(3));
        for (int page = 0; page < 3; ++page) {
            const QString text = pdf.pageText(page);
            // Each page must keep the literal text: no rounding of the 20-digit number and
            // trailing zeros kept in -0.50 and 2.50.
            for (const char* word : {"12345678901234567890", "2.50", "-0.50", "7"})
                QVERIFY2(text.contains(QString::fromLatin1(word)), qPrintable(word + (u' ' + text)));
            QVERIFY(!text.contains(QStringLiteral("1.10")));  // the later of two equal names counts
        }
    }

    // Each row gives extra arguments, the values file's contents and a piece of text the error
    // output must contain.
    void printFailuresLeaveNoFile_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown template id") << QStringList{"--template", "999"} << QStringLiteral("{}")
                                             << QStringLiteral("unknown template: 999");
        QTest::newRow("unknown template name") << QStringList{"--template", "快递单（没有）"} << QStringLiteral("{}")
                                               << QStringLiteral("unknown template");
        QTest::newRow("broken json") << QStringList{"--template", "3"} << QStringLiteral("{\"a\": ")
                                     << QStringLiteral("is not valid JSON");
        QTest::newRow("json not an object") << QStringList{"--template", "3"} << QStringLiteral("[1, 2]")
                                            << QStringLiteral("must hold one object");
        // 1 << 20 spaces plus the braces and pair exceed 1 MiB by a few bytes, so the limit is hit
        // by size, not by a parse error.
        QTest::newRow("values file past 1 MiB")
            << QStringList{"--template", "3"} << u'{' + QString(1 << 20, u' ') + QStringLiteral("\"zdSKR\": \"x\"}")
            << QStringLiteral("larger than 1 MiB");
        QTest::newRow("list value") << QStringList{"--template", "3"} << QStringLiteral("{\"zdSKR\": [1]}")
                                    << QStringLiteral("must be a text");
        QTest::newRow("unknown printer") << QStringList{"--template", "3", "--printer", "No Such Printer"}
                                         << QStringLiteral("{}") << QStringLiteral("No Such Printer");
        // Besides the message, the test later checks that this folder was not created by the
        // failed run.
        QTest::newRow("missing folder") << QStringList{"--template", "3", "--pdf", "/nonexistent-billprint/x.pdf"}
                                        << QStringLiteral("{}") << QStringLiteral("文件夹不存在");
        QTest::newRow("bad copies") << QStringList{"--template", "3", "--copies", "0"} << QStringLiteral("{}")
                                    << QStringLiteral("--copies");
        // The harness adds --pdf to this row as well, so the tool sees both a printer and a PDF
        // and must refuse.
        QTest::newRow("both outputs") << QStringList{"--template", "3", "--printer", "P"} << QStringLiteral("{}")
                                      << QStringLiteral("exactly one");
    }
    void printFailuresLeaveNoFile() {
        QFETCH(QStringList, args);
        QFETCH(QString, json);
        QFETCH(QString, message);
        const QString values = dir.filePath(QStringLiteral("bad.json"));
        QFile f(values);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(json.toUtf8());
        f.close();
        const QString out = dir.filePath(QStringLiteral("never.pdf"));
        // Values file and data folder are always given, so each failure comes from the row's own
        // arguments or contents.
        QStringList all{"print", "--values", values, "--data-dir", fx.path()};
        all += args;
        const bool printer = args.contains(QStringLiteral("--printer"));
        const bool pdf = args.contains(QStringLiteral("--pdf"));
        // Adds --pdf pointing at never.pdf unless the row names its own PDF or asks only for a
        // printer. The "both outputs" row gets it on top of its printer.
        if (!pdf && (!printer || QTest::currentDataTag() == QLatin1String("both outputs"))) all << "--pdf" << out;
        const Run r = run(all);
        QVERIFY(r.code != 0);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        // A failed run must leave no partial output behind.
        QVERIFY(!QFile::exists(out));
        QVERIFY(!QFile::exists(QStringLiteral("/nonexistent-billprint")));
    }
};

QTEST_MAIN(TestCliPrint)
#include "tst_cli_print.moc"
