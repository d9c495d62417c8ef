#pragma once
#include <QString>
#include <map>
#include <utility>
#include <vector>

// The grid of a plan-menu for one eater type: a section of three columns per plan day (dish, output,
// an empty 0-wide separator) and a block of rows per meal (header, dish places with 0-high spacers,
// volume row, energy-share row, each checked against its norm). The model holds texts, formats, merged spans and the ids behind every
// cell; the window's grid widget only paints it.
struct PlanMenuGridCell {
    QString text;
    bool header = false;   // button-face background, raised text
    bool bold = false;
    bool centred = false;
    bool red = false;      // a check value outside its norm, and the day and meal names above it
};

struct PlanMenuGridSpan {
    int row = 0;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

// What a cell stands for: dish (tech card), meal, plan day and plan_menu line; 0 for none.
struct PlanMenuCellIds {
    long long cardId = 0;
    long long mealId = 0;
    long long dayId = 0;
    long long lineId = 0;
};

enum class PlanMenuGridRowKind { Header, MealHeader, Dish, Spacer, Volume, EnergyShare };

struct PlanMenuGrid {
    int rowCount = 1;
    int columnCount = 1;
    std::vector<std::vector<PlanMenuGridCell>> cells;     // [row][column]
    std::vector<int> rowHeights;                          // twips
    std::vector<int> columnWidths;                        // twips; dish columns get the section width
    std::vector<PlanMenuGridRowKind> rowKinds;
    std::vector<PlanMenuGridSpan> spans;
    std::vector<long long> dayIds;                        // per column: the plan day of its section
    std::map<std::pair<int, int>, long long> mealIds;     // (column, row): meal header, volume and energy rows
    std::map<std::pair<int, int>, QString> dishKeys;      // (column, row): "card*meal*day*line"
    int focusRow = 2;
    int focusColumn = 1;

    const PlanMenuGridCell* cell(int row, int column) const;
};

// Builds the grid of menu type `menuTypeId` for eater type `eaterTypeId`. With `keepFocus` the focus cell
// is (`focusRow`, `focusColumn`), else (2, 1); when `restoreLineId` is above 0 the dish cell of that
// plan_menu line becomes the focus cell wherever it now lies. `sectionWidth` is the width of a dish column.
PlanMenuGrid BuildPlanMenuGrid(long long menuTypeId, long long eaterTypeId, long long restoreLineId = 0,
                               bool keepFocus = false, int focusRow = 2, int focusColumn = 1, int sectionWidth = 2450);

// The ids of a cell: a dish cell gives all four; a meal header, volume or energy-share cell its meal and
// day; any other cell of a section the day and the meal of the block it lies in; row 0 and column 0 at
// most the day.
PlanMenuCellIds ResolveGridCell(const PlanMenuGrid& grid, int row, int column);

// The tool tip of a dish cell: "Ингредиенты:" and a line per product of the card ("name - net г") and
// per nested dish, in grams per portion of eater type `eaterTypeId` (per 100 g of the dish when 0).
// `lines` receives the height of the tip in lines: 1 for the heading, and for each line 1, or the
// nearest whole number to its length over 27 plus 1 when it is longer than 27 characters.
QString IngredientToolTip(long long cardId, long long eaterTypeId, int* lines);
