#include "NutritionDatabase.h"

#include "nutrition/NutritionState.h"
#include "nutrition/VitaminLists.h"

#include <gtest/gtest.h>

namespace {

void addVitamins(NutritionDatabase& d)
{
    d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин B1")}, {"shname", QStringLiteral("B1")}, {"ispCard", 0}});
    d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин C")}, {"shname", QStringLiteral("C")}, {"ispCard", -1}});
    d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Железо")}, {"shname", QStringLiteral("Fe")}, {"ispCard", -1}});
}

}  // namespace

TEST(VitaminLists, ColumnSetOfTheCalculationVitamins)
{
    NutritionDatabase d;
    addVitamins(d);
    BuildVitaminColumnLists(false, false, false);
    const NutritionState& s = nutritionState();
    EXPECT_EQ(s.vitaminCaptions, QStringLiteral("C, мг/Fe, мг"));
    EXPECT_EQ(s.vitaminSpecOnes, QStringLiteral("20/20"));
    EXPECT_EQ(s.vitaminWidths, QStringLiteral("150/150"));
    EXPECT_EQ(s.vitaminAligns, QStringLiteral("2/2"));
    EXPECT_EQ(s.vitaminFields, QStringLiteral("$C/$Fe"));
    EXPECT_EQ(s.vitaminNumeric, QStringLiteral("1/1"));

    BuildVitaminColumnLists(false, true, true);
    EXPECT_EQ(s.vitaminWidths, QStringLiteral("500/500/500"));
    EXPECT_EQ(s.vitaminFields, QStringLiteral("$B1/$C/$Fe"));
}

TEST(VitaminLists, FieldSetKeepsTheColumnSetsOwnLists)
{
    NutritionDatabase d;
    addVitamins(d);
    BuildVitaminColumnLists(false, false, false);
    BuildVitaminColumnLists(true, false, true);
    const NutritionState& s = nutritionState();
    EXPECT_EQ(s.vitaminCaptions, QStringLiteral("B1/C/Fe"));
    EXPECT_EQ(s.vitaminSpecOnes, QStringLiteral("1/1/1"));
    EXPECT_EQ(s.vitaminAligns, QStringLiteral("0/0/0"));
    EXPECT_EQ(s.vitaminFields, QStringLiteral("$B1/$C/$Fe"));
    EXPECT_EQ(s.vitaminFieldSpecA, QStringLiteral("0/0/0"));
    EXPECT_EQ(s.vitaminFieldSpecB, QStringLiteral("0/0/0"));
    EXPECT_EQ(s.vitaminFieldSpecC, QStringLiteral("0/0/0"));
    EXPECT_EQ(s.vitaminFieldTypes, QStringLiteral("2/2/2"));
    EXPECT_EQ(s.vitaminWidths, QStringLiteral("150/150"));
    EXPECT_EQ(s.vitaminNumeric, QStringLiteral("1/1"));
}

TEST(VitaminLists, NoQualifyingVitaminGivesEmptyLists)
{
    NutritionDatabase d;
    d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Витамин B1")}, {"shname", QStringLiteral("B1")}, {"ispCard", 0}});
    BuildVitaminColumnLists(false, true, false);
    const NutritionState& s = nutritionState();
    for (const QString* list : {&s.vitaminCaptions, &s.vitaminSpecOnes, &s.vitaminWidths, &s.vitaminAligns,
                                &s.vitaminFields, &s.vitaminNumeric})
        EXPECT_TRUE(list->isEmpty()) << list->toStdString();
}

TEST(VitaminLists, SelectCardVitaminsMarksExactlyTheActsSet)
{
    NutritionDatabase d;
    addVitamins(d);
    d.insert(QStringLiteral("vitamin"), {{"vname", QStringLiteral("Селен")}, {"shname", QStringLiteral("Se")}, {"ispCard", -1}});

    SelectCardVitamins(1);
    EXPECT_EQ(CalculationVitaminShortNames(),
              (QStringList{QStringLiteral("B1"), QStringLiteral("C"), QStringLiteral("Fe"), QStringLiteral("B2"),
                           QStringLiteral("Ca")}));
    EXPECT_EQ(d.value(QStringLiteral("select vname as v from vitamin where shname=\"B1\"")).toString(),
              QStringLiteral("Витамин B1 (тиамин)"));
    EXPECT_EQ(d.value(QStringLiteral("select ispCard as v from vitamin where shname=\"Se\"")).toInt(), 0);
    EXPECT_EQ(d.count(QStringLiteral("select * from vitamin")), 6);

    for (int code : {2, 5}) {
        SelectCardVitamins(1);
        SelectCardVitamins(code);
        EXPECT_TRUE(CalculationVitaminShortNames().isEmpty()) << code;
    }
    SelectCardVitamins(4);
    EXPECT_EQ(CalculationVitaminShortNames().size(), 13);
}
