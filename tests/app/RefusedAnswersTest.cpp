// Every question of an action answered so that nothing happens («Нет», «Отмена»): the database file
// (with its log folded in) and the settings file stay byte for byte as they were before the action.
// The program runs on a copy of the shipped database with its sample documents, through its own
// windows and toolbar commands.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/DiskBytes.h"
#include "support/KeptSetting.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "data/common/DbAccess.h"
#include "logic/flows/FlowHooks.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "records/RecordDialogWidget.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <optional>
#include <vector>

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QByteArray settingsBytes()
{
    QFile f(settingsFilePath(appExeName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A text a box may show and the answer it gets; every other box is refused.
struct Answer {
    const char* textPart;
    MsgAnswer answer;
};

}  // namespace

class RefusedAnswers : public OnAShippedDatabase {
protected:
    // What the refused boxes keep of their own answers goes back for the tests that follow.
    KeptSetting hint{QStringLiteral("User"), QStringLiteral("vopr")};
    KeptSetting expiredAsked{QStringLiteral("User"), QStringLiteral("ExpiredStockAsked")};
    std::optional<RunningProgram> program;

    void SetUp() override
    {
        OnAShippedDatabase::SetUp();
        program.emplace();
        ASSERT_TRUE(program->main);
    }
    void TearDown() override
    {
        {
            ScriptedMessages closing;
            closing.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохранить"), MsgAnswer::No);
            program->main->mdiArea()->closeAllSubWindows();
            settle();
        }
        program.reset();
        OnAShippedDatabase::TearDown();
    }

    // The list window the menu command `menu` opens, showing the sample day's documents when it is a journal.
    ListWindowWidget* openList(const QString& menu)
    {
        MainWindow& main = *program->main;
        main.menuItem(menu)->trigger();
        settle();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        auto* list = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
        if (!list)
            return nullptr;
        auto* from = list->findChild<QDateEdit*>(QStringLiteral("DTPicker2"));
        auto* to = list->findChild<QDateEdit*>(QStringLiteral("DTPicker3"));
        if (from && to) {
            from->setDate(ShippedDatabase::kSampleDay.addDays(-40));
            to->setDate(ShippedDatabase::kSampleDay.addDays(40));
            settle();
        }
        return list;
    }

    // The file (its log folded in) and the settings as they lie on the disk now.
    struct Snapshot {
        QByteArray file;
        QByteArray settings;
    };
    static Snapshot snapshot()
    {
        settle();
        EXPECT_TRUE(currentDatabase()->foldLogIntoFile());
        return {DatabaseBytesOnDisk(currentDatabase()->path()), settingsBytes()};
    }
    static void expectUnchanged(const Snapshot& before, const QStringList& shown, bool settingsToo = true)
    {
        const Snapshot after = snapshot();
        EXPECT_TRUE(after.file == before.file) << shown.join(QLatin1Char('\n')).toStdString();
        if (settingsToo) {
            QStringList changed;
            const QList<QByteArray> was = before.settings.split('\n');
            // A window remembers its size and place as it closes, and the day menu's hint whether it is to
            // be shown again («vopr», the hint's own answer): neither is the action's.
            static const QRegularExpression place(QStringLiteral("^\\[.*\\]$|(Height|Width|State|Left|Top)=[-0-9]*$|^vopr="));
            for (const QByteArray& line : after.settings.split('\n'))
                if (!was.contains(line) && !place.match(QString::fromUtf8(line)).hasMatch())
                    changed << QString::fromUtf8(line);
            EXPECT_TRUE(changed.isEmpty()) << changed.join(QLatin1Char('\n')).toStdString() << "\n"
                                           << shown.join(QLatin1Char('\n')).toStdString();
        }
    }

    // Runs `action` with every box refused but those of `answers`; the file and the settings are
    // compared with what they were before it. The boxes shown are given back.
    QStringList leavesTheFile(const std::function<void()>& action, const std::vector<Answer>& answers = {})
    {
        const Snapshot before = snapshot();
        QStringList shown;
        {
            ScriptedMessages boxes;
            boxes.refuseUnexpected();
            for (const Answer& a : answers)
                boxes.answerBeyondScript(QString::fromUtf8(a.textPart), a.answer);
            action();
            settle();
            shown = boxes.shown();
        }
        expectUnchanged(before, shown);
        return shown;
    }
};

// «Удалить» in each list on a row the sample documents use, every question refused.
TEST_F(RefusedAnswers, ADeletionRefusedInAnyListLeavesTheFile)
{
    struct Case {
        const char* menu;
        const char* idSql;
    };
    const Case cases[] = {
        {"mnuDayMenu", "select min(id) as id from day_menu"},
        {"mnuM", "select min(idm) as id from menutr"},
        {"mnuReceip", "select min(id) as id from receipt"},
        {"mnuExpense", "select min(id) as id from expence_docum"},
        {"mnuSpisanie", "select min(id) as id from spisanie"},
        {"mnuProducts1", nullptr},
        {"mnuTEating", "select min(id) as id from type_eating"},
        {"mnuNorms", nullptr},
        {"mnuCards1", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ListWindowWidget* list = openList(QString::fromLatin1(c.menu));
        ASSERT_TRUE(list);
        if (c.idSql) {
            const long long id = DbLookupValue(QString::fromLatin1(c.idSql), QStringLiteral("id")).toLongLong();
            ASSERT_GT(id, 0);
            ASSERT_TRUE(list->selectRowById(id));
        } else {
            // The first row of the list as it opens.
            ListViewControl& rows = list->list(list->commandList());
            ASSERT_GT(rows.rowCount(), 0);
            rows.setCurrentRow(1);
            rows.setRowSelected(1, true);
        }
        const QStringList shown = leavesTheFile([&] { list->runToolbarCommand(QStringLiteral("keyDel")); });
        EXPECT_FALSE(shown.isEmpty());
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        settle();
    }
}

// A stored document opened from its journal: OK with every question refused, then the window closed
// with «Нет» to saving, leaves the file as it was in the open window.
TEST_F(RefusedAnswers, AStoredDocumentsOkRefusedLeavesTheFile)
{
    struct Case {
        const char* menu;
        const char* idSql;
        std::vector<Answer> answers;
    };
    const Case cases[] = {
        {"mnuDayMenu", "select min(id) as id from day_menu", {}},
        // «Нет»: the day menu made a draft, which takes back its expense; that is refused in turn.
        {"mnuDayMenu", "select min(id) as id from day_menu", {{"Открыть меню-требование?", MsgAnswer::No}}},
        {"mnuReceip", "select min(id) as id from receipt", {}},
        {"mnuExpense", "select min(id) as id from expence_docum", {}},
        {"mnuSpisanie", "select min(id) as id from spisanie", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ListWindowWidget* list = openList(QString::fromLatin1(c.menu));
        ASSERT_TRUE(list);
        const long long id = DbLookupValue(QString::fromLatin1(c.idSql), QStringLiteral("id")).toLongLong();
        ASSERT_TRUE(list->selectRowById(id));
        std::optional<Snapshot> open;
        bool opened = false;
        ScriptedMessages boxes;
        boxes.refuseUnexpected();
        for (const Answer& a : c.answers)
            boxes.answerBeyondScript(QString::fromUtf8(a.textPart), a.answer);
        whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
            opened = true;
            open = snapshot();
            window->okButton()->click();
            settle();
            EXPECT_TRUE(window->isVisible());
            window->close();
            if (window->isVisible())
                window->done(QDialog::Rejected);
        });
        list->runToolbarCommand(QStringLiteral("keyEdit"));
        settle();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(boxes.shown().isEmpty());
        ASSERT_TRUE(open);
        expectUnchanged(*open, boxes.shown(), false);
        program->main->mdiArea()->closeAllSubWindows();
        settle();
    }
}

// A new document from its journal, saved to add a line («Для продолжения необходимо сохранить»), the
// line dialog left and the window closed with «Нет» to saving: the file is as before the journal's «Новая».
TEST_F(RefusedAnswers, ANewDocumentSavedForALineGoesWholeOnNo)
{
    const char* menus[] = {"mnuReceip", "mnuExpense", "mnuSpisanie", "mnuOrder"};
    for (const char* menu : menus) {
        SCOPED_TRACE(menu);
        ListWindowWidget* list = openList(QString::fromLatin1(menu));
        ASSERT_TRUE(list);
        bool opened = false, lineDialog = false;
        const QStringList shown = leavesTheFile(
            [&] {
                whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
                    opened = true;
                    whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
                        lineDialog = true;
                        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                        if (dialog->isVisible())
                            dialog->done(QDialog::Rejected);
                    });
                    window->toolbarAction(QStringLiteral("keyAdd"))->trigger();
                    settle();
                    dropPendingModalHandlers();
                    window->close();
                    if (window->isVisible())
                        window->done(QDialog::Rejected);
                });
                list->runToolbarCommand(QStringLiteral("keyAdd"));
            },
            {{"Для продолжения необходимо сохранить", MsgAnswer::Ok}, {"Сохранить изменения?", MsgAnswer::No}});
        EXPECT_TRUE(opened);
        EXPECT_TRUE(lineDialog) << shown.join(QLatin1Char('\n')).toStdString();
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        settle();
    }
}

