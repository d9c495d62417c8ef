// The plain rules of the menu-requirement window: the product list's filters and colours, the window
// layout, the questions and saves of its commands, and the print menu's dispatch.
#include "support/LogLines.h"
#include "logic/planning/MenuReqCommands.h"
#include "logic/planning/MenuReqLayout.h"
#include "logic/planning/MenuReqPrint.h"
#include "logic/planning/MenuReqProductList.h"

#include "platform/core/Folders.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

MenuReqLine stockLine(long long product, const char* name, QVariant rule, double ost, double kolv)
{
    MenuReqLine l;
    l.productId = product;
    l.productName = QString::fromUtf8(name);
    l.rule = rule;
    l.ost = ost;
    l.kolv = kolv;
    return l;
}

} // namespace

TEST(MenuReqProductListTest, FiltersAndColoursByTheBalanceAgainstTheWholeNeed)
{
    const std::vector<MenuReqLine> lines = {
        stockLine(1, "Крупа", 4, 1.0, 0.6), stockLine(1, "Крупа", 4, 1.0, 0.6),   // short by 0,2
        stockLine(2, "Масло", 3, 0.5, 0.5),                                      // exactly covered
        stockLine(3, "Соль", 1, 100, 20),                                        // enough
        stockLine(4, "Вода\r\nпитьевая", QVariant(), 0, 5),                      // no rule: no difference
        stockLine(5, "Сахар", 0, 0.0004, 0.0005),                                // rule 0: "tochOkrugl" decimals
    };
    const std::vector<MenuReqListRow> all = ProductDifferences(lines, 4);
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[0].name, "Вода питьевая");
    EXPECT_FALSE(all[0].raz.has_value());
    ASSERT_EQ(all[1].name, "Крупа");
    EXPECT_DOUBLE_EQ(*all[1].raz, -0.2);
    ASSERT_EQ(all[3].name, "Сахар");
    EXPECT_DOUBLE_EQ(*all[3].raz, -0.0001);

    struct Case {
        int filter;
        bool storeAccounting;
        QStringList names;
        QList<QColor> colours;
    };
    const QColor none;
    const QColor red = kMenuReqShortColour, magenta = kMenuReqExactColour;
    const Case cases[] = {
        {0, true, {"Вода питьевая", "Крупа", "Масло", "Сахар", "Соль"}, {none, red, magenta, red, none}},
        {0, false, {"Вода питьевая", "Крупа", "Масло", "Сахар", "Соль"}, {none, none, none, none, none}},
        {1, true, {"Крупа", "Сахар"}, {red, red}},
        {1, false, {"Крупа", "Сахар"}, {none, none}},
        {2, true, {"Масло", "Соль"}, {magenta, none}},
        {2, false, {"Масло", "Соль"}, {magenta, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " " << c.storeAccounting);
        const auto rows = FilterProductList(all, c.filter, c.storeAccounting);
        QStringList names;
        QList<QColor> colours;
        for (const auto& r : rows) {
            names << r.name;
            colours << r.colour;
        }
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(colours, c.colours);
    }
}

TEST(MenuReqLayoutTest, ExtraColumnWidthGrowsWithWideWindows)
{
    const std::pair<int, double> cases[] = {{14999, 0}, {15000, 400}, {15039, 401}, {15390, 410}};
    for (auto [width, extra] : cases)
        EXPECT_EQ(MenuReqExtraColumnWidth(width), extra) << width;
}

