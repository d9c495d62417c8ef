// The period of a journal in the running program: a document saved from the journal is shown in it
// whatever its date, the period chosen is kept for the journal, and a document made by a command
// elsewhere appears in its open journal.
#include "support/MenuWindows.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"
#include "RunningProgram.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/ListCatalogue.h"
#include "lists/ListWindowWidget.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/Recordset.h"
#include "dialogs/FieldPanel.h"
#include "shell/MainWindow.h"
#include "store/StoreDocumentWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

ListWindowWidget* openJournal(MainWindow& main, const char* item)
{
    main.menuItem(QString::fromLatin1(item))->trigger();
    QApplication::processEvents();
    return ActiveChildWindow<ListWindowWidget>(main);
}

void closeJournal(ListWindowWidget* journal)
{
    journal->parentWidget()->close();
    QApplication::processEvents();
}

QList<long long> rowIds(ListWindowWidget& journal)
{
    QList<long long> ids;
    ListViewControl& rows = journal.masterList();
    for (int r = 1; r <= rows.rowCount(); ++r)
        ids << rows.text(r, rows.columnCount()).toLongLong();
    return ids;
}

struct Period {
    QDate start, end;
    bool operator==(const Period&) const = default;
};

Period shownPeriod(ListWindowWidget& journal) { return {journal.picker(0)->date(), journal.picker(1)->date()}; }

}  // namespace

TEST(JournalPeriod, AReceiptSavedForTomorrowStaysInItsJournalAndTheJournalKeepsItsPeriod)
{
    for (const char* key : {"PeriodStart24", "PeriodEnd24", "PeriodStart28", "PeriodEnd28"})
        DeleteSetting(appExeName(), QStringLiteral("User"), QString::fromLatin1(key));
    RunningProgram program;
    ASSERT_NE(program.main, nullptr);
    db::Database& database = *appState().currentDatabase;
    const QDate today = QDate::currentDate();
    const QDate tomorrow = today.addDays(1);

    ListWindowWidget* journal = openJournal(*program.main, "mnuReceip");
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(shownPeriod(*journal), (Period{today.addDays(-7), today}));

    // A new receipt dated tomorrow, saved as a draft in the editor the journal opens.
    ScriptedMessages messages;
    // Orders not yet received (made by other tests of this database) are offered first.
    if (DbRecordCount(FillListSql(ListOpenOrders, ListSqlQuery)) > 0)
        messages.expect(QStringLiteral("Выполнить приход по заказу?"), MsgAnswer::No);
    messages.expect(QStringLiteral("Выполнить приход?"), MsgAnswer::No);
    bool edited = false;
    whenModal<StoreDocumentWindow>([&](StoreDocumentWindow* editor) {
        edited = true;
        editor->headerPanel()->dateField(1)->setValue(QDateTime(tomorrow, QTime(0, 0)));
        QTest::mouseClick(editor->okButton(), Qt::LeftButton);
    });
    journal->button(QStringLiteral("keyAdd"))->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(edited);
    EXPECT_TRUE(messages.allUsed());
    const long long saved = database.openRecordset(QStringLiteral("select max(id) from receipt"), db::RecordsetType::Snapshot)->value(0).toLongLong();
    ASSERT_GT(saved, 0);
    EXPECT_EQ(database.openRecordset(QStringLiteral("select rdate from receipt where id=%1").arg(saved), db::RecordsetType::Snapshot)->value(0).toDate(), tomorrow);

    // The journal reaches tomorrow, shows the receipt selected and says why its period changed.
    EXPECT_EQ(shownPeriod(*journal), (Period{today.addDays(-7), tomorrow}));
    EXPECT_TRUE(rowIds(*journal).contains(saved));
    EXPECT_EQ(journal->selectedId(ListWindow::Which::Master), saved);
    EXPECT_TRUE(program.main->panelText(1).startsWith(QStringLiteral("Период журнала расширен"))) << program.main->panelText(1).toStdString();
    // A period that reaches today is kept as days from today, so that it moves on with the calendar.
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("PeriodStart24")), QStringLiteral("-7"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("PeriodEnd24")), QStringLiteral("1"));

    closeJournal(journal);
    journal = openJournal(*program.main, "mnuReceip");
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(shownPeriod(*journal), (Period{today.addDays(-7), tomorrow}));
    EXPECT_TRUE(rowIds(*journal).contains(saved));

    // A period of the past chosen in the pickers is kept as its dates, for this journal only.
    journal->picker(0)->setDate(QDate(2025, 1, 1));
    journal->picker(1)->setDate(QDate(2025, 1, 31));
    EXPECT_FALSE(rowIds(*journal).contains(saved));
    closeJournal(journal);
    journal = openJournal(*program.main, "mnuReceip");
    ASSERT_NE(journal, nullptr);
    EXPECT_EQ(shownPeriod(*journal), (Period{QDate(2025, 1, 1), QDate(2025, 1, 31)}));
    closeJournal(journal);
    ListWindowWidget* orders = openJournal(*program.main, "mnuOrder");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(shownPeriod(*orders), (Period{today.addDays(-7), today}));
}
