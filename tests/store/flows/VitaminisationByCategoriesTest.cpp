// The vitaminisation journal's fill for a menu formed by dish categories, on a database made as the
// first start makes it.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "logic/flows/VitaminisationFill.h"

#include <gtest/gtest.h>
#include <QMap>

namespace {

QString timeOf(const QVariant& v)
{
    const std::optional<double> n = db::JetValue::toDateNumber(v);
    return n ? db::JetValue::fromJetDate(*n).time().toString(QStringLiteral("H:mm")) : QStringLiteral("-");
}

}  // namespace

// The sample day menu made a menu by dish categories: its lines carry their dish's category, its
// menu-requirement's lines no meal. Each vitaminised dish gets its eaters (every line of the dish) and
// the total issued to them, in a row per dose a person, and the times the journal holds most often (the
// sample entries'). The sample entries are the day's own entries of its dishes and preparation: the fill
// writes them again rather than add more.
TEST(VitaminisationByCategories, RowsGetEatersQuantitiesAndTimes)
{
    ShippedDatabase file;
    const long long dayMenu = file.sampleDayMenu();
    const long long saved = file.sampleMenuRequirement();
    ASSERT_GT(saved, 0);
    file.execAll({QStringLiteral("update type_menu set status=1 where id=(select id_type_menu from day_menu where id=%1)").arg(dayMenu),
                  QStringLiteral("update day_menu_point set id_eating=(select id_type_meal from card_recipes where "
                                 "card_recipes.id=day_menu_point.id_card_recipe) where id_day_menu=%1").arg(dayMenu),
                  QStringLiteral("update menutr_point set id_eating=Null where idm=%1").arg(saved)});
    // The product the menu-requirement issues first joins the shipped vitamin group beside its ascorbic acid.
    const long long product = file.value(QStringLiteral("select id_product from menutr_point where idm=%1 order by idmp").arg(saved),
                                         QStringLiteral("id_product")).toLongLong();
    const long long group = file.value(QStringLiteral("select id from product_group where pname=\"Витамины\""), QStringLiteral("id")).toLongLong();
    ASSERT_GT(group, 0);
    file.exec(QStringLiteral("update products set id_product_group=%1 where id=%2").arg(group).arg(product));
    const QString untouched = file.dump({QStringLiteral("vitamin_report")});
    const QString adding = timeOf(file.value(QStringLiteral("select time1 from vitamin_report"), QStringLiteral("time1")));
    const QString serving = timeOf(file.value(QStringLiteral("select time2 from vitamin_report"), QStringLiteral("time2")));
    ASSERT_GE(file.count(QStringLiteral("select * from vitamin_report")), 1);

    ScriptedMessages msgs;
    const int written = FillVitaminisationJournal(ShippedDatabase::kSampleDay, ShippedDatabase::kSampleDay);
    ASSERT_GT(written, 0);

    auto rs = file.database().openRecordset(
        QStringLiteral("select * from vitamin_report where PRO=-1 order by id"), db::RecordsetType::Snapshot);
    int rows = 0;
    QMap<QPair<long long, long long>, std::pair<double, double>> journaled;   // (dish, preparation): eaters, total
    for (; !rs->eof(); rs->moveNext(), ++rows) {
        const long long dish = rs->value(QStringLiteral("id_cards_recipes")).toLongLong();
        const long long issued = rs->value(QStringLiteral("id_vitamin")).toLongLong();
        SCOPED_TRACE(dish);
        const double eaters = rs->value(QStringLiteral("quantity_eatings")).toDouble();
        const double total = rs->value(QStringLiteral("qv")).toDouble();
        ASSERT_GT(eaters, 0);
        // A person's dose to the thousandth of a milligram, as the journal's paper prints it.
        EXPECT_NEAR(rs->value(QStringLiteral("quantity_vita")).toDouble(), db::JetValue::roundHalfEven(total / eaters * 1000, 3) / 1000, 1e-9);
        EXPECT_EQ(timeOf(rs->value(QStringLiteral("time1"))), adding);
        EXPECT_EQ(timeOf(rs->value(QStringLiteral("time2"))), serving);
        EXPECT_EQ(rs->value(QStringLiteral("vdate")).toDateTime().date(), ShippedDatabase::kSampleDay);
        journaled[{dish, issued}].first += eaters;
        journaled[{dish, issued}].second += total;
    }
    // The rows of a dish hold together its eaters and what was issued to them.
    for (auto it = journaled.cbegin(); it != journaled.cend(); ++it) {
        const auto [dish, issued] = it.key();
        SCOPED_TRACE(dish);
        const double eaters = file.value(QStringLiteral("select sum(q.quantity) as n from quantity_eating as q, day_menu_point as d where "
                                                        "d.id=q.id_day_menu_point and d.id_day_menu=%1 and d.id_card_recipe=%2 and "
                                                        "q.id_type_eating in (select id_type_eating from menutr_point where idm=%3 and "
                                                        "id_card=%2 and id_product=%4 and kolv>0)")
                                             .arg(dayMenu).arg(dish).arg(saved).arg(issued),
                                         QStringLiteral("n")).toDouble();
        const double total = file.value(QStringLiteral("select sum(kolv) as s from menutr_point where idm=%1 and id_card=%2 and id_product=%3")
                                            .arg(saved).arg(dish).arg(issued),
                                        QStringLiteral("s")).toDouble();
        EXPECT_EQ(it.value().first, eaters);
        EXPECT_NEAR(it.value().second, db::JetValue::roundHalfEven(total, 3), 1e-6);
    }
    EXPECT_EQ(rows, written);
    // Nothing else changed: the other tables; the sample entry is one of the rows written, not a second one.
    EXPECT_EQ(file.dump({QStringLiteral("vitamin_report")}), untouched);
    EXPECT_EQ(file.count(QStringLiteral("select * from vitamin_report")), written);
    EXPECT_EQ(file.count(QStringLiteral("select * from vitamin_report where PRO=-1")), written);
}
