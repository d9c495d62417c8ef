#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace db {
class Database;
}
class IssuedRecipes;

// The total of a store document: the sum of price times quantity over its lines, kept in the `SUM`
// field of its header row. Expenses (window code 22, header in `expence_docum`) and write-offs (25)
// price their lines by the batch they draw on; receipts (24, whose lines are the batches) and orders
// (28) by their own price. A day menu (11) is priced by its own cost basis (`day_menu.filtr`) at its
// date: per dish line and eater type, the eaters times the cost of one portion, each line to the
// kopeck, as its editor lists the lines. Other codes have no total.

// The sum of one line of a store document, `quantity` at `price`, to the kopeck (JetValue::roundMoney):
// what the line shows, its paper prints and its document's sum adds. The accumulation statements and the
// cost of the child-day add these, so that a day's or a period's figure is the sum of its documents' sums.
double StoreLineSum(double quantity, double price);

// Writes the total of document `documentId` of window code `code`, to the kopeck: the sum of its lines'
// sums, each to the kopeck (JetValue::roundMoney), as the document's lines show and its paper prints
// them (an expense's also as the cost of the menu-requirements it issues), and returns it;
// std::nullopt for a code without a total. Throws db::DbError when the database refuses, so that a
// caller inside a transaction can roll it back.
std::optional<double> WriteDocumentTotal(db::Database& database, int code, long long documentId);

// The total WriteDocumentTotal would write for a document whose total is by its lines (22, 24, 25, 28),
// read and counted without writing anything (what a window shows as it opens); std::nullopt for another
// code. Throws db::DbError when the database refuses.
std::optional<double> DocumentTotalByLines(db::Database& database, int code, long long documentId);

// What day menu `dayMenuId` costs now, as WriteDocumentTotal would store it as its total (priced by its
// stored basis at its own date, or by its menu-requirement's papers), without writing anything;
// std::nullopt for a day menu not found. Throws db::DbError when the file cannot be read.
std::optional<double> DayMenuTotalNow(db::Database& database, long long dayMenuId);

// One line of a store document as its total counts it: its quantity and its price as the file gives
// them back (a Single field's value as the recordset reads it), and, where the line draws on a batch
// (an expense's or a write-off's), that batch, the line's key and its document's.
struct StoreLineFigures {
    double quantity = 0;
    double price = 0;
    long long batchId = 0;
    long long lineId = 0;
    long long documentId = 0;
};

// The sums of `lines`, in their order, each to the kopeck. The lines one document draws from one batch
// (one per eater type) add up to that batch's money in the document: their quantities added, times the
// price, rounded once (StoreLineSum). Each such line is its quantity times the price, and the kopecks
// that rounding each line on its own would add or lose go to the lines whose exact sums lost most
// (InWholeUnits; the lower line key first where they lost alike), so a batch a document empties leaves
// nothing behind in money either. A line alone on its batch, or without one, is its StoreLineSum.
std::vector<double> StoreLineSums(const std::vector<StoreLineFigures>& lines);

// The lines of document `documentId` of window code `code` (22, 24, 25, 28) with their sums as
// StoreLineSums gives them, by line key (a receipt's lines are its batches). Throws db::DbError when the
// database refuses; empty for another code.
std::map<long long, double> StoreDocumentLineSums(db::Database& database, int code, long long documentId);
// The same from the lines `lines` the caller has just written and holds, in place of reading them back
// (a code with a total by lines: 22, 24, 25, 28). Throws db::DbError as WriteDocumentTotal does.
double WriteDocumentTotalOf(db::Database& database, int code, long long documentId, const std::vector<StoreLineFigures>& lines);

// The same on the working database with every error ignored (nothing is written then).
void UpdateDocumentTotal(int code, long long documentId);

// After the price of batch `batchId` changed: the expense and write-off lines that took from it are
// priced by it, so their documents' totals are written again (and nothing else: no quantity changes).
// Returns the documents whose total changed, earliest first, each as "Расход № 3 от 07.12.2026:
// 528,00 -> 516,00", the sums as every window shows them. Throws db::DbError when the database refuses.
QStringList WriteTotalsOfIssuesFrom(db::Database& database, long long batchId);

// How a day menu prices a portion. `day_menu.filtr` with store accounting on: 0 the latest receipts, 1
// the products' planned prices, 2 the tech cards' planned cost; off: 0 planned prices, 1 tech cards.
enum class DayMenuCostBasis { LatestReceipts, PlannedPrices, CardCost };
DayMenuCostBasis DayMenuCostBasisOf(bool storeAccounting, long long filtr);
// The words a total's caption names its basis with ("по последней поставке" ...), and its date.
QString DayMenuCostCaption(DayMenuCostBasis basis, const QDate& date);
// One portion of `output` grams of dish `cardId` whose tech card costs `cardCost` per 100 g, for eater
// type `eaterTypeId` at meal `mealId` (0: none named) of day menu `dayMenuId`.
struct DayMenuPortion {
    long long cardId = 0;
    double output = 0;
    double cardCost = 0;
    long long dayMenuId = 0;
    long long eaterTypeId = 0;
    long long mealId = 0;
};
// What each of a day menu's portions costs by `basis` at `date`, in their order: all of them priced
// together, each distinct dish and output once, each product's latest receipt read once. A portion an
// issued day recorded (`issued`) is priced by the grams its menu-requirement recorded, not by the recipe
// as it stands: at the latest receipts, or at the products' planned prices where the basis is planned
// prices or the tech cards' planned cost (which is the recipe at planned prices).
std::vector<double> DayMenuPortionCosts(DayMenuCostBasis basis, const std::vector<DayMenuPortion>& portions, const QDate& date,
                                        const IssuedRecipes* issued = nullptr);
// A line's cost as the editor shows and the total adds it: the eaters times the portion as shown (to the
// kopeck), in kopecks.
double DayMenuLineCost(double eaters, double portion);
// The lines of day menu `dayMenuId` that its editor lists, by the grouping of its menu type (1 dish
// categories, else meals): the FROM and WHERE part of a query over `output AS o`, `day_menu_point AS dmp`,
// `card_recipes AS c`, `quantity_eating AS qe`, `type_eating AS te` and the meal (`eating AS ee`) or
// category (`type_meal AS tmm`), whose one `?` mark is the day menu's id; and the output each line was
// served at (ServedOutputOfDayLines), as an expression over those aliases.
struct DayMenuLinesSql {
    QString from;
    QString output;
};
DayMenuLinesSql DayMenuLines(db::Database& database, long long dayMenuId, bool byCategory);
