#pragma once
#include <optional>
#include "logic/forms/menureq/MenuReqPrintData.h"

#include <QDate>
#include <QString>
#include <vector>

class Workbook;
class Worksheet;

namespace menureqprint {

// The figures of one eater-type pair of the general form's eater-type block.
struct EaterBlockEntry {
    QString shortName;
    long long count = 0;
    double plannedCost = 0;    // fixed planned cost of one eater on the form date
    double actualCost = 0;     // the cost per eater of the saved menu-requirement
    // What the type's eaters cost together when that is known as such (issued at batch prices);
    // otherwise the cost per eater times the eaters.
    std::optional<double> actualTotal;
};

// The eater-type block of a menu formed by meals in rows 4 to 14 of the general form's sheet: a pair of
// columns per eater type from column 7, cells of rows 1 to 14 moved right by a pair for each eater type
// from the fourth on and for the total pair, sum formulas in the total pair, the header total cell.
// Returns the total pair's first column; the block is left selected.
int WriteEaterTypeBlock(Workbook& book, const std::vector<EaterBlockEntry>& entries, int roundingDigits, const QString& fontSize);

// The general form of a menu-requirement on sheet "Лист1" of the general template: the header, the
// eater-type block, a row per dish line with the product columns and their totals, the signature block.
// Progress goes to the status line.
void FillGeneralForm(Workbook& book, const MenuReqPrintData& data, bool printBrut);

}  // namespace menureqprint
