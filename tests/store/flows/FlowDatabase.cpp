/*
 * Plants rows for the flow tests and returns ids, so that a test can build a plan or a document
 * from the top down: a menu type, then its days and eater types, then dishes and plan lines. An id
 * from one call is an argument of the next, which fixes the order of calls. The constructor first
 * empties the main tables the tests fill. Dates are stored in UTC, and yes/no arguments as -1 and
 * 0.
 */
#include "FlowDatabase.h"

#include "data/common/SqlLiterals.h"

// The tables of meals, dish categories and products are not emptied, so rows already there stay
// beside those a test adds.
FlowDatabase::FlowDatabase()
{
    // Only the rows each test writes.
    execAll({QStringLiteral("delete from type_menu"), QStringLiteral("delete from days"), QStringLiteral("delete from type_eating"),
             QStringLiteral("delete from plan_menu"), QStringLiteral("delete from card_recipes"), QStringLiteral("delete from recipes"),
             QStringLiteral("delete from output"), QStringLiteral("delete from day_menu"), QStringLiteral("delete from orders"),
             QStringLiteral("update inf set AvtSpis=-1")});
}

long long FlowDatabase::menuType(const QString& name, int status, const QVariant& season)
{
    return insert(QStringLiteral("type_menu"), {{"tname", name}, {"status", status}, {"sezon", season}}).toLongLong();
}

long long FlowDatabase::planDay(long long typeMenuId, const QString& name)
{
    return insert(QStringLiteral("days"), {{"dname", name}, {"id_type_menu", typeMenuId}}).toLongLong();
}

long long FlowDatabase::eaterType(long long typeMenuId, const QString& name, bool active)
{
    return insert(QStringLiteral("type_eating"), {{"shname", name}, {"id_type_menu", typeMenuId}, {"status", active ? -1 : 0}}).toLongLong();
}

long long FlowDatabase::meal(const QString& name, const QTime& time)
{
    // A time of day is stored on the zero date of OLE and Access: 8:30 becomes 1899-12-30 08:30.
    // UTC keeps the local zone from shifting it.
    return insert(QStringLiteral("eating"), {{"ename", name}, {"TIME", QDateTime(QDate(1899, 12, 30), time, Qt::UTC)}}).toLongLong();
}

long long FlowDatabase::category(const QString& name)
{
    return insert(QStringLiteral("type_meal"), {{"tname", name}}).toLongLong();
}

// Writes the card and, around its id, a recipe row and one output of 200 per eater type. Leaving
// out either part gives a dish that the day menu skips: dish(name, {t}, false) has an output but
// no recipe.
long long FlowDatabase::dish(const QString& name, QList<long long> outputEaterTypes, bool recipe)
{
    const long long id = insert(QStringLiteral("card_recipes"), {{"cname", name}}).toLongLong();
    if (recipe)
        insert(QStringLiteral("recipes"), {{"id_card_recipes", id}, {"id_product", 1}, {"brutto", 10}, {"netto", 10}});
    for (long long t : outputEaterTypes)
        insert(QStringLiteral("output"), {{"id_card_recipe", id}, {"id_type_eating", t}, {"output1", 200}});
    return id;
}

// For menus keyed by meal the tests pass 0 as categoryId.
long long FlowDatabase::planLine(long long dayId, long long mealId, long long categoryId, long long dishId)
{
    return insert(QStringLiteral("plan_menu"),
                  {{"id_day", dayId}, {"id_eating", mealId}, {"id_type_meal", categoryId}, {"id_card_recipes", dishId}})
        .toLongLong();
}

long long FlowDatabase::dayMenu(const QString& number, const QDate& date, long long typeMenuId)
{
    return insert(QStringLiteral("day_menu"), {{"nom", number}, {"ddate", QDateTime(date, QTime(0, 0), Qt::UTC)}, {"id_type_menu", typeMenuId},
                                               {"status", 0}})
        .toLongLong();
}

long long FlowDatabase::dayMenuLine(long long dayMenuId, long long dishId, long long mealId)
{
    return insert(QStringLiteral("day_menu_point"), {{"id_day_menu", dayMenuId}, {"id_card_recipe", dishId}, {"id_eating", mealId}}).toLongLong();
}

long long FlowDatabase::eaters(long long lineId, long long eaterTypeId, int quantity)
{
    return insert(QStringLiteral("quantity_eating"), {{"id_day_menu_point", lineId}, {"id_type_eating", eaterTypeId}, {"quantity", quantity}})
        .toLongLong();
}

// Writes the document and then the link to its day menu, which needs the document's id and so
// comes second.
long long FlowDatabase::menuRequirement(long long dayMenuId, const QDate& date, bool approved)
{
    const long long idm =
        insert(QStringLiteral("MENUTR"), {{"date", QDateTime(date, QTime(0, 0), Qt::UTC)}, {"status", approved ? -1 : 0}, {"nom_m", "1"}})
            .toLongLong();
    insert(QStringLiteral("MENUTM"), {{"IDM", idm}, {"ID_day_menu", dayMenuId}});
    return idm;
}

// Returns the idm it was given, not an id of the new line.
long long FlowDatabase::menuRequirementLine(long long idm, long long productId, long long eaterTypeId, long long mealId, long long dishId,
                                            double kolv)
{
    exec(QStringLiteral("insert into MENUTR_POINT (IDM, id_product, id_type_eating, id_eating, id_card, kolv) values (%1, %2, %3, %4, %5, %6)")
             .arg(idm)
             .arg(productId)
             .arg(eaterTypeId)
             .arg(mealId)
             .arg(dishId)
             .arg(SqlDouble(kolv)));
    return idm;
}
