#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>

class QTableView;
class QWidget;

// Mouse-wheel scrolling of grids by whole rows: each notch (120 units of wheel distance) moves the
// grid under the mouse pointer by the system's wheel-scroll lines, ten times as many when the wheel
// turns one notch with Shift alone held. Parts of a notch from a fine-grained wheel accumulate until a
// whole notch is reached. The top row never enters the fixed rows and never passes the last row.
class GridWheelFilter : public QObject {
    Q_OBJECT
public:
    explicit GridWheelFilter(QObject* parent = nullptr);

    // Scrolls `grid` by the wheel from now on; `fixedRows` rows at the top never scroll away.
    // A grid already added keeps its state.
    void addGrid(QTableView* grid, int fixedRows = 0);
    bool hasGrid(const QTableView* grid) const;

    // The rows a wheel event scrolls (negative: up), given its distance (positive when turned away
    // from the user), the grid's accumulated remainder (updated), the lines per notch and whether it
    // is one notch with Shift alone.
    static int wheelRows(int wheelDistance, int& remainder, int linesPerNotch, bool shiftAloneNotch);
    // The top row to show when scrolling to `newTop`.
    static int clampTopRow(int newTop, int fixedRows, int rowCount);

    // The top row of a grid and setting it (rows from 0).
    static int topRow(const QTableView* grid);
    static void setTopRow(QTableView* grid, int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Hook {
        QPointer<QTableView> grid;
        int fixedRows = 0;
        int remainder = 0;
    };
    QHash<QObject*, Hook> m_hooks;   // by the grid's viewport
};

// Gives every grid (table view) of `window` wheel scrolling by rows; calling it again for the same
// window adds only the grids that are new.
void EnableGridMouseWheel(QWidget* window);
