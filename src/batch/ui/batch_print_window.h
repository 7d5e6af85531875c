#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>
#include <QHash>
#include <memory>

#include "batch/receiver_list.h"
#include "batch/slip_fill.h"
#include "store/database.h"

class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QSplitter;
class QPushButton;
class QTabBar;
class QTableView;
class QTreeWidget;

namespace bills::express::ui {
class ExpressSlipWindow;
}
namespace grid {
class GridHelpers;
}

namespace batch::ui {

class ReceiverGridModel;

// The receiver list of batch express printing: filled from spreadsheets, the
// address recogniser and the address book, filtered, edited in place, and
// printed through the open express slip window, one page per row in one
// document. The form TfrmMutiPrint.
class BatchPrintWindow : public QDialog {
    Q_OBJECT

public:
    explicit BatchPrintWindow(bills::express::ui::ExpressSlipWindow* express, QWidget* parent = nullptr);
    ~BatchPrintWindow() override;

    // Opens the spreadsheet import on the batch scene (set by whoever has one).
    std::function<void(QWidget* parent)> importSpreadsheet;
    // Opens the address recogniser in batch mode (set by the opener).
    std::function<void(BatchPrintWindow*)> openRecognizer;
    // Opens a page of the vendor's site (path and query) in the browser.
    std::function<void(const QString& pathAndQuery)> openVendorPage;

    ReceiverList& list() { return *list_; }
    // Adds one receiver and reloads; "添加失败！" on failure.
    qint64 addReceiverAndGoods(const contacts::TPersonKDD& p);
    void ALoadGridData(const QString& group = QString());
    // Fills the express slip window from a row; false when the row failed.
    bool SendToCheckByID(const QString& id);

    struct RunResult {
        QList<qint64> printed;
        QList<qint64> skipped;
        bool stopped = false;
        bool started = false;
    };
    // "3.【开始】批量打印列出条目": every listed row.
    RunResult btStartPrintAllClick();
    // The selected rows, in selection order.
    RunResult printSelected();
    // Stops a run between two rows.
    void stopRun() { stopRequested_ = true; }
    bool running() const { return running_; }

    void btSelectTopClick();
    void btFillColumnClick();
    void applyFillColumn();
    void btClearClick();
    void btFromAddrClick();
    void selectTab(int index);
    // "【移动到】..": the selected rows into a group (kTempGroup, or empty for
    // the main list); the number moved, -1 on failure.
    int moveSelectedTo(const QString& group);
    void chooseDateRange(const QString& node);

    QTableView* grid() const { return grid_; }
    QList<qint64> listedIds() const;
    QList<qint64> selectedIds() const;
    // Called after every row of a run (tests stop a run from here).
    std::function<void(int done, int total)> onRowPrinted;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void build();
    QWidget* buildLeft();
    QWidget* buildFilter();
    QWidget* buildActions();
    QWidget* buildHelp(QWidget* parent);
    QGroupBox* buildFillPanel();
    RunResult printRows(const QList<qint64>& ids);
    // Fills the express window from a row, which makes it a new bill.
    bool fillFromRow(const QHash<QString, QString>& row);
    // The filler over what the express window shows now.
    SlipFiller fillerFromWindow() const;
    bool columnShown(const QString& column) const;
    void updateCounts();
    void setRunning(bool on);
    void showContextMenu(const QPoint& at);
    void refillFillSources();
    void rebuildFilterList();
    void deleteSelected();
    void deleteListed();
    ListFilter currentFilter() const;

    QPointer<bills::express::ui::ExpressSlipWindow> express_;
    store::Database db_;
    std::unique_ptr<ReceiverList> list_;
    std::unique_ptr<grid::GridHelpers> grids_;
    ReceiverGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QDateTimeEdit* date1_ = nullptr;
    QDateTimeEdit* date2_ = nullptr;
    QCheckBox* anyDate_ = nullptr;
    QComboBox* filterFields_ = nullptr;
    QComboBox* equalType_ = nullptr;
    QLineEdit* keyEdit_ = nullptr;
    QCheckBox* descending_ = nullptr;
    QLineEdit* listCount_ = nullptr;
    QLineEdit* selectedCount_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* stopButton_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTabBar* tabs_ = nullptr;
    QSplitter* split_ = nullptr;
    QWidget* left_ = nullptr;
    bool placed_ = false;
    QLabel* status_ = nullptr;
    QGroupBox* fillPanel_ = nullptr;
    QComboBox* fillTarget_ = nullptr;
    QComboBox* fillParts_[3] = {nullptr, nullptr, nullptr};
    QCheckBox* fillEmpty_ = nullptr;
    mutable QHash<QString, bool> columnShown_;
    bool filterListBuilt_ = false;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace batch::ui
