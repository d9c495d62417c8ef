#pragma once
#include <optional>
#include "logic/forms/menureq/MenuReqPrintData.h"

#include <QDate>
#include <QString>
#include <vector>

class Workbook;
class Worksheet;

namespace menureqprint {

// The figures of one eater type of the general form's eater-type block.
struct EaterBlockEntry {
    QString shortName;
    long long count = 0;
    // The planned cost of one eater: on the general form the fixed planned cost valid on the form's date
    // (FixedPlannedCost, 0 where none applies); nothing when unknown, which leaves its cells empty.
    std::optional<double> plannedCost;
    double actualCost = 0;     // the cost per eater of the saved menu-requirement
    // What the type's eaters cost together when that is known as such (issued at batch prices);
    // otherwise the cost per eater times the eaters.
    std::optional<double> actualTotal;
};

// The eater-type block of the general form from row `top`: a row per figure (the eaters, the planned
// and the actual cost of one eater and of all), the labels over columns 1 to 3, three columns per eater
// type from column 4 and "Всего" in the three after them. The costs are rounded to `roundingDigits`
// (halves to even), the totals add the rounded figures, and the costs per eater of "Всего" are those of
// one of all the eaters. More than `perRow` columns (0: no limit) are written in rows of blocks one under
// another, each with its labels, so that a page across holds them. Returns the row after the block.
int WriteEaterTypeBlock(Worksheet& ws, int top, const std::vector<EaterBlockEntry>& entries, int roundingDigits, const QString& fontSize,
                        int perRow = 0);

// The general form of a menu-requirement on the active sheet: the title, the requisites, the eater-type
// block; a row per product (name, unit, code) with a column per meal (or dish category) and eater type,
// two when one portion is printed beside all eaters, then a column of all eaters per eater type and
// "Всего"; under it the dishes with their portions and outputs, and the signature block. A table wider
// than a landscape page at 8 pt is written in bands one under another, each with the products' names;
// every printed page repeats the title, and a page a band runs on to opens with its column header.
void FillGeneralForm(Workbook& book, const MenuReqPrintData& data, bool printBrut);

}  // namespace menureqprint
