/*
 * Opens a workbook file in an installed spreadsheet program, or in the desktop's default handler
 * when none starts. candidates() lists the executables of each program family in preference order.
 * start() launches the first one it finds. openExcelApplication() tries the two families in the
 * order the stored option gives and records which family worked. The three system calls go through
 * function members set in the constructor.
 */
#include "contacts/spreadsheet_launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/desktop.h"
#include "platform/message_sink.h"
#include "store/settings.h"

namespace grid {

namespace {

const QString kOption = QStringLiteral("MS EXCEL FIRST");

struct Candidate {
    const char* exe;
    QStringList args;
};

// Candidates are tried in list order; libreoffice and soffice get --calc to open the spreadsheet
// module.
std::vector<Candidate> candidates(SpreadsheetLauncher::Opened which) {
    if (which == SpreadsheetLauncher::Opened::Calc)
        return {{"localc", {}}, {"libreoffice", {QStringLiteral("--calc")}},
                {"soffice", {QStringLiteral("--calc")}}};
    return {{"et", {}}, {"wps-et", {}}};
}

}  // namespace

SpreadsheetLauncher::SpreadsheetLauncher(store::Settings& settings) : settings_(settings) {
    findExecutable = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    startDetached = [](const QString& program, const QStringList& args) {
        return QProcess::startDetached(program, args);
    };
    openWithDesktop = [](const QString& file) { return platform::openDocument(file); };
}

// A missing executable, or one that fails to start, moves on to the next candidate. The file is
// passed as an absolute path.
bool SpreadsheetLauncher::start(Opened which, const QString& file) {
    for (const Candidate& c : candidates(which)) {
        const QString exe = findExecutable(QString::fromLatin1(c.exe));
        if (exe.isEmpty()) continue;
        // A fixed argument list, no shell: the file name is one argument
        // whatever it contains.
        if (startDetached(exe, QStringList(c.args) << QFileInfo(file).absoluteFilePath())) return true;
    }
    return false;
}

SpreadsheetLauncher::Opened SpreadsheetLauncher::openExcelApplication(const QString& file,
                                                                      platform::MessageSink& sink) {
    // Only the exact text "1" puts Calc first; an unset option or any other value puts WPS first.
    const bool calcFirst = settings_.getConfigByname(kOption) == QLatin1String("1");
    const Opened order[2] = {calcFirst ? Opened::Calc : Opened::Wps,
                             calcFirst ? Opened::Wps : Opened::Calc};
    for (Opened which : order) {
        if (start(which, file)) {
            // Storing the family that started means the next call tries it first.
            settings_.setConfigByname(kOption, which == Opened::Calc ? QStringLiteral("1")
                                                                     : QStringLiteral("0"));
            return which;
        }
    }
    // The option is left unchanged when only the desktop handler opens the file.
    if (openWithDesktop(file)) return Opened::Desktop;
    sink.error(QStringLiteral("MSExcel 和 wps Excel 均不能正常启动。请确认系统安装了可用的Office "
                              "Excel软件(WPS或者MSOffice)！"));
    return Opened::None;
}

}  // namespace grid
