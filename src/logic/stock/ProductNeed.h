#pragma once
#include <QHash>
#include <QList>
#include <map>
#include <vector>

namespace db {
class Database;
}

// A product's need for a day, computed one way for the menu-requirement's check of the store, the
// expense it issues, the table of what the store lacks and every later issue of that expense anew: the
// quantities of the product's lines (each in the product's unit, as the menu-requirement stores it)
// added up and rounded once by the product's rule (RoundQuantity to its decimals, ProductQuantityDigits:
// a piece product's need goes up to the next whole piece). Lines that round on their own to a few
// grams each do not add up to another figure than their sum rounded. The rounded need is then shared
// among the eater types (and, in the menu-requirement, among each type's dish lines) in the steps it
// was rounded in, so that every part is a figure the need itself could be and the parts add up to it.

namespace needs {

// One line of the day: a product's quantity for one eater type, in the product's unit.
struct NeedLine {
    long long productId = 0;
    long long eaterTypeId = 0;
    double quantity = 0;
};

struct ProductNeed {
    int digits = 3;        // the product's decimals
    double total = 0;      // the need for the day, rounded once
    // The need shared among the eater types (ascending id), adding up to `total` exactly (ShareNeed of
    // the types' own quantities): no type's own rounding changes the total, and an issue of a type's part
    // rounds it to nothing else.
    std::map<long long, double> perEaterType;
};

// The need of one product from its lines' quantities added up in its unit.
double DayNeed(double quantity, int digits);

// The decimals DayNeed rounds `quantity` to: 0 for whole pieces, else the product's decimals or, for a
// need those make 0, the few more RoundQuantity takes.
int NeedDecimals(double quantity, int digits);

// `total` (a figure of `decimals` decimals) shared among `parts` (unrounded quantities, in their order)
// in steps of that last decimal: each part takes the whole steps it holds, and the steps left of the
// total go one each to the parts with the largest remainders (the earlier one on a tie). The shares
// add up to `total` exactly.
std::vector<double> ShareNeed(double total, int decimals, const std::vector<double>& parts);

// The needs of every product of `lines`; `digits` gives each product's decimals (`defaultDigits` for a
// product missing from it).
std::map<long long, ProductNeed> DayNeeds(const std::vector<NeedLine>& lines, const QHash<long long, int>& digits,
                                          int defaultDigits);

// The needs of a menu-requirement work copy (`menutr_point1` of `workId`), each product's decimals read
// from its rounding rule.
std::map<long long, ProductNeed> WorkCopyNeeds(db::Database& database, long long workId);
// The same of a saved menu-requirement (`menutr_point` of `savedId`).
std::map<long long, ProductNeed> SavedNeeds(db::Database& database, long long savedId);
// The same of each of the saved menu-requirements `savedIds`, read together, by saved id (one with no
// lines has no needs).
std::map<long long, std::map<long long, ProductNeed>> SavedNeedsOf(db::Database& database, const QList<long long>& savedIds);

} // namespace needs
