#include "MenuReqFixture.h"

#include "logic/planning/MenuReqCost.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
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
    // The window shows the day's planned cost: each product's need for all eaters at its latest price,
    // rounded once (0,39 kg at 60).
    f.w.exec(QStringLiteral("update day_menu set filtr=0 where id=%1").arg(f.menu));
    f.setStoreAccounting(true);
    MenuReqShownTotal shown = MenuReqWindowTotal(f.w.db(), f.menu, id, 0, true, 0);
    EXPECT_NEAR(shown.sum, 23.4, 1e-9);
    EXPECT_EQ(shown.caption, QStringLiteral("Сумма (поставка):"));
    EXPECT_TRUE(shown.toolTip.contains(QStringLiteral("расход не проведен"))) << shown.toolTip.toStdString();
    // Without store accounting the basis 0 means planned product prices: none are set here.
    f.setStoreAccounting(false);
    shown = MenuReqWindowTotal(f.w.db(), f.menu, id, 0, true, 0);
    EXPECT_NEAR(shown.sum, 0, 1e-9);
    EXPECT_EQ(shown.caption, QStringLiteral("Сумма (план):"));
}

// The latest prices follow every change of the batches made on the same connection after they were
// first asked for: the children's 0,3 kg of groats at the price each step leaves.
TEST(MenuReqCostTest, TheLatestPricesFollowEveryChangeOfTheBatches)
{
    MenuReqFixture f;
    const long long id = f.computeCopy();
    BatchPriceRequest r;
    r.eaterTypeId = f.children;
    r.menuDate = MenuReqFixture::kDay;
    r.documentId = id;
    const auto cost = [&] { return BatchPriceCost(f.w.db(), BatchPriceVariant::EaterTypeCost, r); };
    EXPECT_NEAR(cost(), 27, 1e-9);   // 90, the higher of the two batches of one day
    const long long later = f.batch(f.groats, 1, 60, f.store1, f.kg, MenuReqFixture::kDay.addDays(-1));
    const QString laterReceipt = QStringLiteral("(select id_receipt from storage where id=%1)").arg(later);
    const struct {
        const char* step;
        QString sql;
        double cost;
    } steps[] = {
        {"a later receipt", QString(), 18},
        {"its price changed", QStringLiteral("update storage set cost=70 where id=%1").arg(later), 21},
        {"its receipt back to a draft", QStringLiteral("update receipt set status=0 where id=%1").arg(laterReceipt), 27},
        {"approved again", QStringLiteral("update receipt set status=-1 where id=%1").arg(laterReceipt), 21},
        {"dated after the menu day", QStringLiteral("update receipt set rdate=#03/11/2026# where id=%1").arg(laterReceipt), 27},
        {"a balance entered on the menu day",
         QStringLiteral("insert into storage (id_product, quantity, cost, IDSS, status, id_ed_izmer, rddate) values (%1, 1, 50, %2, -1, "
                        "%3, #03/10/2026#)")
             .arg(f.groats)
             .arg(f.store2)
             .arg(f.kg),
         15},
        {"without a price, the latest day prices nothing",
         QStringLiteral("update storage set cost=null where status=-1 and id_product=%1").arg(f.groats), 0},
        {"that balance deleted", QStringLiteral("delete from storage where status=-1 and id_product=%1").arg(f.groats), 27},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        if (!s.sql.isEmpty())
            f.w.exec(s.sql);
        EXPECT_NEAR(cost(), s.cost, 1e-9);
    }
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

// A saved menu-requirement not issued costs the planned cost of its lines, stored once it is saved; what
// changes the day's price basis rewrites the day's total and that cost with it, as every journal reads it.
TEST(MenuReqCostTest, AMenuRequirementsStoredCostFollowsItsDaysBasis)
{
    MenuReqFixture f;
    f.setStoreAccounting(true);
    f.w.exec(QStringLiteral("update products set plpris=80 where id=%1").arg(f.groats));
    f.w.exec(QStringLiteral("update day_menu set filtr=0 where id=%1").arg(f.menu));
    const long long work = f.computeCopy();
    const long long saved = MenuRequirementWork(f.w.db()).save(work, f.menu, 0, {});
    const auto stored = [&] { return f.w.value(QStringLiteral("select stoim from menutr where idm=%1").arg(saved)).toDouble(); };
    const std::optional<MenuRequirementCost> byReceipts = MenuRequirementCostOf(f.w.db(), saved);
    ASSERT_TRUE(byReceipts);
    EXPECT_FALSE(byReceipts->issued);
    EXPECT_GT(byReceipts->total, 0);
    EXPECT_DOUBLE_EQ(stored(), byReceipts->total);
    EXPECT_DOUBLE_EQ(byReceipts->total, PlannedCostOfLines(f.w.db(), MenuRequirementLines::WorkCopy, work, f.menu, 0).total);
    // Priced by the products' planned prices from now on: groats at 80 a kilogram, nothing else priced.
    f.w.exec(QStringLiteral("update day_menu set filtr=1 where id=%1").arg(f.menu));
    WriteDocumentTotal(f.w.db(), StoreKindDayMenu, f.menu);
    const std::optional<MenuRequirementCost> planned = MenuRequirementCostOf(f.w.db(), saved);
    ASSERT_TRUE(planned);
    EXPECT_NE(planned->total, byReceipts->total);
    EXPECT_DOUBLE_EQ(stored(), planned->total);
    EXPECT_TRUE(planned->basis.startsWith(QStringLiteral("по плановой цене продуктов"))) << planned->basis.toStdString();
}
