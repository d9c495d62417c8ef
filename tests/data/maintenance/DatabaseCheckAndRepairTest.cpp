/*
 * Fills a current database file with damaged or duplicate rows, runs DatabaseCheckAndRepair on the
 * open connection and counts what remains. The cases cover menu requirements with missing parts,
 * the work copy tables, duplicate recipe and plan menu rows, and the progress reports. In the
 * calls, the first flag silences the status texts and the second skips the removal of duplicate
 * recipe rows. The check does nothing until appState().mainWindowLoaded is set, so the fixture
 * sets it.
 */
#include "MaintenanceFixture.h"

#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"

namespace {

class DatabaseCheckAndRepairTest : public MaintenanceFixture {
protected:
    void SetUp() override
    {
        MaintenanceFixture::SetUp();
        makeCurrentFile();
        db = open();
        appState().mainWindowLoaded = true;
    }
    void TearDown() override
    {
        // The connection is closed before the base class clears up the file beneath it.
        db.reset();
        MaintenanceFixture::TearDown();
    }

    // A saved menu-requirement linked to `dayMenus`, with `lines` product lines; returns its id.
    long long addMenuRequirement(const QList<long long>& dayMenus, int lines, bool header = true)
    {
        // Without a header there is no MENUTR row to supply an id, so one is taken from a counter
        // that starts at 1001, well away from the small ids of the real headers.
        const long long idm = header ? insert(*db, QStringLiteral("MENUTR"), {{"status", 0}}).toLongLong() : ++m_headerless;
        for (long long day : dayMenus)
            insert(*db, QStringLiteral("MENUTM"), {{"IDM", idm}, {"ID_day_menu", day}});
        for (int i = 0; i < lines; ++i)
            insert(*db, QStringLiteral("MENUTR_POINT"), {{"IDM", idm}});
        return idm;
    }
    long long dayMenu() { return insert(*db, QStringLiteral("day_menu"), {{"status", 0}}).toLongLong(); }
    // Adds up the header, the day menu links and the product lines of one menu requirement, so 0
    // means that no trace is left.
    long long parts(long long idm)
    {
        const QString id = QString::number(idm);
        return count(*db, QStringLiteral("select * from MENUTR where IDM=") + id)
               + count(*db, QStringLiteral("select * from MENUTM where IDM=") + id)
               + count(*db, QStringLiteral("select * from MENUTR_POINT where IDM=") + id);
    }
    // Puts one row into each of the three work copy tables, which makes workCopyRows return 3.
    void fillWorkCopy()
    {
        insert(*db, QStringLiteral("MENUTR1"), {{"status", 0}});
        insert(*db, QStringLiteral("MENUTM1"), {{"IDM1", 1}});
        insert(*db, QStringLiteral("MENUTR_POINT1"), {{"IDM1", 1}});
    }
    long long workCopyRows()
    {
        return count(*db, QStringLiteral("select * from MENUTR1")) + count(*db, QStringLiteral("select * from MENUTM1"))
               + count(*db, QStringLiteral("select * from MENUTR_POINT1"));
    }
    // The copies agree in every column but the id; different cards make separate groups of
    // duplicates.
    void addRecipeRows(int card, int copies)
    {
        for (int i = 0; i < copies; ++i)
            insert(*db, QStringLiteral("recipes"), {{"id_card_recipes", card}, {"id_product", 7}, {"brutto", 10.0}, {"netto", 9.0}});
    }

