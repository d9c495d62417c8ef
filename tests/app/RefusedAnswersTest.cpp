// Every question of an action answered so that nothing happens («Нет», «Отмена»): the database file
// (with its log folded in) and the settings file stay byte for byte as they were before the action.
// The program runs on a copy of the shipped database with its sample documents, through its own
// windows and toolbar commands.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/SettleEvents.h"
#include "support/AddRow.h"
#include "support/DiskBytes.h"
#include "support/FullDisk.h"
#include "support/KeptSetting.h"
#include "support/TypeKeys.h"
#include "support/KilledChild.h"
#include "support/ScriptedMessages.h"
#include "support/StoredRows.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "data/common/DbAccess.h"
#include "data/common/FailedAction.h"
#include "data/maintenance/DatabaseCopies.h"
#include "dialogs/ReportParameterDialog.h"
#include "platform/controls/ComboBoxControl.h"
#include "logic/flows/FlowHooks.h"
#include "lists/ListWindowWidget.h"
#include "menus/MenuReqWindow.h"
#include "menus/PlanMenuWindow.h"
#include "platform/controls/ListViewControl.h"
#include "logic/stock/OkCommand.h"
#include "logic/stock/StoreDocumentKinds.h"
#include "platform/core/Settings.h"
#include "platform/db/UnfinishedAction.h"
#include "platform/db/Database.h"
#include "cards/ProductEditor.h"
#include "cards/TechCardEditor.h"
#include "dialogs/FieldPanel.h"
#include "dialogs/ReportParameterDialog.h"
#include "exchange/import/SpreadsheetImportDialog.h"
#include "logic/cards/CardDescriptors.h"
#include "logic/exchange/TechCardExchange.h"
#include "logic/lists/editing/OwnerCopies.h"
#include "logic/planning/PlanMenuGrid.h"
#include "platform/sheet/Workbook.h"
#include "platform/sheet/Worksheet.h"
#include "records/RecordDialogWidget.h"
#include "shell/MainWindow.h"
#include "store/InventoryCountDialog.h"
#include "store/NewPeriodDatabaseCommand.h"
#include "store/StoreDocumentWindow.h"
#include "store/autoorder/AutoOrderDayDialog.h"
#include "store/autoorder/AutoOrderParametersDialog.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QRegularExpression>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <vector>

namespace {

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
            SettleEvents();
        }
        program.reset();
        OnAShippedDatabase::TearDown();
    }

    // Selects in `list` the row of key `idSql` gives (a query of one `id`), or the list's first row when
    // there is no query; false when it cannot.
    bool selectRow(ListWindowWidget* list, const char* idSql)
    {
        if (idSql) {
            const long long id = DbLookupValue(QString::fromLatin1(idSql), QStringLiteral("id")).toLongLong();
            return id > 0 && list->selectRowById(id);
        }
        ListViewControl& rows = list->list(list->commandList());
        if (rows.rowCount() <= 0)
            return false;
        rows.setCurrentRow(1);
        rows.setRowSelected(1, true);
        return true;
    }

    // The list window the menu command `menu` opens, showing the sample day's documents when it is a journal.
    ListWindowWidget* openList(const QString& menu)
    {
        MainWindow& main = *program->main;
        main.menuItem(menu)->trigger();
        SettleEvents();
        QMdiSubWindow* sub = main.mdiArea()->activeSubWindow();
        auto* list = sub ? qobject_cast<ListWindowWidget*>(sub->widget()) : nullptr;
        if (!list)
            return nullptr;
        auto* from = list->findChild<QDateEdit*>(QStringLiteral("DTPicker2"));
        auto* to = list->findChild<QDateEdit*>(QStringLiteral("DTPicker3"));
        if (from && to) {
            from->setDate(ShippedDatabase::kSampleDay.addDays(-40));
            to->setDate(ShippedDatabase::kSampleDay.addDays(40));
            SettleEvents();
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
        SettleEvents();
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

    // The sample order made approved and not delivered again, so that the orders journal's «Ввести на
    // основании» makes a receipt of it.
    static long long undeliveredOrder()
    {
        const long long order = DbLookupValue(QStringLiteral("select min(id) as id from orders"), QStringLiteral("id")).toLongLong();
        currentDatabase()->execute(QStringLiteral("update orders set status=-1, status1=0 where id=?"), {order});
        return order;
    }

    // A due automatic order: the parameters of the shipped menu type's first eater type, 200 eaters over
    // two plan days ordered for the first store (more than the stock holds), no order made yet. The
    // expired write-off the due order makes first is off unless `expiredFirst`, when a batch expired
    // yesterday. Returns the menu type.
    static long long dueAutomaticOrder(bool expiredFirst)
    {
        db::Database& database = *currentDatabase();
        const long long menuType =
            DbLookupValue(QStringLiteral("select min(id_type_menu) as id from days where id in (select id_day from plan_menu)"),
                          QStringLiteral("id"))
                .toLongLong();
        const long long eaters = DbLookupValue(QStringLiteral("select min(id) as id from type_eating where status=-1 and id_type_menu=?"),
                                               QStringLiteral("id"), {menuType})
                                     .toLongLong();
        const long long store = DbLookupValue(QStringLiteral("select min(IDSS) as id from STORAGES"), QStringLiteral("id")).toLongLong();
        EXPECT_TRUE(menuType > 0 && eaters > 0 && store > 0);
        database.execute(QStringLiteral("delete * from AVTZAK"));
        database.execute(QStringLiteral("delete * from AVTZAK_POINT"));
        const long long setting = AddRow(database, QStringLiteral("AVTZAK"), {{"id_storge", store}, {"id_type_menu", menuType}, {"day", 2}});
        AddRow(database, QStringLiteral("AVTZAK_POINT"), {{"IDAvt", setting}, {"id_type_eating", eaters}, {"kol", 200}});
        database.execute(QStringLiteral("update inf set VestSkl=-1, AvtSpis=?"), {expiredFirst ? 0 : -1});
        if (expiredFirst)
            database.execute(QStringLiteral("update storage set date_realization=? where id=(select min(id) from storage)"),
                             {QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0), Qt::UTC)});
        return menuType;
    }

    // «Параметры автозаказа» saved with OK, which starts the due automatic order; its plan-day chooser
    // takes the day it proposes (or is cancelled), and `inEditor` gets each store document editor shown.
    // `atStart` runs when the order is told to be due, after the parameters are saved.
    void runAutomaticOrder(bool chooseDay, const std::function<void(StoreDocumentWindow*)>& inEditor, const std::function<void()>& atStart,
                           const std::vector<Answer>& answers, QStringList* shown)
    {
        ScriptedMessages boxes;
        boxes.refuseUnexpected();
        for (const Answer& a : answers)
            boxes.answerBeyondScript(QString::fromUtf8(a.textPart), a.answer);
        boxes.whileShown([&](const QString& text) {
            if (text.contains(QStringLiteral("Необходимо выполнить заказ продуктов")))
                atStart();
        });
        std::function<void(StoreDocumentWindow*)> editor = [&](StoreDocumentWindow* window) {
            // The next editor (the order after the expired write-off) is waited for before this one closes.
            whenModal<StoreDocumentWindow>(editor);
            inEditor(window);
        };
        whenModal<StoreDocumentWindow>(editor);
        whenModal<AutoOrderDayDialog>([&](AutoOrderDayDialog* chooser) {
            QTest::mouseClick(chooseDay ? chooser->Ok : chooser->Cancel, Qt::LeftButton);
            if (chooser->isVisible())
                chooser->done(QDialog::Rejected);
        });
        whenModal<AutoOrderParametersDialog>([](AutoOrderParametersDialog* dialog) { QTest::mouseClick(dialog->Ok, Qt::LeftButton); });
        program->main->menuItem(QStringLiteral("mnuAvtPrich"))->trigger();
        SettleEvents();
        dropPendingModalHandlers();
        *shown = boxes.shown();
    }

    // The rows of every table of the file but `leftOut`, table by table.
    static QStringList rowsBut(const QStringList& leftOut)
    {
        db::Database& database = *currentDatabase();
        QStringList tables = database.tableNames();
        tables.sort(Qt::CaseInsensitive);
        QStringList rows;
        for (const QString& t : tables)
            if (!leftOut.contains(t, Qt::CaseInsensitive))
                rows << QStringLiteral("== ") + t << StoredRows(database, QStringLiteral("select * from [%1]").arg(t));
        return rows;
    }

    // The rows one list has and the other lacks ("-" before, "+" now), with the table they are in; empty
    // when the lists agree. A row is compared within its own table: the same values in two tables (a
    // new write-off's header and a new expense's, made the same second) are two rows.
    static std::string difference(const QStringList& was, const QStringList& now)
    {
        const auto inTables = [](const QStringList& rows) {
            QStringList out;
            QString table;
            for (const QString& row : rows) {
                if (row.startsWith(QStringLiteral("== ")))
                    table = row;
                else
                    out << table + QStringLiteral(" | ") + row;
            }
            return out;
        };
        const QStringList before = inTables(was);
        const QStringList after = inTables(now);
        const QSet<QString> beforeSet(before.begin(), before.end());
        const QSet<QString> afterSet(after.begin(), after.end());
        QStringList out;
        for (const QString& row : after)
            if (!beforeSet.contains(row))
                out << QString(row).replace(row.indexOf(QStringLiteral(" | ")), 3, QStringLiteral(" + "));
        for (const QString& row : before)
            if (!afterSet.contains(row))
                out << QString(row).replace(row.indexOf(QStringLiteral(" | ")), 3, QStringLiteral(" - "));
        return out.join(QLatin1Char('\n')).toStdString();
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
            SettleEvents();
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
        ASSERT_TRUE(selectRow(list, c.idSql));
        const QStringList shown = leavesTheFile([&] { list->runToolbarCommand(QStringLiteral("keyDel")); });
        EXPECT_FALSE(shown.isEmpty());
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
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
            SettleEvents();
            EXPECT_TRUE(window->isVisible());
            window->close();
            if (window->isVisible())
                window->done(QDialog::Rejected);
        });
        list->runToolbarCommand(QStringLiteral("keyEdit"));
        SettleEvents();
        EXPECT_TRUE(opened);
        EXPECT_FALSE(boxes.shown().isEmpty());
        ASSERT_TRUE(open);
        expectUnchanged(*open, boxes.shown(), false);
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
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
                    SettleEvents();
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
        SettleEvents();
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
                        SettleEvents();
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
        SettleEvents();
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
        SettleEvents();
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
        SettleEvents();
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
    SettleEvents();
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

