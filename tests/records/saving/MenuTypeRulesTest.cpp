#include "SavingDatabase.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "logic/records/saving/MenuTypeRules.h"

#include <gtest/gtest.h>

namespace {

// Menu type 1 grouped by meals with two days; dishes 10 (category 3) and 11 (category 4).
void fillMenuType(SavingDatabase& file, int status)
{
    file.execAll({
        QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (1, 'Осень', %1)").arg(status),
        QStringLiteral("INSERT INTO eating (id, ename) VALUES (2, 'Завтрак')"),
        QStringLiteral("INSERT INTO eating (id, ename) VALUES (5, 'Обед')"),
        QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (10, 'Каша', 3)"),
        QStringLiteral("INSERT INTO card_recipes (id, cname, id_type_meal) VALUES (11, 'Суп', 4)"),
        QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (1, 1, 'День 1')"),
        QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (2, 1, 'День 2')"),
        QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_type_meal, id_card_recipes) VALUES (1, 5, 0, 10)"),
        QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_type_meal, id_card_recipes) VALUES (2, 5, 0, 11)"),
    });
}

}  // namespace

TEST(MenuTypeRules, NumberOfDaysRequired)
{
    for (const char* text : {"", "0", "abc"})
        EXPECT_EQ(checkPlanDayCount(QString::fromUtf8(text), 4)->message, QStringLiteral("Введите количество дней план-меню."))
            << text;
    EXPECT_FALSE(checkPlanDayCount(QStringLiteral("10"), 4).has_value());
}

TEST(MenuTypeRules, ConversionBetweenGroupings)
{
    SavingDatabase file;
    fillMenuType(file, 1);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Вы изменили статус типа меню.")).expect(QStringLiteral("все блюда будут внесены в один прием пищи"));
        convertPlanMenu(1, 1);
    }
    EXPECT_EQ(file.rows(QStringLiteral("select id_eating, id_type_meal from plan_menu order by id")),
              (QStringList{QStringLiteral("2|0"), QStringLiteral("2|0")}));
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Вы изменили статус типа меню."));
        convertPlanMenu(1, 2);
    }
    EXPECT_EQ(file.rows(QStringLiteral("select id_eating, id_type_meal from plan_menu order by id")),
              (QStringList{QStringLiteral("0|3"), QStringLiteral("0|4")}));
    // A menu type without plan-menu rows: no message, nothing changed.
    convertPlanMenu(7, 2);
}

TEST(MenuTypeRules, NewMenuTypeGetsItsDays)
{
    SavingDatabase file;
    file.exec(QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (3, 'Зима', 2)"));
    // The only menu type: its days are made without a question.
    EXPECT_FALSE(fillSavedMenuType(3, false, true, 10));
    const QStringList days = file.rows(QStringLiteral("select dname from days where id_type_menu=3 order by id"));
    ASSERT_EQ(days.size(), 10);
    EXPECT_EQ(days.front(), QStringLiteral("День 1"));
    EXPECT_EQ(days.back(), QStringLiteral("День 10"));
    EXPECT_FALSE(appState().typeMenuAddedFromList);
}

TEST(MenuTypeRules, CopyTakesTheSourcePlanMenu)
{
    SavingDatabase file;
    fillMenuType(file, 2);
    file.exec(QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (4, 'Осень (копия)', 2)"));
    appState().copySourceTypeMenuId = 1;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Скопировать содержимое Осень (блюда, приемы пищи,дни) в новое план-меню?"), MsgAnswer::Yes)
        .expect(QStringLiteral("Открыть справочник"), MsgAnswer::No);
    EXPECT_FALSE(fillSavedMenuType(4, true, false, 5));
    EXPECT_EQ(file.rows(QStringLiteral("select d.dname, p.id_card_recipes from days as d, plan_menu as p where "
                                       "p.id_day=d.id and d.id_type_menu=4 order by d.id")),
              (QStringList{QStringLiteral("День 1|10"), QStringLiteral("День 2|11")}));
}

TEST(MenuTypeRules, CopyRegroupedOrWithoutDays)
{
    SavingDatabase file;
    fillMenuType(file, 2);
    file.execAll({QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (4, 'Копия', 1)"),
                  QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (5, 'Пустое', 2)"),
                  QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (6, 'Копия пустого', 2)")});
    appState().copySourceTypeMenuId = 1;
    EXPECT_FALSE(fillSavedMenuType(4, true, false, 5));   // regrouped: nothing at all
    EXPECT_TRUE(file.rows(QStringLiteral("select id from days where id_type_menu=4")).isEmpty());

    appState().copySourceTypeMenuId = 5;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Скопировать содержимое Пустое"), MsgAnswer::Yes)
        .expect(QStringLiteral("У выбранного плана-меню не заполнены плановые дни. Копирование не возможно."));
    fillSavedMenuType(6, true, false, 3);
    EXPECT_EQ(file.rows(QStringLiteral("select dname from days where id_type_menu=6 order by id")),
              (QStringList{QStringLiteral("День 1"), QStringLiteral("День 2"), QStringLiteral("День 3")}));
}

TEST(MenuTypeRules, PlanDayNamesUniquePerMenuType)
{
    SavingDatabase file;
    fillMenuType(file, 2);
    file.exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (3, 1, 'День Д''Артаньяна')"));
    struct Case {
        long long menuType;
        const char* name;
        long long excluded;
        bool refused;
    };
    const Case cases[] = {
        {1, "день 1", 0, true}, {1, "ДЕНЬ 2", 0, true}, {2, "День 1", 0, false},
        {1, "День 1", 1, false}, {1, "день д'артаньяна", 0, true}, {1, "День 3", 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(checkPlanDayName(c.menuType, QStringLiteral("Осень"), QString::fromUtf8(c.name), c.excluded).has_value(),
                  c.refused)
            << c.name;
    EXPECT_EQ(checkPlanDayName(1, QStringLiteral("Осень"), QStringLiteral("день 1"), 0)->message,
              QStringLiteral("Для типа меню \"Осень\" уже добавлен день \"день 1\". Измените выбранные значения."));
}
