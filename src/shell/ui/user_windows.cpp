/*
 * Implements the user dialogs over UserStore: login (also used to have an administrator confirm an
 * action), password change, first administrator setup and user management. Each dialog takes an
 * optional MessageSink; when none is given it owns a MessageBoxSink. The checks themselves happen
 * in UserStore, and these windows turn its statuses into messages, focus and enabled states. The
 * user manager keeps rows_ parallel to the grid rows and switches between Browse, Insert and Edit;
 * reload refreshes both and always returns to Browse.
 */
#include "shell/ui/user_windows.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "platform/ui/message_box_sink.h"

namespace shell {

namespace {
// Length cap for typed user names in the login, setup and manager name boxes.
constexpr int kMaxField = 30;

QLabel* heading(const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    // The heading is 4 points larger than the label's default font, bold and centred.
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    l->setFont(f);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// The limit is said in the box until something is typed.
QLineEdit* passwordBox(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    e->setMaxLength(MaxPasswordLength);
    e->setPlaceholderText(passwordLengthRule());
    return e;
}

QPushButton* button(const QString& name, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // With autoDefault off, Enter in a dialog presses no button unless one is marked default, as
    // in the setup window.
    b->setAutoDefault(false);
    return b;
}
}  // namespace

// ---------------------------------------------------------------- login

LoginWindow::LoginWindow(store::Database& db, platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      users_(db) {
    // Above, ownSink_ is created only when no sink is given; it is declared before sink_, so it
    // already exists when sink_ takes its pointer.
    setObjectName(QStringLiteral("TfrmUserLogin"));
    setWindowTitle(QStringLiteral("操作员切换及登录"));
    cbUserName_ = new QComboBox(this);
    cbUserName_->setObjectName(QStringLiteral("cbUserName"));
    cbUserName_->setEditable(true);
    cbUserName_->lineEdit()->setMaxLength(kMaxField);
    cbUserName_->setMinimumWidth(180);
    edtPasswd_ = passwordBox(QStringLiteral("edtPasswd"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), cbUserName_);
    form->addRow(QStringLiteral("密  码："), edtPasswd_);
    hint_ = new QLabel(QStringLiteral("(*初始密码为空)"), this);
    form->addRow(QString(), hint_);
    btLogin_ = button(QStringLiteral("btLogin"), QStringLiteral("登录"), this);
    auto* btCancel = button(QStringLiteral("btCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btLogin_);
    buttons->addWidget(btCancel);
    auto* lay = new QVBoxLayout(this);
    heading_ = heading(QStringLiteral("操作员登录"), this);
    reason_ = new QLabel(this);
    reason_->setObjectName(QStringLiteral("lbReason"));
    reason_->setWordWrap(true);
    reason_->hide();
    lay->addWidget(heading_);
    lay->addWidget(reason_);
    lay->addLayout(form);
    lay->addLayout(buttons);

    // A failed read shows a generic database message and leaves the box empty; an empty list also
    // leaves it empty, and since the box is editable a name can still be typed.
    QString error;
    if (const auto names = users_.userNames(&error)) {
        cbUserName_->addItems(*names);
        if (!names->isEmpty()) cbUserName_->setCurrentIndex(0);
    } else {
        sink_->error(QStringLiteral("数据库访问出错，请确认系统的完整性未被破坏~"), QStringLiteral("错误"));
    }
    connect(btLogin_, &QPushButton::clicked, this, &LoginWindow::btLoginClick);
    // Enter in the password box logs in the same way as the button.
    connect(edtPasswd_, &QLineEdit::returnPressed, this, &LoginWindow::btLoginClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtPasswd_->setFocus();
}

LoginWindow::~LoginWindow() = default;

// Confirmation mode stays on for the rest of this window's life. The name list is replaced by
// administrator names only, though the editable box still accepts a typed name, and the reason
// label shows only when reason is non-empty.
void LoginWindow::askForAdministrator(const QString& reason) {
    administratorOnly_ = true;
    setWindowTitle(QStringLiteral("管理员验证"));
    heading_->setText(QStringLiteral("管理员验证"));
    reason_->setText(reason);
    reason_->setVisible(!reason.isEmpty());
    hint_->hide();  // an administrator who may confirm has a password
    cbUserName_->clear();
    cbUserName_->addItems(users_.administratorNames());
    edtPasswd_->setFocus();
}

void LoginWindow::btLoginClick() {
    // btLoginClick is public and also wired to Enter, so a disabled button marks a running wait
    // and any call during it does nothing.
    if (!btLogin_->isEnabled()) return;
    const auto r = users_.login(cbUserName_->currentText(), edtPasswd_->text());
    switch (r.status) {
    case UserStore::LoginStatus::EmptyName:
        sink_->inform(QStringLiteral("请选择正确的用户名~"), QStringLiteral("提示"));
        cbUserName_->setFocus();
        return;
    case UserStore::LoginStatus::Ok:
        // In confirmation mode a correct login by a non-administrator counts as a failure and
        // feeds the throttle, and userName_ and roleName_ are not set.
        if (administratorOnly_ && r.role != AdministratorRole) {
            failed_ = true;
            throttle_.failed();
            sink_->error(QStringLiteral("只有管理员才能进行此操作！"), QStringLiteral("提示"));
            return;
        }
        throttle_.succeeded();
        userName_ = r.userName;
        roleName_ = r.role;
        // The check trims, so a password of spaces, for example "   ", also triggers the warning.
        if (edtPasswd_->text().trimmed().isEmpty())
            sink_->inform(QStringLiteral("您的登录密码为空，任何人都能以您的身份登录，请在【用户管理】中修改密码。"),
                          QStringLiteral("提示"));
        // The password is cleared before accept so it does not remain in the box if the dialog is
        // shown again.
        edtPasswd_->clear();
        accept();
        return;
    case UserStore::LoginStatus::Wrong:
    // A database error is handled like a wrong password: the identity is cleared and the throttle
    // counts a failure. The two messages differ only in word order.
    case UserStore::LoginStatus::DatabaseError:
        userName_.clear();
        roleName_.clear();
        failed_ = true;
        throttle_.failed();
        sink_->error(r.status == UserStore::LoginStatus::Wrong ? QStringLiteral("用户名或密码输入错误~")
                                                                : QStringLiteral("密码或用户名输入错误~"),
                     QStringLiteral("提示"));
        // The throttle decides the wait after the failure. For example, a delay of 2000 ms keeps
        // the button and password box disabled for two seconds. The timer is tied to this, so it
        // is dropped if the window is destroyed first.
        if (const int wait = throttle_.delayMs(); wait > 0) {
            btLogin_->setEnabled(false);
            edtPasswd_->setEnabled(false);
            QTimer::singleShot(wait, this, [this] {
                btLogin_->setEnabled(true);
                edtPasswd_->setEnabled(true);
                edtPasswd_->setFocus();
            });
        }
        return;
    }
}

// ---------------------------------------------------------------- password change

PasswordChangeWindow::PasswordChangeWindow(store::Database& db, const QString& presetUser, bool onlyUser,
                                           platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      db_(db),
      users_(db) {
    setObjectName(QStringLiteral("TfrmModifyPassword"));
    setWindowTitle(QStringLiteral("更改系统登录密码"));
    cbUserName_ = new QComboBox(this);
    cbUserName_->setObjectName(QStringLiteral("cbUserName"));
    cbUserName_->setMinimumWidth(180);
    // With onlyUser the list holds presetUser alone; otherwise it holds every user, and a failed
    // read leaves it empty without a message.
    if (onlyUser) {
        cbUserName_->addItem(presetUser);
    } else if (const auto names = users_.userNames()) {
        cbUserName_->addItems(*names);
    }
    // findText returns -1 when presetUser is absent, and qMax turns that into 0. For example,
    // "bob" at index 2 selects 2, and an unknown name selects the first entry.
    cbUserName_->setCurrentIndex(qMax(0, cbUserName_->findText(presetUser)));
    edtOld_ = passwordBox(QStringLiteral("edtOldPasswd"), this);
    edtNew1_ = passwordBox(QStringLiteral("edtNewPasswd1"), this);
    edtNew2_ = passwordBox(QStringLiteral("edtNewPasswd2"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), cbUserName_);
    form->addRow(QStringLiteral("输入旧密码："), edtOld_);
    form->addRow(QStringLiteral("输入新密码："), edtNew1_);
    form->addRow(QStringLiteral("确认新密码："), edtNew2_);
    form->addRow(QString(), new QLabel(QStringLiteral("(初始密码为空)"), this));
    auto* btModify = button(QStringLiteral("btModify"), QStringLiteral("修改"), this);
    auto* btClose = button(QStringLiteral("btClose"), QStringLiteral("关闭"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btModify);
    buttons->addWidget(btClose);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("登录密码修改"), this));
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(btModify, &QPushButton::clicked, this, &PasswordChangeWindow::btModifyClick);
    // 关闭 accepts, so closing by button does not count as a rejection.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

PasswordChangeWindow::~PasswordChangeWindow() = default;

void PasswordChangeWindow::btModifyClick() {
    QString error;
    // Every check, including the match of the two new entries, the length rule and the old
    // password, happens inside changePassword; each status below only picks the message and focus.
    switch (users_.changePassword(cbUserName_->currentText(), edtOld_->text(), edtNew1_->text(), edtNew2_->text(),
                                  &error)) {
    case UserStore::ChangeStatus::Mismatch:
        sink_->inform(QStringLiteral("密码两次输入不一致！"), QStringLiteral("提示"));
        return;
    case UserStore::ChangeStatus::TooLong:
        sink_->inform(QStringLiteral("新密码太长，") + passwordLengthRule() + QStringLiteral("！"),
                      QStringLiteral("提示"));
        return;
    case UserStore::ChangeStatus::WrongOld:
        sink_->error(QStringLiteral("用户名或密码输入有错误，请重新输入."), QStringLiteral("密码错误"));
        // Only the old password is cleared, so the new entries survive a mistyped old one.
        edtOld_->clear();
        edtOld_->setFocus();
        return;
    case UserStore::ChangeStatus::DatabaseError:
        // The store's error text is appended to the message.
        sink_->error(QStringLiteral("密码修改失败，错误=") + error, QStringLiteral("错误"));
        return;
    case UserStore::ChangeStatus::Ok:
        sink_->inform(QStringLiteral("密码修改成功,请牢记新密码。"), QStringLiteral("消息"));
        // Different fillers: pressing 修改 again reports that they differ.
        edtNew1_->setText(QStringLiteral("~1~"));
        edtNew2_->setText(QStringLiteral("~2~"));
        return;
    }
}

// ---------------------------------------------------------------- first administrator

AdministratorSetupWindow::AdministratorSetupWindow(store::Database& db, const QString& reason,
                                                   platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      users_(db) {
    setObjectName(QStringLiteral("TfrmAdminSetup"));
    setWindowTitle(QStringLiteral("设置管理员"));
    setMinimumWidth(380);
    auto* why = new QLabel(reason, this);
    why->setObjectName(QStringLiteral("lbReason"));
    why->setWordWrap(true);
    cbUserName_ = new QComboBox(this);
    cbUserName_->setObjectName(QStringLiteral("cbUserName"));
    cbUserName_->setEditable(true);
    cbUserName_->lineEdit()->setMaxLength(kMaxField);
    cbUserName_->setMinimumWidth(180);
    // An administrator without a password is the one to protect first.
    const QStringList admins = users_.administratorNames();
    // With no administrator yet, "admin" is offered; the box is editable, so another name can be
    // typed.
    cbUserName_->addItems(admins.isEmpty() ? QStringList{QStringLiteral("admin")} : admins);
    edtNew1_ = passwordBox(QStringLiteral("edtNewPasswd1"), this);
    edtNew2_ = passwordBox(QStringLiteral("edtNewPasswd2"), this);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("管理员用户名："), cbUserName_);
    form->addRow(QStringLiteral("输入新密码："), edtNew1_);
    form->addRow(QStringLiteral("确认新密码："), edtNew2_);
    auto* btOk = button(QStringLiteral("btOk"), QStringLiteral("确定"), this);
    // Marked default, so Enter in a password box presses 确定.
    btOk->setDefault(true);
    auto* btCancel = button(QStringLiteral("btCancel"), QStringLiteral("取消"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("设置管理员及其密码"), this));
    lay->addWidget(why);
    lay->addLayout(form);
    lay->addLayout(buttons);
    connect(btOk, &QPushButton::clicked, this, &AdministratorSetupWindow::btOkClick);
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);
    edtNew1_->setFocus();
}

AdministratorSetupWindow::~AdministratorSetupWindow() = default;

void AdministratorSetupWindow::btOkClick() {
    QString error;
    // setUpAdministrator reports a failure through its result and the error text, and the window
    // stays open for correction.
    if (!users_.setUpAdministrator(cbUserName_->currentText(), edtNew1_->text(), edtNew2_->text(),
                                   &error)) {
        sink_->error(QStringLiteral("设置管理员失败：") + error, QStringLiteral("提示"));
        return;
    }
    // The name is kept trimmed, so " root " is recorded as "root".
    userName_ = cbUserName_->currentText().trimmed();
    sink_->inform(QStringLiteral("管理员“") + userName_ + QStringLiteral("”的密码已设置，请牢记。"),
                  QStringLiteral("消息"));
    accept();
}

// ---------------------------------------------------------------- user management

UserManagerWindow::UserManagerWindow(store::Database& db, platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      db_(db),
      users_(db) {
    setObjectName(QStringLiteral("TfrmUserManage"));
    setWindowTitle(QStringLiteral("用户及权限管理"));
    // Four columns, in the same order as the cells written in reload.
    grid_ = new QTableWidget(0, 4, this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("用户名"), QStringLiteral("操作角色"),
                                      QStringLiteral("最后登录时间"), QStringLiteral("备注")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 120);
    grid_->setColumnWidth(1, 100);
    grid_->setColumnWidth(2, 150);
    edtUserName_ = new QLineEdit(this);
    edtUserName_->setObjectName(QStringLiteral("edtUserName"));
    edtUserName_->setMaxLength(kMaxField);
    edtPassword_ = passwordBox(QStringLiteral("edtPassword"), this);
    // The password box is never editable and only shows whether a password exists; passwords
    // change only through the reset and change buttons.
    edtPassword_->setReadOnly(true);
    cbRole_ = new QComboBox(this);
    cbRole_->setObjectName(QStringLiteral("cbRoleName"));
    cbRole_->addItems(userRoles());
    edtRemark_ = new QLineEdit(this);
    edtRemark_->setObjectName(QStringLiteral("edtRemark"));
    edtRemark_->setMaxLength(200);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("用户名："), edtUserName_);
    form->addRow(QStringLiteral("密码："), edtPassword_);
    form->addRow(QStringLiteral("操作角色："), cbRole_);
    form->addRow(QStringLiteral("备注："), edtRemark_);

    auto* buttons = new QHBoxLayout;
    // The order of defs fixes the indexes used in the connects below, so reordering entries
    // rewires the buttons.
    const std::pair<const char*, QString> defs[] = {
        {"btAdd", QStringLiteral("添加")},          {"btEdit", QStringLiteral("修改")},
        {"btPost", QStringLiteral("提交刷新")},     {"btDelete", QStringLiteral("删除选中")},
        {"btReset", QStringLiteral("重置密码")},    {"btChangePassword", QStringLiteral("修改密码")},
        {"btClose", QStringLiteral("关闭")}};
    std::vector<QPushButton*> bs;
    for (const auto& [name, text] : defs) {
        bs.push_back(button(QString::fromLatin1(name), text, this));
        buttons->addWidget(bs.back());
    }
    connect(bs[0], &QPushButton::clicked, this, &UserManagerWindow::btAddClick);
    connect(bs[1], &QPushButton::clicked, this, &UserManagerWindow::btEditClick);
    connect(bs[2], &QPushButton::clicked, this, &UserManagerWindow::btPostClick);
    connect(bs[3], &QPushButton::clicked, this, &UserManagerWindow::btDeleteClick);
    connect(bs[4], &QPushButton::clicked, this, &UserManagerWindow::btResetClick);
    connect(bs[5], &QPushButton::clicked, this, &UserManagerWindow::btChangePasswordClick);
    connect(bs[6], &QPushButton::clicked, this, &QDialog::accept);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(heading(QStringLiteral("用户及权限管理"), this));
    lay->addWidget(grid_, 1);
    lay->addLayout(form);
    lay->addLayout(buttons);
    resize(640, 480);

    // By default the password window is shown modally.
    showPasswordWindow = [](PasswordChangeWindow& w) { w.exec(); };
    // Fields follow the current row only in Browse, so moving the selection while adding or
    // editing keeps what was typed.
    connect(grid_, &QTableWidget::currentCellChanged, this, [this] {
        if (mode_ == Mode::Browse) showCurrentRow();
    });
    reload();
}

UserManagerWindow::~UserManagerWindow() = default;

void UserManagerWindow::reload() {
    QString error;
    const auto rows = users_.users(&error);
    // On a failed read the previous rows, grid and mode are kept.
    if (!rows) {
        sink_->error(QStringLiteral("数据库访问出错，请确认系统的完整性未被破坏~"), QStringLiteral("错误"));
        return;
    }
    rows_ = *rows;
    grid_->clearSelection();
    // Dropping to zero rows first discards every old item before the grid is resized.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(rows_.size()));
    for (int r = 0; r < static_cast<int>(rows_.size()); ++r) {
        const auto& u = rows_[static_cast<std::size_t>(r)];
        const QString cells[] = {u.name, u.role, u.lastLogin, u.remark};
        for (int c = 0; c < 4; ++c) grid_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    setMode(Mode::Browse);
    // NoUpdate makes row 0 current without selecting it, so delete and reset act only on rows the
    // user selects.
    if (!rows_.empty()) grid_->setCurrentCell(0, 0, QItemSelectionModel::NoUpdate);
    // Called directly, since the current cell may stay at row 0 and then no currentCellChanged
    // signal fires.
    showCurrentRow();
}

void UserManagerWindow::showCurrentRow() {
    const int r = grid_->currentRow();
    // With no valid current row the text fields are cleared, and the role box keeps its choice.
    if (r < 0 || r >= static_cast<int>(rows_.size())) {
        edtUserName_->clear();
        edtPassword_->clear();
        edtRemark_->clear();
        return;
    }
    const auto& u = rows_[static_cast<std::size_t>(r)];
    edtUserName_->setText(u.name);
    // The stored value is never shown; only whether there is one.
    edtPassword_->setText(u.hasPassword ? QStringLiteral("********") : QString());
    const int role = cbRole_->findText(u.role);
    if (role >= 0) {
        cbRole_->setCurrentIndex(role);
    } else {
        // A role not in the list leaves the role box blank rather than showing a wrong role.
        cbRole_->setCurrentIndex(-1);
    }
    edtRemark_->setText(u.remark);
}

void UserManagerWindow::setMode(Mode m) {
    mode_ = m;
    // Insert and Edit both unlock name, remark and role; the password box stays read-only in every
    // mode.
    const bool editing = m != Mode::Browse;
    edtUserName_->setReadOnly(!editing);
    edtRemark_->setReadOnly(!editing);
    cbRole_->setEnabled(editing);
}

void UserManagerWindow::btAddClick() {
    setMode(Mode::Insert);
    edtUserName_->clear();
    edtPassword_->clear();
    edtRemark_->clear();
    // A new user starts with the last role in the list.
    cbRole_->setCurrentIndex(cbRole_->count() - 1);
    edtUserName_->setFocus();
}

void UserManagerWindow::btEditClick() {
    if (grid_->currentRow() < 0) return;
    // Refreshes the fields from the stored row, discarding anything typed since.
    showCurrentRow();
    setMode(Mode::Edit);
    edtUserName_->setFocus();
}

void UserManagerWindow::btPostClick() {
    // In Browse, 提交刷新 only re-reads the users.
    if (mode_ == Mode::Browse) {
        reload();
        return;
    }
    QString error;
    bool ok = false;
    if (mode_ == Mode::Insert) {
        ok = users_.addUser(edtUserName_->text(), cbRole_->currentText(), edtRemark_->text(), &error);
    } else {
        const int r = grid_->currentRow();
        // With no valid current row ok stays false and error stays empty, so only the bare failure
        // message is shown.
        if (r >= 0 && r < static_cast<int>(rows_.size()))
            ok = users_.updateUser(rows_[static_cast<std::size_t>(r)].id, edtUserName_->text(),
                                   cbRole_->currentText(), edtRemark_->text(), &error);
    }
    if (!ok) {
        // The fields keep what was typed so the user can correct it.
        sink_->error(QStringLiteral("保存失败：") + error, QStringLiteral("提示"));
        return;
    }
    // The name is captured before reload, because reload rewrites the fields from row 0.
    const QString name = edtUserName_->text().trimmed();
    reload();
    // The loop does not stop at a match, so the last row with that name becomes current.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, 0)->text() == name) grid_->setCurrentCell(r, 0);
}

std::vector<int> UserManagerWindow::selectedIds() const {
    // selectedRows can list rows in any order; the set removes duplicates and sorts them, so rows
    // {2, 0} yield the ids of row 0 then row 2. Rows beyond rows_ are dropped.
    std::set<int> rows;
    for (const auto& idx : grid_->selectionModel()->selectedRows()) rows.insert(idx.row());
    std::vector<int> ids;
    for (int r : rows)
        if (r < static_cast<int>(rows_.size())) ids.push_back(rows_[static_cast<std::size_t>(r)].id);
    return ids;
}

void UserManagerWindow::btDeleteClick() {
    const auto ids = selectedIds();
    bool self = false;
    // Self-deletion is detected only when setCurrentUser was called, by matching the name against
    // the selected ids.
    for (const UserRow& u : rows_)
        if (!currentUser_.isEmpty() && u.name == currentUser_ &&
            std::find(ids.begin(), ids.end(), u.id) != ids.end())
            self = true;
    const QString warning = self ? QStringLiteral("选中的用户中有您自己（") + currentUser_ +
                                       QStringLiteral("），删除后您将退出登录。\r\n")
                                 : QString();
    if (ids.empty()) {
        sink_->inform(QStringLiteral("没有选中任何要删除的用户"), QStringLiteral("提示"));
    } else if (sink_->askYesNo(warning + QStringLiteral("用户删除将无法找回，用户处理的订单等数据并"
                                                        "不会删除，确认删除这些用户吗？"),
                               QStringLiteral("删除确认"))) {
        QString error;
        // A negative count means failure; otherwise it is the number of users deleted.
        const int n = users_.deleteUsers(ids, &error);
        if (n < 0) {
            sink_->error(QStringLiteral("删除失败：") + error, QStringLiteral("提示"));
        } else {
            sink_->inform(QString::number(n) + QStringLiteral("个用户删除成功！"), QStringLiteral("提示"));
            reload();
            if (self) {
                // Whoever deleted themselves manages nothing any more.
                currentUser_.clear();
                emit currentUserDeleted();
                accept();
                return;
            }
        }
    }
    // The selection is cleared on every path except self-deletion, including an empty selection
    // and a declined confirmation.
    grid_->clearSelection();
}

void UserManagerWindow::btResetClick() {
    const auto ids = selectedIds();
    if (ids.empty()) {
        sink_->inform(QStringLiteral("没有选中任何重置的用户"), QStringLiteral("提示"));
        return;
    }
    // After confirmation, the selected users' passwords are reset to empty.
    if (!sink_->askYesNo(QStringLiteral("确定要重置选中用户的密码为空吗？"), QStringLiteral("确认"))) return;
    QString error;
    const int n = users_.resetPasswords(ids, &error);
    if (n < 0) {
        sink_->error(QStringLiteral("重置失败：") + error, QStringLiteral("提示"));
        return;
    }
    sink_->inform(QString::number(n) + QStringLiteral("个用户密码重置成功！"), QStringLiteral("提示"));
    reload();
}

void UserManagerWindow::btChangePasswordClick() {
    const int r = grid_->currentRow();
    // The current row's name is preset, or nothing when no row is current. The window lists all
    // users and shares this window's sink.
    const QString preset = r >= 0 && r < static_cast<int>(rows_.size()) ? rows_[static_cast<std::size_t>(r)].name
                                                                         : QString();
    PasswordChangeWindow w(db_, preset, false, sink_, this);
    showPasswordWindow(w);
    // A reload follows so the password marks reflect any change made in the window.
    reload();
}

}  // namespace shell
