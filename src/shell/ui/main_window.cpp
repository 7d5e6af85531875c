/*
 * Main window of a bill-printing program. It opens the data store under the run path, builds
 * settings, the command core and lookups on it, and then builds the menu bar, toolbar, right-click
 * menu and status bar. Many commands are built disabled and gain a handler later through
 * enableCommand or setBillWindowFactory, and toolbar and popup entries forward to those menu
 * commands. Optional hooks for printers, login, restart, file choice, option guarding and startup
 * steps replace the default behaviour when set. FormCreate runs from the constructor,
 * finishStartup is meant for after the first frame, and a one-second timer drives the clock and
 * the first-tick login.
 */
#include "shell/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/desktop.h"
#include "platform/message_sink.h"
#include "platform/ui/message_box_sink.h"
#include "shell/ui/about_window.h"
#include "shell/ui/background_mdi_area.h"
#include "store/data_folder.h"

namespace shell {

namespace {

// In the order a clerk works: printer first, so the calibration sheet and
// every test print go where the bills will go.
const char* const kFirstUseGuide =
    "第一次使用，请按以下五步做一次，以后直接填单打印：\n"
    "\n"
    "第一步：绑定票据打印机。在“打印设置 → 锁定/匹配票据打印机”中选择专门打印票据的打印机，"
    "按“锁定该打印机为票据打印机”。以后的校准页和所有票据都送到这台打印机。\n"
    "\n"
    "第二步：打印校准页。把打印机的进纸挡板固定在一个位置（例如 15 毫米处），以后每次放纸都靠齐这里；"
    "放入一张白纸，打开“打印设置 → 打印整体偏移调整”，在左侧选中要用的票据模板，按“打印校准页”。\n"
    "\n"
    "第三步：量偏差。把打印出的校准页叠在一张预印票据上对着光看，量出打印内容还需要向右、向下移动多少毫米："
    "向右、向下为正，向左、向上为负。\n"
    "\n"
    "第四步：填入偏差。在同一窗口的“还需右移”“还需下移”中填入量出的毫米数，按“按测量误差调整”。"
    "勾选“应用到同一打印机的所有模板”时，这台打印机的其他模板一起调整。\n"
    "\n"
    "第五步：打印一张票据。打开票据填好，按“单张打印”打在预印票据上核对；还有偏差时重复第三、四步。\n"
    "\n"
    "使用小技巧：\n"
    "1、每种票据可以有多个模板，在“系统管理 → 票据模板管理”中设置默认模板和常用模板。\n"
    "2、常用的单位和客户保存在“单位及客户资料管理”中，填单时直接选取，不必重复输入。\n"
    "3、下拉框中的常用内容（备注、物品内容、计量单位等）可在“字典管理设置”中维护。\n"
    "4、金额输入数字后会自动转换为中文大写，并按位填入金额格。\n"
    "5、每张保存过的票据都可以在“历史开票管理”中查找、重新打印或作废。\n"
    "\n"
    "【双击我关闭本提示】";

// Used as both ini section and key; "fm_Main" gives "FM_MAIN" and the toolbar gives "TOOLBARMAIN".
QString sectionOf(const QObject* o) { return o->objectName().toUpper(); }

}  // namespace

MainWindow::MainWindow(const QString& runPath, platform::MessageSink* sink, QWidget* parent, store::Database* openDb)
    : QMainWindow(parent) {
    setObjectName(QStringLiteral("fm_Main"));
    if (!sink) {
        ownSink_ = std::make_unique<platform::MessageBoxSink>(this);
        sink = ownSink_.get();
    }
    QString dbError;
    // The run path gets a trailing slash, so "/opt/app" and "/opt/app/" both lead to
    // "/opt/app/Data/EPData.ini".
    const QString root = runPath.endsWith(u'/') ? runPath : runPath + u'/';
    const QString file = root + QStringLiteral("Data/EPData.ini");
    // An already open database on the same absolute file is taken over instead of being opened a
    // second time. Settings and core are built even when opening fails, so the window still comes
    // up.
    if (openDb && openDb->isOpen() && openDb->fileName() == QFileInfo(file).absoluteFilePath()) db_.takeOver(*openDb);
    const bool opened = db_.isOpen() || db_.open(file, &dbError);
    settings_ = std::make_unique<store::Settings>(db_, root);
    core_ = std::make_unique<MainWindowCore>(db_, *settings_, *sink);
    lookups_ = std::make_unique<contacts::Lookups>(db_);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    mdi_ = new BackgroundMdiArea(central);
    mdi_->setObjectName(QStringLiteral("Image1"));
    layout->addWidget(mdi_);
    setCentralWidget(central);

    // buildMenu must come first: the toolbar and popup find their menu commands by name, and
    // forwarder asserts that its target exists.
    buildMenu();
    buildToolBar();
    buildPopupMenu();
    buildStatusBar();
    wireWindows();

    // The load error is reported only after the window is built, and it is also kept in
    // loadError_.
    if (!opened) {
        loadError_ = dbError;
        core_->messages().error(QStringLiteral("程序加载错误：") + dbError, QStringLiteral("错误"));
    }
    // FormCreate needs the toolbar and status panels built above.
    FormCreate();

    clock_ = new QTimer(this);
    clock_->setObjectName(QStringLiteral("TimerSystem"));
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &MainWindow::TimerSystemTimer);
    clock_->start();
}

