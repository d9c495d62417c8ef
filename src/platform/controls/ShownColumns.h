#pragma once

class QTableView;

// Keeps the current cell of a grid on its shown columns. A grid keeps some columns out of sight (keys,
// dishes not shown); the cell the keys act on and the panel describes is never one of them: a current
// cell that lands on a hidden column, or whose column is hidden under it, moves to the nearest shown
// column of its row (to the right first, as the keys go).
class ShownColumns {
public:
    // Watches `grid` from now on (its model and selection model as they are now).
    static void keep(QTableView* grid);
    // Moves the current cell off a hidden column now; a grid refilled without its signals calls it.
    static void settle(QTableView* grid);
    // The shown column nearest `column` in `grid`, to the right first; -1 when no column is shown.
    static int nearest(const QTableView* grid, int column);
};
