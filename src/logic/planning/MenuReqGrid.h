#pragma once
#include <QString>
#include <QVariant>
#include <vector>

namespace db {
class Database;
}

// The product-by-dish grid of the menu-requirement window as a plain model: cell texts and emphasis,
// row heights, column widths, merge flags and the dish behind every dish column, in the three layouts
// (all eaters, one eater type, by eater types). The window's table only paints what a model holds;
// the information panel, the line dialogs and the replacement read the model back.
//
// Rows and columns count from 0. Row 0 is a 5-twip fixed row, row 1 the group headers (meal or dish
// category), row 2 the dish headers; the last two rows are totals ("Итого") and the last column the
// total column. Every dish has a pair of columns: an empty 0-wide separator, then the dish column.

// One line of a work copy with what the grid shows of it.
struct MenuReqLine {
    long long lineId = 0;
    long long productId = 0;
    QString productName;
    QVariant rule;            // products.rule_okr; Null when the product has none
    long long cardId = 0;
    QString dishLabel;        // name, " №" number, "/" collection number
    long long eatingId = 0;   // meal; 0 when none
    QString mealName;         // empty when the line's meal does not exist
    long long categoryId = 0; // the dish's category
    QString categoryName;     // empty when the category does not exist
    long long typeEatingId = 0;
    QString typeShortName;
    double kol = 0, kolv = 0, kolN = 0, kolNv = 0, ost = 0, output = 0;
    bool hasKol = true, hasKolv = true, hasKolN = true, hasKolNv = true;
};

// The lines of work copy `workId` in line order. Throws db::DbError when the copy cannot be read.
std::vector<MenuReqLine> ReadMenuReqLines(db::Database& database, long long workId);

struct MenuReqGridCell {
    QString text;
    bool bold = false;
    bool large = false;    // 12-point type
    bool centred = false;
};

// A rectangle of cells shown as one.
struct MenuReqSpan {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    bool operator==(const MenuReqSpan&) const = default;
};

enum class MenuReqLayout { AllEaters, OneEaterType, ByEaterTypes };

struct MenuReqGrid {
    static constexpr int kDefaultHeight = -1;   // row 1 keeps the table's own height

    MenuReqLayout layout = MenuReqLayout::AllEaters;
    int rows = 0, columns = 0;
    std::vector<std::vector<MenuReqGridCell>> cells;   // [row][column]
    std::vector<int> rowHeights;                        // twips
    std::vector<int> columnWidths;                      // twips
    std::vector<bool> rowMerge;                         // equal neighbours of the row show as one
    std::vector<bool> columnMerge;                      // equal neighbours of the column show as one
    std::vector<long long> columnCardIds;               // per column: the dish of a dish column, else 0
    std::vector<long long> rowProductIds;               // per row: the product of an all-eaters data row
    std::vector<long long> rowTypeEatingIds;            // per row: the eater type of a by-types data row

    const QString& text(int row, int column) const;
    long long cardAt(int column) const;
    void resize(int rowCount, int columnCount);
};

// What every layout is given.
struct MenuReqGridInput {
    int grouping = 2;                 // 1: dish columns by dish category, else by meal
    int displayMode = 0;              // 0 (and -1) gross, 1 net, 2 gross/net
    bool allDishes = true;            // "Показать все блюда": every dish, not only those with the product
    long long productId = 0;          // the followed product (one eater type, by eater types)
    long long typeEatingId = 0;       // the chosen eater type (one eater type)
    QString typeEatingName;           // its name as the selector shows it
    double extraColumnWidth = 0;
};

// Products down, dishes across, two rows per product: per eater and for all eaters; several lines of
// one product in one dish cell are added up, and a product with rounding rule 1 shows whole numbers
// rounded up.
MenuReqGrid FillGridAllEaters(const std::vector<MenuReqLine>& lines, const MenuReqGridInput& input);
// One eater type and the followed product across the dishes: rows 3 (per eater) and 5 (all eaters).
MenuReqGrid FillGridOneEaterType(const std::vector<MenuReqLine>& lines, const MenuReqGridInput& input);
// The followed product across the dishes, four rows per eater type of the work copy.
MenuReqGrid FillGridByEaterTypes(const std::vector<MenuReqLine>& lines, const MenuReqGridInput& input);

// Column widths and the height of row 0 as every layout leaves them.
void SetGridGeometry(MenuReqGrid& grid, double extraColumnWidth);

// The cells to show as one: along a row with its merge flag, equal non-empty neighbours; along a
// column with its merge flag, equal non-empty neighbours not already joined along their row.
std::vector<MenuReqSpan> ComputeMergeSpans(const MenuReqGrid& grid);

// A quantity as the grid writes it: up to 15 significant digits, decimal comma.
QString MenuReqNumberText(double value);
// A cell text read back as a number ("," or "."); an empty or unreadable text gives 0.
double MenuReqCellNumber(const QString& text);
