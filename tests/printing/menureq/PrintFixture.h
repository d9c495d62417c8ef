#pragma once
#include "support/TemplateDatabase.h"

#include <QDate>

// A day menu of 10.03.2026 with its saved menu-requirement for the print forms: porridge and cocoa at
// breakfast, soup at lunch (dish categories: porridge and soup are "Каши", cocoa "Напитки"), children
// and staff, groats, milk and salt. Counts: porridge 10 children and 3 staff, cocoa 10 children, soup
// 12 children and 4 staff. Menus are formed by meals unless `byCategories` is set.
class PrintFixture : public TemplateDatabase {
public:
    PrintFixture();

    static inline const QDate kDay{2026, 3, 10};
    long long kg = 0, gram = 0;
    long long groats = 0, milk = 0, salt = 0;
    long long children = 0, staff = 0;
    long long breakfast = 0, lunch = 0;
    long long porridges = 0, drinks = 0;
    long long porridge = 0, cocoa = 0, soup = 0;
    long long menuType = 0, menu = 0, saved = 0;

    void setByCategories(bool on);
    // Per eater: gross grams `kol` and net `kolN`; the quantities for all eaters follow from the counts.
    void line(long long card, long long meal, long long type, long long product, double kol, double kolN, int count);

    long long add(const QString& table, const QString& columns, const QString& values);
};
