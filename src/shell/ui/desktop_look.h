#pragma once

#include <QIcon>

class QApplication;

namespace shell {

// Qt's own texts (dialog buttons, calendars, context menus) in Chinese and
// Chinese dates and day names, so no English is left in the windows. The
// translations come from the system's Qt translation files; without them
// Qt's texts stay as they are. Returns whether they were loaded.
bool installChineseLook(QApplication& app);

// The program's window icon: a bill with a yuan sign, drawn at the sizes a
// desktop asks for (the same picture as data/billprint.svg).
QIcon programIcon();

}  // namespace shell
