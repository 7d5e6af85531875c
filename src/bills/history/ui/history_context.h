#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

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
}
namespace contacts {
class PersonStore;
}
namespace grid {
class GridHelpers;
}
namespace bills::ui {
class BillFormFrame;
}

namespace bills::history::ui {

// What the main window hands a history window. A hook left empty turns
// off what needs it (the "选" buttons without a picker, "打开" without bill
// windows, "网上查单" without a vendor site).
struct HistoryContext {
    store::Database* db = nullptr;
    store::Settings* settings = nullptr;
    platform::MessageSink* sink = nullptr;
    templates::Catalog* catalog = nullptr;
    contacts::PersonStore* persons = nullptr;
    grid::GridHelpers* grids = nullptr;  // null: the window keeps its own

    // The address book as a picker: unit type ("我方单位" / "往来单位") and title.
    std::function<std::optional<contacts::TPerson>(QWidget* parent, const QString& unitType,
                                                   const QString& title)>
        fetchOnePerson;
    // The input dialog (title, default, type) → value, empty on cancel;
    // empty hook: the standard input dialog.
    std::function<QString(QWidget* parent, const QString& title, const QString& def, const QString& type)>
        askValue;
    // The vendor's web site ("" when none is set) and how a page is opened
    // (empty hook: the desktop's browser).
    std::function<QString()> vendorSite;
    // The product parameters of every vendor address.
    std::function<QString()> productParams;
    std::function<bool(const QUrl&)> openUrl;

    // The main window's bill windows: the one open now (null: none), closing
    // them all, whether the entry window of a kind (by window name) exists
    // in this build, and opening it (null when that failed).
    std::function<QWidget*()> openBillWindow;
    std::function<void()> closeAllBillWindows;
    std::function<bool(const QString& windowName)> billWindowAvailable;
    std::function<bills::ui::BillFormFrame*(const QString& windowName)> newBillWindow;
};

}  // namespace bills::history::ui
