#pragma once
#include "logic/stock/StoreDocumentKinds.h"

#include <vector>

// Where the store document editor puts its frames, its line list, the total, the comment and the
// buttons for a window size, in twips: the frame fills the space under the toolbar, the list stretches
// between the header fields and the bottom row, the comment stretches along the bottom, the total and
// the buttons keep to the right. Each column takes its share of the list's width, never less than its
// minimum (a column with neither is hidden).
struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const TwipRect&) const = default;
};

// Fixed sizes of the design.
inline constexpr int LayoutToolbarHeight = 360;

struct StoreDocumentLayoutInput {
    int width = 10815;           // the window's client width and height
    int height = 5880;
    int headerHeight = 735;      // the header fields' frame
    int headerTop = 480;         // the band above the header (a day menu's costing row stands in it)
    int toolbarHeight = LayoutToolbarHeight;   // the commands above the frame (more rows in a narrow window)
    bool foodNorms = false;      // no comment and no total
    std::vector<LineColumnDef> columns;
};

struct StoreDocumentLayout {
    TwipRect frame;              // the document frame under the toolbar
    TwipRect header;             // the header fields
    TwipRect list;
    TwipRect total;
    TwipRect commentFrame;
    TwipRect comment;            // the comment box inside its frame
    TwipRect buttons;            // OK, Cancel and Print
    std::vector<int> columnWidths;
};

inline constexpr int LayoutTotalWidth = 720;
inline constexpr int LayoutTotalHeight = 240;
inline constexpr int LayoutCommentFrameHeight = 500;
inline constexpr int LayoutCommentHeight = 315;
inline constexpr int LayoutCommentLabelWidth = 1095;
inline constexpr int LayoutButtonsWidth = 3855;
inline constexpr int LayoutButtonsHeight = 315;
inline constexpr int LayoutButtonWidth = 1215;
inline constexpr int LayoutButtonPitch = 1320;

// The layout for one window size. Sizes that would come out negative keep the design's.
StoreDocumentLayout ComputeStoreDocumentLayout(const StoreDocumentLayoutInput& input);
// The width of one column in a list `listWidth` wide.
int LineColumnWidth(const LineColumnDef& column, int listWidth);
