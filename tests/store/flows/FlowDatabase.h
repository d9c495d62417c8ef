#pragma once
#include "../StoreDatabase.h"

#include "platform/db/Database.h"

#include <QTime>

// The store fixture with the writers the document-flow tests need: menu types with plan days and
// plan lines, eater types, dishes with recipe rows and outputs, day menus with eater counts and saved
// menu-requirements.
class FlowDatabase : public StoreDatabase {
public:
    FlowDatabase();
    using StoreDatabase::value;
    using TemplateDatabase::value;

    long long menuType(const QString& name, int status, const QVariant& season = 0);
    long long planDay(long long typeMenuId, const QString& name);
    long long eaterType(long long typeMenuId, const QString& name, bool active = true);
    long long meal(const QString& name, const QTime& time);
    long long category(const QString& name);
    // A dish with one recipe row (none when `recipe` is false) and outputs for the eater types given.
    long long dish(const QString& name, QList<long long> outputEaterTypes, bool recipe = true);
    long long planLine(long long dayId, long long mealId, long long categoryId, long long dishId);
    long long dayMenu(const QString& number, const QDate& date, long long typeMenuId = 0);
    long long dayMenuLine(long long dayMenuId, long long dishId, long long mealId);
    long long eaters(long long lineId, long long eaterTypeId, int quantity);
    // A saved menu-requirement of a day menu.
    long long menuRequirement(long long dayMenuId, const QDate& date, bool approved);
    long long menuRequirementLine(long long idm, long long productId, long long eaterTypeId, long long mealId, long long dishId, double kolv);

    long long rows(const QString& table) { return count(QStringLiteral("select * from %1").arg(table)); }
};
