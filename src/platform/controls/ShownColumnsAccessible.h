#pragma once

// What a screen reader is told of the program's lists and grids: only the columns the eye sees. A list
// or grid keeps some columns out of sight (its keys, the dishes not shown); the accessibility interface
// offers neither their headings nor their cells, counts only the shown columns, and a current cell that
// stands on a hidden column is told as the nearest shown one of its row (to the right first, as the keys
// go). The lists (ListViewControl) and the grids (QTableWidget) of the program take this interface; the
// focus and selection the views report are told by the same numbering.
class QAbstractItemView;

namespace ShownColumnsAccessible {

// Installs the interface for the whole program (the first list made does); once is enough, more calls do
// nothing.
void install();

// The child of `view`'s interface that stands for the cell the view numbers `numbered` as it reports a
// focus or a selection (over all its columns, its headings' row first, a grid's row heading first in each
// row); -1 when the number stands for nothing shown (a heading of a hidden column, the corner).
int shownChildOf(QAbstractItemView* view, int numbered);

}  // namespace ShownColumnsAccessible
