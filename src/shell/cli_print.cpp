/*
 * Prints one bill to a PDF or to a named system printer, and holds the helpers that preview
 * shares: reading values, finding a template and looking up the money code. cmdPrint parses the
 * options, checks copies and the PDF path, and reads the values file, keeping numbers as their
 * literal text through numberLiterals. It then opens the data folder and database, finds the
 * template and its kind's rules, and marks hidden items. It picks the target and runs PrintJob:
 * PrintPrepare, PrinterTransBegin, one SendCheckToPrinter per page, then PrinterTransEnd, or
 * AbortPrint when the CommandSink has counted errors. The target must outlive the PrintService and
 * PrintJob that refer to it. Usage errors exit 2, other failures 1.
 */
#include "shell/cli_print.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>
#include <cstring>
#include <memory>

#include "platform/file_target.h"
#include "platform/message_sink.h"
#include "printing/pdf_target.h"
#include "printing/print_job.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "templates/catalog.h"

namespace shell {

namespace {

const char* kUsage =
    "usage: billprint print --template ID_OR_FULL_NAME --values FILE.json\n"
    "                       (--pdf OUT.pdf | --printer NAME) [--copies N] [--data-dir DIR]\n";

// All options are kept as text; copiesText is checked in cmdPrint after parsing.
struct Options {
    QString templateRef, valuesFile, pdf, printer, copiesText, dataDir;
};

bool parse(QStringList args, Options& o, QTextStream& err) {
    o.dataDir = takeDataDirOption(args);
    if (!readOptions(args,
                     {{"--template", &o.templateRef},
                      {"--values", &o.valuesFile},
                      {"--pdf", &o.pdf},
                      {"--printer", &o.printer},
                      {"--copies", &o.copiesText}},
                     {}, "print", kUsage, err))
        return false;
    if (o.templateRef.isEmpty() || o.valuesFile.isEmpty()) {
        err << "billprint print: --template and --values are required\n" << kUsage;
        return false;
    }
    // The two emptiness tests are equal when both outputs or neither is given, and both cases are
    // refused.
    if (o.pdf.isEmpty() == o.printer.isEmpty()) {
        err << "billprint print: give exactly one of --pdf and --printer\n" << kUsage;
        return false;
    }
    return true;
}

}  // namespace

// The literal text of every number that is a member of the top-level JSON
// object, by member name (the last one where a name repeats, as QJsonObject
// keeps it). QJsonValue holds a double, which changes digits
// (12345678901234567890 → …567000, 1.10 → 1.1); a bill prints what was
// written. The text is known to be valid JSON when this runs.
QHash<QString, QString> numberLiterals(const QByteArray& json) {
    // A hand scanner over the top-level members only; i is the shared read position that the
    // lambdas below advance.
    QHash<QString, QString> out;
    qsizetype i = 0;
    const qsizetype n = json.size();
    // Only the four whitespace characters JSON allows are skipped.
    auto skipSpace = [&] {
        while (i < n && (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r')) ++i;
    };
    // A backslash steps over the next byte, so an escaped quote does not end the string; the
    // returned bytes include both quotes, e.g. "a\"b" whole.
    auto skipString = [&] {  // at the opening quote; returns past the closing one
        const qsizetype start = i++;
        while (i < n && json[i] != '"') i += json[i] == '\\' ? 2 : 1;
        ++i;
        return json.mid(start, i - start);
    };
    // Strings are skipped whole, so brackets inside them do not change depth. For [1,"]"] depth
    // goes to 1 at the opening bracket, 1 and the comma are stepped over one byte at a time, the
    // string is skipped, and the closing bracket ends the loop at depth 0.
    auto skipValue = [&] {
        int depth = 0;
        do {
            skipSpace();
            if (i >= n) return;
            const char c = json[i];
            if (c == '"') skipString();
            else {
                if (c == '{' || c == '[') ++depth;
                else if (c == '}' || c == ']') --depth;
                else if (depth == 0) {
                    while (i < n && !strchr(",}] \t\r\n", json[i])) ++i;
                    return;
                }
                ++i;
            }
        } while (depth > 0);
    };
    skipSpace();
    // A text that is not an object gives an empty map; readValues has already refused such files.
    if (i >= n || json[i] != '{') return out;
    ++i;
    while (true) {
        skipSpace();
        if (i >= n || json[i] != '"') break;
        // The name decoded by the JSON parser itself, escapes and all.
        const QByteArray literal = skipString();
        const QString name = QJsonDocument::fromJson("[" + literal + "]").array().at(0).toString();
        skipSpace();
        // The colon is stepped over unchecked, as the text is known to be valid JSON.
        ++i;  // ':'
        skipSpace();
        const qsizetype start = i;
        // Only a minus or a digit starts a number; true, false, null, texts, arrays and objects do
        // not.
        const bool number = i < n && (json[i] == '-' || (json[i] >= '0' && json[i] <= '9'));
        skipValue();
        if (number) out.insert(name, QString::fromLatin1(json.mid(start, i - start)));
        else out.remove(name);
        skipSpace();
        // Anything but a comma, normally the closing brace, ends the members.
        if (i >= n || json[i] != ',') break;
        ++i;
    }
    return out;
}

namespace {

// Item values from the JSON object: texts as they are, true/false as a
// check box prints them, numbers exactly as written.
bool readValues(const QString& file, printing::MapValueSource& values, QStringList& names, QTextStream& err) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        err << "billprint print: cannot read " << file << ": " << f.errorString() << "\n";
        return false;
    }
    // The items of one bill: a file far larger (or a device without end) is
    // not one, and is not read whole.
    constexpr qint64 kMaxValuesBytes = 1 << 20;
    // Reading one byte over the limit tells a file of exactly 1 MiB (1048576 bytes, accepted) from
    // a larger one (refused) without reading the rest.
    QByteArray json = f.read(kMaxValuesBytes + 1);
    if (json.size() > kMaxValuesBytes) {
        err << "billprint print: " << file << " is larger than 1 MiB; a values file holds the items of one bill\n";
        return false;
    }
    // Editors on some desktops start UTF-8 with a byte order mark.
    if (json.startsWith("\xEF\xBB\xBF")) json.remove(0, 3);
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &pe);
    if (pe.error != QJsonParseError::NoError) {
        err << "billprint print: " << file << " is not valid JSON: " << pe.errorString() << " at offset " << pe.offset
            << "\n";
        return false;
    }
    if (!doc.isObject()) {
        err << "billprint print: " << file << " must hold one object of item names and values\n";
        return false;
    }
    const QJsonObject obj = doc.object();
    // A key is in this map only when its value was written as a number, so 1.10 is stored as the
    // text "1.10", not 1.1.
    const QHash<QString, QString> numbers = numberLiterals(json);
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isString())
            values.setValue(it.key(), v.toString());
        else if (v.isBool())
            values.setChecked(it.key(), v.toBool());
        else if (v.isDouble() && numbers.contains(it.key()))
            values.setValue(it.key(), numbers.value(it.key()));
        else if (v.isNull())
            values.setValue(it.key(), QString());
        else if (v.isDouble()) {
            err << "billprint print: the number of " << it.key() << " in " << file
                << " could not be read as written; give it as a text (\"...\")\n";
            return false;
        } else {
            err << "billprint print: the value of " << it.key() << " in " << file
                << " must be a text, a number or true/false\n";
            return false;
        }
        // Only accepted values reach names, in the object's order; callers use them to warn about
        // items the template lacks.
        names << it.key();
    }
    return true;
}

