#pragma once

namespace bills::ui {
class BillEnvironment;
}

namespace shell {

class MainWindow;

// Joins the bill windows to the main window: their shared services, the
// menu commands that open them, the printer list and set-up dialog.
// Returns the environment (owned by the main window).
bills::ui::BillEnvironment* wireBillWindows(MainWindow& main);

}  // namespace shell
