#pragma once
#include "dialogs/FieldPanel.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Rules of the record dialog that need no window: its layout constants and caption by window code, the
// filter and suffixes of its lists, and the per-row shares of a menu-requirement product line.

// The layout of the dialog's fields for window code `code` (label offset, width unit, and the
// print-options dialogs whose check boxes carry their own caption).
FieldPanelLayout RecordDialogLayout(int code);

// The dialog's caption after loading: "<kind>: Новая" for a new record or a copy ("Новый", "Новое" as
// the record's noun asks), else "<kind>: " and the record's title, every "*" removed; the fixed
// captions of the codes that have one. Codes 16, 40, 45 and 46 take their own part in `title` (the
// dish, the searched window, the card, the product).
QString RecordDialogCaption(int code, const QString& title, bool newOrCopy);

// The changed mark: " *" appended unless the caption already carries one while the record is changed.
QString MarkedCaption(const QString& caption, bool recordModified);

// The menu-type filter of a day-menu line's eater-type list from "id*.../id*...": " and ( id_type_menu=1
// or  id_type_menu=2)"; empty when no element names a menu type. With a stored day menu (`dayMenuId`
// above 0) the eater types its lines already count are offered too, whatever plan-menu they have been
// moved to since: " and ( id_type_menu=1 or id in (...))".
QString DayMenuEaterTypeFilter(const QString& dayMenuTypeMenuIds, long long dayMenuId = 0);

// Equal item texts of a list told apart: each group of equal texts (not containing "[" or "]") gets
// " [1]", " [2]", … in order; texts that occur once stay.
QStringList NumberDuplicateTexts(const QStringList& texts);

// The share in percent of each row in one shown total, rounded to 5 decimals (halves to even): element
// 0 empty, element n the share of row n; no entries for the rows when the total is 0.
QStringList LineShares(const QVector<double>& rowValues, double total);
