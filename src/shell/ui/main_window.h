#pragma once

#include <QMainWindow>
#include <QMap>
#include <QPlainTextEdit>
#include <QPointer>
#include <functional>
#include <vector>
#include <memory>

#include "contacts/lookups.h"
#include "shell/main_window_core.h"
#include "store/database.h"
#include "store/settings.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QTimer;
class QToolBar;

namespace platform {
class MessageSink;
class MessageBoxSink;
}  // namespace platform

namespace shell {

class BackgroundMdiArea;

// Wiring a later window into the main window
// ------------------------------------------
// Every command of the menu, the tool bar and the background pop-up menu
// exists from the start as a QAction with its objectName (menuAction()
// finds it); a command whose window is not built yet is disabled. To wire a
// window, add lines to MainWindow::wireWindows() in main_window_wiring.cpp:
//
//   enableCommand("mGoodMng", [this] { goodsWindow()->exec(); });
//       enables the action and runs the handler when it fires. Tool bar
//       buttons and pop-up items that act as that command follow it.
//   setBillWindowFactory("m_new_kdd", [](MainWindow& m) { return new ExpressSlipWindow(&m); });
//       a bill window: the command then opens it as the one MDI child,
//       refusing with "请先关闭打开的单据！" while another is open. The
//       factory of "m_new_Receipts" also opens the receipt window at start.
//
// Windows reach the shared services through the MainWindow they are given:
// database(), settings(), messages(), lookups(), core() (options,
// currentCheckTypeId, printer flags, CountTableAllRows, alert ...).
// Printers: setPrinterHooks() replaces the default printer list and set-up
// dialog (the printing subsystem owns them). Login on the first clock tick:
// setLoginHook(). Work at the end of the set-up (the default drawer):
// addStartupStep().
// The form Tfm_Main.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    using BillWindowFactory = std::function<QWidget*(MainWindow&)>;
    struct PrinterHooks {
        std::function<QStringList()> installedPrinters;  // names of the installed printers
        std::function<bool(MainWindow&)> setupDialog;      // true when confirmed
    };

    // Opens the data folder's database and runs the window's set-up.
    // sink: where messages go (nullptr: message boxes over this window).
    // openDb: that database already open (the start-up's connection), taken
    // over instead of opening a second one.
    explicit MainWindow(const QString& runPath, platform::MessageSink* sink = nullptr, QWidget* parent = nullptr,
                        store::Database* openDb = nullptr);
    ~MainWindow() override;

    // Services for the other windows.
    store::Database& database() { return db_; }
    store::Settings& settings() { return *settings_; }
    platform::MessageSink& messages() { return core_->messages(); }
    shell::MainWindowCore& core() { return *core_; }
    contacts::Lookups& lookups() { return *lookups_; }
    int currentCheckTypeId() const { return core_->currentCheckTypeId; }
    void setCurrentCheckTypeId(int id) { core_->currentCheckTypeId = id; }
    QString getRunPath() const { return core_->getRunPath(); }
    bool alert(const QString& text, const QString& caption, bool askYesNo = false) {
        return core_->alert(text, caption, askYesNo);
    }
    void BrowseURL(const QString& address);

    QAction* menuAction(const QString& objectName) const;
    QMdiArea* mdiArea() const;

