#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace store {
class Database;
class Settings;
}  // namespace store
namespace platform {
class MessageSink;
}
namespace grid {
class GridHelpers;
}

namespace contacts {

class Lookups;

// What the main window hands the address-book windows. The hooks are the
// main window's commands; one left empty is simply not offered.
struct ContactServices {
    store::Database* db = nullptr;
    store::Settings* settings = nullptr;
    platform::MessageSink* sink = nullptr;
    grid::GridHelpers* grids = nullptr;
    Lookups* lookups = nullptr;

    // The default drawer changed: the main window reloads its copy.
    std::function<void()> defaultDrawerChanged;
    // Whether a bill window is open, and closing all of them.
    std::function<bool()> billWindowOpen;
    std::function<void()> closeAllBillWindows;
    // Whether the overseas remittance command is offered (shows the editor's
    // note on the custom fields).
    std::function<bool()> remittanceOffered;
    // The spreadsheet import into the address book; "Excel导入" stays
    // disabled while this is empty.
    std::function<void(QWidget* parent)> openImport;
};

}  // namespace contacts