// The receipt the orders journal's «Ввести на основании» makes from an order opens in the editor; left
// there without saving (closed, or «Отмена»), «Нет» to saving it: the file is as before the command.
TEST_F(RefusedAnswers, AReceiptMadeFromAnOrderLeftUnsavedGoesWhole)
{
    const long long order = undeliveredOrder();
    const bool withCancel[] = {false, true};
    for (const bool cancel : withCancel) {
        SCOPED_TRACE(cancel ? "«Отмена»" : "closed");
        ListWindowWidget* list = openList(QStringLiteral("mnuOrder"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->selectRowById(order));
        const long long receiptsBefore = DbRecordCount(QStringLiteral("select id from receipt"));
        long long receiptsShown = 0;
        int shownKind = 0;
        leavesTheFile(
            [&] {
                whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
                    shownKind = window->state().code;
                    receiptsShown = DbRecordCount(QStringLiteral("select id from receipt"));
                    if (cancel)
                        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
                    else
                        window->close();
                    if (window->isVisible())
                        window->done(QDialog::Rejected);
                });
                list->runToolbarCommand(QStringLiteral("keyVvesti"));
            },
            {{"Сохранить изменения?", MsgAnswer::No}});
        EXPECT_EQ(shownKind, StoreKindReceipt);
        EXPECT_EQ(receiptsShown, receiptsBefore + 1);
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
    }
}

// A stored document copied from its journal with its lines («Да» to copying them), the copy left
// unsaved with «Нет»: the file is as before «Копировать».
TEST_F(RefusedAnswers, ACopyWithItsLinesLeftUnsavedGoesWhole)
{
    struct Case {
        const char* menu;
        const char* idSql;
    };
    const Case cases[] = {
        {"mnuReceip", "select min(id) as id from receipt"},
        {"mnuOrder", "select min(id) as id from orders"},
        {"mnuSpisanie", "select min(id) as id from spisanie"},
        {"mnuDayMenu", "select min(id) as id from day_menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ListWindowWidget* list = openList(QString::fromLatin1(c.menu));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->selectRowById(DbLookupValue(QString::fromLatin1(c.idSql), QStringLiteral("id")).toLongLong()));
        bool copied = false;
        const QStringList shown = leavesTheFile(
            [&] {
                whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* window) {
                    copied = window->state().headerId() > 0 && window->lines()->rowCount() > 0;
                    window->close();
                    if (window->isVisible())
                        window->done(QDialog::Rejected);
                });
                list->runToolbarCommand(QStringLiteral("keyCopy"));
            },
            {{"Копировать", MsgAnswer::Yes}, {"Сохранить изменения?", MsgAnswer::No}});
        EXPECT_TRUE(copied) << shown.join(QLatin1Char('\n')).toStdString();
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
    }
}

