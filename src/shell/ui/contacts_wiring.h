#pragma once

namespace grid {
class GridHelpers;
}

namespace shell {

class MainWindow;

// Joins the address book to the main window: the menu command and the two
// tool bar buttons, the picker and "save party" commands of the bill
// windows. Call after wireBillWindows(). Returns the grid helpers the main
// window's list windows share (owned by the main window).
grid::GridHelpers* wireContactWindows(MainWindow& main);

}  // namespace shell
