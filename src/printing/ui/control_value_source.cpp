/*
 * Reads and clears a bill window's item controls by item name for the print job. Controls are
 * found through the window's ItemControlIndex when one was given, and otherwise by findItemControl
 * searching the container. getControlValue passes the found widget, which may be null, to
 * controlValue together with the sink and settings, so the value rules live there.
 * clearPlaceholder empties a control only while it still shows exactly the given placeholder text.
 */
#include "printing/ui/control_value_source.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "templates/ui/item_controls.h"

namespace printing::ui {

ControlValueSource::ControlValueSource(QWidget* container, platform::MessageSink* sink,
                                       store::Settings* settings)
    : container_(container), sink_(sink), settings_(settings) {}

ControlValueSource::ControlValueSource(const templates::ui::ItemControlIndex& index, platform::MessageSink* sink,
                                       store::Settings* settings)
    : container_(index.container()), index_(&index), sink_(sink), settings_(settings) {}

// A null container or an empty name gives null before any lookup. When an index is set, it takes
// the place of searching the container.
QWidget* ControlValueSource::find(const QString& itemName) const {
    if (!container_ || itemName.isEmpty()) return nullptr;
    return index_ ? index_->find(itemName) : templates::ui::findItemControl(container_, itemName);
}

QString ControlValueSource::getControlValue(const QString& itemName) {
    if (!container_ || itemName.isEmpty()) return {};
    return templates::ui::controlValue(find(itemName), itemName, sink_, settings_);
}

// A control is cleared only when its whole text equals the placeholder, so anything typed over the
// placeholder is kept. Names with no control, and widget types not listed here, are left alone. A
// combo box gets an empty current text rather than being cleared.
void ControlValueSource::clearPlaceholder(const QString& itemName, const QString& placeholder) {
    QWidget* w = find(itemName);
    if (!w) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        if (e->text() == placeholder) e->clear();
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->currentText() == placeholder) c->setCurrentText(QString());
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
        if (m->toPlainText() == placeholder) m->clear();
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->toPlainText() == placeholder) t->clear();
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text() == placeholder) l->clear();
    }
}

}  // namespace printing::ui
