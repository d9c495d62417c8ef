#include "MenuDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/planning/PlanMenuDays.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/db/Database.h"
#include "platform/db/JetValue.h"
#include "platform/db/Recordset.h"
#include "dialogs/ReportParameterDialog.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class PlanMenuDaysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString path = m_dir.file(QStringLiteral("work.db"));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
        ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
        appState().currentDatabase = db::Database::open(path, true);
        exec(QStringLiteral("INSERT INTO type_menu (id, tname, status, sezon) VALUES (1, 'Осень', 2, 1)"));
        exec(QStringLiteral("INSERT INTO type_menu (id, tname, status, sezon) VALUES (2, 'Зима', 2, 1)"));
        exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (1, 1, 'День 1')"));
        exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (2, 1, 'День 2')"));
        exec(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 5, 10, 0)"));
        exec(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (2, 6, 11, 0)"));
    }
    void TearDown() override { appState().currentDatabase.reset(); }
    void exec(const QString& sql) { appState().currentDatabase->execute(sql); }
    QStringList rows(const QString& sql) { return QueryRows(sql); }
    const QString targetDays = QStringLiteral(
        "select d.dname, p.id_eating, p.id_card_recipes from days as d, plan_menu as p where p.id_day=d.id and "
        "d.id_type_menu=2 order by d.id");
    TempDir m_dir;
};

}  // namespace

TEST_F(PlanMenuDaysTest, CreatesDaysOnlyForAMenuTypeWithout)
{
    CreatePlanDays(2, 3);
    EXPECT_EQ(rows(QStringLiteral("select dname from days where id_type_menu=2 order by id")),
              (QStringList{QStringLiteral("День 1"), QStringLiteral("День 2"), QStringLiteral("День 3")}));
    CreatePlanDays(1, 5);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from days where id_type_menu=1")), QStringList{QStringLiteral("2")});

    exec(QStringLiteral("INSERT INTO type_menu (id, tname, status) VALUES (3, 'Лето', 2)"));
    ScriptedMessages messages;
    messages.expectInput(QStringLiteral("Введите количество дней плана-меню \"Лето\""), QStringLiteral("abc"))
        .expect(QStringLiteral("Количество дней плана-меню должно быть числом от 1 до 366."))
        .expectInput(QStringLiteral("\"Лето\""), QStringLiteral("2"));
    CreatePlanDays(3, 0);
    EXPECT_TRUE(rows(QStringLiteral("select id from days where id_type_menu=3")).isEmpty());
    CreatePlanDays(3, 0);
    EXPECT_EQ(rows(QStringLiteral("select count(*) from days where id_type_menu=3")), QStringList{QStringLiteral("2")});
}

TEST_F(PlanMenuDaysTest, CopySkipsDaysTheTargetHas)
{
    exec(QStringLiteral("UPDATE type_menu SET status=1 WHERE id=2"));
    exec(QStringLiteral("INSERT INTO days (id, id_type_menu, dname) VALUES (7, 2, 'День 2')"));
    appState().copySourceTypeMenuId = 1;
    appState().savedTypeMenuId = 2;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Открыть справочник"), MsgAnswer::Yes);
    bool openEaterTypes = false;
    EXPECT_TRUE(CopyPlanMenuDays(openEaterTypes));
    EXPECT_TRUE(openEaterTypes);
    EXPECT_EQ(rows(targetDays), QStringList{QStringLiteral("День 1|5|10")});
    EXPECT_EQ(rows(QStringLiteral("select status from type_menu where id=2")), QStringList{QStringLiteral("2")});

    appState().copySourceTypeMenuId = 9;
    messages.expect(QStringLiteral("У выбранного плана-меню не заполнены плановые дни. Копирование не возможно."));
    EXPECT_FALSE(CopyPlanMenuDays(openEaterTypes));
}

TEST_F(PlanMenuDaysTest, FillFromChosenPlanMenu)
{
    appState().savedTypeMenuId = 2;
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Открыть справочник"), MsgAnswer::No);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<ReportParameterDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Выбор плана-меню"));
        ASSERT_EQ(dialog->listCombo->count(), 1);   // only the other plan-menu of the same grouping
        dialog->confirm();
    });
    bool openEaterTypes = true;
    EXPECT_TRUE(AddDaysFromChosenPlanMenu(openEaterTypes));
    EXPECT_FALSE(openEaterTypes);
    EXPECT_EQ(appState().documentTypeMenuId, 1);
    EXPECT_EQ(rows(targetDays), (QStringList{QStringLiteral("День 1|5|10"), QStringLiteral("День 2|6|11")}));

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(AddDaysFromChosenPlanMenu(openEaterTypes));
}
