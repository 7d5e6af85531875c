/*
 * Declares the currency dialog; reload(), the widget accessors and the three click handlers are
 * public, so the dialog can be driven without clicking its buttons.
 */
#pragma once

#include <QDialog>
#include <memory>

#include "shell/currency_editor.h"

class QComboBox;
class QLineEdit;

namespace shell {

// Maintenance of the currencies (coins).
// The form TfrmCom.
class CurrencyWindow : public QDialog {
    Q_OBJECT
public:
    CurrencyWindow(store::Database& db, platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~CurrencyWindow() override;

    void reload();
    QComboBox* cbNames() const { return cbNames_; }
    QLineEdit* edtNewName() const { return edtNewName_; }
    QLineEdit* edtNewCode() const { return edtNewCode_; }

    void btAddClick();
    void btDeleteClick();
    void btModifyClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void cbNamesChange();
    // Set only when no sink is passed in; sink_ points at the given sink or at this one.
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    CurrencyEditor editor_;
    std::vector<CurrencyEditor::Currency> list_;
    QComboBox* cbNames_;
    QLineEdit* edtNewName_;
    QLineEdit* edtNewCode_;
};

}  // namespace shell