// A kill while the editor shows the receipt made from an order, held and not yet kept, leaves the file
// as it was before the command, and no action to tell of at the next start.
TEST_F(RefusedAnswers, AReceiptMadeFromAnOrderKilledInItsEditorLeavesTheFile)
{
    if (qEnvironmentVariableIsSet("KORVEL_CHILD_CASE")) {
        // The child: the command run up to its editor, where a kill ends it. The file as it was before the
        // command is copied beside it first.
        qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
        const long long order = undeliveredOrder();
        ListWindowWidget* list = openList(QStringLiteral("mnuOrder"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->selectRowById(order));
        snapshot();
        const QString file = currentDatabase()->path();
        for (const QString& part : {QString(), QStringLiteral("-wal")})
            if (QFile::exists(file + part))
                ASSERT_TRUE(QFile::copy(file + part, file + QStringLiteral(".before") + part));
        std::cout << "[file] " << file.toStdString() << std::endl;
        ScriptedMessages boxes;
        boxes.refuseUnexpected().echoShown();
        // An editor that holds nothing is not stopped: it is left, and the child ends by itself.
        whenModal<StoreDocumentWindow>([](StoreDocumentWindow* window) { window->done(QDialog::Rejected); });
        list->runToolbarCommand(QStringLiteral("keyVvesti"));
        ADD_FAILURE() << "the editor did not hold the receipt";
        return;
    }
    const KilledChild child = RunKilledAt(QStringLiteral("RefusedAnswers.AReceiptMadeFromAnOrderKilledInItsEditorLeavesTheFile"),
                                          "held-document-opened", QStringLiteral("receipt"));
    const std::string output = child.output.toStdString();
    ASSERT_TRUE(child.killed) << output;
    ASSERT_FALSE(child.file.isEmpty()) << output;
    EXPECT_TRUE(UnfinishedAction::takeInterrupted(child.file).isEmpty());
    // Each file as the next start finds it: opened, its log folded in.
    const QString before = child.file + QStringLiteral(".before");
    for (const QString& file : {child.file, before}) {
        auto database = db::Database::open(file);
        ASSERT_TRUE(database) << output;
        EXPECT_TRUE(database->foldLogIntoFile());
    }
    EXPECT_TRUE(DatabaseBytesOnDisk(child.file) == DatabaseBytesOnDisk(before)) << output;
}

// The automatic order «Параметры автозаказа» starts once they are saved: the order shown in the editor
// and left there with «Нет» to saving it, the plan-day chooser cancelled, and the expired write-off the
// due order shows first left with «Нет» as well: the file is as it was once the parameters were saved.
TEST_F(RefusedAnswers, AnAutomaticOrderLeftUnsavedGoesWhole)
{
    struct Case {
        const char* name;
        bool chooseDay;
        bool expiredFirst;
        std::vector<int> editors;   // the kinds of document shown, in turn
    };
    const Case cases[] = {
        {"the order left unsaved", true, false, {StoreKindOrder}},
        {"the plan-day chooser cancelled", false, false, {}},
        {"the expired write-off and then the order left unsaved", true, true, {StoreKindWriteOff, StoreKindOrder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dueAutomaticOrder(c.expiredFirst);
        std::optional<Snapshot> before;
        std::vector<int> editors;
        QStringList shown;
        runAutomaticOrder(
            c.chooseDay,
            [&](StoreDocumentWindow* window) {
                editors.push_back(window->state().code);
                window->close();
                if (window->isVisible())
                    window->done(QDialog::Rejected);
            },
            [&] { before = snapshot(); }, {{"Сохранить изменения?", MsgAnswer::No}, {"вышел срок годности", MsgAnswer::Yes}}, &shown);
        EXPECT_EQ(editors, c.editors) << shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(before) << shown.join(QLatin1Char('\n')).toStdString();
        // (The expired stock's question remembers it was asked today, whatever the answer.)
        expectUnchanged(*before, shown, !c.expiredFirst);
    }
}

// «Да» to saving keeps whole what the command made for its editor, and nothing else: the receipt from
// the order with its batches, linked to the order, which is now delivered; a receipt's copy with the
// batches of its source; the automatic order with its lines and its plan day (the automatic order's
// work tables are its own to fill).
TEST_F(RefusedAnswers, ADocumentMadeForItsEditorIsStoredWholeOnYes)
{
    const std::vector<Answer> yes{{"Сохранить изменения?", MsgAnswer::Yes}, {"Выполнить приход?", MsgAnswer::Yes},
                                  {"Утвердить заказ?", MsgAnswer::Yes}};
    const auto closeEditor = [](StoreDocumentWindow* window) {
        window->close();
        if (window->isVisible())
            window->done(QDialog::Rejected);
    };
    {
        SCOPED_TRACE("the receipt from an order");
        const long long order = undeliveredOrder();
        ListWindowWidget* list = openList(QStringLiteral("mnuOrder"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->selectRowById(order));
        const QStringList others = rowsBut({QStringLiteral("receipt"), QStringLiteral("storage"), QStringLiteral("orders"),
                                            QStringLiteral("ORDER_RECEIPT")});
        const QStringList receipts = StoredRows(*currentDatabase(), QStringLiteral("select * from receipt order by id"));
        const QStringList batches = StoredRows(*currentDatabase(), QStringLiteral("select * from storage order by id"));
        const QString orderHeader = QStringLiteral("select id, odate, status, id_supplier, [SUM] from orders order by id");
        const QStringList orders = StoredRows(*currentDatabase(), orderHeader);
        const long long lastReceipt = DbLookupValue(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        QStringList shown;
        {
            ScriptedMessages boxes;
            boxes.refuseUnexpected();
            for (const Answer& a : yes)
                boxes.answerBeyondScript(QString::fromUtf8(a.textPart), a.answer);
            whenModal<StoreDocumentWindow>(closeEditor);
            list->runToolbarCommand(QStringLiteral("keyVvesti"));
            SettleEvents();
            shown = boxes.shown();
        }
        const QString boxesShown = shown.join(QLatin1Char('\n'));
        const long long receipt = DbLookupValue(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        ASSERT_GT(receipt, lastReceipt) << boxesShown.toStdString();
        // The receipt: the order's supplier, approved, with a batch of each order line at its quantity and price.
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select * from receipt where id<%1 order by id").arg(receipt)), receipts);
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select status, id_supplier from receipt where id=%1").arg(receipt)),
                  StoredRows(*currentDatabase(), QStringLiteral("select -1, id_supplier from orders where id=%1").arg(order)));
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select * from storage where id_receipt<>%1 or id_receipt is null order by id")
                                                     .arg(receipt)),
                  batches);
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select id_product, id_ed_izmer, IDSS, quantity, cost from storage where "
                                                                "id_receipt=%1 order by id_product, id_ed_izmer, IDSS")
                                                     .arg(receipt)),
                  StoredRows(*currentDatabase(), QStringLiteral("select id_product, id_ed_izmer, IDSS, quantity, cost from order_point where "
                                                                "id_orders=%1 order by id_product, id_ed_izmer, IDSS")
                                                     .arg(order)));
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select id_orders, id_receipt from ORDER_RECEIPT")),
                  QStringList{QStringLiteral("%1|%2").arg(order).arg(receipt)});
        // The order: delivered, and otherwise as it was.
        EXPECT_EQ(StoredRows(*currentDatabase(), orderHeader), orders);
        EXPECT_EQ(DbLookupValue(QStringLiteral("select status1 from orders where id=?"), QStringLiteral("status1"), {order}).toInt(), -1);
        EXPECT_EQ(difference(others, rowsBut({QStringLiteral("receipt"), QStringLiteral("storage"), QStringLiteral("orders"), QStringLiteral("ORDER_RECEIPT")})), "");
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
    }
    {
        SCOPED_TRACE("a receipt copied with its lines");
        const long long source = DbLookupValue(QStringLiteral("select min(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        ListWindowWidget* list = openList(QStringLiteral("mnuReceip"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->selectRowById(source));
        // (The copy, executed on its source's day, issues the later expense anew from the batches: its
        // lines and the work table are the to change.)
        const QStringList changed{QStringLiteral("receipt"), QStringLiteral("storage"), QStringLiteral("expense"),
                                  QStringLiteral("VREM_TAB_KOL")};
        const QStringList others = rowsBut(changed);
        const QStringList receipts = StoredRows(*currentDatabase(), QStringLiteral("select * from receipt order by id"));
        const QStringList batches = StoredRows(*currentDatabase(), QStringLiteral("select * from storage order by id"));
        QStringList shown;
        {
            ScriptedMessages boxes;
            boxes.refuseUnexpected().answerBeyondScript(QStringLiteral("Копировать"), MsgAnswer::Yes);
            for (const Answer& a : yes)
                boxes.answerBeyondScript(QString::fromUtf8(a.textPart), a.answer);
            whenModal<StoreDocumentWindow>(closeEditor);
            list->runToolbarCommand(QStringLiteral("keyCopy"));
            SettleEvents();
            shown = boxes.shown();
        }
        const long long copy = DbLookupValue(QStringLiteral("select max(id) as id from receipt"), QStringLiteral("id")).toLongLong();
        ASSERT_GT(copy, source) << shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select * from receipt where id<>%1 order by id").arg(copy)), receipts);
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select * from storage where id_receipt<>%1 or id_receipt is null order by id").arg(copy)),
                  batches);
        const QString lines = QStringLiteral("select id_product, id_ed_izmer, IDSS, quantity, cost from storage where id_receipt=%1 order by id");
        EXPECT_EQ(StoredRows(*currentDatabase(), lines.arg(copy)), StoredRows(*currentDatabase(), lines.arg(source)));
        EXPECT_EQ(difference(others, rowsBut(changed)), "");
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
    }
    {
        SCOPED_TRACE("the automatic order");
        const long long menuType = dueAutomaticOrder(false);
        const QStringList changed{QStringLiteral("orders"), QStringLiteral("order_point"), QStringLiteral("ZAKAZ"), QStringLiteral("VREM_OS"),
                                  QStringLiteral("VREMAUTOZ"), QStringLiteral("VREM_TAB_KOL"), QStringLiteral("VREM_TAB")};
        QStringList others, orders, orderLines;
        long long lastOrder = 0;
        QStringList shown;
        runAutomaticOrder(
            true, closeEditor,
            [&] {
                others = rowsBut(changed);
                orders = StoredRows(*currentDatabase(), QStringLiteral("select * from orders order by id"));
                orderLines = StoredRows(*currentDatabase(), QStringLiteral("select * from order_point order by id"));
                lastOrder = DbLookupValue(QStringLiteral("select max(id) as id from orders"), QStringLiteral("id")).toLongLong();
            },
            yes, &shown);
        const QString boxesShown = shown.join(QLatin1Char('\n'));
        const long long order = DbLookupValue(QStringLiteral("select max(id) as id from orders"), QStringLiteral("id")).toLongLong();
        ASSERT_FALSE(others.isEmpty()) << boxesShown.toStdString();
        ASSERT_GT(order, lastOrder) << boxesShown.toStdString();
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select * from orders where id<%1 order by id").arg(order)), orders);
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select * from order_point where id_orders<>%1 order by id").arg(order)),
                  orderLines);
        EXPECT_EQ(DbLookupValue(QStringLiteral("select status from orders where id=?"), QStringLiteral("status"), {order}).toInt(), -1);
        EXPECT_GT(DbRecordCount(QStringLiteral("select id from order_point where id_orders=? and quantity>0"), {order}), 0);
        EXPECT_EQ(DbRecordCount(QStringLiteral("select id from order_point where id_orders=? and not quantity>0"), {order}), 0);
        EXPECT_EQ(StoredRows(*currentDatabase(), QStringLiteral("select id_type_menu, id_orders from ZAKAZ")),
                  QStringList{QStringLiteral("%1|%2").arg(menuType).arg(order)});
        EXPECT_EQ(difference(others, rowsBut(changed)), "");
    }
}

