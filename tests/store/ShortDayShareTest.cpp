// A day the store covers only in part, on a school with kindergarten groups as the first start makes it:
// the sample day fed to 400 eaters of each type and issued anew. Every short product is shared among the
// eater types by their needs: each type gets the same part of its need to within one last digit of the
// product, and no type's issue costs nothing while another's is whole.
#include "support/ShippedDatabase.h"
#include "support/ShortDay.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/stock/IssueCover.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QSet>
#include <cmath>

TEST(ShortDayShare, EveryTypeGetsTheSamePartOfAShortProduct)
{
    ShippedBothKindsDatabase file;
    db::Database& database = file.database();
    const long long dayMenu = file.sampleDayMenu();
    const long long saved = file.sampleMenuRequirement();
    const MenuRequirementWork::IssueResult issued = IssueTheDayToMoreEaters(database, dayMenu, saved, 400);
    ASSERT_TRUE(issued.overdrawn);

    // The types that eat on the day: a nursery's and a garden's at least.
    QSet<long long> types;
    for (auto rs = database.openRecordset(QStringLiteral("select distinct q.id_type_eating from quantity_eating as q, day_menu_point as d "
                                                         "where d.id=q.id_day_menu_point and d.id_day_menu=%1 and q.quantity>0").arg(dayMenu));
         !rs->eof(); rs->moveNext())
        types << rs->value(0).toLongLong();
    ASSERT_GE(types.size(), 2);

    // Per product and type, the need in the product's unit; per product its last digit in that unit
    // (at most a thousandth of the largest unit its batches count in).
    QHash<QPair<long long, long long>, double> need;
    QHash<long long, double> dayNeed, lastDigit;
    for (auto rs = database.openRecordset(QStringLiteral("select m.id_product, m.id_type_eating, sum(m.kolv), p.rule_okr from menutr_point as m, "
                                                         "products as p where m.idm=%1 and p.id=m.id_product group by m.id_product, "
                                                         "m.id_type_eating, p.rule_okr").arg(saved));
         !rs->eof(); rs->moveNext()) {
        const long long product = rs->value(0).toLongLong();
        need[{product, rs->value(1).toLongLong()}] += rs->value(2).toDouble();
        dayNeed[product] += rs->value(2).toDouble();
        lastDigit[product] = std::pow(10.0, -std::min(3, ProductQuantityDigits(rs->value(3))));
    }
    for (auto rs = database.openRecordset(QStringLiteral("select s.id_product, max(e.koef/e2.koef) from storage as s, ed_izmer as e, products as p, "
                                                         "ed_izmer as e2 where e.id=s.id_ed_izmer and p.id=s.id_product and "
                                                         "e2.id=p.id_ed_izmer group by s.id_product"));
         !rs->eof(); rs->moveNext())
        if (lastDigit.contains(rs->value(0).toLongLong()))
            lastDigit[rs->value(0).toLongLong()] *= std::max(1.0, rs->value(1).toDouble());

    const IssueCover cover = IssueCover::Read(database, saved);
    ASSERT_TRUE(cover.issued());
    QHash<long long, double> dayGiven;
    QHash<long long, double> typeCost;
    for (auto it = cover.givenPerType().cbegin(); it != cover.givenPerType().cend(); ++it) {
        dayGiven[it.key().first] += it.value().quantity;
        typeCost[it.key().second] += it.value().cost;
    }
    int shortProducts = 0;
    for (auto it = dayNeed.cbegin(); it != dayNeed.cend(); ++it) {
        const long long product = it.key();
        const double given = dayGiven.value(product);
        // Covered: every type's need, each rounded to the product's digits.
        if (given >= it.value() - lastDigit.value(product) * types.size())
            continue;
        ++shortProducts;
        const QString name = DbLookupValue(&database, QStringLiteral("select pname from products where id=?"), QStringLiteral("pname"), {product})
                                 .toString();
        SCOPED_TRACE(name.toStdString());
        // Each type its part of what there was, to within the product's last digit.
        for (const long long type : types) {
            const double typeNeed = need.value({product, type});
            if (typeNeed <= 0)
                continue;
            EXPECT_NEAR(cover.given(product, type).quantity, given * typeNeed / it.value(), lastDigit.value(product) + 1e-9) << type;
        }
    }
    EXPECT_GT(shortProducts, 0);
    for (const long long type : types)
        EXPECT_GT(typeCost.value(type), 0.005) << type;
}
