#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <utility>
#include <vector>

namespace platform {
class MessageSink;
}
namespace store {
class Database;
class Settings;
}  // namespace store

namespace shell {

// Option names of configtable that the main window reads and toggles.
namespace options {
inline const QString NeedLogin = QStringLiteral("进入系统需验证");
inline const QString PopPrinterSetup = QStringLiteral("打印前弹出打印机设置");
inline const QString UseDefaultDrawer = QStringLiteral("启用默认出票人");
inline const QString SystemBackground = QStringLiteral("启用系统背景");
inline const QString SeparateCompanyLists = QStringLiteral("单位下拉框区分收、发件人");
inline const QString DefaultPrinter = QStringLiteral("DefaultPrinter");
}  // namespace options

struct SysOptions {
    bool needLogin = false;
    bool popPrinterSetup = false;
    bool useDefaultDrawer = false;
    bool systemBackground = false;
    bool separateCompanyLists = false;  // read, no effect
};

// The main window's logic and state without a widget: options, cache
// reset, table counts, the texts it shows, the vendor pages, the registry.
// MainWindow owns one and hands it (through itself) to the windows it opens.
class MainWindowCore {
public:
    MainWindowCore(store::Database& db, store::Settings& settings, platform::MessageSink& sink);

    store::Database& database() const { return db_; }
    store::Settings& settings() const { return settings_; }
    platform::MessageSink& messages() const { return *sink_; }
    void setMessageSink(platform::MessageSink& sink) { sink_ = &sink; }

    // State shared by the windows.
    int currentCheckTypeId = 0;
    bool popPrinterSetup = false;
    bool printerReady = false;
    bool useDefaultDrawer = false;
    QString currentUserName;
    QString currentRoleName;
    int tickCount = 0;
    QDate today = QDate::currentDate();

    // Version text: major and minor joined by a point ("9.33"); the full
    // one has four parts ("9.33.0.0").
    static QString versionText();
    static QString fullVersionText();
    QString getRunPath() const;

    // Reads every system option; "1" or "yes" is on.
    const SysOptions& LoadSysParam();
    const SysOptions& sysOptions() const { return options_; }
    // A menu check item was clicked while it showed currentlyChecked:
    // writes "no" when it was checked and "yes" when not, then reads all
    // options again. A failed write is reported and changes nothing.
    bool toggleOption(const QString& name, bool currentlyChecked);

    // Texts of the window.
    static QString statusReadyText(int screenHeight);
    static QString clockText(const QDateTime& now);
    static QString archiveWarning(const QString& version);
    QString caption() const;
    // "青岚" unless Config.ini [Info] nm says otherwise.
    QString shortName() const;
    QString exitQuestion() const;
    bool runPathIsInArchive() const;

    // The vendor's site (Config.ini [Info] VendorSite); empty turns the
    // commands that open vendor pages off.
    QString vendorSite() const;
    QString getProductInfoUrlParam() const;
    // site + path + the product query string (joined with '&' when the
    // path already has a query).
    QUrl vendorPage(const QString& pathAndQuery) const;
    // Where BrowseURL goes: the address without "'" when it points at the
    // vendor's site, else the vendor's error-help page. Invalid when there
    // is no vendor site.
    QUrl browseTarget(const QString& address) const;

    // Writes RunPath, Version and FullPath to the registry when they
    // differ; "注册表读写错误！" when a write failed.
    void syncRegistry(const QString& exePath);

    // Cache reset: the statements in the order they run.
    static QStringList cacheResetStatements();
    struct CacheResetResult {
        bool ok = true;              // every statement ran
        QString error;
        bool templatesRead = false;  // the template pictures could be listed
        QStringList deletedPictures;
    };
    // Runs the statements ("清除软件缓存失败！" + error on the first that
    // fails, the rest skipped), then removes the pictures no template uses.
    CacheResetResult resetCaches(const QString& imageDir);
    // Picture files (names) that no template uses: not "SYS_" in any case,
    // not inside any template's ImgFile, never a kept default picture.
    static QStringList picturesToDelete(const QStringList& pictures, const QStringList& templateImgFiles);

    // Rows of a table of the main database; 0 and "计算表格总数失败:" +
    // table + "-" + error on failure. Only known table names are run.
    int CountTableAllRows(const QString& table);

    // The printer chosen for bills: the first installed printer whose name
    // equals name without case; an empty name takes the option
    // "DefaultPrinter". Returns the printer chosen, empty for none (and
    // nothing changes then).
    QString setDefaultPrinter(const QString& name, const QStringList& installedPrinters);
    QString defaultPrinterName() const { return defaultPrinter_; }

    // Desktop stand-ins.
    static QStringList calculatorCandidates();
    static QString findCalculator();  // first candidate on the PATH, or empty
    // Commands that lock the screen, tried in order (program, arguments).
    static std::vector<std::pair<QString, QStringList>> lockScreenCommands();

    // Message box with a caption; with askYesNo true when Yes was chosen.
    // An empty caption shows nothing and gives false.
    bool alert(const QString& text, const QString& caption, bool askYesNo);

private:
    store::Database& db_;
    store::Settings& settings_;
    platform::MessageSink* sink_;
    SysOptions options_;
    QString defaultPrinter_;
};

}  // namespace shell
