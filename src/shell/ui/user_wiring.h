#pragma once

namespace shell {

class MainWindow;

void wireUserWindows(MainWindow& w);
// "用户管理": user management, or for a user who is not an administrator
// while login is required, the change of their own password.
void openUserManagement(MainWindow& w);

}  // namespace shell