TEST(MenuReqLayoutTest, ControlsFollowTheStoreAccountingAndTheShownList)
{
    const MenuReqControlPlaces initial = InitialMenuReqPlaces();
    MenuReqResizeInput in;
    in.innerWidth = 12810;
    in.innerHeight = 5070;
    in.storeAccounting = true;
    in.listVisible = true;
    MenuReqResizeResult r = ResizeMenuReqWindow(initial, in);
    EXPECT_EQ(r.places.list, QRect(0, 1080, 1815, 5070 - 315 - 315 - 500 - 435));
    EXPECT_EQ(r.places.grid, QRect(1915, 360, 12810 - 1915, 5070 - 360 - 2280));
    EXPECT_EQ(r.places.panel, QRect(1915, 360 + 5070 - 360 - 2280, 12810 - 1915, 2280));
    EXPECT_EQ(r.places.panel.bottom() + 1, 5070);
    EXPECT_EQ(r.places.allDishes, QRect(50, 5070 - 435, 1815, 435));
    EXPECT_EQ(r.places.replace.left(), 12810 - 1915 - 1545 - 150);
    EXPECT_EQ(r.places.shortage.width(), 1815);
    EXPECT_EQ(r.places.valueLabelWidth, 12810 - 1915 - 500 - 2535);

    in.storeAccounting = false;
    r = ResizeMenuReqWindow(initial, in);
    EXPECT_EQ(r.places.list, QRect(0, 405, 1815, 5070 - 500 - 435));

    // The all-eaters layout: the grid spans the window and the hidden panel stays.
    in.listVisible = false;
    r = ResizeMenuReqWindow(initial, in);
    EXPECT_EQ(r.places.grid, QRect(10, 480, 12800, 5070 - 480 - 150));
    EXPECT_EQ(r.places.panel, initial.panel);

    // Too low a window leaves the list where it was.
    in.innerHeight = 900;
    in.storeAccounting = true;
    r = ResizeMenuReqWindow(initial, in);
    EXPECT_EQ(r.places.list, initial.list);
}

TEST(MenuReqCommandsTest, EveryCommandAnswerAndStoreAccountingSavesAsPlanned)
{
    using C = MenuReqCommand;
    const auto Y = MsgAnswer::Yes, N = MsgAnswer::No, X = MsgAnswer::Cancel;
    const MenuReqSave draft{0, -1}, draftKeep{0, 0}, approved{-1, -1};
    const std::optional<MenuReqSave> nothing;
    struct Case {
        C command;
        bool store;
        MsgAnswer answer;
        std::optional<MenuReqSave> save;
        bool expense, holds, close;
    };
    const Case cases[] = {
        {C::Save, true, Y, draft, true, true, true},
        {C::Save, true, N, draft, false, false, false},
        {C::Save, false, Y, approved, false, false, false},
        {C::Save, false, N, draft, false, false, false},
        {C::SaveAndClose, true, Y, nothing, true, true, true},
        {C::SaveAndClose, true, N, draft, false, false, true},
        {C::SaveAndClose, false, Y, approved, false, false, true},
        {C::SaveAndClose, false, N, draft, false, false, true},
        // Closing with changes: "Да" saves them, "Нет" leaves them, "Отмена" stays in the window.
        {C::CloseWithChanges, true, Y, draftKeep, false, false, false},
        {C::CloseWithChanges, true, N, nothing, false, false, false},
        {C::CloseWithChanges, true, X, nothing, false, false, false},
        {C::CloseWithChanges, false, Y, draft, false, false, false},
        {C::CloseWithChanges, false, N, nothing, false, false, false},
        {C::CloseWithChanges, false, X, nothing, false, false, false},
        {C::CloseNotApproved, true, Y, nothing, true, false, false},
        {C::CloseNotApproved, true, N, nothing, false, false, false},
        {C::CloseNotApproved, false, Y, approved, false, false, false},
        {C::CloseNotApproved, false, N, nothing, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.command) << " store " << c.store << " answer "
                                        << static_cast<int>(c.answer));
        const MenuReqPlan plan = PlanMenuReqCommand(c.command, c.store, c.answer);
        EXPECT_EQ(plan.save, c.save);
        EXPECT_EQ(plan.expense, c.expense);
        EXPECT_EQ(plan.holdsWorkCopy, c.holds);
        EXPECT_EQ(plan.close, c.close);
    }
    EXPECT_EQ(MenuReqQuestionFor(C::Save, true).text, "Выполнить расход?");
    EXPECT_EQ(MenuReqQuestionFor(C::SaveAndClose, false).text, "Утвердить меню-требование?");
    EXPECT_EQ(MenuReqQuestionFor(C::CloseWithChanges, false).buttons, MsgButtons::YesNoCancel);
    // The question of every window closed with changes.
    EXPECT_EQ(MenuReqQuestionFor(C::CloseWithChanges, true).text, Messages::saveBeforeClosingText());
}

