#pragma once

class QWidget;

namespace store {
class Settings;
}

namespace design::ui {

// A design window's size, kept in Config.ini under its upper-cased form name
// (keys "Width", "Height"). Nothing happens without settings.
void restoreWindowSize(QWidget* window, store::Settings* settings);
void storeWindowSize(const QWidget* window, store::Settings* settings);

}  // namespace design::ui
