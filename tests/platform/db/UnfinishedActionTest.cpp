// An action under way leaves a marker that only a program gone in the middle of it leaves behind: the
// next start of its database tells of it in one line and removes it; a running program's marker is
// not touched, nor one of another database of the folder. Whether it was stored is what its database
// file says: the commit that stores it writes the action's mark with its changes.
#include "platform/core/Folders.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "platform/db/UnfinishedAction.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList markers()
{
    return QDir(Folders::dataFolder()).entryList({QStringLiteral(".action.*.unfinished")}, QDir::Files | QDir::Hidden);
}

// What a program killed in the middle of `work` leaves.
void killedDuring(const std::function<void()>& work)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        work();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
}

const QString kDatabase = QStringLiteral("/srv/Корвел/revoded.db");
const QString kOther = QStringLiteral("/srv/Корвел/revoded-2025.db");

}  // namespace

TEST(UnfinishedAction, OnlyAnActionCutShortIsToldAtTheNextStart)
{
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder()));
    ASSERT_TRUE(UnfinishedAction::takeInterrupted(kDatabase).isEmpty());
    // Finished: nothing left, nothing told.
    {
        const UnfinishedAction done(QStringLiteral("выполнение документа «Приход № 1 от 01.12.2026»"), QStringLiteral("документ остался черновиком"),
                                    kDatabase);
        EXPECT_EQ(markers().size(), 1);
        // Under way in this program (as in another copy at work): not told, not removed.
        EXPECT_TRUE(UnfinishedAction::takeInterrupted(kDatabase).isEmpty());
        EXPECT_EQ(markers().size(), 1);
    }
    EXPECT_TRUE(markers().isEmpty());
    EXPECT_TRUE(UnfinishedAction::takeInterrupted(kDatabase).isEmpty());

    // Cut short: a program that ends without finishing the action (as a kill ends it) leaves its marker.
    killedDuring([] {
        new UnfinishedAction(QStringLiteral("расход продуктов по меню-требованию на 03.12.2026"),
                             QStringLiteral("расход за этот день и остатки на складе остались прежними"), kDatabase);
    });
    ASSERT_EQ(markers().size(), 1);
    const QStringList told = UnfinishedAction::takeInterrupted(kDatabase);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front(), QStringLiteral("Прошлая работа программы прервалась во время действия «расход продуктов по меню-требованию "
                                           "на 03.12.2026»: оно не выполнено, расход за этот день и остатки на складе остались "
                                           "прежними. Ничего из записанного раньше не потеряно."));
    EXPECT_FALSE(told.front().contains(QLatin1Char('\n')));
    EXPECT_TRUE(markers().isEmpty());
    EXPECT_TRUE(UnfinishedAction::takeInterrupted(kDatabase).isEmpty());
}

// The marker belongs to its database: the start of another database of the same data folder neither
// tells it nor removes it; the next start of its own database does, once.
TEST(UnfinishedAction, AMarkerIsToldOnlyAtTheStartOfItsOwnDatabase)
{
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder()));
    killedDuring([] {
        new UnfinishedAction(QStringLiteral("выполнение документа «Расход № 3 от 02.12.2026»"),
                             QStringLiteral("документ и остатки на складе остались прежними"), kDatabase);
    });
    ASSERT_EQ(markers().size(), 1);
    EXPECT_TRUE(UnfinishedAction::takeInterrupted(kOther).isEmpty());
    EXPECT_EQ(markers().size(), 1);
    // The same file named another way (a relative path, a doubled separator) is the same database.
    const QStringList told = UnfinishedAction::takeInterrupted(QStringLiteral("/srv//Корвел/./revoded.db"));
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("«выполнение документа «Расход № 3 от 02.12.2026»»"))) << told.front().toStdString();
    EXPECT_TRUE(markers().isEmpty());
}

