// The menu-requirement window under the offscreen platform, on a real working database.
#include "MenuReqFixture.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "menus/MenuReqWindow.h"
#include "menus/ProductReplacementDialog.h"
#include "support/WhenModal.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "logic/stock/DayCost.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "platform/db/JetValue.h"
#include "platform/db/PlainNumberText.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QCheckBox>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class MenuReqWindowTest : public ::testing::Test {
protected:
    MenuReqFixture f;
    std::vector<long long> shownExpenses;
    StoreDocumentHooks savedHooks = storeDocumentHooks();

    void SetUp() override
    {
        // The expense's editor left by its OK, which keeps the expense as the user decided there.
        storeDocumentHooks().showDocument = [this](int code, long long id) {
            EXPECT_EQ(code, KindExpense);
            shownExpenses.push_back(id);
            appState().dialogResult = true;
        };
        menuReqDialogHooks() = {};
    }
    void TearDown() override
    {
        storeDocumentHooks() = savedHooks;
        menuReqDialogHooks() = {};
        settle();
    }

    QPointer<MenuReqWindow> open()
    {
        auto* window = new MenuReqWindow;
        window->show();
        window->refreshOnActivation();
        return window;
    }
    // Closes a window, answering the questions its closing asks.
    void closeWindow(QPointer<MenuReqWindow>& window)
    {
        window->close();
        settle();
        EXPECT_TRUE(window.isNull());
    }
    long long lines(long long workId)
    {
        return f.w.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(workId));
    }
    int column(MenuReqWindow& w, const QString& dish)
    {
        for (int c = 0; c < w.gridModel().columns; ++c)
            if (w.gridModel().text(2, c) == dish)
                return c;
        return -1;
    }
    int productRow(MenuReqWindow& w, const QString& name)
    {
        for (int r = 3; r < w.gridModel().rows; ++r)
            if (w.gridModel().text(r, 0) == name)
                return r;
        return -1;
    }
};

} // namespace

TEST_F(MenuReqWindowTest, TwoWindowsOnOneDayMenuKeepTheirOwnCopies)
{
    f.w.exec(QStringLiteral("update products set plpris=80 where id=%1").arg(f.groats));
    const long long first = f.computeCopy();
    QPointer<MenuReqWindow> a = open();
    const long long second = f.computeCopy();
    QPointer<MenuReqWindow> b = open();
    EXPECT_EQ(a->workId(), first);
    EXPECT_EQ(b->workId(), second);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Меню-требование № 12 от 10.03.2026 (1)*"));
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Меню-требование № 12 от 10.03.2026 (2)*"));
    // The all-eaters grid: water, groats and salt down; porridge at breakfast and soup at lunch across.
    const MenuReqGrid& g = a->gridModel();
    EXPECT_EQ(g.rows, 11);
    EXPECT_EQ(g.columns, 7);
    const int porridge = column(*a, QStringLiteral("Каша"));
    const int groats = productRow(*a, QStringLiteral("Крупа"));
    EXPECT_EQ(g.text(groats, porridge), "50");        // 20 g for a child and 30 g for staff
    EXPECT_EQ(g.text(groats + 1, porridge), "0,29");  // 10 × 20 g and 3 × 30 g in kilograms
    EXPECT_FALSE(a->replaceButton()->isEnabled());
    // The day menu is priced by the tech cards' planned cost, which prices no product: the window shows
    // the day's planned cost as its papers print it, at the products' planned prices (groats at 80 a
    // kilogram, nothing else priced), each product's need for all eaters rounded once.
    const PlannedDayCost planned = PlannedCostOfLines(f.w.db(), MenuRequirementLines::WorkCopy, first, f.menu, 0);
    EXPECT_GT(planned.total, 0);
    EXPECT_DOUBLE_EQ(planned.total, db::JetValue::roundMoney(planned.quantities.value(f.groats) * 80));
    EXPECT_EQ(a->totalText()->text(), db::moneyText(planned.total));
    EXPECT_EQ(a->totalCaption()->text(), QStringLiteral("Сумма (план):"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(a);
    EXPECT_EQ(lines(first), 0);
    EXPECT_GT(lines(second), 0);
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(b);
    EXPECT_EQ(lines(second), 0);
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr")), 0);
}

TEST_F(MenuReqWindowTest, ActivationRefreshesTheBalancesOfTheChosenStore)
{
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.children, "ost", f.porridge), 3);
    w->chooseStore(w->storeChoice()->findKey(static_cast<int>(f.store2)));
    EXPECT_EQ(appState().currentStoreId, f.store2);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.children, "ost", f.porridge), 1);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.staff, "ost", f.porridge), 1);
    f.batch(f.groats, 500, 1, f.store2, f.gram);   // half a kilogram more, received in grams
    w->refreshOnActivation();
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.groats, f.children, "ost", f.soup), 1.5);
    EXPECT_DOUBLE_EQ(f.lineValue(id, f.salt, f.children, "ost"), 0);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}

