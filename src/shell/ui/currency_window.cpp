/*
 * A dialog for maintaining currencies: a combo box lists each currency's name with its code as
 * item data, and two edits take a new or changed name and code. All checks and storage go through
 * CurrencyEditor; the dialog only reloads the list on every show and after each successful add,
 * delete or change. When no message sink is given, it makes its own message-box sink and uses
 * that.
 */
#include "shell/ui/currency_window.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/ui/message_box_sink.h"

namespace shell {

// ownSink_, sink_ and editor_ are declared in this order, so the sink is chosen before the editor
// is given it.
CurrencyWindow::CurrencyWindow(store::Database& db, platform::MessageSink* sink, QWidget* parent)
    : QDialog(parent),
      ownSink_(sink ? nullptr : std::make_unique<platform::MessageBoxSink>(this)),
      sink_(sink ? sink : ownSink_.get()),
      editor_(db, *sink_) {
    setObjectName(QStringLiteral("TfrmCom"));
    setWindowTitle(QStringLiteral("币种设置"));
    cbNames_ = new QComboBox(this);
    cbNames_->setObjectName(QStringLiteral("cbNames"));
    edtNewName_ = new QLineEdit(this);
    edtNewName_->setObjectName(QStringLiteral("edtNewName"));
    // The name edit takes at most 8 characters, the code edit at most 3.
    edtNewName_->setMaxLength(8);
    edtNewName_->setPlaceholderText(QStringLiteral("如: 人民币"));
    edtNewName_->setToolTip(QStringLiteral("如: 人民币"));
    edtNewCode_ = new QLineEdit(this);
    edtNewCode_->setObjectName(QStringLiteral("edtNewCode"));
    edtNewCode_->setMaxLength(3);
    edtNewCode_->setPlaceholderText(QStringLiteral("如: ￥"));
    edtNewCode_->setToolTip(QStringLiteral("如: ￥"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("币种名称："), cbNames_);
    form->addRow(QStringLiteral("输入新币种："), edtNewName_);
    form->addRow(QStringLiteral("输入新简码："), edtNewCode_);
    auto* btAdd = new QPushButton(QStringLiteral("增加"), this);
    btAdd->setObjectName(QStringLiteral("btAdd"));
    auto* btDelete = new QPushButton(QStringLiteral("删除"), this);
    btDelete->setObjectName(QStringLiteral("btDelete"));
    auto* btModify = new QPushButton(QStringLiteral("修改"), this);
    btModify->setObjectName(QStringLiteral("btModify"));
    auto* btClose = new QPushButton(QStringLiteral("关闭"), this);
    btClose->setObjectName(QStringLiteral("btClose"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btAdd, btDelete, btModify, btClose}) buttons->addWidget(b);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttons);

    // activated fires only on the user's choice, not on setCurrentIndex(), so reload() does not
    // overwrite the edits.
    connect(cbNames_, &QComboBox::activated, this, &CurrencyWindow::cbNamesChange);
    connect(btAdd, &QPushButton::clicked, this, &CurrencyWindow::btAddClick);
    connect(btDelete, &QPushButton::clicked, this, &CurrencyWindow::btDeleteClick);
    connect(btModify, &QPushButton::clicked, this, &CurrencyWindow::btModifyClick);
    // Close accepts the dialog; every change is already stored by then.
    connect(btClose, &QPushButton::clicked, this, &QDialog::accept);
}

CurrencyWindow::~CurrencyWindow() = default;

void CurrencyWindow::showEvent(QShowEvent* e) {
    // The list is read from the database each time the dialog is shown.
    reload();
    QDialog::showEvent(e);
}

void CurrencyWindow::reload() {
    list_ = editor_.currencies();
    cbNames_->clear();
    for (const auto& c : list_) cbNames_->addItem(c.name, c.code);
    // No entry is selected after a reload, so delete and change act on nothing until the user
    // picks one.
    cbNames_->setCurrentIndex(-1);
}

void CurrencyWindow::cbNamesChange() {
    edtNewName_->setText(cbNames_->currentText());
    edtNewCode_->setText(cbNames_->currentData().toString());
}

void CurrencyWindow::btAddClick() {
    // The list is reloaded only on success; on failure the edits keep what was typed.
    if (editor_.add(edtNewName_->text(), edtNewCode_->text())) reload();
}

void CurrencyWindow::btDeleteClick() {
    // With nothing selected an empty name is passed on to the editor.
    const QString name = cbNames_->currentIndex() >= 0 ? cbNames_->currentText() : QString();
    if (editor_.remove(name)) {
        edtNewName_->clear();
        edtNewCode_->clear();
        reload();
    }
}

void CurrencyWindow::btModifyClick() {
    const QString name = cbNames_->currentIndex() >= 0 ? cbNames_->currentText() : QString();
    switch (editor_.change(name, edtNewName_->text(), edtNewCode_->text())) {
    case CurrencyEditor::Change::NameChanged:
        // On NameChanged the name edit is set back to the selected name.
        edtNewName_->setText(name);
        break;
    case CurrencyEditor::Change::Done: {
        reload();
        // Reselects the entry by the name selected before; findText() gives -1 when no entry has
        // it, leaving nothing selected.
        cbNames_->setCurrentIndex(cbNames_->findText(name));
        break;
    }
    default:
        break;
    }
}

}  // namespace shell
