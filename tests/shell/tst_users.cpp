// Users and login: the login rules, password storage, the protections of
// the administrator, the windows and the users command.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "platform/message_sink.h"
#include "shell/cli_users.h"
#include "shell/main_window_core.h"
#include "shell/ui/main_window.h"
#include "shell/ui/user_windows.h"
#include "shell/ui/user_wiring.h"
#include "shell/users.h"
#include "store/data_folder.h"
#include "store/database.h"
#include "store/settings.h"
#include "support/data_folder_fixture.h"

using namespace shell;

namespace {

// Gives each test its own data folder from the fixture and opens the database inside it. The
// fixture is declared before db, so the folder exists before the constructor opens the database.
// Members are destroyed in reverse order, so db goes before the fixture.
struct Db {
    testsupport::DataFolderFixture fx;
    store::Database db;
    Db() { db.open(fx.path() + QStringLiteral("Data/EPData.ini")); }
    // Inserts a row as an older version or a hand edit would leave it.
    int insert(const QVariant& name, const QVariant& passwd, const QVariant& role) {
        // Values are bound rather than pasted into the SQL, so quotes in names reach the table as
        // typed. A QVariant that holds a QString but no value is written as NULL.
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("INSERT INTO UserTable (UserName, Passwd, RoleName) VALUES (?, ?, ?)"));
        q.addBindValue(name);
        q.addBindValue(passwd);
        q.addBindValue(role);
        q.exec();
        // Returns the new row's ID so a test can read the row back or pass it to deleteUsers and
        // updateUser.
        return q.lastInsertId().toInt();
    }
    // Reads the raw Passwd column of one row, so a test can see what the store actually wrote.
    QString stored(int id) {
        QSqlQuery q(db.db());
        q.prepare(QStringLiteral("SELECT Passwd FROM UserTable WHERE ID = ?"));
        q.addBindValue(id);
        q.exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
};

// The zero-timeout timer fires only once an event loop runs. When the next call opens a modal
// dialog, the lambda runs inside that dialog's loop and closes it, so the test does not block
// waiting for a click.
void closeModalSoon() {
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget()) w->close();
    });
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, one run per row.
class TestUsers : public QObject {
    Q_OBJECT
private slots:
    // Each row stores one user and types a name and password into login; ok says whether the login
    // must succeed.
    void login_data() {
        QTest::addColumn<QVariant>("storedName");
        QTest::addColumn<QVariant>("storedPasswd");  // "#hash:x" hashes x; "#md5:x" the legacy digest
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<QString>("typedPasswd");
        QTest::addColumn<bool>("ok");
        auto row = [](const char* tag, QVariant n, QVariant p, const QString& tn, const QString& tp, bool ok) {
            QTest::newRow(tag) << n << p << tn << tp << ok;
        };
        // A QString-typed QVariant with no value, so the stored password is SQL NULL rather than
        // an empty string.
        const QVariant nul(QMetaType::fromType<QString>());
        // An empty stored password matches only an empty box, as the next row shows.
        row("empty password, empty box", "王芳", "", "王芳", "", true);
        row("empty password, typed box", "王芳", "", "王芳", "x", false);
        row("hash, right", "王芳", "#hash:秘密1", "王芳", "秘密1", true);
        // Leading and trailing blanks are trimmed from both the typed name and the typed password
        // before matching.
        row("hash, outer blanks trimmed", "王芳", "#hash:秘密1", " 王芳 ", "  秘密1 ", true);
        row("hash, wrong", "王芳", "#hash:秘密1", "王芳", "秘密2", false);
        row("hash, empty box", "王芳", "#hash:秘密1", "王芳", "", false);
        // A quote in the password goes through hashing and comparison unchanged; dropping it must
        // fail.
        row("quote kept", "li", "#hash:a'b", "li", "a'b", true);
        row("quote not stripped", "li", "#hash:a'b", "li", "ab", false);
        row("percent and emoji", "li", "#hash:100%😀", "li", "100%😀", true);
        row("legacy digest", "li", "#md5:abc", "li", "abc", true);
        row("legacy digest, wrong", "li", "#md5:abc", "li", "abd", false);
        // A stored value that is neither a hash nor a legacy digest never matches, even when typed
        // exactly.
        row("neither digest nor hash", "li", "plaintext", "li", "plaintext", false);
        row("null password", "li", nul, "li", "", false);
        // The stored name and the typed name differ; the typed text must be matched as a plain
        // name and not run as SQL.
        row("sql in the name", "x' OR '1'='1", "", "x' OR 1=1 --", "", false);
        row("blank name", "li", "", "   ", "", false);
        row("unknown user", "li", "", "zhang", "", false);
    }
    void login() {
        QFETCH(QVariant, storedName);
        QFETCH(QVariant, storedPasswd);
        QFETCH(QString, typedName);
        QFETCH(QString, typedPasswd);
        QFETCH(bool, ok);
        Db d;
        // Turns the marker into a real stored value. "#hash:" is 6 characters, so mid(6) of
        // "#hash:秘密1" is "秘密1"; "#md5:" is 5, so mid(5). Any other value is stored as it stands.
        QVariant p = storedPasswd;
        const QString ps = p.toString();
        if (ps.startsWith(QLatin1String("#hash:"))) p = passwords::hash(ps.mid(6));
        if (ps.startsWith(QLatin1String("#md5:"))) p = passwords::legacyDigest(ps.mid(5));
        const int id = d.insert(storedName, p, AdministratorRole);
        const auto r = UserStore(d.db).login(typedName, typedPasswd);
        QCOMPARE(r.status == UserStore::LoginStatus::Ok, ok);
        // Failing rows end here; the rest checks what a successful login changes.
        if (!ok) return;
        QCOMPARE(r.role, AdministratorRole);
        // A legacy digest is replaced by a hash at the first login; the hash still logs in.
        if (ps.startsWith(QLatin1String("#md5:"))) {
            // The stored value now has the argon2id prefix that passwords::hash produces, in place
            // of the legacy digest.
            QVERIFY(d.stored(id).startsWith(QLatin1String("$argon2id$")));
            QCOMPARE(UserStore(d.db).login(typedName, typedPasswd).status, UserStore::LoginStatus::Ok);
        }
        // A successful login must write a non-empty lastlogin for that row.
        QSqlQuery q(d.db.db());
        q.exec(QStringLiteral("SELECT lastlogin FROM UserTable WHERE ID = %1").arg(id));
        QVERIFY(q.next() && !q.value(0).toString().isEmpty());
    }

