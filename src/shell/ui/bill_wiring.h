#pragma once

namespace bills::ui {
class BillEnvironment;
}
namespace printing::ui {
struct CalibrationContext;
}

namespace shell {

class MainWindow;

// Joins the bill windows to the main window: their shared services, the
// menu commands that open them, the printer list and set-up dialog.
// Returns the environment (owned by the main window).
bills::ui::BillEnvironment* wireBillWindows(MainWindow& main);

// The services the calibration window needs, from the main window and the
// bill environment (for printing::ui::openCalibrationWindow). Other windows
// can also run the command "mTemplateProperty" with the template id in the
// action's data (reset to 0 afterwards); 0 opens the current template.
printing::ui::CalibrationContext calibrationContext(MainWindow& main, bills::ui::BillEnvironment& env);

}  // namespace shell
