#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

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
// The same for a control already found (w null: not found).
QString controlValue(QWidget* w, const QString& itemName, platform::MessageSink* sink = nullptr,
                     store::Settings* settings = nullptr);

// findItemControl under one container, remembered: a print reads every item
// of the form, a batch run does that for each slip, and each walk over the
// form's widgets costs more than drawing the value. A remembered control is
// used only while it exists and still carries the name; a name not found is
// looked for again next time (its control may be created later). clear()
// when the controls are rebuilt.
class ItemControlIndex {
public:
    explicit ItemControlIndex(QWidget* container = nullptr) : container_(container) {}
    void setContainer(QWidget* container) {
        container_ = container;
        clear();
    }
    QWidget* container() const { return container_; }
    QWidget* find(const QString& itemName) const;
    void clear() { found_.clear(); }

private:
    QWidget* container_;
    mutable QHash<QString, QPointer<QWidget>> found_;
};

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