    // Two rows share a name and an empty password, so login cannot tell them apart and reports
    // Wrong rather than picking one.
    void duplicateUsersCannotLogIn() {
        Db d;
        d.insert("li", "", AdministratorRole);
        d.insert("li", "", QStringLiteral("录单员"));
        QCOMPARE(UserStore(d.db).login("li", "").status, UserStore::LoginStatus::Wrong);
        // Same name, different passwords: the password tells them apart.
        d.insert("wang", passwords::hash("1"), AdministratorRole);
        d.insert("wang", passwords::hash("2"), QStringLiteral("录单员"));
        // Getting the second row's role back shows that login chose the row whose hash matches
        // "2".
        QCOMPARE(UserStore(d.db).login("wang", "2").role, QStringLiteral("录单员"));
    }

    // Checks the storage format: an argon2id string with a fresh salt each call, never the plain
    // text.
    void passwordsAreNeverStoredInTheClear() {
        const QString h = passwords::hash(QStringLiteral("secret"));
        QVERIFY(h.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!h.contains(QLatin1String("secret")));
        QVERIFY(passwords::hash(QStringLiteral("secret")) != h);  // salted
        // The legacy digest has no salt: the same input always gives this fixed 32-character hex
        // string.
        QCOMPARE(passwords::legacyDigest(QStringLiteral("abc")), QStringLiteral("9098b617171e5464c43a69093fed6963"));
    }

