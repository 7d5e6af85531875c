// Users and login in the main window: the login of the start, the operator
// switch, user management and the login switch, each with the rights it
// needs.

#include "shell/ui/user_wiring.h"

#include <QAction>

#include "platform/message_sink.h"
#include "shell/main_window_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/user_windows.h"
#include "shell/users.h"

namespace shell {

namespace {

std::function<int(QDialog&)>& dialogRunner() {
    static std::function<int(QDialog&)> runner;
    return runner;
}

bool accepted(QDialog& d) {
    return (dialogRunner() ? dialogRunner()(d) : d.exec()) == QDialog::Accepted;
}

Session session(MainWindow& w) {
    return {w.core().currentUserName, w.core().currentRoleName};
}

// The first administrator with a password; they are logged in after.
bool setUpAdministrator(MainWindow& w, const QString& why) {
    if (!w.messages().askYesNo(why + QStringLiteral("现在设置管理员及其密码吗？"),
                               QStringLiteral("提示")))
        return false;
    AdministratorSetupWindow dlg(w.database(), why, &w.messages(), &w);
    if (!accepted(dlg)) return false;
    w.setCurrentUser(dlg.userName(), AdministratorRole);
    return true;
}

// Whether the action may go ahead, asking what its rule asks for.
bool allowed(MainWindow& w, UserAction action) {
    const bool protectedAdmin = UserStore(w.database()).administratorHasPassword();
    switch (userAccess(action, session(w), protectedAdmin)) {
        case Access::Allowed:
            return true;
        case Access::SetUpAdministrator:
            return setUpAdministrator(
                w, action == UserAction::SwitchLoginOn
                       ? QStringLiteral("开启“进入系统需要密码验证”前需要一个设置了密码的管理员，否"
                                        "则谁也无法登录。")
                       : QStringLiteral("这项操作需要管理员，但还没有设置了密码的管理员。"));
        case Access::AskAdministrator: {
            LoginWindow dlg(w.database(), &w.messages(), &w);
            dlg.askForAdministrator(
                action == UserAction::ManageUsers
                    ? QStringLiteral("用户管理需要管理员输入用户名和密码。")
                    : QStringLiteral("关闭“进入系统需要密码验证”需要管理员输入用户名和密码。"));
            return accepted(dlg);
        }
        case Access::OwnPasswordOnly:
            return false;
    }
    return false;
}

// The operator switch: a failed attempt leaves nobody logged in; a cancel
// without one keeps who was there.
void runLogin(MainWindow& w) {
    LoginWindow dlg(w.database(), &w.messages(), &w);
    if (accepted(dlg))
        w.setCurrentUser(dlg.userName(), dlg.roleName());
    else if (dlg.failedAttempt())
        w.setCurrentUser(QString(), QString());
}

void startupLogin(MainWindow& w) {
    // Nobody could ever log in as an administrator: say so first.
    if (!UserStore(w.database()).administratorHasPassword() &&
        setUpAdministrator(
            w, QStringLiteral("已开启“进入系统需要密码验证”，但还没有设置了密码的管理员。")))
        return;
    runLogin(w);
}

}  // namespace

void setUserDialogRunner(std::function<int(QDialog&)> runner) {
    dialogRunner() = std::move(runner);
}

void openUserManagement(MainWindow& w) {
    const bool protectedAdmin = UserStore(w.database()).administratorHasPassword();
    if (userAccess(UserAction::ManageUsers, session(w), protectedAdmin) ==
        Access::OwnPasswordOnly) {
        w.messages().inform(QStringLiteral("只有管理员才能管理用户，您可以修改自己的登录密码。"),
                            QStringLiteral("提示"));
        PasswordChangeWindow pw(w.database(), w.core().currentUserName, true, &w.messages(), &w);
        accepted(pw);
        return;
    }
    if (!allowed(w, UserAction::ManageUsers)) return;
    UserManagerWindow dlg(w.database(), &w.messages(), &w);
    dlg.setCurrentUser(w.core().currentUserName);
    QObject::connect(&dlg, &UserManagerWindow::currentUserDeleted, &w,
                     [&w] { w.setCurrentUser(QString(), QString()); });
    accepted(dlg);
}

void wireUserWindows(MainWindow& w) {
    w.setLoginHook(startupLogin);
    w.enableCommand(QStringLiteral("mSwitchUser"), [&w] { runLogin(w); });
    w.enableCommand(QStringLiteral("N23"), [&w] { openUserManagement(w); });
    w.setOptionGuard([](MainWindow& m, const QString& option, bool turnOn) {
        if (option != options::NeedLogin) return true;
        return allowed(m, turnOn ? UserAction::SwitchLoginOn : UserAction::SwitchLoginOff);
    });
}

}  // namespace shell
