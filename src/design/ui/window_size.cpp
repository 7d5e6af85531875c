/*
 * Saves and restores a window's width and height in the user ini, under a section named by its
 * upper-cased object name; both functions do nothing when settings are null.
 */
#include "design/ui/window_size.h"

#include <QWidget>

#include "platform/ini_file.h"
#include "store/settings.h"

namespace design::ui {

void restoreWindowSize(QWidget* window, store::Settings* settings) {
    if (!settings) return;
    const QString sec = window->objectName().toUpper();
    const int w = settings->userIni().readInteger(sec, QStringLiteral("Width"), 0);
    const int h = settings->userIni().readInteger(sec, QStringLiteral("Height"), 0);
    // Stored sizes below 400 by 300 leave the window as it is, including the 0 default for a
    // missing key.
    if (w >= 400 && h >= 300) window->resize(w, h);
}

void storeWindowSize(const QWidget* window, store::Settings* settings) {
    // A maximized size is never stored, so the last normal size survives.
    if (!settings || window->isMaximized()) return;
    const QString sec = window->objectName().toUpper();
    settings->userIni().writeInteger(sec, QStringLiteral("Width"), window->width());
    settings->userIni().writeInteger(sec, QStringLiteral("Height"), window->height());
}

}  // namespace design::ui
