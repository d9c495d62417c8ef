#pragma once
#include "ListTestDatabase.h"

#include <QDate>

// One small catering database for the list tests:
// - two stores; carrots received in kilograms and pieces, milk entered directly as balances; a draft
//   receipt, a receipt after the balance date, approved and draft expenses and a write-off;
// - a dish "Рагу овощное" with a product, its alternative, a comment and a nested dish "Соус белый"
//   that itself uses the dish "Бульон куриный"; outputs for two kindergarten eater types of one menu type
//   and a school eater type of another, one eater type off allowance; carrot batches received on two
//   dates; vitamin C in calculations.
class ListFixture : public ListTestDatabase {
public:
    ListFixture();
    // The balance date of the store scenario.
    static QDate balanceDate() { return QDate(2026, 1, 15); }
    long long dish = 1, sauce = 2, broth = 3;   // card ids
};
