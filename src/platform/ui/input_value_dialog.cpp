/*
 * A modal dialog asks for one value in an editable combo box. setup must run before exec: it maps
 * the type name to Integer, Decimal or Text and sets the validator, presets and length limit to
 * match. While the dialog is open, an event filter on the combo's line edit refuses characters the
 * type does not allow and explains why in the hint label. It also sends Enter to the OK handler,
 * which refuses an empty value through the message sink. giveMeAnValue runs the whole exchange for
 * callers.
 */
#include "platform/ui/input_value_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "platform/ui/message_box_sink.h"

namespace platform {

InputValueDialog::InputValueDialog(QWidget* parent, MessageSink* sink) : QDialog(parent), sink_(sink) {
    setObjectName(QStringLiteral("TfrmInputValue"));
    setWindowTitle(QStringLiteral("用户输入"));
    // Without a sink from the caller the dialog makes and owns a MessageBoxSink, so sink_ is never
    // null when btOkClick uses it.
    if (!sink_) {
        ownSink_ = std::make_unique<MessageBoxSink>(this);
        sink_ = ownSink_.get();
    }
    prompt_ = new QLabel(QStringLiteral("请输入:"), this);
    prompt_->setObjectName(QStringLiteral("lbTitle"));
    prompt_->setWordWrap(true);
    edtValue_ = new QComboBox(this);
    edtValue_->setObjectName(QStringLiteral("edtValue"));
    edtValue_->setEditable(true);
    edtValue_->setInsertPolicy(QComboBox::NoInsert);
    edtValue_->setMinimumWidth(260);
    prompt_->setBuddy(edtValue_);
    hint_ = new QLabel(this);
    hint_->setObjectName(QStringLiteral("lbHint"));
    btOk_ = new QPushButton(QStringLiteral("确 定(&Y)"), this);
    btOk_->setObjectName(QStringLiteral("btOK"));
    btCancel_ = new QPushButton(QStringLiteral("取 消(&C)"), this);
    btCancel_->setObjectName(QStringLiteral("btCancel"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk_);
    buttons->addWidget(btCancel_);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(prompt_);
    lay->addWidget(edtValue_);
    lay->addWidget(hint_);
    lay->addLayout(buttons);

    // The filter sits on the line edit, not on the combo, because that is the widget that receives
    // the keys and double-clicks.
    edtValue_->lineEdit()->installEventFilter(this);
    connect(btOk_, &QPushButton::clicked, this, &InputValueDialog::btOkClick);
    connect(btCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

InputValueDialog::~InputValueDialog() = default;

// Case and surrounding spaces are ignored, so " int " gives Integer; an empty or unknown name
// gives Text.
InputValueDialog::ValueType InputValueDialog::typeOf(const QString& typeName) {
    const QString t = typeName.trimmed().toUpper();
    if (t == QLatin1String("INT") || t == QLatin1String("INTEGER")) return ValueType::Integer;
    if (t == QLatin1String("FLOAT") || t == QLatin1String("REAL") || t == QLatin1String("DOUBLE"))
        return ValueType::Decimal;
    return ValueType::Text;
}

void InputValueDialog::setup(const QString& title, const QString& defaultValue, const QString& typeName) {
    prompt_->setText(title.isEmpty() ? QStringLiteral("请输入:") : title);
    type_ = typeOf(typeName);
    // The old presets, validator and length limit are removed first, so a dialog set up again for
    // another type keeps nothing of the last one.
    edtValue_->clear();
    QLineEdit* line = edtValue_->lineEdit();
    line->setValidator(nullptr);
    line->setMaxLength(32767);
    if (type_ == ValueType::Integer) {
        edtValue_->addItems({QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("10"),
                             QStringLiteral("20"), QStringLiteral("25"), QStringLiteral("30"),
                             QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("200"),
                             QStringLiteral("500"), QStringLiteral("1000")});
        // Seven digits at most, so the largest integer accepted is 9999999.
        line->setMaxLength(7);
        // Pasted text obeys the same rule as typed keys.
        line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
    } else if (type_ == ValueType::Decimal) {
        line->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), line));
    }
    edtValue_->setEditText(defaultValue);
    hint_->clear();
    value_.clear();
}

bool InputValueDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edtValue_->lineEdit()) {
        // A double-click selects the whole value instead of one word, and the event stops here.
        if (event->type() == QEvent::MouseButtonDblClick) {
            edtValue_->lineEdit()->selectAll();
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(event);
            // Enter on the keyboard or keypad goes straight to the OK handler, which closes the
            // dialog only on a non-empty value.
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                btOkClick();
                return true;
            }
            const QString text = k->text();
            // Keys without a character (arrows, Delete, Home …) move or edit
            // as always; only typed characters are checked.
            const bool typed = !text.isEmpty() && !(k->modifiers() & Qt::ControlModifier);
            if (typed && type_ != ValueType::Text) {
                const QChar c = text.at(0);
                // Backspace and Escape carry a character yet must keep working, so they count as
                // allowed.
                const bool control = c == u'\b' || c == u'\x1b';
                const bool ok = control || c.isDigit() ||
                                (type_ == ValueType::Decimal && c == u'.');
                // isDigit is also true for digits of other scripts, such as full-width ones, so
                // any code above 0x7f is refused as well; a refused key is swallowed and only the
                // hint changes.
                if (!ok || (c.isDigit() && c.unicode() > 0x7f)) {
                    hint_->setText(type_ == ValueType::Integer
                                       ? QStringLiteral("提示：只能输入数字,谢谢！")
                                       : QStringLiteral("提示:只能输入数字及点(如: 12.5 )！"));
                    return true;
                }
            }
            if (typed) hint_->clear();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InputValueDialog::btOkClick() {
    const QString v = edtValue_->currentText().trimmed();
    // A value of only spaces counts as empty; the dialog stays open with focus back in the box.
    if (v.isEmpty()) {
        sink_->inform(QStringLiteral("请输入正确的值，不能为空"));
        edtValue_->setFocus();
        return;
    }
    // value_ is set before accept so that value() already holds it when exec returns.
    value_ = v;
    accept();
}

QString giveMeAnValue(QWidget* parent, const QString& title, const QString& defaultValue,
                      const QString& typeName) {
    InputValueDialog dlg(parent);
    dlg.setup(title, defaultValue, typeName);
    // Any close other than OK returns an empty text; OK never accepts an empty value, so an empty
    // result means nothing was confirmed.
    if (dlg.exec() != QDialog::Accepted) return QString();
    return dlg.value();
}

}  // namespace platform
