/*
 * Prints text into PDF files through the printing module, then reads it back with the external
 * pdftotext tool to check that the text layer holds exactly the characters drawn. The first test
 * builds rows from several sources: the fixture database's dictionary and division tables, a
 * bundled data file and hand-picked hard strings. It prints each row's lines down the page in
 * three fonts and compares the extracted lines one for one. The second test fills each bill kind's
 * default template with the sample values from its kind items and prints it through a full
 * PrintJob transaction. It then checks that every expected value appears in the extracted text, in
 * order.
 */
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include "platform/message_sink.h"
#include "printing/item_renderer.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"
#include "templates/catalog.h"

using printing::PdfTarget;

namespace {

// The text layer as a reader copies it out: pdftotext in content order.
QString rawText(const QString& pdf) {
    // Runs pdftotext with -raw so text comes out in drawing order, encoded as UTF-8 and written to
    // standard output ("-").
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    // A 60-second timeout or a non-zero exit returns a fixed message instead of an empty string,
    // so the later comparison fails with visible text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("pdftotext failed");
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList nonEmptyLines(const QString& text) {
    QStringList out;
    // pdftotext ends each page with a form feed. Removing it and dropping empty lines lets a
    // multi-page read compare equal to the list of printed lines.
    for (QString l : text.split(u'\n')) {
        l.remove(u'\f');
        if (!l.isEmpty()) out << l;
    }
    return out;
}

QString withoutBlanks(QString s) {
    // Strips every whitespace character, line breaks included, so a value wrapped or spaced out on
    // the page still matches its unbroken form.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Every character of the texts, once, in lines of at most 40.
QStringList characterLines(const QStringList& texts) {
    // Keeps each code point once, in first-seen order. Controls, the ASCII space (everything up to
    // U+0020) and the ideographic space U+3000 are skipped, so every line holds only visible
    // characters.
    QSet<uint> seen;
    // Starts with one empty line so last() is always valid. Input with no printable character
    // therefore returns just that empty line.
    QStringList lines(QString{});
    for (const QString& t : texts) {
        for (uint c : t.toUcs4()) {
            if (c <= 0x20 || c == 0x3000 || seen.contains(c)) continue;
            seen.insert(c);
            // A new line starts once the current one holds 40 code points, so 95 distinct
            // characters give lines of 40, 40 and 15.
            if (lines.last().size() >= 40) lines << QString();
            // Appends the code point as UTF-32, which also handles characters outside the Basic
            // Multilingual Plane.
            lines.last() += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        }
    }
    return lines;
}

QStringList dataFileColumns(const QString& name) {
    // The path is taken relative to the test's source directory. A file that cannot be opened
    // gives an empty list, which the caller's size check then catches.
    QFile f(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../../data/") + name);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Lines starting with # are skipped as comments. Every other line adds all its
        // tab-separated fields to one flat list.
        if (!line.startsWith(u'#')) out << line.split(u'\t');
    }
    return out;
}

QStringList tableTexts(QSqlDatabase db, const QString& sql) {
    QStringList out;
    QSqlQuery q(db);
    // A failing query returns an empty list. Otherwise every column of every row is added as text,
    // row by row.
    if (!q.exec(sql)) return out;
    while (q.next())
        for (int i = 0; i < q.record().count(); ++i) out << q.value(i).toString();
    return out;
}

}  // namespace

// Printed PDFs read back as exactly the characters printed: glyphs that
// several characters share in the CJK fonts, digits a Latin run of those
// fonts draws with other glyphs, ligatures, currency signs, full-width
// punctuation and names with a middle dot.
class TestPdfText : public QObject {
    Q_OBJECT

  private slots:
    void hardStringsReadBackExactly_data() {
        QTest::addColumn<QString>("font");
        QTest::addColumn<QStringList>("lines");

        testsupport::DataFolderFixture fx;
        QVERIFY2(fx.ok(), qPrintable(fx.error()));
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        // Dictionary names and values, plus currency names and abbreviations. The size check below
        // makes sure the tables were actually read.
        const QStringList dictionaries =
            tableTexts(db.db(), QStringLiteral("SELECT DMName, DMValue FROM DMTable")) +
            tableTexts(db.db(), QStringLiteral("SELECT \"币种\", \"缩写\" FROM coins"));
        QVERIFY(dictionaries.size() > 20);
        const QStringList divisions =
            tableTexts(db.db(), QStringLiteral("SELECT \"一级代码\", \"二级代码\" FROM DMTable2")) +
            dataFileColumns(QStringLiteral("counties.tsv"));
        // Division codes plus the counties file. More than 3000 entries shows the data file was
        // found and read.
        QVERIFY(divisions.size() > 3000);

        // Each entry becomes one test row per font. The first two hold the tables' characters
        // packed into lines; the rest are hand-picked strings.
        const std::vector<std::pair<const char*, QStringList>> tables = {
            {"dictionary characters", characterLines(dictionaries)},
            {"division characters", characterLines(divisions)},
            {"digits",
             {QStringLiteral("0123456789"), QStringLiteral("13800138000"),
              QStringLiteral("HT-2026-018"), QStringLiteral("US$39,000.50"),
              QStringLiteral("No.2026/001"), QStringLiteral("深圳市南山区科技园路100号"),
              QStringLiteral("２０２６年１２月")}},
            {"latin",
             {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
              QStringLiteral("abcdefghijklmnopqrstuvwxyz"), QStringLiteral("office affluent fjord"),
              QStringLiteral("Shenzhen Qinglan Trading Co., Ltd.")}},
            {"currency signs",
             {QStringLiteral("¥ US$ € ￥"), QStringLiteral("HK$1,200.00 £35.10 €9.99")}},
            {"full-width punctuation",
             {QStringLiteral("，。、；：？！“”‘’（）【】《》"),
              QStringLiteral("〈〉「」『』—…～￥％＃＆＊＋－／＝＠")}},
            {"names with a middle dot",
             {QStringLiteral("阿卜杜拉·买买提"), QStringLiteral("玛丽·居里"),
              QStringLiteral("张·三 ABC xyz")}},
            {"characters sharing a glyph",
             {QStringLiteral("甲乙丙 广 山 青 月"), QStringLiteral("⼄⼴⼭⻘⽉"),
              QStringLiteral("∕／ 〈〉〈〉")}},
        };
        // Eight tables times three fonts give 24 rows, each named by table and font, e.g. "digits,
        // 黑体".
        for (const char* font : {"宋体", "黑体", "Courier New"})
            for (const auto& [name, lines] : tables)
                QTest::addRow("%s, %s", name, font) << QString::fromUtf8(font) << lines;
    }

    void hardStringsReadBackExactly() {
        QFETCH(QString, font);
        QFETCH(QStringList, lines);
        QVERIFY(!lines.isEmpty());
        // The directory and the PDF inside it are removed when the test function returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("text.pdf"));
        PdfTarget target(file);
        target.setTemplatePaper(2100, 2970);
        QVERIFY(target.beginDocument());
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0 && i % 30 == 0) QVERIFY(target.newPage());
            QString why;
            QVERIFY2(printing::ItemRenderer::printTextAt(target.canvas(), 100, 100 + (i % 30) * 90,
                                                         lines[i], font, QString(), 11, i % 3 == 1,
                                                         i % 3 == 2, 0, 0, 0, &why),
                     qPrintable(why));
        }
        QVERIFY(target.endDocument());
        const QStringList read = nonEmptyLines(rawText(file));
        // An exact list comparison. Order, count and every character must match, so a glyph read
        // back as another character, a split line or two merged lines all fail.
        QCOMPARE(read, lines);
    }

