// An action under way leaves a marker that only a program gone in the middle of it leaves behind: the
// next start of its database tells of it in one line and removes it; a running program's marker is
// not touched, nor one of another database of the folder.
#include "platform/core/Folders.h"
#include "platform/core/UnfinishedAction.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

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

// An action of steps says what each committed step leaves; an action begun inside another on the same
// database is a part of it and leaves no marker of its own, but gives its words to an outer one that
// has none (a document's OK that turns out to execute it); an action on another database is its own.
TEST(UnfinishedAction, StepsSayWhatTheyLeaveAndPartsSpeakThroughTheOuterAction)
{
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder()));
    killedDuring([] {
        auto* issue = new UnfinishedAction(QStringLiteral("выполнение расхода по меню-требованию на 03.12.2026"),
                                           QStringLiteral("меню-требование и расход за этот день остались такими, какими были"), kDatabase);
        // Parts on the way: the approval in the expense's editor has words of its own, which the outer
        // action's keep.
        new UnfinishedAction(QStringLiteral("выполнение документа «Расход № 4 от 03.12.2026»"), QStringLiteral("документ остался черновиком"),
                             kDatabase);
        issue->setLeftAs(QStringLiteral("меню-требование сохранено, его расход записан черновиком и не выполнен"));
    });
    QStringList told = UnfinishedAction::takeInterrupted(kDatabase);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("«выполнение расхода по меню-требованию на 03.12.2026»: оно не выполнено, "
                                                     "меню-требование сохранено, его расход записан черновиком и не выполнен.")))
        << told.front().toStdString();

    killedDuring([] {
        // A press with no words of its own yet: nothing is marked until a part gives them.
        new UnfinishedAction(QString(), QString(), kDatabase);
        if (!markers().isEmpty())
            ::_exit(1);
        new UnfinishedAction(QStringLiteral("выполнение документа «Приход № 7 от 05.12.2026»"),
                             QStringLiteral("документ остался черновиком, остатки на складе — прежними"), kDatabase);
        new UnfinishedAction(QStringLiteral("переход на новую базу данных"), QStringLiteral("новая база данных не создана"), kOther);
    });
    told = UnfinishedAction::takeInterrupted(kDatabase);
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_TRUE(told.front().contains(QStringLiteral("«выполнение документа «Приход № 7 от 05.12.2026»»"))) << told.front().toStdString();
    told = UnfinishedAction::takeInterrupted(kOther);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.front().contains(QStringLiteral("новая база данных не создана")));
    EXPECT_TRUE(markers().isEmpty());
}
