/*
 * Implements the history window's result grid, a QTableView whose own selection handling is
 * switched off so that clickRow alone decides what is selected. Mouse presses, key moves and
 * Ctrl+Space all end in clickRow, which selects whole rows and keeps anchor_ as the start of Shift
 * ranges. The wheel handler moves only the current index, carrying partial deltas in wheelRest_.
 */
#include "bills/history/ui/history_grid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace bills::history::ui {

HistoryGrid::HistoryGrid(QWidget* parent) : QTableView(parent) {
    // The view never changes the selection itself; clickRow does.
    setSelectionMode(QAbstractItemView::NoSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The same highlight colours for the active and inactive groups keep selected rows looking
    // alike when the grid loses focus.
    QPalette p = palette();
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Highlight, Qt::blue);
        p.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    setPalette(p);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void HistoryGrid::selectRange(int from, int to) {
    if (!model() || !selectionModel()) return;
    const int last = model()->columnCount() - 1;
    if (last < 0) return;
    // min and max allow either order: selectRange(5, 2) selects rows 2 to 5 across every column.
    QItemSelection sel(model()->index(std::min(from, to), 0), model()->index(std::max(from, to), last));
    selectionModel()->select(sel, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void HistoryGrid::clickRow(int row, Qt::KeyboardModifiers modifiers) {
    if (!model() || !selectionModel() || row < 0 || row >= model()->rowCount()) return;
    QItemSelectionModel* sm = selectionModel();
    if (modifiers & Qt::ShiftModifier) {
        sm->clearSelection();
        // Shift leaves the anchor where it is, so successive Shift-clicks all measure from the
        // same row.
        selectRange(anchor_ < 0 ? 0 : anchor_, row);
    } else if (modifiers & Qt::ControlModifier) {
        // Adds without clearing and leaves the anchor unchanged.
        sm->select(model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    } else {
        sm->clearSelection();
        selectRange(row, row);
        anchor_ = row;
    }
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    // Keeps the column of the old current index, and NoUpdate stops this move from altering the
    // selection made above.
    sm->setCurrentIndex(model()->index(row, column), QItemSelectionModel::NoUpdate);
}

QList<int> HistoryGrid::selectedRowNumbers() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows()) rows << i.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void HistoryGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QModelIndex i = indexAt(event->position().toPoint());
        if (i.isValid()) clickRow(i.row(), event->modifiers());
    }
    // The base handler still runs for focus and the current index; with NoSelection it leaves the
    // selection alone.
    QTableView::mousePressEvent(event);
}

void HistoryGrid::keyPressEvent(QKeyEvent* event) {
    const int before = currentIndex().row();
    if (event->key() == Qt::Key_Space && (event->modifiers() & Qt::ControlModifier) && before >= 0) {
        clickRow(before, Qt::ControlModifier);
        return;
    }
    QTableView::keyPressEvent(event);
    const int after = currentIndex().row();
    if (after < 0 || after == before || state() == QAbstractItemView::EditingState) return;
    // Moving with the keys selects as a click on the new row does; with
    // Ctrl the selection stays as it is.
    if (event->modifiers() & Qt::ControlModifier) return;
    // With no anchor, Shift+Down from row 3 to 4 anchors at 3 and selects rows 3 and 4 rather than
    // 0 to 4.
    if (anchor_ < 0 && before >= 0 && (event->modifiers() & Qt::ShiftModifier)) anchor_ = before;
    clickRow(after, event->modifiers() & Qt::ShiftModifier);
}

void HistoryGrid::wheelEvent(QWheelEvent* event) {
    if (!hasFocus() || !model() || model()->rowCount() == 0) {
        QTableView::wheelEvent(event);
        return;
    }
    // Deltas accumulate until a notch of 120 is reached: two events of 60 give one step, and the
    // remainder keeps its sign.
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / 120;
    wheelRest_ %= 120;
    event->accept();
    if (notches == 0) return;
    const QModelIndex cur = currentIndex();
    int row = (cur.isValid() ? cur.row() : 0) - notches;
    while (row >= model()->rowCount() && model()->canFetchMore(QModelIndex())) model()->fetchMore(QModelIndex());
    row = std::clamp(row, 0, model()->rowCount() - 1);
    const QModelIndex next = model()->index(row, cur.isValid() ? cur.column() : 0);
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::NoUpdate);
    scrollTo(next);
}

}  // namespace bills::history::ui
