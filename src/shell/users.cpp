/*
 * Implements the user rules and the UserTable store. userAccess decides what the UI must ask for,
 * from the action, the session and whether any administrator has a password. The passwords
 * namespace hashes new passwords into libsodium's argon2 string format and verifies both those
 * hashes and older 32-digit MD5 digests. UserStore runs every read and write as a prepared query
 * on the connection it was given. Login, password changes and administrator setup all trim names
 * and passwords before comparing, and the writes that could remove the last administrator recount
 * administrators inside a transaction after their change.
 */
#include "shell/users.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <sodium.h>

#include "platform/gbk.h"
#include "store/database.h"

namespace shell {

// The first entry is AdministratorRole; checkUserFields accepts only these names or an empty role.
QStringList userRoles() {
    return {AdministratorRole, QStringLiteral("订单处理员"), QStringLiteral("录单员")};
}

// Built from MaxPasswordLength, so the text shown and the limit enforced by setPassword,
// setUpAdministrator and changePassword come from the same constant.
QString passwordLengthRule() {
    return QStringLiteral("密码最多%1个字符").arg(MaxPasswordLength);
}

// Rules are tried in order and the first match wins. With no administrator holding a password,
// every action gives SetUpAdministrator. With one, SwitchLoginOn or any logged-in administrator
// gives Allowed. A logged-in clerk asking for ManageUsers gives OwnPasswordOnly. Nobody logged in
// asking for ManageUsers, or anyone but an administrator asking for SwitchLoginOff, gives
// AskAdministrator.
Access userAccess(UserAction action, const Session& who, bool administratorHasPassword) {
    // Without an administrator who has a password, no rule could hold:
    // the first one is set up before anything else.
    if (!administratorHasPassword) return Access::SetUpAdministrator;
    if (action == UserAction::SwitchLoginOn || who.administrator()) return Access::Allowed;
    // Only ManageUsers has a fallback for a logged-in non-administrator; turning login off still
    // needs an administrator's confirmation.
    if (action == UserAction::ManageUsers && !who.userName.isEmpty())
        return Access::OwnPasswordOnly;
    return Access::AskAdministrator;
}

namespace passwords {

namespace {
bool sodiumReady() {
    // sodium_init returns 0 on a first success and 1 when already initialised, and both are
    // accepted. The function-local static runs it once and caches the answer, so a failed init
    // makes hash and verify fail for the rest of the run.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}  // namespace

QString hash(const QString& password) {
    // The empty password is stored as the empty text, never as NULL.
    if (password.isEmpty()) return QStringLiteral("");
    // A failed init yields a null QString, which isEmpty just like the result for an empty
    // password; callers tell the two apart by checking whether their input was non-empty.
    if (!sodiumReady()) return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str writes a NUL-terminated text that carries the algorithm, salt and cost
    // limits, so verify needs nothing but the stored text; the interactive limits are used for
    // both costs.
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The encoded hash is plain ASCII, so Latin-1 is enough; fromLatin1 reads up to the
    // terminating NUL.
    return QString::fromLatin1(out);
}

bool isLegacyDigest(const QString& stored) {
    // Exactly 32 hex digits in either case, the length of an MD5 hex digest; an argon2 string
    // starts with '$' and so never passes.
    if (stored.size() != 32) return false;
    for (QChar c : stored)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

QString legacyDigest(const QString& password) {
    // Hashes the GBK bytes, not UTF-8, so digests already stored keep matching; toHex gives
    // lowercase digits, which is why verify lowercases the stored value.
    return QString::fromLatin1(
        QCryptographicHash::hash(platform::toGbk(password), QCryptographicHash::Md5).toHex());
}

bool verify(const QString& stored, const QString& password) {
    // The order matters: an empty stored value matches only an empty password, and after that an
    // empty password matches nothing, so a user who has a password cannot get in with a blank
    // field.
    if (stored.isEmpty()) return password.isEmpty();
    if (password.isEmpty()) return false;
    // Recognised by the prefix crypto_pwhash_str writes; crypto_pwhash_str_verify reads salt and
    // limits from the stored text and returns 0 on a match.
    if (stored.startsWith(QLatin1String("$argon2"))) {
        if (!sodiumReady()) return false;
        const QByteArray s = stored.toLatin1();
        const QByteArray p = password.toUtf8();
        return crypto_pwhash_str_verify(s.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
    }
    if (isLegacyDigest(stored)) {
        // Lowercasing lets an uppercase stored digest equal the lowercase toHex output; both
        // arrays hold exactly 32 bytes, the length passed to sodium_memcmp.
        const QByteArray want = stored.toLower().toLatin1();
        const QByteArray got = legacyDigest(password).toLatin1();
        return sodiumReady() && sodium_memcmp(want.constData(), got.constData(), 32) == 0;
    }
    // Any other stored text, such as a cut-off hash, matches no password at all.
    return false;
}

}  // namespace passwords

int LoginThrottle::delayMs() const {
    // Failures 0 to 2 give 0 ms, 3 gives 1000, 5 gives 3000, and from 12 on the cap holds at
    // 10000.
    if (failures_ < 3) return 0;
    return qMin(failures_ - 2, 10) * 1000;
}

namespace {

// Counted in QString UTF-16 units by checkUserFields.
constexpr int kMaxNameLength = 30;

// One candidate row during login; passwdNull keeps a NULL Passwd apart from an empty one, since
// toString turns both into empty text.
struct StoredUser {
    int id;
    QString passwd;
    bool passwdNull;
    QString role;
};

// Local time as text, written into lastlogin and read back unchanged by users().
QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }

// Runs an already prepared query and copies the driver's error text only when the caller gave a
// place for it.
bool exec(QSqlQuery& q, QString* error) {
    if (q.exec()) return true;
    if (error) *error = q.lastError().text();
    return false;
}

// One placeholder per id, joined by commas: three ids give '?,?,?'. bindIds must then bind the
// same vector so the count and order line up.
QString bindList(QSqlQuery& q, const std::vector<int>& ids) {
    QStringList marks;
    for (std::size_t i = 0; i < ids.size(); ++i) marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

void bindIds(QSqlQuery& q, const std::vector<int>& ids) {
    for (int id : ids) q.addBindValue(id);
}

}  // namespace

std::optional<QStringList> UserStore::userNames(QString* error) const {
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT DISTINCT UserName FROM UserTable WHERE TRIM(COALESCE(UserName,'')) <> '' "
                             "ORDER BY UserName"));
    if (!exec(q, error)) return std::nullopt;
    QStringList names;
    while (q.next()) names << q.value(0).toString();
    return names;
}

// Name order with ID breaking ties keeps rows that share a name in a stable order.
std::optional<std::vector<UserRow>> UserStore::users(QString* error) const {
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT ID, UserName, RoleName, lastlogin, Remark, Passwd FROM UserTable "
                             "ORDER BY UserName, ID"));
    if (!exec(q, error)) return std::nullopt;
    std::vector<UserRow> rows;
    while (q.next()) {
        UserRow r;
        r.id = q.value(0).toInt();
        r.name = q.value(1).toString();
        r.role = q.value(2).toString();
        r.lastLogin = q.value(3).toString();
        r.remark = q.value(4).toString();
        // A NULL Passwd reads as empty text here, so it shows as no password, the same as ''.
        r.hasPassword = !q.value(5).toString().isEmpty();
        rows.push_back(r);
    }
    return rows;
}

UserStore::LoginResult UserStore::login(const QString& nameIn, const QString& passwordIn) const {
    LoginResult r;
    // Both values are trimmed, as in changePassword and the setters, so a password stored after
    // trimming compares the same way at login.
    const QString name = nameIn.trimmed();
    const QString password = passwordIn.trimmed();
    if (name.isEmpty()) {
        r.status = LoginStatus::EmptyName;
        return r;
    }
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT ID, Passwd, RoleName FROM UserTable WHERE UserName = ?"));
    q.addBindValue(name);
    if (!q.exec()) {
        r.status = LoginStatus::DatabaseError;
        return r;
    }
    std::vector<StoredUser> matches;
    while (q.next()) {
        StoredUser u{q.value(0).toInt(), q.value(1).toString(), q.value(1).isNull(), q.value(2).toString()};
        // A NULL password is not the empty password: nobody knows it.
        if (!u.passwdNull && passwords::verify(u.passwd, password)) matches.push_back(u);
    }
    // Releases the SELECT before the UPDATE runs on the same connection.
    q.finish();
    // Two users of one name and password cannot tell which one logs in.
    if (matches.size() != 1) {
        // Zero matches and several equal matches both end here with the same Wrong status.
        r.status = LoginStatus::Wrong;
        return r;
    }
    const StoredUser& u = matches.front();
    QSqlQuery w(db_.db());
    // An old digest is swapped for a hash of the password just verified. If hashing fails, only
    // the time is written and the digest stays, so the next login tries again.
    if (passwords::isLegacyDigest(u.passwd)) {
        const QString h = passwords::hash(password);
        if (!h.isEmpty()) {
            w.prepare(QStringLiteral("UPDATE UserTable SET Passwd = ?, lastlogin = ? WHERE ID = ?"));
            w.addBindValue(h);
        } else {
            w.prepare(QStringLiteral("UPDATE UserTable SET lastlogin = ? WHERE ID = ?"));
        }
    } else {
        w.prepare(QStringLiteral("UPDATE UserTable SET lastlogin = ? WHERE ID = ?"));
    }
    // Bound in placeholder order: the hash (upgrade branch only), then the time, then the ID.
    w.addBindValue(nowText());
    w.addBindValue(u.id);
    w.exec();  // the login stands even when the time cannot be written
    r.status = LoginStatus::Ok;
    r.userName = name;
    r.role = u.role;
    return r;
}

UserStore::ChangeStatus UserStore::changePassword(const QString& nameIn, const QString& oldPassword,
                                                  const QString& newPassword, const QString& confirmation,
                                                  QString* error) const {
    // Checks run as Mismatch, then TooLong, then the database lookup, so a confirmation that
    // differs is reported even when the old password is also wrong.
    const QString fresh = newPassword.trimmed();
    if (fresh != confirmation.trimmed()) return ChangeStatus::Mismatch;
    if (fresh.size() > MaxPasswordLength) return ChangeStatus::TooLong;
    const QString name = nameIn.trimmed();
    const QString old = oldPassword.trimmed();
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT ID, Passwd FROM UserTable WHERE UserName = ?"));
    q.addBindValue(name);
    if (!exec(q, error)) return ChangeStatus::DatabaseError;
    int id = 0;
    // Unlike login, the first row of that name whose password matches wins; id stays 0 when none
    // does.
    while (q.next()) {
        if (!q.value(1).isNull() && passwords::verify(q.value(1).toString(), old)) {
            id = q.value(0).toInt();
            break;
        }
    }
    q.finish();
    // A blank name is refused here even if a row with an empty name had matched.
    if (name.isEmpty() || id == 0) return ChangeStatus::WrongOld;
    // An empty new password stores '' and so clears the password; a non-empty one whose hash fails
    // is refused instead of being stored as ''.
    const QString stored = passwords::hash(fresh);
    if (!fresh.isEmpty() && stored.isEmpty()) {
        if (error) *error = QStringLiteral("无法计算密码摘要");
        return ChangeStatus::DatabaseError;
    }
    QSqlQuery w(db_.db());
    w.prepare(QStringLiteral("UPDATE UserTable SET Passwd = ? WHERE ID = ?"));
    w.addBindValue(stored);
    w.addBindValue(id);
    if (!exec(w, error)) return ChangeStatus::DatabaseError;
    return ChangeStatus::Ok;
}

// Counts other rows that use this name. exceptId lets updateUser keep a row's own name, and
// addUser passes 0. A failed query counts as no match.
bool UserStore::rowExists(const QString& name, int exceptId) const {
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM UserTable WHERE UserName = ? AND ID <> ?"));
    q.addBindValue(name);
    q.addBindValue(exceptId);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

namespace {
// Expects a name already trimmed. An empty role passes, while a non-empty one must be one of
// userRoles().
bool checkUserFields(const QString& name, const QString& role, QString* error) {
    if (name.isEmpty()) {
        if (error) *error = QStringLiteral("用户名不能为空");
        return false;
    }
    if (name.size() > kMaxNameLength) {
        if (error) *error = QStringLiteral("用户名最多%1个字符").arg(kMaxNameLength);
        return false;
    }
    if (!role.isEmpty() && !userRoles().contains(role)) {
        if (error) *error = QStringLiteral("未知的操作角色：") + role;
        return false;
    }
    return true;
}
}  // namespace

bool UserStore::addUser(const QString& nameIn, const QString& role, const QString& remark, QString* error) const {
    const QString name = nameIn.trimmed();
    if (!checkUserFields(name, role, error)) return false;
    if (rowExists(name, 0)) {
        if (error) *error = QStringLiteral("用户名已存在：") + name;
        return false;
    }
    QSqlQuery q(db_.db());
    // The password is '' rather than NULL, so the new user can log in with an empty password until
    // one is set; the remark is cut to 200 characters.
    q.prepare(QStringLiteral("INSERT INTO UserTable (UserName, Passwd, RoleName, Remark) VALUES (?, '', ?, ?)"));
    q.addBindValue(name);
    q.addBindValue(role);
    q.addBindValue(remark.left(200));
    return exec(q, error);
}

bool UserStore::updateUser(int id, const QString& nameIn, const QString& role, const QString& remark,
                           QString* error) const {
    const QString name = nameIn.trimmed();
    if (!checkUserFields(name, role, error)) return false;
    if (rowExists(name, id)) {
        if (error) *error = QStringLiteral("用户名已存在：") + name;
        return false;
    }
    // Counted before the change, and recounted inside the transaction after the update. Demoting
    // the only administrator gives 1 before and 0 after and is refused. With no administrator
    // before, nothing is refused on this ground.
    const int adminsBefore = administratorCount();
    return db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            q.prepare(QStringLiteral("UPDATE UserTable SET UserName = ?, RoleName = ?, Remark = ? WHERE ID = ?"));
            q.addBindValue(name);
            q.addBindValue(role);
            q.addBindValue(remark.left(200));
            q.addBindValue(id);
            if (!exec(q, error)) return false;
            if (adminsBefore > 0 && administratorCount() == 0) {
                if (error) *error = QStringLiteral("不能取消最后一个管理员的管理员角色！");
                return false;
            }
            return true;
        },
        error);
}

