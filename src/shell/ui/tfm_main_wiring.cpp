// Where the windows of the other subsystems join the main window's menu.
// Each window adds its own few lines below (see the comment in tfm_main.h);
// a command that nobody wires stays in the menu, disabled.

#include "shell/ui/tfm_main.h"

namespace shell {

void Tfm_Main::wireWindows() {
}

}  // namespace shell
