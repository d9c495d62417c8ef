// A user action whose statement or commit the disk refuses ends itself, not the program: what it began
// is rolled back, the user is told the file and the cause, and the next action is answered. The action
// here is a button's click delivered as the program's event loop delivers it.
#include "WorkingDatabase.h"
#include "support/FullDisk.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/common/FailedAction.h"
#include "platform/core/LongWork.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

class FailedActions : public ::testing::Test {
protected:
    void SetUp() override { work.createTables(); }
    db::Database& database() { return *appState().currentDatabase; }
    long long suppliers() { return database().lookupValue(QStringLiteral("select count(*) as n from supplier"), QStringLiteral("n"))->toLongLong(); }
    WorkingDatabase work;
};

}  // namespace

// A click whose commit fails on a full disk: the transaction it began is undone, the message names the
// file's folder and the cause, and the next click is answered and stored.
TEST_F(FailedActions, AClickWhoseCommitTheFullDiskRefusesIsUndoneToldAndTheNextOneStored)
{
    const QString path = database().path();
    const long long before = suppliers();
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, [&] {
        database().beginTrans();
        for (int i = 0; i < 400; ++i)
            database().execute(QStringLiteral("insert into supplier (sname) values (?)"), {QString(200, QChar(u'я')) + QString::number(i)});
        database().commitTrans();
    });
    const auto click = [&] {
        return FailedAction::deliver([&] {
            QTest::mouseClick(&button, Qt::LeftButton);
            return true;
        });
    };
    ScriptedMessages messages;
    messages.refuseUnexpected();
    bool answered = true;
    {
        const FullDisk full(rlim_t(QFileInfo(path + QStringLiteral("-wal")).size() + 100));
        answered = click();
    }
    EXPECT_FALSE(answered);
    ASSERT_EQ(messages.shown().size(), 1) << messages.shown().join('\n').toStdString();
    const QString told = messages.shown().front();
    EXPECT_TRUE(told.startsWith(QStringLiteral("Действие не выполнено: ошибка при работе с базой данных «%1». На диске недостаточно места: "
                                               "освободите место на диске с базой данных (папка %2)")
                                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(QFileInfo(path).absolutePath()))))
        << told.toStdString();
    EXPECT_TRUE(told.endsWith(QStringLiteral("Изменения не записаны."))) << told.toStdString();
    EXPECT_EQ(messages.requests().front().icon, MsgIcon::Error);
    EXPECT_EQ(database().transactionLevel(), 0);
    EXPECT_EQ(suppliers(), before);

    // The program answers: the same click with room on the disk is stored whole.
    EXPECT_TRUE(click());
    EXPECT_EQ(messages.shown().size(), 1);
    EXPECT_EQ(suppliers(), before + 400);
}

// Each cause is told as it is, with the file where the database was the cause; the transactions the
// action began are undone, and those of an action around it (a message's event loop inside a longer
// action) are left to it.
TEST_F(FailedActions, EachCauseIsToldAsItIsAndOnlyTheActionsOwnTransactionsAreUndone)
{
    const QString file = QDir::toNativeSeparators(database().path());
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString told;
    };
    const Case cases[] = {
        {"a read-only file", [] { throw db::DbError(QStringLiteral("Файл базы данных доступен только для чтения (attempt to write a readonly database)"), QString(), 8); },
         QStringLiteral("Действие не выполнено: ошибка при работе с базой данных «%1». Причина: Файл базы данных доступен только для чтения "
                        "(attempt to write a readonly database). Изменения не записаны.").arg(file)},
        {"a removed file", [] { throw db::DbError(QStringLiteral("Ошибка ввода-вывода (disk I/O error)."), QString(), 10); },
         QStringLiteral("Действие не выполнено: ошибка при работе с базой данных «%1». Причина: Ошибка ввода-вывода (disk I/O error). "
                        "Изменения не записаны.").arg(file)},
        {"work stopped by the user", [] { throw WorkStopped(); }, QStringLiteral("Работа прервана. Изменения не записаны.")},
        {"not the database", [] { throw std::runtime_error("Нет памяти"); },
         QStringLiteral("Действие не выполнено. Причина: Нет памяти. Изменения не записаны.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long long before = suppliers();
        ScriptedMessages messages;
        messages.refuseUnexpected();
        // An action around it holds a transaction of its own.
        database().beginTrans();
        database().execute(QStringLiteral("insert into supplier (sname) values (\"снаружи\")"));
        const bool done = FailedAction::run([&] {
            database().beginTrans();
            database().beginTrans();
            database().execute(QStringLiteral("insert into supplier (sname) values (\"внутри\")"));
            c.fail();
        });
        EXPECT_FALSE(done);
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_EQ(messages.shown().front(), c.told);
        EXPECT_EQ(database().transactionLevel(), 1);
        EXPECT_EQ(suppliers(), before + 1);
        database().rollback();
        EXPECT_EQ(suppliers(), before);
    }
}
