#pragma once
#include <QList>
#include <QVariant>

#include <optional>
#include <vector>

namespace db {
class Database;
}

// What a menu-requirement issued of the vitamin preparations, as the vitaminisation journal records
// it (once it has an expense, what the expense gave: the share of each line's need that the store
// covered, nothing where it covered none): each vitaminised dish of the day at its meal, per dose a person. The eater types given the same
// dose of the dish (children of one age, a portion size) are one entry; a type given another dose (the
// older children's larger portion, a diet's second compote) is an entry of its own, so that no entry
// states a dose that nobody was given.
struct IssuedVitaminDose {
    long long product = 0;      // the preparation (a product of the "Витамины" group)
    long long dish = 0;
    QVariant meal;              // the menu-requirement's meal of the dish (Null or 0: a menu by dish categories)
    long long eaters = 0;       // the eaters of the types given this dose
    double total = 0;           // what was issued to them, in the product's unit, to the thousandth
    std::optional<double> perEater;   // the dose a person, rounded as the journal prints it; none without eaters
};

// The doses menu-requirement `idm` issued of `products`, by dish and meal in the order of the dishes,
// then by the dose, the smaller first.
std::vector<IssuedVitaminDose> IssuedVitaminDoses(db::Database& database, long long idm, const QList<long long>& products);

// The same for every product of the vitamin group ("Витамин" in the group's name; none without it).
std::vector<IssuedVitaminDose> IssuedVitaminDoses(db::Database& database, long long idm);
