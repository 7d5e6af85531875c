#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "shell/users.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace platform {
class MessageSink;
}

namespace shell {

// The login at start and the operator switch.
// The form TfrmUserLogin.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    LoginWindow(store::Database& db, platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~LoginWindow() override;

    // An administrator confirms an action (said by reason) with name and
    // password: only administrators are listed and only they get through.
    void askForAdministrator(const QString& reason);

    // Who logged in; both empty until a login worked.
    QString userName() const { return userName_; }
    QString roleName() const { return roleName_; }
    // Whether some attempt failed: after that nobody is logged in.
    bool failedAttempt() const { return failed_; }

    QComboBox* cbUserName() const { return cbUserName_; }
    QLineEdit* edtPasswd() const { return edtPasswd_; }
    QPushButton* btLogin() const { return btLogin_; }
    const LoginThrottle& throttle() const { return throttle_; }

    void btLoginClick();

private:
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    UserStore users_;
    LoginThrottle throttle_;
    QString userName_;
    QString roleName_;
    bool failed_ = false;
    bool administratorOnly_ = false;
    QComboBox* cbUserName_;
    QLineEdit* edtPasswd_;
    QPushButton* btLogin_;
    QLabel* heading_;
    QLabel* reason_;
    QLabel* hint_;
};

// The first administrator with a password, set up before anything that
// needs one. The form TfrmAdminSetup.
class AdministratorSetupWindow : public QDialog {
    Q_OBJECT
  public:
    // reason: why it is needed now.
    AdministratorSetupWindow(store::Database& db, const QString& reason,
                             platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~AdministratorSetupWindow() override;

    QComboBox* cbUserName() const { return cbUserName_; }
    QLineEdit* edtNew1() const { return edtNew1_; }
    QLineEdit* edtNew2() const { return edtNew2_; }
    // The administrator set up, once accepted.
    QString userName() const { return userName_; }

    void btOkClick();

  private:
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    UserStore users_;
    QString userName_;
    QComboBox* cbUserName_;
    QLineEdit* edtNew1_;
    QLineEdit* edtNew2_;
};

// Changing a login password with the old one.
// The form TfrmModifyPassword.
class PasswordChangeWindow : public QDialog {
    Q_OBJECT
public:
    // With onlyUser set, the user list holds that name alone.
    PasswordChangeWindow(store::Database& db, const QString& presetUser, bool onlyUser,
                         platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~PasswordChangeWindow() override;

    QComboBox* cbUserName() const { return cbUserName_; }
    QLineEdit* edtOld() const { return edtOld_; }
    QLineEdit* edtNew1() const { return edtNew1_; }
    QLineEdit* edtNew2() const { return edtNew2_; }

    void btModifyClick();

private:
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    store::Database& db_;
    UserStore users_;
    QComboBox* cbUserName_;
    QLineEdit* edtOld_;
    QLineEdit* edtNew1_;
    QLineEdit* edtNew2_;
};

// Users and their roles.
// The form TfrmUserManage.
class UserManagerWindow : public QDialog {
    Q_OBJECT
public:
    UserManagerWindow(store::Database& db, platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~UserManagerWindow() override;

    void reload();
    // Who works now: deleting that user logs them out.
    void setCurrentUser(const QString& name) { currentUser_ = name; }
    QTableWidget* grid() const { return grid_; }
    QLineEdit* edtUserName() const { return edtUserName_; }
    QComboBox* cbRole() const { return cbRole_; }
    QLineEdit* edtRemark() const { return edtRemark_; }

    void btAddClick();
    void btEditClick();
    void btPostClick();
    void btDeleteClick();
    void btResetClick();
    void btChangePasswordClick();
    // The password window is modal; tests replace how it is shown.
    std::function<void(PasswordChangeWindow&)> showPasswordWindow;

  signals:
    // The user working now deleted their own row; the window closes.
    void currentUserDeleted();

  private:
    enum class Mode { Browse, Insert, Edit };
    void showCurrentRow();
    void setMode(Mode m);
    std::vector<int> selectedIds() const;
    QString currentUser_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    store::Database& db_;
    UserStore users_;
    std::vector<UserRow> rows_;
    Mode mode_ = Mode::Browse;
    QTableWidget* grid_;
    QLineEdit* edtUserName_;
    QLineEdit* edtPassword_;
    QComboBox* cbRole_;
    QLineEdit* edtRemark_;
};

}  // namespace shell
