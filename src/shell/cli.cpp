/*
 * Dispatches the billprint command line: runCommandLine answers --version and --help itself, looks
 * the first argument up in one static table of handlers, and hands the remaining arguments to the
 * handler, whose int becomes the exit code. commandAppFor reads the same table before any
 * application object exists, so a caller can build the headless or rendering object first and then
 * call runCommandLine. Both entry points run dataDirOptionError before anything else.
 * takeDataDirOption and readOptions are helpers the handlers use on their own arguments.
 */
#include "shell/cli.h"

#include <QCoreApplication>
#include <functional>
#include <map>

#include "shell/bootstrap.h"
#include "shell/cli_backup.h"
#include "shell/cli_batch_print.h"
#include "shell/cli_export.h"
#include "shell/cli_recognize.h"
#include "shell/cli_import.h"
#include "shell/cli_preview.h"
#include "shell/cli_print.h"
#include "shell/cli_words.h"
#include "shell/cli_templates.h"
#include "shell/cli_users.h"
#include "store/data_folder.h"

namespace shell {

namespace {

using Run = std::function<int(QStringList args, QTextStream& out, QTextStream& err)>;

// One table entry: the application object the handler needs, and the handler, which gets the
// arguments after the command name.
struct Command {
    CommandApp app;  // see cli.h: Headless draws nothing, Renders needs fonts/printers
    Run run;
};

constexpr CommandApp Headless = CommandApp::Headless;
constexpr CommandApp Renders = CommandApp::Renders;

// Exit codes match the other commands: 2 for a usage error, 1 when the data folder cannot be
// prepared, 0 when it is ready.
int cmdInit(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    if (!args.isEmpty()) {
        err << "billprint init: unexpected argument: " << args.first() << "\n";
        return 2;
    }
    const QString runPath = store::DataFolder::resolve(dir);
    QString why;
    if (!prepareDataFolder(runPath, &why)) {
        err << "billprint init: " << why << "\n";
        return 1;
    }
    out << "data folder ready: " << store::DataFolder::runPath() << "\n";
    return 0;
}

// Built once on first use and shared by commandAppFor and runCommandLine, so a name's application
// kind and its handler come from the same entry. Lookup by name is exact and case-sensitive.
const std::map<QString, Command>& commands() {
    static const std::map<QString, Command> table = {
        // name                          application  handler
        {QStringLiteral("init"),          {Headless, cmdInit}},
        {QStringLiteral("export"),        {Headless, cmdExport}},
        {QStringLiteral("import"),        {Headless, cmdImport}},
        {QStringLiteral("words"),         {Headless, cmdWords}},
        {QStringLiteral("templates"),     {Headless, cmdTemplates}},
        {QStringLiteral("upgrade"),       {Headless, cmdUpgrade}},
        {QStringLiteral("print"),         {Renders, cmdPrint}},
        {QStringLiteral("recognize"),     {Headless, cmdRecognize}},
        {QStringLiteral("batch-print"),   {Renders, cmdBatchPrint}},
        {QStringLiteral("preview"),       {Renders, cmdPreview}},
        {QStringLiteral("users"),         {Headless, cmdUsers}},
        {QStringLiteral("backup"),        {Headless, cmdBackup}},
        {QStringLiteral("restore"),       {Headless, cmdRestore}},
    };
    return table;
}

}  // namespace

bool readOptions(const QStringList& args, std::initializer_list<ValueOption> values,
                 std::initializer_list<SwitchOption> switches, const char* command, const char* usage,
                 QTextStream& err) {
    // Each argument must match a switch or a value option. Switches are tried first, so a name
    // listed as both acts as a switch. For a value option, "--copies 3" takes the next argument
    // and skips it, "--copies=3" takes "3", and "--copies=" gives an empty value. When a name
    // repeats, the last value wins.
    for (qsizetype i = 0; i < args.size(); ++i) {
        bool matched = false;
        for (const SwitchOption& s : switches) {
            if (args[i] == QLatin1String(s.name)) {
                *s.on = true;
                matched = true;
                break;
            }
        }
        for (const ValueOption& v : values) {
            // Stops the value search once a switch or an earlier value option has taken this
            // argument.
            if (matched) break;
            const QString n = QString::fromLatin1(v.name);
            if (args[i] == n) {
                if (i + 1 >= args.size()) {
                    err << "billprint " << command << ": " << n << " needs a value\n" << usage;
                    return false;
                }
                *v.value = args[++i];
                matched = true;
            } else if (args[i].startsWith(n + u'=')) {
                *v.value = args[i].mid(n.size() + 1);
                matched = true;
            }
        }
        if (!matched) {
            err << "billprint " << command << ": unexpected argument: " << args[i] << "\n" << usage;
            return false;
        }
    }
    return true;
}

QString takeDataDirOption(QStringList& args) {
    QString dir;
    // Removes every data folder option, so the last one wins. i steps back after each removal so
    // the argument that slides into place is still checked. A bare "--data-dir" at the very end
    // has no value and stays in args.
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--data-dir") && i + 1 < args.size()) {
            dir = args[i + 1];
            args.remove(i, 2);
            --i;
        } else if (args[i].startsWith(QLatin1String("--data-dir="))) {
            // 11 is the length of "--data-dir=", so "--data-dir=/srv/bills" gives "/srv/bills".
            dir = args[i].mid(11);
            args.remove(i);
            --i;
        }
    }
    return dir;
}

