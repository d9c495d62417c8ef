#include "platform/controls/ShownColumns.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTableView>

int ShownColumns::nearest(const QTableView* grid, int column)
{
    const int columns = grid->model() ? grid->model()->columnCount(grid->rootIndex()) : 0;
    if (column >= 0 && column < columns && !grid->isColumnHidden(column))
        return column;
    for (int step = 1; step < columns; ++step) {
        if (column + step >= 0 && column + step < columns && !grid->isColumnHidden(column + step))
            return column + step;
        if (column - step >= 0 && column - step < columns && !grid->isColumnHidden(column - step))
            return column - step;
    }
    return -1;
}

void ShownColumns::settle(QTableView* grid)
{
    if (!grid || !grid->model())
        return;
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || !grid->isColumnHidden(current.column()))
        return;
    const int column = nearest(grid, current.column());
    if (column >= 0)
        grid->setCurrentIndex(grid->model()->index(current.row(), column, grid->rootIndex()));
}

void ShownColumns::keep(QTableView* grid)
{
    if (!grid || !grid->selectionModel())
        return;
    QPointer<QTableView> guard(grid);
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid, [guard] {
        if (guard)
            settle(guard);
    });
    // A column hidden under the cell changes the header's geometry before the column counts as hidden:
    // the cell moves on once the hiding is over.
    auto later = [guard] {
        if (!guard)
            return;
        QMetaObject::invokeMethod(
            guard.data(),
            [guard] {
                if (guard)
                    settle(guard);
            },
            Qt::QueuedConnection);
    };
    QObject::connect(grid->horizontalHeader(), &QHeaderView::sectionResized, grid, [later](int, int, int size) {
        if (size == 0)
            later();
    });
    QObject::connect(grid->horizontalHeader(), &QHeaderView::geometriesChanged, grid, later);
}