    // Wiring (see the comment above).
    void enableCommand(const QString& objectName, std::function<void()> handler);
    void setBillWindowFactory(const QString& commandName, BillWindowFactory factory);
    void setPrinterHooks(PrinterHooks hooks) { printerHooks_ = std::move(hooks); }
    void setLoginHook(std::function<void(MainWindow&)> hook) { loginHook_ = std::move(hook); }
    // Asked before a system option of the menu changes (option name, the
    // new state); false leaves it as it was.
    using OptionGuard = std::function<bool(MainWindow&, const QString& option, bool turnOn)>;
    void setOptionGuard(OptionGuard guard) { optionGuard_ = std::move(guard); }
    // Runs at the end of the window's set-up (the default drawer is loaded
    // here when the option asks for it).
    void addStartupStep(std::function<void(MainWindow&)> step) { startupSteps_ << std::move(step); }
    // The login of the start: before any bill window is usable, when the
    // option asks for it. false when nobody with a role logged in (the
    // program then ends).
    bool startupLogin();
    // Who works now: the status bar shows it.
    void setCurrentUser(const QString& name, const QString& role);
    // Asks each bill window to close; false when one stays open.
    bool closeBillWindows();
    // The file dialogs of the main window's own commands (backup, restore):
    // caption, proposed file or folder, filter, save or open → the file
    // chosen, empty when cancelled. Qt's dialogs unless a chooser is set.
    using FileChooser = std::function<QString(const QString& caption, const QString& proposed,
                                              const QString& filter, bool save)>;
    void setFileChooser(FileChooser chooser) { fileChooser_ = std::move(chooser); }
    QString chooseFile(const QString& caption, const QString& proposed, const QString& filter, bool save);
    // Ends this run and starts the program again on the same data folder
    // (restart, restore); a hook replaces it where no new process may start.
    void setRestartHook(std::function<void()> hook) { restartHook_ = std::move(hook); }
    void restartProgram();
    // Opens a bill window through its factory; false when refused or none.
    bool openBillWindow(const QString& commandName);
    bool hasBillWindowFactory(const QString& commandName) const { return billFactories_.contains(commandName); }
    // What the first frame does not show, done once it is on the screen:
    // the background picture and the tool bar's icons (placeholders of
    // their size until then).
    void finishStartup();

    // State the start-up sequence and tests look at.
    bool loadFailed() const { return !loadError_.isEmpty(); }
    QString loadError() const { return loadError_; }
    bool terminateRequested() const { return terminateRequested_; }
    QString statusPanelText(int index) const;
    // What just happened (a print sent, a backup made), in the first status
    // panel until the next such news.
    void setStatusText(const QString& text);
    bool backgroundShown() const;
    // Made on first use (the first-use command); null before.
    QPlainTextEdit* firstUseMemo() const { return memo_.data(); }
    QToolBar* mainToolBar() const { return toolBar_; }
    QStringList installedPrinters() const;

    // Command handlers (public so tests and wiring can call them).
    void mResetTempsClick();
    void ExitSystemClick();
    void mRestartMeClick();
    void PrinterConfigClick();
    void btFirstUserClick();
    void nHiddenOrShowBarClick();
    void InitBackGround();
    void TimerSystemTimer();

signals:
    // Before the exit question of the tool bar's exit button: windows that
    // must close first (the batch print list) connect here.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void buildToolBar();
    void buildPopupMenu();
    void buildStatusBar();
    void buildMemo();
    void FormCreate();
    void wireWindows();
    void applySysOptions();
    void toggleOptionItem(QAction* item, const QString& option);
    void mSystemBackImageClick();
    QAction* addCommand(QMenu* menu, const char* name, const QString& caption, bool enabled = false);
    QMenu* addSubMenu(QMenu* parent, const char* name, const QString& caption);
    QAction* forwarder(QObject* owner, const char* name, const QString& caption, const QString& target);
    void openVendorPage(const QString& path);
    void startCalculator();
    void lockScreen();
    void showAbout();
    void quitApplication();

    store::Database db_;
    std::unique_ptr<store::Settings> settings_;
    std::unique_ptr<platform::MessageBoxSink> ownSink_;
    std::unique_ptr<shell::MainWindowCore> core_;
    std::unique_ptr<contacts::Lookups> lookups_;
    QString loadError_;
    bool terminateRequested_ = false;

    BackgroundMdiArea* mdi_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    QMenu* popup_ = nullptr;
    QPointer<QPlainTextEdit> memo_;
    // Tool bar buttons and actions whose icons finishStartup() sets.
    std::vector<std::pair<QPointer<QObject>, int>> deferredIcons_;
    QTimer* clock_ = nullptr;
    QList<QLabel*> panels_;
    QMap<QString, BillWindowFactory> billFactories_;
    PrinterHooks printerHooks_;
    std::function<void(MainWindow&)> loginHook_;
    OptionGuard optionGuard_;
    bool loginDone_ = false;
    QList<std::function<void(MainWindow&)>> startupSteps_;
    FileChooser fileChooser_;
    std::function<void()> restartHook_;
};

}  // namespace shell