QString dataDirOptionError(const QStringList& args) {
    for (int i = 0; i < args.size(); ++i) {
        const bool bare = args[i] == QLatin1String("--data-dir");
        const bool joined = args[i].startsWith(QLatin1String("--data-dir="));
        if (!bare && !joined) continue;
        // A bare option takes the next argument as its value and skips it. Only a blank or missing
        // value is an error: "--data-dir= " trims to empty and is refused.
        const QString value = bare ? (i + 1 < args.size() ? args[i + 1] : QString()) : args[i].mid(11);
        if (value.trimmed().isEmpty()) return QStringLiteral("--data-dir needs a folder");
        if (bare) ++i;
    }
    return QString();
}

std::optional<CommandApp> commandAppFor(const QStringList& args) {
    if (args.isEmpty()) return std::nullopt;
    // An unusable data folder option is reported by runCommandLine, which needs no display to
    // print it.
    if (!dataDirOptionError(args).isEmpty()) return Headless;
    // A package carries the form pictures, which a fresh data folder only
    // has once they were drawn.
    if (args.first() == QLatin1String("templates") && args.value(1) == QLatin1String("export")) return Renders;
    // Options before the command name are not looked through. A leading "--data-dir" starts the
    // windows. Any other unknown first word, --help and --version included, gets a headless object
    // so runCommandLine can answer it.
    const auto it = commands().find(args.first());
    if (it != commands().end()) return it->second.app;
    if (args.first().startsWith(QLatin1String("--data-dir"))) return std::nullopt;
    return Headless;
}

std::optional<int> runCommandLine(const QStringList& argsIn, QTextStream& out, QTextStream& err) {
    QStringList args = argsIn;
    if (args.isEmpty()) return std::nullopt;
    // The data folder check comes before --version and --help, so "billprint --version
    // --data-dir=" exits with 2.
    if (const QString why = dataDirOptionError(args); !why.isEmpty()) {
        err << "billprint: " << why << "\n";
        return 2;
    }
    if (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-v")) {
        out << "billprint " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        out << "usage: billprint [--data-dir DIR]            start the program\n"
               "       billprint init [--data-dir DIR]       create the data folder and database\n"
               "       billprint words [--boxes N [--pattern P]] AMOUNT   an amount in capital words\n"
               "       billprint print --template ID_OR_NAME --values FILE.json (--pdf OUT.pdf | --printer NAME)\n"
               "                       [--copies N] [--data-dir DIR]      print one bill\n"
               "       billprint batch-print --pdf OUT.pdf [--template ID_OR_FULL_NAME] [--rows all|unprinted]\n"
               "                       [--data-dir DIR]      the batch receiver list as express slips\n"
               "       billprint recognize [--jsonl] [--data-dir DIR] < TEXT   the receiver fields of an order text, as JSON\n"
               "       billprint preview --template ID_OR_NAME [--values FILE.json] --png OUT.png\n"
               "                       [--dpi N] [--no-form] [--data-dir DIR]   the page as it will print\n"
               "       billprint templates [--data-dir DIR]  list the templates\n"
               "       billprint templates export OUT.qpk ID_OR_FULL_NAME... [--data-dir DIR]   a template package\n"
               "       billprint templates import FILE.qpk [FULL_NAME...] [--data-dir DIR]     templates from a package\n"
               "       billprint upgrade [--data-dir DIR]    bring an older database up to date\n"
               "       billprint export TABLE OUT.xlsx [--data-dir DIR]   a list table as a spreadsheet\n"
               "       billprint users list | add NAME --role ROLE | passwd NAME [--data-dir DIR]\n"
               "                                             manage the users of the login\n"
               "       billprint backup [--to FILE] [--data-dir DIR]      copy the database (default Data/backup/)\n"
               "       billprint restore FILE [--data-dir DIR]            put a backup in place of the database\n"
               "       billprint import FILE --into addressbook|receivers|goods [--sheet NAME_OR_NUMBER]\n"
               "                       [--repeat-check|--no-repeat-check] [--data-dir DIR]   rows of a spreadsheet\n"
               "       billprint --version\n";
        return 0;
    }
    // A first word that begins with "--data-dir" starts the windows, as in commandAppFor. The
    // handler gets a copy of the arguments without the command name.
    const auto it = commands().find(args.first());
    if (it == commands().end()) {
        if (args.first().startsWith(QLatin1String("--data-dir"))) return std::nullopt;
        err << "billprint: unknown command: " << args.first() << " (see billprint --help)\n";
        return 2;
    }
    args.removeFirst();
    return it->second.run(args, out, err);
}

}  // namespace shell