// A row of each journal opened for editing and closed untouched: the file is as before the opening,
// the prices a day menu only showed included.
TEST_F(RefusedAnswers, ARowOpenedAndClosedUntouchedLeavesTheFile)
{
    struct Case {
        const char* menu;
        const char* idSql;   // none: the list's first row
        const char* editor;
    };
    const Case cases[] = {
        {"mnuDayMenu", "select min(id) as id from day_menu", "StoreDocumentWindow"},
        {"mnuReceip", "select min(id) as id from receipt", "StoreDocumentWindow"},
        {"mnuExpense", "select min(id) as id from expence_docum", "StoreDocumentWindow"},
        {"mnuSpisanie", "select min(id) as id from spisanie", "StoreDocumentWindow"},
        {"mnuOrder", "select min(id) as id from orders", "StoreDocumentWindow"},
        {"mnuProducts1", nullptr, "ProductEditor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu);
        ListWindowWidget* list = openList(QString::fromLatin1(c.menu));
        ASSERT_TRUE(list);
        ASSERT_TRUE(selectRow(list, c.idSql));
        QString shown;
        leavesTheFile([&] {
            whenModal<QDialog>([&](QDialog* editor) {
                shown = QString::fromLatin1(editor->metaObject()->className());
                editor->close();
                if (editor->isVisible())
                    editor->reject();
            });
            list->runToolbarCommand(QStringLiteral("keyEdit"));
            SettleEvents();
        });
        dropPendingModalHandlers();
        EXPECT_EQ(shown.toStdString(), c.editor);
        ScriptedMessages closing;
        closing.refuseUnexpected();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
    }
}

// «Параметры автозаказа» opened on saved parameters and left with «Отмена», «Нет» to saving: the file
// is as before the dialog opened, its work copy of the parameters included.
TEST_F(RefusedAnswers, TheAutomaticOrderParametersLeftUnsavedLeaveTheFile)
{
    dueAutomaticOrder(false);
    bool shown = false;
    const QStringList asked = leavesTheFile(
        [&] {
            whenModal<AutoOrderParametersDialog>([&](AutoOrderParametersDialog* dialog) {
                shown = true;
                QTest::mouseClick(dialog->Cancel, Qt::LeftButton);
                if (dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            program->main->menuItem(QStringLiteral("mnuAvtPrich"))->trigger();
            SettleEvents();
        },
        {{"Были внесены изменения", MsgAnswer::No}});
    dropPendingModalHandlers();
    EXPECT_TRUE(shown);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Были внесены изменения. Сохранить?")});
}

// The same commands with their write refused by the disk: each command that writes, run with no room left
// on the disk, is undone and told once, naming the file and the cause; the file is row for row and byte
// for byte as before it; and the program goes on: the same command run again with room is stored. The
// command is delivered as the program's event loop delivers it.
class FailedCommits : public RefusedAnswers {
protected:
    void SetUp() override
    {
        RefusedAnswers::SetUp();
        // The day's archive copy the start begins is let finish first: it is no command of the test.
        QDeadlineTimer deadline(60000);
        while (DatabaseCopies::dailyArchiveUnderWay() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
        ASSERT_FALSE(DatabaseCopies::dailyArchiveUnderWay());
    }

    // The database file (its log folded in) and its rows.
    struct FileState {
        QByteArray bytes;
        QStringList rows;
    };
    static FileState fileState(const QStringList& leftOut = {})
    {
        SettleEvents();
        EXPECT_TRUE(currentDatabase()->foldLogIntoFile());
        QFile file(currentDatabase()->path());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return {file.readAll(), rowsBut(leftOut)};
    }

    // Runs `command` (with the boxes of `answers` answered, every other refused), on a full disk when
    // `full`; the boxes shown are given back, and the child windows are closed unsaved afterwards. With
    // `fullFrom`, the disk fills only as the box with that text shows (a command whose first action is
    // stored before it), and `atFull` runs just before.
    QStringList run(const std::function<void()>& command, const std::vector<Answer>& answers, bool full, const char* fullFrom = nullptr,
                    const std::function<void()>& atFull = {})
    {
        QStringList shown;
        {
            std::optional<FullDisk> disk;
            ScriptedMessages boxes;
            boxes.refuseUnexpected().requireOfferedAnswers();
            for (const Answer& a : answers)
                boxes.answerBeyondScript(QString::fromUtf8(a.textPart), a.answer);
            if (fullFrom)
                boxes.whileShown([&](const QString& text) {
                    if (!text.contains(QString::fromUtf8(fullFrom)) || disk)
                        return;
                    if (atFull)
                        atFull();
                    if (full)
                        disk.emplace();
                });
            {
                if (full && !fullFrom)
                    disk.emplace();
                FailedAction::deliver([&] {
                    command();
                    return true;
                });
                SettleEvents();
                dropPendingModalHandlers();
                disk.reset();
            }
            shown = boxes.shown();
        }
        ScriptedMessages closing;
        closing.refuseUnexpected().answerBeyondScript(QStringLiteral("Сохранить"), MsgAnswer::No);
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
        return shown;
    }

    // The editor a command opens gets `inEditor`, then is closed.
    static void inEachEditor(const std::function<void(StoreDocumentWindow*)>& inEditor)
    {
        whenModal<StoreDocumentWindow>([inEditor](StoreDocumentWindow* window) {
            inEditor(window);
            SettleEvents();
            if (window->isVisible())
                window->close();
            if (window->isVisible())
                window->done(QDialog::Rejected);
        });
    }
};

TEST_F(FailedCommits, EveryCommandThatWritesIsUndoneAndToldOnAFullDiskAndTheProgramGoesOn)
{
    const QString file = QDir::toNativeSeparators(currentDatabase()->path());
    const auto pressOk = [](StoreDocumentWindow* window) { QTest::mouseClick(window->okButton(), Qt::LeftButton); };
    const auto addLine = [](StoreDocumentWindow* window) {
        whenModal<RecordDialogWidget>([](RecordDialogWidget* dialog) {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        window->toolbarAction(QStringLiteral("keyAdd"))->trigger();
    };
    ListWindowWidget* list = nullptr;
    QPointer<MenuReqWindow> menuRequirement;
    const auto inList = [&](const char* menu, const char* idSql) {
        return [&list, this, menu, idSql] {
            list = openList(QString::fromLatin1(menu));
            ASSERT_TRUE(list);
            ASSERT_TRUE(selectRow(list, idSql));
        };
    };
    const auto listCommand = [&](const char* key) { return [&list, key] { list->runToolbarCommand(QString::fromLatin1(key)); }; };
    const auto editorCommand = [&](const char* key, std::function<void(StoreDocumentWindow*)> inEditor) {
        return [&list, key, inEditor] {
            inEachEditor(inEditor);
            list->runToolbarCommand(QString::fromLatin1(key));
        };
    };
    const std::vector<Answer> yes{{"Удалить", MsgAnswer::Yes},         {"Сохранить изменения?", MsgAnswer::Yes},
                                  {"Выполнить", MsgAnswer::Yes},       {"Утвердить", MsgAnswer::Yes},
                                  {"Для продолжения необходимо сохранить", MsgAnswer::Ok}};
    // A journal's deletion: «Да» to the row, then OK to «Удалить документ № … вместе со строками?» (an
    // OK/Cancel question: «Да» is no button of it).
    const std::vector<Answer> deleteYes{{"Удалить", MsgAnswer::Yes}, {"вместе со строками", MsgAnswer::Ok}};
    // The sample day issued as the shipped file has it, whatever a row before made a draft of it: the day
    // menu, its menu-requirement and their expense approved.
    const auto sampleDayIssued = [] {
        db::Database& database = *currentDatabase();
        database.execute(QStringLiteral("update day_menu set status=-1 where id=(select min(id) from day_menu)"));
        database.execute(QStringLiteral("update menutr set status=-1 where idm=(select min(idm) from menutr)"));
        database.execute(QStringLiteral("update expence_docum set status=-1 where id=(select id_ex from menutr where idm=(select min(idm) from menutr))"));
    };
    // «Инвентаризационная ведомость» of the first store today, a count typed for its first line, then
    // `inWindow`; the window is closed afterwards.
    const auto countInventory = [this](std::function<void(InventoryCountDialog*)> inWindow) {
        return [this, inWindow] {
            whenModal<ReportParameterDialog>([inWindow](ReportParameterDialog* dialog) {
                dialog->stockToDate->setDate(QDate::currentDate());
                whenModal<InventoryCountDialog>([inWindow](InventoryCountDialog* window) {
                    window->list()->setCurrentRow(1);
                    TypeKeys(window->countField(), QStringLiteral("1"));
                    QTest::keyClick(window->countField(), Qt::Key_Return);
                    inWindow(window);
                    SettleEvents();
                    if (window->isVisible())
                        window->close();
                    if (window->isVisible())
                        window->done(QDialog::Rejected);
                });
                dialog->confirm();
            });
            program->main->menuItem(QStringLiteral("mnuInVed"))->trigger();
        };
    };
    // The next record dialog gets `text` typed over its field `field`, and OK.
    const auto typeOverField = [](int field, const QString& text) {
        whenModal<RecordDialogWidget>([field, text](RecordDialogWidget* dialog) {
            ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
            dialog->focusField(field);
            QTest::qWait(1);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            TypeKeys(QApplication::focusWidget(), text);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
    };
    // The plan-menu's first plan day, with its menu type.
    const auto firstPlanDay = [] {
        const long long day = DbLookupValue(QStringLiteral("select min(id_day) as id from plan_menu"), QStringLiteral("id")).toLongLong();
        return PlanDayChoice{
            DbLookupValue(QStringLiteral("select id_type_menu from days where id=?"), QStringLiteral("id_type_menu"), {day}).toLongLong(), day};
    };
    const auto planDays = documentFlowHooks().choosePlanDays;
    const std::shared_ptr<void> planDaysBack(nullptr, [planDays](void*) { documentFlowHooks().choosePlanDays = planDays; });
    // The new period's file is chosen beside the working one.
    const QString newPeriodFile = dir.file(QStringLiteral("новый период.db"));
    const auto chooser = newPeriodFileChooser();
    newPeriodFileChooser() = [newPeriodFile](const QString&) { return newPeriodFile; };
    const std::shared_ptr<void> chooserBack(nullptr, [chooser](void*) { newPeriodFileChooser() = chooser; });
    // A stored document's OK that makes it a draft again, its issue taken back.
    const std::vector<Answer> draft{{"Выполнить", MsgAnswer::No}, {"Продолжить?", MsgAnswer::Yes}, {"Открыть меню-требование?", MsgAnswer::No},
                                    {"Сохранить изменения?", MsgAnswer::Yes}};
    // A new document kept as a draft.
    // (The expired stock's write-off the day's first write-off offers is not made.)
    const std::vector<Answer> newDraft{{"Выполнить автоматическое списание?", MsgAnswer::No},
                                       {"Для продолжения необходимо сохранить", MsgAnswer::Ok}, {"Сохранить изменения?", MsgAnswer::Yes},
                                       {"Выполнить", MsgAnswer::No}, {"Утвердить", MsgAnswer::No}};
    struct Case {
        const char* name;
        std::function<void()> prepare;   // with room on the disk
        std::function<void()> command;   // on the full disk
        std::vector<Answer> answers;
        bool changes = true;   // false: the command stores again what the file holds (a stored document executed anew)
        QStringList leftOut;   // the window's work copy, which its closing drops
        const char* fullFrom = nullptr;   // the box from which on the disk is full (the file compared from there)
        QString madeFile;      // a file the command makes beside the working one: named when refused, there once stored
    };
    const QStringList workCopy{QStringLiteral("MENUTR1"), QStringLiteral("MENUTM1"), QStringLiteral("MENUTR_POINT1")};
    const auto openMenuRequirement = [&] {
        list = openList(QStringLiteral("mnuM"));
        ASSERT_TRUE(list);
        ASSERT_TRUE(list->selectRowById(DbLookupValue(QStringLiteral("select min(idm) as id from menutr"), QStringLiteral("id")).toLongLong()));
        {
            ScriptedMessages opening;
            opening.refuseUnexpected();
            list->runToolbarCommand(QStringLiteral("keyEdit"));
            SettleEvents();
        }
        QMdiSubWindow* sub = program->main->mdiArea()->activeSubWindow();
        menuRequirement = sub ? qobject_cast<MenuReqWindow*>(sub->widget()) : nullptr;
        ASSERT_TRUE(menuRequirement);
    };
    const Case cases[] = {
        {"a receipt's OK", inList("mnuReceip", "select max(id) as id from receipt"), editorCommand("keyEdit", pressOk), yes, false},
        {"an expense's OK", inList("mnuExpense", "select max(id) as id from expence_docum"), editorCommand("keyEdit", pressOk), draft},
        {"a write-off's OK", inList("mnuSpisanie", "select max(id) as id from spisanie"), editorCommand("keyEdit", pressOk), draft},
        {"a new receipt saved for its first line", inList("mnuReceip", nullptr), editorCommand("keyAdd", addLine), newDraft},
        {"a new expense saved for its first line", inList("mnuExpense", nullptr), editorCommand("keyAdd", addLine), newDraft},
        {"a new write-off saved for its first line", inList("mnuSpisanie", nullptr), editorCommand("keyAdd", addLine), newDraft},
        {"a new order saved for its first line", inList("mnuOrder", nullptr), editorCommand("keyAdd", addLine), newDraft},
        {"a receipt made from an order", [&] {
             const long long order = undeliveredOrder();
             list = openList(QStringLiteral("mnuOrder"));
             ASSERT_TRUE(list);
             ASSERT_TRUE(list->selectRowById(order));
         },
         editorCommand("keyVvesti", [](StoreDocumentWindow*) {}), yes},
        {"the menu-requirement computed anew", openMenuRequirement,
         [&] { menuRequirement->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger(); },
         {{"Создать заново", MsgAnswer::Yes}}, false, workCopy},
        {"the menu-requirement's expense issued anew",
         [&] {
             openMenuRequirement();
             ScriptedMessages computing;
             computing.refuseUnexpected().answerBeyondScript(QStringLiteral("Создать заново"), MsgAnswer::Yes);
             menuRequirement->toolbar()->findChild<QAction*>(QStringLiteral("keyOtm"))->trigger();
             SettleEvents();
         },
         [&] {
             inEachEditor(pressOk);
             menuRequirement->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger();
         },
         {{"Выполнить", MsgAnswer::Yes}}, true, workCopy},
        {"the menu-requirement saved as a draft, its issue taken back",
         [&] {
             sampleDayIssued();
             openMenuRequirement();
         },
         [&] { menuRequirement->toolbar()->findChild<QAction*>(QStringLiteral("keySav"))->trigger(); },
         {{"Выполнить", MsgAnswer::No}, {"Продолжить?", MsgAnswer::Yes}}, true, workCopy},
        // «Нет» makes the issued day a draft; a day that is a draft already has nothing to store.
        {"a day menu's OK that makes it a draft",
         [&] {
             sampleDayIssued();
             inList("mnuDayMenu", "select min(id) as id from day_menu")();
         },
         editorCommand("keyEdit", pressOk), draft},
        {"a receipt redated", inList("mnuReceip", "select min(id) as id from receipt"),
         editorCommand("keyEdit",
                       [](StoreDocumentWindow* window) {
                           window->headerPanel()->dateField(OkCommand::DateField)
                               ->setValue(QDateTime(ShippedDatabase::kSampleDay.addDays(-1), QTime(0, 0), Qt::UTC));
                           QTest::mouseClick(window->okButton(), Qt::LeftButton);
                       }),
         {{"Выполнить", MsgAnswer::Yes}}},
        {"a batch's price corrected in its receipt", inList("mnuReceip", "select min(id) as id from receipt"),
         editorCommand("keyEdit",
                       [typeOverField](StoreDocumentWindow* window) {
                           window->lines()->setCurrentRow(1);
                           window->lines()->setRowSelected(1, true);
                           typeOverField(3, QStringLiteral("987,65"));
                           window->toolbarAction(QStringLiteral("keyEdit"))->trigger();
                       }),
         {{"Пересчитать дату реализации", MsgAnswer::No}}},
        // A new day menu filled from the plan-menu's first plan day, kept a draft.
        {"a new day menu filled from the plan-menu",
         [&] {
             documentFlowHooks().choosePlanDays = [firstPlanDay]() -> std::optional<QList<PlanDayChoice>> {
                 return QList<PlanDayChoice>{firstPlanDay()};
             };
             inList("mnuDayMenu", nullptr)();
         },
         editorCommand("keyAdd", pressOk), {{"Заполнить меню из плана-меню?", MsgAnswer::Yes}, {"Открыть меню-требование?", MsgAnswer::No}}},
        // A line deleted in a stored document's editor is written at once.
        {"a line deleted in a write-off's editor", inList("mnuSpisanie", "select min(id) as id from spisanie"),
         editorCommand("keyEdit",
                       [](StoreDocumentWindow* window) {
                           window->lines()->setCurrentRow(1);
                           window->lines()->setRowSelected(1, true);
                           window->toolbarAction(QStringLiteral("keyDel"))->trigger();
                       }),
         {{"Удалить выделенную строку?", MsgAnswer::Yes}}},
        // A journal's deletion asks twice: «Да» to the row, OK to its document with its lines.
        {"the sample write-off deleted from its journal", inList("mnuSpisanie", "select min(id) as id from spisanie"),
         listCommand("keyDel"), deleteYes},
        {"the sample order deleted from its journal", inList("mnuOrder", "select min(id) as id from orders"), listCommand("keyDel"),
         deleteYes},
        {"the automatic order's parameters", [] { dueAutomaticOrder(false); },
         [this] {
             // (The order the saved parameters make due is not made: its day is not chosen.)
             whenModal<AutoOrderDayDialog>([](AutoOrderDayDialog* chooser) { chooser->done(QDialog::Rejected); });
             whenModal<AutoOrderParametersDialog>([](AutoOrderParametersDialog* dialog) { QTest::mouseClick(dialog->Ok, Qt::LeftButton); });
             program->main->menuItem(QStringLiteral("mnuAvtPrich"))->trigger();
         },
         {{"Необходимо выполнить заказ", MsgAnswer::Ok}}},
        {"the examples deleted", [] {}, [&] { program->main->menuItem(QStringLiteral("mnuDelPrimer"))->trigger(); }, yes},
        // (The rows below make documents from the stock: the examples' deletion, above, refuses once they
        // draw on its batches.)
        {"an inventory's counts saved", [] {},
         countInventory([](InventoryCountDialog* window) { QTest::mouseClick(window->saveButton(), Qt::LeftButton); }),
         {{"Сохранить введенное", MsgAnswer::No}}},
        {"an inventory's documents made", [] {},
         countInventory([](InventoryCountDialog* window) { QTest::mouseClick(window->documentsButton(), Qt::LeftButton); }),
         {{"Сохранить введенное", MsgAnswer::No}, {"Создать черновики документов", MsgAnswer::Yes}}},
        {"a new period's database", [] {},
         [this] {
             whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) {
                 dialog->dayDate->setDate(ShippedDatabase::kSampleDay);
                 dialog->printButton->click();
             });
             program->main->menuItem(QStringLiteral("mnuNevDB"))->trigger();
         },
         {{"Будет создана новая база данных", MsgAnswer::Yes}, {"Открыть новую базу данных сейчас?", MsgAnswer::No}}, false, {}, nullptr,
         newPeriodFile},
        // The expired stock's write-off the due order makes first (the order itself not made: no day chosen).
        {"the expired stock written off",
         [] {
             dueAutomaticOrder(true);
             SaveSetting(QStringLiteral("User"), QStringLiteral("ExpiredStockAsked"), QString());
         },
         [this, pressOk] {
             inEachEditor(pressOk);
             whenModal<AutoOrderDayDialog>([](AutoOrderDayDialog* chooser) { chooser->done(QDialog::Rejected); });
             whenModal<AutoOrderParametersDialog>([](AutoOrderParametersDialog* dialog) { QTest::mouseClick(dialog->Ok, Qt::LeftButton); });
             program->main->menuItem(QStringLiteral("mnuAvtPrich"))->trigger();
         },
         {{"вышел срок годности", MsgAnswer::Yes}, {"Выполнить списание?", MsgAnswer::Yes}}, true, {}, "Необходимо выполнить заказ"},
        // The order is made once the saved parameters make it due: the disk fills after their commit.
        {"the automatic order", [] { dueAutomaticOrder(false); },
         [this, pressOk] {
             inEachEditor(pressOk);
             whenModal<AutoOrderDayDialog>([](AutoOrderDayDialog* chooser) { QTest::mouseClick(chooser->Ok, Qt::LeftButton); });
             whenModal<AutoOrderParametersDialog>([](AutoOrderParametersDialog* dialog) { QTest::mouseClick(dialog->Ok, Qt::LeftButton); });
             program->main->menuItem(QStringLiteral("mnuAvtPrich"))->trigger();
         },
         {{"Утвердить заказ?", MsgAnswer::Yes}}, true, {}, "Необходимо выполнить заказ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        // The file as the command found it: at its start, or as the disk filled.
        std::optional<FileState> before;
        if (!c.fullFrom)
            before = fileState(c.leftOut);
        const QStringList shown = run(c.command, c.answers, true, c.fullFrom, [&] { before = fileState(c.leftOut); });
        const std::string boxes = shown.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(before) << boxes;
        EXPECT_EQ(currentDatabase()->transactionLevel(), 0) << boxes;
        const QStringList told = shown.filter(QStringLiteral("недостаточно места"), Qt::CaseInsensitive);
        EXPECT_EQ(told.size(), 1) << boxes;
        const QString named = c.madeFile.isEmpty() ? file : QDir::toNativeSeparators(c.madeFile);
        EXPECT_TRUE(!told.isEmpty() && told.front().contains(named)) << boxes;
        const FileState after = fileState(c.leftOut);
        EXPECT_EQ(difference(before->rows, after.rows), "") << boxes;
        // (A window's work copy its closing dropped is all that may differ.)
        EXPECT_TRUE(!c.leftOut.isEmpty() || after.bytes == before->bytes) << boxes;
        if (!c.madeFile.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(c.madeFile)) << boxes;

        // The program goes on: the same command with room on the disk is stored.
        c.prepare();
        if (!c.fullFrom)
            before = fileState(c.leftOut);
        const QStringList again = run(c.command, c.answers, false, c.fullFrom, [&] { before = fileState(c.leftOut); });
        const std::string againBoxes = again.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(again.filter(QStringLiteral("не выполнено")).isEmpty() && again.filter(QStringLiteral("не создана")).isEmpty())
            << againBoxes;
        if (c.changes)
            EXPECT_NE(difference(before->rows, fileState(c.leftOut).rows), "") << againBoxes;
        if (!c.madeFile.isEmpty())
            EXPECT_TRUE(QFileInfo::exists(c.madeFile)) << againBoxes;
    }
}

// The same on the reference books, the tech cards, the plan-menu and its analysis, the imports and the
// file's upkeep: each command that writes, run with no room left on the disk, is undone and told once,
// naming the file and the cause; the file is row for row and byte for byte as before it; and the same
// command run again with room is stored.
TEST_F(FailedCommits, EveryReferencePlanningAndExchangeCommandThatWritesIsUndoneAndToldOnAFullDisk)
{
    const QString file = QDir::toNativeSeparators(currentDatabase()->path());
    db::Database& database = *currentDatabase();
    ListWindowWidget* list = nullptr;
    QPointer<PlanMenuWindow> plan;
    const auto inList = [&](const char* menu, const char* idSql) {
        return [&list, this, menu, idSql] {
            list = openList(QString::fromLatin1(menu));
            ASSERT_TRUE(list);
            ASSERT_TRUE(selectRow(list, idSql));
        };
    };
    const auto listCommand = [&](const char* key) { return [&list, key] { list->runToolbarCommand(QString::fromLatin1(key)); }; };
    // A row of a list opened in its record dialog, its first filled text box changed by `typed`, and OK.
    const auto recordCommand = [&](const char* key, const char* typed) {
        return [&list, key, typed] {
            whenModal<RecordDialogWidget>([typed](RecordDialogWidget* dialog) {
                for (int i = 0; i < dialog->fieldCount(); ++i) {
                    QLineEdit* box = dialog->panel()->lineEdit(i);
                    if (box && box->isEnabled() && !box->isReadOnly() && !box->text().trimmed().isEmpty()) {
                        dialog->setFieldText(i, box->text() + QString::fromUtf8(typed));
                        break;
                    }
                }
                QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
                SettleEvents();
                if (dialog->isVisible())
                    dialog->cancel();
                if (dialog->isVisible())
                    dialog->done(QDialog::Rejected);
            });
            list->runToolbarCommand(QString::fromLatin1(key));
        };
    };
    // A card editor the list opens gets `inEditor`, then is closed.
    const auto cardCommand = [&](std::function<void(QDialog*)> inEditor) {
        return [&list, inEditor] {
            whenModal<QDialog>([inEditor](QDialog* editor) {
                inEditor(editor);
                SettleEvents();
                if (editor->isVisible())
                    editor->close();
                if (editor->isVisible())
                    editor->done(QDialog::Rejected);
            });
            list->runToolbarCommand(QStringLiteral("keyEdit"));
        };
    };
    const auto typeIntoName = [](QLineEdit* name) {
        ASSERT_TRUE(name);
        name->setFocus();
        name->end(false);
        QTest::keyClicks(name, QStringLiteral("1"));
    };
    // A unit of measure of the test's own, which no product uses.
    const auto ownUnit = [&] {
        database.execute(QStringLiteral("INSERT INTO ed_izmer (ename, koef) VALUES ('ед. пробы', 1)"));
        inList("mnuEdIzmer", "select max(id) as id from ed_izmer")();
    };
    const auto openPlan = [&] {
        program->main->menuItem(QStringLiteral("mnuPlan"))->trigger();
        SettleEvents();
        QMdiSubWindow* sub = program->main->mdiArea()->activeSubWindow();
        plan = sub ? qobject_cast<PlanMenuWindow*>(sub->widget()) : nullptr;
        ASSERT_TRUE(plan);
    };
    // Makes current the plan-menu's first cell that `wanted` takes; what it stands for.
    const auto planCell = [&](const std::function<bool(const PlanMenuCellIds&)>& wanted) {
        QTableWidget& grid = *plan->grid();
        for (int r = 0; r < grid.rowCount(); ++r)
            for (int c = 1; c < grid.columnCount(); ++c) {
                const PlanMenuCellIds ids = ResolveGridCell(plan->gridModel(), r, c);
                if (wanted(ids)) {
                    grid.setCurrentCell(r, c);
                    plan->followCurrentCell();
                    return ids;
                }
            }
        return PlanMenuCellIds{};
    };
    const auto aDish = [](const PlanMenuCellIds& ids) { return ids.cardId != 0 && ids.lineId != 0; };

    // The card's file, written with room on the disk: read back, its card is new to the file once the
    // card is renamed.
    TempDir folder;
    const QString cardsFile = folder.file(QStringLiteral("Карта"));
    const auto chooser = techCardFileChooser();
    const auto question = techCardImportQuestion();
    techCardFileChooser() = [cardsFile](bool save, const QString&) { return save ? cardsFile : cardsFile + QStringLiteral(".xml"); };
    techCardImportQuestion() = {};
    // The dish the dish list shows first.
    long long card = 0;
    {
        inList("mnuCards1", nullptr)();
        card = list->selectedId(ListWindow::Which::Master);
        ScriptedMessages exporting;
        exporting.expect(QStringLiteral("выгружены в файл"));
        list->runToolbarCommand(QStringLiteral("keyExp"));
        SettleEvents();
        program->main->mdiArea()->closeAllSubWindows();
        SettleEvents();
    }
    ASSERT_GT(card, 0);
    ASSERT_TRUE(QFileInfo::exists(cardsFile + QStringLiteral(".xml")));

    // A norms workbook of a product and an eater type of the file.
    const QString workbook = folder.file(QStringLiteral("нормы.xlsx"));
    {
        const QString product = DbLookupValue(QStringLiteral("select pname from products where id=(select min(id) from products)"),
                                              QStringLiteral("pname")).toString();
        const QString eater = DbLookupValue(QStringLiteral("select shname from type_eating where id=(select min(id) from type_eating "
                                                           "where status=-1)"),
                                            QStringLiteral("shname")).toString();
        Workbook book;
        Worksheet* sheet = book.sheet(0);
        const QStringList header{QStringLiteral("Группа"), QStringLiteral("Продукт"), QStringLiteral("Норма"), QStringLiteral("Тип")};
        for (int c = 0; c < header.size(); ++c)
            sheet->setText(1, c + 1, header.at(c));
        sheet->setText(2, 1, QStringLiteral("Проба"));
        sheet->setText(2, 2, product);
        sheet->setNumber(2, 3, 12.5);
        sheet->setText(2, 4, eater);
        ASSERT_TRUE(book.save(workbook));
    }

    const OwnerCopyHooks hooks = ownerCopyHooks();
    // The norms copied to the last eater type offered.
    ownerCopyHooks().chooseFromList = [](const QString&, const QString&, const ChoiceItems& items, long long) -> std::optional<long long> {
        if (items.isEmpty())
            return std::nullopt;
        return items.last().second;
    };

    struct Case {
        const char* name;
        std::function<void()> prepare;   // with room on the disk
        std::function<void()> command;   // on the full disk
        std::vector<Answer> answers;
        bool changes = true;   // false: the command stores again what the file holds
    };
    const std::vector<Answer> closingUnsaved{{"Сохранить", MsgAnswer::No}, {"Пересчитать", MsgAnswer::No}};
    const Case cases[] = {
        {"a product's OK", inList("mnuProducts1", nullptr),
         cardCommand([&](QDialog* editor) {
             auto* product = qobject_cast<ProductEditor*>(editor);
             ASSERT_TRUE(product);
             typeIntoName(product->fieldPanel()->lineEdit(product_field::Name));
             QTest::mouseClick(product->okButton(), Qt::LeftButton);
         }),
         closingUnsaved},
        {"a tech card's «Сохранить карту»", inList("mnuCards1", nullptr),
         cardCommand([&](QDialog* editor) {
             auto* techCard = qobject_cast<TechCardEditor*>(editor);
             ASSERT_TRUE(techCard);
             typeIntoName(techCard->fieldPanel()->lineEdit(card_field::Name));
             QTest::mouseClick(techCard->okButton(), Qt::LeftButton);
         }),
         closingUnsaved},
        {"a tech card's «Пересчитать»", inList("mnuCards1", nullptr),
         cardCommand([&](QDialog* editor) {
             auto* techCard = qobject_cast<TechCardEditor*>(editor);
             ASSERT_TRUE(techCard);
             QTest::mouseClick(techCard->recalculateButton(), Qt::LeftButton);
         }),
         closingUnsaved, false},
        {"a tech card's ingredient deleted", inList("mnuCards1", nullptr),
         cardCommand([&](QDialog* editor) {
             auto* techCard = qobject_cast<TechCardEditor*>(editor);
             ASSERT_TRUE(techCard);
             ListViewControl& rows = *techCard->ingredientList();
             rows.setFocus();
             rows.setCurrentRow(1);
             rows.setRowSelected(1, true);
             techCard->runToolbarCommand(QStringLiteral("keyDel"));
         }),
         {{"Удалить", MsgAnswer::Yes}, {"Сохранить", MsgAnswer::No}, {"Пересчитать", MsgAnswer::No}}, false},
        {"a unit's OK", ownUnit, recordCommand("keyEdit", "1"), {}},
        {"a unit copied", ownUnit, recordCommand("keyCopy", " (копия)"), {}},
        {"a unit deleted", ownUnit, listCommand("keyDel"), {{"Удалить", MsgAnswer::Yes}}},
        {"an eater type's OK", inList("mnuTEating", "select min(id) as id from type_eating where status=-1"), recordCommand("keyEdit", "1"), {}},
        {"a meal moved down", inList("mnuEating", nullptr), listCommand("keyDown"), {}},
        {"the norms copied to another eater type", inList("mnuNorms", nullptr), listCommand("keyCopy1"),
         {{"уже введены данные о нормах", MsgAnswer::Yes}, {"Копирование выполнено", MsgAnswer::Ok}}},
        {"the norms imported from a workbook", inList("mnuNorms", nullptr),
         [&] {
             whenModal<QFileDialog>([workbook](QFileDialog* files) { acceptFileDialog(files, workbook); });
             whenModal<SpreadsheetImportDialog>([](SpreadsheetImportDialog* dialog) {
                 dialog->okButton().click();
                 SettleEvents();
                 if (dialog->isVisible())
                     dialog->done(QDialog::Rejected);
             });
             list->runToolbarCommand(QStringLiteral("keyImp"));
         },
         {{"Импортировано строк", MsgAnswer::Ok}}},
        {"the norms of an eater type deleted", inList("mnuNorms", nullptr), listCommand("keyDelAll"), {{"Удалить нормы", MsgAnswer::Ok}}},
        {"a tech card read from its file", [&] {
             database.execute(QStringLiteral("UPDATE card_recipes SET cname = cname & '1' WHERE id = ?"), {card});
             inList("mnuCards1", nullptr)();
         },
         listCommand("keyImp"), {{"Загружено технологических карт", MsgAnswer::Ok}, {"не заданы выходы", MsgAnswer::Ok}, {"добавлены", MsgAnswer::Ok}}},
        {"the cards' composition counted anew", inList("mnuCards2", nullptr), listCommand("keyper"),
         {{"Рассчитывать химический состав", MsgAnswer::No}, {"Расчет химического состава завершен", MsgAnswer::Ok}}, false},
        {"the composition of every card counted anew", inList("mnuCards2", nullptr), listCommand("keyper"),
         {{"Рассчитывать химический состав", MsgAnswer::Yes}, {"Расчет химического состава завершен", MsgAnswer::Ok}}, false},
        {"the cards' cost counted anew", inList("mnuCards1", nullptr), listCommand("keyStoimBl"),
         {{"Пересчитать стоимость", MsgAnswer::Yes}, {"Пересчет выполнен", MsgAnswer::Ok}}, false},
        {"a plan-menu's dish deleted", [&] {
             openPlan();
             ASSERT_NE(planCell(aDish).lineId, 0);
         },
         [&] { plan->runToolbarCommand(QStringLiteral("keyDel")); }, {{"Удалить", MsgAnswer::Yes}}},
        {"a plan-menu's dish copied into another day", [&] {
             openPlan();
             const PlanMenuCellIds dish = planCell(aDish);
             ASSERT_NE(dish.lineId, 0);
             plan->CutOrCopyCell(true);
             ASSERT_TRUE(plan->copyPending());
             ASSERT_NE(planCell([&](const PlanMenuCellIds& ids) {
                           return ids.cardId == 0 && ids.mealId != 0 && ids.dayId != 0 && ids.dayId != dish.dayId
                                  && DbRecordCount(currentDatabase(), QStringLiteral("select id from plan_menu where id_day=? and id_card_recipes=?"),
                                                   {ids.dayId, dish.cardId}) == 0;
                       }).dayId,
                       0);
         },
         [&] { plan->PasteDish(); }, {{"Все равно добавить?", MsgAnswer::Yes}}},
        {"the plan-menu's norms analysis", [] {},
         [&] {
             whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) {
                 // (the plan-menu an earlier run chose, kept in the settings, may be of another file: none is
                 // chosen then, and the user picks one)
                 if (dialog->listCombo->currentIndex() < 0)
                     dialog->listCombo->setCurrentIndex(0);
                 dialog->printButton->click();
             });
             program->main->menuItem(QStringLiteral("mnuPM"))->trigger();
         },
         {}, false},
        {"the file compacted", [] {}, [&] { program->main->menuItem(QStringLiteral("mnuToolsAcc"))->trigger(); },
         {{"Сжатие базы данных завершено", MsgAnswer::Ok}}, false},
        // (Last: the shipped plan-menu is gone after it.)
        {"the plan-menu deleted whole", openPlan, [&] { plan->runToolbarCommand(QStringLiteral("keyDelAll")); },
         {{"Удалить план-меню", MsgAnswer::Ok}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        const FileState before = fileState();
        const QStringList shown = run(c.command, c.answers, true);
        const std::string boxes = shown.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(currentDatabase()->transactionLevel(), 0) << boxes;
        const QStringList told = shown.filter(QStringLiteral("недостаточно места"));
        EXPECT_EQ(told.size(), 1) << boxes;
        EXPECT_TRUE(!told.isEmpty() && told.front().contains(file)) << boxes;
        const FileState after = fileState();
        EXPECT_EQ(difference(before.rows, after.rows), "") << boxes;
        EXPECT_TRUE(after.bytes == before.bytes) << boxes;

        // The program goes on: the same command with room on the disk is stored.
        c.prepare();
        const FileState again = fileState();
        const QStringList shownAgain = run(c.command, c.answers, false);
        const std::string againBoxes = shownAgain.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(shownAgain.filter(QStringLiteral("не выполнен")).isEmpty()) << againBoxes;
        EXPECT_TRUE(shownAgain.filter(QStringLiteral("недостаточно места")).isEmpty()) << againBoxes;
        if (c.changes)
            EXPECT_NE(difference(again.rows, fileState().rows), "") << againBoxes;
    }
    ownerCopyHooks() = hooks;
    techCardFileChooser() = chooser;
    techCardImportQuestion() = question;
}
