#pragma once

#include <QTableView>

namespace bills::history::ui {

// The result grid of a history window. Selection follows the bill grids
// of old: a plain click selects only the clicked row and makes it the
// anchor, Ctrl-click adds one row (a selected row stays selected),
// Shift-click selects the rows from the anchor (the first row when there
// is none) to the clicked one.
// While it has the focus the mouse wheel moves the current row by one row
// per notch.
class HistoryGrid : public QTableView {
    Q_OBJECT
public:
    explicit HistoryGrid(QWidget* parent = nullptr);

    // The selection rule for a click on row with these modifiers.
    void clickRow(int row, Qt::KeyboardModifiers modifiers);
    void forgetAnchor() { anchor_ = -1; }
    int anchor() const { return anchor_; }
    // Selected rows, ascending.
    QList<int> selectedRowNumbers() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void selectRange(int from, int to);
    int anchor_ = -1;
    int wheelRest_ = 0;
};

}  // namespace bills::history::ui