// A new day menu from the journal's «Новая», the plan day chosen: filled from the plan-menu (or empty and
// saved to add a line), then left with «Нет» to saving it: the file is as before «Новая».
TEST_F(RefusedAnswers, ANewDayMenuLeftUnsavedGoesWhole)
{
    const long long planDay = DbLookupValue(QStringLiteral("select min(id_day) as id from plan_menu"), QStringLiteral("id")).toLongLong();
    const long long menuType =
        DbLookupValue(QStringLiteral("select id_type_menu from days where id=?"), QStringLiteral("id_type_menu"), {planDay}).toLongLong();
    ASSERT_TRUE(planDay > 0 && menuType > 0);
    documentFlowHooks().choosePlanDays = [&]() -> std::optional<QList<PlanDayChoice>> {
        return QList<PlanDayChoice>{{menuType, planDay}};
    };
    struct Case {
        const char* name;
        MsgAnswer fill;
        bool addLine;
    };
    const Case cases[] = {{"filled from the plan-menu", MsgAnswer::Yes, false}, {"saved to add a line", MsgAnswer::No, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListWindowWidget* list = openList(QStringLiteral("mnuDayMenu"));
        ASSERT_TRUE(list);
        const long long dayMenusBefore = DbRecordCount(QStringLiteral("select id from day_menu"));
        long long dayMenusShown = 0;
        bool lineDialog = false;
        leavesTheFile(
            [&] {
                whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
                    if (c.addLine) {
                        whenModal<RecordDialogWidget>([&](RecordDialogWidget* dialog) {
                            lineDialog = true;
                            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
                            if (dialog->isVisible())
                                dialog->done(QDialog::Rejected);
                        });
                        window->toolbarAction(QStringLiteral("keyAdd"))->trigger();
                        settle();
                        dropPendingModalHandlers();
                    }
                    dayMenusShown = DbRecordCount(QStringLiteral("select id from day_menu"));
                    window->close();
                    if (window->isVisible())
                        window->done(QDialog::Rejected);
                });
                list->runToolbarCommand(QStringLiteral("keyAdd"));
            },
            {{"Заполнить меню из плана-меню?", c.fill},
             {"Для продолжения необходимо сохранить", MsgAnswer::Ok},
             {"Сохранить изменения?", MsgAnswer::No}});
        EXPECT_EQ(dayMenusShown, dayMenusBefore + 1);
        EXPECT_EQ(lineDialog, c.addLine);
        EXPECT_EQ(DbRecordCount(QStringLiteral("select id from day_menu")), dayMenusBefore);
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        settle();
    }
    documentFlowHooks().choosePlanDays = nullptr;
}

