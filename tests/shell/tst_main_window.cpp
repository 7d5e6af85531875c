/*
 * Exercises the shell's main window on Qt's offscreen platform. Each slot gets its own data folder
 * fixture and a window built over it. It checks the window's commands, the options it stores
 * through its settings, its status panels, the one-bill-window rule, cache reset, backup and
 * restore, and start-up failures. Every message the window would show lands in a
 * RecordingMessageSink, whose answers list scripts the replies to its questions in order. window()
 * builds the window lazily and finishes its start-up, so resetting w_ and calling window() again
 * gives a fresh start over the same folder. Only the commands table uses one shared window, kept
 * until cleanupTestCase.
 */
#include <QAction>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolBar>

#include "platform/desktop.h"
#include "platform/ini_file.h"
#include "platform/message_sink.h"
#include "platform/ui/form_face.h"
#include "shell/bootstrap.h"
#include "shell/main_window_core.h"
#include "shell/users.h"
#include "bills/receipts/ui/receipt_window.h"
#include "bills/ui/bill_environment.h"
#include "printing/print_job.h"
#include "shell/ui/desktop_look.h"
#include "shell/ui/main_window.h"
#include "store/backup.h"
#include "store/database.h"
#include "support/data_folder_fixture.h"

using shell::MainWindow;
using Kind = platform::RecordingMessageSink::Kind;

namespace {

// Reads a named option through the window's settings; the toggle tests expect "yes" or "no" here.
QString option(MainWindow& w, const QString& name) { return w.settings().getConfigByname(name); }

// SHA-1 of the whole file, or an empty array when it cannot be opened; comparing it before and
// after proves a failed start leaves the file's bytes unchanged.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
}

}  // namespace

// The main window on the offscreen platform: its commands, options,
// status panels, bill window rule, cache reset and start-up failures.
class TestMainWindow : public QObject {
    Q_OBJECT

    QTemporaryDir config_;
    // Created in init and deleted in cleanup; stays null for the commands rows, which use
    // sharedFx_ instead.
    testsupport::DataFolderFixture* fx_ = nullptr;
    // Shared by every window in this test, including shared_; init empties both its messages and
    // its scripted answers.
    platform::RecordingMessageSink sink_;
    // Reset in cleanup before the fixture is deleted, so the window is gone before its data
    // folder.
    std::unique_ptr<MainWindow> w_;
    // One untouched window for the table of commands.
    std::unique_ptr<testsupport::DataFolderFixture> sharedFx_;
    // Built by the first commands row and never triggered, so every row sees the state a new
    // window starts in, without finishStartup.
    std::unique_ptr<MainWindow> shared_;

    // Builds the per-test window on first use only; a test that resets w_ and calls this again
    // gets a second window over the same folder, which is how the restart cases read back what the
    // first window wrote.
    MainWindow& window() {
        if (!w_) {
            w_ = std::make_unique<MainWindow>(fx_->path(), &sink_);
            w_->finishStartup();  // as the start-up does after the first frame
        }
        return *w_;
    }

private slots:
    void initTestCase() {
        // The registry values go to a private settings folder.
        qputenv("XDG_CONFIG_HOME", config_.path().toLocal8Bit());
    }
    // Same order as cleanup: the shared window goes before its folder.
    void cleanupTestCase() {
        shared_.reset();
        sharedFx_.reset();
    }
    // Runs before every row of every test, so message counts start at zero and no answers are left
    // from an earlier test.
    void init() {
        sink_.clear();
        sink_.answers.clear();
        // currentTestFunction gives the function name without the row tag, so every commands row
        // skips making a fixture here.
        if (QByteArray(QTest::currentTestFunction()) == "commands") return;
        fx_ = new testsupport::DataFolderFixture;
        // A fixture that failed to build stops the test before any window touches it.
        QVERIFY2(fx_->ok(), qPrintable(fx_->error()));
    }
    void cleanup() {
        w_.reset();
        delete fx_;
        fx_ = nullptr;
    }

