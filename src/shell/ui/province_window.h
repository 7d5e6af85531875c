/*
 * Declares the province and city code dialog. The accessors expose its widgets and the selected
 * city, so tests and callers can drive it through the same click methods that its buttons call.
 */
#pragma once

#include <QDialog>
#include <memory>

#include "contacts/lookups.h"
#include "shell/province_editor.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QWidget;

namespace shell {

// Maintenance of the province and city codes (DMTable2).
// The form TfrmSsSet.
class ProvinceWindow : public QDialog {
    Q_OBJECT
public:
    ProvinceWindow(store::Database& db, platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~ProvinceWindow() override;

    void reload();
    QComboBox* cbProvince() const { return cbProvince_; }
    QListWidget* lvCity() const { return lvCity_; }
    QLineEdit* edtProvince() const { return edtProvince_; }
    QLineEdit* edtCity() const { return edtCity_; }
    QWidget* inputPanel() const { return panel_; }
    QString selectedCity() const { return selectedCity_; }

    void btAddClick();
    void btModifyClick();
    void btDeleteClick();
    void btOKClick();
    void btCancelClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // None means the input panel is shut. Add and Change decide what btOKClick() asks the editor
    // to do.
    enum class Mode { None, Add, Change };
    void loadCities();
    void openPanel(Mode m);
    void closePanel();
    // ownSink_ is set only when the constructor got no sink. It is declared before sink_ so that
    // it is built first.
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    contacts::Lookups lookups_;
    ProvinceEditor editor_;
    Mode mode_ = Mode::None;
    // The selected city without its display space, empty when nothing is selected.
    QString selectedCity_;
    QComboBox* cbProvince_;
    QListWidget* lvCity_;
    QLabel* lbSelected_;
    QWidget* buttons_;
    QWidget* panel_;
    QLineEdit* edtProvince_;
    QLineEdit* edtCity_;
};

}  // namespace shell
