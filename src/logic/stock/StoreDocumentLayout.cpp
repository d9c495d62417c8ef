/*
 * Turns a window size into rectangles and column widths in twips. The frame is placed first, and
 * the header, list, total, comment and buttons are then derived from its width and height.
 */
#include "logic/stock/StoreDocumentLayout.h"

#include <cmath>

int LineColumnWidth(const LineColumnDef& column, int listWidth)
{
    int w = 0;
    // A divisor of 0 skips the division and leaves the minimum width. A list 10715 wide with
    // divisor 10 gives 1071.5, which becomes 1072.
    if (column.divisor > 0)
        w = static_cast<int>(std::nearbyint(double(listWidth) / column.divisor));   // halves to even
    return w < column.minWidth ? column.minWidth : w;
}

StoreDocumentLayout ComputeStoreDocumentLayout(const StoreDocumentLayoutInput& in)
{
    StoreDocumentLayout l;
    // Zero counts as a usable size; the fallback replaces only values below zero.
    auto positive = [](int value, int fallback) { return value >= 0 ? value : fallback; };
    l.frame = {0, in.toolbarHeight + 10, positive(in.width - 50, 10765), positive(in.height - in.toolbarHeight - 40, 5480)};
    l.header = {120, in.headerTop, positive(l.frame.width - 100, 10695), in.headerHeight};
    // What the band above the header does not take goes to the list.
    int listHeight = l.frame.height - l.header.height - 1160 + (480 - in.headerTop);
    if (!in.foodNorms)
        listHeight -= LayoutCommentHeight + LayoutTotalHeight;
    // Unless its height is clamped to 0, the list ends at the frame height less 1355 (less 800 for
    // food norms), whatever the header's size: 5480 gives 4125.
    l.list = {50, l.header.top + l.header.height - 120, positive(l.frame.width - 50, 10695), positive(listHeight, 0)};
    for (const LineColumnDef& c : in.columns)
        l.columnWidths.push_back(LineColumnWidth(c, l.list.width));
    l.total = {l.frame.width - LayoutTotalWidth - 100,
               l.frame.height - LayoutButtonsHeight - LayoutCommentFrameHeight - 340, LayoutTotalWidth, LayoutTotalHeight};
    const int commentWidth = positive(l.frame.width - 100, 10575);
    l.commentFrame = {l.frame.width - commentWidth - 50, l.frame.height - LayoutButtonsHeight - LayoutCommentFrameHeight - 100,
                      commentWidth, LayoutCommentFrameHeight};
    l.comment = {1200, 120, positive(commentWidth - LayoutCommentLabelWidth - 140, 0), LayoutCommentHeight};
    l.buttons = {l.frame.width - 3960, l.frame.height - 440, LayoutButtonsWidth, LayoutButtonsHeight};
    return l;
}
