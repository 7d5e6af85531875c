#pragma once

#include <QString>

class QWidget;

namespace platform {
class IniFile;
class MessageSink;
}  // namespace platform
namespace store {
class Settings;
}

namespace templates {
class Catalog;
}

namespace templates::ui {

// A bill window's item control by item name, without regard to case.
// container may be the bill window (a form: every widget under it is
// searched) or a panel on it (its direct children first, then every widget
// of the form it belongs to: its parent when that is a form, else its
// grandparent). A form is a top-level widget, the content of an MDI
// sub-window, or a widget whose "billForm" property is true.
QWidget* findItemControl(QWidget* container, const QString& itemName);
bool isBillForm(const QWidget* w);

// The printable value of an item's control: empty for a missing or hidden
// control, "√" or empty for a check box, the text of an edit, memo
// (QPlainTextEdit, QTextEdit), combo box or label, empty for a picture label.
// Another class is reported through sink as unsupported. A missing control
// is written to the debug log when settings is given.
QString getControlValue(QWidget* container, const QString& itemName,
                        platform::MessageSink* sink = nullptr, store::Settings* settings = nullptr);

// Places one item control from a layout cache: shown at x, y, w, h or hidden;
// a default value is put in (a check box is ticked by any default value).
// Does nothing when the window has no such control.
void setFormCtlPositionFromIni(const QString& itemName, const platform::IniFile* ini,
                               QWidget* window);

// Places every item of the bill kind (NameDict order). Needs both the window
// and the cache; a failing item query says "调入项目参数失败!" + reason.
void setFormControlsPosition(const Catalog& catalog, const QString& kindName, QWidget* window,
                             const platform::IniFile* ini);

}  // namespace templates::ui
