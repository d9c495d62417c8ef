#pragma once
#include "logic/forms/statutory/Form299Blocks.h"
#include "logic/forms/statutory/StatutoryData.h"

#include <functional>
#include <vector>

class Workbook;
class Worksheet;

// The blocks of form OKUD 0504202, each a function of the sheet and the document snapshot. R is the
// header base row: the header takes rows R+1 to R+9, of which R+8 and R+9 are work rows.
namespace statutory {

// The column of form OKUD 0504202's title line on the finished sheet (row 3), right of the product
// columns that every page repeats; written one column further right, before the work column goes.
constexpr int kTitleColumnOkud = 8;

// The header cells of form OKUD 0504202.
void WriteHeaderOkud(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts);

// The children's eater-type block from row 9 and its totals row; returns R, the row after the totals row.
int WriteEaterBlockOkud(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts);

// The table header: children's dish columns from 9, staff dish columns, the consumption pairs.
struct OkudColumns {
    int firstStaff = 9;      // S
    int staffCount = 0;      // m
    int dishEnd = 8;         // E: the last dish column (S - 1 without staff columns)
    int firstPair = 9;       // X0 = E + 1
    int lastColumn = 0;      // L, the second column of the pair "на персонал"
    int staffPair() const { return lastColumn - 1; }
    // Right of the pairs: the quantity issued in all, its price and its sum; the table ends there.
    int totalColumn() const { return lastColumn + 1; }
    int priceColumn() const { return lastColumn + 2; }
    int sumColumn() const { return lastColumn + 3; }
    int tableEnd() const { return lastColumn + 3; }
};
OkudColumns WriteHeaderColumnsOkud(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int R);

// Where the product pairs go: the top row of each product, the page ends and the rows where the
// table head is repeated. The first page takes rows up to an allowance of at least 1, every later page
// 12 products under its own copy of the head.
struct OkudPagePlan {
    std::vector<int> topRows;
    std::vector<int> pageEnds;      // the last product row of each full page
    std::vector<int> headerCopies;  // the first row of each repeated head
    std::vector<int> pageOf;        // page index of each product (from 0)
    std::vector<int> pageFirstRows; // the first product row of each page
    int lastRow = 0;                // Z
};
OkudPagePlan PlanOkudPages(int R, bool repeatHead, int productCount);

// The product rows with the repeated heads, merges and frames; returns the plan it followed.
OkudPagePlan WriteProductRowsOkud(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int R,
                                  const OkudColumns& columns);

// The quantities of the dish columns (gross, as the store issues them) and the sum formulas of the
// consumption pairs.
void WriteQuantitiesOkud(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int R,
                         const OkudColumns& columns, const OkudPagePlan& plan);

// The closing phase: 0 in the staff pair without staff columns, the work rows and column 1 removed,
// the signature block right under the products, wrapped text in columns 8 and 9.
void CloseFormOkud(Workbook& book, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int R,
                   const OkudColumns& columns, const OkudPagePlan& plan,
                   const std::function<void(Workbook&, int row)>& signatureBlock);

}  // namespace statutory
