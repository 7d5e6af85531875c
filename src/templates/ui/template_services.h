#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace platform {
class MessageSink;
}
namespace store {
class Database;
class Settings;
}  // namespace store

namespace templates {
class Catalog;
}

namespace templates::ui {

// What the template windows are handed by the main window.
struct TemplateServices {
    store::Database* db = nullptr;
    store::Settings* settings = nullptr;
    Catalog* catalog = nullptr;
    platform::MessageSink* sink = nullptr;  // null: message boxes
    QString runPath;                        // empty: the data folder's

    // The input dialog (title, default) → the confirmed text, empty when cancelled.
    std::function<QString(QWidget* parent, const QString& title, const QString& def)> askText;
    // The offset window of a template; empty while it is not available.
    std::function<void(QWidget* parent, int templateId)> openOffset;
    // The package window on its import page alone.
    std::function<void(QWidget* parent)> openImport;
    // The main window's online update command.
    std::function<void()> openOnlineUpdate;
    // Opens a web page of the vendor's site (path and query).
    std::function<void(const QString& pathAndQuery)> openVendorPage;
};

}  // namespace templates::ui