TEST_F(MenuReqWindowTest, SavingWithoutStoreAccountingApprovesAndClosingThenAsksNothing)
{
    f.setStoreAccounting(false);
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    EXPECT_FALSE(w->storeChoice()->isVisibleTo(w));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить меню-требование?"), MsgAnswer::Yes);
    w->runToolbarCommand(QStringLiteral("keySav"));
    ASSERT_GT(w->savedId(), 0);
    EXPECT_EQ(f.w.value(QStringLiteral("select status from menutr where idm=%1").arg(w->savedId())).toInt(), -1);
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr_point where idm=%1").arg(w->savedId())), lines(id));
    EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    // An approval without store accounting leaves no recalculation pending.
    EXPECT_FALSE(appState().batchRecalcNeeded);
    closeWindow(w);
    EXPECT_EQ(lines(id), 0);
}

TEST_F(MenuReqWindowTest, SaveAndCloseAnsweredNoSavesADraftAndCloses)
{
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::No);
    w->saveAndClose();
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr where status=0")), 1);
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr_point")), 6);
    EXPECT_EQ(lines(id), 0);
    EXPECT_TRUE(shownExpenses.empty());
}

TEST_F(MenuReqWindowTest, SavingWithTheExpenseIssuesTheStockAndClosesTheWindow)
{
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("В меню-требовании используются продукты"), MsgAnswer::Yes);   // no salt in store
    // What could not be issued, products without any batch included, is listed in one table.
    msgs.expect(QStringLiteral("На складе не хватает продуктов для меню-требования"));
    w->runToolbarCommand(QStringLiteral("keySav"));
    settle();
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(msgs.shown().last().contains(QStringLiteral("Соль\tг\t58,000\t0,000\t58,000")));
    ASSERT_EQ(shownExpenses.size(), 1u);
    EXPECT_EQ(f.w.value(QStringLiteral("select id_ex from menutr")).toLongLong(), shownExpenses[0]);
    EXPECT_GT(f.w.count(QStringLiteral("select * from expense where id_expence_docum=%1").arg(shownExpenses[0])), 0);
    EXPECT_TRUE(appState().expenseFromMenuReq || appState().windowCode == KindExpense);
    // The recalculation is pending until the expense is confirmed; the window kept its copy.
    EXPECT_TRUE(appState().batchRecalcNeeded);
    EXPECT_GT(lines(id), 0);
}

TEST_F(MenuReqWindowTest, AnExpenseThatDidNotGoAheadKeepsTheWindowOpenAndMarked)
{
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выполнить расход?"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("В меню-требовании используются продукты"), MsgAnswer::No);
    w->saveAndClose();
    settle();
    ASSERT_FALSE(w.isNull());
    EXPECT_TRUE(w->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_FALSE(appState().batchRecalcNeeded);
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr")), 0);
    // Closing now asks about the changes again; "Да" saves a draft without touching the day menu, and
    // "Нет" to its approval leaves it so.
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::Yes);
    msgs.expect(QStringLiteral("не утверждено"), MsgAnswer::No);
    closeWindow(w);
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr where status=0")), 1);
    EXPECT_EQ(lines(id), 0);
}

