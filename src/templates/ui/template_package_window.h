/*
 * Declares a dialog that imports templates from a package file and exports templates into one, on
 * two tabs or, with Pages::ImportOnly, on the import tab alone. Accessors hand the tabs, lists,
 * file fields and labels to tests, and the public click handlers can be called directly in place
 * of button clicks. The two file-choice functions can be replaced so that no real file dialog
 * opens.
 */
#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "templates/template_package.h"
#include "templates/ui/template_services.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QWidget;

namespace templates::ui {

// Import of templates from a package file and export into one.
// The form TfrmBillImportExport.
class TemplatePackageWindow : public QDialog {
    Q_OBJECT
public:
    // Both shows the import and export tabs; ImportOnly shows only the import tab.
    enum class Pages { Both, ImportOnly };
    TemplatePackageWindow(const TemplateServices& services, Pages pages, QWidget* parent = nullptr);
    ~TemplatePackageWindow() override;

    // The file dialogs (replaceable for tests): the chosen name, empty when cancelled.
    std::function<QString()> chooseImportFile;
    // Gets the name the export dialog proposes and returns the chosen path, or an empty string
    // when the dialog is cancelled.
    std::function<QString(const QString& proposed)> chooseExportFile;

    QTabWidget* pages() const { return pages_; }
    QListWidget* packageList() const { return lstImpFrom_; }
    QListWidget* importList() const { return lstImpSel_; }
    QListWidget* existingList() const { return listExpExists_; }
    QListWidget* exportList() const { return listExpSel_; }
    QLineEdit* importFile() const { return edtImportBillsFile_; }
    QLineEdit* exportFile() const { return edtExportFolder_; }
    QLabel* progress() const { return progress_; }
    QLabel* constructionLabel() const { return construction_; }
    QWidget* exportPanel() const { return exportPanel_; }
    // Looks a push button up by its object name.
    QPushButton* button(const QString& name) const;

    void btBrowseImportClick();
    void btImpSelClick();
    void btImpSelAllClick();
    void btImpClearClick();
    void btImportClick();
    void btESelectClick();
    void btESelAllClick();
    void btEClearClick();
    void btBrowseExportClick();
    void btExportClick();
    void constructionClicked();
    void loadExistingList();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildImportPage();
    QWidget* buildExportPage();
    void loadPackageList();
    void setImportButtons(bool on);
    void setExportListButtons(bool on);
    void showProgress(int done, int total);
    void previewFromPackage(const QString& fullName);
    void previewFromDatabase(const QString& fullName);

    // Held by value, so the window keeps its own copy of the pointers and callbacks it was given.
    TemplateServices services_;
    // ownSink_ holds a sink the window owns, while sink_ is the one its messages go to and is not
    // owned.
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    std::unique_ptr<TemplatePackages> packages_;
    QString packageFile_;
    int constructionClicks_ = 0;

    // The widget pointers stay null until the page builders create the widgets.
    QTabWidget* pages_ = nullptr;
    QLineEdit* edtImportBillsFile_ = nullptr;
    QListWidget* lstImpFrom_ = nullptr;
    QListWidget* lstImpSel_ = nullptr;
    QCheckBox* ckUpdateBill_ = nullptr;
    QListWidget* listExpExists_ = nullptr;
    QListWidget* listExpSel_ = nullptr;
    QLineEdit* edtExportFolder_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* construction_ = nullptr;
    QWidget* exportPanel_ = nullptr;
};

}  // namespace templates::ui