    // Each bill kind's default template printed with its sample values:
    // every value is in the text layer, in the order the items print.
    void sampleValuesOfEachKindReadBack_data() {
        QTest::addColumn<QString>("kind");
        // One row per bill kind, named by the kind constant.
        for (const QString& kind : {templates::kKindReceipt, templates::kKindExpress,
                                    templates::kKindExportInvoice, templates::kKindFreightInvoice})
            QTest::newRow(qPrintable(kind)) << kind;
    }

    void sampleValuesOfEachKindReadBack() {
        QFETCH(QString, kind);
        testsupport::DataFolderFixture fx;
        QVERIFY(fx.ok());
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        platform::RecordingMessageSink sink;
        templates::Catalog catalog(db, sink);
        const int templateId = catalog.loadDefaultCheckTypeId(kind);
        const auto info = catalog.loadTemplate(templateId);
        QVERIFY(info);
        const printing::BillKindRules* rules = printing::BillKindRules::forKind(kind);
        QVERIFY(rules);

        QSet<QString> placed;
        // Names are upper-cased so the match against kind items ignores case. Hidden, non-printing
        // and LINE items never put text on the page, so they are left out.
        for (const auto& it : catalog.loadTemplateItems(templateId))
            if (it.needShow && it.needPrint &&
                it.type.compare(QLatin1String("LINE"), Qt::CaseInsensitive) != 0)
                placed.insert(it.name.toUpper());
        printing::MapValueSource values;
        QStringList expected;
        // Check boxes are ticked. Text items, and label items when the kind's rules print labels,
        // get the item's data as their sample, or its label when the data is blank.
        for (const auto& k : catalog.loadKindItems(kind, true)) {
            const QString type = k.type.trimmed().toUpper();
            if (type == QLatin1String("CHECKBOX")) {
                values.setChecked(k.name, true);
            } else if (type == QLatin1String("TEXT") ||
                       (type == QLatin1String("LABEL") && rules->printsLabels)) {
                const QString sample =
                    k.data.trimmed().isEmpty() ? k.label.trimmed() : k.data.trimmed();
                values.setValue(k.name, sample);
                // Only non-empty samples of placed items are expected, kept in the order of the
                // kind's items.
                if (placed.contains(k.name.toUpper()) && !sample.isEmpty()) expected << sample;
            }
        }
        // Requiring at least five values keeps a sparse template from passing the order check
        // trivially.
        QVERIFY(expected.size() >= 5);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bill.pdf"));
        {
            PdfTarget target(file);
            printing::PrintService service(target, sink);
            printing::PrintJob job(service, catalog, *rules);
            // The template's describe text serves as the template name.
            QCOMPARE(job.PrintPrepare(templateId, info->describe),
                     printing::PrintJob::Prepared::Ready);
            job.PrinterTransBegin(1);
            job.SendCheckToPrinter(values, QString());
            job.PrinterTransEnd();
        }
        // Any message raised while preparing or printing fails the test and shows the message
        // texts.
        QVERIFY2(sink.messages.empty(), qPrintable(sink.texts().join(u'\n')));
        // Blanks aside (a value broken over lines or spaced into boxes reads
        // with line breaks and gaps), the text is the values in print order.
        const QString text = withoutBlanks(rawText(file));
        qsizetype at = 0;
        // Each value is searched for from the end of the previous match, which enforces order.
        // With text "AB12CD" and expected ["AB", "CD"], AB is found at 0, at becomes 2 and CD is
        // found at 4; expected ["CD", "AB"] would fail on AB.
        for (const QString& v : expected) {
            const qsizetype found = text.indexOf(withoutBlanks(v), at);
            QVERIFY2(found >= 0,
                     qPrintable(QStringLiteral("\"%1\" not read back after position %2 of: %3")
                                    .arg(v)
                                    .arg(at)
                                    .arg(text)));
            at = found + withoutBlanks(v).size();
        }
    }
};

QTEST_MAIN(TestPdfText)
#include "tst_pdf_text.moc"
