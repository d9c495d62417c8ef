// The totals of one day on a database made as the first start makes it: the day menu, its approved
// menu-requirement and the expense made from it.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/StoreDocumentPreset.h"

#include "data/common/AppState.h"
#include "logic/planning/MenuReqGrid.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "logic/stock/DocumentTotal.h"
#include "logic/stock/IssuedDayMenuCost.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "store/StoreDocumentWindow.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"
#include "platform/db/PlainNumberText.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DayTotals : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long dayMenu = file.sampleDayMenu();
    long long saved = file.sampleMenuRequirement();
    long long expense = file.sampleExpense();

    double number(const QString& sql, const char* field)
    {
        return file.value(sql, QString::fromLatin1(field)).toDouble();
    }
    // The store document editor on the sample day menu.
    std::unique_ptr<StoreDocumentWindow> openDayMenu()
    {
        file.openSampleDayMenuNext();
        auto window = std::make_unique<StoreDocumentWindow>();
        EXPECT_TRUE(window->loaded());
        window->show();
        QTest::qWait(10);
        return window;
    }
};

}  // namespace

// Viewing the day menu writes nothing: its stored total is the one the editor shows, named by what it is
// reckoned on: an issued day by its expense, a day not issued by its basis and date.
TEST_F(DayTotals, OpeningTheDayMenuRewritesNothingAndItsCaptionNamesTheBasis)
{
    ASSERT_GT(dayMenu, 0);
    const QString sumSql = QStringLiteral("select [sum] from day_menu where id=%1").arg(dayMenu);
    const auto shown = [](const StoreDocumentWindow& editor) {
        return editor.totalLabel()->text().section(QStringLiteral(": "), -1).section(QLatin1Char(' '), 0, -2);
    };
    {
        const QString before = file.dump();
        std::unique_ptr<StoreDocumentWindow> window = openDayMenu();
        const QString issuedBy = QStringLiteral("Итого по выданному со склада расходом № %1 от ")
                                    .arg(file.value(QStringLiteral("select [№docum] as n from expence_docum where id=%1").arg(expense), QStringLiteral("n"))
                                             .toString().trimmed());
        EXPECT_TRUE(window->totalLabel()->text().startsWith(issuedBy)) << window->totalLabel()->text().toStdString();
        EXPECT_EQ(shown(*window), db::moneyText(number(sumSql, "sum")));
        EXPECT_EQ(number(sumSql, "sum"), number(QStringLiteral("select [sum] from expence_docum where id=%1").arg(expense), "sum"));
        window->close();
        EXPECT_EQ(file.dump(), before);
    }
    // Not issued, and prices moved after the day: a receipt of today at other prices does not touch the
    // day's total.
    file.exec(QStringLiteral("update expence_docum set status=0 where id=%1").arg(expense));
    ASSERT_TRUE(WriteDocumentTotal(file.database(), StoreKindDayMenu, dayMenu).has_value());
    file.exec(QStringLiteral("update storage set cost=cost*3"));
    const QString before = file.dump();
    const double stored = number(sumSql, "sum");
    {
        std::unique_ptr<StoreDocumentWindow> window = openDayMenu();
        const StoreDocumentWindow& editor = *window;
        const bool storeAccounting = number(QStringLiteral("select vestskl from inf"), "vestskl") != 0;
        const QString caption = DayMenuCostCaption(DayMenuCostBasisOf(storeAccounting, 0), ShippedDatabase::kSampleDay);
        EXPECT_TRUE(editor.totalLabel()->text().startsWith(QStringLiteral("Итого ") + caption)) << editor.totalLabel()->text().toStdString();
        window->close();
    }
    EXPECT_EQ(file.dump(), before);
    EXPECT_EQ(number(sumSql, "sum"), stored);
}

