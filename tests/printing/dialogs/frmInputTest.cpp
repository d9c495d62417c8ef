/*
 * Runs the input dialog frmInput against a real database in a temporary folder, and checks the
 * tenth-working-day calculation on its own. A dialog test puts a code into appState().windowCode
 * before it builds frmInput, because that code decides which frame and captions appear. It then
 * sets the controls, presses a button directly or inside exec(), and reads the answer from
 * AppState. AppState is shared by all tests, so the fixture resets the answer fields before each
 * one and closes the database after it.
 */
#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "printing/dialogs/InputCodes.h"
#include "printing/dialogs/frmInput.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A working database made by the create and open calls, with its one organisation row.
class InputDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = m_dir.file(QStringLiteral("work.db"));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
        appState().currentDatabase = db::Database::open(path, true);
        AppState& state = appState();
        // These starting values differ from what an accepted dialog leaves (a key such as 17 or
        // 23, and a dialogResult of -1), so a field that still holds its start value shows that
        // the dialog did not write it.
        state.selectedId = -1;
        state.dialogResult = 0;
        state.inputCardId = -1;
        state.fillingInputCombos = false;
    }
    void TearDown() override
    {
        // The connection is dropped here, before the fixture's own members are destroyed, so the
        // database is no longer in use when m_dir goes.
        appState().currentDatabase.reset();
        appState().windowCode = 0;
    }
    // The update has no WHERE clause and relies on INF holding a single row. The column name
    // begins with a digit, so it needs the brackets to be read as a name.
    void setWeek(int week)
    {
        appState().currentDatabase->execute(QStringLiteral("UPDATE INF SET [5week]=%1").arg(week));
    }

    TempDir m_dir;
};

// The keys 17 and 23 are unlike the list positions 0 and 1, so a test can tell a returned key from
// a returned index. The first item is left selected.
void fillChooser(frmInput& dialog)
{
    dialog.Cm1->addListItem(QStringLiteral("Лето"));
    dialog.Cm1->setListItemData(0, 17);
    dialog.Cm1->addListItem(QStringLiteral("Зима"));
    dialog.Cm1->setListItemData(1, 23);
    dialog.Cm1->setCurrentIndex(0);
}

}  // namespace

TEST(WorkingDaysPeriod, TenthWorkingDayByWeek)
{
    struct Case {
        QDate start;
        int week;
        QDate end;
    };
    // The start day counts if it is a working day. 1 January 2024 is a Monday: with week 0 the ten
    // days are 1-5 and 8-12, with week 1 Saturday counts too (1-6 and 8-11), with week 2 every day
    // counts. From Saturday the 6th, week 0 starts counting on Monday the 8th and ends on the
    // 19th.
    const Case cases[] = {
        {QDate(2024, 1, 1), 0, QDate(2024, 1, 12)},  {QDate(2024, 1, 1), 1, QDate(2024, 1, 11)},
        {QDate(2024, 1, 1), 2, QDate(2024, 1, 10)},  {QDate(2024, 1, 6), 0, QDate(2024, 1, 19)},
        {QDate(2024, 1, 6), 1, QDate(2024, 1, 17)},  {QDate(2024, 1, 6), 2, QDate(2024, 1, 15)},
        {QDate(2024, 1, 6), 7, QDate(2024, 1, 19)},  // an unknown week counts as five days
    };
    for (const Case& c : cases)
        EXPECT_EQ(workingDaysPeriodEnd(c.start, c.week), c.end)
            << c.start.toString(Qt::ISODate).toStdString() << " week " << c.week;
}

