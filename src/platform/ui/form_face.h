#pragma once

class QWidget;

namespace platform {
class IniFile;

// Remember a window's normal size under its upper-cased object name.
// Nothing happens while the window is maximized or minimized.
void FormFaceSave(QWidget* window, IniFile& ini);
// Restores the size, limited to the screen.
void FormFaceLoad(QWidget* window, IniFile& ini);

}  // namespace platform
