#pragma once

#include <QDialog>
#include <QHash>
#include <memory>

#include "batch/spreadsheet_import.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStatusBar;

namespace platform {
class MessageSink;
}
namespace store {
class Database;
class Settings;
}  // namespace store

namespace batch::ui {

// The import of receivers and senders from a spreadsheet (form TfrmImport):
// file and sheet, one box per item bound to a column, repeat criteria, the
// run with progress, stop and the log.
class SpreadsheetImportWindow : public QDialog {
    Q_OBJECT

public:
    SpreadsheetImportWindow(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                            ImportScene scene, QWidget* parent = nullptr);
    ~SpreadsheetImportWindow() override;

    // Opens a file as the browse button does after its dialog.
    void openFile(const QString& path);
    SpreadsheetImport& import() { return *import_; }
    const ImportResult& lastResult() const { return result_; }
    QString logPath() const;

    // The box of a target by its objectName ("cbName" …).
    QComboBox* box(const QString& name) const;

    // "判断重复" and the three criteria with it.
    void setJudgeRepeated(bool on);
    void btReadyMatchClick();
    void btStartClick();
    void btStopItClick();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void setScene(ImportScene scene);
    void LoadExcelColumn2ComboxList();
    void showBindings();
    void ckTypeClick();
    void cboWorkSheetsSelect(int index);
    void browse();

    store::Database& db_;
    store::Settings& settings_;
    platform::MessageSink& sink_;
    std::unique_ptr<SpreadsheetImport> import_;
    ImportResult result_;
    bool stop_ = false;
    bool running_ = false;

    QRadioButton* rdMutiPrint_;
    QRadioButton* rdSJR_;
    QGroupBox* grpCase_;
    QGroupBox* grpAddr_;
    QGroupBox* grpMutiPrint_;
    QLineEdit* edFile_;
    QComboBox* cboWorkSheets_;
    QCheckBox* ckName_;
    QCheckBox* ckContactor_;
    QCheckBox* ckPhone_;
    QCheckBox* ckJudgeRepeated_;
    QCheckBox* ckAlert_;
    QCheckBox* ckReadLog_;
    QCheckBox* ckType_;
    QCheckBox* ckOrderIDOn_;
    QCheckBox* ckMemeberIDOn_;
    QPushButton* btStart_;
    QPushButton* btStopIt_;
    QPushButton* btLog_;
    QProgressBar* progress_;
    QStatusBar* lblResult_;
    QHash<QString, QComboBox*> boxes_;  // by objectName
};

// Opens the import modally on a scene, as the address book's "Excel导入"
// and the batch list's "导入Excel " do; the batch list's opens with
// "判断重复" unticked.
void openSpreadsheetImport(store::Database& db, store::Settings& settings, platform::MessageSink& sink,
                           ImportScene scene, QWidget* parent);

}  // namespace batch::ui
