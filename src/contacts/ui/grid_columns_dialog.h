#pragma once

#include <QDialog>

class QListWidget;
class QPushButton;
class QTableView;

namespace grid {

class GridHelpers;

// Chooses which columns of a grid show: two lists of field names, shown and
// hidden, and buttons to move the selected names between them.
// The form TfrmGridConfig.
class GridColumnsDialog : public QDialog {
    Q_OBJECT
public:
    GridColumnsDialog(GridHelpers& helpers, QTableView* grid, const QString& section,
                   QWidget* parent = nullptr);
    ~GridColumnsDialog() override;

    QListWidget* shownList() const { return lbShow_; }
    QListWidget* hiddenList() const { return lbHide_; }

    void btHideClick();
    void btShowClick();
    void btApplyClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void fill();
    GridHelpers& helpers_;
    QTableView* grid_;
    QString section_;
    QListWidget* lbShow_;
    QListWidget* lbHide_;
};

}  // namespace grid