MainWindow::~MainWindow() {
    // Children (bill windows, the windows and helpers the wiring created)
    // may still use the database and settings while they go, so they go
    // first; QMainWindow would delete them after these members.
    delete mdi_;
    mdi_ = nullptr;
    // Layouts are skipped. QPointer turns a child that was already deleted by an earlier delete
    // into null, and deleting null does nothing.
    QList<QPointer<QObject>> kids;
    for (QObject* c : children())
        if (!qobject_cast<QLayout*>(c)) kids << c;
    for (const QPointer<QObject>& c : kids) delete c.data();
}

QMdiArea* MainWindow::mdiArea() const { return mdi_; }

// ---------------------------------------------------------------- building

QAction* MainWindow::addCommand(QMenu* menu, const char* name, const QString& caption, bool enabled) {
    // The action is parented to its menu, so menuAction finds it by object name through findChild.
    auto* a = new QAction(caption, menu);
    a->setObjectName(QString::fromLatin1(name));
    a->setEnabled(enabled);
    menu->addAction(a);
    return a;
}

QMenu* MainWindow::addSubMenu(QMenu* parent, const char* name, const QString& caption) {
    // The menu's own action gets the same name, so menuAction("nBankCheck") can reach the submenu
    // through QAction::menu().
    QMenu* m = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

// Makes a copy of the menu command target that triggers it and follows its enabled state through
// QAction::changed. Visibility and the check mark are not copied.
QAction* MainWindow::forwarder(QObject* owner, const char* name, const QString& caption, const QString& target) {
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    QAction* t = menuAction(target);
    Q_ASSERT(t);
    a->setEnabled(t->isEnabled());
    connect(a, &QAction::triggered, t, [t] { t->trigger(); });
    connect(t, &QAction::changed, a, [a, t] { a->setEnabled(t->isEnabled()); });
    return a;
}

void MainWindow::buildMenu() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* newCheck = addSubMenu(nullptr, "nNewCheck", QStringLiteral("新票据填开(&F)"));
    QMenu* bank = addSubMenu(newCheck, "nBankCheck", QStringLiteral("填开新票据"));
    addCommand(bank, "m_new_Receipts", QStringLiteral("普通发票收据"));
    addCommand(bank, "m_new_IVIntel", QStringLiteral("国际货运发票"));
    addCommand(bank, "m_new_CKSP", QStringLiteral("出口商品发票"));
    addCommand(bank, "m_new_zp", QStringLiteral("支票"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    addCommand(bank, "m_new_jzd", QStringLiteral("进账单"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+A")));
    addCommand(bank, "m_new_dhd", QStringLiteral("电汇单"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    addCommand(bank, "m_new_JKD", QStringLiteral("现金缴款单"));
    addCommand(bank, "m_new_cdhp", QStringLiteral("承兑汇票"));
    addCommand(bank, "m_new_JWH", QStringLiteral("境外汇款申请"));
    addCommand(bank, "m_new_Def", QStringLiteral("定制单"));
    bank->addSeparator();
    addCommand(bank, "m_new_kdd", QStringLiteral("填写快递单"));
    QMenu* other = addSubMenu(bank, "N43", QStringLiteral("其他定制票据"));
    const char* const customBills[] = {"海运业发票", "增值税发票", "国地税发票", "其他发票",
                                       "送货单",     "销售单",     "珠宝质保单", "单位收付款单"};
    int n = 0;
    // Named N43_1 to N43_8 in list order, and all disabled.
    for (const char* c : customBills) {
        auto* a = new QAction(QString::fromUtf8(c), other);
        a->setObjectName(QStringLiteral("N43_%1").arg(++n));
        a->setEnabled(false);
        other->addAction(a);
    }
    newCheck->addSeparator();
    connect(addCommand(newCheck, "m_CloseALL", QStringLiteral("关闭所有填开单据"), true), &QAction::triggered, this,
            [this] { mdi_->closeAllSubWindows(); });

    QMenu* history = addSubMenu(nullptr, "S1", QStringLiteral("历史开票管理(&S)"));
    addCommand(history, "mReceiptSearch", QStringLiteral("收据及发票管理"));
    addCommand(history, "mIVIntelSearch", QStringLiteral("国际货运发票管理"));
    addCommand(history, "mIVCKSPSearch", QStringLiteral("出口商品发票管理"));
    addCommand(history, "mKDDSearch", QStringLiteral("快递单管理"));
    const std::pair<const char*, const char*> chequeHistory[] = {
        {"mZPSearch", "支票管理"},         {"mDHDSearch", "电汇单管理"},       {"mCDHPSearch", "承兑汇票管理"},
        {"mJWHSearch", "境外汇款申请管理"}, {"mJKDSearch", "现金缴款单管理"}, {"mJZDSearch", "进账单管理"}};
    // Cheque history commands exist but are hidden.
    for (const auto& [name, caption] : chequeHistory)
        addCommand(history, name, QString::fromUtf8(caption))->setVisible(false);

    QMenu* system = addSubMenu(nullptr, "N12", QStringLiteral("系统管理(&M)"));
    addCommand(system, "PersonalInfoManage", QStringLiteral("单位及客户资料管理(&K) "));
    addCommand(system, "mGoodMng", QStringLiteral("商品管理"));
    system->addSeparator();
    addCommand(system, "nImpExp", QStringLiteral("票据模板导入"));
    addCommand(system, "nTempManage", QStringLiteral("票据模板管理（默认、显示、隐藏）"));
    addCommand(system, "nDesign", QStringLiteral("设计模式（票据模板界面及打印效果调整）"));
    system->addSeparator();
    addCommand(system, "BaseSet", QStringLiteral("字典管理设置(&N) 用途、始发站等"));
    addCommand(system, "N21", QStringLiteral("币种设置"));
    addCommand(system, "MenuSsSet", QStringLiteral("省市代码设置(&O)"));
    addCommand(system, "N23", QStringLiteral("用户管理"));
    addCommand(system, "mSwitchUser", QStringLiteral("操作员切换"));
    system->addSeparator();
    addCommand(system, "mBackupDB", QStringLiteral("备份数据库…"));
    addCommand(system, "mRestoreDB", QStringLiteral("从备份恢复…"));
    system->addSeparator();
    QMenu* config = addSubMenu(system, "mItem_config", QStringLiteral("系统选项(&Y)"));
    const std::pair<const char*, QString> toggles[] = {
        {"mPopPrint", QStringLiteral("打印前弹出打印机配置窗口")},
        {"mNeedLogin", QStringLiteral("进入系统需要密码验证")},
        {"mSystemBackImage", QStringLiteral("启用系统背景图")},
        {"mUseDefaultCPR", QStringLiteral("启用默认出票人")}};
    // triggered fires after the check mark has flipped, which toggleOptionItem takes into account.
    for (const auto& [name, caption] : toggles) addCommand(config, name, caption, true)->setCheckable(true);
    connect(menuAction(QStringLiteral("mPopPrint")), &QAction::triggered, this,
            [this] { toggleOptionItem(menuAction(QStringLiteral("mPopPrint")), options::PopPrinterSetup); });
    connect(menuAction(QStringLiteral("mNeedLogin")), &QAction::triggered, this,
            [this] { toggleOptionItem(menuAction(QStringLiteral("mNeedLogin")), options::NeedLogin); });
    connect(menuAction(QStringLiteral("mUseDefaultCPR")), &QAction::triggered, this,
            [this] { toggleOptionItem(menuAction(QStringLiteral("mUseDefaultCPR")), options::UseDefaultDrawer); });
    connect(menuAction(QStringLiteral("mSystemBackImage")), &QAction::triggered, this,
            &MainWindow::mSystemBackImageClick);

    QMenu* print = addSubMenu(nullptr, "C1", QStringLiteral("打印设置(&P)"));
    addCommand(print, "mTemplateProperty", QStringLiteral("打印整体偏移调整(&M)"));
    addCommand(print, "mLockPrinter", QStringLiteral("锁定/匹配票据打印机"));
    connect(addCommand(print, "PrinterConfig", QStringLiteral("打印机设置 (&C)"), true), &QAction::triggered, this,
            &MainWindow::PrinterConfigClick);
    connect(addCommand(print, "N8", QStringLiteral("添加打印机纸张规格")), &QAction::triggered, this,
            [this] { openVendorPage(QStringLiteral("/kdd/help/paperset.htm?")); });

    QMenu* tools = addSubMenu(nullptr, "N16", QStringLiteral("工具(&T)"));
    connect(addCommand(tools, "updates", QStringLiteral("  在线升级")), &QAction::triggered, this,
            [this] { openVendorPage(QStringLiteral("/update/up.asp?a=1")); });
    connect(addCommand(tools, "mResetTemps", QStringLiteral("  清除软件缓存文件"), true), &QAction::triggered, this,
            &MainWindow::mResetTempsClick);
    connect(addCommand(tools, "N1", QStringLiteral("  修复压缩数据库"), true), &QAction::triggered, this,
            [this] { core_->messages().inform(QStringLiteral("正在建设!"), QStringLiteral("提示")); });
    connect(addCommand(tools, "mLockDeskTop", QStringLiteral("  锁定电脑屏幕"), true), &QAction::triggered, this,
            &MainWindow::lockScreen);
    // There is no online side panel to show or hide.
    addCommand(tools, "N10", QStringLiteral("  显示\\隐藏在线中心"));
    connect(addCommand(tools, "N7", QStringLiteral("  邮政编码查询")), &QAction::triggered, this,
            [this] { openVendorPage(QStringLiteral("/help/postcode.asp?")); });
    connect(addCommand(tools, "CallCounter", QStringLiteral("  计算器 (&U)"), true), &QAction::triggered, this,
            &MainWindow::startCalculator);
    tools->addSeparator();
    connect(addCommand(tools, "nHiddenOrShowBar", QStringLiteral("显示/隐藏工具栏(&L)"), true), &QAction::triggered,
            this, &MainWindow::nHiddenOrShowBarClick);

    QMenu* help = addSubMenu(nullptr, "H1", QStringLiteral("帮 助(&H)"));
    addCommand(help, "N9281", QStringLiteral("  升级到9.28"))->setVisible(false);
    connect(addCommand(help, "AboutSystem", QStringLiteral("  关于 (&A)"), true), &QAction::triggered, this,
            &MainWindow::showAbout);
    QAction* helpPage = addCommand(help, "SystemHelp", QStringLiteral("  帮助 (&H)"));
    helpPage->setShortcut(QKeySequence(Qt::Key_F1));
    connect(helpPage, &QAction::triggered, this, [this] { openVendorPage(QStringLiteral("/help.asp?rail=kdd")); });
    help->addSeparator();
    connect(addCommand(help, "mRestartMe", QStringLiteral("  重启软件"), true), &QAction::triggered, this,
            &MainWindow::mRestartMeClick);
    connect(addCommand(help, "ExitSystem", QStringLiteral("  退出 (&Q)"), true), &QAction::triggered, this,
            &MainWindow::ExitSystemClick);
}

void MainWindow::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("ToolBarMain"));
    toolBar_->setObjectName(QStringLiteral("ToolBarMain"));
    toolBar_->setMovable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Hidden so the toolbar's context menu cannot hide it; showing and hiding goes through
    // nHiddenOrShowBarClick, which stores the choice.
    toolBar_->toggleViewAction()->setVisible(false);
    // The style's icons load image files and plugins; the first frame shows
    // empty icons of their size instead, so nothing moves when they come.
    QPixmap blank(toolBar_->iconSize());
    blank.fill(Qt::transparent);
    const QIcon placeholder(blank);
    // Each toolbar entry gets the blank icon now and is recorded in deferredIcons_ with its
    // standard pixmap, which finishStartup swaps in. The toolbar's button for the action takes the
    // given object name.
    auto place = [this, &placeholder](QAction* a, const char* buttonName, QStyle::StandardPixmap icon) {
        a->setIcon(placeholder);
        deferredIcons_.emplace_back(a, int(icon));
        toolBar_->addAction(a);
        if (QWidget* b = toolBar_->widgetForAction(a)) b->setObjectName(QString::fromLatin1(buttonName));
    };

    auto* newBill = new QToolButton(toolBar_);
    newBill->setObjectName(QStringLiteral("ToolButton4"));
    newBill->setText(QStringLiteral("填开新票据"));
    newBill->setIcon(placeholder);
    deferredIcons_.emplace_back(newBill, int(QStyle::SP_FileIcon));
    newBill->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Clicking the button opens the nBankCheck submenu directly, without triggering an action of
    // its own.
    newBill->setPopupMode(QToolButton::InstantPopup);
    newBill->setMenu(menuAction(QStringLiteral("nBankCheck"))->menu());
    toolBar_->addWidget(newBill);

    QAction* dict = forwarder(toolBar_, "ToolButton9", QStringLiteral("字典管理"), QStringLiteral("BaseSet"));
    place(dict, "ToolButton9", QStyle::SP_FileDialogDetailedView);
    dict->setVisible(false);

    // These two actions are not forwarders; they stay disabled until enabled by name.
    auto* self = new QAction(QStringLiteral("我方单位"), toolBar_);
    self->setObjectName(QStringLiteral("tbSelfComp"));
    self->setEnabled(false);
    place(self, "tbSelfComp", QStyle::SP_DirHomeIcon);
    auto* customers = new QAction(QStringLiteral("往来单位(&K)"), toolBar_);
    customers->setObjectName(QStringLiteral("tbCustomerComp"));
    customers->setEnabled(false);
    place(customers, "tbCustomerComp", QStyle::SP_DirIcon);
    place(forwarder(toolBar_, "ToolButton2", QStringLiteral("商品管理"), QStringLiteral("mGoodMng")), "ToolButton2",
          QStyle::SP_FileDialogListView);
    place(forwarder(toolBar_, "ToolButton15", QStringLiteral("新模板导入"), QStringLiteral("nImpExp")),
          "ToolButton15", QStyle::SP_DialogOpenButton);
    place(forwarder(toolBar_, "ToolButton5", QStringLiteral("打印机(&C)"), QStringLiteral("PrinterConfig")),
          "ToolButton5", QStyle::SP_ComputerIcon);
    toolBar_->addSeparator();
    auto* firstUse = new QAction(QStringLiteral("第一次用"), toolBar_);
    firstUse->setObjectName(QStringLiteral("btFirstUser"));
    connect(firstUse, &QAction::triggered, this, &MainWindow::btFirstUserClick);
    place(firstUse, "btFirstUser", QStyle::SP_MessageBoxInformation);
    auto* exit = new QAction(QStringLiteral("  退出 (&Q)"), toolBar_);
    exit->setObjectName(QStringLiteral("ToolButton6"));
    // exitRequested is emitted before the yes/no question, whatever the answer.
    connect(exit, &QAction::triggered, this, [this] {
        emit exitRequested();
        ExitSystemClick();
    });
    place(exit, "ToolButton6", QStyle::SP_DialogCloseButton);
}

void MainWindow::buildPopupMenu() {
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("PopupMenu1"));
    popup_->addAction(forwarder(popup_, "nIVReceipt", QStringLiteral("普通发票收据"), QStringLiteral("m_new_Receipts")));
    popup_->addAction(forwarder(popup_, "nKDD", QStringLiteral("快递单"), QStringLiteral("m_new_kdd")));
    popup_->addAction(forwarder(popup_, "nIVIntel", QStringLiteral("国际货运发票"), QStringLiteral("m_new_IVIntel")));
    popup_->addAction(forwarder(popup_, "nCKSP", QStringLiteral("出口商品发票"), QStringLiteral("m_new_CKSP")));
    const std::tuple<const char*, const char*, const char*> hidden[] = {{"nZP", "支票", "m_new_zp"},
                                                                       {"nJZD", "进账单", "m_new_jzd"},
                                                                       {"nDHD", "电汇单", "m_new_dhd"},
                                                                       {"nDef", "定制单", "m_new_Def"}};
    // Hidden popup forwarders still trigger their menu commands when triggered from code.
    for (const auto& [name, caption, target] : hidden) {
        QAction* a = forwarder(popup_, name, QString::fromUtf8(caption), QString::fromLatin1(target));
        a->setVisible(false);
        popup_->addAction(a);
    }
    popup_->addSeparator();
    auto* refresh = new QAction(QStringLiteral("刷新"), popup_);
    refresh->setObjectName(QStringLiteral("n_freash"));
    connect(refresh, &QAction::triggered, this, &MainWindow::InitBackGround);
    popup_->addAction(refresh);
    popup_->addAction(forwarder(popup_, "N15", QStringLiteral("帮助"), QStringLiteral("SystemHelp")));
    mdi_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The click position is mapped to screen coordinates for popup().
    connect(mdi_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popup_->popup(mdi_->mapToGlobal(at)); });
}

void MainWindow::buildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    const std::pair<QString, int> panels[] = {{QStringLiteral("系统已就绪"), 100},
                                              {QStringLiteral("建议分辨率:1024x768以上"), 150},
                                              {QStringLiteral("当前时间:"), 200},
                                              {QStringLiteral("单机版 for Linux"), 140},
                                              {QString(), 65},
                                              {QString(), 120}};
    int i = 0;
    // Panel roles by index: 0 status text, 2 clock, 3 right-aligned edition text, 4 program path
    // with the stretch, and 5 the operator, which is kept at the right edge as a permanent widget.
    for (const auto& [text, width] : panels) {
        auto* l = new QLabel(text, statusBar());
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setMinimumWidth(width);
        if (i == 3) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        if (i == 5) {
            statusBar()->addPermanentWidget(l);
        } else {
            statusBar()->addWidget(l, i == 4 ? 1 : 0);
        }
        panels_ << l;
        ++i;
    }
}

void MainWindow::finishStartup() {
    InitBackGround();
    // Targets that were deleted meanwhile come back null from the pointer and match neither cast,
    // so they are skipped. The list is cleared, so a second call only redraws the background.
    for (const auto& [target, icon] : deferredIcons_) {
        const QIcon i = style()->standardIcon(QStyle::StandardPixmap(icon));
        if (auto* a = qobject_cast<QAction*>(target.data())) a->setIcon(i);
        else if (auto* b = qobject_cast<QToolButton*>(target.data())) b->setIcon(i);
    }
    deferredIcons_.clear();
}

// The first-use guide, made when it is first asked for.
void MainWindow::buildMemo() {
    // Built once and then reused. Double-clicks on its viewport reach eventFilter.
    if (memo_) return;
    memo_ = new QPlainTextEdit(centralWidget());
    memo_->setObjectName(QStringLiteral("MemoFirstRead"));
    memo_->setReadOnly(true);
    memo_->setPlainText(QString::fromUtf8(kFirstUseGuide));
    memo_->hide();
    memo_->viewport()->installEventFilter(this);
}

// ---------------------------------------------------------------- set-up

void MainWindow::FormCreate() {
    // Order matters: parameters are loaded before the check marks are synced, and the user ini is
    // opened before the toolbar setting is read from it.
    core_->LoadSysParam();
    applySysOptions();
    settings_->OpenUserIniFile();
    core_->currentCheckTypeId = 0;

    const QString showBar =
        settings_->userIni().readString(sectionOf(this), sectionOf(toolBar_), QStringLiteral("1"));
    // A missing setting reads "1", so the toolbar shows unless "0" or any other value was stored.
    toolBar_->setVisible(showBar == QLatin1String("1"));

    if (const QScreen* s = screen()) panels_[0]->setText(MainWindowCore::statusReadyText(s->size().height()));

    // The background picture comes with finishStartup(), after the first frame.

    core_->tickCount = 0;
    const QString exe = QCoreApplication::applicationFilePath();
    panels_[4]->setText(exe);
    panels_[4]->setToolTip(exe);

    // Only marks termination here; the window still finishes its set-up.
    if (core_->runPathIsInArchive()) {
        core_->messages().inform(MainWindowCore::archiveWarning(MainWindowCore::versionText()),
                                 QStringLiteral("提示"));
        terminateRequested_ = true;
    }

    core_->syncRegistry(exe);
    setWindowTitle(core_->caption());

    // With the printing subsystem wired, its print service binds the printer.
    if (!printerHooks_.installedPrinters) core_->setDefaultPrinter(QString(), installedPrinters());

    const bool vendor = !core_->vendorSite().isEmpty();
    for (const char* name : {"N8", "updates", "N7", "SystemHelp"}) menuAction(QString::fromLatin1(name))->setEnabled(vendor);

    // Steps run in the order they were added, after everything above.
    for (const auto& step : startupSteps_) step(*this);
}

void MainWindow::applySysOptions() {
    const SysOptions& o = core_->sysOptions();
    menuAction(QStringLiteral("mNeedLogin"))->setChecked(o.needLogin);
    menuAction(QStringLiteral("mPopPrint"))->setChecked(o.popPrinterSetup);
    menuAction(QStringLiteral("mUseDefaultCPR"))->setChecked(o.useDefaultDrawer);
    menuAction(QStringLiteral("mSystemBackImage"))->setChecked(o.systemBackground);
}

QAction* MainWindow::menuAction(const QString& objectName) const {
    return findChild<QAction*>(objectName);
}

// Each call adds another connection, so enabling the same command twice runs both handlers. A name
// without a command is only logged.
void MainWindow::enableCommand(const QString& objectName, std::function<void()> handler) {
    QAction* a = menuAction(objectName);
    if (!a) {
        qWarning("enableCommand: no command %s", qPrintable(objectName));
        return;
    }
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, [h = std::move(handler)] { h(); });
}

