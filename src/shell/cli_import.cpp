/*
 * Imports one spreadsheet into the address book, the batch receiver list or the goods table. It
 * reads the options, prepares and opens the data folder, and resolves --sheet against the file's
 * sheet names. It then hands the work either to GoodsStore::importFile or to a SpreadsheetImport
 * set up with the sheet, the row limit from the config file and the repeat check options. Messages
 * from either import go to stderr through StreamSink, and the counts go to stdout.
 */
#include "shell/cli_import.h"

#include <QDir>

#include "batch/spreadsheet_import.h"
#include "contacts/goods.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/spreadsheet_reader.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"

namespace shell {

namespace {

// Messages go to stderr; questions are answered yes (the only one asked
// is whether to import without a repeat check, which the option chose).
class StreamSink : public platform::MessageSink {
public:
    explicit StreamSink(QTextStream& err) : err_(err) {}
    void inform(const QString& text, const QString& = QString()) override { err_ << text << "\n"; }
    void error(const QString& text, const QString& = QString()) override { err_ << text << "\n"; }
    // Every question is answered yes without being printed.
    bool askYesNo(const QString&, const QString& = QString()) override { return true; }

private:
    QTextStream& err_;
};

}  // namespace

int cmdImport(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    QString into, sheetArg;
    // The batch list imports without a repeat check, the address book with one.
    int repeatCheck = -1;
    QStringList rest;
    // A bare --into or --sheet as the last argument, or any unknown option, falls into rest and
    // ends in the usage message.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--into") && i + 1 < args.size()) into = args[++i];
        else if (args[i].startsWith(QLatin1String("--into="))) into = args[i].mid(7);
        else if (args[i] == QLatin1String("--sheet") && i + 1 < args.size()) sheetArg = args[++i];
        else if (args[i].startsWith(QLatin1String("--sheet="))) sheetArg = args[i].mid(8);
        else if (args[i] == QLatin1String("--repeat-check")) repeatCheck = 1;
        else if (args[i] == QLatin1String("--no-repeat-check")) repeatCheck = 0;
        else rest << args[i];
    }
    const QStringList scenes{QStringLiteral("addressbook"), QStringLiteral("receivers"), QStringLiteral("goods")};
    if (rest.size() != 1 || !scenes.contains(into)) {
        err << "usage: billprint import FILE --into addressbook|receivers|goods [--sheet NAME_OR_NUMBER]\n"
               "                        [--repeat-check|--no-repeat-check] [--data-dir DIR]\n";
        return 2;
    }
    const QString file = rest.first();
    QString why;
    if (!prepareDataFolder(store::DataFolder::resolve(dir), &why)) {
        err << "billprint import: " << why << "\n";
        return 1;
    }
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint import: " << why << "\n";
        return 1;
    }
    StreamSink sink(err);
    const QString runPath = store::DataFolder::runPath();

    // The sheet: a name, else a number counted from 1.
    auto sheetIndex = [&](const QStringList& names) -> int {
        if (sheetArg.isEmpty()) return -1;
        if (const int i = names.indexOf(sheetArg); i >= 0) return i;
        bool ok = false;
        const int n = sheetArg.toInt(&ok);
        return ok && n >= 1 && n <= names.size() ? n - 1 : -2;
    };

    if (into == QLatin1String("goods")) {
        QString error;
        auto reader = platform::SpreadsheetReader::open(file, &error);
        if (!reader) {
            err << "billprint import: " << file << ": " << error << "\n";
            return 1;
        }
        const int s = sheetIndex(reader->sheetNames());
        if (s == -2) {
            err << "billprint import: no sheet " << sheetArg << " (sheets: " << reader->sheetNames().join(u',')
                << ")\n";
            return 2;
        }
        // The reader only lists the sheet names. It is closed before the goods import opens the
        // file itself.
        reader.reset();
        contacts::GoodsStore goods(db.db());
        // -1 (no sheet given) becomes 0, the first sheet.
        const auto r = goods.importFile(file, false, false, sink, std::max(0, s));
        if (!r.ran) return 1;
        out << "stored " << r.inserted << ", skipped " << r.skipped << ", failed " << r.failed << "\n";
        // Any failed row or write error makes the exit code 1, even though the counts were
        // printed.
        return r.failed > 0 || !r.writeError.isEmpty() ? 1 : 0;
    }

    batch::SpreadsheetImport imp(db.db(), into == QLatin1String("addressbook") ? batch::ImportScene::AddressBook
                                                                               : batch::ImportScene::Receivers);
    if (!imp.openFile(file, &why)) {
        err << "billprint import: " << file << ": " << why << "\n";
        return 1;
    }
    if (const int s = sheetIndex(imp.sheetNames()); s == -2) {
        err << "billprint import: no sheet " << sheetArg << " (sheets: " << imp.sheetNames().join(u',') << ")\n";
        return 2;
    } else if (s >= 0 && !imp.chooseSheet(s, &why)) {
        err << "billprint import: " << file << ": " << why << "\n";
        return 1;
    }
    // No recognised column titles in the chosen sheet means no column can be bound, so the run is
    // refused.
    if (imp.columns().isEmpty()) {
        err << "billprint import: "
            << QStringLiteral("Excel的[%1]没有可识别的列(表格第一行必须为非空的列标题，比如：联系人,电话..)!")
                   .arg(imp.sheetNames().value(imp.sheet()))
            << "\n";
        return 1;
    }
    auto& o = imp.options();
    platform::IniFile config(store::DataFolder::configIni());
    // The row limit comes from Import/MaxRows in the config file, is 6000 when absent, and is
    // never below 1.
    o.maxRows = std::max(1, config.readInteger(QStringLiteral("Import"), QStringLiteral("MaxRows"), 6000));
    // Repeat checking by name, contact and phone is off with --no-repeat-check, and by default for
    // receivers. --repeat-check keeps the import's own settings.
    if (repeatCheck == 0 || (repeatCheck < 0 && into == QLatin1String("receivers")))
        o.byName = o.byContact = o.byPhone = o.judgeRepeated = false;
    out << "sheet: " << imp.sheetNames().value(imp.sheet()) << " (titles in row " << imp.titleRow() << ")\n";
    const auto& targets = batch::importTargets();
    // One line for each import target bound to a column, naming the column that feeds it.
    for (int i = 0; i < int(targets.size()); ++i)
        if (imp.binding(i) >= 0) out << targets[i].item << " <- " << imp.entryOfColumn(imp.binding(i)) << "\n";
    const QString logPath = QDir(runPath).filePath(batch::SpreadsheetImport::logFileName());
    const batch::ImportResult r = imp.run(sink, logPath);
    if (!r.ran) return 1;
    out << "stored " << r.stored << ", skipped " << r.skipped << ", failed " << r.failed << "\n";
    out << "log: " << QDir::toNativeSeparators(logPath) << "\n";
    // Rows the run never reached are a failure too: the row limit, a file
    // read to its middle, a disk that kept no more (the reason is on stderr).
    return r.readError.isEmpty() && r.writeError.isEmpty() && !r.limitHit && r.failed == 0 ? 0 : 1;
}

}  // namespace shell
