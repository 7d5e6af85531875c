#pragma once

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QPushButton;

namespace platform {

class MessageSink;

// Asks the user for one value: an integer ("INT", "INTEGER"), a decimal
// ("FLOAT", "REAL", "DOUBLE") or any text (every other type name). Typing
// is limited to what the type allows.
// The form TfrmInputValue.
class InputValueDialog : public QDialog {
    Q_OBJECT
public:
    enum class ValueType { Integer, Decimal, Text };

    // sink: where the empty-value refusal goes; message boxes when null.
    explicit InputValueDialog(QWidget* parent = nullptr, MessageSink* sink = nullptr);
    ~InputValueDialog() override;

    static ValueType typeOf(const QString& typeName);
    void setup(const QString& title, const QString& defaultValue, const QString& typeName);
    // The trimmed value after OK, empty otherwise.
    QString value() const { return value_; }

    QComboBox* edtValue() const { return edtValue_; }
    QLabel* hint() const { return hint_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btOkClick();
    QLabel* prompt_;
    QComboBox* edtValue_;
    QLabel* hint_;
    QPushButton* btOk_;
    QPushButton* btCancel_;
    ValueType type_ = ValueType::Text;
    QString value_;
    MessageSink* sink_;
    std::unique_ptr<MessageSink> ownSink_;
};

// Shows the input dialog modally and returns the value the user confirmed,
// or an empty text when they cancelled.
QString giveMeAnValue(QWidget* parent, const QString& title, const QString& defaultValue,
                      const QString& typeName);

}  // namespace platform