TEST_F(MenuReqWindowTest, ClosingAnUnchangedDraftAsksForTheApproval)
{
    f.setStoreAccounting(false);
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить меню-требование?"), MsgAnswer::No);
    w->runToolbarCommand(QStringLiteral("keySav"));
    msgs.expect(QStringLiteral("Данное меню-требование не утверждено. Утвердить меню-требование?"), MsgAnswer::Yes);
    closeWindow(w);
    EXPECT_EQ(f.w.value(QStringLiteral("select status from menutr")).toInt(), -1);
    EXPECT_EQ(lines(id), 0);
}

TEST_F(MenuReqWindowTest, RecomputingMakesANewCopyInTheSameWindow)
{
    f.setStoreAccounting(false);
    const long long id = f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить меню-требование?"), MsgAnswer::Yes);
    w->runToolbarCommand(QStringLiteral("keySav"));
    ASSERT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    msgs.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::No);
    w->runToolbarCommand(QStringLiteral("keyOtm"));
    EXPECT_EQ(w->workId(), id);
    msgs.expect(QStringLiteral("Создать заново меню-требование по меню на день?"), MsgAnswer::Yes);
    w->runToolbarCommand(QStringLiteral("keyOtm"));
    EXPECT_NE(w->workId(), id);
    EXPECT_EQ(lines(id), 0);
    EXPECT_EQ(lines(w->workId()), 6);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Меню-требование № 12 от 10.03.2026 (1)*"));
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}

TEST_F(MenuReqWindowTest, TheLineDialogGetsTheCellsLineAndMarksTheWindow)
{
    f.setStoreAccounting(false);
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить меню-требование?"), MsgAnswer::No);
    w->runToolbarCommand(QStringLiteral("keySav"));
    struct Call {
        int code;
        long long type, card, meal, product, eaters;
    };
    std::vector<Call> calls;
    menuReqDialogHooks().lineDialog = [&] {
        const AppState& app = appState();
        calls.push_back({app.windowCode, app.lineTypeEatingId, app.lineCardId, app.lineEatingId, app.lineProductId, app.lineEaterCount});
        appState().menuReqModified = true;
    };
    // All eaters: a dish header opens nothing, a quantity cell the product's line of every eater type.
    const int porridge = column(*w, QStringLiteral("Каша"));
    w->selectCell(2, porridge);
    w->openLineDialog();
    EXPECT_TRUE(calls.empty());
    w->selectCell(productRow(*w, QStringLiteral("Соль")), porridge);
    w->openLineDialog();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, KindMenuRequirementProducts);
    EXPECT_EQ(calls[0].type, 0);
    EXPECT_EQ(calls[0].card, f.porridge);
    EXPECT_EQ(calls[0].meal, f.breakfast);
    EXPECT_EQ(calls[0].product, f.salt);
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(")*")));
    // One eater type: the dish header opens the dish line with the panel's eaters.
    w->chooseEaterChoice(w->eaterChoice()->findKey(static_cast<int>(f.staff)));
    w->selectProduct(f.groats);
    const int staffPorridge = column(*w, QStringLiteral("Каша"));
    w->selectCell(2, staffPorridge);
    EXPECT_EQ(w->panel().eaters, "3");
    w->openLineDialog();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].code, KindMenuRequirementDishes);
    EXPECT_EQ(calls[1].type, f.staff);
    EXPECT_EQ(calls[1].eaters, 3);
    w->selectCell(3, staffPorridge);
    EXPECT_EQ(w->gridModel().text(3, staffPorridge), "30");
    EXPECT_TRUE(w->replaceButton()->isEnabled());
    w->openLineDialog();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[2].product, f.groats);
    EXPECT_EQ(calls[2].type, f.staff);
    appState().menuReqModified = false;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}

