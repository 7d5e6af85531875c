/*
 * Declares the history dialog shared by every bill kind, and one thin subclass per kind that
 * passes a fixed HistoryKind to the base. The window holds a reference to its kind and its own
 * HistoryContext. Its commands are public, so callers and tests can run them without going through
 * the widgets, and the accessors expose the grid, model, labels and party filters. The widgets
 * live in pointer fields that start null, and lastKey_ lets an unchanged query be skipped until
 * forgetLastQuery clears it.
 */
#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

#include "bills/history/history_kind.h"
#include "bills/history/history_query.h"
#include "bills/history/ui/history_context.h"

// Only pointers to these classes appear below, so forward declarations are enough and includers of
// this header need not pull in the widget headers.
class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;

namespace bills::history {
class HistoryListModel;
}

namespace bills::history::ui {

class HistoryGrid;

// The history window of one bill kind: filters and date tree over the
// kind's history table, the list with its count and total, and the row
// commands (open, void, delete, export, column layout). The four windows
// below differ only in their HistoryKind.
// The forms TfmSearch_Receipts, TfmSearch_KDD, TfmSearch_CKSP and TfmSearch_IVIntel.
class BillHistoryWindow : public QDialog {
    Q_OBJECT
public:
    // The kind is bound to a reference member, so the object passed must outlive the window; the
    // context is taken by value and becomes the window's own copy.
    BillHistoryWindow(const HistoryKind& kind, HistoryContext context, QWidget* parent = nullptr);
    ~BillHistoryWindow() override;

    const HistoryKind& kind() const { return kind_; }

    // Commands.
    void btQurClick();
    void btAllClick();
    void ATreeView1Click(const QString& node);
    void btOpenViewClick();
    void DBGrid1DblClick();
    void DBGrid1TitleClick(int column);
    void btFailedSelectsClick();
    void delClick();
    void btDeleteListClick();
    void DelAllClick();
    void priClick();
    void nRemeberWidthClick();
    void nHideShowColumnClick();
    void nRefreshClick();
    // Filter aids of the party filter i (order of HistoryKind::parties).
    void partyExit(int i);
    void partyEnter(int i);
    void partyPick(int i);
    void filterTypeNameEnter();
    void cb_PJBHEnter();
    // Express slips.
    void nInputKDDNoClick();
    void nInputRemarkClick();
    void nSearchOnlineClick();
    // Export invoices: the pre-entry panel and its start.
    void btGetNumbersClick();
    void btStartRegClick();

    // Forgets the last query, so the next one runs even when unchanged.
    void forgetLastQuery() { lastKey_.clear(); }

    // What tests and callers look at.
    HistoryGrid* grid() const { return grid_; }
    HistoryListModel* model() const { return model_; }
    QString sortColumn() const { return sortColumn_; }
    QString countText() const;
    QString totalText() const;
    // Uses vector::at, so an index outside the party filters throws std::out_of_range instead of
    // reading past the end.
    QLineEdit* partyEdit(int i) const { return parties_.at(size_t(i)); }
    // Indexed like partyEdit and bounds-checked the same way.
    QPushButton* partyPickButton(int i) const { return pickButtons_.at(size_t(i)); }
    QLabel* statusLine() const { return status_; }

protected:
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QWidget* buildFilters();
    void buildPopup();
    void buildPreEntryPanel();
    HistoryFilter readFilters();
    void paintStates(const HistoryQuery& q);
    void resetFiltersAsAll();
    void placeAmountColumn();
    void afterListChanged();
    void refreshNow();
    int currentRow() const;
    QString askValue(const QString& title, const QString& def);
    void fillIfEmpty(QComboBox* combo, const QStringList& values);
    void setBillColumn(const QString& column, const QString& title);

    // A reference, not a copy: the window never owns its kind, and the kind functions the
    // subclasses pass must return objects that live at least as long as the window.
    const HistoryKind& kind_;
    HistoryContext ctx_;
    // Holds a helper set only when the window keeps its own, which the context allows by leaving
    // its grids pointer null; grids_ does not own what it points to.
    std::unique_ptr<grid::GridHelpers> ownGrids_;
    grid::GridHelpers* grids_ = nullptr;

    QString sortColumn_;
    // Empty means no query is remembered, so the next one always runs.
    QString lastKey_;

    QTreeWidget* tree_ = nullptr;
    QPushButton* pri_ = nullptr;
    QPushButton* btFailedSelects_ = nullptr;
    QPushButton* del_ = nullptr;
    QPushButton* btDeleteList_ = nullptr;
    QPushButton* DelAll_ = nullptr;
    QPushButton* btGetNumbers_ = nullptr;
    QComboBox* number_ = nullptr;
    QComboBox* template_ = nullptr;
    QComboBox* states_ = nullptr;
    // One edit and one pick button per party of the kind, in the order of HistoryKind::parties.
    std::vector<QLineEdit*> parties_;
    std::vector<QPushButton*> pickButtons_;
    QDateEdit* date1_ = nullptr;
    QDateEdit* date2_ = nullptr;
    QCheckBox* anyDate_ = nullptr;
    QLineEdit* amountFrom_ = nullptr;
    QLineEdit* amountTo_ = nullptr;
    QRadioButton* exact_ = nullptr;
    QRadioButton* contains_ = nullptr;
    QPushButton* btQur_ = nullptr;
    QPushButton* btAll_ = nullptr;
    QPushButton* btOpenView_ = nullptr;
    QCheckBox* dblOpen_ = nullptr;
    QPushButton* btClose_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* status_ = nullptr;
    HistoryGrid* grid_ = nullptr;
    HistoryListModel* model_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* N5_ = nullptr;
    QAction* nInputKDDNo_ = nullptr;
    QAction* nInputRemark_ = nullptr;
    QAction* nSearchOnline_ = nullptr;
    QFrame* preEntry_ = nullptr;
    QLineEdit* edtBH1_ = nullptr;
    QLineEdit* edtBH2_ = nullptr;
    QLineEdit* edtFPDM_ = nullptr;
    QSpinBox* CtlLen_ = nullptr;
    QComboBox* cbTempName_ = nullptr;
    bool picking_ = false;
    bool building_ = true;
};

class ReceiptHistoryWindow : public BillHistoryWindow {
    Q_OBJECT
public:
    // Moving the context hands its std::function hooks to the base's by-value parameter without
    // copying them.
    explicit ReceiptHistoryWindow(HistoryContext context, QWidget* parent = nullptr)
        : BillHistoryWindow(HistoryKind::receipts(), std::move(context), parent) {}
};

class ExpressHistoryWindow : public BillHistoryWindow {
    Q_OBJECT
public:
    explicit ExpressHistoryWindow(HistoryContext context, QWidget* parent = nullptr)
        : BillHistoryWindow(HistoryKind::express(), std::move(context), parent) {}
};

class ExportInvoiceHistoryWindow : public BillHistoryWindow {
    Q_OBJECT
public:
    explicit ExportInvoiceHistoryWindow(HistoryContext context, QWidget* parent = nullptr)
        : BillHistoryWindow(HistoryKind::exportInvoice(), std::move(context), parent) {}
};

class FreightInvoiceHistoryWindow : public BillHistoryWindow {
    Q_OBJECT
public:
    explicit FreightInvoiceHistoryWindow(HistoryContext context, QWidget* parent = nullptr)
        : BillHistoryWindow(HistoryKind::freightInvoice(), std::move(context), parent) {}
};

// Shows the history window of a kind modally; it is destroyed when closed.
void showHistoryWindow(const HistoryKind& kind, const HistoryContext& context, QWidget* parent);

}  // namespace bills::history::ui