    // After each failure the throttle reports a delay: none for the first two failures, then 1000
    // ms more per failure, capped at 10000. The 3rd failure gives 1000, the 12th reaches 10000,
    // and the 13th and 14th stay there. One success resets the delay to 0.
    void wrongPasswordsSlowDown() {
        LoginThrottle t;
        QList<int> delays;
        for (int i = 0; i < 14; ++i) {
            t.failed();
            delays << t.delayMs();
        }
        QCOMPARE(delays, (QList<int>{0, 0, 1000, 2000, 3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 10000, 10000}));
        t.succeeded();
        QCOMPARE(t.delayMs(), 0);
    }

    // Drives the login window with a recording sink in place of message boxes, so each message
    // text can be checked.
    void loginWindow() {
        Db d;
        d.insert("li", passwords::hash("pw"), QStringLiteral("录单员"));
        d.insert("an", "", AdministratorRole);
        platform::RecordingMessageSink sink;
        LoginWindow w(d.db, &sink);
        // The box lists each stored user, and the first name in name order is preselected.
        QCOMPARE(w.cbUserName()->count(), 2);
        QCOMPARE(w.cbUserName()->currentText(), QStringLiteral("an"));  // first in name order
        w.cbUserName()->setCurrentText(QStringLiteral("li"));
        // Three wrong passwords in a row; each press reports the same error message.
        for (int i = 0; i < 3; ++i) {
            w.edtPasswd()->setText(QStringLiteral("bad"));
            w.btLoginClick();
        }
        QCOMPARE(sink.last(), QStringLiteral("用户名或密码输入错误~"));
        // userName stays empty until a login succeeds.
        QVERIFY(w.userName().isEmpty());
        // The third failure locks the button for a second.
        QVERIFY(!w.btLogin()->isEnabled());
        // While the button is locked, pressing it with the right password still does not log in.
        w.edtPasswd()->setText(QStringLiteral("pw"));
        w.btLoginClick();
        QVERIFY(w.userName().isEmpty());
        // Polls the button for up to 3000 ms; the lock is shorter, so the button must come back on
        // by itself.
        QTRY_VERIFY_WITH_TIMEOUT(w.btLogin()->isEnabled(), 3000);
        // Return in the password box logs in the same way a press on the button does.
        QTest::keyClick(w.edtPasswd(), Qt::Key_Return);
        QCOMPARE(w.userName(), QStringLiteral("li"));
        QCOMPARE(w.roleName(), QStringLiteral("录单员"));
        // The password box is cleared after a successful login.
        QVERIFY(w.edtPasswd()->text().isEmpty());
        // An empty name gets its own message, distinct from the wrong-password one.
        w.cbUserName()->setCurrentText(QString());
        w.btLoginClick();
        QCOMPARE(sink.last(), QStringLiteral("请选择正确的用户名~"));
    }

    // Each row types an old password and a new one twice, then checks the message and which
    // password logs in afterwards.
    void changePassword_data() {
        QTest::addColumn<QString>("oldTyped");
        QTest::addColumn<QString>("new1");
        QTest::addColumn<QString>("new2");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("loginWith");  // what logs in afterwards
        QTest::newRow("differ") << "old" << "a" << "b" << "密码两次输入不一致！" << "old";
        QTest::newRow("wrong old") << "x" << "a" << "a" << "用户名或密码输入有错误，请重新输入." << "old";
        // The two new entries differ only in outer blanks; both are trimmed, so they match and the
        // stored password is "n'1".
        QTest::newRow("changed") << "old" << " n'1 " << "n'1" << "密码修改成功,请牢记新密码。" << "n'1";
        QTest::newRow("old with blanks, trimmed as at login") << " old " << "n" << "n" << "密码修改成功,请牢记新密码。" << "n";
        // An empty new password is accepted; afterwards an empty box logs in.
        QTest::newRow("to empty") << "old" << "" << "" << "密码修改成功,请牢记新密码。" << "";
    }
    void changePassword() {
        QFETCH(QString, oldTyped);
        QFETCH(QString, new1);
        QFETCH(QString, new2);
        QFETCH(QString, message);
        QFETCH(QString, loginWith);
        Db d;
        d.insert("li", passwords::hash("old"), QStringLiteral("录单员"));
        d.insert("an", "", AdministratorRole);
        platform::RecordingMessageSink sink;
        PasswordChangeWindow w(d.db, QStringLiteral("li"), false, &sink);
        // The window preselects the user it was opened for.
        QCOMPARE(w.cbUserName()->currentText(), QStringLiteral("li"));
        w.edtOld()->setText(oldTyped);
        w.edtNew1()->setText(new1);
        w.edtNew2()->setText(new2);
        w.btModifyClick();
        QCOMPARE(sink.last(), message);
        // Failed changes keep "old" working; successful ones make loginWith the password.
        QCOMPARE(UserStore(d.db).login("li", loginWith).status, UserStore::LoginStatus::Ok);
        if (message == QLatin1String("密码修改成功,请牢记新密码。")) {
            // Pressing again reports that the entries differ.
            w.btModifyClick();
            QCOMPARE(sink.last(), QStringLiteral("密码两次输入不一致！"));
        }
    }