// The approved menu-requirement shows what its expense issued, says so, and has it stored; the day
// menu's estimate is another figure with its own caption.
TEST_F(DayTotals, TheIssuedMenuRequirementShowsItsExpenseTotal)
{
    ASSERT_GT(expense, 0);
    const double issued = number(QStringLiteral("select [sum] from expence_docum where id=%1").arg(expense), "sum");
    ASSERT_GT(issued, 0);
    EXPECT_NEAR(issued, number(QStringLiteral("select sum(x.quantity*s.cost) as t from expense as x, storage as s where "
                                              "s.id=x.id_storage and x.id_expence_docum=%1").arg(expense), "t"), 0.005);
    EXPECT_EQ(number(QStringLiteral("select stoim from menutr where idm=%1").arg(saved), "stoim"), issued);
    AppState& app = appState();
    app.currentDayMenuId = dayMenu;
    app.currentRecordId = saved;
    currentMenuReqId() = MenuRequirementWork(file.database()).load(dayMenu, saved);
    const QString before = file.dump({QStringLiteral("menutr1"), QStringLiteral("menutr_point1"), QStringLiteral("menutm1")});
    auto* window = new MenuReqWindow;
    window->show();
    window->refreshOnActivation();
    EXPECT_EQ(window->totalCaption()->text(), QStringLiteral("Сумма (расход):"));
    EXPECT_EQ(window->totalText()->text(), db::moneyText(issued));
    ScriptedMessages msgs;
    window->close();
    delete window;
    EXPECT_EQ(file.dump({QStringLiteral("menutr1"), QStringLiteral("menutr_point1"), QStringLiteral("menutm1")}), before);
}

// Choosing another basis is a change of the day menu: its basis and the total the editor then shows are
// written together, and nothing else; held by the editor until its OK, «Нет» to keeping them leaves the
// day as it was.
TEST_F(DayTotals, AnotherBasisIsStoredWithTheTotalItGives)
{
    const QString untouched = file.dump();
    const QString before = file.dump({QStringLiteral("day_menu")});
    std::unique_ptr<StoreDocumentWindow> editor = openDayMenu();
    StoreDocumentWindow& window = *editor;
    ASSERT_GT(window.costMethodCombo()->count(), 1);
    window.costMethodCombo()->setCurrentIndex(1);
    const QString shown = window.totalLabel()->text().section(QStringLiteral(": "), -1);
    const double stored = number(QStringLiteral("select [sum] from day_menu where id=%1").arg(dayMenu), "sum");
    EXPECT_GT(stored, 0);
    EXPECT_EQ(number(QStringLiteral("select filtr from day_menu where id=%1").arg(dayMenu), "filtr"), 1);
    EXPECT_TRUE(shown.startsWith(db::moneyText(stored) + QStringLiteral(" "))) << shown.toStdString() << " " << stored;
    EXPECT_EQ(file.dump({QStringLiteral("day_menu")}), before);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(file.dump(), untouched);
}

// Deleting a row of the editor (a dish for one eater type) changes the day menu: its written total is
// again the one shown. «Нет» to keeping the change leaves the day as it was.
TEST_F(DayTotals, ADeletedLineLeavesTheShownTotalStored)
{
    const QString untouched = file.dump();
    std::unique_ptr<StoreDocumentWindow> editor = openDayMenu();
    const double storedBefore = number(QStringLiteral("select [sum] from day_menu where id=%1").arg(dayMenu), "sum");
    const long long counts = file.count(QStringLiteral("select * from quantity_eating"));
    const QString before = file.dump({QStringLiteral("day_menu"), QStringLiteral("quantity_eating")});
    ASSERT_GT(editor->lines()->rowCount(), 1);
    editor->lines()->setCurrentRow(1);
    editor->lines()->setRowSelected(1, true);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Удалить выделенную строку?"), MsgAnswer::Yes);
        editor->toolbarAction(QStringLiteral("keyDel"))->trigger();
    }
    EXPECT_EQ(file.count(QStringLiteral("select * from quantity_eating")), counts - 1);
    const double stored = number(QStringLiteral("select [sum] from day_menu where id=%1").arg(dayMenu), "sum");
    EXPECT_LT(stored, storedBefore);
    const QString shown = editor->totalLabel()->text().section(QStringLiteral(": "), -1);
    EXPECT_TRUE(shown.startsWith(db::moneyText(stored) + QStringLiteral(" "))) << shown.toStdString() << " " << stored;
    EXPECT_EQ(file.dump({QStringLiteral("day_menu"), QStringLiteral("quantity_eating")}), before);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Сохранить изменения?"), MsgAnswer::No);
    editor->close();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(file.dump(), untouched);
}

