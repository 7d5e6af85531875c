#pragma once

#include <QDialog>
#include <memory>

#include "shell/dictionary_editor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTableWidget;

namespace platform {
class MessageSink;
}

namespace shell {

// Maintenance of the drop-down dictionaries per template (DMTable).
// The form Tfm_DMConfig.
class DictionaryWindow : public QDialog {
    Q_OBJECT
public:
    // sink: message boxes when null.
    DictionaryWindow(store::Database& db, platform::MessageSink* sink = nullptr, QWidget* parent = nullptr);
    ~DictionaryWindow() override;

    // Fills the template list and selects the template (the first entry
    // when it is not listed).
    void loadFor(int currentCheckTypeId);
    int checkTypeId() const { return typeId_; }

    QComboBox* Co_CheckType() const { return coCheckType_; }
    QListWidget* listBoxNames() const { return listBoxNames_; }
    QComboBox* edtNewName() const { return edtNewName_; }
    QTableWidget* grid() const { return grid_; }
    QCheckBox* ckCommon() const { return ckCommon_; }

    void Co_CheckTypeChange();
    void btAddNameClick();
    void btAddClick();
    void btEditClick();
    void btDeleteClick();
    void btSaveClick();

protected:
    void done(int r) override;

private:
    void loadNames();
    void loadEntries();
    bool savePending();
    QString currentName() const;

    store::Database& db_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    DictionaryEditor editor_;
    int typeId_ = 0;
    QString shownName_;
    bool filling_ = false;
    QComboBox* coCheckType_;
    QListWidget* listBoxNames_;
    QComboBox* edtNewName_;
    QLabel* lbEntries_;
    QTableWidget* grid_;
    QCheckBox* ckCommon_;
};

}  // namespace shell