TEST_F(InputDialogTest, LayoutOfEachCode)
{
    struct Case {
        int code;
        const char* shownFrame;
        const char* frame2Caption;
        const char* title;
    };
    const Case cases[] = {
        {InputPeriodWithPrices, "Frame1", "Выберите плановый день:", "Бракераж готовой продукции"},
        {InputChooseFromList, "Frame2", "Выберите день из плана-меню:", "Бракераж готовой продукции"},
        {InputChooseOpenOrder, "", "Выберите невыполненный заказ:", "Бракераж готовой продукции"},
        {InputChoosePlanMenu, "", "Выберите план-меню:", "Бракераж готовой продукции"},
        {InputChooseEaterType, "", "Выберите тип довольствующегося:", "Бракераж готовой продукции"},
        {InputChooseStore, "", "Выберите склад:", "Бракераж готовой продукции"},
        {InputMenuRequirementDay, "Frame3", "Выберите плановый день:", "Меню-требование"},
        {InputChooseYear, "Frm3", "Выберите плановый день:", "Бракераж готовой продукции"},
        {InputCopyOptions, "Frame5", "Выберите плановый день:", "Бракераж готовой продукции"},
        {InputChoosePeriod, "Frame1", "Выберите плановый день:", "Бракераж готовой продукции"},
        {InputWorkingDaysPeriod, "Frame1", "Выберите плановый день:", "Бракераж готовой продукции"},
        {42, "Frame1", "Выберите плановый день:", "Бракераж готовой продукции"},
    };
    // A dialog is built afresh for each code, as the layout is settled during construction. Code
    // 42 has no layout of its own and must fall back to the one with Frame1.
    for (const Case& c : cases) {
        appState().windowCode = c.code;
        frmInput dialog;
        const std::pair<const char*, QGroupBox*> frames[] = {
            {"Frame1", dialog.Frame1}, {"Frame2", dialog.Frame2}, {"Frame3", dialog.Frame3},
            {"Frm3", dialog.Frm3},     {"Frame4", dialog.Frame4}, {"Frame5", dialog.Frame5},
            {"Frame6", dialog.Frame6}};
        // isHidden() is used because the dialog is never shown, and isVisible() would then be
        // false for every frame. An empty shownFrame matches no name, so all seven frames must be
        // hidden.
        for (const auto& [name, box] : frames)
            EXPECT_EQ(!box->isHidden(), QString::fromUtf8(name) == QString::fromUtf8(c.shownFrame))
                << "code " << c.code << " frame " << name;
        EXPECT_EQ(dialog.Frame2->title(), QString::fromUtf8(c.frame2Caption)) << "code " << c.code;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title)) << "code " << c.code;
    }
}

