/*
 * Builds the services that bill windows share and records them in one BillContext: the template
 * catalogue, its layout cache, the printer port with its print service, and the person store. The
 * cache takes the catalogue and the print service takes the port, so each is built after what it
 * uses.
 */
#include "bills/ui/bill_environment.h"

#include "contacts/person_store.h"
#include "platform/ui/input_value_dialog.h"
#include "printing/print_job.h"
#include "printing/ui/printer_port.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

namespace bills::ui {

BillEnvironment::BillEnvironment(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                                 contacts::Lookups& lookups, std::unique_ptr<printing::PrintTarget> target,
                                 QObject* parent)
    : QObject(parent) {
    catalog_ = std::make_unique<templates::Catalog>(db, sink);
    cache_ = std::make_unique<templates::LayoutCache>(*catalog_, settings.runPath());
    // A null target means the system printers, through PrinterPort.
    target_ = target ? std::move(target) : std::make_unique<printing::ui::PrinterPort>();
    print_ = std::make_unique<printing::PrintService>(*target_, sink, &settings);
    // Member order matters: print_ is declared after target_, so it is destroyed before the port
    // it prints on.
    print_->loadOptions();
    persons_ = std::make_unique<contacts::PersonStore>(db);

    context_.db = &db;
    context_.settings = &settings;
    context_.sink = &sink;
    context_.catalog = catalog_.get();
    context_.cache = cache_.get();
    context_.print = print_.get();
    context_.persons = persons_.get();
    context_.lookups = &lookups;
    store::Settings* s = &settings;
    contacts::PersonStore* persons = persons_.get();
    // Raw pointers are captured, so the command stays usable only while this environment and the
    // settings live. It yields no contact unless the default-drawer option is on.
    context_.defaultDrawer = [s, persons]() -> std::optional<contacts::TPerson> {
        if (!s->getBoolOption(QStringLiteral("启用默认出票人"))) return std::nullopt;
        return persons->fetchDefaultDrawer();
    };
    context_.askValue = [](QWidget* parent, const QString& title, const QString& def, const QString& type) {
        return platform::giveMeAnValue(parent, title, def, type);
    };
}

BillEnvironment::~BillEnvironment() = default;

}  // namespace bills::ui
