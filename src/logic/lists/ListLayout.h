#pragma once
#include <QRect>
#include <optional>

// The arithmetic of the list window's layout and status line, in twips: where the master and detail
// lists go in a window of inner size W × H, and how wide each column is.

// A column's width: the list width divided by the divisor and rounded (halves to the even number) when
// the divisor is above 0, else 0; raised to the minimum width.
int ListColumnWidth(int listWidth, int divisor, int minWidth);

struct ListGeometry {
    std::optional<QRect> master;   // nullopt: the list is not moved (its size would be negative)
    std::optional<QRect> detail;   // nullopt: not moved, or the code has no detail list
    bool hasDetail = false;
};
// The layout without indicator tabs for window code `code` in a window of inner size W × H.
ListGeometry ListLayoutWithoutTabs(int code, int width, int height);

struct IndicatorGeometry {
    std::optional<QRect> master, detail, tabs, frame;
};
// The layout with the plan-menu indicator tabs.
IndicatorGeometry ListLayoutWithTabs(int width, int height);

// The position line of a list: "Строка: p. Всего строк: n. " and, for a multi-selection list,
// "Выделено строк: k.".
QString ListStatusText(int position, int rows, bool multiSelect, int selected);
