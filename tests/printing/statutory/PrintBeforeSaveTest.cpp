// The menu-requirement window's print of a copy the user has not saved, on a database made as the
// first start makes it, with the shipped templates.
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"

#include "data/common/AppState.h"
#include "logic/planning/MenuReqPrint.h"
#include "menus/MenuReqWindow.h"
#include "platform/sheet/Workbook.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "printing/statutory/StatutoryPrint.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/MenuRequirementWork.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>

namespace {

bool sheetShows(const Worksheet& sheet, const QString& text)
{
    for (int row = 1; row <= 150; ++row)
        for (int col = 1; col <= 80; ++col)
            if (sheet.text(row, col).contains(text))
                return true;
    return false;
}

class PrintBeforeSave : public ::testing::Test {
protected:
    ShippedDatabase file;
    long long dayMenu = file.sampleDayMenu();
    QStringList opened;

    void SetUp() override
    {
        printedFileOpener() = [this](const QString& path) { opened << path; };
        menuReqPrintEntries() = {};
        menureqprint::RegisterMenuReqPrintForms();
        statutory::RegisterStatutoryForms();
    }
    void TearDown() override
    {
        printedFileOpener() = nullptr;
        menuReqPrintEntries() = {};
    }
    // A new copy of the sample day menu in the window, as "Создать меню-требование" opens it.
    std::unique_ptr<MenuReqWindow> openNewCopy()
    {
        AppState& app = appState();
        app.currentDayMenuId = dayMenu;
        app.currentRecordId = 0;
        currentMenuReqId() = MenuRequirementWork(file.database()).compute(dayMenu);
        auto window = std::make_unique<MenuReqWindow>();
        window->show();
        window->refreshOnActivation();
        return window;
    }
};

}  // namespace

// Declined, nothing is printed or written; agreed, the copy is saved as a draft and the form shows its
// dishes and products. Both the general form and form No. 299.
TEST_F(PrintBeforeSave, AnUnsavedCopyIsSavedFirstOrNotPrinted)
{
    const QString question = QStringLiteral("Печатается сохраненное меню-требование. Сохранить меню-требование (без утверждения)");
    const QString dish = file.value(QStringLiteral("select c.cname from card_recipes as c, day_menu_point as d where "
                                                   "d.id_card_recipe=c.id and d.id_day_menu=%1 order by d.id").arg(dayMenu),
                                    QStringLiteral("cname")).toString();
    ASSERT_FALSE(dish.isEmpty());
    {
        // The day has its own menu-requirement: the copy is not saved as a second one, so nothing prints.
        std::unique_ptr<MenuReqWindow> window = openNewCopy();
        const QString before = file.dump();
        {
            ScriptedMessages msgs;
            msgs.expect(question, MsgAnswer::Yes);
            msgs.expect(QStringLiteral("по этому меню на день уже есть меню-требование"));
            window->printWindow();
            EXPECT_TRUE(msgs.allUsed()) << msgs.shown().join(QLatin1Char('|')).toStdString();
        }
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(window->savedId(), 0);
        EXPECT_EQ(file.dump(), before);
    }
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        file.exec(QStringLiteral("update INF set schab=%1").arg(form));
        // A day without a menu-requirement of its own: a new copy of a day that has one is never stored
        // beside it.
        file.exec(QStringLiteral("delete from menutm where id_day_menu=%1").arg(dayMenu));
        opened.clear();
        const long long savedBefore = file.count(QStringLiteral("select * from menutr"));
        std::unique_ptr<MenuReqWindow> window = openNewCopy();
        const long long work = window->workId();
        const QString untouched = file.dump();
        const QStringList saving{QStringLiteral("menutr"), QStringLiteral("menutm"), QStringLiteral("menutr_point"), QStringLiteral("day_menu")};
        const QString untouchedBySaving = file.dump(saving);
        {
            ScriptedMessages msgs;
            msgs.expect(question, MsgAnswer::No);
            window->printWindow();
        }
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(file.dump(), untouched);
        EXPECT_EQ(window->savedId(), 0);
        {
            ScriptedMessages msgs;
            msgs.expect(question, MsgAnswer::Yes);
            msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"));
            window->printWindow();
        }
        // The draft: one new menu-requirement holding the copy's lines, linked to the day menu.
        const long long saved = window->savedId();
        ASSERT_GT(saved, 0);
        EXPECT_EQ(file.count(QStringLiteral("select * from menutr")), savedBefore + 1);
        EXPECT_EQ(file.value(QStringLiteral("select status from menutr where idm=%1").arg(saved), QStringLiteral("status")).toInt(), 0);
        EXPECT_EQ(file.count(QStringLiteral("select * from menutm where idm=%1 and id_day_menu=%2").arg(saved).arg(dayMenu)), 1);
        EXPECT_GT(file.count(QStringLiteral("select * from menutr_point where idm=%1").arg(saved)), 0);
        EXPECT_EQ(file.count(QStringLiteral("select * from menutr_point where idm=%1").arg(saved)),
                  file.count(QStringLiteral("select * from menutr_point1 where idm1=%1").arg(work)));
        EXPECT_EQ(file.dump(saving), untouchedBySaving);
        ASSERT_EQ(opened.size(), 1);
        auto book = Workbook::open(opened.first());
        ASSERT_TRUE(book);
        EXPECT_TRUE(sheetShows(*book->activeSheet(), dish)) << dish.toStdString();
        const QString product = file.value(QStringLiteral("select p.pname from products as p, menutr_point as m where "
                                                          "m.id_product=p.id and m.idm=%1").arg(saved),
                                           QStringLiteral("pname")).toString();
        EXPECT_TRUE(sheetShows(*book->activeSheet(), product)) << product.toStdString();
        // Saved and unchanged, the next print asks nothing.
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Печатная форма меню-требования выполнена и сохранена в файле"));
            window->printWindow();
        }
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Данное меню-требование не утверждено."), MsgAnswer::No);
        window->close();
    }
}

// A print asked for a menu-requirement that has no saved lines says so and reports nothing as printed.
TEST_F(PrintBeforeSave, NoSavedLinesNoForm)
{
    for (int form : {0, 1}) {
        SCOPED_TRACE(form);
        file.exec(QStringLiteral("update INF set schab=%1").arg(form));
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Печать невозможна! Меню-требование не сохранено или не содержит продуктов."));
        menuReqPrintEntries().bPrint({dayMenu, 0, 0, 0}, 0, false, false);
        EXPECT_TRUE(opened.isEmpty());
    }
}
