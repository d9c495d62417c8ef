// The question a journal asks before it deletes the selected row, in the running program on a database
// made by the first start: each document is named by its number and date, never by its status.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/ScriptedMessages.h"

#include "data/common/DbAccess.h"
#include "lists/ListWindowWidget.h"
#include "platform/db/Database.h"
#include "platform/db/StoredValue.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <optional>

namespace {

class RowDeletionNames : public OnAShippedDatabase {
protected:
    std::optional<RunningProgram> program;
    void SetUp() override
    {
        OnAShippedDatabase::SetUp();
        program.emplace();
        ASSERT_TRUE(program->main);
    }
    void TearDown() override
    {
        program.reset();
        OnAShippedDatabase::TearDown();
    }
};

}  // namespace

// Every journal that holds a sample document: the selected document's deletion is asked by its number
// and date as the document holds them, and «Нет» deletes nothing.
TEST_F(RowDeletionNames, EveryJournalNamesTheDocumentByNumberAndDate)
{
    struct Journal {
        const char* item;
        const char* document;   // the sample document's id, its number and date
        const char* table;      // counted before and after
    };
    const Journal journals[] = {
        {"mnuDayMenu", "select id, nom as n, ddate as d from day_menu", "day_menu"},
        {"mnuM", "select r.idm as id, d.nom as n, d.ddate as d from menutr as r, menutm as m, day_menu as d where m.idm=r.idm and "
                 "d.id=m.id_day_menu",
         "menutr"},
        {"mnuExpense", "select id, [№docum] as n, ddate as d from expence_docum", "expence_docum"},
        {"mnuReceip", "select id, [№docum] as n, rdate as d from receipt", "receipt"},
        {"mnuSpisanie", "select id, [№docum] as n, wdate as d from spisanie", "spisanie"},
        {"mnuOrder", "select id, [№docum] as n, odate as d from orders", "orders"},
    };
    const QStringList statuses{QStringLiteral("Выполн"), QStringLiteral("Черновик"), QStringLiteral("Утвержд"), QStringLiteral("Поставлен")};
    MainWindow& main = *program->main;
    for (const Journal& j : journals) {
        SCOPED_TRACE(j.item);
        const QString sql = QString::fromUtf8(j.document);
        const long long id = DbLookupValue(sql, QStringLiteral("id")).toLongLong();
        ASSERT_GT(id, 0);
        const QString number = DbLookupValue(sql, QStringLiteral("n")).toString().trimmed();
        const QDate date = db::stored::dayOf(DbLookupValue(sql, QStringLiteral("d")));
        ASSERT_FALSE(number.isEmpty());
        ASSERT_TRUE(date.isValid());
        main.menuItem(QString::fromLatin1(j.item))->trigger();
        QApplication::processEvents();
        auto* journal = qobject_cast<ListWindowWidget*>(main.mdiArea()->activeSubWindow()->widget());
        ASSERT_TRUE(journal);
        if (auto* from = journal->findChild<QDateEdit*>(QStringLiteral("DTPicker2")))
            from->setDate(date.addDays(-1));
        if (auto* to = journal->findChild<QDateEdit*>(QStringLiteral("DTPicker3")))
            to->setDate(date.addDays(1));
        QApplication::processEvents();
        ASSERT_TRUE(journal->selectRowById(id));
        const long long count = DbRecordCount(QStringLiteral("select * from %1").arg(QString::fromLatin1(j.table)));
        ScriptedMessages script;
        script.expect(QStringLiteral("Удалить выделенн"), MsgAnswer::No);
        journal->runToolbarCommand(QStringLiteral("keyDel"));
        QApplication::processEvents();
        ASSERT_EQ(script.shown().size(), 1);
        const QString asked = script.shown().front();
        EXPECT_TRUE(asked.contains(QStringLiteral("«№ %1 от %2»").arg(number, date.toString(QStringLiteral("dd.MM.yyyy")))))
            << asked.toStdString();
        for (const QString& status : statuses)
            EXPECT_FALSE(asked.contains(status)) << asked.toStdString();
        EXPECT_EQ(DbRecordCount(QStringLiteral("select * from %1").arg(QString::fromLatin1(j.table))), count);
        journal->parentWidget()->close();
        QApplication::processEvents();
    }
}
