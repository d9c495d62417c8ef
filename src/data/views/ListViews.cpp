#include "data/views/ListViews.h"

#include "data/views/ListSortKey.h"
#include "platform/controls/ListViewControl.h"

#include <QVariant>

#include <algorithm>
#include <optional>

namespace {
constexpr int PlaceholderWidthTwips = 10;

QStringList textsOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    QStringList out;
    for (const QVariant& e : v.toList())
        out << e.toString();
    return out;
}

// A row reading "ИТОГО:" in its totals column is the totals row.
bool isTotals(const QString& text)
{
    return text.toUpper() == QStringLiteral("ИТОГО:");
}

bool isGroup(const QVariant& v)
{
    return v.typeId() == QMetaType::QStringList || v.typeId() == QMetaType::QVariantList;
}

int alignmentAt(const QVariant& alignments, int j)
{
    if (!isGroup(alignments))
        return j == 0 ? alignments.toInt() : 0;
    const QVariantList list = alignments.toList();
    return j < list.size() ? list.at(j).toInt() : 0;
}
} // namespace

void SetListViewColumns(ListViewControl& lv, const QVariantList& captions, const QVariantList& alignments)
{
    lv.setVisible(false);
    lv.clearRows();
    lv.clearColumns();
    for (int i = 0; i < captions.size(); ++i) {
        const QVariant caption = captions.at(i);
        const QVariant align = i < alignments.size() ? alignments.at(i) : QVariant(0);
        if (isGroup(caption)) {
            const QStringList group = textsOf(caption);
            for (int j = 0; j < group.size(); ++j)
                lv.addColumn(group.at(j), alignmentAt(align, j), PlaceholderWidthTwips);
        } else {
            lv.addColumn(caption.toString(), align.toInt(), PlaceholderWidthTwips);
        }
    }
}

void SortListViewColumn(ListViewControl& lv, int column, bool descending, int columnKind, int totalsColumn)
{
    if (column < 2)
        return;
    lv.setLastSort(column, descending);
    const int columns = lv.columnCount();
    // A row without the chosen sub-item keeps its previous key.
    if (column <= columns) {
        std::vector<ListViewControl::RowSortKey> keys;
        keys.reserve(static_cast<size_t>(lv.rowCount()));
        for (int row = 1; row <= lv.rowCount(); ++row) {
            bool totals = false;
            if (totalsColumn > 0 && totalsColumn + 1 <= columns)
                totals = isTotals(lv.text(row, totalsColumn + 1));
            const std::optional<ListSortKey> key = ListSortKey::make(columnKind, lv.text(row, column), totals);
            if (key)
                keys.push_back({row, key->text(), QVariant::fromValue(*key)});
        }
        lv.setSortKeys(1, keys);
    }
    lv.sortRows(&ListSortKey::lessVariant, descending);
}

void SortRowsForListView(ListViewControl& lv, std::vector<ListViewControl::RowData>& rows, int column, bool descending, int columnKind,
                         int totalsColumn)
{
    if (column < 2)
        return;
    lv.setLastSort(column, descending);
    const int columns = lv.columnCount();
    if (column <= columns) {
        const auto textOf = [](const ListViewControl::RowData& r, int c) {
            return static_cast<size_t>(c - 1) < r.cells.size() ? r.cells[static_cast<size_t>(c - 1)].text : QString();
        };
        for (ListViewControl::RowData& r : rows) {
            const bool totals = totalsColumn > 0 && totalsColumn + 1 <= columns && isTotals(textOf(r, totalsColumn + 1));
            const std::optional<ListSortKey> key = ListSortKey::make(columnKind, textOf(r, column), totals);
            if (!key)
                continue;
            if (r.cells.empty())
                r.cells.resize(1);
            r.cells.front().text = key->text();
            r.sortKey = QVariant::fromValue(*key);
        }
    }
    const auto before = [descending](const ListViewControl::RowData& a, const ListViewControl::RowData& b) {
        return descending ? ListSortKey::lessVariant(b.sortKey, a.sortKey) : ListSortKey::lessVariant(a.sortKey, b.sortKey);
    };
    if (!std::is_sorted(rows.begin(), rows.end(), before))
        std::stable_sort(rows.begin(), rows.end(), before);
}

void SortListViewOnHeaderClick(ListViewControl& lv, const std::vector<int>& columnKinds, int totalsColumn)
{
    QObject::connect(&lv, &ListViewControl::columnClicked, &lv, [&lv, columnKinds, totalsColumn](int column) {
        if (column < 2)
            return;
        const bool descending = lv.lastSortColumn() == column ? !lv.lastSortDescending() : false;
        const int kind = column < static_cast<int>(columnKinds.size()) ? columnKinds[column] : ListSortKey::Text;
        SortListViewColumn(lv, column, descending, kind, totalsColumn);
    });
}