TEST(MenuReqCommandsTest, AnExpenseThatDidNotGoAheadGivesBackTheMarkAndTheFlag)
{
    MenuReqChangeState state;
    bool programFlag = false;
    state.mark();
    state.unmark();
    state.startApproval(programFlag);
    EXPECT_TRUE(programFlag);
    EXPECT_TRUE(state.closingDoesNothing(programFlag));
    state.approvalRefused(programFlag, true, false);
    EXPECT_FALSE(programFlag);
    EXPECT_TRUE(state.marked());
    EXPECT_FALSE(state.closingDoesNothing(programFlag));
    // Another window's pending approval does not silence this one.
    MenuReqChangeState other;
    bool flag = true;
    EXPECT_FALSE(other.closingDoesNothing(flag));
    other.takeLineChange(true);
    EXPECT_EQ(other.caption(QStringLiteral("Меню-требование")), "Меню-требование*");
}

TEST(MenuReqPrintTest, EachItemWritesItsLogLineAndCallsItsEntryWithItsArguments)
{
    ASSERT_EQ(MenuReqPrintItems().size(), 18u);
    QStringList calls;
    menuReqPrintEntries().bPrint = [&](const MenuReqPrintContext& ctx, long paramm, bool notMsg, bool gross) {
        calls << QStringLiteral("bPrint %1 %2 %3 %4").arg(ctx.workId).arg(paramm).arg(notMsg).arg(gross);
    };
    menuReqPrintEntries().printDayMenuForm = [&](const MenuReqPrintContext&, int kind, bool costing, bool third, bool gross) {
        calls << QStringLiteral("day %1 %2 %3 %4 %5").arg(kind).arg(costing).arg(third).arg(gross).arg(menuPrintVariant());
    };
    const std::pair<const char*, const char*> cases[] = {
        {"keyTreb", "day 3 1 0 1 0"},        {"keyDen", "bPrint 7 0 0 0"},        {"keyPrintPovar", "bPrint 7 1 0 0"},
        {"keyMTopit", "day 5 1 0 0 0"},      {"keyDenBrut", "bPrint 7 0 0 1"},    {"keyPrintPovarBrut", "bPrint 7 1 0 1"},
        {"keyMTopitBrut", "day 5 1 0 1 0"},  {"keyRodM1", "day 0 0 0 0 1"},      {"keyRodM", "day 0 1 0 0 0"},
        {"keySepr", ""},                     {"keyVse", ""},
    };
    MenuReqPrintContext ctx;
    ctx.workId = 7;
    for (auto [key, expected] : cases) {
        calls.clear();
        const qsizetype before = LogLines().size();
        RunMenuReqPrintItem(QString::fromLatin1(key), QString::fromLatin1(key) + QStringLiteral(" текст"), QStringLiteral("МТ"), ctx);
        EXPECT_EQ(calls.join(QLatin1Char('|')), QString::fromLatin1(expected)) << key;
        const QStringList after = LogLines();
        ASSERT_EQ(after.size(), before + 1) << key;
        EXPECT_TRUE(after.last().endsWith(QStringLiteral(": Кнопка тулбара ") + QString::fromLatin1(key) + QStringLiteral(" текст (МТ)")))
            << after.last().toStdString();
    }
    menuPrintVariant() = false;
    RunMenuReqPrintItem(QStringLiteral("keyRodM1"), QStringLiteral("Печать меню без калькуляции"), QStringLiteral("МТ"), ctx);
    EXPECT_TRUE(menuPrintVariant());
    int enabled = 0;
    for (const MenuReqPrintItem& item : MenuReqPrintItems())
        enabled += MenuReqPrintItemEnabled(item) ? 1 : 0;
    EXPECT_EQ(enabled, 9);
    menuReqPrintEntries() = {};
    for (const MenuReqPrintItem& item : MenuReqPrintItems())
        EXPECT_FALSE(MenuReqPrintItemEnabled(item)) << item.key.toStdString();
}
