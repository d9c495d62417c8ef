#include "NutritionDatabase.h"

#include "nutrition/SeasonalLosses.h"
#include "nutrition/SeasonalPeriod.h"
#include "support/ScriptedMessages.h"

#include <gtest/gtest.h>

namespace {

const QString kCheckMessage = QStringLiteral("Проверьте, пожалуйста, справочник \"Сезонные проценты потерь\"");

QVariant addProduct(NutritionDatabase& d, const QString& name)
{
    return d.insert(QStringLiteral("products"), {{"pname", name}});
}

void addPeriod(NutritionDatabase& d, const QVariant& product, int dayN, int mesN, int dayO, int mesO, double proz)
{
    d.insert(QStringLiteral("sezon"),
             {{"id_PRODUCT", product}, {"DAY_N", dayN}, {"MES_N", mesN}, {"DAY_O", dayO}, {"MES_O", mesO}, {"PROZ", proz}});
}

}  // namespace

TEST(SeasonalPeriod, MonthsOfOneCalendarYear)
{
    struct Case {
        int mesN, mesO;
        QDate date;
        bool inside;
    } cases[] = {
        {3, 5, QDate(2024, 4, 1), true},     // April to June, first day
        {3, 5, QDate(2024, 6, 30), true},    // last day of the last month
        {3, 5, QDate(2024, 7, 1), false},    // the day after
        {3, 5, QDate(2024, 3, 31), false},
        {0, 1, QDate(2024, 2, 29), true},    // to the end of February in a leap year
        {10, 1, QDate(2024, 12, 1), false},  // November to February never matches
        {10, 1, QDate(2024, 1, 15), false},
        {10, 12, QDate(2024, 11, 15), false},  // 12 is January: ends before it begins
        {12, 12, QDate(2024, 1, 31), true},    // 12 read as January
        {0, 12, QDate(2024, 1, 31), true},
        {0, 12, QDate(2024, 2, 1), false},
    };
    for (const Case& c : cases) {
        const SeasonalPeriod p = SeasonalPeriod::fromStored(c.mesN, c.mesO);
        EXPECT_EQ(p.contains(c.date), c.inside) << c.mesN << ".." << c.mesO << " " << c.date.toString().toStdString();
    }
    EXPECT_TRUE(SeasonalPeriod::fromStored(10, 1).isEmpty());
    EXPECT_TRUE(SeasonalPeriod::fromStored(2, 5).overlaps(SeasonalPeriod::fromStored(5, 7)));
    EXPECT_FALSE(SeasonalPeriod::fromStored(2, 5).overlaps(SeasonalPeriod::fromStored(6, 7)));
}

TEST(SeasonalLosses, RescalesToTheSeasonOfTheDate)
{
    NutritionDatabase d;
    const QVariant potato = addProduct(d, QStringLiteral("Картофель"));
    addPeriod(d, potato, 1, 7, 31, 7, 20);
    addPeriod(d, potato, 1, 8, 31, 9, 25);
    addPeriod(d, potato, 1, 2, 31, 6, 40);
    addPeriod(d, potato, 1, 0, 29, 1, 35);
    addPeriod(d, potato, 1, 10, 31, 11, 30);
    const QVariant late = addProduct(d, QStringLiteral("Свекла"));
    addPeriod(d, late, 1, 8, 31, 9, 25);
    addPeriod(d, late, 1, 10, 31, 11, 30);
    const QVariant plain = addProduct(d, QStringLiteral("Соль"));
    const QVariant odd = addProduct(d, QStringLiteral("Лук"));
    addPeriod(d, odd, 15, 3, 10, 5, 10);
    addPeriod(d, odd, 1, 0, 31, 11, 100);

    struct Case {
        QVariant product;
        QDate date;
        double quantity;
        double expected;
    } cases[] = {
        {plain, QDate(2024, 1, 10), 123.456, 123.456},     // no periods: unchanged, unrounded
        {potato, QDate(2024, 1, 10), 100, 123.08},         // January 35 %
        {potato, QDate(2024, 3, 1), 250, 333.33},          // March 40 %
        {potato, QDate(2024, 8, 31), 100, 100.00},         // the base period
        {potato, QDate(2024, 7, 31), 100, 133.33},         // last day of March–July
        {late, QDate(2024, 6, 15), 100, 75.00},            // no matching period: season 0 %
        {odd, QDate(2024, 4, 1), 100, 100.00},             // day fields play no part
        {odd, QDate(2024, 7, 1), 100, 100.0},              // season 100 %: unchanged
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(ApplySeasonalLoss(c.date, c.product.toLongLong(), c.quantity), c.expected)
            << c.product.toLongLong() << " " << c.date.toString(Qt::ISODate).toStdString();
}

TEST(SeasonalLosses, SeedingWritesEachVegetableOnceAndAsksToCheck)
{
    NutritionDatabase d;
    const QVariant young = addProduct(d, QStringLiteral("Картофель молодой"));
    const QVariant mix = addProduct(d, QStringLiteral("Смесь морковь и свекла"));
    const QVariant yo = addProduct(d, QStringLiteral("Свёкла"));
    const QVariant both = addProduct(d, QStringLiteral("картофель с морковью"));
    {
        ScriptedMessages msgs;
        msgs.expect(kCheckMessage, MsgAnswer::Ok);
        EXPECT_EQ(SeedSeasonalLosses(), 5 + 2 + 7);
    }
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon where id_product=") + young.toString()), 5);
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon where id_product=") + mix.toString()), 2);
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon where id_product=") + yo.toString()), 0);
    // Two vegetables in one name: the periods of each.
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon where id_product=") + both.toString()), 7);
    EXPECT_EQ(d.value(QStringLiteral("select min(proz) as v from sezon where id_product=") + young.toString()).toDouble(), 20.0);
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon where id_product=") + young.toString() +
                      QStringLiteral(" and day_n=1 and mes_n=2 and day_o=31 and mes_o=6 and proz=40")),
              1);

    // With rows there, nothing is written and nothing is shown.
    ScriptedMessages quiet;
    EXPECT_EQ(SeedSeasonalLosses(), 0);
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon")), 14);
}

TEST(SeasonalLosses, NothingToSeedShowsNothing)
{
    NutritionDatabase d;
    addProduct(d, QStringLiteral("Соль"));
    ScriptedMessages quiet;
    EXPECT_EQ(SeedSeasonalLosses(), 0);
    EXPECT_EQ(d.count(QStringLiteral("select * from sezon")), 0);
}
