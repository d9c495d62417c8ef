#pragma once
#include "logic/forms/menureq/MenuReqPrintData.h"

#include <vector>

class Workbook;

namespace menureqprint {

// Where the cook's table ends on "Лист1".
struct CookTableLayout {
    int productCodeColumn = 10;
    int tableLastRow = 25;
    std::vector<int> dishEnds;   // the last column of each dish
};

// The cook's form on "Лист1" of the cook's template: one column per dish and eater type, the
// product-code column, a total column per eater type and "Всего", two rows per product (one portion
// above all eaters). `eaterTypeCount` is the
// number of eater types fed on the day menu.
CookTableLayout FillCookTable(Workbook& book, const MenuReqPrintData& data, int eaterTypeCount, bool printBrut);

// Carries the finished table onto "Лист2" with its title and signature block and drops "Лист1".
void FinishCookForm(Workbook& book, const MenuReqPrintData& data, const CookTableLayout& layout, int eaterTypeCount, bool gross);

}  // namespace menureqprint
