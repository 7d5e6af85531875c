#pragma once

#include <QStringList>
#include <QTextStream>
#include <initializer_list>
#include <optional>

#include "platform/message_sink.h"

namespace shell {

// The application object a command runs on. Headless commands draw nothing
// and start no GUI platform plugin and no fonts (they work without a display
// and fast in shop scripts); rendering commands need fonts and printers, so
// a QGuiApplication (never widgets).
enum class CommandApp { Headless, Renders };

// What args (without the program name) need: nothing when they start the
// windows, else the application object of their command. Callable before any
// application object exists. Unknown commands and option errors are Headless:
// runCommandLine reports them.
std::optional<CommandApp> commandAppFor(const QStringList& args);

// Runs a headless subcommand (args without the program name). Returns the
// exit code, or nothing when args name no subcommand (start the windows).
std::optional<int> runCommandLine(const QStringList& args, QTextStream& out, QTextStream& err);

// The value of "--data-dir DIR" or "--data-dir=DIR" in args, removed from them.
QString takeDataDirOption(QStringList& args);

// Options of a command: "--name value" or "--name=value" into value, a bare
// "--name" switches on. false after saying "billprint COMMAND: …" and the
// usage on a missing value or an argument that is neither.
struct ValueOption {
    const char* name;
    QString* value;
};
struct SwitchOption {
    const char* name;
    bool* on;
};
bool readOptions(const QStringList& args, std::initializer_list<ValueOption> values,
                 std::initializer_list<SwitchOption> switches, const char* command, const char* usage,
                 QTextStream& err);

// Why the "--data-dir" options in args are unusable (an empty or missing
// folder); empty when they are fine or absent.
QString dataDirOptionError(const QStringList& args);

// What a rendering command's job would show in message boxes goes to stderr
// as "billprint COMMAND: …"; errors are counted so that a job with a failed
// item is not reported as done, and questions are answered no.
class CommandSink : public platform::MessageSink {
public:
    CommandSink(QTextStream& err, const char* command) : err_(err), command_(command) {}
    void inform(const QString& text, const QString& = QString()) override { say(text); }
    void error(const QString& text, const QString& = QString()) override {
        say(text);
        ++errors;
    }
    bool askYesNo(const QString& text, const QString& = QString()) override {
        say(text + QStringLiteral(" (no)"));
        return false;
    }
    int errors = 0;

private:
    void say(const QString& text) { err_ << "billprint " << command_ << ": " << text << "\n"; }
    QTextStream& err_;
    const char* command_;
};

}  // namespace shell