void MainWindow::setBillWindowFactory(const QString& commandName, BillWindowFactory factory) {
    // Only the first registration connects the command. Later ones replace the factory, which
    // openBillWindow looks up at trigger time.
    const bool first = !billFactories_.contains(commandName);
    billFactories_[commandName] = std::move(factory);
    if (first) enableCommand(commandName, [this, commandName] { openBillWindow(commandName); });
}

bool MainWindow::openBillWindow(const QString& commandName) {
    const auto it = billFactories_.constFind(commandName);
    if (it == billFactories_.constEnd()) return false;
    // Only one bill window at a time.
    if (!mdi_->subWindowList().isEmpty()) {
        core_->messages().inform(QStringLiteral("请先关闭打开的单据！"), QStringLiteral("提示"));
        return false;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A factory may return null, for example after reporting its own error; then nothing is added
    // and false is returned.
    QWidget* w = (*it)(*this);
    if (w) {
        QMdiSubWindow* sub = mdi_->addSubWindow(w);
        // Closing the sub-window deletes it and the bill widget with it.
        sub->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        sub->show();
    }
    QApplication::restoreOverrideCursor();
    return w != nullptr;
}

// ---------------------------------------------------------------- commands

void MainWindow::toggleOptionItem(QAction* item, const QString& option) {
    // The check mark has already flipped: what the user saw is the opposite.
    const bool wasChecked = !item->isChecked();
    // The guard is asked about the new state, and a refusal restores the old mark. The core
    // receives the old state, and applySysOptions then syncs every mark with the core's options.
    if (optionGuard_ && !optionGuard_(*this, option, !wasChecked)) {
        item->setChecked(wasChecked);
        return;
    }
    core_->toggleOption(option, wasChecked);
    applySysOptions();
}

void MainWindow::mSystemBackImageClick() {
    QAction* item = menuAction(QStringLiteral("mSystemBackImage"));
    const bool wasChecked = !item->isChecked();
    QString why;
    // The new state is stored first; on failure the mark goes back and the error is shown.
    if (!settings_->setBoolOption(options::SystemBackground, !wasChecked, &why)) {
        item->setChecked(wasChecked);
        core_->messages().error(QStringLiteral("保存系统选项失败！") + why, QStringLiteral("错误"));
        return;
    }
    core_->LoadSysParam();
    item->setChecked(!wasChecked);
    // Turning the picture off takes effect only after a restart; turning it on draws it at once.
    if (wasChecked) core_->messages().inform(QStringLiteral("需要重启软件才生效哦！"), QStringLiteral("提示"));
    else InitBackGround();
}

void MainWindow::InitBackGround() {
    if (menuAction(QStringLiteral("mSystemBackImage"))->isChecked()) {
        // A missing picture just leaves the plain background.
        mdi_->setPictureFile(core_->getRunPath() + QStringLiteral("Image/sys_bg.jpg"));
        mdi_->setPictureShown(true);
    } else {
        mdi_->clearPicture();
    }
}

bool MainWindow::backgroundShown() const { return mdi_->hasPicture() && mdi_->pictureShown(); }

QString MainWindow::statusPanelText(int index) const {
    // Out-of-range indexes give an empty string instead of failing.
    return index >= 0 && index < panels_.size() ? panels_[index]->text() : QString();
}

void MainWindow::setStatusText(const QString& text) {
    panels_[0]->setText(text);
    // The tooltip prefixes the time, for example "14:03:09 系统已就绪".
    panels_[0]->setToolTip(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss ")) + text);
}

void MainWindow::TimerSystemTimer() {
    panels_[2]->setText(MainWindowCore::clockText(QDateTime::currentDateTime()));
    ++core_->tickCount;
    // Login runs on the first tick, about one second after start, once the event loop is running;
    // a failed login quits.
    if (core_->tickCount == 1 && !loginDone_ && !startupLogin()) quitApplication();
}

bool MainWindow::startupLogin() {
    // No login required, or no login hook, counts as success. loginDone_ is set before the hook,
    // so a call made while the hook runs returns true at once.
    if (loginDone_ || !menuAction(QStringLiteral("mNeedLogin"))->isChecked() || !loginHook_) return true;
    loginDone_ = true;
    loginHook_(*this);
    // The hook is expected to report the user through setCurrentUser; an empty role counts as
    // failure.
    return !core_->currentRoleName.isEmpty();
}

void MainWindow::setCurrentUser(const QString& name, const QString& role) {
    core_->currentUserName = name;
    core_->currentRoleName = role;
    // For name "A" with no role, the panel reads "操作员：A（无角色）"; an empty name clears it.
    panels_[5]->setText(name.isEmpty() ? QString()
                                       : QStringLiteral("操作员：%1（%2）").arg(name, role.isEmpty() ? QStringLiteral("无角色") : role));
}

void MainWindow::mResetTempsClick() {
    const auto r = core_->resetCaches(core_->getRunPath() + QStringLiteral("Image"));
    // A failed reset has been reported; saying it worked would be wrong.
    if (!r.ok) return;
    // With bills open, the clerk is told first and then every bill window is closed, so each
    // reopens with fresh files.
    if (mdi_->subWindowList().isEmpty()) {
        core_->messages().inform(QStringLiteral("缓存清除成功！"), QStringLiteral("提示"));
    } else {
        core_->messages().inform(QStringLiteral("缓存清除需要关闭开单界面重新打开！"), QStringLiteral("提示"));
        mdi_->closeAllSubWindows();
    }
}

void MainWindow::ExitSystemClick() {
    if (core_->messages().askYesNo(core_->exitQuestion(), QStringLiteral("确认"))) quitApplication();
}

void MainWindow::mRestartMeClick() {
    if (!alert(QStringLiteral("确定要重开软件吗?"), QStringLiteral("重启软件"), true)) return;
    // A bill window that refuses to close cancels the restart.
    if (!closeBillWindows()) return;
    restartProgram();
}

void MainWindow::restartProgram() {
    if (restartHook_) {
        restartHook_();
        return;
    }
    // The new process gets the same arguments minus the program path; quitting can still be
    // refused by a bill window.
    QProcess::startDetached(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    quitApplication();
}

QString MainWindow::chooseFile(const QString& caption, const QString& proposed, const QString& filter, bool save) {
    // The hook replaces both file dialogs.
    if (fileChooser_) return fileChooser_(caption, proposed, filter, save);
    return save ? QFileDialog::getSaveFileName(this, caption, proposed, filter)
                : QFileDialog::getOpenFileName(this, caption, proposed, filter);
}

QStringList MainWindow::installedPrinters() const {
    if (printerHooks_.installedPrinters) return printerHooks_.installedPrinters();
    return QPrinterInfo::availablePrinterNames();
}

void MainWindow::PrinterConfigClick() {
    if (installedPrinters().isEmpty()) {
        core_->messages().error(
            QStringLiteral("没有检测到任何打印机驱动，无法设置,如果是新添加的打印机，请重新打开软件！"),
            QStringLiteral("错误"));
        return;
    }
    if (printerHooks_.setupDialog) {
        // The hook's result alone decides printerReady.
        core_->printerReady = printerHooks_.setupDialog(*this);
        return;
    }
    QPrinter printer;
    // Without a stored default, the printer falls back to the system default printer.
    if (!core_->defaultPrinterName().isEmpty()) printer.setPrinterName(core_->defaultPrinterName());
    if (!printer.isValid()) {
        core_->messages().inform(QStringLiteral("打开打印机设置对话框出错，请确认打印机是否可用！"),
                                 QStringLiteral("提示"));
        return;
    }
    QPrintDialog dialog(&printer, this);
    core_->printerReady = dialog.exec() == QDialog::Accepted;
}

void MainWindow::btFirstUserClick() {
    buildMemo();
    if (memo_->isVisible()) {
        memo_->hide();
        mdi_->setPictureShown(true);
        return;
    }
    // The guide covers the MDI area, and the background picture is hidden while it shows.
    memo_->setGeometry(QRect(QPoint(0, mdi_->geometry().top()), mdi_->size()));
    memo_->show();
    memo_->raise();
    mdi_->setPictureShown(false);
}

void MainWindow::nHiddenOrShowBarClick() {
    const bool show = toolBar_->isHidden();
    toolBar_->setVisible(show);
    // Written under the same section and key FormCreate reads, as "1" or "0".
    settings_->userIni().writeString(sectionOf(this), sectionOf(toolBar_),
                                     show ? QStringLiteral("1") : QStringLiteral("0"));
}

void MainWindow::BrowseURL(const QString& address) {
    const QUrl url = core_->browseTarget(address);
    // Invalid addresses are dropped without a message.
    if (url.isValid()) platform::openUrl(url);
}

void MainWindow::openVendorPage(const QString& path) {
    const QUrl url = core_->vendorPage(path);
    if (url.isValid()) BrowseURL(url.toString());
}

void MainWindow::startCalculator() {
    const QString calc = MainWindowCore::findCalculator();
    // Fails both when no calculator is found and when it cannot be started.
    if (calc.isEmpty() || !QProcess::startDetached(calc, {}))
        core_->messages().error(QStringLiteral("系统计算器调用失败！"), QStringLiteral("错误"));
}

void MainWindow::lockScreen() {
    // Commands are tried in order. Each one that exists gets three seconds and must exit normally
    // with code 0. One still running is killed before the next is tried, and the error shows only
    // after all have failed.
    for (const auto& [program, args] : MainWindowCore::lockScreenCommands()) {
        const QString path = QStandardPaths::findExecutable(program);
        if (path.isEmpty()) continue;
        QProcess p;
        p.start(path, args);
        if (p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return;
        if (p.state() != QProcess::NotRunning) p.kill();
    }
    core_->messages().error(QStringLiteral("锁定电脑屏幕失败！"), QStringLiteral("错误"));
}

void MainWindow::showAbout() {
    AboutWindow about(MainWindowCore::fullVersionText(), core_->vendorPage(QStringLiteral("/?")), this);
    about.exec();
}

void MainWindow::quitApplication() {
    // A bill window that refuses to close (its save failed, the clerk went
    // back to it) keeps the program running.
    if (!close()) return;
    terminateRequested_ = true;
    QCoreApplication::quit();
}

bool MainWindow::closeBillWindows() {
    // Stops at the first window that refuses; windows before it are already closed.
    for (QMdiSubWindow* sub : mdi_->subWindowList())
        if (!sub->close()) return false;
    return true;
}

// ---------------------------------------------------------------- events

void MainWindow::closeEvent(QCloseEvent* event) {
    // Bill windows ask about unsaved work themselves; one that stays open
    // stops the closing.
    if (!closeBillWindows()) {
        event->ignore();
        return;
    }
    // The user ini is flushed and the clock stopped only once the close is certain.
    settings_->userIni().flush();
    clock_->stop();
    event->accept();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // A visible guide is hidden on resize through its toggle, which also brings the picture back.
    if (memo_ && memo_->isVisible()) btFirstUserClick();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A double-click on the guide hides it and is consumed.
    if (event->type() == QEvent::MouseButtonDblClick && memo_ && watched == memo_->viewport()) {
        btFirstUserClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace shell