TEST_F(MenuReqWindowTest, ThePanelTellsWhatTheSelectedCellStandsFor)
{
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    const int porridge = column(*w, QStringLiteral("Каша"));
    const int groats = productRow(*w, QStringLiteral("Крупа"));
    struct Case {
        int row, column;
        MenuReqPanelTexts texts;
    };
    const MenuReqGrid& g = w->gridModel();
    const Case cases[] = {
        // Per eater: grams, the balance with its grams.
        {groats, porridge, {"Крупа", "Завтрак", "Каша", "-", "Все довольствующиеся", "13", "3 кг (3000 г)", "50 г"}},
        // For all eaters: the product's unit, the balance without grams.
        {groats + 1, porridge, {"Крупа", "Завтрак", "Каша", "-", "Все довольствующиеся", "13", "3 кг ", "0,29 кг"}},
        // A dish header: the need 0 and the dish's eaters at its meal; the balance stays.
        {2, porridge, {"-", "Завтрак", "Каша", "-", "Все довольствующиеся", "13", "3 кг ", "0"}},
        // A total row: the list's product and dashes.
        {g.rows - 1, porridge, {"", "-", "-", "-", "-", "-", "-", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        w->selectCell(c.row, c.column);
        EXPECT_EQ(w->panel().product, c.texts.product);
        EXPECT_EQ(w->panel().group, c.texts.group);
        EXPECT_EQ(w->panel().dish, c.texts.dish);
        EXPECT_EQ(w->panel().output, c.texts.output);
        EXPECT_EQ(w->panel().eaterType, c.texts.eaterType);
        EXPECT_EQ(w->panel().eaters, c.texts.eaters);
        EXPECT_EQ(w->panel().balance, c.texts.balance);
        EXPECT_EQ(w->panel().need, c.texts.need);
    }
    // By eater types: the output of the row's eater type in this copy.
    w->chooseEaterChoice(1);
    w->selectProduct(f.groats);
    const int soup = column(*w, QStringLiteral("Суп"));
    w->selectCell(3, soup);
    EXPECT_EQ(w->panel().eaterType, "Дети");
    EXPECT_EQ(w->panel().output, "200");
    EXPECT_EQ(w->panel().eaters, "10");
    EXPECT_EQ(w->panel().need, "10 г");
    // The panel shown beside the list holds all its lines whole, at a larger font as well.
    QFont larger = w->font();
    larger.setPointSize(16);
    w->setFont(larger);
    w->resize(w->size() + QSize(1, 1));
    QApplication::processEvents();
    auto* panel = w->findChild<QGroupBox*>();
    ASSERT_TRUE(panel && panel->isVisible());
    for (QLabel* line : panel->findChildren<QLabel*>()) {
        EXPECT_GE(line->height(), line->sizeHint().height()) << line->text().toStdString();
        EXPECT_LE(line->geometry().bottom(), panel->contentsRect().bottom()) << line->text().toStdString();
    }
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}

// The total is the lines': a text put into its read-only box by any means is not what the save stores,
// and the box shows what was stored.
TEST_F(MenuReqWindowTest, TheQuietSaveStoresTheLinesTotalAndDropsTheMark)
{
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    // Whatever the field holds (it is read, never typed), the menu-requirement is stored with the day's one
    // cost: the planned cost of its lines, which the window shows before and after the save.
    EXPECT_TRUE(w->totalText()->isReadOnly());
    const QString shown = w->totalText()->text();
    w->totalText()->setText(QStringLiteral("12,5"));
    w->SaveWithShownTotal();
    EXPECT_FALSE(w->windowTitle().endsWith(QLatin1Char('*')));
    EXPECT_EQ(w->totalText()->text(), shown);
    const std::optional<MenuRequirementCost> cost = MenuRequirementCostOf(f.w.db(), w->savedId());
    ASSERT_TRUE(cost);
    EXPECT_FALSE(cost->issued);
    EXPECT_DOUBLE_EQ(f.w.value(QStringLiteral("select stoim from menutr where idm=%1").arg(w->savedId())).toDouble(), cost->total);
    EXPECT_EQ(db::moneyText(cost->total), shown);
    EXPECT_EQ(f.w.value(QStringLiteral("select status from menutr")).toInt(), 0);
    const long long first = w->savedId();
    w->SaveWithShownTotal();
    EXPECT_EQ(w->savedId(), first);
    EXPECT_EQ(f.w.count(QStringLiteral("select * from menutr")), 1);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Данное меню-требование не утверждено"), MsgAnswer::No);
    closeWindow(w);
}

TEST_F(MenuReqWindowTest, ReplaceHandsTheSelectedLineToTheDialogAndFollowsTheSubstitute)
{
    f.setStoreAccounting(false);
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить меню-требование?"), MsgAnswer::No);
    w->runToolbarCommand(QStringLiteral("keySav"));
    std::vector<ProductReplacementLine> handed;
    menuReqDialogHooks().replacementDialog = [&](const ProductReplacementLine& line) {
        handed.push_back(line);
        appState().menuReqModified = true;
        menuReqProgramState().pendingProductId = f.rice;
    };
    w->chooseEaterChoice(w->eaterChoice()->findKey(static_cast<int>(f.children)));
    w->selectProduct(f.groats);
    const int soup = column(*w, QStringLiteral("Суп"));
    w->selectCell(3, soup);
    ASSERT_TRUE(w->replaceButton()->isEnabled());
    w->replaceProduct();
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].productId, f.groats);
    EXPECT_EQ(handed[0].cardId, f.soup);
    EXPECT_EQ(handed[0].mealId, f.lunch);
    EXPECT_EQ(handed[0].eaterTypeId, f.children);
    EXPECT_EQ(handed[0].eaterCount, 10);
    EXPECT_EQ(handed[0].menuReqId, w->workId());
    EXPECT_EQ(handed[0].dayMenuDate, MenuReqFixture::kDay);
    EXPECT_EQ(handed[0].expenseDocId, -1);
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(")*")));
    EXPECT_EQ(menuReqProgramState().selectedProductName, QStringLiteral("Рис"));
    appState().menuReqModified = false;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}