    // One row per command: its object name, its exact text including the & mnemonic, whether it
    // must be enabled, and whether it is visible.
    void commands_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        // For -1 rows the enabled state is not compared, because it depends on later wiring (see
        // laterWindowsWireIn and the bill window factories).
        QTest::addColumn<int>("enabled");  // 1 on, 0 off, -1 up to the window that wires it
        QTest::addColumn<bool>("visible");
        // Captions are decoded as UTF-8 because they hold Chinese text; visible defaults to true,
        // so only the hidden commands pass false.
        auto row = [](const char* name, const char* caption, int enabled, bool visible = true) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << enabled << visible;
        };
        row("nNewCheck", "新票据填开(&F)", 1);
        row("nBankCheck", "填开新票据", 1);
        row("m_new_Receipts", "普通发票收据", -1);
        row("m_new_IVIntel", "国际货运发票", 1);
        row("m_new_CKSP", "出口商品发票", 1);
        row("m_new_zp", "支票", 0);
        row("m_new_jzd", "进账单", 0);
        row("m_new_dhd", "电汇单", 0);
        row("m_new_JKD", "现金缴款单", 0);
        row("m_new_cdhp", "承兑汇票", 0);
        row("m_new_JWH", "境外汇款申请", 0);
        row("m_new_Def", "定制单", 0);
        row("m_new_kdd", "填写快递单", -1);
        row("N43", "其他定制票据", 1);
        row("m_CloseALL", "关闭所有填开单据", 1);
        row("S1", "历史开票管理(&S)", 1);
        row("mReceiptSearch", "收据及发票管理", -1);
        row("mIVIntelSearch", "国际货运发票管理", 1);
        row("mIVCKSPSearch", "出口商品发票管理", 1);
        row("mKDDSearch", "快递单管理", -1);
        row("mZPSearch", "支票管理", 0, false);
        row("N12", "系统管理(&M)", 1);
        row("PersonalInfoManage", "单位及客户资料管理(&K) ", -1);
        row("mGoodMng", "商品管理", -1);
        row("nImpExp", "票据模板导入", -1);
        row("nTempManage", "票据模板管理（默认、显示、隐藏）", -1);
        row("nDesign", "设计模式（票据模板界面及打印效果调整）", -1);
        row("BaseSet", "字典管理设置(&N) 用途、始发站等", -1);
        row("N21", "币种设置", -1);
        row("MenuSsSet", "省市代码设置(&O)", -1);
        row("N23", "用户管理", -1);
        row("mSwitchUser", "操作员切换", -1);
        row("mBackupDB", "备份数据库…", 1);
        row("mRestoreDB", "从备份恢复…", 1);
        row("mItem_config", "系统选项(&Y)", 1);
        row("mPopPrint", "打印前弹出打印机配置窗口", 1);
        row("mNeedLogin", "进入系统需要密码验证", 1);
        row("mSystemBackImage", "启用系统背景图", 1);
        row("mUseDefaultCPR", "启用默认出票人", 1);
        row("C1", "打印设置(&P)", 1);
        row("mTemplateProperty", "打印整体偏移调整(&M)", -1);
        row("mLockPrinter", "锁定/匹配票据打印机", -1);
        row("PrinterConfig", "打印机设置 (&C)", 1);
        row("N8", "添加打印机纸张规格", 0);  // no vendor site configured
        row("N16", "工具(&T)", 1);
        // Off for the same reason as N8; vendorCommandsFollowTheSetting shows that updates, N7,
        // SystemHelp and N15 turn on together with N8 once a site is set.
        row("updates", "  在线升级", 0);
        row("mResetTemps", "  清除软件缓存文件", 1);
        row("N1", "  修复压缩数据库", 1);
        row("mLockDeskTop", "  锁定电脑屏幕", 1);
        row("N10", "  显示\\隐藏在线中心", 0);
        row("N7", "  邮政编码查询", 0);
        row("CallCounter", "  计算器 (&U)", 1);
        row("nHiddenOrShowBar", "显示/隐藏工具栏(&L)", 1);
        row("H1", "帮 助(&H)", 1);
        // One of the two rows that must be hidden; the other is mZPSearch.
        row("N9281", "  升级到9.28", -1, false);
        row("AboutSystem", "  关于 (&A)", 1);
        row("SystemHelp", "  帮助 (&H)", 0);
        row("mRestartMe", "  重启软件", 1);
        row("ExitSystem", "  退出 (&Q)", 1);
        // Tool bar and background pop-up menu.
        row("ToolButton9", "字典管理", -1, false);
        row("tbSelfComp", "我方单位", -1);
        row("tbCustomerComp", "往来单位(&K)", -1);
        row("ToolButton2", "商品管理", -1);
        row("ToolButton15", "新模板导入", -1);
        row("ToolButton5", "打印机(&C)", 1);
        // The first-use guide command; firstUseMemo triggers it.
        row("btFirstUser", "第一次用", 1);
        row("ToolButton6", "  退出 (&Q)", 1);
        row("nIVReceipt", "普通发票收据", -1);
        row("nKDD", "快递单", -1);
        row("nIVIntel", "国际货运发票", 1);
        row("nCKSP", "出口商品发票", 1);
        row("n_freash", "刷新", 1);
        row("N15", "帮助", 0);
    }
    // Looks each command up by object name on the shared window; a null action fails with the name
    // as its message.
    void commands() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(int, enabled);
        QFETCH(bool, visible);
        if (!shared_) {
            sharedFx_ = std::make_unique<testsupport::DataFolderFixture>();
            shared_ = std::make_unique<MainWindow>(sharedFx_->path(), &sink_);
        }
        QAction* a = shared_->menuAction(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), caption);
        // Rows with -1 skip only the enabled check; visibility is compared for every row.
        if (enabled >= 0) QCOMPARE(a->isEnabled(), enabled == 1);
        QCOMPARE(a->isVisible(), visible);
    }

    // The site is written to Config.ini before window() builds the window, so it is read at
    // construction; the five commands the table expects disabled are then all enabled.
    void vendorCommandsFollowTheSetting() {
        platform::IniFile ini(fx_->path() + QStringLiteral("Config.ini"));
        ini.writeString(QStringLiteral("Info"), QStringLiteral("VendorSite"), QStringLiteral("https://bills.example.com"));
        for (const char* name : {"N8", "updates", "N7", "SystemHelp", "N15"})
            QVERIFY2(window().menuAction(QString::fromLatin1(name))->isEnabled(), name);
        // The title keeps its usual prefix and also carries the configured site's host.
        QVERIFY(window().windowTitle().startsWith(QStringLiteral("青岚票据打印V")));
        QVERIFY(window().windowTitle().contains(QStringLiteral("bills.example.com")));
    }

    // The option key read back differs from the menu caption (for example, the menu's pop-up
    // printer text is not the stored key), so both are given per row.
    void optionTogglesWriteYesAndNo_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("option");
        QTest::newRow("mPopPrint") << QStringLiteral("mPopPrint") << QStringLiteral("打印前弹出打印机设置");
        QTest::newRow("mNeedLogin") << QStringLiteral("mNeedLogin") << QStringLiteral("进入系统需验证");
        QTest::newRow("mUseDefaultCPR") << QStringLiteral("mUseDefaultCPR") << QStringLiteral("启用默认出票人");
    }
    // Each trigger flips the stored option between "yes" and "no" and moves the check mark with
    // it, without showing any message.
    void optionTogglesWriteYesAndNo() {
        QFETCH(QString, item);
        QFETCH(QString, option);
        MainWindow& w = window();
        QAction* a = w.menuAction(item);
        QVERIFY(!a->isChecked());
        // The login switch needs an administrator with a password (its rules: tst_users).
        if (item == QLatin1String("mNeedLogin")) {
            // Without an administrator who has a password and is logged in, the login switch would
            // not turn on; see tst_users for its rules.
            QVERIFY(shell::UserStore(w.database()).setUpAdministrator(QStringLiteral("an"), QStringLiteral("pw"), QStringLiteral("pw")));
            w.setCurrentUser(QStringLiteral("an"), shell::AdministratorRole);
        }
        a->trigger();
        QCOMPARE(::option(w, option), QStringLiteral("yes"));
        QVERIFY(a->isChecked());
        a->trigger();
        QCOMPARE(::option(w, option), QStringLiteral("no"));
        QVERIFY(!a->isChecked());
        QCOMPARE(sink_.messages.size(), std::size_t(0));
        // A third trigger turns the option on again, and the core's cached flag must follow, not
        // just the stored value.
        if (item == QLatin1String("mPopPrint")) {
            a->trigger();
            QVERIFY(w.core().popPrinterSetup);
        }
    }

    // The background option starts checked. Turning it off stores "no" and warns that a restart is
    // needed. Turning it back on stores "yes" and shows the picture again without a second
    // message, so the count stays 1.
    void backgroundOption() {
        MainWindow& w = window();
        QAction* a = w.menuAction(QStringLiteral("mSystemBackImage"));
        QVERIFY(a->isChecked());  // shipped on
        QVERIFY(w.backgroundShown());
        a->trigger();
        QCOMPARE(option(w, QStringLiteral("启用系统背景")), QStringLiteral("no"));
        QVERIFY(!a->isChecked());
        QCOMPARE(sink_.last(), QStringLiteral("需要重启软件才生效哦！"));
        a->trigger();
        QCOMPARE(option(w, QStringLiteral("启用系统背景")), QStringLiteral("yes"));
        QVERIFY(a->isChecked());
        QVERIFY(w.backgroundShown());
        QCOMPARE(sink_.messages.size(), size_t(1));
        // Off at start: no picture.
        w_.reset();
        QFile::remove(fx_->path() + QStringLiteral("Image/sys_bg.jpg"));
        QVERIFY(!window().backgroundShown());  // a missing picture is no error
        QVERIFY(sink_.messages.size() == 1);
    }

    // The first frame shows the window without what it does not need: the
    // background picture and the tool bar icons follow, the first-use guide
    // is made when asked for; nothing moves when they come.
    void startupDefersWhatTheFirstFrameDoesNotShow() {
        // Built on the stack without finishStartup, so the deferred parts can be seen missing
        // before they arrive.
        MainWindow w(fx_->path(), &sink_);
        QVERIFY(!w.backgroundShown());
        QVERIFY(!w.firstUseMemo());
        auto* exitButton = w.findChild<QToolButton*>(QStringLiteral("ToolButton6"));
        QVERIFY(exitButton);
        // The size hint is taken while the icon is still the placeholder, so the later comparison
        // proves loading the real icon does not resize the button.
        const QSize before = exitButton->sizeHint();
        const QImage blank = exitButton->icon().pixmap(16, 16).toImage();
        QVERIFY(blank.pixel(8, 8) == 0);  // transparent placeholder
        w.finishStartup();
        QVERIFY(w.backgroundShown());
        QCOMPARE(exitButton->sizeHint(), before);
        const QImage icon = exitButton->icon().pixmap(16, 16).toImage();
        // The loaded icon counts as drawn once any of its 16×16 pixels has non-zero alpha; the
        // loops stop at the first such pixel.
        bool drawn = false;
        for (int y = 0; y < 16 && !drawn; ++y)
            for (int x = 0; x < 16 && !drawn; ++x) drawn = qAlpha(icon.pixel(x, y)) > 0;
        QVERIFY(drawn);
    }

    // Panel 0 depends on the screen height: 750 and above reads ready, 749 and below says the
    // resolution is too low (the boundary rows are in tst_shell_core). Panel 2 holds only its
    // label until the clock timer first runs.
    void statusPanelsAndRegistry() {
        MainWindow& w = window();
        const int height = w.screen()->size().height();
        QCOMPARE(w.statusPanelText(0), height < 750 ? QStringLiteral("显示器分辨率太低") : QStringLiteral("系统已就绪"));
        QCOMPARE(w.statusPanelText(1), QStringLiteral("建议分辨率:1024x768以上"));
        QCOMPARE(w.statusPanelText(2), QStringLiteral("当前时间:"));
        QCOMPARE(w.statusPanelText(4), QCoreApplication::applicationFilePath());
        // The timer slot is called directly instead of waiting a second. It rewrites panel 2 with
        // the clock text and counts one tick.
        w.TimerSystemTimer();
        QVERIFY(w.statusPanelText(2).startsWith(QStringLiteral(" 当前时间：")));
        QCOMPARE(w.core().tickCount, 1);
        // Start-up stores the data folder, the version and the program path as registry values;
        // initTestCase points these at a private settings folder.
        QCOMPARE(platform::readRegistryValue(QStringLiteral("RunPath")), fx_->path());
        QCOMPARE(platform::readRegistryValue(QStringLiteral("Version")), QStringLiteral(BILLPRINT_VERSION));
        QCOMPARE(platform::readRegistryValue(QStringLiteral("FullPath")), QCoreApplication::applicationFilePath());
        QVERIFY(sink_.messages.empty());
        // Where a print went is said in the first panel.
        auto* bills = w.findChild<bills::ui::BillEnvironment*>();
        QVERIFY(bills);
        bills->print().report(QStringLiteral("已发送到 LQ-630K，1 张"));
        QCOMPARE(w.statusPanelText(0), QStringLiteral("已发送到 LQ-630K，1 张"));
    }

    // The factory stands in for real bill windows and counts how many it makes. Only one bill
    // window may be open at a time: the second request is refused with a hint, and the factory is
    // not called again.
    void oneBillWindowAtATimeAndCacheReset() {
        MainWindow& w = window();
        int made = 0;
        auto factory = [&made](MainWindow&) {
            auto* bill = new QWidget;
            // Each window made gets a numbered name (bill1, bill2, …); made is captured by
            // reference, so the test sees the count.
            bill->setObjectName(QStringLiteral("bill%1").arg(++made));
            return bill;
        };
        w.setBillWindowFactory(QStringLiteral("m_new_Receipts"), factory);
        w.setBillWindowFactory(QStringLiteral("m_new_kdd"), factory);
        // With a factory set for m_new_kdd, the pop-up menu's nKDD is enabled; the table leaves it
        // to -1.
        QVERIFY(w.menuAction(QStringLiteral("nKDD"))->isEnabled());
        // The pop-up twin of m_new_Receipts opens the first bill through its factory.
        w.menuAction(QStringLiteral("nIVReceipt"))->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        w.menuAction(QStringLiteral("m_new_kdd"))->trigger();
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(made, 1);
        QCOMPARE(sink_.last(), QStringLiteral("请先关闭打开的单据！"));
        QCOMPARE(sink_.messages.back().caption, QStringLiteral("提示"));

        // The first reset finds a bill window open. It asks the user to close and reopen, and the
        // bill windows are closed later, hence QTRY. With none open, the second reset reports
        // success.
        w.menuAction(QStringLiteral("mResetTemps"))->trigger();
        QCOMPARE(sink_.last(), QStringLiteral("缓存清除需要关闭开单界面重新打开！"));
        QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
        w.menuAction(QStringLiteral("mResetTemps"))->trigger();
        QCOMPARE(sink_.last(), QStringLiteral("缓存清除成功！"));
        // openBillWindow returns true when a window opened; m_CloseALL closes it, again
        // asynchronously.
        QVERIFY(w.openBillWindow(QStringLiteral("m_new_kdd")));
        w.menuAction(QStringLiteral("m_CloseALL"))->trigger();
        QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
    }

    // With NameDict dropped the reset fails. Exactly one message is recorded, and it is the
    // failure text, so no success message follows it.
    void cacheResetFailureIsNotReportedAsSuccess() {
        MainWindow& w = window();
        QSqlQuery q(w.database().db());
        QVERIFY(q.exec(QStringLiteral("DROP TABLE NameDict")));
        w.mResetTempsClick();
        QCOMPARE(sink_.messages.size(), size_t(1));
        QVERIFY2(sink_.last().startsWith(QStringLiteral("清除软件缓存失败！")), qPrintable(sink_.last()));
    }

    void exitAsksFirst() {
        MainWindow& w = window();
        // Two scripted "no" answers, one for each exit question below.
        sink_.answers = {false, false};
        w.menuAction(QStringLiteral("ExitSystem"))->trigger();
        QCOMPARE(sink_.messages.back().kind, Kind::Ask);
        QCOMPARE(sink_.last(), QStringLiteral("真的要退出【青岚票据打印】系统吗？"));
        QCOMPARE(sink_.messages.back().caption, QStringLiteral("确认"));
        QVERIFY(!w.terminateRequested());
        // The spy is attached only after the first question, so it counts just the tool bar
        // button's emission.
        QSignalSpy before(&w, &MainWindow::exitRequested);
        // The tool bar's exit button emits exitRequested once and asks again, giving the second
        // recorded message. That question is answered no, so nothing ends.
        w.menuAction(QStringLiteral("ToolButton6"))->trigger();
        QCOMPARE(before.count(), 1);
        QCOMPARE(sink_.messages.size(), size_t(2));
        QVERIFY(!w.terminateRequested());
        sink_.answers = {false};
        // Restart asks under its own caption; declined, it requests no termination.
        w.menuAction(QStringLiteral("mRestartMe"))->trigger();
        QCOMPARE(sink_.last(), QStringLiteral("确定要重开软件吗?"));
        QCOMPARE(sink_.messages.back().caption, QStringLiteral("重启软件"));
        QVERIFY(!w.terminateRequested());
    }

    // A receipt whose save fails on closing stays open, and so does the program.
    void quittingStopsAtABillWindowThatStaysOpen() {
        MainWindow& w = window();
        // Shown so that isVisible can prove the window stayed open after the refused quit.
        w.show();
        QVERIFY(w.openBillWindow(QStringLiteral("m_new_Receipts")));
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        auto* receipt = qobject_cast<bills::receipts::ui::ReceiptWindow*>(w.mdiArea()->subWindowList()[0]->widget());
        QVERIFY(receipt);
        // A number entered in advance, filled in, and voided meanwhile elsewhere.
        QSqlQuery q(w.database().db());
        // Row 1 is stored as unused, loaded into the receipt, and given an amount. It is then
        // marked void directly in the table, behind the open receipt's back.
        QVERIFY(q.exec(QStringLiteral("INSERT INTO DataCheckReceipt(\"流水号\", \"票据状态\") VALUES(1, '未用')")));
        receipt->BrowseOldCheck(receipt->currentTemplateName(), QStringLiteral("1"));
        receipt->setJEXX(QStringLiteral("50"));
        QVERIFY(q.exec(QStringLiteral("UPDATE DataCheckReceipt SET \"票据状态\" = '作废' WHERE \"流水号\" = 1")));
        sink_.clear();
        sink_.answers = {true, true};  // quit, save the receipt
        w.menuAction(QStringLiteral("ExitSystem"))->trigger();
        // The save on closing is refused with the voided message, so quitting stops. The window
        // stays visible, the receipt stays open, and its amount, shown formatted as 50.00, is
        // kept.
        QVERIFY(sink_.texts().contains(QStringLiteral("票据已经作废,保存失败！")));
        QVERIFY(!w.terminateRequested());
        QVERIFY(w.isVisible());
        QCOMPARE(w.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(receipt->itemText(QStringLiteral("zdHJJEXX")), QStringLiteral("50.00"));
        // Not saving it lets the program end.
        sink_.answers = {true, false};
        // Yes to quit and no to saving: termination is requested, and the bill window closes
        // asynchronously.
        w.menuAction(QStringLiteral("ExitSystem"))->trigger();
        QVERIFY(w.terminateRequested());
        QTRY_VERIFY(w.mdiArea()->subWindowList().isEmpty());
    }

    // "备份数据库…" writes the copy where the clerk chose; "从备份恢复…"
    // refuses a file that is no database, and otherwise puts the backup in
    // place of the database, keeps the one it replaces and starts the
    // program again on it.
    void backupAndRestoreFromTheMenu() {
        MainWindow& w = window();
        QString chosen;
        QStringList asked;
        // Stands in for the file dialog. It records the caption, whether it saves or opens, and
        // the proposed path, then returns chosen; an empty string means the dialog was cancelled.
        w.setFileChooser([&](const QString& caption, const QString& proposed, const QString&, bool save) {
            asked << caption + (save ? QStringLiteral(" 保存 ") : QStringLiteral(" 打开 ")) + proposed;
            return chosen;
        });
        int restarts = 0;
        // Counts restart requests instead of restarting the program.
        w.setRestartHook([&restarts] { ++restarts; });
        // Opens a separate Database on the given file and counts the marker contact. It gives -1
        // when the file cannot be opened or the query yields no row.
        auto contacts = [](const QString& dbFile) {
            store::Database d;
            if (!d.open(dbFile)) return -1;
            QSqlQuery q(d.db());
            q.exec(QStringLiteral("SELECT COUNT(*) FROM CKPersonalInfoTable WHERE \"全称\" = '恢复后不见'"));
            return q.next() ? q.value(0).toInt() : -1;
        };

        // A cancelled dialog does nothing.
        w.menuAction(QStringLiteral("mBackupDB"))->trigger();
        QCOMPARE(asked.size(), 1);
        // The proposed backup name starts with Data/backup/EPData- under the data folder; the rest
        // of the name is not checked.
        QVERIFY2(asked[0].startsWith(QStringLiteral("备份数据库 保存 ") + fx_->path() + QStringLiteral("Data/backup/EPData-")),
                 qPrintable(asked[0]));
        QVERIFY(sink_.messages.empty());

        chosen = fx_->path() + QStringLiteral("我的备份.ini");
        w.menuAction(QStringLiteral("mBackupDB"))->trigger();
        QCOMPARE(sink_.last(), QStringLiteral("数据库已备份到：\n") + QDir::toNativeSeparators(chosen));
        // The backup is made before the marker contact is inserted into the live database.
        // Restoring it must therefore drop the marker, while the copy kept before restoring still
        // holds it.
        QVERIFY(store::isBillprintDatabase(chosen));
        QSqlQuery q(w.database().db());
        QVERIFY(q.exec(QStringLiteral("INSERT INTO CKPersonalInfoTable (\"全称\") VALUES ('恢复后不见')")));

        // Not a database: refused, nothing closed.
        const QString junk = fx_->path() + QStringLiteral("junk.ini");
        {
            QFile f(junk);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // INI text, so the file exists and is readable but is no database.
            f.write("[Section]\nkey=value\n");
        }
        chosen = junk;
        sink_.clear();
        w.menuAction(QStringLiteral("mRestoreDB"))->trigger();
        // Refused before anything is closed: the database stays open and no restart is requested.
        QVERIFY2(sink_.last().startsWith(QStringLiteral("不能从这个文件恢复：")), qPrintable(sink_.last()));
        QVERIFY(w.database().isOpen());
        QCOMPARE(restarts, 0);

        // Said no: nothing changes.
        chosen = fx_->path() + QStringLiteral("我的备份.ini");
        sink_.clear();
        // The confirmation question is answered no.
        sink_.answers = {false};
        w.menuAction(QStringLiteral("mRestoreDB"))->trigger();
        QVERIFY(sink_.messages.back().text.startsWith(QStringLiteral("从备份恢复会用下面的备份替换现在的全部数据")));
        QVERIFY(w.database().isOpen());
        QCOMPARE(restarts, 0);

        sink_.clear();
        sink_.answers = {true};
        // On yes, the backup replaces Data/EPData.ini and the database is closed. Restart is
        // requested exactly once.
        w.menuAction(QStringLiteral("mRestoreDB"))->trigger();
        QCOMPARE(restarts, 1);
        QVERIFY(!w.database().isOpen());
        QVERIFY2(sink_.last().startsWith(QStringLiteral("已从备份恢复：")), qPrintable(sink_.last()));
        QVERIFY(sink_.last().endsWith(QStringLiteral("程序现在重新打开。")));
        // The live file now has 0 markers, the backup's content; exactly one
        // EPData-before-restore-* copy exists, with the marker, and the message names it.
        QCOMPARE(contacts(fx_->path() + QStringLiteral("Data/EPData.ini")), 0);
        const QStringList kept =
            QDir(fx_->path() + QStringLiteral("Data/backup")).entryList({QStringLiteral("EPData-before-restore-*")});
        QCOMPARE(kept.size(), 1);
        QCOMPARE(contacts(fx_->path() + QStringLiteral("Data/backup/") + kept[0]), 1);
        QVERIFY(sink_.last().contains(kept[0]));
    }

    void toolBarFollowsConfig() {
        {
            // No FM_MAIN/TOOLBARMAIN key yet, so the bar is shown; hiding it stores "0" under that
            // key.
            QVERIFY(!window().mainToolBar()->isHidden());  // no key: shown
            window().nHiddenOrShowBarClick();
            QVERIFY(window().mainToolBar()->isHidden());
        }
        platform::IniFile ini(fx_->path() + QStringLiteral("Config.ini"));
        QCOMPARE(ini.readString(QStringLiteral("FM_MAIN"), QStringLiteral("TOOLBARMAIN")), QStringLiteral("0"));
        w_.reset();
        // A new window over the same folder reads the "0" back and starts with the bar hidden.
        QVERIFY(window().mainToolBar()->isHidden());
    }

    void printerSetupWithoutPrinters() {
        MainWindow& w = window();
        // The first hook returns the printer list; the second is called with the window, and its
        // bool is the outcome. An empty list gives the driver warning, no ready printer and no
        // default name.
        w.setPrinterHooks({[] { return QStringList{}; }, nullptr});
        w.menuAction(QStringLiteral("ToolButton5"))->trigger();
        QCOMPARE(sink_.last(),
                 QStringLiteral("没有检测到任何打印机驱动，无法设置,如果是新添加的打印机，请重新打开软件！"));
        QVERIFY(!w.core().printerReady);
        QCOMPARE(w.core().defaultPrinterName(), QString());
        bool asked = false;
        // With one printer and a second hook that returns true, setup runs that hook and the
        // printer becomes ready.
        w.setPrinterHooks({[] { return QStringList{QStringLiteral("P1")}; }, [&asked](MainWindow&) {
                               asked = true;
                               return true;
                           }});
        w.PrinterConfigClick();
        QVERIFY(asked);
        QVERIFY(w.core().printerReady);
    }

    void firstUseMemo() {
        MainWindow& w = window();
        w.resize(900, 700);
        // Shown and exposed so that the memo's visibility reflects a mapped window.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The memo is made only now, on first use; before this firstUseMemo() returns null.
        w.menuAction(QStringLiteral("btFirstUser"))->trigger();
        QPlainTextEdit* memo = w.firstUseMemo();
        QVERIFY(memo->isVisible());
        QVERIFY(memo->toPlainText().endsWith(QStringLiteral("【双击我关闭本提示】")));
        // The guide goes the way a clerk works: bind the printer, print the
        // calibration sheet, measure, enter, print a bill.
        const QString guide = memo->toPlainText();
        int at = 0;
        // Each step is searched for from where the previous one was found, so the steps must
        // appear in this order.
        for (const char* step : {"锁定/匹配票据打印机", "打印校准页", "量偏差", "还需右移", "按测量误差调整", "单张打印"}) {
            const int next = guide.indexOf(QString::fromUtf8(step), at);
            QVERIFY2(next >= 0, step);
            at = next;
        }
        // The memo hides the background picture. A double-click closes the memo and brings the
        // picture back.
        QVERIFY(!w.backgroundShown());
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
        QVERIFY(!memo->isVisible());
        QVERIFY(w.backgroundShown());
        w.btFirstUserClick();
        QVERIFY(memo->isVisible());
        // The memo closes on resize after the event has been processed, hence QTRY.
        w.resize(950, 720);  // a resize closes the memo
        QTRY_VERIFY(!memo->isVisible());
    }

    void laterWindowsWireIn() {
        MainWindow& w = window();
        // An unknown name gives a null action, not an empty one.
        QVERIFY(!w.menuAction(QStringLiteral("NoSuchCommand")));
        int opened = 0;
        // enableCommand attaches the callback to mGoodMng, and its tool bar twin ToolButton2
        // becomes enabled too.
        w.enableCommand(QStringLiteral("mGoodMng"), [&opened] { ++opened; });
        QAction* button = w.menuAction(QStringLiteral("ToolButton2"));
        QVERIFY(button->isEnabled());
        // The command also opens the goods catalogue, modally: close it.
        QString modal;
        // Queued before the trigger, the zero timer fires inside the modal dialog's own event
        // loop. It records the dialog's object name and closes it, so trigger() returns.
        QTimer::singleShot(0, [&modal] {
            if (QWidget* m = QApplication::activeModalWidget()) {
                modal = m->objectName();
                m->close();
            }
        });
        button->trigger();
        // The callback ran once, and the modal opened was the goods catalogue.
        QCOMPARE(opened, 1);
        QCOMPARE(modal, QStringLiteral("Tfrm_GoodsManage"));
    }

    void archiveFolderWarns() {
        // The folder name begins with the pattern the window checks for; prepareDataFolder makes
        // it an otherwise usable data folder, so the warning has no other cause.
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Rar$EXa.XXXXXX"));
        QString why;
        QVERIFY2(shell::prepareDataFolder(dir.path(), &why), qPrintable(why));
        MainWindow w(dir.path(), &sink_);
        // The window requests termination after a single warning, yet its construction completes.
        QVERIFY(w.terminateRequested());
        QCOMPARE(sink_.messages.size(), size_t(1));
        QVERIFY(sink_.last().startsWith(QStringLiteral("请不要从压缩包中直接运行软件")));
        // The rest of the set-up still ran.
        QVERIFY(w.windowTitle().startsWith(QStringLiteral("青岚票据打印V")));
    }

    // The start-up's connection is handed on, not a second one opened; one
    // to another file is not taken.
    void startupConnectionTakenOver() {
        QString why;
        store::Database boot;
        // prepareDataFolder leaves boot open on the folder's database.
        QVERIFY2(shell::prepareDataFolder(fx_->path(), &why, &boot), qPrintable(why));
        QVERIFY(boot.isOpen());
        const QString name = boot.connectionName();
        {
            MainWindow w(fx_->path(), &sink_, nullptr, &boot);
            // The window takes over boot's connection by name, leaving boot closed, and loads
            // without failure.
            QVERIFY(!boot.isOpen());
            QCOMPARE(w.database().connectionName(), name);
            QVERIFY(!w.loadFailed());
        }
        QTemporaryDir other;
        const QString copy = other.filePath(QStringLiteral("EPData.ini"));
        QVERIFY(QFile::copy(fx_->path() + QStringLiteral("Data/EPData.ini"), copy));
        QVERIFY(boot.open(copy));
        // boot now points at a copy in another folder. The window opens its own connection,
        // leaving boot open with a different connection name.
        MainWindow w(fx_->path(), &sink_, nullptr, &boot);
        QVERIFY(boot.isOpen());
        QVERIFY(w.database().connectionName() != boot.connectionName());
    }

    void unusableDatabaseIsReported() {
        // The database file is replaced by text that is no database.
        const QString file = fx_->path() + QStringLiteral("Data/EPData.ini");
        QFile::remove(file);
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("garbage, not a database");
        f.close();
        const QByteArray before = fileHash(file);
        MainWindow& w = window();
        // The first message is an Error with the invalid-database text, and loadFailed is set. The
        // hash comparison shows the start-up did not rewrite the file.
        QVERIFY(w.loadFailed());
        QCOMPARE(sink_.messages.front().kind, Kind::Error);
        QVERIFY2(sink_.messages.front().text.startsWith(QStringLiteral("程序加载错误：不是有效的数据库文件")),
                 qPrintable(sink_.messages.front().text));
        QCOMPARE(fileHash(file), before);
    }

    void windowSizeMemory() {
        platform::IniFile ini(fx_->path() + QStringLiteral("Config.ini"));
        // The stored section is the object name in upper case, FMHISTORY.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QWidget a;
        a.setObjectName(QStringLiteral("fmHistory"));
        // Saving keeps a size larger than the screen as given. Loading limits it to the screen, so
        // on a 1920×1080 screen a saved width of 2240 loads as 1920.
        a.resize(screen.width() + 320, screen.height() + 176);
        platform::FormFaceSave(&a, ini);
        QCOMPARE(ini.readInteger(QStringLiteral("FMHISTORY"), QStringLiteral("FormWidth"), 0), screen.width() + 320);
        QWidget b;
        b.setObjectName(QStringLiteral("fmHistory"));
        b.resize(300, 200);
        platform::FormFaceLoad(&b, ini);
        QCOMPARE(b.size(), screen);  // limited to the screen
        // Maximized: neither saved nor loaded.
        QWidget c;
        c.setObjectName(QStringLiteral("fmHistory"));
        c.resize(400, 300);
        // A maximized window neither takes the stored size nor overwrites it; FormWidth still
        // holds the earlier saved value.
        c.setWindowState(Qt::WindowMaximized);
        platform::FormFaceLoad(&c, ini);
        QCOMPARE(c.size(), QSize(400, 300));
        platform::FormFaceSave(&c, ini);
        QCOMPARE(ini.readInteger(QStringLiteral("FMHISTORY"), QStringLiteral("FormWidth"), 0), screen.width() + 320);
    }

    // Last: it changes the application's language for every later test.
    void qtTextsAndCalendarSpeakChinese() {
        // Installs the Chinese look application-wide. The following checks read the standard
        // button texts and QLocale's default month and day names.
        QVERIFY(shell::installChineseLook(*qApp));
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        QCOMPARE(box.button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
        QCOMPARE(QLocale().monthName(12), QStringLiteral("十二月"));
        QCOMPARE(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
        // The clock speaks Chinese too, whatever the machine's own locale.
        const QString clock = shell::MainWindowCore::clockText(QDateTime(QDate(2026, 12, 15), QTime(10, 5)));
        QVERIFY2(!clock.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(clock));
        QVERIFY2(clock.contains(QStringLiteral("2026")) && clock.contains(QStringLiteral("10:05")), qPrintable(clock));
        const QIcon icon = shell::programIcon();
        QVERIFY(!icon.isNull());
        const QImage img = icon.pixmap(32, 32).toImage();
        QCOMPARE(img.size(), QSize(32, 32));
        // Not a blank picture.
        QVERIFY(img.pixelColor(16, 16) != img.pixelColor(1, 1));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
