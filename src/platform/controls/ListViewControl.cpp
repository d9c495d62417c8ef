#include "platform/controls/ListViewControl.h"
#include "platform/controls/ShownColumnsAccessible.h"

#include "platform/core/Twips.h"

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <algorithm>

namespace {
constexpr int KeyRole = Qt::UserRole;
constexpr int SortKeyRole = Qt::UserRole + 1;

// A row added among many: a cell that is not left-aligned by its column takes the column's alignment
// when it has none of its own, so that no row keeps a copy of it.
class ColumnAlignedRow : public QTreeWidgetItem {
public:
    QVariant data(int column, int role) const override
    {
        QVariant own = QTreeWidgetItem::data(column, role);
        if (role != Qt::TextAlignmentRole || own.isValid())
            return own;
        const auto* list = qobject_cast<const ListViewControl*>(treeWidget());
        if (!list)
            return own;
        switch (list->columnAlignment(column + 1)) {
        case ListViewControl::AlignRight:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        case ListViewControl::AlignCenter:
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        default:
            return own;
        }
    }
};
}

ListViewControl::ListViewControl(QWidget* parent)
    : QTreeWidget(parent)
{
    // A screen reader is told the columns the eye sees, in this list and in the program's grids.
    ShownColumnsAccessible::install();
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
    setColumnCount(0);
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(1);

    connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) { emit columnClicked(logical + 1); });
    connect(header(), &QHeaderView::sectionResized, this, [this](int logical, int, int newSize) {
        // A width the user drags is remembered in twips like one set by the program.
        if (m_settingWidth || logical < 0 || logical >= static_cast<int>(m_columns.size()))
            return;
        if (newSize > 0)
            m_columns[logical].widthTwips = Twips::fromPixelsX(newSize);
    });
    connect(model(), &QAbstractItemModel::dataChanged, this, [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
        if (roles.isEmpty() || roles.contains(Qt::ForegroundRole))
            m_coloured = true;
    });
    connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_ownInsertion)
            m_coloured = true;
    });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) { keepCurrentSpeaking(current); });
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* it, int) {
        const int index = indexOfTopLevelItem(it);
        if (index >= 0)
            emit rowActivated(index + 1);
    });
}

// ---- columns ----

void ListViewControl::clearColumns()
{
    m_columns.clear();
    setColumnCount(0);
    setHeaderLabels({});
}

int ListViewControl::addColumn(const QString& caption, int alignment, int widthTwips)
{
    Column c;
    c.caption = caption;
    c.alignment = m_columns.empty() ? AlignLeft : alignment;
    c.widthTwips = widthTwips;
    m_columns.push_back(c);
    const int number = static_cast<int>(m_columns.size());
    setColumnCount(number);
    applyHeader();
    // Cells already present take the alignment of their column.
    for (int i = 0; i < topLevelItemCount(); ++i)
        topLevelItem(i)->setTextAlignment(number - 1, qtAlignment(number));
    setColumnWidthTwips(number, widthTwips);
    return number;
}

QString ListViewControl::columnCaption(int column) const
{
    return validColumn(column) ? m_columns[column - 1].caption : QString();
}

void ListViewControl::setColumnCaption(int column, const QString& caption)
{
    if (!validColumn(column) || m_columns[column - 1].caption == caption)
        return;
    m_columns[column - 1].caption = caption;
    applyHeader();
}

int ListViewControl::columnAlignment(int column) const
{
    return validColumn(column) ? m_columns[column - 1].alignment : AlignLeft;
}

void ListViewControl::setColumnWidthTwips(int column, int twips)
{
    if (!validColumn(column))
        return;
    if (twips < 0)
        twips = 0;
    m_columns[column - 1].widthTwips = twips;
    m_settingWidth = true;
    // A column a few pixels wide is one kept out of sight: hidden, so that neither the keys nor a screen
    // reader stop on it.
    if (twips == 0 || Twips::toPixelsX(twips) < 4) {
        setColumnHidden(column - 1, true);
        if (currentIndex().isValid())
            keepCurrentSpeaking(currentIndex());
    } else {
        // The rows' height is measured on the columns in sight: rows laid out while every column was
        // hidden (a list filled, and its row chosen, before its columns got their widths) would stay a
        // pixel high, so they are laid out again when a column comes into sight.
        const bool cameIntoSight = isColumnHidden(column - 1);
        setColumnHidden(column - 1, false);
        setColumnWidth(column - 1, readableWidth(column, Twips::toPixelsX(twips)));
        if (cameIntoSight && topLevelItemCount() > 0)
            scheduleDelayedItemsLayout();
    }
    m_settingWidth = false;
}

