/*
 * Checks the parameter dialog that serves many reports, with the window code deciding which inputs
 * it shows and which answers it gives. A test sets the code in the shared state, constructs the
 * dialog, fills its controls and calls confirm or cancel, or clicks inside exec. Answers come back
 * through the shared state: dialogResult becomes -1 on acceptance, and the chosen keys, dates and
 * texts go to fields of their own. Refused input shows a message and leaves dialogResult as it
 * was. Some answers are also expected to reappear in the next dialog.
 */
#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "dialogs/InputCodes.h"
#include "dialogs/ReportParameterDialog.h"
#include "support/ScriptedMessages.h"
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
    // The database is first created and then opened again through the same function, and only
    // after both succeed does it become the shared current database the dialog works on.
    void SetUp() override
    {
        const QString path = m_dir.file(QStringLiteral("work.db"));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
        appState().currentDatabase = db::Database::open(path, true);
        AppState& state = appState();
        // These starting values differ from real answers: -1 is no key and 0 is no acceptance, so
        // a test can tell when the dialog wrote nothing.
        state.selectedId = -1;
        state.dialogResult = 0;
        state.inputCardId = -1;
        state.fillingInputCombos = false;
    }
    void TearDown() override
    {
        // Releases the database while m_dir still exists, since members are destroyed after
        // TearDown.
        appState().currentDatabase.reset();
        appState().windowCode = 0;
    }
    void setWeek(int week)
    {
        // The column name starts with a digit and therefore needs the brackets.
        appState().currentDatabase->execute(QStringLiteral("UPDATE INF SET [5week]=%1").arg(week));
    }

    TempDir m_dir;
};

// The keys 17 and 23 are far from the row positions 0 and 1, so a test notices when a position is
// returned in place of a key. The first row, key 17, is left selected.
void fillChooser(ReportParameterDialog& dialog)
{
    dialog.listCombo->addListItem(QStringLiteral("Лето"));
    dialog.listCombo->setListItemData(0, 17);
    dialog.listCombo->addListItem(QStringLiteral("Зима"));
    dialog.listCombo->setListItemData(1, 23);
    dialog.listCombo->setCurrentIndex(0);
}

}  // namespace

// The period ends on the tenth working day, counting the start if it is one. From Monday 1 January
// 2024 a five-day week gives 1-5 and 8-12, ending on the 12th; six days skip just the 7th and end
// on the 11th; seven end on the 10th. From Saturday the 6th, a five-day week begins counting on
// Monday the 8th and ends on the 19th.
TEST(WorkingDaysPeriod, TenthWorkingDayByWeek)
{
    struct Case {
        QDate start;
        int week;
        QDate end;
    };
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
        // An empty name means that none of the seven frames may be shown for that code.
        const char* shownFrame;
        const char* frame2Caption;
        const char* title;
    };
    // The last row uses a code outside the named ones: it falls back to the period frame and the
    // default title.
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
    for (const Case& c : cases) {
        appState().windowCode = c.code;
        ReportParameterDialog dialog;
        const std::pair<const char*, QGroupBox*> frames[] = {
            {"Frame1", dialog.periodFrame}, {"Frame2", dialog.listFrame}, {"Frame3", dialog.dayFrame},
            {"Frm3", dialog.yearFrame},     {"Frame4", dialog.stockReportFrame}, {"Frame5", dialog.recipeCopyFrame},
            {"Frame6", dialog.costingCardFrame}};
        // The dialog is never shown here, so isVisible would be false for every frame; isHidden
        // tells which ones were hidden explicitly.
        for (const auto& [name, box] : frames)
            EXPECT_EQ(!box->isHidden(), QString::fromUtf8(name) == QString::fromUtf8(c.shownFrame))
                << "code " << c.code << " frame " << name;
        // The caption is compared for codes that hide the list frame as well, which pins down its
        // default text.
        EXPECT_EQ(dialog.listFrame->title(), QString::fromUtf8(c.frame2Caption)) << "code " << c.code;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8(c.title)) << "code " << c.code;
    }
}