    // An administrator role must always remain. A delete or update that would remove the last
    // administrator is refused and says why.
    void lastAdministratorIsProtected() {
        Db d;
        const int admin = d.insert("an", passwords::hash("1"), AdministratorRole);
        const int clerk = d.insert("li", "", QStringLiteral("录单员"));
        UserStore users(d.db);
        QString why;
        // The batch holds the only administrator, so the whole batch is refused with -1. The clerk
        // is not removed either: deleting the clerk alone later still returns 1.
        QCOMPARE(users.deleteUsers({admin, clerk}, &why), -1);
        QVERIFY(why.contains(QStringLiteral("管理员")));
        // Moving the only administrator to another role is refused as well.
        QVERIFY(!users.updateUser(admin, "an", QStringLiteral("录单员"), QString(), &why));
        QCOMPARE(users.administratorCount(), 1);
        QCOMPARE(users.deleteUsers({clerk}), 1);
        // With a second administrator, one of them may go.
        QVERIFY(users.addUser("bo", AdministratorRole, QString()));
        // With the administrator "bo" present, the first administrator may be deleted.
        QCOMPARE(users.deleteUsers({admin}), 1);
        QVERIFY(!users.addUser("bo", AdministratorRole, QString(), &why));  // taken
        // A 31-character name is refused.
        QVERIFY(!users.addUser(QString(31, QLatin1Char('x')), AdministratorRole, QString(), &why));
        // A role name the store does not know is refused.
        QVERIFY(!users.addUser("zz", QStringLiteral("老板"), QString(), &why));
    }

    // The grid lists users in name order, one row each.
    void managementWindow() {
        Db d;
        d.insert("an", passwords::hash("1"), AdministratorRole);
        d.insert("li", passwords::hash("2"), QStringLiteral("录单员"));
        platform::RecordingMessageSink sink;
        UserManagerWindow w(d.db, &sink);
        QCOMPARE(w.grid()->rowCount(), 2);
        // Delete with no row selected only shows a message.
        w.btDeleteClick();
        QCOMPARE(sink.last(), QStringLiteral("没有选中任何要删除的用户"));
        w.btAddClick();
        w.edtUserName()->setText(QStringLiteral("zhao"));
        // A user added with just a name gets the clerk role and is the current row after posting.
        w.btPostClick();
        QCOMPARE(w.grid()->rowCount(), 3);
        QCOMPARE(w.grid()->item(w.grid()->currentRow(), 0)->text(), QStringLiteral("zhao"));
        QCOMPARE(w.grid()->item(w.grid()->currentRow(), 1)->text(), QStringLiteral("录单员"));
        // Reset li's password: selection of the second row (by name order: an, li, zhao).
        w.grid()->selectRow(1);
        // The queued answer says yes to the confirmation the reset asks for.
        sink.answers = {true};
        w.btResetClick();
        QCOMPARE(sink.last(), QStringLiteral("1个用户密码重置成功！"));
        // The reset clears the password, so an empty box logs in.
        QCOMPARE(UserStore(d.db).login("li", "").status, UserStore::LoginStatus::Ok);
        // Deleting the only administrator is refused and nothing goes.
        w.grid()->clearSelection();
        w.grid()->selectRow(0);
        sink.answers = {true};
        w.btDeleteClick();
        QVERIFY(sink.last().startsWith(QStringLiteral("删除失败：")));
        // The refused delete leaves all three rows in the grid.
        QCOMPARE(w.grid()->rowCount(), 3);
    }

