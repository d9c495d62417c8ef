#include "MenuReqFixture.h"

#include "logic/planning/MenuReqCost.h"
#include "platform/db/Database.h"

#include <gtest/gtest.h>

// The children's lines of the fixture's copy: groats 20 g (0,2 kg) in porridge and 10 g (0,1 kg) in
// soup. Groats lie in two stores from one day: 80 a kilogram in the first, 90 in the second.
TEST(MenuReqCostTest, TheFourBatchPriceVariantsPriceTheLatestBatchesOfOneEaterType)
{
    MenuReqFixture f;
    const long long id = f.computeCopy();
    // Only the groats are priced: the other products have no batch.
    f.w.exec(QStringLiteral("update card_recipes set nacenka=10 where id=%1").arg(f.porridge));
    f.w.exec(QStringLiteral("update card_recipes set nacenka=0 where id=%1").arg(f.soup));
    struct Case {
        BatchPriceVariant variant;
        long long store;
        double cost;
    };
    const Case cases[] = {
        {BatchPriceVariant::EaterTypeCost, 0, 27},            // 0,3 kg at 90
        {BatchPriceVariant::PerEaterCost, 0, 2.7},            // 30 g at 0,09
        {BatchPriceVariant::EaterTypeCost, 1, 24},            // the first store only: 80
        {BatchPriceVariant::PerEaterCost, 1, 2.4},
        {BatchPriceVariant::PerEaterCostWithMarkup, 0, 1.98 + 0.9},     // soup's markup 0 stays 0
        {BatchPriceVariant::EaterTypeCostWithMarkup, 0, 19.8 + 9.45},   // soup's 0 takes the default 5 %
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.variant));
        BatchPriceRequest r;
        r.eaterTypeId = f.children;
        r.menuDate = MenuReqFixture::kDay;
        r.documentId = id;
        r.storeId = c.store == 1 ? f.store1 : 0;
        r.defaultMarkup = 5;
        EXPECT_NEAR(BatchPriceCost(f.w.db(), c.variant, r), c.cost, 1e-9);
    }
    // A batch dated after the menu date does not count; a later batch up to it wins.
    f.batch(f.groats, 1, 100, f.store1, f.kg, MenuReqFixture::kDay.addDays(1));
    f.batch(f.groats, 1, 60, f.store1, f.kg, MenuReqFixture::kDay);
    BatchPriceRequest r;
    r.eaterTypeId = f.children;
    r.menuDate = MenuReqFixture::kDay;
    r.documentId = id;
    EXPECT_NEAR(BatchPriceCost(f.w.db(), BatchPriceVariant::EaterTypeCost, r), 18, 1e-9);
    // The prices are read at once, without stored queries made for them.
    EXPECT_FALSE(f.w.db().hasQueryDef(QStringLiteral("dateCostsf")));
    // The whole copy: children 18 and staff 0,09 kg at 60.
    EXPECT_NEAR(TotalCostByBatchPrices(f.w.db(), f.menu, id, 0, 2), 23.4, 1e-9);
    f.w.exec(QStringLiteral("update day_menu set filtr=0 where id=%1").arg(f.menu));
    EXPECT_NEAR(MenuReqTotalCost(f.w.db(), f.menu, id, true, 0, 2), 23.4, 1e-9);
    // Without store accounting the basis 0 means planned product prices: none are wired here.
    EXPECT_NEAR(MenuReqTotalCost(f.w.db(), f.menu, id, false, 0, 2), 0, 1e-9);
}

TEST(MenuReqCostTest, PerEaterCostPricesTheSavedDocument)
{
    MenuReqFixture f;
    const long long id = f.computeCopy();
    f.w.exec(QStringLiteral("insert into menutr (stoim, status) values (0, 0)"));
    const long long saved = f.w.value(QStringLiteral("select max(idm) from menutr")).toLongLong();
    f.w.exec(QStringLiteral("insert into menutr_point (id_product, id_type_eating, id_eating, id_card, kol, kolv, output, idm) "
                            "select id_product, id_type_eating, id_eating, id_card, kol, kolv, output, %1 from menutr_point1 "
                            "where idm1=%2").arg(saved).arg(id));
    EXPECT_NEAR(PerEaterCost(f.w.db(), f.children, MenuReqFixture::kDay, saved), 2.7, 1e-9);
    EXPECT_NEAR(PerEaterCost(f.w.db(), f.staff, MenuReqFixture::kDay, saved), 2.7, 1e-9);   // 30 g
}
