// A document opened again while its window is open: the running program on the shipped database brings
// that window forward instead of listing a second window of the same document under "Окно".
#include "OnAShippedDatabase.h"
#include "support/SettleEvents.h"
#include "support/ScriptedMessages.h"
#include "support/ShippedDatabase.h"
#include "support/TempDir.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

QList<QMdiSubWindow*> menuRequirementWindows(MainWindow& main)
{
    QList<QMdiSubWindow*> found;
    for (QMdiSubWindow* sub : main.mdiArea()->subWindowList())
        if (qobject_cast<MenuReqWindow*>(sub->widget()))
            found << sub;
    return found;
}

}  // namespace

class DocumentWindow : public OnAShippedDatabase {
protected:
    // Shows the sample day in the journal and selects the document.
    static void select(ListWindowWidget& journal, long long document)
    {
        journal.findChild<QDateEdit*>(QStringLiteral("DTPicker2"))->setDate(ShippedDatabase::kSampleDay.addDays(-1));
        journal.findChild<QDateEdit*>(QStringLiteral("DTPicker3"))->setDate(ShippedDatabase::kSampleDay.addDays(1));
        SettleEvents();
        ASSERT_TRUE(journal.selectRowById(document));
    }

    ShippedDatabase m_shipped;
};

TEST_F(DocumentWindow, AMenuRequirementOpenedAgainBringsItsWindowForwardAndComputesNothing)
{
    const long long document = m_shipped.sampleMenuRequirement();
    RunningProgram program;
    ASSERT_TRUE(program.main);
    MainWindow& main = *program.main;
    ScriptedMessages boxes;
    boxes.refuseUnexpected();
    main.menuItem(QStringLiteral("mnuM"))->trigger();
    SettleEvents();
    QPointer<ListWindowWidget> journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
    ASSERT_TRUE(journal);
    select(*journal, document);
    journal->runToolbarCommand(QStringLiteral("keyEdit"));
    SettleEvents();
    ASSERT_EQ(menuRequirementWindows(main).size(), 1);
    QMdiSubWindow* first = menuRequirementWindows(main).first();
    const long long workCopies = DbRecordCount(QStringLiteral("select * from menutr1"));

    // Back to the journal, the same document opened again.
    main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(journal->parentWidget()));
    select(*journal, document);
    journal->runToolbarCommand(QStringLiteral("keyEdit"));
    SettleEvents();
    EXPECT_EQ(menuRequirementWindows(main), QList<QMdiSubWindow*>{first});
    EXPECT_EQ(main.mdiArea()->activeSubWindow(), first);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from menutr1")), workCopies) << "a second work copy was computed";

    // Closed, it leaves no window of the document behind.
    boxes.answerBeyondScript(QStringLiteral("Были внесены изменения"), MsgAnswer::No);
    first->close();
    SettleEvents();
    EXPECT_TRUE(menuRequirementWindows(main).isEmpty());
}