    // Login is required and there is an administrator with a password, so the switch-user and N23
    // actions must be on.
    void startUpAndRights() {
        testsupport::DataFolderFixture fx;
        {
            // The block closes this connection before MainWindow opens the same folder.
            store::Database db;
            QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
            store::Settings s(db, fx.path());
            QVERIFY(s.setBoolOption(options::NeedLogin, true));
            QSqlQuery q(db.db());
            // Written straight to the table so that a user with an empty role exists.
            q.exec(QStringLiteral("INSERT INTO UserTable (UserName, Passwd, RoleName) VALUES ('norole', '', '')"));
            q.exec(QStringLiteral("INSERT INTO UserTable (UserName, Passwd, RoleName) VALUES ('li', '', '录单员')"));
            // Sets up the administrator with a name, a password and the repeated password.
            QVERIFY(UserStore(db).setUpAdministrator(QStringLiteral("an"), QStringLiteral("pw"),
                                                     QStringLiteral("pw")));
        }
        platform::RecordingMessageSink sink;
        MainWindow w(fx.path(), &sink);
        QVERIFY(w.menuAction(QStringLiteral("N23"))->isEnabled());
        QVERIFY(w.menuAction(QStringLiteral("mSwitchUser"))->isEnabled());
        // A user without a role logs in but the start ends.
        QString who = QStringLiteral("norole");
        // The hook stands in for the login dialog: it logs in "who" with an empty password and
        // sets the current user on success.
        w.setLoginHook([&](MainWindow& m) {
            const auto r = UserStore(m.database()).login(who, QString());
            if (r.status == UserStore::LoginStatus::Ok) m.setCurrentUser(r.userName, r.role);
        });
        // The role-less user's login succeeds, yet startupLogin returns false and the start ends.
        QVERIFY(!w.startupLogin());
        // A clerk may not manage users while login is required: only their own password.
        w.setCurrentUser(QStringLiteral("li"), QStringLiteral("录单员"));
        // Status panel 5 shows the operator with their role in brackets.
        QCOMPARE(w.statusPanelText(5), QStringLiteral("操作员：li（录单员）"));
        // The timer closes the dialog the next call opens; the message must still be the one for a
        // clerk.
        closeModalSoon();
        openUserManagement(w);
        QCOMPARE(sink.last(), QStringLiteral("只有管理员才能管理用户，您可以修改自己的登录密码。"));
    }