int ListViewControl::readableWidth(int column, int pixels) const
{
    const QString caption = m_columns[column - 1].caption;
    if (caption.isEmpty())
        return pixels;
    const QFontMetrics fm(header()->font());
    int widest = 0;
    for (const QString& line : caption.split(QLatin1Char('\n')))
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int margin = header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header());
    return std::max(pixels, widest + 2 * margin + 2);
}

void ListViewControl::widenColumnsToTexts(int widest)
{
    const QFontMetrics fm(font());
    const int margin = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + fm.averageCharWidth();
    // The first rows show what the column holds; a list of thousands is not measured row by row.
    const int rows = std::min(topLevelItemCount(), 300);
    for (int c = 0; c < columnCount(); ++c) {
        if (isColumnHidden(c) || columnWidth(c) < 4)
            continue;
        int text = 0;
        // A bold cell is measured at its own font.
        for (int r = 0; r < rows; ++r) {
            const QTreeWidgetItem* item = topLevelItem(r);
            const QVariant cellFont = item->data(c, Qt::FontRole);
            const QString shown = item->text(c);
            text = std::max(text, cellFont.isValid() ? QFontMetrics(cellFont.value<QFont>()).horizontalAdvance(shown) : fm.horizontalAdvance(shown));
        }
        const int wanted = std::min(text + margin, widest);
        if (wanted > columnWidth(c)) {
            m_settingWidth = true;
            setColumnWidth(c, wanted);
            m_settingWidth = false;
        }
    }
}

int ListViewControl::columnWidthTwips(int column) const
{
    return validColumn(column) ? m_columns[column - 1].widthTwips : 0;
}

void ListViewControl::applyHeader()
{
    QStringList captions;
    for (const Column& c : m_columns)
        captions << c.caption;
    setHeaderLabels(captions);
    for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
        headerItem()->setTextAlignment(i, qtAlignment(i + 1) | Qt::AlignVCenter);
}

Qt::Alignment ListViewControl::qtAlignment(int column) const
{
    switch (columnAlignment(column)) {
    case AlignRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    case AlignCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// ---- rows and cells ----

QTreeWidgetItem* ListViewControl::item(int row) const
{
    if (row < 1 || row > topLevelItemCount())
        return nullptr;
    return topLevelItem(row - 1);
}

void ListViewControl::clearRows()
{
    clear();
    m_coloured = false;
}

int ListViewControl::addRow(const QString& key, const QString& text)
{
    auto* it = new QTreeWidgetItem;
    it->setData(0, KeyRole, key);
    for (int c = 1; c <= static_cast<int>(m_columns.size()); ++c)
        it->setTextAlignment(c - 1, qtAlignment(c));
    it->setText(0, text);
    m_ownInsertion = true;
    addTopLevelItem(it);
    m_ownInsertion = false;
    return topLevelItemCount();
}

void ListViewControl::appendRows(const std::vector<RowData>& rows)
{
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    const int columns = static_cast<int>(m_columns.size());
    QFont boldFont = font();
    boldFont.setBold(true);
    for (const RowData& r : rows) {
        auto* it = new ColumnAlignedRow;
        it->setData(0, KeyRole, r.key);
        if (r.sortKey.isValid())
            it->setData(0, SortKeyRole, r.sortKey);
        const int n = std::min(columns, static_cast<int>(r.cells.size()));
        for (int c = 1; c <= n; ++c) {
            const Cell& cell = r.cells[static_cast<size_t>(c - 1)];
            if (!cell.text.isEmpty())
                it->setText(c - 1, cell.text);
            if (cell.bold)
                it->setFont(c - 1, boldFont);
            if (cell.color.isValid()) {
                it->setForeground(c - 1, QBrush(cell.color));
                m_coloured = true;
            }
        }
        items.append(it);
    }
    m_ownInsertion = true;
    addTopLevelItems(items);
    m_ownInsertion = false;
}

void ListViewControl::removeRow(int row)
{
    if (item(row))
        delete takeTopLevelItem(row - 1);
}

int ListViewControl::rowCount() const { return topLevelItemCount(); }

QString ListViewControl::rowKey(int row) const
{
    const QTreeWidgetItem* it = item(row);
    return it ? it->data(0, KeyRole).toString() : QString();
}

int ListViewControl::findRowByKey(const QString& key) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->data(0, KeyRole).toString() == key)
            return i + 1;
    }
    return 0;
}

