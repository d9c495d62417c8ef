#pragma once
#include "logic/forms/statutory/StatutoryData.h"

#include <QString>
#include <functional>

class Workbook;
class Worksheet;

// The blocks of form No. 299, each a function of the sheet and the document snapshot that hands the
// next one the rows and columns it reached. Rows below the eater-type block are template rows plus
// the number of rows that block inserted.
namespace statutory {

// The cell of form No. 299's title line, right of the product columns that every page repeats.
constexpr int kTitleRow299 = 3;
constexpr int kTitleColumn299 = 10;
// The form's code, at the foot of each of its sheets.
inline const QString kFormCode299 = QStringLiteral("Форма № 299");
// The heading of the children's sum column on a net form issued at the batches' prices, whose sums are
// what the store issued (gross) cost, not a price times the net quantity beside it.
inline const QString kIssuedGrossSumHeading = QStringLiteral("Сумма (стоимость выданного со склада, брутто)");
// What the sum column of a net form says of its sums before the issue, after its name: the net quantity
// beside each at the planned price.
inline const QString kPlannedNetSumMark = QStringLiteral(" (нетто по плановой цене, не выдано)");

// The font sizes and the per-portion switch of the statutory forms ("User" settings).
struct StatutoryFonts {
    QString schrif = QStringLiteral("8");
    QString schrif1;
    QString schrif2 = QStringLiteral("8");
    bool perPortion = true;   // "ChOdin": any non-zero value prints the quantity for one eater as well
    int dub = 0;              // "Dub": repeat the table head on every page (form OKUD 0504202)
};
StatutoryFonts ReadStatutoryFonts();

// The eater-type block: one row per type from `firstRow` and the totals row; rows beyond 10 are inserted.
struct EaterBlockResult {
    int inserted = 0;     // rows inserted above the later blocks
    int nextRow = 0;      // the row after the totals row
    int totalsRow = 0;
};
EaterBlockResult WriteEaterBlock299(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts);

// The dish columns from column 9; returns the first children's column F.
int WriteDishColumns299(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int s);

// The children's product columns from F: the daily output per children's eater type, the store expense,
// a correction column per children's eater type with their total, the actual issue, the price and the
// amount. Returns the store expense column X, the corrections' columns and the first staff column D.
struct ChildColumnsResult {
    int expenseColumn = 0;           // X
    int firstCorrectionColumn = 0;   // X + 1
    int correctionTotalColumn = 0;   // X + K + 1
    int nextColumn = 0;              // D
};
ChildColumnsResult WriteChildColumns299(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts,
                                        int s, int firstChildColumn);

// The six staff columns from D and the borders of the whole product-column heading; returns L = D + 5.
int WriteStaffColumns299(Worksheet& sheet, const StatutoryFonts& fonts, int s, int firstChildColumn, int firstStaffColumn);

// The product rows from s+26, two a product, with prices and cost formulas; returns the last product row Z.
int WriteProductRows299(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int s,
                        int firstChildColumn, int expenseColumn, int lastColumn);

// The quantities of the dish columns and the per-type sums of the children's columns. The quantities
// are the gross ones the store issues, whichever weights the window prints elsewhere.
void WriteQuantities299(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int s,
                        int firstChildColumn, int lastProductRow);

// The closing phase: the store expense sums, the merges of totals-only printing, the work rows and the
// product-id column removed, the form's total sum again two rows under the products and the signature block under it.
void CloseForm299(Workbook& book, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts, int s, int firstChildColumn,
                  int lastColumn, int lastProductRow, const std::function<void(Workbook&, int row)>& signatureBlock);

// The header cells of form No. 299.
void WriteHeader299(Worksheet& sheet, const StatutorySnapshot& snapshot, const StatutoryFonts& fonts);

}  // namespace statutory