// An action of steps says, before each step's commit, what the step leaves; an action begun inside
// another on the same database is a part of it and leaves no marker of its own, but gives its words to
// an outer one that has none (a document's OK that turns out to execute it); an action on another
// database is its own.
TEST(UnfinishedAction, StepsSayWhatTheyLeaveAndPartsSpeakThroughTheOuterAction)
{
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder()));
    TempDir dir;
    const QString file = dir.file(QStringLiteral("revoded.db"));
    db::Database::create(file)->execute(QStringLiteral("CREATE TABLE expence_docum (id LONG, status LONG)"));
    killedDuring([&] {
        auto database = db::Database::open(file, true);
        auto* issue = new UnfinishedAction(QStringLiteral("выполнение расхода по меню-требованию на 03.12.2026"),
                                           QStringLiteral("меню-требование и расход за этот день остались такими, какими были"), file);
        // Parts on the way: the approval in the expense's editor has words of its own, which the outer
        // action's keep.
        new UnfinishedAction(QStringLiteral("выполнение документа «Расход № 4 от 03.12.2026»"), QStringLiteral("документ остался черновиком"),
                             file);
        database->beginTrans();
        database->execute(QStringLiteral("INSERT INTO expence_docum (id, status) VALUES (4, 0)"));
        issue->leftByNextCommit(QStringLiteral("меню-требование сохранено, его расход записан черновиком и не выполнен"));
        database->commitTrans();
        // The next step is said, and never committed.
        database->beginTrans();
        database->execute(QStringLiteral("UPDATE expence_docum SET status = -1"));
        issue->storedByNextCommit(QStringLiteral("расход выполнен"));
        ::_exit(0);
    });
    QStringList told = UnfinishedAction::takeInterrupted(file);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("«выполнение расхода по меню-требованию на 03.12.2026»: оно не выполнено, "
                                                     "меню-требование сохранено, его расход записан черновиком и не выполнен.")))
        << told.front().toStdString();

    killedDuring([&] {
        // A press with no words of its own yet: nothing is marked until a part gives them.
        new UnfinishedAction(QString(), QString(), file);
        if (!markers().isEmpty())
            ::_exit(1);
        new UnfinishedAction(QStringLiteral("выполнение документа «Приход № 7 от 05.12.2026»"),
                             QStringLiteral("документ остался черновиком, остатки на складе — прежними"), file);
        new UnfinishedAction(QStringLiteral("переход на новую базу данных"), QStringLiteral("новая база данных не создана"), kOther);
    });
    told = UnfinishedAction::takeInterrupted(file);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("«выполнение документа «Приход № 7 от 05.12.2026»»"))) << told.front().toStdString();
    told = UnfinishedAction::takeInterrupted(kOther);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("новая база данных не создана")));
    EXPECT_TRUE(markers().isEmpty());
}

namespace {
const char* g_killAt = nullptr;
}  // namespace

// Killed at each instant around the commit that stores an action, the next start tells the action as
// the file holds it: not done up to the commit, done from the instant the commit returns, with nothing
// of the program's own after it needed (the marker is never told "done" by the program). A commit that
// fails, and one of a transaction undone, take the word back: the next commit (of other work) stores
// no action.
TEST(UnfinishedAction, WhetherAnActionWasStoredIsWhatItsFileSays)
{
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder()));
    const QString what = QStringLiteral("исправление строки документа «Приход № 5 от 01.12.2026»");
    const QString left = QStringLiteral("партия и остатки на складе остались прежними");
    const QString doneAs = QStringLiteral("партия и остатки на складе — с новыми значениями");
    struct Case {
        const char* name;
        const char* killAt;   // a stop point of the database layer, or nullptr: killed after the work below
        bool undoneFirst;     // the transaction that said it would store the action is undone first
        int price;            // as the file holds it after the kill
        bool toldDone;
    };
    const Case cases[] = {
        {"before the commit", "action-commit-due", false, 10, false},
        {"right after the commit returned", "action-committed", false, 12, true},
        {"the word taken back by an undone transaction, then other work committed", nullptr, true, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const QString file = dir.file(QStringLiteral("revoded.db"));
        {
            auto database = db::Database::create(file);
            database->execute(QStringLiteral("CREATE TABLE storage (id LONG, cost DOUBLE)"));
            database->execute(QStringLiteral("INSERT INTO storage (id, cost) VALUES (1, 10)"));
        }
        g_killAt = c.killAt;
        killedDuring([&] {
            SetStopPointHook([](const char* step) {
                if (g_killAt && std::strcmp(step, g_killAt) == 0)
                    std::raise(SIGKILL);
            });
            auto database = db::Database::open(file, true);
            UnfinishedAction underWay(what, left, file);
            database->beginTrans();
            if (c.undoneFirst) {
                database->execute(QStringLiteral("UPDATE storage SET cost = 99"));
                underWay.storedByNextCommit(doneAs);
                database->rollback();
                // Other work of the same program, which stores no action.
                database->beginTrans();
                database->execute(QStringLiteral("UPDATE storage SET cost = 11"));
                database->commitTrans();
                ::_exit(0);
            }
            database->execute(QStringLiteral("UPDATE storage SET cost = 12"));
            underWay.storedByNextCommit(doneAs);
            database->commitTrans();
            ::_exit(2);
        });
        // Told as the next start tells it, before the file is opened: what the killed program committed
        // is still in its log, which the telling reads and leaves as it is.
        const QFileInfo log(file + QStringLiteral("-wal"));
        const qint64 logged = log.exists() ? log.size() : -1;
        const QStringList told = UnfinishedAction::takeInterrupted(file);
        ASSERT_EQ(told.size(), 1);
        EXPECT_EQ(told.front(), c.toldDone ? UnfinishedAction::doneLine(what, doneAs) : UnfinishedAction::interruptedLine(what, left));
        EXPECT_TRUE(markers().isEmpty());
        EXPECT_EQ(QFileInfo(log.filePath()).exists() ? QFileInfo(log.filePath()).size() : -1, logged);
        {
            auto database = db::Database::open(file, true);
            auto rows = database->openRecordset(QStringLiteral("select cost from storage"), db::RecordsetType::Snapshot);
            EXPECT_EQ(rows->value(0).toInt(), c.price);
            // The mark is no table of the books.
            EXPECT_FALSE(database->tableNames().contains(QStringLiteral("korvel_actions"), Qt::CaseInsensitive));
        }
    }
}
