#pragma once
#include "support/TemplateDatabase.h"

#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

// A working database for one test of the card editors: the program's schema with the references the
// editors list (one dish category, two processing types, one collection, units, a product group, a menu
// type with two eater types, vitamins) and no cards or products, installed as the current database.
class CardsDatabase : public TemplateDatabase {
public:
    CardsDatabase();

    // The file as `sqlite3 .dump` writes it (the current database is closed for the moment).
    QString dump();

    // Keys of the reference rows.
    long long category = 0, boiled = 0, raw = 0, collection = 0, menuType = 0, eaterA = 0, eaterB = 0;
    long long group = 0, unit = 0;

    // Adds vitamins "V1".."Vn" used in calculations (and `others` more that are not).
    void vitamins(int calculation, int others = 0);
    long long card(const QString& name, const QString& number = QStringLiteral("1"));
    long long product(const QString& name);
    long long recipeRow(long long card, long long product, double brutto, double netto, long long mainRow = 0,
                        bool variant = false);
    long long output(long long card, long long eaterType, long long grams);
};
