#pragma once
#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// The rules of the day-menu creation dialog, apart from its widgets: the name a menu type is shown
// with, the caption cut, which rows may be ticked together, and the pages of rows.

// The menu type's name with its season ("sezon": none for null or 0) and its formation ("status": 2 by
// meals, anything else by dish categories).
QString MenuTypeDisplayName(const QString& name, const QVariant& season, const QVariant& status);
// A caption of at most 60 characters: a longer name is cut to 57 and "..." added.
QString MenuTypeCaption(const QString& displayName);

// Which rows may be ticked once row `clicked` changed: while any row is ticked only the rows of the
// ticked rows' formation (`formations`, one per row), otherwise every row.
QList<bool> EnabledMenuTypeRows(const QList<QString>& formations, const QList<bool>& ticked, int clicked);

// Rows are laid out nine to a screen; the first page shows rows 0 to 8, page p from 1 on rows 8p + 1 to
// 8p + 8, each in the slot (row mod 9) it got at load.
int MenuTypeRowSlot(int row);
// The page after "<" (`forward` false) or ">" from `page` with `rowCount` rows.
int TurnMenuTypePage(int page, int rowCount, bool forward);
// The first and last row shown on `page` (last < first when the page is empty).
std::pair<int, int> MenuTypePageRows(int page, int rowCount);