// The day's stored total is what the day is priced at as it stands: an issued day by the grams its
// approved menu-requirement recorded, a draft by the planned cost of what its menu-requirement holds (the
// cost its papers print; the recipes change it once the menu-requirement is made again). The recipes
// changed after the issue, the day made a draft by its editor's OK and issued again by its expense's OK:
// after each the stored total is the one the day's figures give, so the journal and the day's window
// show one sum.
TEST_F(DayTotals, TheStoredTotalFollowsTheIssue)
{
    db::Database& database = file.database();
    const QString sumSql = QStringLiteral("select [sum] from day_menu where id=%1").arg(dayMenu);
    // What the day is priced at now, worked out and not kept.
    const auto priced = [&] {
        database.beginTrans();
        const std::optional<double> total = WriteDocumentTotal(database, StoreKindDayMenu, dayMenu);
        database.rollback();
        return total.value_or(-1);
    };
    const double issued = number(sumSql, "sum");
    ASSERT_GT(issued, 0);
    EXPECT_EQ(issued, priced());
    // The dishes' recipes take twice the products since the issue: only a draft day follows them.
    file.exec(QStringLiteral("update recipes set brutto=brutto*2, netto=netto*2 where id_card_recipes in (select o.id_card_recipe from "
                             "output as o, day_menu_point as d where d.id_day_menu=%1 and o.id_card_recipe=d.id_card_recipe)")
                  .arg(dayMenu));
    EXPECT_EQ(priced(), issued);

    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Открыть меню-требование?"), MsgAnswer::No).expect(QStringLiteral("Меню на день станет черновиком"), MsgAnswer::Yes);
        std::unique_ptr<StoreDocumentWindow> editor = openDayMenu();
        ASSERT_TRUE(editor->okCommand());
    }
    ASSERT_EQ(number(QStringLiteral("select status from day_menu where id=%1").arg(dayMenu), "status"), 0);
    const double draft = number(sumSql, "sum");
    EXPECT_EQ(draft, priced());
    // The draft's cost is its dishes' parts of the planned cost of its menu-requirement's lines, not issued.
    const std::optional<DayMenuDishCosts> planned = DayMenuCostOfItsPapers(database, dayMenu, false);
    ASSERT_TRUE(planned);
    EXPECT_FALSE(planned->issued);
    EXPECT_TRUE(planned->basis.endsWith(QStringLiteral("расход не проведен, продукты не выданы"))) << planned->basis.toStdString();
    long long kopecks = 0;
    for (const auto& [dish, cost] : planned->dishes)
        kopecks += std::llround(cost * 100);
    EXPECT_EQ(std::llround(draft * 100), kopecks);

    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
        PresetStoreDocument(StoreKindExpense, expense);
        StoreDocumentWindow editor;
        ASSERT_TRUE(editor.loaded());
        editor.show();
        ASSERT_TRUE(editor.okCommand());
    }
    ASSERT_EQ(number(QStringLiteral("select status from day_menu where id=%1").arg(dayMenu), "status"), -1);
    EXPECT_EQ(number(sumSql, "sum"), issued);
    EXPECT_EQ(number(sumSql, "sum"), priced());
}

// An issued day menu takes nothing in its header: it opens with the keyboard on its lines, the first
// dish current, so the arrows and Enter reach the dishes at once.
TEST_F(DayTotals, TheIssuedDayMenuOpensWithTheKeyboardOnItsLines)
{
    ASSERT_GT(dayMenu, 0);
    ASSERT_EQ(number(QStringLiteral("select status from day_menu where id=%1").arg(dayMenu), "status"), -1);
    std::unique_ptr<StoreDocumentWindow> window = openDayMenu();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ASSERT_GT(window->lines()->rowCount(), 0);
    EXPECT_EQ(window->focusWidget(), window->lines());
    EXPECT_EQ(QApplication::focusWidget(), window->lines());
    EXPECT_EQ(window->lines()->currentRow(), 1);
    ScriptedMessages msgs;
    window->close();
}
