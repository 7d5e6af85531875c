#pragma once

class QApplication;

namespace shell {

// Starts the windows: data folder, main window, the receipt window, the
// event loop. Returns the exit code.
int runApplication(QApplication& app);

}  // namespace shell
