#pragma once

#include <QDialog>
#include <functional>

namespace shell {

class MainWindow;

void wireUserWindows(MainWindow& w);
// "用户管理": user management for an administrator (asked for when nobody
// is logged in; set up first when there is none with a password), or for a
// logged-in user who is not one, the change of their own password.
void openUserManagement(MainWindow& w);
// How the user windows are shown (exec by default); tests answer them.
void setUserDialogRunner(std::function<int(QDialog&)> runner);

}  // namespace shell
