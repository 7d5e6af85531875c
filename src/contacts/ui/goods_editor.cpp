/*
 * Shows one article in a modal form that the caller fills with setArticle and reads back with
 * article(), and hands saves to GoodsStore, which returns an outcome and a message. Typing a name
 * rewrites the short code through shortCodeOf, so loading a record must set the name before the
 * stored code. The two price fields are filtered in eventFilter. A save that writes a row emits
 * saved, and with "continue add" checked the fields are then emptied for the next entry.
 */
#include "contacts/ui/goods_editor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/message_sink.h"

namespace contacts::ui {

GoodsEditor::GoodsEditor(QSqlDatabase db, platform::MessageSink& sink, QWidget* parent)
    : QDialog(parent), store_(db), sink_(sink) {
    setObjectName(QStringLiteral("Tfrm_GoodInfo"));
    setWindowTitle(QStringLiteral("商品详细资料"));
    setModal(true);

    edtID_ = edit("edtID");
    edtID_->setReadOnly(true);
    edtID_->setFrame(false);
    edtName_ = edit("edtName");
    edtInputCode_ = edit("edtInputCode");
    // setText truncates to this limit too, so a long derived code is cut to kShortCodeLength
    // characters.
    edtInputCode_->setMaxLength(kShortCodeLength);
    edtBrand_ = edit("edtBrand");
    edtIdenty_ = edit("edtIdenty");
    cbUnit_ = new QComboBox(this);
    cbUnit_->setObjectName(QStringLiteral("cbUnit"));
    cbUnit_->setEditable(true);
    cbUnit_->addItems(store_.distinctUnits());
    // No unit is preselected, so a new article's unit stays empty unless one is chosen or typed.
    cbUnit_->setCurrentIndex(-1);
    edtPrice_ = edit("edtPrice");
    edtSpecPrice_ = edit("edtSpecPrice");
    edtRemark_ = edit("edtRemark");
    edtRemark_->setMaxLength(100);
    cbClassify_ = new QComboBox(this);
    cbClassify_->setObjectName(QStringLiteral("cbClassify"));
    cbClassify_->setEditable(true);
    cbClassify_->addItems(store_.distinctCategories());
    cbClassify_->setCurrentIndex(-1);
    ckContinueAdd_ = new QCheckBox(QStringLiteral("客户保存后立即新增"), this);
    ckContinueAdd_->setObjectName(QStringLiteral("ckContinueAdd"));
    // Only the two price fields are watched; every other field takes any input.
    for (QLineEdit* e : {edtPrice_, edtSpecPrice_}) e->installEventFilter(this);

    auto* form = new QFormLayout;
    form->addRow(edtID_);
    form->addRow(QStringLiteral("* 商品名："), edtName_);
    form->addRow(QStringLiteral("输入快捷码："), edtInputCode_);
    auto* brandRow = new QHBoxLayout;
    brandRow->addWidget(edtBrand_, 1);
    brandRow->addWidget(new QLabel(QStringLiteral("（如：T60/WSDC）"), this));
    form->addRow(QStringLiteral("规格型号："), brandRow);
    form->addRow(QStringLiteral("货号："), edtIdenty_);
    form->addRow(QStringLiteral("单位："), cbUnit_);
    form->addRow(QStringLiteral("价格："), edtPrice_);
    form->addRow(QStringLiteral("批价："), edtSpecPrice_);
    form->addRow(QStringLiteral("其他备注："), edtRemark_);
    form->addRow(QStringLiteral("分类："), cbClassify_);
    form->addRow(ckContinueAdd_);
    form->addRow(new QLabel(QStringLiteral("注意:*号为必填项;"), this));

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Without this, Enter in a line edit would click the first button of the dialog.
        b->setAutoDefault(false);
        return b;
    };
    auto* btClear = button("btClear", QStringLiteral("置  空(&N)"));
    auto* btCopy = button("btCopy", QStringLiteral("副  本(&C)"));
    auto* btSave = button("btSave", QStringLiteral("保  存(&S)"));
    auto* btSaveClose = button("btSaveClose", QStringLiteral("保存并关闭"));
    auto* btClose = button("btClose", QStringLiteral("关  闭(&X)"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btClear, btCopy, btSave, btSaveClose, btClose}) buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addLayout(buttons);

