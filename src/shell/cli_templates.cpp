/*
 * Implements the template commands (listing, exporting and importing template packages) and the
 * database upgrade. cmdTemplates resolves and prepares the data folder, opens the main database
 * and dispatches on its first argument. cmdUpgrade only sets the run path, so the database is
 * opened as it is before SchemaUpgrade runs. StreamSink sends the core's messages to the terminal
 * and answers every question no, so no command waits for input. Usage errors exit 2, other
 * failures 1.
 */
#include "shell/cli_templates.h"

#include <QFileInfo>

#include "platform/message_sink.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/schema_upgrade.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/template_package.h"

namespace shell {

namespace {

// Tenths of a millimetre to millimetres with one decimal: 2415 gives "241.5".
QString millimetres(int tenths) { return QString::number(tenths / 10.0, 'f', 1); }

// Messages of the core go to the terminal; questions are answered no.
class StreamSink : public platform::MessageSink {
public:
    StreamSink(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}
    void inform(const QString& text, const QString& = QString()) override { out_ << text << '\n'; }
    void error(const QString& text, const QString& = QString()) override { err_ << text << '\n'; }
    // Every question is answered no, so an action that asks before it goes on never does so here.
    bool askYesNo(const QString&, const QString& = QString()) override { return false; }

private:
    QTextStream& out_;
    QTextStream& err_;
};

const char* kUsage =
    "usage: billprint templates [--data-dir DIR]\n"
    "       billprint templates export OUT.qpk ID_OR_FULL_NAME... [--data-dir DIR]\n"
    "       billprint templates import FILE.qpk [FULL_NAME...] [--data-dir DIR]\n";

int listTemplates(store::Database& db, QTextStream& out) {
    // A silent sink keeps catalog messages out of the tab-separated listing.
    platform::SilentMessageSink sink;
    const templates::Catalog catalog(db, sink);
    // id, full name, default, common, paper width x height, hidden
    for (const templates::TemplateInfo& t : catalog.loadTemplates()) {
        out << t.id << '\t' << t.fullName << '\t'
            << (t.isDefault == templates::kDefault ? QStringLiteral("默认") : QStringLiteral("-"))
            << '\t'
            << (t.isCommon == templates::kCommonYes ? QStringLiteral("常用") : QStringLiteral("-"))
            << '\t' << millimetres(t.pWidth) << " x " << millimetres(t.pHeight) << " mm";
        // A sixth column appears only for templates that are not visible, with the raw visiable
        // value.
        if (t.visiable != templates::kVisible) out << '\t' << t.visiable;
        out << '\n';
    }
    return 0;
}

int exportTemplates(store::Database& db, QStringList args, QTextStream& out, QTextStream& err) {
    // The package file and at least one template are needed.
    if (args.size() < 2) {
        err << kUsage;
        return 2;
    }
    // The path is made absolute before the extension check, which ignores case, so OUT.QPK is
    // accepted.
    const QString file = QFileInfo(args.takeFirst()).absoluteFilePath();
    if (!file.endsWith(QLatin1String(".qpk"), Qt::CaseInsensitive)) {
        err << "billprint templates export: " << QStringLiteral("请选择或输入标准的票据包，例如：顺风快递07.qpk、天地达.qpk")
            << '\n';
        return 2;
    }
    StreamSink sink(out, err);
    templates::Catalog catalog(db, sink);
    QStringList names;
    for (const QString& a : args) {
        bool isId = false;
        const int id = a.toInt(&isId);
        // A numeric argument is tried as an id first; if that id has no full name, the same text
        // is tried as a full name, so a name made of digits still works.
        const QString byId = isId ? catalog.loadCheckTypeFullNameByID(id) : QString();
        if (!byId.isEmpty()) {
            names << byId;
        } else if (catalog.loadCheckTypeIDByTypeFullName(a) != QLatin1String("0")) {
            names << a;
        } else {
            err << "billprint templates export: " << QStringLiteral("没有这个模板：") << a << '\n';
            // The first unknown template stops the command before any package is written.
            return 1;
        }
    }
    store::Settings settings(db, store::DataFolder::runPath());
    templates::TemplatePackages packages(db, catalog, sink, store::DataFolder::runPath(), &settings);
    const templates::TransferResult r = packages.exportPackage(file, names);
    // Export succeeds only with no failures and at least one template written.
    return r.failed == 0 && r.succeeded > 0 ? 0 : 1;
}

int importTemplates(store::Database& db, QStringList args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty()) {
        err << kUsage;
        return 2;
    }
    const QString file = args.takeFirst();
    StreamSink sink(out, err);
    templates::Catalog catalog(db, sink);
    store::Settings settings(db, store::DataFolder::runPath());
    templates::TemplatePackages packages(db, catalog, sink, store::DataFolder::runPath(), &settings);
    // The arguments left after the file, possibly none, are passed as the names to import.
    const templates::TransferResult r = packages.importPackage(file, args);
    // Unlike export, import succeeds with no failures even if nothing was imported.
    return r.failed == 0 ? 0 : 1;
}

}  // namespace

int cmdTemplates(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    const QString action = args.isEmpty() ? QString() : args.first();
    // Any first argument other than export or import, stray options included, is a usage error
    // before the data folder is touched.
    if (!args.isEmpty() && action != QLatin1String("export") && action != QLatin1String("import")) {
        err << kUsage;
        return 2;
    }
    QString why;
    if (!prepareDataFolder(store::DataFolder::resolve(dir), &why)) {
        err << "billprint templates: " << why << "\n";
        return 1;
    }
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint templates: " << why << "\n";
        return 1;
    }
    if (action.isEmpty()) return listTemplates(db, out);
    // The action word is removed so the helpers see only their own arguments.
    args.removeFirst();
    return action == QLatin1String("export") ? exportTemplates(db, args, out, err)
                                             : importTemplates(db, args, out, err);
}

int cmdUpgrade(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    if (!args.isEmpty()) {
        err << "usage: billprint upgrade [--data-dir DIR]\n";
        return 2;
    }
    // The old database is upgraded as it is: no schema completion first.
    store::DataFolder::setRunPath(store::DataFolder::resolve(dir));
    store::Database db;
    QString why;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint upgrade: " << why << "\n";
        return 1;
    }
    StreamSink sink(out, err);
    store::Settings settings(db, store::DataFolder::runPath());
    store::SchemaUpgrade upgrade(db, settings, sink, store::DataFolder::templateDatabase(),
                                 QStringLiteral(BILLPRINT_VERSION));
    const auto outcome = upgrade.run();
    // An upgrade done now and a database already current both exit 0.
    return outcome == store::SchemaUpgrade::Outcome::Done ||
                   outcome == store::SchemaUpgrade::Outcome::AlreadyCurrent
               ? 0
               : 1;
}

}  // namespace shell
