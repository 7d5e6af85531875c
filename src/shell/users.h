#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace store {
class Database;
}

namespace shell {

// The role that may manage users while login is required.
inline const QString AdministratorRole = QStringLiteral("管理员");
// The roles user management offers.
QStringList userRoles();

// The one length limit of a password, wherever it is typed or set.
inline constexpr int MaxPasswordLength = 30;
// "密码最多30个字符": shown where a password is typed, said when refused.
QString passwordLengthRule();

// Who works now, as the main window keeps it.
struct Session {
    QString userName;
    QString roleName;
    bool administrator() const { return !userName.isEmpty() && roleName == AdministratorRole; }
};

// What needs an administrator, whether the login is on or off.
enum class UserAction {
    ManageUsers,     // 用户管理
    SwitchLoginOn,   // 进入系统需要密码验证 on
    SwitchLoginOff,  // and off
};
enum class Access {
    Allowed,
    SetUpAdministrator,  // no administrator has a password yet: set the first one up
    AskAdministrator,    // an administrator confirms with name and password
    OwnPasswordOnly,     // a logged-in user who is not an administrator: their own password
};
Access userAccess(UserAction action, const Session& who, bool administratorHasPassword);

struct UserRow {
    int id = 0;
    QString name;
    QString role;
    QString lastLogin;
    QString remark;
    bool hasPassword = false;
};

// Passwords as stored in UserTable.Passwd: empty for none, an argon2id hash
// for every password set by this program. A 32-digit MD5 digest (of the GBK
// bytes) written by older versions is still accepted, once.
namespace passwords {
QString hash(const QString& password);
bool isLegacyDigest(const QString& stored);
QString legacyDigest(const QString& password);
// Constant-time where it compares secrets; a stored value that is neither
// empty, a hash nor a digest matches nothing.
bool verify(const QString& stored, const QString& password);
}  // namespace passwords

// Wrong passwords slow the next attempts down: after three failures each
// further attempt waits one second more, ten at most.
class LoginThrottle {
public:
    void failed() { ++failures_; }
    void succeeded() { failures_ = 0; }
    int failures() const { return failures_; }
    int delayMs() const;

private:
    int failures_ = 0;
};

// UserTable: logins, password changes and user management. Every value is a
// bound parameter; names and passwords are trimmed the same way everywhere.
class UserStore {
public:
    explicit UserStore(store::Database& db) : db_(db) {}

    // Distinct, non-blank user names in name order; nothing on a failed query.
    std::optional<QStringList> userNames(QString* error = nullptr) const;
    std::optional<std::vector<UserRow>> users(QString* error = nullptr) const;

    enum class LoginStatus { Ok, EmptyName, Wrong, DatabaseError };
    struct LoginResult {
        LoginStatus status = LoginStatus::Wrong;
        QString userName;
        QString role;
    };
    // Exactly one row of that name whose password matches logs in; it gets
    // its last login time, and a legacy digest is replaced by a hash.
    LoginResult login(const QString& name, const QString& password) const;

    enum class ChangeStatus { Ok, Mismatch, TooLong, WrongOld, DatabaseError };
    ChangeStatus changePassword(const QString& name, const QString& oldPassword, const QString& newPassword,
                                const QString& confirmation, QString* error = nullptr) const;

    // New user with an empty password; false with a reason when the name is
    // blank, too long or taken, or the role unknown.
    bool addUser(const QString& name, const QString& role, const QString& remark, QString* error = nullptr) const;
    // Changes name, role and remark of one row; refuses to demote the last
    // administrator.
    bool updateUser(int id, const QString& name, const QString& role, const QString& remark,
                    QString* error = nullptr) const;
    // Sets a user's password outright (administrator or command line);
    // refuses one longer than MaxPasswordLength.
    bool setPassword(const QString& name, const QString& password, QString* error = nullptr) const;
    // The first administrator with a password: an administrator of that
    // name gets the password, a new name becomes an administrator. Refuses
    // an empty or too long password, two entries that differ, and a name
    // that belongs to a user of another role.
    bool setUpAdministrator(const QString& name, const QString& password,
                            const QString& confirmation, QString* error = nullptr) const;
    // Names of the administrators, in name order.
    QStringList administratorNames() const;
    // Deletes the rows in one transaction; refuses when no administrator
    // would be left. Returns the count deleted, -1 on refusal or error.
    int deleteUsers(const std::vector<int>& ids, QString* error = nullptr) const;
    int resetPasswords(const std::vector<int>& ids, QString* error = nullptr) const;

    // Whether some administrator has a password.
    bool administratorHasPassword() const;
    int administratorCount() const;

private:
    bool rowExists(const QString& name, int exceptId) const;
    store::Database& db_;
};

}  // namespace shell