TEST_F(InputDialogTest, ChooserAnswersTheKeyOfTheChosenItem)
{
    appState().windowCode = InputChooseFromList;
    ReportParameterDialog dialog;
    fillChooser(dialog);
    dialog.prepareChooser(QStringLiteral("Выбор плана-меню"), QString());
    EXPECT_EQ(dialog.printButton->text(), QStringLiteral("OK"));
    EXPECT_TRUE(dialog.periodFrame->isHidden());
    EXPECT_FALSE(dialog.listFrame->isHidden());
    // exec blocks until the dialog closes, so the choice and the click are queued beforehand and
    // run once its event loop starts.
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.listCombo->setCurrentIndex(1);
        QTest::mouseClick(dialog.printButton, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The answer is the key stored with the second row, not its index 1.
    EXPECT_EQ(appState().selectedId, 23);
    EXPECT_EQ(appState().dialogResult, -1);
}

// Text that matches no row still closes the dialog as accepted, but without a key. A caller
// therefore has to look at selectedId and not at dialogResult alone.
TEST_F(InputDialogTest, TypedTextIsNoChoice)
{
    appState().windowCode = InputChooseFromList;
    ReportParameterDialog dialog;
    fillChooser(dialog);
    // In a Qt combo box this leaves the current index alone, so taking the key by index would
    // wrongly answer 17.
    dialog.listCombo->setEditText(QStringLiteral("Осень"));
    dialog.confirm();
    EXPECT_EQ(appState().selectedId, -1);
    EXPECT_EQ(appState().dialogResult, -1);
}

// confirm goes by the window code at the moment it is called, not by the one the dialog was built
// with. Built for eater types, it returns key 17 only if the code has been switched to the plain
// list choice by then.
TEST_F(InputDialogTest, EaterTypeCopyAnswersOnlyUnderTheSwitchedCode)
{
    for (const int pressedUnder : {InputChooseFromList, InputChooseEaterType}) {
        // The second pass needs a fresh -1, otherwise the 17 of the first would still be there.
        appState().selectedId = -1;
        appState().windowCode = InputChooseEaterType;
        ReportParameterDialog dialog;
        EXPECT_EQ(dialog.listFrame->title(), QStringLiteral("Выберите тип довольствующегося:"));
        fillChooser(dialog);
        appState().windowCode = pressedUnder;
        dialog.confirm();
        EXPECT_EQ(appState().selectedId, pressedUnder == InputChooseFromList ? 17 : -1);
    }
}

TEST_F(InputDialogTest, CancelChangesNothing)
{
    appState().windowCode = InputChooseFromList;
    ReportParameterDialog dialog;
    fillChooser(dialog);
    QTimer::singleShot(0, &dialog, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(appState().selectedId, -1);
    EXPECT_EQ(appState().dialogResult, 0);
}

// Dates entered backwards are swapped: 20 March to 1 March returns as 1 to 20 March. The chosen
// date takes the earlier one, and a ticked box is answered as -1.
TEST_F(InputDialogTest, PeriodComesBackOrderedWithPrices)
{
    appState().windowCode = InputPeriodWithPrices;
    ReportParameterDialog dialog;
    dialog.periodFromDate->setDate(QDate(2024, 3, 20));
    dialog.periodToDate->setDate(QDate(2024, 3, 1));
    dialog.withPricesCheck->setChecked(true);
    dialog.confirm();
    EXPECT_EQ(appState().periodStart, QDate(2024, 3, 1));
    EXPECT_EQ(appState().periodEnd, QDate(2024, 3, 20));
    EXPECT_EQ(appState().inputChosenDate, QDate(2024, 3, 1));
    EXPECT_EQ(appState().inputWithPrices, -1);
}

TEST_F(InputDialogTest, WorkingDaysEndFollowsTheStartAndSurvivesCancel)
{
    for (const int week : {0, 1, 2}) {
        // The week length is stored before the dialog is built, so the dialog sees it from the
        // start.
        setWeek(week);
        appState().windowCode = InputWorkingDaysPeriod;
        ReportParameterDialog dialog;
        // Changing the start alone must recompute the end; the test never sets the end itself.
        dialog.periodFromDate->setDate(QDate(2024, 1, 6));
        const QDate expected = week == 0 ? QDate(2024, 1, 19) : week == 1 ? QDate(2024, 1, 17) : QDate(2024, 1, 15);
        EXPECT_EQ(dialog.periodToDate->date(), expected) << "week " << week;
        // Unlike the chooser's key, the period stays in the shared state after a cancel.
        dialog.cancel();
        EXPECT_EQ(appState().periodStart, QDate(2024, 1, 6));
        EXPECT_EQ(appState().periodEnd, expected);
    }
}

// A single day is answered twice, as the period start and as the chosen date.
TEST_F(InputDialogTest, DayOfMenuRequirement)
{
    appState().windowCode = InputMenuRequirementDay;
    ReportParameterDialog dialog;
    dialog.dayDate->setDate(QDate(2025, 9, 1));
    dialog.confirm();
    EXPECT_EQ(appState().periodStart, QDate(2025, 9, 1));
    EXPECT_EQ(appState().inputChosenDate, QDate(2025, 9, 1));
}

// The year is returned as text in two shapes: untouched it is just the digits, while after a step
// of the scroll bar it has a leading blank. Code that reads inputYearText has to accept both.
TEST_F(InputDialogTest, YearAsLoadedOrAsStepped)
{
    appState().windowCode = InputChooseYear;
    {
        ReportParameterDialog dialog;
        dialog.confirm();
        EXPECT_EQ(appState().inputYearText, QString::number(QDate::currentDate().year()));
    }
    ReportParameterDialog dialog;
    dialog.yearScroll->setValue(2030);
    EXPECT_EQ(dialog.yearEdit->text(), QStringLiteral(" 2030"));
    // A value above the range is held at its upper end, 2050.
    dialog.yearScroll->setValue(2100);
    EXPECT_EQ(dialog.yearScroll->value(), 2050);
    dialog.confirm();
    EXPECT_EQ(appState().inputYearText, QStringLiteral(" 2050"));
}

TEST_F(InputDialogTest, RecipeCopyTargetRefillsDishesOfTheCategory)
{
    db::Database& database = *appState().currentDatabase;
    // The dishes below refer to these categories by the keys 1 and 2, so the insertion order
    // matters.
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Супы')"));
    database.execute(QStringLiteral("INSERT INTO type_meal (tname) VALUES ('Напитки')"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal) VALUES ('Борщ', 1)"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal) VALUES ('Компот', 2)"));
    database.execute(QStringLiteral("INSERT INTO card_recipes (cname, id_type_meal) VALUES ('Кисель', 2)"));

    appState().windowCode = InputCopyOptions;
    ReportParameterDialog dialog;
    // The flag holds back the refill of the dishes while the categories are being loaded. Without
    // it, selecting the first category would already list its dish and the count checked below
    // would not be 0.
    appState().fillingInputCombos = true;
    dialog.categoryCombo->addListItem(QStringLiteral("Супы"));
    dialog.categoryCombo->setListItemData(0, 1);
    dialog.categoryCombo->addListItem(QStringLiteral("Напитки"));
    dialog.categoryCombo->setListItemData(1, 2);
    dialog.categoryCombo->setCurrentIndex(0);
    appState().fillingInputCombos = false;
    EXPECT_EQ(dialog.dishCombo->count(), 0);

    // With the flag cleared, a change of category loads its dishes and selects the first: category
    // 2 has two of the three inserted.
    dialog.categoryCombo->setCurrentIndex(1);
    ASSERT_EQ(dialog.dishCombo->count(), 2);
    EXPECT_EQ(dialog.dishCombo->currentIndex(), 0);
    dialog.dishCombo->setCurrentIndex(1);
    // The key is taken from the row itself, so the test does not depend on the order in which the
    // two dishes are listed.
    const long long chosen = dialog.dishCombo->itemKey(1);
    dialog.confirm();
    EXPECT_EQ(appState().inputCategoryId, 2);
    EXPECT_EQ(appState().inputCardId, chosen);
}

TEST_F(InputDialogTest, CostingCardRemembersItsAnswersAndOpensTheStoreListForTheLastReceipt)
{
    db::Database& db = *appState().currentDatabase;
    // Leaves exactly one store, so the combo must hold two rows: the store and the closing "Все".
    db.execute(QStringLiteral("DELETE FROM STORAGES"));
    db.execute(QStringLiteral("INSERT INTO STORAGES (name) VALUES (\"Основной\")"));
    db.execute(QStringLiteral("UPDATE INF SET VestSkl=-1"));
    appState().windowCode = InputCostingCard;
    {
        ReportParameterDialog dialog;
        EXPECT_FALSE(dialog.costingCardFrame->isHidden());
        EXPECT_TRUE(dialog.periodFrame->isHidden());
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Калькуляционная карточка"));
        EXPECT_EQ(dialog.costingDate->date(), QDate::currentDate());
        ASSERT_EQ(dialog.costingStoreCombo->count(), 2);
        EXPECT_EQ(dialog.costingStoreCombo->itemText(1), QStringLiteral("Все"));
        EXPECT_EQ(dialog.costingStoreCombo->currentIndex(), 0);
        EXPECT_EQ(dialog.priceBasisCombo->currentText(), QStringLiteral("По последней поставке"));
        EXPECT_TRUE(dialog.costingStoreCombo->isEnabled());
        dialog.priceBasisCombo->setCurrentIndex(1);   // planned prices: no store to choose
        EXPECT_FALSE(dialog.costingStoreCombo->isEnabled());
        // The store combo is disabled by now, yet its value is still set and has to do no harm
        // when the dialog is confirmed.
        dialog.costingStoreCombo->setCurrentIndex(1);
        dialog.costingDate->setDate(QDate(2026, 2, 3));
        dialog.confirm();
        EXPECT_EQ(appState().dialogResult, -1);
    }
    // Cleared so that the 0 checked at the end can only mean that the second dialog was refused.
    appState().dialogResult = 0;
    db.execute(QStringLiteral("DELETE FROM STORAGES"));   // the remembered store is gone
    ReportParameterDialog again;
    EXPECT_EQ(again.costingDate->date(), QDate(2026, 2, 3));
    EXPECT_EQ(again.priceBasisCombo->currentIndex(), 1);
    EXPECT_EQ(again.costingStoreCombo->currentIndex(), 0);   // "Все", key 0
    // Back to the last receipt, which needs a store; with no row selected, confirm must ask for
    // one and not accept.
    again.priceBasisCombo->setCurrentIndex(0);
    again.costingStoreCombo->setCurrentIndex(-1);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выберите склад, по которому выполнять расчет стоимости."));
        again.confirm();
    }
    EXPECT_EQ(appState().dialogResult, 0);
}