TEST_F(InputDialogTest, ChooserAnswersTheKeyOfTheChosenItem)
{
    appState().windowCode = InputChooseFromList;
    frmInput dialog;
    fillChooser(dialog);
    dialog.prepareChooser(QStringLiteral("Выбор плана-меню"), QString());
    EXPECT_EQ(dialog.bPrint->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.Frame1->isHidden());
    EXPECT_FALSE(dialog.Frame2->isHidden());
    // exec() blocks until the dialog closes, so the clicks are queued first; the zero timer fires
    // once the dialog's own event loop is running.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.Cm1->setCurrentIndex(1);
        QTest::mouseClick(dialog.bPrint, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(appState().selectedId, 23);
    EXPECT_EQ(appState().dialogResult, -1);
}

// Typing text that is in no item withdraws the earlier selection of the first item: selectedId
// stays -1, yet dialogResult is -1 as for any accepted dialog. A caller must therefore look at
// selectedId as well.
TEST_F(InputDialogTest, TypedTextIsNoChoice)
{
    appState().windowCode = InputChooseFromList;
    frmInput dialog;
    fillChooser(dialog);
    dialog.Cm1->setEditText(QStringLiteral("Осень"));
    dialog.bPrint_Click();
    EXPECT_EQ(appState().selectedId, -1);
    EXPECT_EQ(appState().dialogResult, -1);
}

TEST_F(InputDialogTest, EaterTypeCopyAnswersOnlyUnderTheSwitchedCode)
{
    // The code is read again when the button is pressed. Built for eater types but pressed under
    // InputChooseFromList, the dialog answers the first item's key 17; pressed under its own code
    // it leaves -1. selectedId is reset in each pass because the first one leaves 17 behind.
    for (const int pressedUnder : {InputChooseFromList, InputChooseEaterType}) {
        appState().selectedId = -1;
        appState().windowCode = InputChooseEaterType;
        frmInput dialog;
        EXPECT_EQ(dialog.Frame2->title(), QStringLiteral("Выберите тип довольствующегося:"));
        fillChooser(dialog);
        appState().windowCode = pressedUnder;
        dialog.bPrint_Click();
        EXPECT_EQ(appState().selectedId, pressedUnder == InputChooseFromList ? 17 : -1);
    }
}

TEST_F(InputDialogTest, CancelChangesNothing)
{
    appState().windowCode = InputChooseFromList;
    frmInput dialog;
    fillChooser(dialog);
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(appState().selectedId, -1);
    EXPECT_EQ(appState().dialogResult, 0);
}

// The dates are entered the wrong way round, and the dialog must swap them. The chosen date is
// then the earlier one, and a ticked Check3 is stored as -1, not 1.
TEST_F(InputDialogTest, PeriodComesBackOrderedWithPrices)
{
    appState().windowCode = InputPeriodWithPrices;
    frmInput dialog;
    dialog.DT1->setDate(QDate(2024, 3, 20));
    dialog.DT2->setDate(QDate(2024, 3, 1));
    dialog.Check3->setChecked(true);
    dialog.bPrint_Click();
    EXPECT_EQ(appState().periodStart, QDate(2024, 3, 1));
    EXPECT_EQ(appState().periodEnd, QDate(2024, 3, 20));
    EXPECT_EQ(appState().inputChosenDate, QDate(2024, 3, 1));
    EXPECT_EQ(appState().inputWithPrices, -1);
}

TEST_F(InputDialogTest, WorkingDaysEndFollowsTheStartAndSurvivesCancel)
{
    for (const int week : {0, 1, 2}) {
        // The week is stored before the dialog is built, and DT2 must follow as soon as DT1
        // changes. The period is written to AppState even when the dialog is cancelled.
        setWeek(week);
        appState().windowCode = InputWorkingDaysPeriod;
        frmInput dialog;
        dialog.DT1->setDate(QDate(2024, 1, 6));
        const QDate expected = week == 0 ? QDate(2024, 1, 19) : week == 1 ? QDate(2024, 1, 17) : QDate(2024, 1, 15);
        EXPECT_EQ(dialog.DT2->date(), expected) << "week " << week;
        dialog.bCancel_Click();
        EXPECT_EQ(appState().periodStart, QDate(2024, 1, 6));
        EXPECT_EQ(appState().periodEnd, expected);
    }
}

// One picker fills two answers: the same day becomes the period's start and the chosen date.
TEST_F(InputDialogTest, DayOfMenuRequirement)
{
    appState().windowCode = InputMenuRequirementDay;
    frmInput dialog;
    dialog.DTPicker2->setDate(QDate(2025, 9, 1));
    dialog.bPrint_Click();
    EXPECT_EQ(appState().periodStart, QDate(2025, 9, 1));
    EXPECT_EQ(appState().inputChosenDate, QDate(2025, 9, 1));
}

TEST_F(InputDialogTest, YearAsLoadedOrAsStepped)
{
    appState().windowCode = InputChooseYear;
    {
        frmInput dialog;
        dialog.bPrint_Click();
        EXPECT_EQ(appState().inputYearText, QString::number(QDate::currentDate().year()));
    }
    frmInput dialog;
    // Stepping the year writes it with a leading space, while an untouched dialog answers the bare
    // current year, so readers of inputYearText must accept both. Values above 2050 are held at
    // 2050.
    dialog.UpDown1->setValue(2030);
    EXPECT_EQ(dialog.Txt1->text(), QStringLiteral(" 2030"));
    dialog.UpDown1->setValue(2100);
    EXPECT_EQ(dialog.UpDown1->value(), 2050);
    dialog.bPrint_Click();
    EXPECT_EQ(appState().inputYearText, QStringLiteral(" 2050"));
}

TEST_F(InputDialogTest, RecipeCopyTargetRefillsDishesOfTheCategory)
{
    db::Database& database = *appState().currentDatabase;
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Супы')"));
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Напитки')"));
    // The dishes refer to their categories as 1 and 2, which needs type_meal to be empty before
    // the two inserts and to number its rows from 1.
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal) VALUES ('Борщ', 1)"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal) VALUES ('Компот', 2)"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal) VALUES ('Кисель', 2)"));

    appState().windowCode = InputCopyOptions;
    frmInput dialog;
    // While this flag is set, a change in Combo1 does not load dishes. Without it, selecting the
    // first category during filling would already fill Combo2.
    appState().fillingInputCombos = true;
    dialog.Combo1->addListItem(QStringLiteral("Супы"));
    dialog.Combo1->setListItemData(0, 1);
    dialog.Combo1->addListItem(QStringLiteral("Напитки"));
    dialog.Combo1->setListItemData(1, 2);
    dialog.Combo1->setCurrentIndex(0);
    appState().fillingInputCombos = false;
    EXPECT_EQ(dialog.Combo2->count(), 0);

    dialog.Combo1->setCurrentIndex(1);
    ASSERT_EQ(dialog.Combo2->count(), 2);
    EXPECT_EQ(dialog.Combo2->currentIndex(), 0);
    dialog.Combo2->setCurrentIndex(1);
    // The key is read from the combo instead of being written as a number, so the test does not
    // depend on the order in which the two drinks are listed.
    const long long chosen = dialog.Combo2->itemKey(1);
    dialog.bPrint_Click();
    EXPECT_EQ(appState().inputCategoryId, 2);
    EXPECT_EQ(appState().inputCardId, chosen);
}