    // Who may do what: user management and switching the login off need an
    // administrator whether the login is on or off, the login goes on only
    // with an administrator who has a password, and a failed switch leaves
    // nobody logged in. Users: "admin": an/pw and bo/bp administrators and
    // the clerk li/lp; "bare": an administrator an without a password and
    // li/lp; "none": nobody. answer: what the user does in the windows.
    void accessRules_data() {
        // users chooses the stored users, loginOn the login setting, who the user logged in first,
        // action what the test does, and answer how the dialogs are driven.
        QTest::addColumn<QString>("users");
        QTest::addColumn<bool>("loginOn");
        QTest::addColumn<QString>("who");  // logged in before
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("windows");  // shown, in order
        QTest::addColumn<bool>("loginAfter");
        QTest::addColumn<QString>("whoAfter");
        // Object names of the user dialogs; the runner records them to check which windows
        // appeared and in what order.
        const QString login = "TfrmUserLogin", setup = "TfrmAdminSetup", manage = "TfrmUserManage",
                      own = "TfrmModifyPassword";
        auto row = [](const char* tag, const char* users, bool on, const char* who,
                      const char* action, const char* answer, QStringList windows, bool after,
                      const char* whoAfter) {
            QTest::newRow(tag) << QString(users) << on << QString(who) << QString(action)
                               << QString(answer) << windows << after << QString(whoAfter);
        };
        // With login off, user management asks for an administrator's login first, then opens the
        // management window; login stays off.
        row("management, login off, administrator confirms", "admin", false, "", "manage", "an",
            {login, manage}, false, "");
        row("management, login off, clerk refused", "admin", false, "", "manage", "li", {login},
            false, "");
        row("management, login off, cancelled", "admin", false, "", "manage", "cancel", {login},
            false, "");
        row("management, administrator logged in", "admin", true, "an", "manage", "", {manage},
            true, "an");
        row("management, clerk: own password", "admin", true, "li", "manage", "", {own}, true,
            "li");
        // An administrator exists but has no password, so setup comes first; afterwards "an" is
        // the current user though login stays off.
        row("management, first administrator set up", "bare", false, "", "manage", "setup",
            {setup, manage}, false, "an");
        row("management, set-up declined", "none", false, "", "manage", "decline", {}, false, "");
        row("login off by a clerk, cancelled", "admin", true, "li", "off", "cancel", {login}, true,
            "li");
        // An administrator's login in the window turns login off, but the current user stays the
        // clerk.
        row("login off by a clerk, administrator confirms", "admin", true, "li", "off", "an",
            {login}, false, "li");
        row("login off by an administrator", "admin", true, "an", "off", "", {}, false, "an");
        row("login on, no administrator, declined", "bare", false, "", "on", "decline", {}, false,
            "");
        row("login on, administrator set up", "none", false, "", "on", "setup", {setup}, true,
            "an");
        row("login on with an administrator", "admin", false, "", "on", "", {}, true, "");
        row("start, nobody can log in, declined", "none", true, "", "start", "decline", {login},
            true, "");
        row("start, first administrator set up", "none", true, "", "start", "setup", {setup}, true,
            "an");
        // A wrong password while switching leaves nobody logged in; cancelling, in the next row,
        // keeps the previous user.
        row("switch fails", "admin", true, "an", "switch", "wrong", {login}, true, "");
        row("switch cancelled", "admin", true, "an", "switch", "cancel", {login}, true, "an");
        // Deleting yourself in the management window logs you out, so nobody is current
        // afterwards.
        row("administrator deletes themselves", "admin", true, "an", "manage", "delete self",
            {manage}, true, "");
    }
    void accessRules() {
        QFETCH(QString, users);
        QFETCH(bool, loginOn);
        QFETCH(QString, who);
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(QStringList, windows);
        QFETCH(bool, loginAfter);
        QFETCH(QString, whoAfter);
        // Builds the stored users and the login setting, then closes the connection before
        // MainWindow opens the same folder.
        testsupport::DataFolderFixture fx;
        {
            store::Database db;
            QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
            store::Settings s(db, fx.path());
            QVERIFY(s.setBoolOption(options::NeedLogin, loginOn));
            UserStore u(db);
            if (users != "none")
                QVERIFY(u.addUser("an", AdministratorRole, QString()) &&
                        u.addUser("li", "录单员", QString()));
            if (users == "admin") {
                QVERIFY(u.addUser("bo", AdministratorRole, QString()));
                QVERIFY(u.setPassword("an", "pw") && u.setPassword("bo", "bp"));
            }
            if (users != "none") QVERIFY(u.setPassword("li", "lp"));
        }
        platform::RecordingMessageSink sink;
        // Confirmations are answered yes unless the row declines.
        sink.defaultAnswer = answer != "decline";
        MainWindow w(fx.path(), &sink);
        // Only "an" and "bo" are treated as administrators; any other "who" is a clerk.
        const QStringList roles{"an", "bo"};
        if (!who.isEmpty())
            w.setCurrentUser(who,
                             roles.contains(who) ? AdministratorRole : QStringLiteral("录单员"));
        QStringList shown;
        // Replaces how each user dialog is run: the runner records its object name and drives it,
        // and its return value stands for the dialog's exec result.
        setUserDialogRunner([&](QDialog& d) {
            shown << d.objectName();
            if (auto* l = qobject_cast<LoginWindow*>(&d)) {
                if (answer == "cancel" || answer == "decline") return int(QDialog::Rejected);
                // "wrong" picks the clerk with the password "bad"; "an" and "li" type their own
                // passwords, and any other name types "bad".
                l->cbUserName()->setCurrentText(answer == "wrong" ? QStringLiteral("li") : answer);
                l->edtPasswd()->setText(answer == "an" ? "pw" : answer == "li" ? "lp" : "bad");
                l->btLoginClick();
                // Returns the result the login click set, so a failed login reads as not accepted.
                return l->result();
            }
            if (auto* a = qobject_cast<AdministratorSetupWindow*>(&d)) {
                a->cbUserName()->setCurrentText("an");
                a->edtNew1()->setText("new");
                a->edtNew2()->setText("new");
                a->btOkClick();
                return a->result();
            }
            if (auto* m = qobject_cast<UserManagerWindow*>(&d)) {
                // Only "delete self" acts in the management window; other rows just accept it.
                if (answer != "delete self") return int(QDialog::Accepted);
                // Row 0 is "an", the current administrator, which triggers the self-deletion
                // warning.
                m->grid()->selectRow(0);  // an, first by name
                sink.answers = {true};
                m->btDeleteClick();
                return m->result();
            }
            return int(QDialog::Rejected);
        });
        bool started = true;
        if (action == "manage") openUserManagement(w);
        if (action == "off" || action == "on") {
            QCOMPARE(w.menuAction("mNeedLogin")->isChecked(), action == "off");
            w.menuAction("mNeedLogin")->trigger();
        }
        if (action == "start") started = w.startupLogin();
        if (action == "switch") w.menuAction("mSwitchUser")->trigger();
        // Clears the runner so later tests run the real dialogs.
        setUserDialogRunner({});
        QCOMPARE(shown, windows);
        QCOMPARE(w.core().sysOptions().needLogin, loginAfter);
        QCOMPARE(w.menuAction("mNeedLogin")->isChecked(), loginAfter);
        QCOMPARE(w.core().currentUserName, whoAfter);
        // startupLogin may report failure only for the start action, and only when nobody ends up
        // logged in.
        QCOMPARE(started, !whoAfter.isEmpty() || action != "start");
        if (answer == "li" && action == "manage")
            QCOMPARE(sink.last(), QStringLiteral("只有管理员才能进行此操作！"));
        if (answer == "setup") QVERIFY(UserStore(w.database()).administratorHasPassword());
        if (answer == "delete self")
            QVERIFY(sink.texts().contains(QStringLiteral(
                "选中的用户中有您自己（an），删除后您将退出登录。\r\n"
                "用户删除将无法找回，用户处理的订单等数据并不会删除，确认删除这些用户吗？")));
    }

