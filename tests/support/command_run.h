#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace testsupport {

struct CommandRun {
    int code = -1;  // -1 when it crashed or did not finish
    QString out, err;
};

// The command line run in this process, as main() runs it.
CommandRun runCommand(const QStringList& args);

// The real program as a shop script runs it (a minute at most).
CommandRun runProgram(const QString& exe, const QStringList& args,
                      const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());

}  // namespace testsupport
