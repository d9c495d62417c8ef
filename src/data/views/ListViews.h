#pragma once
#include "platform/controls/ListViewControl.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

// The routines that give every report-style list view the same columns, sorting and filling.
// Columns are counted from 1; column 1 is the hidden key column that sorting writes its keys into.

// Hides `lv`, removes all its columns and rows and adds one column per caption, each 10 twips wide
// (the windows set the real widths afterwards). An element of `captions` is a text, or a list of texts
// (a group of columns); `alignments` is parallel to it, with a number (0 left, 1 right, 2 centre) or a
// list of numbers for a group. The first column is always left-aligned; a missing alignment is left.
void SetListViewColumns(ListViewControl& lv, const QVariantList& captions, const QVariantList& alignments);

// Sorts the rows of `lv` by column `column` (2 or more; smaller numbers change nothing) with keys of
// `columnKind` (0 text, 1 number, 2 date, 3 weekday, see ListSortKey; any other kind writes no keys and
// sorts by the keys already there). A row whose sub-item `totalsColumn` (column totalsColumn + 1)
// reads "ИТОГО:" in any letter case is the totals row: last when ascending, first when descending.
// Each row's key is also written into column 1.
void SortListViewColumn(ListViewControl& lv, int column, bool descending, int columnKind, int totalsColumn);

// The same sort given to rows about to be added to `lv` (cell c - 1 of a row is its column c): each row
// gets its key as its sort key and the key's text in column 1, the rows are put in the order sortRows
// gives, and `lv` notes the sort. A list of thousands is shown in order at once rather than shown and
// then moved, and rows the query gave in order are not moved at all.
void SortRowsForListView(ListViewControl& lv, std::vector<ListViewControl::RowData>& rows, int column, bool descending, int columnKind,
                         int totalsColumn);

// Lets a click on a column header sort `lv` by that column with the column's kind from `columnKinds`
// (indexed by column number; a column without an entry sorts as text). Clicking the same header again
// turns the direction; another header starts ascending. Column 1 does not sort.
void SortListViewOnHeaderClick(ListViewControl& lv, const std::vector<int>& columnKinds, int totalsColumn);

// Clears `lv` and adds one row per row of `outerSql` on the working database: the row's key is "R"
// followed by the trimmed text of the outer row's `keyField`, its column 1 is empty; for each i from 1
// to the last of `columnFields`: `columnSources`(i) empty leaves sub-item i empty; "out" takes the
// field `columnFields`(i) (every "." turned into "_") of the first row of `sqlTemplate` with "@id@"
// replaced by the outer row's "c.id"; any other source is the name of a field of the outer row
// ("[name]" for "name"). Empty or blank values are written as " ", and so is every "out" sub-item of a
// row whose row query has no row or lacks the field. When `outerSql` cannot be opened, the list view
// stays empty and false is returned.
bool FillListViewFromSql(ListViewControl& lv, const QString& sqlTemplate, const QStringList& columnFields,
                         const QStringList& columnSources, const QString& outerSql, const QString& keyField);
