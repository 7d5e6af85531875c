#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class MessageSink;
}
namespace store {
class Settings;
}

namespace grid {

// Opens a written workbook in a spreadsheet program. The option
// "MS EXCEL FIRST" chooses which program is tried first: "1" the office
// suite's spreadsheet (LibreOffice Calc), anything else WPS Spreadsheets
// ("et"); it is rewritten to the program that started. When neither is
// installed the desktop's default program for the file is used.
class SpreadsheetLauncher {
public:
    enum class Opened { None, Calc, Wps, Desktop };

    explicit SpreadsheetLauncher(store::Settings& settings);

    // Shows the could-not-start message when nothing opened the file.
    Opened openExcelApplication(const QString& file, platform::MessageSink& sink);

    // The system facilities, replaceable for tests.
    std::function<QString(const QString&)> findExecutable;
    std::function<bool(const QString&, const QStringList&)> startDetached;
    std::function<bool(const QString&)> openWithDesktop;

private:
    bool start(Opened which, const QString& file);
    store::Settings& settings_;
};

}  // namespace grid
