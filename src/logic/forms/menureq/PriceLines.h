#pragma once
#include "logic/stock/IssueCover.h"

#include <QString>
#include <QStringList>

#include <vector>

// The money of a paper's lines: every printed sum is its quantity times its price rounded once to the
// kopeck, and a product that left the store at several prices prints a line for each price. Where the
// lines of one price must add up to what the expense charged for it and their rounded products do not,
// the kopecks go to the lines by largest remainder and the paper notes each line whose sum is then not
// its product.
namespace menureqprint {

// One price a product left the store at (lowest first where there are several), what left at it in the
// product's unit and what the expense's lines of it cost, each to the kopeck.
struct PriceLot {
    double price = 0;
    double quantity = 0;
    double cost = 0;
};

// The prices the expense took the product from, for the eater types `belongs` accepts (every type when
// it is empty), lowest first; nothing before the issue.
std::vector<PriceLot> LotsOf(const IssueCover& cover, long long product, const std::vector<long long>& types = {});

// One printed line: a quantity, its price and its sum; `noted` when the sum had to take a kopeck the
// product does not give, to add up to what the lines of its price cost.
struct PricedLine {
    double quantity = 0;
    double price = 0;
    double sum = 0;
    bool noted = false;
};

// The lines of one price: each sum the quantity times the price to the kopeck. With a `cost` (what the
// expense charged for these quantities, to the kopeck) that those sums do not add up to, the cost is
// shared out over the lines by their exact products, largest remainder first, and the lines whose sum
// is not their product are marked noted.
std::vector<PricedLine> PriceTheLines(const std::vector<double>& quantities, double price, const double* cost = nullptr);

// What each of `quantities` (lines in their printed order, in the product's unit) took of the lots, the
// cheapest lot first: the first line takes from the first lot until it is used up, then from the next.
// The lots' quantities are shared out to the lines' total in units of `digits` decimals, so that the
// pieces of every line add up to the line and those of every lot to its share. Each line's pieces are
// {lot index, quantity}, in lot order.
struct LotPiece {
    size_t lot = 0;
    double quantity = 0;
};
std::vector<std::vector<LotPiece>> SplitOverLots(const std::vector<double>& quantities, const std::vector<PriceLot>& lots, int digits = 3);

// The lines of `quantities` split over the lots and priced: each line's pieces, one per price it took,
// each a quantity, its price and its sum; the pieces of one lot add up to what the expense charged for
// it (PriceTheLines with its cost). Without lots (before the issue) each line is one piece at
// `plannedPrice`.
std::vector<std::vector<PricedLine>> PriceLinesOf(const std::vector<double>& quantities, const std::vector<PriceLot>& lots,
                                                  double plannedPrice, int digits = 3);

// The note under a paper whose line sums took a kopeck of rounding: "* … Сахар-песок: 1,500 × 78,50 = 117,75,
// в сумме 117,76" for each noted line of `lines` ({product name, line}); empty when none is noted. Each
// such line's sum carries the mark «*» (LineSumFormat) the note opens with. `issued` says whether the
// prices' lines add up to what left the store or, before the issue, to the day's planned cost of them.
QString KopeckNote(const std::vector<std::pair<QString, PricedLine>>& lines, bool issued);
// The number format of a line's sum: money, marked «*» where the line is noted (its sum is not its
// quantity times its price).
QString LineSumFormat(const PricedLine& line);

// "в т.ч. по цене 78,50": the name of a product's line for one of its prices.
QString PriceLineName(double price);

}  // namespace menureqprint