// The sample day's menu-requirement opened from its journal: «Нет» to computing it anew and «Отмена» to
// saving it on closing leave the file as it was in the open window. («Нет» to «Выполнить расход?» of
// its save saves it as a draft: a choice, not a refusal.)
TEST_F(RefusedAnswers, AMenuRequirementsCommandsRefusedLeaveTheFile)
{
    ListWindowWidget* list = openList(QStringLiteral("mnuM"));
    ASSERT_TRUE(list);
    ASSERT_TRUE(list->selectRowById(DbLookupValue(QStringLiteral("select min(idm) as id from menutr"), QStringLiteral("id")).toLongLong()));
    {
        ScriptedMessages opening;
        opening.refuseUnexpected();
        list->runToolbarCommand(QStringLiteral("keyEdit"));
        settle();
    }
    QMdiSubWindow* sub = program->main->mdiArea()->activeSubWindow();
    auto* window = sub ? qobject_cast<MenuReqWindow*>(sub->widget()) : nullptr;
    ASSERT_TRUE(window);
    QAction* recompute = window->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"));
    ASSERT_TRUE(recompute);
    // «Нет» to computing it anew from the day menu.
    EXPECT_FALSE(leavesTheFile([&] { recompute->trigger(); }).isEmpty());
    // Computed anew (its work copy changed), then «Отмена» to saving it on closing: the window stays.
    {
        ScriptedMessages again;
        again.refuseUnexpected().answerBeyondScript(QStringLiteral("Создать заново"), MsgAnswer::Yes);
        recompute->trigger();
        settle();
    }
    ASSERT_TRUE(window->changeState().marked());
    EXPECT_FALSE(leavesTheFile([&] { sub->close(); }).isEmpty());
    EXPECT_EQ(program->main->mdiArea()->activeSubWindow(), sub);
}

// «Удалить примеры документов» refused at its question.
TEST_F(RefusedAnswers, TheSampleDocumentsDeletionRefusedLeavesTheFile)
{
    EXPECT_FALSE(leavesTheFile([&] { program->main->menuItem(QStringLiteral("mnuDelPrimer"))->trigger(); }).isEmpty());
}

// The shipped plan-menu: «Удалить» on its first filled cell (a dish, a meal or a day), refused.
TEST_F(RefusedAnswers, APlanMenuDeletionRefusedLeavesTheFile)
{
    program->main->menuItem(QStringLiteral("mnuPlan"))->trigger();
    settle();
    QMdiSubWindow* sub = program->main->mdiArea()->activeSubWindow();
    auto* window = sub ? qobject_cast<PlanMenuWindow*>(sub->widget()) : nullptr;
    ASSERT_TRUE(window);
    QTableWidget& grid = *window->grid();
    bool found = false;
    for (int r = 0; r < grid.rowCount() && !found; ++r)
        for (int c = 1; c < grid.columnCount() && !found; ++c)
            if (grid.item(r, c) && !grid.item(r, c)->text().trimmed().isEmpty()) {
                grid.setCurrentCell(r, c);
                found = true;
            }
    ASSERT_TRUE(found);
    const QStringList shown = leavesTheFile([&] { window->runToolbarCommand(QStringLiteral("keyDel")); });
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(QStringLiteral("Удалить"))) << shown.first().toStdString();
}
