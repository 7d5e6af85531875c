#pragma once

#include <QObject>
#include <memory>

#include "bills/ui/bill_context.h"

namespace printing {
class PrintTarget;
}

namespace bills::ui {

// The services the bill windows share, owned in one place for the run: the
// template catalogue and layout caches, the printer and its print service,
// the address book store. The main window keeps one and hands its context
// to every bill window it opens.
class BillEnvironment : public QObject {
    Q_OBJECT

public:
    // target: the printer port to print on (null: the system's printers).
    BillEnvironment(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                    contacts::Lookups& lookups, std::unique_ptr<printing::PrintTarget> target = nullptr,
                    QObject* parent = nullptr);
    ~BillEnvironment() override;

    // The context for a new bill window; commands of other windows are
    // added by whoever wires them.
    BillContext& context() { return context_; }

    templates::Catalog& catalog() { return *catalog_; }
    templates::LayoutCache& cache() { return *cache_; }
    printing::PrintService& print() { return *print_; }
    printing::PrintTarget& target() { return *target_; }
    contacts::PersonStore& persons() { return *persons_; }

private:
    std::unique_ptr<templates::Catalog> catalog_;
    std::unique_ptr<templates::LayoutCache> cache_;
    std::unique_ptr<printing::PrintTarget> target_;
    std::unique_ptr<printing::PrintService> print_;
    std::unique_ptr<contacts::PersonStore> persons_;
    BillContext context_;
};

}  // namespace bills::ui
