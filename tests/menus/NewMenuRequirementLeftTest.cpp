// A menu-requirement computed for its window and left without saving leaves nothing in the file, on a
// database made as the first start makes it.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "menus/MenuReqWindow.h"
#include "platform/db/Database.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QPushButton>
#include <gtest/gtest.h>

// Closing with changes asks as every window does: "Отмена" goes back to the window with nothing
// written, "Нет" closes it without saving, "Да" saves the copy as a draft and offers its approval.
TEST(NewMenuRequirement, ClosingWithChangesGoesBackOnCancelLeavesOnNoAndSavesOnYes)
{
    ShippedDatabase file;
    const long long dayMenu = file.sampleDayMenu();
    ASSERT_GT(dayMenu, 0);
    const QString question = QStringLiteral("Были внесены изменения. Сохранить и закрыть?");
    // A new copy, as "Создать меню-требование" opens it.
    auto open = [&] {
        AppState& app = appState();
        app.currentDayMenuId = dayMenu;
        app.currentRecordId = 0;
        currentMenuReqId() = MenuRequirementWork(file.database()).compute(dayMenu);
        auto* window = new MenuReqWindow;
        window->show();
        window->refreshOnActivation();
        return window;
    };
    const QString before = file.dump();
    const long long saved = file.count(QStringLiteral("select * from menutr"));
    {
        MenuReqWindow* window = open();
        {
            ScriptedMessages msgs;
            msgs.expect(question, MsgAnswer::Cancel);
            EXPECT_FALSE(window->close());
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(msgs.allUsed());
        }
        EXPECT_EQ(file.count(QStringLiteral("select * from menutr")), saved);
        // Still the same question after going back: the changes are kept.
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::No);
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(msgs.allUsed());
        delete window;
    }
    EXPECT_EQ(file.dump(), before);
    {
        // The day has its menu-requirement: the copy is not stored as a second one, and the window stays
        // open with it.
        MenuReqWindow* window = open();
        {
            ScriptedMessages msgs;
            msgs.expect(question, MsgAnswer::Yes);
            msgs.expect(QStringLiteral("по этому меню на день уже есть меню-требование"));
            EXPECT_FALSE(window->close());
            EXPECT_TRUE(window->isVisible());
            EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_EQ(file.count(QStringLiteral("select * from menutr")), saved);
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::No);
        EXPECT_TRUE(window->close());
        delete window;
    }
    EXPECT_EQ(file.dump(), before);
    // A day without one: "Да" saves the new copy.
    file.database().execute(QStringLiteral("delete from menutm where id_day_menu=?"), {dayMenu});
    {
        MenuReqWindow* window = open();
        ScriptedMessages msgs;
        msgs.expect(question, MsgAnswer::Yes);
        msgs.expect(QStringLiteral("не утверждено"), MsgAnswer::No);
        EXPECT_TRUE(window->close());
        EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('|')).toStdString();
        delete window;
    }
    EXPECT_EQ(file.count(QStringLiteral("select * from menutr")), saved + 1);
    EXPECT_EQ(file.count(QStringLiteral("select * from menutr where status=0 and idm in (select idm from menutm where id_day_menu=%1)")
                             .arg(dayMenu)),
              1);
}
