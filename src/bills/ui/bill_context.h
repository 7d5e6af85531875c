#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "contacts/person.h"

class QWidget;

namespace store {
class Database;
class Settings;
}  // namespace store
namespace platform {
class MessageSink;
}
namespace templates {
class Catalog;
class LayoutCache;
}  // namespace templates
namespace printing {
class PrintService;
}
namespace contacts {
class PersonStore;
class Lookups;
}  // namespace contacts

namespace bills::ui {

// What the main window hands a bill window: its shared services and the
// commands of other windows. A command left empty is not available yet;
// the bill window disables what depends on it.
struct BillContext {
    store::Database* db = nullptr;
    store::Settings* settings = nullptr;
    platform::MessageSink* sink = nullptr;
    templates::Catalog* catalog = nullptr;
    templates::LayoutCache* cache = nullptr;
    printing::PrintService* print = nullptr;
    contacts::PersonStore* persons = nullptr;
    contacts::Lookups* lookups = nullptr;

    // The main window's current template.
    std::function<void(int)> setCurrentTemplateId;
    // The goods catalogue ("商品管理"), modal.
    std::function<void(QWidget* parent)> manageGoods;
    // The default drawer contact, when the option asks for it.
    std::function<std::optional<contacts::TPerson>()> defaultDrawer;
    // The address book as a picker: unit type ("我方单位" / "往来单位") and title.
    std::function<std::optional<contacts::TPerson>(QWidget* parent, const QString& unitType,
                                                   const QString& title)>
        fetchOnePerson;
    // The address book as a picker of several contacts (the batch list).
    std::function<std::vector<contacts::TPerson>(QWidget* parent, const QString& unitType, const QString& title)>
        fetchPersons;
    std::function<void(QWidget* parent, const contacts::TPerson&)> editPersonFromBill;
    // The history window of a bill kind.
    std::function<void(QWidget* bill)> openHistory;
    std::function<void(int templateId)> openTemplateManagement;
    std::function<void(QWidget* bill)> runDesign;
    std::function<void(int templateId)> runOffset;
    std::function<void(bool)> setBackgroundPopupEnabled;
    // Where a bill printed to a PDF file goes (parent, proposed path) → the
    // chosen path, empty on cancel; a file dialog when unset.
    std::function<QString(QWidget* parent, const QString& proposed)> askPdfPath;
    // The input dialog (title, default, type name) → the value, empty on cancel.
    std::function<QString(QWidget* parent, const QString& title, const QString& def,
                          const QString& type)>
        askValue;
};

}  // namespace bills::ui
