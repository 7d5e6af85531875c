/*
 * Finds a bill window's item controls by object name, ignoring case, reads their printable values
 * and places them from a layout cache. findItemControl chooses where to search through isBillForm.
 * getControlValue and ItemControlIndex::find both end in that search, and controlValue turns the
 * widget found into text. setFormControlsPosition reads the kind's item names from NameDict first
 * and only then places each one through setFormCtlPositionFromIni, which looks the control up and
 * applies the cached placement and default value.
 */
#include "templates/ui/item_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextEdit>
#include <QWidget>

#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "store/settings.h"
#include "templates/catalog.h"
#include "templates/layout_cache.h"

namespace templates::ui {

namespace {

// Walks the widgets in findChildren order and returns the first whose object name matches. When
// two controls differ only in case, the earlier one is returned.
QWidget* findByName(QWidget* root, const QString& name, Qt::FindChildOptions options) {
    const auto children = root->findChildren<QWidget*>(QString(), options);
    for (QWidget* w : children)
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0) return w;
    return nullptr;
}

}  // namespace

// The checks run in this order: a window, the content of an MDI sub-window, then the billForm
// property. A null widget is never a form.
bool isBillForm(const QWidget* w) {
    if (!w) return false;
    if (w->isWindow()) return true;
    if (qobject_cast<const QMdiSubWindow*>(w->parentWidget())) return true;
    return w->property("billForm").toBool();
}

// A panel's own direct children are tried before the whole form, so its control wins over a
// same-named one elsewhere. Example: panel P in group G on form F gives P's children, then G (not
// a form), so F is searched recursively. If the grandparent is not a form either, it is still
// searched.
QWidget* findItemControl(QWidget* container, const QString& itemName) {
    if (!container || itemName.isEmpty()) return nullptr;
    if (isBillForm(container)) return findByName(container, itemName, Qt::FindChildrenRecursively);
    if (QWidget* w = findByName(container, itemName, Qt::FindDirectChildrenOnly)) return w;
    QWidget* form = container->parentWidget();
    if (form && !isBillForm(form)) form = form->parentWidget();
    if (!form) return nullptr;
    return findByName(form, itemName, Qt::FindChildrenRecursively);
}

QString getControlValue(QWidget* container, const QString& itemName, platform::MessageSink* sink,
                        store::Settings* settings) {
    if (!container || itemName.isEmpty()) return {};
    // A control that is not found is passed on as null, so controlValue can write it to the debug
    // log.
    return controlValue(findItemControl(container, itemName), itemName, sink, settings);
}

QWidget* ItemControlIndex::find(const QString& itemName) const {
    if (!container_ || itemName.isEmpty()) return nullptr;
    // A remembered pointer is used only while the QPointer still holds the widget and its object
    // name still matches (exact first, then ignoring case). A deleted or renamed control falls
    // through to a fresh search.
    if (const auto it = found_.constFind(itemName); it != found_.cend()) {
        if (QWidget* w = it->data()) {
            const QString name = w->objectName();
            if (name == itemName || name.compare(itemName, Qt::CaseInsensitive) == 0) return w;
        }
    }
    QWidget* w = findItemControl(container_, itemName);
    // A miss removes the entry rather than remembering null, so the name is searched again on the
    // next call.
    if (w) found_.insert(itemName, w);
    else found_.remove(itemName);
    return w;
}

QString controlValue(QWidget* w, const QString& itemName, platform::MessageSink* sink,
                     store::Settings* settings) {
    if (!w) {
        if (settings)
            settings->DebugOutN(QStringLiteral("getControlValue"),
                                itemName + QStringLiteral("=nil  not found."));
        return {};
    }
    // Hidden means hidden by the template or by the bill, not merely that the
    // window is not on screen (batch runs print from a window in the back).
    if (w->isHidden()) return {};
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->toPlainText();
    if (auto* m = qobject_cast<QTextEdit*>(w)) return m->toPlainText();
    if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
    // A ticked box prints the check mark; an unticked box prints nothing.
    if (auto* b = qobject_cast<QCheckBox*>(w)) return b->isChecked() ? QStringLiteral("√") : QString();
    if (auto* l = qobject_cast<QLabel*>(w)) {
        // A label that shows a picture is an image item: nothing to print.
        if (!l->pixmap().isNull()) return {};
        return l->text();
    }
    // Any other widget class gives an empty value. The error is reported only when a sink is
    // given.
    if (sink)
        sink->error(QString::fromLatin1(w->metaObject()->className()) +
                    QStringLiteral("：不支持的控件类型！"));
    return {};
}

// Visibility and geometry are applied before the default value. An empty default leaves the
// control's current content untouched.
void setFormCtlPositionFromIni(const QString& itemName, const platform::IniFile* ini,
                               QWidget* window) {
    if (!window || itemName.isEmpty()) return;
    QWidget* w = findItemControl(window, itemName);
    if (!w) return;
    const LayoutCache::Placement p = LayoutCache::placementFromIni(ini, itemName);
    if (p.visible) {
        w->setGeometry(p.x, p.y, p.w, p.h);
        w->show();
    } else {
        w->hide();
    }
    if (p.defaultValue.isEmpty()) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(p.defaultValue);
    else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) m->setPlainText(p.defaultValue);
    else if (auto* m = qobject_cast<QTextEdit*>(w)) m->setPlainText(p.defaultValue);
    else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // An editable combo takes any text. A non-editable combo only changes when the text
        // matches one of its entries.
        if (c->isEditable()) c->setEditText(p.defaultValue);
        else c->setCurrentText(p.defaultValue);
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) b->setChecked(true);
    else if (auto* l = qobject_cast<QLabel*>(w)) {
        // A picture keeps its picture.
        if (l->pixmap().isNull()) l->setText(p.defaultValue);
    }
}

void setFormControlsPosition(const Catalog& catalog, const QString& kindName, QWidget* window,
                             const platform::IniFile* ini) {
    // Without both a window and a cache this returns silently, with no message.
    if (!window || !ini) return;
    QSqlQuery q(catalog.db());
    // Names come in ShowOrd then ID order, so controls are placed in the kind's display order. A
    // prepare failure and an exec failure report the same message, followed by the driver's error
    // text.
    if (!q.prepare(QStringLiteral("SELECT CtlName FROM NameDict WHERE CheckTypeName = ? "
                                  "ORDER BY ShowOrd, ID"))) {
        catalog.sink().error(QStringLiteral("调入项目参数失败!") + q.lastError().text());
        return;
    }
    q.addBindValue(kindName);
    if (!q.exec()) {
        catalog.sink().error(QStringLiteral("调入项目参数失败!") + q.lastError().text());
        return;
    }
    // Every name is read before any control is touched, so the query has finished before the
    // placement loop starts.
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    for (const QString& name : names) setFormCtlPositionFromIni(name, ini, window);
}

}  // namespace templates::ui