    std::unique_ptr<db::Database> db;
    long long m_headerless = 1000;
};

TEST_F(DatabaseCheckAndRepairTest, DoesNothingBeforeTheMainWindowLoads)
{
    appState().mainWindowLoaded = false;
    const long long day = dayMenu();
    // Day menu 999 does not exist, so there is something to repair. The count is 1 header, 2 links
    // and 2 lines, and all 5 must survive.
    const long long idm = addMenuRequirement({day, 999}, 2);
    fillWorkCopy();
    RecordingReporter reporter;
    DatabaseCheckAndRepair(false, false, db.get());
    EXPECT_EQ(parts(idm), 5);
    EXPECT_EQ(workCopyRows(), 3);
    EXPECT_TRUE(reporter.texts.isEmpty());
    EXPECT_TRUE(reporter.values.isEmpty());
}

TEST_F(DatabaseCheckAndRepairTest, RemovesMenuRequirementsWithAMissingDayMenuOrPart)
{
    const long long kept = dayMenu();
    const long long deleted = dayMenu();
    const long long twoDays = addMenuRequirement({kept, deleted}, 2);
    const long long complete = addMenuRequirement({kept}, 2);
    const long long noLines = addMenuRequirement({kept}, 0);
    const long long linesOnly = addMenuRequirement({}, 3, false);
    // Deleted only after the links were made, which leaves twoDays pointing at a day menu that is
    // gone.
    db->execute(QStringLiteral("DELETE FROM day_menu WHERE id=") + QString::number(deleted));
    fillWorkCopy();

    DatabaseCheckAndRepair(true, true, db.get());

    EXPECT_EQ(parts(twoDays), 0);   // its link to the existing day menu goes too
    // The one intact menu requirement: 1 header, 1 link and 2 lines.
    EXPECT_EQ(parts(complete), 4);
    EXPECT_EQ(parts(noLines), 0);
    EXPECT_EQ(parts(linesOnly), 0);
    EXPECT_EQ(workCopyRows(), 0);
}

TEST_F(DatabaseCheckAndRepairTest, WorkCopyIsEmptiedAlsoWithoutSavedMenuRequirements)
{
    fillWorkCopy();
    DatabaseCheckAndRepair(true, true, db.get());
    EXPECT_EQ(workCopyRows(), 0);
}

TEST_F(DatabaseCheckAndRepairTest, FileWithoutStampSkipsTheMenuRequirementSteps)
{
    // With the stamp emptied, the broken menu requirement and the work copy stay, while duplicate
    // plan menu rows are still removed: that step does not depend on the stamp.
    setStamp(*db, QVariant(), QVariant(), QVariant());
    const long long idm = addMenuRequirement({999}, 1);
    fillWorkCopy();
    insert(*db, QStringLiteral("plan_menu"), {{"id_day", 1}, {"id_eating", 1}, {"id_card_recipes", 1}, {"id_type_meal", 1}});
    insert(*db, QStringLiteral("plan_menu"), {{"id_day", 1}, {"id_eating", 1}, {"id_card_recipes", 1}, {"id_type_meal", 1}});
    DatabaseCheckAndRepair(true, true, db.get());
    EXPECT_EQ(parts(idm), 3);
    EXPECT_EQ(workCopyRows(), 3);
    EXPECT_EQ(count(*db, QStringLiteral("select * from plan_menu")), 1);
}

TEST_F(DatabaseCheckAndRepairTest, DuplicateRecipeRowsGoOnlyOnceSomeRowOccursSixTimes)
{
    struct Case {
        const char* name;
        int firstGroup;
        bool skip;
        long long remaining;
    };
    // Six equal rows in one group switch the removal on for the whole table, so the group of two
    // also shrinks to one row. With five nothing is removed, not even from the larger group.
    const Case cases[] = {
        {"five and two", 5, false, 5 + 2},
        {"six and two", 6, false, 1 + 1},
        {"six and two, skipped", 6, true, 6 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty table, since the remaining rows of the last one would
        // change the group sizes.
        db->execute(QStringLiteral("DELETE FROM recipes"));
        addRecipeRows(1, c.firstGroup);
        addRecipeRows(2, 2);
        DatabaseCheckAndRepair(true, c.skip, db.get());
        EXPECT_EQ(count(*db, QStringLiteral("select * from recipes")), c.remaining);
    }
}

TEST_F(DatabaseCheckAndRepairTest, DuplicatePlanMenuRowKeepsTheSmallerId)
{
    const QVariant first =
        insert(*db, QStringLiteral("plan_menu"), {{"id_day", 1}, {"id_eating", 2}, {"id_card_recipes", 3}, {"id_type_meal", 4}});
    insert(*db, QStringLiteral("plan_menu"), {{"id_day", 1}, {"id_eating", 2}, {"id_card_recipes", 3}, {"id_type_meal", 4}});
    // Differs from the other two only in the recipe card, so it is no duplicate and has to stay;
    // two rows remain.
    insert(*db, QStringLiteral("plan_menu"), {{"id_day", 1}, {"id_eating", 2}, {"id_card_recipes", 5}, {"id_type_meal", 4}});
    DatabaseCheckAndRepair(true, true, db.get());
    EXPECT_EQ(count(*db, QStringLiteral("select * from plan_menu")), 2);
    EXPECT_EQ(count(*db, QStringLiteral("select * from plan_menu where id=") + first.toString()), 1);
}

TEST_F(DatabaseCheckAndRepairTest, ProgressAndStatusTextsCountEveryHandledRow)
{
    const long long day = dayMenu();
    addMenuRequirement({day}, 0);        // step b and c: one row each
    addMenuRequirement({}, 2, false);    // step d: two rows
    {
        RecordingReporter reporter;
        DatabaseCheckAndRepair(false, true, db.get());
        // The number in the text runs on over both progress ranges, 1 to 3, whereas the bar starts
        // again at 0 for each: 0, 1 for the range of 1 and 0, 1, 2 for the range of 2.
        EXPECT_EQ(reporter.texts, (QStringList{QStringLiteral("Выполняется проверка базы данных..."),
                                               QStringLiteral("Выполняется устранение ошибок в базе данных...1"),
                                               QStringLiteral("Выполняется устранение ошибок в базе данных...2"),
                                               QStringLiteral("Выполняется устранение ошибок в базе данных...3")}));
        EXPECT_EQ(reporter.ranges, (QList<int>{1, 2}));
        EXPECT_EQ(reporter.values, (QList<int>{0, 1, 0, 1, 2}));
    }
    // The first run has removed the earlier rows, so this single line is all that the second run
    // handles.
    addMenuRequirement({}, 1, false);
    RecordingReporter quiet;
    DatabaseCheckAndRepair(true, true, db.get());
    EXPECT_TRUE(quiet.texts.isEmpty());
    // The quiet flag suppresses only the texts; the progress values are still reported.
    EXPECT_EQ(quiet.values, (QList<int>{0, 1}));
}

} // namespace