QString ListViewControl::text(int row, int column) const
{
    const QTreeWidgetItem* it = item(row);
    if (!it || !validColumn(column))
        return QString();
    return it->text(column - 1);
}

void ListViewControl::setText(int row, int column, const QString& text)
{
    QTreeWidgetItem* it = item(row);
    if (!it || !validColumn(column))
        return;
    it->setText(column - 1, text);
}

QColor ListViewControl::textColor(int row, int column) const
{
    const QTreeWidgetItem* it = item(row);
    if (!it || !validColumn(column))
        return QColor(Qt::black);
    const QVariant v = it->data(column - 1, Qt::ForegroundRole);
    if (!v.isValid())
        return QColor(Qt::black);
    return v.value<QBrush>().color();
}

void ListViewControl::setTextColor(int row, int column, const QColor& color)
{
    QTreeWidgetItem* it = item(row);
    if (!it || !validColumn(column))
        return;
    it->setForeground(column - 1, QBrush(color));
    m_coloured = true;
}

bool ListViewControl::isBold(int row, int column) const
{
    const QTreeWidgetItem* it = item(row);
    if (!it || !validColumn(column))
        return false;
    const QVariant v = it->data(column - 1, Qt::FontRole);
    return v.isValid() && v.value<QFont>().bold();
}

QString ListViewControl::toolTip(int row, int column) const
{
    const QTreeWidgetItem* it = item(row);
    return it && validColumn(column) ? it->toolTip(column - 1) : QString();
}

void ListViewControl::setToolTip(int row, int column, const QString& text)
{
    if (QTreeWidgetItem* it = item(row); it && validColumn(column))
        it->setToolTip(column - 1, text);
}

void ListViewControl::setBold(int row, int column, bool bold)
{
    QTreeWidgetItem* it = item(row);
    if (!it || !validColumn(column))
        return;
    QFont f = font();
    f.setBold(bold);
    it->setFont(column - 1, f);
}

// ---- selection ----

void ListViewControl::setMultiSelect(bool multi)
{
    setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ListViewControl::isMultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void ListViewControl::setRowSelected(int row, bool selected)
{
    QTreeWidgetItem* it = item(row);
    if (!it)
        return;
    if (selected && !isMultiSelect()) {
        // A single-selection list keeps one selected row, which is also the current one.
        setCurrentRow(row);
        return;
    }
    it->setSelected(selected);
}

QList<int> ListViewControl::selectedRows() const
{
    // Read from the selection, not from every row: a long list with one row selected answers at once.
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedIndexes())
        if (index.column() == 0 && !index.parent().isValid())
            rows << index.row() + 1;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

int ListViewControl::currentRow() const
{
    const QTreeWidgetItem* it = currentItem();
    return it ? indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(it)) + 1 : 0;
}

void ListViewControl::setCurrentRow(int row)
{
    QTreeWidgetItem* it = item(row);
    if (!it)
        return;
    // The focus mark goes on a cell in sight, not on the hidden key column; the view's own call also makes
    // the row the one Shift and the arrows start a range from. The row is then the only selected one,
    // whatever keys the user holds at that moment.
    const QModelIndex index = indexFromItem(it, speakingColumn());
    setCurrentIndex(index);
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Up or down into view; the columns the user scrolled sideways to stay in view.
    const int sideways = horizontalScrollBar()->value();
    scrollTo(index, QAbstractItemView::EnsureVisible);
    horizontalScrollBar()->setValue(sideways);
}

int ListViewControl::firstShownColumn() const
{
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical >= 0 && !isColumnHidden(logical))
            return logical;
    }
    return 0;
}

int ListViewControl::speakingColumn() const
{
    for (int visual = 0; visual < header()->count(); ++visual) {
        const int logical = header()->logicalIndex(visual);
        if (logical >= 0 && logical < static_cast<int>(m_columns.size()) && !isColumnHidden(logical) && !m_columns[logical].caption.isEmpty())
            return logical;
    }
    return firstShownColumn();
}

