#pragma once

namespace bills::ui {
class BillEnvironment;
}

namespace shell {

class MainWindow;

// Joins the template windows to the main window: template management, the
// template package window, the schema upgrade, and the bill windows' way to
// template management.
void wireTemplateWindows(MainWindow& main, bills::ui::BillEnvironment& env);

}  // namespace shell
