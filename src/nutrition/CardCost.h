#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

// The planned cost of tech cards: the money value of 100 g of a card's output at the planned prices
// of its products (price per unit divided by the unit's gram factor), nested dishes included, and
// the recalculation of the stored costs of one dish category or of all cards.

// The planned cost of 100 g of card `cardId`'s output, rounded to the program's rounding digits. With
// seasonal losses switched on (INF.Sezonnost) each gross weight is first rescaled to today's season.
// A product without a planned price, unit or usable gram factor counts at price 0 (a usable price
// with an unusable unit goes to the action log); a nested row naming the card itself and a card met
// again on its own nesting path (logged) add nothing. Reads only.
double CardPlannedCost(long long cardId);

// One line of that cost: a product with its gross grams (after the season's rescaling) and the planned
// price of one kilogram, or a nested dish with its net grams and the price of one kilogram of it; the
// sum is the line's part of the cost of 100 g. The lines add up to CardPlannedCost before its rounding.
struct CardCostLine {
    QString name;
    bool dish = false;
    double grams = 0;
    double pricePerKilogram = 0;
    double sum = 0;
};
// The season's rescaling is that of the month of `onDate` (invalid: today), the day the paper prices for.
std::vector<CardCostLine> CardPlannedCostLines(long long cardId, const QDate& onDate = QDate());
// The same lines priced by the last approved receipt of each product up to `onDate` (batches of store
// `storeId` only, 0 every store): the highest price among that receipt's batches. A product never
// received by then is priced at its planned price (a new database has no deliveries at all): its line's
// name says so ("… (плановая цена: поставок не было)") and the product's name goes to `plannedProducts`.
std::vector<CardCostLine> CardLastReceiptCostLines(long long cardId, const QDate& onDate, long long storeId,
                                                   QStringList* plannedProducts = nullptr);

// Asks whether to recompute the costs of the cards of dish category `categoryId` ("Да"), of all cards
// ("Нет") or none, then stores each card's cost in one transaction, counting on the status line, and
// reports the end. Returns the number of cards recomputed.
int RecalcCardCosts(long long categoryId);

// Stores the planned cost of one card (rounded to the program's rounding digits); false when the card
// does not exist or cannot be written.
bool StoreCardPlannedCost(long long cardId);

// The costing card's reckoning (the unified form's way: norms for 100 dishes, so that the sums of small
// norms are not lost to rounding): for each line the price of a kilogram to the kopeck, the norm of 100
// dishes of `outputGrams` in kilograms with the digits it needs (three, more where three would show
// fewer than three significant figures or where rounding the norm would move its sum by half a kopeck
// or more, at most six) and the sum, the printed norm times the printed price
// to the kopeck (halves away from nought, as a sum is checked by hand); the total of 100 dishes is the
// sum of the lines and one dish costs a hundredth of it, to the kopeck. For 100 g of the planned lines
// that is the card's stored cost (CardPlannedCost) to the kopeck, and for any output the exact cost of the portion.
struct CostedLine {
    double price = 0;
    double norm = 0;
    int normDigits = 3;
    double sum = 0;
};
struct CardCosting {
    std::vector<CostedLine> lines;   // one a line of the card, in their order
    double total = 0;                // 100 dishes
    double dish = 0;                 // one dish
};
CardCosting CostCardFor100Dishes(const std::vector<CardCostLine>& lines, double outputGrams);
// The price of a kilogram of a line as the card prints it.
double CostingPrice(const CardCostLine& line);
// The number format of a norm with `digits` decimals: "0.000", "0.0000" …
QString CostingNormFormat(int digits);
