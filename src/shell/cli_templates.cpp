#include "shell/cli_templates.h"

#include "platform/message_sink.h"
#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "templates/catalog.h"

namespace shell {

namespace {

QString millimetres(int tenths) { return QString::number(tenths / 10.0, 'f', 1); }

}  // namespace

int cmdTemplates(QStringList args, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    if (!args.isEmpty()) {
        err << "usage: billprint templates [--data-dir DIR]\n";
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
    platform::SilentMessageSink sink;
    const templates::Catalog catalog(db, sink);
    // id, full name, default, common, paper width x height, hidden
    for (const templates::TemplateInfo& t : catalog.loadTemplates()) {
        out << t.id << '\t' << t.fullName << '\t'
            << (t.isDefault == templates::kDefault ? QStringLiteral("默认") : QStringLiteral("-"))
            << '\t'
            << (t.isCommon == templates::kCommonYes ? QStringLiteral("常用") : QStringLiteral("-"))
            << '\t' << millimetres(t.pWidth) << " x " << millimetres(t.pHeight) << " mm";
        if (t.visiable != templates::kVisible) out << '\t' << t.visiable;
        out << '\n';
    }
    return 0;
}

}  // namespace shell
