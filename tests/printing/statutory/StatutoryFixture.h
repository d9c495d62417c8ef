#pragma once
#include "logic/forms/statutory/StatutoryData.h"
#include "support/TemplateDatabase.h"

// A day menu of 15.03.2026 for two children's types and one staff type: breakfast porridge and tea,
// lunch soup; three products; a saved menu-requirement with its lines; batches in two stores.
class StatutoryFixture : public TemplateDatabase {
public:
    StatutoryFixture();
    long long add(const QString& table, std::initializer_list<std::pair<const char*, QVariant>> values);
    void line(long long card, long long type, long long meal, long long product, double kol, double kolN, double kolv, double kolNv);
    void batch(long long product, long long unit, double cost, const QDate& date, long long store, bool approved = true);
    statutory::StatutoryRequest request(int typeMenuStatus) const;

    long long kg = 0, gram = 0;
    long long small = 0, big = 0, staff = 0;
    long long breakfast = 0, lunch = 0, porridges = 0, soups = 0;
    long long porridge = 0, soup = 0, tea = 0;
    long long groats = 0, sugar = 0, milk = 0;
    long long menu = 0, req = 0, store1 = 0, store2 = 0;
    QDate day{2026, 3, 15};
};
