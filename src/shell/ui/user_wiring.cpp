// Users and login in the main window: the login of the start, the operator
// switch, user management and the warning when login is turned on without
// a protected administrator.

#include <QAction>

#include "platform/message_sink.h"
#include "shell/ui/main_window.h"
#include "shell/ui/user_wiring.h"
#include "shell/ui/user_windows.h"
#include "shell/users.h"

namespace shell {

namespace {

bool loginRequired(MainWindow& w) { return w.menuAction(QStringLiteral("mNeedLogin"))->isChecked(); }

void runLogin(MainWindow& w) {
    LoginWindow dlg(w.database(), &w.messages(), &w);
    if (dlg.exec() == QDialog::Accepted) w.setCurrentUser(dlg.userName(), dlg.roleName());
}

}  // namespace

void openUserManagement(MainWindow& w) {
    // While login is required, only an administrator manages users; the
    // others may still change their own password with the old one.
    if (loginRequired(w) && w.core().currentRoleName != AdministratorRole) {
        if (w.core().currentUserName.isEmpty()) {
            w.messages().inform(QStringLiteral("只有管理员才能管理用户！"), QStringLiteral("提示"));
            return;
        }
        w.messages().inform(QStringLiteral("只有管理员才能管理用户，您可以修改自己的登录密码。"),
                            QStringLiteral("提示"));
        PasswordChangeWindow pw(w.database(), w.core().currentUserName, true, &w.messages(), &w);
        pw.exec();
        return;
    }
    UserManagerWindow dlg(w.database(), &w.messages(), &w);
    dlg.exec();
}

void wireUserWindows(MainWindow& w) {
    w.setLoginHook(runLogin);
    w.enableCommand(QStringLiteral("mSwitchUser"), [&w] { runLogin(w); });
    w.enableCommand(QStringLiteral("N23"), [&w] { openUserManagement(w); });
    QObject::connect(w.menuAction(QStringLiteral("mNeedLogin")), &QAction::triggered, &w, [&w] {
        if (!loginRequired(w) || UserStore(w.database()).administratorHasPassword()) return;
        if (w.messages().askYesNo(QStringLiteral("还没有设置了密码的管理员，任何人都能以管理员身份登录。"
                                                 "现在设置管理员及其密码吗？"),
                                  QStringLiteral("提示"))) {
            UserManagerWindow dlg(w.database(), &w.messages(), &w);
            dlg.exec();
        }
    });
}

}  // namespace shell
