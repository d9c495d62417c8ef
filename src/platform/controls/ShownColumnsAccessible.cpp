#include "platform/controls/ShownColumnsAccessible.h"

#include "platform/controls/ShownColumns.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTableView>
#include <QTreeView>
#include <QWindow>

#include <utility>

namespace {

QHeaderView* columnHeader(const QAbstractItemView* view)
{
    if (auto* table = qobject_cast<const QTableView*>(view))
        return table->horizontalHeader();
    if (auto* tree = qobject_cast<const QTreeView*>(view))
        return tree->header();
    return nullptr;
}

bool headerShown(const QAbstractItemView* view)
{
    const QHeaderView* header = columnHeader(view);
    return header && !header->isHidden();
}

// The columns shown, in the order the eye reads them.
QList<int> shownColumns(const QAbstractItemView* view)
{
    QList<int> columns;
    const QHeaderView* header = columnHeader(view);
    if (!header || !view->model())
        return columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && !header->isSectionHidden(logical))
            columns << logical;
    }
    return columns;
}

int rowCountOf(const QAbstractItemView* view)
{
    return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

// A shown column of `view` for `column`: itself, else the nearest shown one of the row (to the right
// first); -1 when none is shown.
int shownFor(const QAbstractItemView* view, int column)
{
    const QList<int> columns = shownColumns(view);
    if (columns.contains(column))
        return column;
    if (const auto* table = qobject_cast<const QTableView*>(view))
        return ShownColumns::nearest(table, column);
    const QHeaderView* header = columnHeader(view);
    const int count = view->model() ? view->model()->columnCount(view->rootIndex()) : 0;
    for (int step = 1; header && step < count; ++step) {
        if (column + step < count && !header->isSectionHidden(column + step))
            return column + step;
        if (column - step >= 0 && !header->isSectionHidden(column - step))
            return column - step;
    }
    return -1;
}

class ViewTable;

// One cell of a shown column, or the heading of one (row -1).
class ViewCell : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    ViewCell(QAbstractItemView* view, int row, int column) : m_view(view), m_column(column)
    {
        if (row >= 0 && view->model())
            m_index = view->model()->index(row, column, view->rootIndex());
    }

    bool heading() const { return !m_index.isValid(); }
    int logicalColumn() const { return m_column; }
    int row() const { return heading() ? -1 : m_index.row(); }

    bool isValid() const override
    {
        return m_view && m_view->model() && m_column < m_view->model()->columnCount(m_view->rootIndex())
            && (heading() || m_index.isValid());
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_view ? m_view->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return m_view ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid() || (t != QAccessible::Name && t != QAccessible::Value))
            return QString();
        if (heading())
            return m_view->model()->headerData(m_column, Qt::Horizontal, Qt::DisplayRole).toString();
        if (t == QAccessible::Value)
            return QString();
        const QVariant spoken = m_index.data(Qt::AccessibleTextRole);
        return spoken.isValid() ? spoken.toString() : m_index.data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        if (heading()) {
            QHeaderView* header = columnHeader(m_view);
            if (!header || header->isHidden())
                return QRect();
            const QRect local(header->sectionViewportPosition(m_column), 0, header->sectionSize(m_column), header->height());
            return QRect(header->viewport()->mapToGlobal(local.topLeft()), local.size());
        }
        const QRect local = m_view->visualRect(m_index);
        return QRect(m_view->viewport()->mapToGlobal(local.topLeft()), local.size());
    }

    QAccessible::Role role() const override
    {
        if (heading())
            return QAccessible::ColumnHeader;
        return qobject_cast<QTreeView*>(m_view.data()) ? QAccessible::TreeItem : QAccessible::Cell;
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        const QRect local = heading() ? QRect() : m_view->visualRect(m_index);
        if (!heading() && !m_view->viewport()->rect().intersects(local))
            s.offscreen = true;
        if (heading())
            return s;
        s.focusable = true;
        s.selectable = m_view->selectionMode() != QAbstractItemView::NoSelection;
        if (m_view->selectionModel() && m_view->selectionModel()->isSelected(m_index))
            s.selected = true;
        const QModelIndex current = m_view->currentIndex();
        if (m_view->hasFocus() && current.isValid() && current.row() == m_index.row()
            && shownFor(m_view, current.column()) == m_column)
            s.focused = true;
        const QVariant check = m_index.data(Qt::CheckStateRole);
        if (check.isValid()) {
            s.checkable = true;
            s.checked = check.toInt() == Qt::Checked;
        }
        if (!(m_index.flags() & Qt::ItemIsEnabled))
            s.disabled = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::TableCellInterface && !heading() ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    // The cell in the table of shown columns.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int columnIndex() const override { return m_view ? int(shownColumns(m_view).indexOf(m_column)) : -1; }
    int rowIndex() const override { return row(); }
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    bool isSelected() const override { return state().selected; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<QAbstractItemView> m_view;
    QPersistentModelIndex m_index;
    int m_column;
};

// A list or grid with its shown columns only.
class ViewTable : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    ViewTable(QAbstractItemView* view, QAccessible::Role role) : QAccessibleWidget(view, role)
    {
        if (QAbstractItemModel* model = view->model()) {
            // (The cells are numbered by rows and columns: a change of them makes them anew.)
            QObject* guard = &m_guard;
            auto forget = [this] { forgetCells(); };
            QObject::connect(model, &QAbstractItemModel::modelReset, guard, forget);
            QObject::connect(model, &QAbstractItemModel::layoutChanged, guard, forget);
            QObject::connect(model, &QAbstractItemModel::rowsInserted, guard, forget);
            QObject::connect(model, &QAbstractItemModel::rowsRemoved, guard, forget);
            QObject::connect(model, &QAbstractItemModel::rowsMoved, guard, forget);
            QObject::connect(model, &QAbstractItemModel::columnsInserted, guard, forget);
            QObject::connect(model, &QAbstractItemModel::columnsRemoved, guard, forget);
        }
    }
    ~ViewTable() override { forgetCells(); }

    QAbstractItemView* view() const { return qobject_cast<QAbstractItemView*>(object()); }

    // The child number of the cell (row, logical column); -1 for a column not shown.
    int childIndex(int row, int column) const
    {
        const QAbstractItemView* v = view();
        const QList<int> columns = shownColumns(v);
        const int at = int(columns.indexOf(column));
        if (at < 0)
            return -1;
        const int headings = headerShown(v) ? int(columns.size()) : 0;
        return row < 0 ? (headings ? at : -1) : headings + row * int(columns.size()) + at;
    }

    QAccessibleInterface* cell(int row, int column) const
    {
        const auto key = qMakePair(row, column);
        if (const auto found = m_cells.constFind(key); found != m_cells.constEnd())
            if (QAccessibleInterface* known = QAccessible::accessibleInterface(found.value()))
                return known;
        auto* made = new ViewCell(view(), row, column);
        m_cells.insert(key, QAccessible::registerAccessibleInterface(made));
        return made;
    }

    int childCount() const override
    {
        const QAbstractItemView* v = view();
        const int columns = int(shownColumns(v).size());
        return (headerShown(v) ? columns : 0) + rowCountOf(v) * columns;
    }
    QAccessibleInterface* child(int index) const override
    {
        const QAbstractItemView* v = view();
        const QList<int> columns = shownColumns(v);
        if (index < 0 || columns.isEmpty() || index >= childCount())
            return nullptr;
        if (headerShown(v)) {
            if (index < columns.size())
                return cell(-1, columns[index]);
            index -= int(columns.size());
        }
        return cell(index / int(columns.size()), columns[index % columns.size()]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child || child->parent() != this)
            return -1;
        for (auto it = m_cells.constBegin(); it != m_cells.constEnd(); ++it)
            if (QAccessible::accessibleInterface(it.value()) == child)
                return childIndex(it.key().first, it.key().second);
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        QAbstractItemView* v = view();
        const QPoint local = v->viewport()->mapFromGlobal(QPoint(x, y));
        const QModelIndex index = v->indexAt(local);
        if (!index.isValid() || !shownColumns(v).contains(index.column()))
            return nullptr;
        return cell(index.row(), index.column());
    }
    QAccessibleInterface* focusChild() const override
    {
        const QAbstractItemView* v = view();
        const QModelIndex current = v->currentIndex();
        if (!current.isValid())
            return nullptr;
        const int column = shownFor(v, current.column());
        return column >= 0 ? cell(current.row(), column) : nullptr;
    }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    // The table of shown columns.
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int row, int column) const override
    {
        const QList<int> columns = shownColumns(view());
        if (row < 0 || row >= rowCountOf(view()) || column < 0 || column >= columns.size())
            return nullptr;
        return cell(row, columns[column]);
    }
    QString columnDescription(int column) const override
    {
        const QList<int> columns = shownColumns(view());
        return column >= 0 && column < columns.size() ? view()->model()->headerData(columns[column], Qt::Horizontal).toString() : QString();
    }
    QString rowDescription(int) const override { return QString(); }
    int columnCount() const override { return int(shownColumns(view()).size()); }
    int rowCount() const override { return rowCountOf(view()); }
    int selectedCellCount() const override { return int(selectedCells().size()); }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        QList<QAccessibleInterface*> cells;
        const QAbstractItemView* v = view();
        const QList<int> columns = shownColumns(v);
        if (v->selectionModel())
            for (const QModelIndex& index : v->selectionModel()->selectedIndexes())
                if (columns.contains(index.column()))
                    cells << cell(index.row(), index.column());
        return cells;
    }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override
    {
        QList<int> rows;
        const QAbstractItemView* v = view();
        if (v->selectionModel())
            for (const QModelIndex& index : v->selectionModel()->selectedRows())
                rows << index.row();
        return rows;
    }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override { return selectedRows().contains(row); }
    bool selectRow(int row) override
    {
        QAbstractItemView* v = view();
        if (!v->selectionModel() || row < 0 || row >= rowCountOf(v))
            return false;
        v->selectionModel()->select(v->model()->index(row, 0, v->rootIndex()), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override
    {
        QAbstractItemView* v = view();
        if (!v->selectionModel() || row < 0 || row >= rowCountOf(v))
            return false;
        v->selectionModel()->select(v->model()->index(row, 0, v->rootIndex()), QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override { forgetCells(); }

private:
    void forgetCells()
    {
        const QHash<QPair<int, int>, QAccessible::Id> cells = std::exchange(m_cells, {});
        for (const QAccessible::Id id : cells)
            if (QAccessible::accessibleInterface(id))
                QAccessible::deleteAccessibleInterface(id);
    }

    mutable QHash<QPair<int, int>, QAccessible::Id> m_cells;
    QObject m_guard;   // the model's signals reach the interface while it lives
};

QList<QAccessibleInterface*> ViewCell::columnHeaderCells() const
{
    auto* table = m_view ? dynamic_cast<ViewTable*>(QAccessible::queryAccessibleInterface(m_view.data())) : nullptr;
    if (!table || !headerShown(m_view))
        return {};
    return {table->cell(-1, m_column)};
}

QAccessibleInterface* viewFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("ListViewControl"))
        if (auto* tree = qobject_cast<QTreeView*>(object))
            return new ViewTable(tree, QAccessible::Tree);
    if (className == QLatin1String("QTableWidget") || className == QLatin1String("QTableView"))
        if (auto* table = qobject_cast<QTableView*>(object))
            return new ViewTable(table, QAccessible::Table);
    return nullptr;
}

// The views number the cell they report (focus, selection) over all their columns, the headings' row
// first; the same cell is told again by the numbering of the shown columns.
QAccessible::UpdateHandler& forwardedHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void forward(QAccessibleEvent* event);

void renumber(QAccessibleEvent* event)
{
    auto* view = qobject_cast<QAbstractItemView*>(event->object());
    const QAccessible::Event type = event->type();
    const bool aboutACell = type == QAccessible::Focus || type == QAccessible::Selection || type == QAccessible::SelectionAdd
        || type == QAccessible::SelectionRemove;
    QAccessibleInterface* own = view && aboutACell && event->child() >= 0 ? QAccessible::queryAccessibleInterface(view) : nullptr;
    if (!dynamic_cast<ViewTable*>(own)) {
        forward(event);
        return;
    }
    const int index = ShownColumnsAccessible::shownChildOf(view, event->child());
    if (index < 0)
        return;   // a heading's corner or a hidden column's heading: nothing the reader is shown
    QAccessibleEvent told(view, type);
    told.setChild(index);
    forward(&told);
}

void forward(QAccessibleEvent* event)
{
    QAccessible::installUpdateHandler(forwardedHandler());
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(renumber);
}

}  // namespace

void ShownColumnsAccessible::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(viewFactory);
    forwardedHandler() = QAccessible::installUpdateHandler(renumber);
}

int ShownColumnsAccessible::shownChildOf(QAbstractItemView* view, int numbered)
{
    auto* table = view ? dynamic_cast<ViewTable*>(QAccessible::queryAccessibleInterface(view)) : nullptr;
    if (!table || !view->model() || numbered < 0)
        return -1;
    const int columns = view->model()->columnCount(view->rootIndex());
    int row = -1;
    int column = -1;
    if (auto* grid = qobject_cast<QTableView*>(view)) {
        const int headings = grid->horizontalHeader()->isHidden() ? 0 : 1;
        const int rowHeadings = grid->verticalHeader()->isHidden() ? 0 : 1;
        row = numbered / (columns + rowHeadings) - headings;
        column = numbered % (columns + rowHeadings) - rowHeadings;
    } else if (columns > 0) {
        row = numbered / columns - (headerShown(view) ? 1 : 0);
        column = numbered % columns;
    }
    const int shown = column >= 0 ? shownFor(view, column) : -1;
    return row >= 0 && shown >= 0 ? table->childIndex(row, shown) : -1;
}
