#pragma once
#include "printing/lists/ListPrintSnapshot.h"

#include <QVariant>

class Worksheet;
namespace db {
class Database;
}

// The total dish volumes of every eater type of the window's filter, a block each: a copy of rows 1–3
// (title, label and captions), the eater type's label and its meals with their volumes, framed. An
// eater type without volumes gets its label and no frame.
void PrintDishVolumesAll(Worksheet& sheet, db::Database& database, const ListPrintSnapshot& list);
// The header of the volumes of the chosen eater type; the list body prints its rows below.
void PrintDishVolumesHeader(Worksheet& sheet, const ListPrintSnapshot& list);
// The volume of one norm as printed: the minimum alone (a number) unless it is an interval with a
// maximum, then "min - max" as text.
QVariant DishVolumeValue(const QVariant& status, const QVariant& minimum, const QVariant& maximum);

// The seasonal loss periods of every product (a bold title row per product) or of one product, from row
// 5: number, first day, last day and loss. The periods of each product are numbered from 1, and the rows
// are framed whenever at least one was written. Returns the number of period rows.
int PrintSeasonalLossRows(Worksheet& sheet, db::Database& database, bool allProducts, long long productId);
