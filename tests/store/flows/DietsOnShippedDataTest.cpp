// The school's sample day as the first start makes it (its first plan day, 15 eaters of every school eater
// type): the day menu and the menu-requirement issue each diet type none of what its diet excludes and the
// dishes served in its place, as the plan-menu grid shows them.
#include "support/ShippedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <QHash>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct DietCase {
    const char* eaterType;
    QStringList excludedProducts;   // some of what the diet excludes that the day's menu holds for the others
};

}  // namespace

TEST(DietsOnShippedData, EachDietTypeIsIssuedItsSubstitutesAndNoneOfWhatItsDietExcludes)
{
    ShippedSchoolDatabase file;
    db::Database& database = file.database();
    const long long dayMenu = file.sampleDayMenu(), requirement = file.sampleMenuRequirement();
    ASSERT_GT(requirement, 0);
    const QStringList gluten = {QStringLiteral("Хлеб пшеничный"), QStringLiteral("Хлеб ржаной"), QStringLiteral("Батон нарезной"),
                                QStringLiteral("Мука пшеничная высшего сорта"), QStringLiteral("Крупа манная"),
                                QStringLiteral("Макаронные изделия высшего сорта"), QStringLiteral("Печенье сахарное")};
    const QStringList sugar = {QStringLiteral("Сахар-песок"), QStringLiteral("Сахар ванильный"), QStringLiteral("Печенье сахарное"),
                               QStringLiteral("Пряники")};
    const DietCase cases[] = {
        {"Мл. школьники (целиакия)", gluten},
        {"Ст.школьники (целиакия)", gluten},
        {"Мл. школьники (с/д)", sugar},
        {"Ст.школьники (с/д)", sugar},
    };
    // What the day's menu-requirement issues the base types: the excluded products stand among it.
    QSet<QString> issuedToAll;
    for (auto rs = database.openRecordset(QStringLiteral("select p.pname from menutr_point as m, products as p, type_eating as t where "
                                                         "m.id_product=p.id and m.id_type_eating=t.id and m.idm=%1 and m.kolv>0 and "
                                                         "t.shname=\"Мл. школьники\"")
                                              .arg(requirement));
         !rs->eof(); rs->moveNext())
        issuedToAll.insert(rs->value(0).toString());
    const long long base = file.value(QStringLiteral("select id from type_eating where shname=\"Мл. школьники\""), QStringLiteral("id")).toLongLong();
    for (const DietCase& c : cases) {
        SCOPED_TRACE(c.eaterType);
        const long long type =
            file.value(QStringLiteral("select id from type_eating where shname=\"%1\"").arg(QString::fromUtf8(c.eaterType)), QStringLiteral("id")).toLongLong();
        ASSERT_GT(type, 0);
        // The day menu counts the type's eaters on the day's dishes.
        EXPECT_GT(file.value(QStringLiteral("select sum(q.quantity) as n from quantity_eating as q, day_menu_point as d where q.id_day_menu_point=d.id "
                                            "and d.id_day_menu=%1 and q.id_type_eating=%2")
                                 .arg(dayMenu)
                                 .arg(type),
                             QStringLiteral("n"))
                      .toDouble(),
                  0);
        QSet<QString> issued;
        QSet<long long> dishes;
        for (auto rs = database.openRecordset(QStringLiteral("select p.pname, m.id_card from menutr_point as m, products as p where m.id_product=p.id "
                                                             "and m.idm=%1 and m.id_type_eating=%2 and m.kolv>0")
                                                  .arg(requirement)
                                                  .arg(type));
             !rs->eof(); rs->moveNext()) {
            issued.insert(rs->value(0).toString());
            dishes.insert(rs->value(1).toLongLong());
        }
        ASSERT_FALSE(issued.isEmpty());
        int excludedOnTheDay = 0;
        for (const QString& product : c.excludedProducts) {
            EXPECT_FALSE(issued.contains(product)) << product.toStdString();
            excludedOnTheDay += issuedToAll.contains(product) ? 1 : 0;
        }
        EXPECT_GT(excludedOnTheDay, 0) << "the day's menu holds for the others what the diet excludes";
        // Every dish the type is issued is one it has an output of; some of them the base type of its age has
        // none of: the dishes in place of the excluded ones.
        int substitutes = 0;
        for (long long dish : dishes) {
            EXPECT_GT(file.value(QStringLiteral("select output1 from [output] where id_card_recipe=%1 and id_type_eating=%2").arg(dish).arg(type),
                                 QStringLiteral("output1"))
                          .toDouble(),
                      0)
                << dish;
            substitutes += file.value(QStringLiteral("select output1 from [output] where id_card_recipe=%1 and id_type_eating=%2").arg(dish).arg(base),
                                      QStringLiteral("output1"))
                                       .toDouble() > 0
                ? 0
                : 1;
        }
        EXPECT_GT(substitutes, 0);
    }
}