// The template by id or by full name; 0 when there is none.
int findTemplate(const templates::Catalog& catalog, const QString& ref) {
    // A reference that reads as a whole number is taken only as an id, never looked up as a full
    // name.
    bool isId = false;
    const int id = ref.toInt(&isId);
    if (isId) return catalog.loadTemplate(id) ? id : 0;
    // The catalog answers with text; toInt gives 0 for no match and for any text that is not a
    // number.
    return catalog.loadCheckTypeIDByTypeFullName(ref).toInt();
}

// The money code of the template's remembered currency (人民币 when none).
QString moneyCodeOf(QSqlDatabase db, int templateId) {
    // The default currency name, kept when the template has no row or a blank value.
    QString currency = QStringLiteral("人民币");
    QSqlQuery q(db);
    // The currency remembered for this template id; its value is trimmed before use.
    q.prepare(QStringLiteral("SELECT DMValue FROM DMTable WHERE DMName = 'cfgDefaultMoney' AND CheckTypeID = ?"));
    q.addBindValue(templateId);
    if (q.exec() && q.next() && !q.value(0).toString().trimmed().isEmpty()) currency = q.value(0).toString().trimmed();
    // The same query object is reused to map the currency name to its code in coins; no matching
    // row gives an empty code.
    q.prepare(QStringLiteral("SELECT \"缩写\" FROM coins WHERE \"币种\" = ?"));
    q.addBindValue(currency);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

}  // namespace

// These three wrappers make the functions of the unnamed namespace reachable from preview without
// changing them.
bool readPrintValues(const QString& file, printing::MapValueSource& values, QStringList& names, QTextStream& err) {
    return readValues(file, values, names, err);
}

int findPrintTemplate(const templates::Catalog& catalog, const QString& ref) { return findTemplate(catalog, ref); }

QString printMoneyCode(QSqlDatabase db, int templateId) { return moneyCodeOf(db, templateId); }