TEST_F(MenuReqWindowTest, TheRouterMakesANewWindowForEveryOpening)
{
    RegisterMenuRequirementWindow();
    std::vector<QPointer<MenuReqWindow>> opened;
    for (int i = 0; i < 2; ++i) {
        f.computeCopy();
        appState().windowCode = KindMenuRequirement;
        OpenReferenceWindow(false);
        for (QWidget* w : WindowRouter::loadedWindows()) {
            auto* window = qobject_cast<MenuReqWindow*>(w);
            if (window && std::find(opened.begin(), opened.end(), window) == opened.end())
                opened.push_back(window);
        }
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0]->workId(), opened[1]->workId());
    ScriptedMessages msgs;
    for (auto& w : opened) {
        msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
        closeWindow(w);
    }
    WindowRouter::unregisterFactory(WindowClass::MenuRequirementWindow);
}

// Esc in «Замена продукта» after a change there replaces nothing and leaves the window as it was: the
// product, the cells, «Итого», no «*», and the current cell on a shown column, where Down goes on with
// the product the panel names.
TEST_F(MenuReqWindowTest, EscInTheReplacementLeavesTheWindowAsItWas)
{
    f.setStoreAccounting(false);
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Утвердить меню-требование?"), MsgAnswer::No);
    w->runToolbarCommand(QStringLiteral("keySav"));
    appState().menuReqModified = false;
    w->chooseEaterChoice(1);
    w->selectProduct(f.groats);
    const int soup = column(*w, QStringLiteral("Суп"));
    w->selectCell(3, soup);
    ASSERT_TRUE(w->replaceButton()->isEnabled());
    auto cells = [&] {
        QStringList texts;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            for (int c = 0; c < w->grid()->columnCount(); ++c)
                texts << (w->grid()->item(r, c) ? w->grid()->item(r, c)->text() : QString());
        return texts;
    };
    const QString title = w->windowTitle();
    const QStringList before = cells();
    const QString total = w->totalText()->text();
    const MenuReqPanelTexts panel = w->panel();
    const QString stored = f.w.dump();
    ASSERT_FALSE(title.contains(QLatin1Char('*')));
    bool changed = false;
    whenModal<ProductReplacementDialog>([&changed](ProductReplacementDialog* d) {
        d->partial()->click();
        changed = d->windowTitle().endsWith(QLatin1Char('*'));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w->replaceProduct();
    settle();
    EXPECT_TRUE(changed);
    EXPECT_EQ(w->windowTitle(), title);
    EXPECT_FALSE(w->changeState().marked());
    EXPECT_EQ(cells(), before);
    EXPECT_EQ(w->totalText()->text(), total);
    EXPECT_EQ(w->panel().product, panel.product);
    EXPECT_EQ(w->panel().dish, panel.dish);
    EXPECT_EQ(w->panel().need, panel.need);
    EXPECT_EQ(w->grid()->currentRow(), 3);
    EXPECT_EQ(w->grid()->currentColumn(), soup);
    EXPECT_EQ(f.w.dump(), stored);
    // The activation that follows the dialog finds nothing to take either.
    w->refreshOnActivation();
    EXPECT_EQ(w->windowTitle(), title);
    // Down goes to the next shown line of the same column, and the panel describes the cell it reached.
    w->grid()->setFocus();
    QTest::keyClick(w->grid(), Qt::Key_Down);
    EXPECT_FALSE(w->grid()->isColumnHidden(w->grid()->currentColumn()));
    EXPECT_EQ(w->panel().product, panel.product);
    const int row = w->grid()->currentRow();
    w->selectCell(row, w->grid()->currentColumn());
    const MenuReqPanelTexts reached = w->panel();
    EXPECT_EQ(w->panel().dish, reached.dish);
    msgs.expect(QStringLiteral("Данное меню-требование не утверждено"), MsgAnswer::No);
    closeWindow(w);
}

// The grid keeps its current cell on its shown columns: a column hidden under it moves it to the
// nearest shown one of its row.
TEST_F(MenuReqWindowTest, TheCurrentCellNeverStandsOnAHiddenColumn)
{
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    QTableWidget* grid = w->grid();
    const int porridge = column(*w, QStringLiteral("Каша"));
    const int groats = productRow(*w, QStringLiteral("Крупа"));
    w->selectCell(groats, porridge);
    grid->setColumnHidden(porridge, true);
    QApplication::processEvents();
    EXPECT_FALSE(grid->isColumnHidden(grid->currentColumn()));
    EXPECT_EQ(grid->currentRow(), groats);
    grid->setCurrentCell(groats, porridge);
    EXPECT_NE(grid->currentColumn(), porridge);
    grid->setColumnHidden(porridge, false);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}

// By eater types the grid and the information panel follow the product list's current row at once, however
// the keys move it (the arrows, End, Home, a typed letter) or a click or the program chooses it; the cell the
// keys stand on in the list is the product's name, never the list's narrow first column.
TEST_F(MenuReqWindowTest, ThePanelFollowsTheProductListsCurrentRowAtOnce)
{
    f.computeCopy();
    QPointer<MenuReqWindow> w = open();
    w->chooseEaterChoice(1);
    settle();
    ListViewControl* list = w->productList();
    ASSERT_TRUE(list->isVisible());
    ASSERT_GE(list->rowCount(), 2);
    list->setFocus();
    w->selectProduct(list->rowKey(1).mid(1).toLongLong());
    const auto followed = [&](const char* after) {
        SCOPED_TRACE(after);
        const int row = list->currentRow();
        ASSERT_GT(row, 0);
        EXPECT_EQ(list->selectedRows(), QList<int>{row});
        EXPECT_EQ(w->panel().product, list->text(row, 2));
        EXPECT_FALSE(list->isColumnHidden(list->currentIndex().column()));
        EXPECT_EQ(list->currentIndex().column(), 1) << "the keys stand on the list's narrow first column";
    };
    followed("the program's choice");
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 2);
    followed("Down");
    QTest::keyClick(list, Qt::Key_End);
    EXPECT_EQ(list->currentRow(), list->rowCount());
    followed("End");
    QTest::keyClick(list, Qt::Key_Home);
    EXPECT_EQ(list->currentRow(), 1);
    followed("Home");
    QTest::keyClick(list, Qt::Key_PageDown);
    followed("Page Down");
    QTest::keyClick(list, Qt::Key_Up);
    followed("Up");
    list->keyboardSearch(list->text(2, 2).left(3));
    EXPECT_EQ(list->currentRow(), 2);
    followed("a typed name");
    const QRect first = list->visualItemRect(list->topLevelItem(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(list->currentRow(), 1);
    followed("a click");
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    closeWindow(w);
}