    // One password limit: the boxes take no more and say so; the store
    // refuses more from anywhere else.
    void passwordLimit() {
        // One administrator without a password is enough to open the login window.
        Db d;
        d.insert("an", "", AdministratorRole);
        LoginWindow login(d.db);
        QCOMPARE(login.edtPasswd()->maxLength(), MaxPasswordLength);
        QCOMPARE(login.edtPasswd()->placeholderText(), QStringLiteral("密码最多30个字符"));
        QString why;
        // One character over the limit. It is refused by setPassword, by administrator setup and
        // by changePassword, which returns TooLong.
        const QString longOne(MaxPasswordLength + 1, QLatin1Char('x'));
        QVERIFY(!UserStore(d.db).setPassword("an", longOne, &why));
        QCOMPARE(why, QStringLiteral("密码最多30个字符"));
        QVERIFY(!UserStore(d.db).setUpAdministrator("an", longOne, longOne, &why));
        QCOMPARE(UserStore(d.db).changePassword("an", "", longOne, longOne),
                 UserStore::ChangeStatus::TooLong);
        // Exactly MaxPasswordLength characters is accepted.
        QVERIFY(UserStore(d.db).setPassword("an", longOne.left(MaxPasswordLength)));
        // Setting up an administrator with an empty password is refused.
        QVERIFY(!UserStore(d.db).setUpAdministrator("an", "", "", &why));
        QCOMPARE(why, QStringLiteral("管理员必须设置密码！"));
        d.insert("li", "", QStringLiteral("录单员"));
        // Setting up an administrator under a name a clerk already uses is refused.
        QVERIFY(!UserStore(d.db).setUpAdministrator("li", "p", "p", &why));
        QVERIFY(why.startsWith(QStringLiteral("用户名已被其他角色的用户使用")));
    }