int cmdPrint(QStringList args, QTextStream& out, QTextStream& err) {
    Options o;
    if (!parse(args, o, err)) return 2;
    // One copy unless given; any whole number above 0 is accepted here, and the kind's rules may
    // cap the PDF pages later.
    int copies = 1;
    if (!o.copiesText.isEmpty()) {
        bool ok = false;
        copies = o.copiesText.toInt(&ok);
        if (!ok || copies < 1) {
            err << "billprint print: --copies needs a whole number above 0, not " << o.copiesText << "\n";
            return 2;
        }
    }

    // Whatever stands at the PDF's name is checked before any work is done.
    QString why;
    platform::OutputFile pdfFile;
    // Only a PDF has a file to check; a printer name is checked once the printer list is
    // available.
    if (!o.pdf.isEmpty() && !platform::checkOutputFile(o.pdf, &pdfFile, &why)) {
        err << "billprint print: " << why << "\n";
        return 1;
    }

    printing::MapValueSource values;
    QStringList named;
    // readValues writes its own message before returning false.
    if (!readValues(o.valuesFile, values, named, err)) return 1;

    const QString runPath = store::DataFolder::resolve(o.dataDir);
    if (!prepareDataFolder(runPath, &why)) {
        err << "billprint print: " << why << "\n";
        return 1;
    }
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint print: " << why << "\n";
        return 1;
    }
    CommandSink sink(err, "print");
    templates::Catalog catalog(db, sink);

    const int templateId = findTemplate(catalog, o.templateRef);
    const auto info = templateId > 0 ? catalog.loadTemplate(templateId) : std::nullopt;
    if (!info) {
        err << "billprint print: unknown template: " << o.templateRef << "\n";
        return 1;
    }
    const QString kind = catalog.loadCheckTypeFirstNameByID(templateId);
    const printing::BillKindRules* rules = printing::BillKindRules::forKind(kind);
    if (!rules) {
        err << "billprint print: bills of the kind \"" << kind << "\" have no print job\n";
        return 1;
    }

    // Items the template hides print nothing, as on the bill window.
    QSet<QString> known;
    // Names are upper-cased so the warning below ignores case.
    for (const auto& item : catalog.loadTemplateItems(templateId)) {
        known.insert(item.name.toUpper());
        if (!item.needShow) values.setHidden(item.name);
    }
    for (const QString& n : named)
        if (!known.contains(n.toUpper()))
            err << "billprint print: warning: template " << templateId << " has no item " << n << "\n";

    // The target is declared before service and job, so it is destroyed after them; both refer to
    // it.
    std::unique_ptr<printing::PrintTarget> target;
    if (!o.pdf.isEmpty()) {
        target = std::make_unique<printing::PdfTarget>(pdfFile.writePath);
    } else {
        // A null target means this build or system offers no printer access.
        target = printing::openSystemPrinter();
        if (!target) {
            err << "billprint print: printing to a printer is not available here\n";
            return 1;
        }
        QString found;
        // Names match ignoring case, the last match wins, and selectPrinter gets the installed
        // spelling.
        for (const QString& p : target->printerNames())
            if (p.compare(o.printer, Qt::CaseInsensitive) == 0) found = p;
        if (found.isEmpty() || !target->selectPrinter(found)) {
            const QStringList installed = target->printerNames();
            err << "billprint print: unknown printer: " << o.printer << " (installed: "
                << (installed.isEmpty() ? QStringLiteral("none") : installed.join(QStringLiteral(", "))) << ")\n";
            return 1;
        }
    }

    printing::PrintService service(*target, sink);
    printing::PrintJob job(service, catalog, *rules);
    if (job.PrintPrepare(templateId, info->describe) != printing::PrintJob::Prepared::Ready) return 1;
    // A printer makes the copies itself; a PDF holds them as pages, as many
    // as the bill kind allows.
    const int pages = o.pdf.isEmpty() ? 1 : rules->copiesFor(copies);
    if (pages < copies)
        err << "billprint print: bills of the kind \"" << kind << "\" print " << pages << " cop"
            << (pages == 1 ? "y" : "ies") << " at most; the PDF holds " << pages << "\n";
    // Both outputs return 1; the write-failure message is added only for a PDF.
    auto pdfFailed = [&] {
        if (!o.pdf.isEmpty())
            err << "billprint print: 无法写入 " << pdfFile.writePath << "："
                << platform::writeFailureCause(QFileInfo(pdfFile.writePath).absolutePath(),
                                               QStringLiteral("PDF 文件未能写完"))
                << "\n";
        return 1;
    };
    // The full copies count is passed for both targets.
    job.PrinterTransBegin(copies);
    if (!service.printerReady) return pdfFailed();
    const QString moneyCode = moneyCodeOf(db.db(), templateId);
    // Pages stop at the first one that raises an error; NewCheckPage separates pages and is not
    // called before the first.
    for (int page = 0; page < pages && sink.errors == 0; ++page) {
        if (page > 0) job.NewCheckPage();
        job.SendCheckToPrinter(values, moneyCode);
    }
    if (sink.errors > 0) {
        // A bill with a missing item is no print; nothing is kept.
        job.AbortPrint();
        err << "billprint print: nothing printed\n";
        return 1;
    }
    job.PrinterTransEnd();
    // Ending the job can itself fail, e.g. while the PDF is finished, so the count is checked
    // again.
    if (sink.errors > 0) return pdfFailed();
    platform::keepReplacedAttributes(pdfFile);
    out << "printed " << info->fullName << " to " << (o.pdf.isEmpty() ? o.printer : o.pdf);
    // The copies note appears only when the PDF holds more than one page.
    if (pages > 1) out << " (" << pages << " copies)";
    out << "\n";
    return 0;
}

}  // namespace shell
