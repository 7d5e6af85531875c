#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "contacts/person.h"
#include "contacts/person_query.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabBar;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace grid {
class ListModel;
}

namespace contacts {

struct ContactServices;
class ContactEditor;

// The address book: a group tree beside a list of contacts, searched,
// edited, exported; also the picker through which a bill chooses a party.
// The form Tfm_PersonManage.
class AddressBookWindow : public QDialog {
    Q_OBJECT
public:
    explicit AddressBookWindow(ContactServices& services, QWidget* parent = nullptr);
    ~AddressBookWindow() override;

    // How the window is opened: every contact ("全部(&A)"), or the contacts
    // of one unit type on their own tab.
    void showAll();
    void showUnitType(const QString& unitType);
    // Pick mode: a double-click picks the contact and closes the window.
    void setPickMode(bool on);
    bool pickMode() const { return pickMode_; }
    void setTitle(const QString& title);
    // The contact picked by the last double-click.
    std::optional<TPerson> picked() const { return picked_; }
    // The contacts of the selected rows, in the order they were selected.
    std::vector<TPerson> selectedPersons() const;

    // Commands (public for the main window and tests).
    void btSearchClick();
    void btAllClick();
    void btExactClick();
    void btAdvancedClick();
    void btAddClick();
    void btEditClick();
    void btDeleteSelectedClick();
    void btDeleteListClick();
    void btDeleteAllClick();
    void btShowDeleteAllClick();
    void btDefaultDrawerClick();
    void btRefreshClick();
    void btExportClick();
    void refreshTree();
    void treeNodeClick(QTreeWidgetItem* node);
    void gridDoubleClick(const QModelIndex& index);
    void headerClick(int column);

    PersonQuery& query() { return query_; }
    QTableView* grid() const { return grid_; }
    QTreeWidget* tree() const { return tree_; }
    QTabBar* tab() const { return tab_; }
    QLineEdit* keyEdit() const { return keyEdit_; }
    grid::ListModel* model() const { return model_; }
    ContactEditor* editor();
    QString statusText(int panel) const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the search; false when it was refused.
    bool runSearch();
    void runAll();
    void afterQuery();
    void showTotal();
    void updateSelectionInfo();
    void selectNode(const QString& text);
    int currentId() const;
    int totalRows() const;
    void setTabText(const QString& text);
    void dataChanged();

    ContactServices& s_;
    PersonQuery query_;
    bool pickMode_ = false;
    std::optional<TPerson> picked_;
    ContactEditor* editor_ = nullptr;
    grid::ListModel* model_;
    QTreeWidget* tree_;
    QTabBar* tab_;
    QLabel* lbTitle_;
    QLineEdit* keyEdit_;
    QPushButton* btAdvanced_;
    QWidget* advancedPanel_;
    QComboBox* column1_;
    QComboBox* equalOrContain1_;
    QLineEdit* key1_;
    QTableView* grid_;
    QPushButton* btRefresh_;
    QPushButton* btDeleteAll_;
    QPushButton* btShowDeleteAll_;
    QLabel* status_[2];
    QList<QAction*> rowActions_;
};

}  // namespace contacts