    void commandLine() {
        testsupport::DataFolderFixture fx;
        const QStringList dir{QStringLiteral("--data-dir"), fx.path()};
        // Runs the users command with the data folder added. Standard input is read from the given
        // text, and the terminal flag is passed on. When asked, stdout and stderr are joined into
        // one string.
        auto run = [&](QStringList args, const QString& input, bool terminal, QString* outText = nullptr) {
            QString inText = input, o, e;
            QTextStream in(&inText), out(&o), err(&e);
            const int code = cmdUsersWithInput(args + dir, in, terminal, out, err);
            out.flush();
            if (outText) *outText = o + e;
            return code;
        };
        // Exit codes as checked here: 0 on success, 1 when refused (name taken, unknown role, bad
        // input), 2 when a password is given as an argument.
        QCOMPARE(run({"add", "王芳", "--role", "管理员"}, {}, false), 0);
        QCOMPARE(run({"add", "王芳", "--role", "管理员"}, {}, false), 1);  // taken
        QCOMPARE(run({"add", "x", "--role", "老板"}, {}, false), 1);
        QCOMPARE(run({"passwd", "王芳", "secret"}, {}, false), 2);  // never from the command line
        // Without a terminal, the password is read from one line of input.
        QCOMPARE(run({"passwd", "王芳"}, "new pw\n", false), 0);
        // End of input or a blank line is no password; --no-password is.
        QString said;
        QCOMPARE(run({"passwd", "王芳"}, "", false, &said), 1);
        QVERIFY(said.contains("end of input"));
        QCOMPARE(run({"passwd", "王芳"}, "  \n", false), 1);
        QCOMPARE(run({"passwd", "王芳"}, QString(31, QLatin1Char('x')) + "\n", false, &said), 1);
        QVERIFY(said.contains(QStringLiteral("密码最多30个字符")));
        QCOMPARE(run({"add", "李四", "--role", "录单员"}, {}, false), 0);
        QCOMPARE(run({"passwd", "李四", "--no-password"}, {}, false), 0);
        // With the terminal flag, the password is asked for twice; "a" then "b" differ, so nothing
        // is set.
        QCOMPARE(run({"passwd", "王芳"}, "a\nb\n", true, &said), 1);
        QVERIFY(said.contains(QStringLiteral("密码两次输入不一致！")));
        QCOMPARE(run({"passwd", "nobody"}, "x\n", false), 1);
        QCOMPARE(run({"list"}, {}, false, &said), 0);
        // list prints one tab-separated line per user: name, role, whether a password is set, then
        // a fourth field, "-" for both users here.
        QVERIFY(said.contains(QStringLiteral("王芳\t管理员\t有密码\t-")));
        QVERIFY(said.contains(QStringLiteral("李四\t录单员\t无密码\t-")));
        // Opens the database again to check that the password read from input actually logs in.
        store::Database db;
        QVERIFY(db.open(fx.path() + QStringLiteral("Data/EPData.ini")));
        QCOMPARE(UserStore(db).login(QStringLiteral("王芳"), QStringLiteral("new pw")).status,
                 UserStore::LoginStatus::Ok);
    }
};

QTEST_MAIN(TestUsers)
#include "tst_users.moc"