// Updates every row of that name, not a single ID, and an empty password clears it to ''. Fewer
// than one affected row means there is no such name.
bool UserStore::setPassword(const QString& nameIn, const QString& password, QString* error) const {
    const QString name = nameIn.trimmed();
    const QString pw = password.trimmed();
    if (pw.size() > MaxPasswordLength) {
        if (error) *error = passwordLengthRule();
        return false;
    }
    const QString stored = passwords::hash(pw);
    if (!pw.isEmpty() && stored.isEmpty()) {
        if (error) *error = QStringLiteral("无法计算密码摘要");
        return false;
    }
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("UPDATE UserTable SET Passwd = ? WHERE UserName = ?"));
    q.addBindValue(stored);
    q.addBindValue(name);
    if (!exec(q, error)) return false;
    if (q.numRowsAffected() < 1) {
        if (error) *error = QStringLiteral("没有这个用户：") + name;
        return false;
    }
    return true;
}

// For ids {4, 7} the statement becomes 'IN (?,?)' with 4 and then 7 bound. deleted stays -1 until
// the statement has run, and any failure, the last-administrator check included, returns -1.
int UserStore::deleteUsers(const std::vector<int>& ids, QString* error) const {
    if (ids.empty()) return 0;
    const int adminsBefore = administratorCount();
    int deleted = -1;
    const bool ok = db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            q.prepare(QStringLiteral("DELETE FROM UserTable WHERE ID IN (") + bindList(q, ids) + QStringLiteral(")"));
            bindIds(q, ids);
            if (!exec(q, error)) return false;
            deleted = q.numRowsAffected();
            // The check comes after the delete so it counts what is left, inside the same
            // transaction.
            if (adminsBefore > 0 && administratorCount() == 0) {
                if (error) *error = QStringLiteral("不能删除最后一个管理员！");
                return false;
            }
            return true;
        },
        error);
    return ok ? deleted : -1;
}

