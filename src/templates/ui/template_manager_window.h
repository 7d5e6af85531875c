#pragma once

#include <QDialog>
#include <QList>
#include <memory>

#include "templates/template_manager.h"
#include "templates/ui/template_services.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTableWidget;

namespace templates::ui {

// Template management: which templates are in use, common and default,
// and cloning, renaming and deleting them.
// The form TfrmCheckTypeMng.
class TemplateManagerWindow : public QDialog {
    Q_OBJECT
public:
    // openerTemplateId: the template of the bill window that opened it (0 or
    // less: none); its bill kind is selected in the kind filter at first.
    TemplateManagerWindow(const TemplateServices& services, int openerTemplateId, QWidget* parent = nullptr);
    ~TemplateManagerWindow() override;

    QTabBar* tabs() const { return tabs_; }
    QComboBox* kindFilter() const { return cbCheckTypeName_; }
    QLineEdit* keyField() const { return edtKey_; }
    QTableWidget* grid() const { return grid_; }
    QPushButton* button(const QString& name) const;
    QAction* menuItem(const QString& name) const;
    QMenu* popupMenu() const { return popup_; }

    // Commands (also the buttons and the menu).
    void refresh();
    void showAll();
    void search();
    void setDefaultClick();
    void makeCommonClick();
    void removeCommonClick();
    void hideClick();
    void showClick();
    void deleteClick();
    void cloneClick();
    void renameClick();
    void designClick();
    void importClick();
    void showPictureOfRow(int row);

    // Ids of the selected rows; the current row's id (0 when none).
    QList<int> selectedIds() const;
    int currentId() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void kindChanged();
    void updateMenu();
    TemplateTab tab() const;
    void setTab(TemplateTab tab);

    TemplateServices services_;
    std::unique_ptr<platform::MessageSink> ownSink_;
    platform::MessageSink* sink_;
    std::unique_ptr<TemplateManager> manager_;
    int openerId_;
    bool shownOnce_ = false;

    QTabBar* tabs_ = nullptr;
    QComboBox* cbCheckTypeName_ = nullptr;
    QLineEdit* edtKey_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QMenu* popup_ = nullptr;
    QLabel* label4_ = nullptr;
};

// Opens the management window modally and frees it when closed.
void openTemplateManager(const TemplateServices& services, int openerTemplateId, QWidget* parent);

}  // namespace templates::ui
