/*
 * Runs the program's command line for tests in two ways: inside this process through the shell
 * entry point with text streams captured, or as a separate process whose output and exit status
 * are collected.
 */
#include "support/command_run.h"

#include <QProcess>
#include <QTextStream>

#include "shell/cli.h"

namespace testsupport {

CommandRun runCommand(const QStringList& args) {
    CommandRun r;
    QTextStream out(&r.out), err(&r.err);
    // A command line that yields no exit code is recorded as -1.
    r.code = shell::runCommandLine(args, out, err).value_or(-1);
    out.flush();
    err.flush();
    return r;
}

CommandRun runProgram(const QString& exe, const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(exe, args);
    CommandRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("did not finish");
        return r;
    }
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

}  // namespace testsupport