void ListViewControl::keepCurrentSpeaking(const QModelIndex& current)
{
    if (m_movingCurrent || !current.isValid() || current.parent().isValid())
        return;
    const int speaking = speakingColumn();
    if (speaking == current.column() || isColumnHidden(speaking))
        return;
    const auto captioned = [this](int c) { return c >= 0 && c < static_cast<int>(m_columns.size()) && !m_columns[c].caption.isEmpty(); };
    const int column = current.column();
    const bool hidden = isColumnHidden(column);
    if (!hidden && (captioned(column) || !captioned(speaking)))
        return;
    // The row stays current and selected as it is; only the cell the keys stand on moves.
    m_movingCurrent = true;
    selectionModel()->setCurrentIndex(current.siblingAtColumn(speaking), QItemSelectionModel::NoUpdate);
    m_movingCurrent = false;
}

QRect ListViewControl::visualRect(const QModelIndex& index) const
{
    // The view selects the row an arrow key moves to (and the start of a Shift range) by the place of the
    // current cell on the screen. A cell of a hidden column has none: the selection would go to the row at
    // the list's top corner while the focus mark went to the next row (a row made current by the tree
    // widget's own calls, or a typed letter's find, stands on the key column). Such a cell is placed where
    // its row's first shown cell is.
    if (index.isValid() && isColumnHidden(index.column())) {
        const int shown = firstShownColumn();
        if (shown != index.column() && !isColumnHidden(shown))
            return QTreeWidget::visualRect(index.siblingAtColumn(shown));
    }
    return QTreeWidget::visualRect(index);
}

void ListViewControl::ensureRowVisible(int row)
{
    if (QTreeWidgetItem* it = item(row))
        scrollToItem(it, QAbstractItemView::EnsureVisible);
}

// ---- sorting ----

void ListViewControl::setSortKey(int row, const QVariant& key)
{
    if (QTreeWidgetItem* it = item(row))
        it->setData(0, SortKeyRole, key);
}

void ListViewControl::setSortKeys(int textColumn, const std::vector<RowSortKey>& keys)
{
    if (keys.empty())
        return;
    const bool writeText = validColumn(textColumn);
    int first = topLevelItemCount(), last = -1;
    {
        // Each change would be announced to the view row by row, and the view looks every row up in
        // all of its rows: the changes are announced once, for the whole range, below.
        const QSignalBlocker quiet(model());
        for (const RowSortKey& k : keys) {
            QTreeWidgetItem* it = item(k.row);
            if (!it)
                continue;
            if (writeText)
                it->setText(textColumn - 1, k.text);
            it->setData(0, SortKeyRole, k.key);
            first = std::min(first, k.row - 1);
            last = std::max(last, k.row - 1);
        }
    }
    if (last >= first) {
        emit model()->dataChanged(indexFromItem(topLevelItem(first), 0),
                                  indexFromItem(topLevelItem(last), writeText ? textColumn - 1 : 0));
    }
}

void ListViewControl::sortRows(const KeyLess& less, bool descending)
{
    if (!less)
        return;
    // Rows already in order (as the query gave them) stay where they are: a stable sort would not move
    // them.
    {
        const QTreeWidgetItem* root = invisibleRootItem();
        bool ordered = true;
        QVariant previous;
        for (int i = 0; i < root->childCount() && ordered; ++i) {
            QVariant key = root->child(i)->data(0, SortKeyRole);
            if (i > 0)
                ordered = descending ? !less(previous, key) : !less(key, previous);
            previous = std::move(key);
        }
        if (ordered)
            return;
    }
    QTreeWidgetItem* current = currentItem();
    QList<QTreeWidgetItem*> selected = selectedItems();
    // All rows are taken out at once and put back in their new order (one model reset instead of a
    // removal per row).
    QList<QTreeWidgetItem*> rows = invisibleRootItem()->takeChildren();
    std::vector<std::pair<QVariant, QTreeWidgetItem*>> keyed;
    keyed.reserve(rows.size());
    for (QTreeWidgetItem* it : rows)
        keyed.emplace_back(it->data(0, SortKeyRole), it);
    std::stable_sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
        return descending ? less(b.first, a.first) : less(a.first, b.first);
    });
    rows.clear();
    for (const auto& k : keyed)
        rows.append(k.second);
    // The rows come back with the colours they had.
    m_ownInsertion = true;
    addTopLevelItems(rows);
    m_ownInsertion = false;
    if (current)
        setCurrentItem(current);
    for (QTreeWidgetItem* it : selected)
        it->setSelected(true);
}

void ListViewControl::setLastSort(int column, bool descending)
{
    m_lastSortColumn = column;
    m_lastSortDescending = descending;
}
