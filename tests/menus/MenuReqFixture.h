#pragma once
#include "store/StoreDatabase.h"

#include <QDate>

// A day menu for the menu-requirement window's tests, formed by meals: porridge at breakfast (groats
// 10 g gross and 8 g net, salt 2 g per 100 g of output) and soup at lunch (groats 5/4, with rice as a
// variant of the groats, and water); outputs 200 g for children and 300 g for staff, 10 children at
// both meals and 3 staff at breakfast. Groats and rice are counted in kilograms, salt and water in
// grams. Two stores; groats in both, rice in the first. Store accounting is on.
class MenuReqFixture {
public:
    MenuReqFixture();

    StoreDatabase w;
    static inline const QDate kDay{2026, 3, 10};
    long long kg = 0, gram = 0;
    long long groats = 0, salt = 0, rice = 0, water = 0;
    long long children = 0, staff = 0;
    long long breakfast = 0, lunch = 0;
    long long porridge = 0, soup = 0;
    long long store1 = 0, store2 = 0;
    long long menu = 0, menuType = 0;
    long long breakfastLine = 0, lunchLine = 0;

    // A new work copy of the day menu, handed to the next window as an opener hands it.
    long long computeCopy();
    // The program-wide opening values of a saved menu-requirement's copy.
    void openSaved(long long workId, long long savedId);
    long long batch(long long productId, double quantity, double cost, long long storeId, long long unitId,
                    const QDate& received = kDay.addDays(-5));
    void setStoreAccounting(bool on);
    double lineValue(long long workId, long long productId, long long type, const char* field, long long card = 0);

private:
    long long unit(const QString& name, double koef);
    long long productOf(const QString& name, long long unitId, int rule);
    long long add(const QString& table, const QString& columns, const QString& values);
};