    connect(edtName_, &QLineEdit::textChanged, this,
            [this](const QString& name) { edtInputCode_->setText(shortCodeOf(name)); });
    connect(btClear, &QPushButton::clicked, this, &GoodsEditor::btClearClick);
    connect(btCopy, &QPushButton::clicked, this, &GoodsEditor::btCopyClick);
    connect(btSave, &QPushButton::clicked, this, &GoodsEditor::btSaveClick);
    // Closes after the save whatever its outcome, including a refusal.
    connect(btSaveClose, &QPushButton::clicked, this, [this] {
        btSaveClick();
        close();
    });
    connect(btClose, &QPushButton::clicked, this, &QDialog::close);
}

QLineEdit* GoodsEditor::edit(const char* name) {
    auto* e = new QLineEdit(this);
    e->setObjectName(QLatin1String(name));
    return e;
}

bool GoodsEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == edtPrice_ || watched == edtSpecPrice_)) {
        auto* k = static_cast<QKeyEvent*>(event);
        const int key = k->key();
        // Returning false passes these keys on, so Enter and Escape keep their normal dialog
        // handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return false;
        // Digits and the point type; Backspace and every other typing key do nothing.
        if (key == Qt::Key_Backspace) return true;
        const QString t = k->text();
        // Only printable text is judged: "5" or "." gets through and "a" or "," is swallowed,
        // while keys without printable text (arrows, Delete) pass on.
        if (!t.isEmpty() && t.at(0).isPrint() && !(t.size() == 1 && (t[0].isDigit() || t[0] == u'.'))) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void GoodsEditor::setArticle(const Article& a) {
    edtID_->setText(a.id);
    edtName_->setText(a.name);
    // This must come after the name, whose textChanged has just written the derived code into this
    // field.
    edtInputCode_->setText(a.shortCode);  // the stored code, not the derived one
    edtBrand_->setText(a.model);
    edtIdenty_->setText(a.number);
    cbUnit_->setCurrentText(a.unit);
    edtPrice_->setText(a.price);
    edtSpecPrice_->setText(a.wholesale);
    edtRemark_->setText(a.remark);
    cbClassify_->setCurrentText(a.category);
}

Article GoodsEditor::article() const {
    Article a;
    a.id = edtID_->text();
    a.name = edtName_->text();
    a.shortCode = edtInputCode_->text();
    a.model = edtBrand_->text();
    a.number = edtIdenty_->text();
    a.unit = cbUnit_->currentText();
    a.price = edtPrice_->text();
    a.wholesale = edtSpecPrice_->text();
    a.remark = edtRemark_->text();
    a.category = cbClassify_->currentText();
    return a;
}

bool GoodsEditor::btSaveClick() {
    Article a = article();
    QString message;
    const auto r = store_.save(a, &message);
    if (r == GoodsStore::Saved::Refused) {
        sink_.inform(message);
        (a.name.isEmpty() ? edtName_ : edtPrice_)->setFocus();
        return false;
    }
    if (r == GoodsStore::Saved::Failed) {
        sink_.error(message);
        return false;
    }
    cbClassify_->setCurrentText(a.category);
    // A successful outcome may still carry a note, shown as information rather than as an error.
    if (!message.isEmpty()) sink_.inform(message);
    // NothingWritten counts as success for the message but emits no saved and returns false.
    const bool written = r != GoodsStore::Saved::NothingWritten;
    if (written) emit saved();
    // Runs whether or not a row was written.
    if (ckContinueAdd_->isChecked()) btClearClick();
    return written;
}

void GoodsEditor::btClearClick() {
    // The identifier and the category are left as they are.
    for (QLineEdit* e : {edtName_, edtInputCode_, edtBrand_, edtRemark_, edtPrice_, edtSpecPrice_, edtIdenty_})
        e->clear();
    cbUnit_->setCurrentText(QString());
}

// The other fields stay, so the next save sees the same record with an empty identifier.
void GoodsEditor::btCopyClick() { edtID_->clear(); }

}  // namespace contacts::ui
