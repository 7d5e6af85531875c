/*
 * Runs the users command: it strips --data-dir, --no-password and each --role VALUE pair from the
 * arguments, checks that what is left is one of the three verb shapes, then prepares the data
 * folder, opens the main database and does the work through a UserStore over it. Passwords come
 * from the given stream through readPassword, with a prompt on err and echo switched off by NoEcho
 * only when the input is a terminal, so piped input gets no prompt and is read once. Exit codes
 * are 2 for a bad command line, 1 for any failure and 0 for success.
 */
#include "shell/cli_users.h"

#include <cstdio>
#include <termios.h>
#include <unistd.h>

#include "shell/bootstrap.h"
#include "shell/cli.h"
#include "shell/users.h"
#include "store/data_folder.h"
#include "store/database.h"

namespace shell {

namespace {

// Turns terminal echo off while a password is typed.
class NoEcho {
public:
    // on_ is true only when echo was asked to go off and the current settings could be read, so
    // the destructor restores only settings it really saved.
    explicit NoEcho(bool on) : on_(on && tcgetattr(STDIN_FILENO, &saved_) == 0) {
        if (!on_) return;
        termios t = saved_;
        // Only the ECHO flag is cleared; canonical line input stays on, so readLine still gets a
        // whole line.
        t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &t);
    }
    ~NoEcho() {
        if (on_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }

private:
    bool on_;
    termios saved_{};
};

// A null text at the end of the input.
QString readPassword(QTextStream& in, QTextStream& err, const QString& prompt, bool terminal) {
    // Prompts go to err, so out carries only the command's results.
    if (terminal) {
        err << prompt;
        err.flush();
    }
    QString line;
    {
        NoEcho quiet(terminal);
        line = in.readLine();
    }
    // Echo was off, so the typed Enter left no newline; this one ends the prompt line.
    if (terminal) {
        err << "\n";
        err.flush();
    }
    return line;
}

}  // namespace

int cmdUsersWithInput(QStringList args, QTextStream& in, bool terminal, QTextStream& out, QTextStream& err) {
    const QString dir = takeDataDirOption(args);
    QString role;
    bool haveRole = false;
    // removeAll counts every copy, so the flag given twice is still simply on.
    const bool noPassword = args.removeAll(QStringLiteral("--no-password")) > 0;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--role") && i + 1 < args.size()) {
            role = args[i + 1];
            haveRole = true;
            // The pair is removed and i stepped back so the element that moved into slot i is
            // checked too; e.g. "add bob --role clerk" becomes "add bob" with role clerk. A --role
            // with nothing after it stays in args and makes the shape check fail.
            args.remove(i, 2);
            --i;
        }
    }
    const QString verb = args.value(0);
    const bool okShape = (verb == QLatin1String("list") && args.size() == 1) ||
                         (verb == QLatin1String("add") && args.size() == 2 && haveRole) ||
                         (verb == QLatin1String("passwd") && args.size() == 2);
    // --no-password is accepted only with passwd.
    if (!okShape || (noPassword && verb != QLatin1String("passwd"))) {
        err << "usage: billprint users list | add NAME --role ROLE | passwd NAME [--no-password]  "
               "[--data-dir DIR]\n"
            << "roles: " << userRoles().join(QStringLiteral(", ")) << "\n";
        return 2;
    }
    QString why;
    if (!prepareDataFolder(store::DataFolder::resolve(dir), &why)) {
        err << "billprint users: " << why << "\n";
        return 1;
    }
    store::Database db;
    if (!db.open(store::DataFolder::mainDatabase(), &why)) {
        err << "billprint users: " << why << "\n";
        return 1;
    }
    UserStore users(db);
    if (verb == QLatin1String("list")) {
        const auto rows = users.users(&why);
        if (!rows) {
            err << "billprint users: " << why << "\n";
            return 1;
        }
        // name, role, password set or not, last login
        for (const UserRow& u : *rows)
            out << u.name << '\t' << (u.role.isEmpty() ? QStringLiteral("-") : u.role) << '\t'
                << (u.hasPassword ? QStringLiteral("有密码") : QStringLiteral("无密码")) << '\t'
                << (u.lastLogin.isEmpty() ? QStringLiteral("-") : u.lastLogin) << '\n';
        return 0;
    }
    const QString name = args[1];
    if (verb == QLatin1String("add")) {
        if (!users.addUser(name, role, QString(), &why)) {
            err << "billprint users add: " << why << "\n";
            return 1;
        }
        // The user starts with no password: addUser is given a null QString.
        out << "user added: " << name.trimmed() << " (" << role << "), empty password\n";
        return 0;
    }
    QString first;
    if (!noPassword) {
        // The end of the input or a blank line is no password: an empty one
        // is set only when asked for by name.
        const QString rule = QStringLiteral("（") + passwordLengthRule() + QStringLiteral("）");
        first =
            readPassword(in, err, QStringLiteral("新密码") + rule + QStringLiteral("："), terminal);
        // A blank or whitespace-only line counts as no password; isNull tells the end of input
        // apart from an empty line.
        if (first.trimmed().isEmpty()) {
            err << "billprint users passwd: no password given"
                << (first.isNull() ? " (end of input)" : "")
                << "; use --no-password to set an empty one\n";
            return 1;
        }
        if (first.trimmed().size() > MaxPasswordLength) {
            err << "billprint users passwd: " << passwordLengthRule() << "\n";
            return 1;
        }
        // Piped input is read once, so a script can send a single line; only a terminal asks a
        // second time, and both entries are compared after trimming.
        if (terminal) {
            const QString second = readPassword(in, err, QStringLiteral("确认新密码："), terminal);
            if (first.trimmed() != second.trimmed()) {
                err << "billprint users passwd: 密码两次输入不一致！\n";
                return 1;
            }
        }
    }
    // With --no-password, first is still the null string it was declared as.
    if (!users.setPassword(name, first, &why)) {
        err << "billprint users passwd: " << why << "\n";
        return 1;
    }
    out << (noPassword ? "password removed: " : "password changed: ") << name.trimmed() << "\n";
    return 0;
}

int cmdUsers(QStringList args, QTextStream& out, QTextStream& err) {
    QTextStream in(stdin);
    // The password source is real standard input, and it counts as a terminal only when isatty
    // says so.
    return cmdUsersWithInput(std::move(args), in, isatty(STDIN_FILENO) != 0, out, err);
}

}  // namespace shell
