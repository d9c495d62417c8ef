#include "MaintenanceFixture.h"

#include "data/common/AppState.h"
#include "data/maintenance/NutrientDistribution.h"
#include "platform/core/Settings.h"

namespace {

class NutrientDistributionTest : public MaintenanceFixture {
protected:
    void SetUp() override
    {
        MaintenanceFixture::SetUp();
        makeCurrentFile();
        db = open();
        DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("vr"));
    }
    void TearDown() override
    {
        db.reset();
        DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("vr"));
        MaintenanceFixture::TearDown();
    }
    void addMeals(const QStringList& names)
    {
        for (const QString& n : names)
            insert(*db, QStringLiteral("eating"), {{"ename", n}});
    }
    // The rows as "kind meal status proz1 proz2", meal by name ("-" when it has none).
    QStringList rows()
    {
        QStringList out;
        auto rs = db->openRecordset(QStringLiteral("select * from RASPS_CALL order by IDRC"), db::RecordsetType::Snapshot);
        while (!rs->eof()) {
            const QVariant meal = rs->value(QStringLiteral("id_eating"));
            const QString name = meal.isNull() ? QStringLiteral("-")
                                               : value(*db, QStringLiteral("select ename as v from eating where id=") + meal.toString()).toString();
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(rs->value(QStringLiteral("vidTipDovl")).toInt())
                       .arg(name)
                       .arg(rs->value(QStringLiteral("status")).toInt())
                       .arg(rs->value(QStringLiteral("proz1")).toInt())
                       .arg(rs->value(QStringLiteral("proz2")).toInt());
            rs->moveNext();
        }
        return out;
    }

    std::unique_ptr<db::Database> db;
};

const QStringList kFiveMeals{QStringLiteral("Завтрак"), QStringLiteral("Завтрак 2"), QStringLiteral("Обед"),
                             QStringLiteral("Полдник"), QStringLiteral("Ужин")};

TEST_F(NutrientDistributionTest, DefaultRegimeWithLaterActsWritesNineRows)
{
    addMeals(kFiveMeals);
    appState().newSanpin = 3;
    appState().newSanpinSch = 3;
    appState().regimeVariant = 4;   // replaced by the setting's default 1
    FillNutrientDistributionIfEmpty(db.get());
    EXPECT_EQ(appState().regimeVariant, 1);
    EXPECT_EQ(rows(), (QStringList{
                          "0 Завтрак -1 20 25", "0 Завтрак 2 0 5 0", "0 Обед -1 30 35", "0 Полдник -1 10 15", "0 Ужин -1 20 25",
                          "-1 Завтрак -1 20 30", "-1 Обед -1 35 40", "-1 Полдник -1 10 15", "-1 Ужин -1 20 30"}));
}

TEST_F(NutrientDistributionTest, TextIsChosenByRegimeAndLegalAct)
{
    struct Case {
        int regime;
        int sanpin;
        bool school;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, false, "0'Завтрак'0'20'0'0'Завтрак 2'0'5'0'0'Обед'0'35'0'0'Полдник'0'15'0"},
        {3, 1, false, "0'Завтрак'-1'20'25'0'Завтрак 2'0'5'0'0'Обед'-1'30'35'0'Полдник'-1'10'15"},
        {4, 0, false, "0'Завтрак'0'20'0'0'Завтрак 2'0'5'0'0'Обед'0'35'0'0'Полдник'0'15'0'0'Ужин'0'20'0"},
        {2, 0, false, "0'Завтрак'-1'20'25'0'Завтрак 2'0'5'0'0'Обед'-1'30'35'0'Полдник'-1'10'15'0'Ужин'-1'20'25'0'Ужин 2'0'5'0"},
        {7, 0, false, ""},
        {7, 0, true, "1'Завтрак'1'20'25'1'Завтрак 2'0'10'0'1'Обед'1'30'35'1'Полдник'0'10'0'1'Ужин'1'25'30"},
        {0, 2, true, "1'Завтрак'1'20'30'1'Обед'1'35'40'1'Полдник'1'10'15'1'Ужин'1'20'30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regime);
        appState().regimeVariant = c.regime;
        appState().newSanpin = c.school ? 0 : c.sanpin;
        appState().newSanpinSch = c.school ? c.sanpin : 0;
        SetDefaultNutrientDistribution(c.school);
        EXPECT_EQ(NutrientDistributionText(), QString::fromUtf8(c.text));
    }
}

TEST_F(NutrientDistributionTest, MealsAreFoundRegardlessOfCaseAndMissingOnesLeaveTheMealEmpty)
{
    addMeals({QStringLiteral("ЗАВТРАК"), QStringLiteral("обед")});
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("vr"), QStringLiteral("0"));
    FillNutrientDistributionIfEmpty(db.get());
    EXPECT_EQ(rows().mid(0, 4), (QStringList{"0 ЗАВТРАК 0 20 0", "0 - 0 5 0", "0 обед 0 35 0", "0 - 0 15 0"}));
}

TEST_F(NutrientDistributionTest, NothingIsWrittenWithoutMealsOrIntoATableWithRows)
{
    FillNutrientDistributionIfEmpty(db.get());
    EXPECT_TRUE(rows().isEmpty());

    addMeals(kFiveMeals);
    insert(*db, QStringLiteral("RASPS_CALL"), {{"proz1", 50}});
    FillNutrientDistributionIfEmpty(db.get());
    EXPECT_EQ(rows().size(), 1);

    FillNutrientDistributionIfEmpty(nullptr);   // no working database: nothing happens
}

} // namespace
