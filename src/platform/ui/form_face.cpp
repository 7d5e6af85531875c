/*
 * Stores a window's normal size in an IniFile, under its upper-cased object name as FormWidth and
 * FormHeight, and later restores it. Both calls skip a null window and one that is maximized or
 * minimized.
 */
#include "platform/ui/form_face.h"

#include <QScreen>
#include <QWidget>

#include "platform/ini_file.h"

namespace platform {

namespace {
bool isNormal(const QWidget* w) { return !(w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)); }
QString sectionOf(const QWidget* w) { return w->objectName().toUpper(); }
}  // namespace

void FormFaceSave(QWidget* window, IniFile& ini) {
    if (!window || !isNormal(window)) return;
    ini.beginBatch();
    ini.writeInteger(sectionOf(window), QStringLiteral("FormWidth"), window->width());
    ini.writeInteger(sectionOf(window), QStringLiteral("FormHeight"), window->height());
    ini.endBatch();
}

void FormFaceLoad(QWidget* window, IniFile& ini) {
    if (!window || !isNormal(window)) return;
    int w = ini.readInteger(sectionOf(window), QStringLiteral("FormWidth"), window->width());
    int h = ini.readInteger(sectionOf(window), QStringLiteral("FormHeight"), window->height());
    // A saved 2500×1400 on a 1920×1080 screen is resized to 1920×1080; with no screen the saved
    // size is used as it is.
    if (const QScreen* s = window->screen()) {
        w = std::min(w, s->size().width());
        h = std::min(h, s->size().height());
    }
    window->resize(w, h);
}

}  // namespace platform
