#include "FlowTest.h"

#include "data/common/WindowCodes.h"
#include "store/flows/NewListRecord.h"

namespace {

class MenuRequirementFlow : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        db.exec(QStringLiteral("update inf set AvtSpis=0"));
        type = db.menuType(QStringLiteral("Сад"), 2);
        children = db.eaterType(type, QStringLiteral("Дети"));
        dish = db.dish(QStringLiteral("Суп"), {children});
        meal = db.meal(QStringLiteral("Обед"), QTime(12, 0));
        older = db.dayMenu(QStringLiteral("1"), QDate(2024, 3, 1), type);
        menu = db.dayMenu(QStringLiteral("2"), QDate(2024, 3, 4), type);
        line = db.dayMenuLine(menu, dish, meal);
    }
    void listMenu(FakeListWindow& window)
    {
        FakeListWindow::addRow(window.masterList(), {"1"}, older);
        FakeListWindow::choose(window.masterList(), {FakeListWindow::addRow(window.masterList(), {"2"}, menu)});
    }
    QString window(long long record = 0) { return QStringLiteral("window 50 day menu %1 record %2").arg(menu).arg(record); }
    long long type = 0, children = 0, dish = 0, meal = 0, older = 0, menu = 0, line = 0;
};

TEST_F(MenuRequirementFlow, JournalNewRecordChoosesTheDayMenuFirst)
{
    FakeListWindow journal(KindMenuRequirements);
    // Cancelled: no write-off offer, no window.
    NewListRecord(journal);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("choose \"Выберите меню на день:\" from №1 от 01.03.2024; №2 от"))) << log[0].toStdString();

    // None saved: a new work copy after the write-off offer.
    log.clear();
    choices = {menu};
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", QStringLiteral("compute %1").arg(menu), window()}));
    // The expired stock is judged at the day menu's date, not at the computer's.
    EXPECT_EQ(writeOffDays, QList<QDate>{QDate(2024, 3, 4)});

    // Confirmed without a choice.
    log.clear();
    choices = {-1};
    msgs.expect(QStringLiteral("Не было выбрано меню на день."));
    NewListRecord(journal);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(MenuRequirementFlow, SavedMenuRequirementsAreLoadedOrChosen)
{
    FakeListWindow journal(KindMenuRequirements);
    const long long first = db.menuRequirement(menu, QDate(2024, 3, 4), false);
    // One saved, answer No: loaded without a chooser.
    choices = {menu};
    msgs.expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No);
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", QStringLiteral("load %1").arg(first), window(first)}));

    // Answer Yes: a new one.
    log.clear();
    choices = {menu};
    msgs.expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::Yes);
    NewListRecord(journal);
    EXPECT_EQ(log.mid(2), (QStringList{QStringLiteral("compute %1").arg(menu), window()}));

    // Several: chosen; the chooser cancelled opens nothing.
    const long long second = db.menuRequirement(menu, QDate(2024, 3, 4), true);
    log.clear();
    choices = {menu, second};
    msgs.expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No);
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", "choose menu-requirement", QStringLiteral("load %1").arg(second), window(second)}));
    EXPECT_EQ(writeOffDays.last(), QDate(2024, 3, 4));
    log.clear();
    choices = {menu};
    msgs.expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No);
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", "choose menu-requirement"}));
}

TEST_F(MenuRequirementFlow, TheWriteOffIsShownAndSkippedWhenSwitchedOff)
{
    FakeListWindow journal(KindMenuRequirements);
    writeOffId = 77;
    choices = {menu};
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", "document 25 77", QStringLiteral("compute %1").arg(menu), window()}));
    db.exec(QStringLiteral("update inf set AvtSpis=-1"));
    log.clear();
    choices = {menu};
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{QStringLiteral("compute %1").arg(menu), window()}));
}

TEST_F(MenuRequirementFlow, DayMenuJournalNeedsEatersAndKeepsTheExpenseFlag)
{
    FakeListWindow journal(KindDayMenus);
    listMenu(journal);
    db.exec(QStringLiteral("update day_menu set status=-1 where id=%1").arg(menu));
    // Lines without eaters, and a day menu without lines.
    db.eaters(line, children, 0);
    msgs.expect(QStringLiteral("Сначала введите количество питающихся."));
    EnterOnBasis(journal);
    EXPECT_EQ(log, QStringList{"write-off offered"});
    FakeListWindow::choose(journal.masterList(), {1});
    msgs.expect(QStringLiteral("Сначала введите количество питающихся."));
    EnterOnBasis(journal);

    // With eaters: the window opens and the journal reloads; the flag stays for the save to keep.
    db.eaters(line, children, 25);
    FakeListWindow::choose(journal.masterList(), {2});
    log.clear();
    EnterOnBasis(journal);
    EXPECT_EQ(log, (QStringList{"write-off offered", QStringLiteral("compute %1").arg(menu), window()}));
    EXPECT_EQ(writeOffDays.last(), QDate(2024, 3, 4));
    EXPECT_EQ(journal.log, QStringList{"ref"});
    EXPECT_EQ(appState().windowCode, KindDayMenus);
    EXPECT_EQ(db.value(QStringLiteral("select * from day_menu where id=%1").arg(menu), "status").toInt(), -1);

    // A cancelled choice among saved ones: no window, no reload.
    db.menuRequirement(menu, QDate(2024, 3, 4), false);
    db.menuRequirement(menu, QDate(2024, 3, 4), false);
    journal.log.clear();
    msgs.expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No);
    EnterOnBasis(journal);
    EXPECT_TRUE(journal.log.isEmpty());
}

}  // namespace

// A work copy that could not be computed or loaded (the user was told why: a full disk, say) opens no
// window, so nothing offers to save it or to issue its expense.
TEST_F(MenuRequirementFlow, AWorkCopyThatCouldNotBeMadeOpensNoWindow)
{
    FakeListWindow journal(KindMenuRequirements);
    listEditingHooks().computeMenuRequirement = [this] {
        log << QStringLiteral("compute failed");
        return false;
    };
    listEditingHooks().fillMenuRequirementFromStock = [this] {
        log << QStringLiteral("load failed");
        return false;
    };
    choices = {menu};
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", "compute failed"}));

    const long long saved = db.menuRequirement(menu, QDate(2024, 3, 4), false);
    log.clear();
    choices = {menu};
    msgs.expect(QStringLiteral("По этому меню на день уже составлено меню-требование"), MsgAnswer::No);
    NewListRecord(journal);
    EXPECT_EQ(log.mid(1), (QStringList{"write-off offered", QStringLiteral("load failed")})) << saved;
}
