/*
 * Builds a modal-style dialog that upgrades the databases through a store::SchemaUpgrade and
 * reports its progress. The user picks the old program, runs the environment check, which enables
 * the start button, and then starts the upgrade. run() works in the GUI thread, so the progress
 * handler repaints the label at once and the idle handler keeps painting alive. While the dialog
 * is shown, a timer pulls it back to the front every two seconds.
 */
#include "templates/ui/upgrade_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/message_box_sink.h"
#include "store/settings.h"

namespace templates::ui {

// With a null sink the window creates a message-box sink parented to itself and owns it. ownSink_
// is declared before sink_ and upgrade_, so *sink_ is valid by the time SchemaUpgrade is
// constructed.
UpgradeWindow::UpgradeWindow(store::Database& db, store::Settings& settings, platform::MessageSink* sink,
                             const QString& templateFile, const QString& programFile, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      upgrade_(std::make_unique<store::SchemaUpgrade>(db, settings, *sink_, templateFile,
                                                      QStringLiteral(BILLPRINT_VERSION))) {
    setObjectName(QStringLiteral("TfrmUp2NewVersion"));
    setWindowTitle(QStringLiteral("青岚软件升级包"));
    auto* heading = new QLabel(QStringLiteral("升级到V9.33"), this);
    heading->setObjectName(QStringLiteral("lbTitle"));
    QFont f = heading->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    heading->setFont(f);
    auto* note = new QPlainTextEdit(this);
    note->setObjectName(QStringLiteral("Memo1"));
    note->setReadOnly(true);
    note->setPlainText(QStringLiteral(
        "本次升级将在原处更新当前软件的数据库和模板样本库，已有的单据、模板和资料都会保留：\n"
        "1、补齐各数据表新版本需要的字段（模板控件、单据项目、模板表、收件人列表、快递单记录）；\n"
        "2、补齐快递单的费用、勾选和自定义项目；项目编码统一为大写，控件类型统一修正；\n"
        "3、补齐模板的种类名称，把常见快递模板和各类默认模板设为常用模板；\n"
        "4、记录模板样本库的版本，建立导入列名对照表（已有的对照不会改动）。\n"
        "升级前建议先备份 Data 文件夹。"));
    // With an empty programFile, the placeholder text is what btEnvTestClick passes to
    // environmentMessage, unless Browse has replaced it.
    cbAppFile_ = new QLineEdit(programFile.isEmpty() ? QStringLiteral("请选择..") : programFile, this);
    cbAppFile_->setObjectName(QStringLiteral("cbAppFile"));
    // The field is disabled, so its text changes only through btBrowseClick.
    cbAppFile_->setEnabled(false);
    auto* btBrowse = new QPushButton(QStringLiteral("浏览"), this);
    btBrowse->setObjectName(QStringLiteral("btBrowse"));
    auto* btEnvTest = new QPushButton(QStringLiteral("  升级环境检测"), this);
    btEnvTest->setObjectName(QStringLiteral("btEnvTest"));
    lbMessage_ = new QLabel(QStringLiteral("进度:"), this);
    lbMessage_->setObjectName(QStringLiteral("lbMessage"));
    bar_ = new QProgressBar(this);
    bar_->setObjectName(QStringLiteral("ProgressBar1"));
    // This is only the starting range: the progress handler replaces the maximum with whatever
    // run() reports.
    bar_->setRange(0, 150);
    bar_->setValue(0);
    auto* btStart = new QPushButton(QStringLiteral("3、开始升级"), this);
    btStart->setObjectName(QStringLiteral("btStartUpdate"));
    // Disabled until the environment check. Only btEnvTestClick and the outcome handling in
    // btStartUpdateClick enable it.
    btStart->setEnabled(false);
    auto* btClose = new QPushButton(QStringLiteral("4、关   闭"), this);
    btClose->setObjectName(QStringLiteral("BitBtn4"));

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("1、第一步，老版本的软件路径："), this), 0, 0, 1, 2);
    grid->addWidget(cbAppFile_, 1, 0);
    grid->addWidget(btBrowse, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("2、第二步，升级环境检测："), this), 2, 0, 1, 2);
    grid->addWidget(btEnvTest, 3, 0, Qt::AlignLeft);
    grid->addWidget(lbMessage_, 4, 0, 1, 2);
    grid->addWidget(bar_, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btStart);
    buttons->addWidget(btClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(heading);
    lay->addWidget(note, 1);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    resize(560, 460);
    // QDialog makes push buttons auto-default, so Enter would press one of them. Turning that off
    // keeps Enter from starting the upgrade or closing the window.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);

    // run() blocks the event loop, so repaint() draws the new text immediately instead of waiting
    // for a paint event.
    upgrade_->setProgressHandler([this](int pos, int max, const QString& text) {
        bar_->setMaximum(max);
        bar_->setValue(pos);
        lbMessage_->setText(text);
        lbMessage_->repaint();
    });
    // Only non-input events are processed during the run, so clicks and keys cannot re-enter the
    // window's handlers mid-upgrade while paints and timers still happen.
    upgrade_->setIdleHandler([] { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });

    // The upgrade window keeps the focus while it is open.
    focusTimer_ = new QTimer(this);
    // Started in showEvent and stopped in closeEvent, so the window pulls itself to the front only
    // while it is open.
    focusTimer_->setInterval(2000);
    connect(focusTimer_, &QTimer::timeout, this, [this] { activateWindow(); });

    connect(btBrowse, &QPushButton::clicked, this, &UpgradeWindow::btBrowseClick);
    connect(btEnvTest, &QPushButton::clicked, this, &UpgradeWindow::btEnvTestClick);
    connect(btStart, &QPushButton::clicked, this, &UpgradeWindow::btStartUpdateClick);
    // Closing goes through closeEvent, which also stops the focus timer.
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
}

UpgradeWindow::~UpgradeWindow() = default;

// Returns null when no child push button has that object name.
QPushButton* UpgradeWindow::button(const QString& name) const { return findChild<QPushButton*>(name); }

void UpgradeWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    focusTimer_->start();
}

void UpgradeWindow::closeEvent(QCloseEvent* event) {
    focusTimer_->stop();
    QDialog::closeEvent(event);
}

void UpgradeWindow::btBrowseClick() {
    // The dialog opens at the current path text. Cancelling returns an empty name, which leaves
    // the field unchanged.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("老版本的软件路径"), cbAppFile_->text());
    if (!file.isEmpty()) cbAppFile_->setText(file);
}

void UpgradeWindow::btEnvTestClick() {
    // The start button becomes clickable whatever the check reports.
    button(QStringLiteral("btStartUpdate"))->setEnabled(true);
    sink_->inform(store::SchemaUpgrade::environmentMessage(cbAppFile_->text()));
}

void UpgradeWindow::btStartUpdateClick() {
    QPushButton* start = button(QStringLiteral("btStartUpdate"));
    start->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Synchronous: the wait cursor stays until run() returns, and the progress and idle handlers
    // are the only updates in the meantime.
    const auto outcome = upgrade_->run();
    QApplication::restoreOverrideCursor();
    switch (outcome) {
        case store::SchemaUpgrade::Outcome::AlreadyCurrent: break;  // stays disabled
        // On success the button is re-enabled and the window closes.
        case store::SchemaUpgrade::Outcome::Done:
            start->setEnabled(true);
            close();
            break;
        // An incomplete or failed run leaves the button enabled so the upgrade can be started
        // again.
        case store::SchemaUpgrade::Outcome::Incomplete:
        case store::SchemaUpgrade::Outcome::Failed: start->setEnabled(true); break;
    }
}

}  // namespace templates::ui