TEST_F(InputDialogTest, StoreStatementNeedsSumsOrQuantitiesAndKeepsThemForTheNextOpening)
{
    AppState& state = appState();
    state.windowCode = InputStockReportOptions;
    // The first opening starts with the sums box unticked; the count is raised before the second
    // one, which is expected to show the earlier answers.
    state.turnoverReportCount = 1;
    {
        ReportParameterDialog dialog;
        EXPECT_FALSE(dialog.stockReportFrame->isHidden());
        EXPECT_FALSE(dialog.includeSumsCheck->isChecked());
        dialog.storeCombo->addListItem(QStringLiteral("Основной"));
        dialog.storeCombo->setListItemData(0, 4);
        dialog.storeCombo->setCurrentIndex(0);
        // The dates are reversed on purpose, and the period start must come back as 1 March.
        dialog.stockFromDate->setDate(QDate(2026, 3, 31));
        dialog.stockToDate->setDate(QDate(2026, 3, 1));
        {
            // Neither sums nor quantities are ticked, so there is nothing to build the statement
            // from. The dialog stays usable, and the same object is confirmed again below.
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Выберите по какому принципу формировать ведомость."));
            dialog.confirm();
        }
        EXPECT_EQ(state.dialogResult, 0);
        dialog.includeQuantitiesCheck->setChecked(true);
        dialog.confirm();
        EXPECT_EQ(state.dialogResult, -1);
        // The store is answered both by its key, 4, and by its row in the list, 0.
        EXPECT_EQ(state.selectedId, 4);
        EXPECT_EQ(state.stockReportPeriodStart, QDate(2026, 3, 1));
        EXPECT_EQ(state.stockReportStoreIndex, 0);
        EXPECT_EQ(state.stockReportWithQuantities, -1);
    }
    state.turnoverReportCount = 2;
    ReportParameterDialog next;
    // Checks both boxes, since only quantities were ticked: the choice must return as it was and
    // not as both on.
    EXPECT_FALSE(next.includeSumsCheck->isChecked());
    EXPECT_TRUE(next.includeQuantitiesCheck->isChecked());
}

