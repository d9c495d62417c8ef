#include "data/views/GridWheelFilter.h"

#include <QApplication>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <cstdint>

namespace {
constexpr int Notch = 120;
const char* FilterName = "gridWheelFilter";
}

GridWheelFilter::GridWheelFilter(QObject* parent)
    : QObject(parent)
{
    setObjectName(QLatin1String(FilterName));
}

void GridWheelFilter::addGrid(QTableView* grid, int fixedRows)
{
    if (!grid || m_hooks.contains(grid->viewport()))
        return;
    QWidget* viewport = grid->viewport();
    m_hooks.insert(viewport, Hook{grid, fixedRows, 0});
    viewport->installEventFilter(this);
    connect(viewport, &QObject::destroyed, this, [this](QObject* o) { m_hooks.remove(o); });
}

bool GridWheelFilter::hasGrid(const QTableView* grid) const
{
    return grid && m_hooks.contains(grid->viewport());
}

int GridWheelFilter::wheelRows(int wheelDistance, int& remainder, int linesPerNotch, bool shiftAloneNotch)
{
    const int total = wheelDistance + remainder;
    const int multiplier = shiftAloneNotch ? 10 : 1;
    const int rows = multiplier * ((total / -Notch) * linesPerNotch);
    remainder = total % Notch;
    return static_cast<int16_t>(rows);
}

int GridWheelFilter::clampTopRow(int newTop, int fixedRows, int rowCount)
{
    if (newTop <= fixedRows - 1)
        return fixedRows;
    if (newTop >= rowCount)
        return rowCount - 1;
    return newTop;
}

int GridWheelFilter::topRow(const QTableView* grid)
{
    const int row = grid->rowAt(0);
    return row < 0 ? 0 : row;
}

void GridWheelFilter::setTopRow(QTableView* grid, int row)
{
    if (!grid->model() || row < 0 || row >= grid->model()->rowCount(grid->rootIndex()))
        return;
    if (grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        grid->verticalScrollBar()->setValue(row);
    else
        grid->scrollTo(grid->model()->index(row, 0, grid->rootIndex()), QAbstractItemView::PositionAtTop);
}

bool GridWheelFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    auto it = m_hooks.find(watched);
    if (it == m_hooks.end() || !it->grid)
        return QObject::eventFilter(watched, event);
    auto* wheel = static_cast<QWheelEvent*>(event);
    const bool shift = wheel->modifiers() == Qt::ShiftModifier && wheel->buttons() == Qt::NoButton;
    int distance = wheel->angleDelta().y();
    // Some platforms turn a wheel with Shift into a sideways one.
    if (distance == 0 && (wheel->modifiers() & Qt::ShiftModifier))
        distance = wheel->angleDelta().x();
    const bool shiftAloneNotch = shift && (distance == Notch || distance == -Notch);
    int remainder = it->remainder;
    const int rows = wheelRows(distance, remainder, QApplication::wheelScrollLines(), shiftAloneNotch);
    QTableView* grid = it->grid;
    const int rowCount = grid->model() ? grid->model()->rowCount(grid->rootIndex()) : 0;
    if (rowCount > 0 && rows != 0)
        setTopRow(grid, clampTopRow(topRow(grid) + rows, it->fixedRows, rowCount));
    it->remainder = remainder;
    event->accept();
    return true;
}

void EnableGridMouseWheel(QWidget* window)
{
    if (!window)
        return;
    auto* filter = window->findChild<GridWheelFilter*>(QLatin1String(FilterName), Qt::FindDirectChildrenOnly);
    if (!filter)
        filter = new GridWheelFilter(window);
    for (QTableView* grid : window->findChildren<QTableView*>())
        filter->addGrid(grid);
}