// Sets '' rather than NULL, so each reset user can log in with an empty password; returns the
// count of rows changed, or -1.
int UserStore::resetPasswords(const std::vector<int>& ids, QString* error) const {
    if (ids.empty()) return 0;
    int changed = -1;
    const bool ok = db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            q.prepare(QStringLiteral("UPDATE UserTable SET Passwd = '' WHERE ID IN (") + bindList(q, ids) +
                      QStringLiteral(")"));
            bindIds(q, ids);
            if (!exec(q, error)) return false;
            changed = q.numRowsAffected();
            return true;
        },
        error);
    return ok ? changed : -1;
}

bool UserStore::setUpAdministrator(const QString& nameIn, const QString& password,
                                   const QString& confirmation, QString* error) const {
    const QString name = nameIn.trimmed();
    const QString pw = password.trimmed();
    auto refuse = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    // Validation runs in order (confirmation, emptiness, length, name, hashing), all before any
    // database access.
    if (pw != confirmation.trimmed()) return refuse(QStringLiteral("密码两次输入不一致！"));
    if (pw.isEmpty()) return refuse(QStringLiteral("管理员必须设置密码！"));
    if (pw.size() > MaxPasswordLength) return refuse(passwordLengthRule());
    if (!checkUserFields(name, AdministratorRole, error)) return false;
    const QString stored = passwords::hash(pw);
    // pw is non-empty here, so an empty result can only mean hashing failed.
    if (stored.isEmpty()) return refuse(QStringLiteral("无法计算密码摘要"));
    return db_.transaction(
        [&] {
            QSqlQuery q(db_.db());
            q.prepare(QStringLiteral(
                "SELECT COUNT(*), SUM(CASE WHEN RoleName = ? THEN 1 ELSE 0 END) FROM UserTable "
                "WHERE UserName = ?"));
            q.addBindValue(AdministratorRole);
            q.addBindValue(name);
            if (!exec(q, error) || !q.next()) return false;
            // SUM over no rows is NULL and reads as 0, so a new name gives rows 0 and admins 0.
            // One administrator row plus one clerk row of that name gives 2 > 1 and is refused.
            const int rows = q.value(0).toInt(), admins = q.value(1).toInt();
            q.finish();
            if (rows > admins) {
                if (error) *error = QStringLiteral("用户名已被其他角色的用户使用：") + name;
                return false;
            }
            QSqlQuery w(db_.db());
            // An existing name sets the password on every administrator row of that name;
            // otherwise a new administrator row is inserted with an empty remark.
            if (rows > 0) {
                w.prepare(QStringLiteral(
                    "UPDATE UserTable SET Passwd = ? WHERE UserName = ? AND RoleName = ?"));
                w.addBindValue(stored);
                w.addBindValue(name);
                w.addBindValue(AdministratorRole);
            } else {
                w.prepare(
                    QStringLiteral("INSERT INTO UserTable (UserName, Passwd, RoleName, Remark) "
                                   "VALUES (?, ?, ?, '')"));
                w.addBindValue(name);
                w.addBindValue(stored);
                w.addBindValue(AdministratorRole);
            }
            return exec(w, error);
        },
        error);
}

// Blank names are left out, and a failed query yields an empty list rather than an error.
QStringList UserStore::administratorNames() const {
    QSqlQuery q(db_.db());
    q.prepare(
        QStringLiteral("SELECT DISTINCT UserName FROM UserTable WHERE RoleName = ? AND "
                       "TRIM(COALESCE(UserName,'')) <> '' ORDER BY UserName"));
    q.addBindValue(AdministratorRole);
    QStringList names;
    if (q.exec())
        while (q.next()) names << q.value(0).toString();
    return names;
}

bool UserStore::administratorHasPassword() const {
    QSqlQuery q(db_.db());
    // COALESCE makes NULL and '' both count as no password; a failed query answers false.
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM UserTable WHERE RoleName = ? AND COALESCE(Passwd,'') <> ''"));
    q.addBindValue(AdministratorRole);
    return q.exec() && q.next() && q.value(0).toInt() > 0;
}

int UserStore::administratorCount() const {
    QSqlQuery q(db_.db());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM UserTable WHERE RoleName = ?"));
    q.addBindValue(AdministratorRole);
    // A failed query reads as 0 administrators.
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

}  // namespace shell