TEST_F(InputDialogTest, ProductReportListsTheProductsOfTheChosenStore)
{
    db::Database& db = *appState().currentDatabase;
    db.execute(QStringLiteral("INSERT INTO products (pname) VALUES (\"Мука\")"));
    // The product just inserted has the highest id, which gives its key without relying on a fixed
    // number.
    const long long flour = db.openRecordset(QStringLiteral("select max(id) as m from products"))->value(0).toLongLong();
    // A product belongs to a store through its batches: this row ties the flour to store 7, and
    // store 8 gets none.
    db.execute(QStringLiteral("INSERT INTO storage (id_product, IDSS, quantity) VALUES (%1, 7, 1)").arg(flour));
    AppState& state = appState();
    state.windowCode = InputProductReportOptions;
    ReportParameterDialog dialog;
    EXPECT_TRUE(dialog.includeSumsCheck->isHidden());
    EXPECT_FALSE(dialog.productCombo->isHidden());
    {
        // The store is checked before the product: both are still unchosen, and only the store is
        // asked for.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Не был выбран склад. Необходимо обязательно выбрать из списка."));
        dialog.confirm();
    }
    for (const auto& [name, key] : {std::pair{"Пустой", 8}, {"Основной", 7}}) {
        dialog.storeCombo->addListItem(QString::fromUtf8(name));
        dialog.storeCombo->setListItemData(dialog.storeCombo->count() - 1, key);
    }
    dialog.storeCombo->setCurrentIndex(0);
    dialog.fillProductsOfStore();
    // A store without batches leaves the list quite empty, without even the row "Все", so the
    // confirm below has no product to accept.
    EXPECT_EQ(dialog.productCombo->count(), 0);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Не был выбран продукт. Необходимо обязательно выбрать из списка."));
        dialog.confirm();
    }
    dialog.storeCombo->setCurrentIndex(1);
    dialog.fillProductsOfStore();
    // The two rows are "Все" and the flour, so index 1 is the flour.
    ASSERT_EQ(dialog.productCombo->count(), 2);
    EXPECT_EQ(dialog.productCombo->itemText(0), QStringLiteral("Все"));
    dialog.productCombo->setCurrentIndex(1);
    dialog.confirm();
    EXPECT_EQ(state.selectedId, 7);
    EXPECT_EQ(state.inputProductId, flour);
}
