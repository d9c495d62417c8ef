// An action under way leaves a marker that only a program gone in the middle of it leaves behind: the
// next start tells of it in one line and removes it; a running program's marker is not touched.
#include "platform/core/Folders.h"
#include "platform/core/UnfinishedAction.h"

#include <QDir>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList markers()
{
    return QDir(Folders::dataFolder()).entryList({QStringLiteral(".action.*.unfinished")}, QDir::Files | QDir::Hidden);
}

}  // namespace

TEST(UnfinishedAction, OnlyAnActionCutShortIsToldAtTheNextStart)
{
    ASSERT_TRUE(QDir().mkpath(Folders::dataFolder()));
    ASSERT_TRUE(UnfinishedAction::takeInterrupted().isEmpty());
    // Finished: nothing left, nothing told.
    {
        const UnfinishedAction done(QStringLiteral("выполнение документа «Приход № 1 от 01.12.2026»"), QStringLiteral("документ остался черновиком"));
        EXPECT_EQ(markers().size(), 1);
        // Under way in this program (as in another copy at work): not told, not removed.
        EXPECT_TRUE(UnfinishedAction::takeInterrupted().isEmpty());
        EXPECT_EQ(markers().size(), 1);
    }
    EXPECT_TRUE(markers().isEmpty());
    EXPECT_TRUE(UnfinishedAction::takeInterrupted().isEmpty());

    // Cut short: a program that ends without finishing the action (as a kill ends it) leaves its marker.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        new UnfinishedAction(QStringLiteral("расход продуктов по меню-требованию на 03.12.2026"),
                             QStringLiteral("расход за этот день и остатки на складе остались прежними"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(markers().size(), 1);
    const QStringList told = UnfinishedAction::takeInterrupted();
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.front(), QStringLiteral("Прошлая работа программы прервалась во время действия «расход продуктов по меню-требованию "
                                           "на 03.12.2026»: оно не выполнено, расход за этот день и остатки на складе остались "
                                           "прежними. Ничего из записанного раньше не потеряно."));
    EXPECT_FALSE(told.front().contains(QLatin1Char('\n')));
    EXPECT_TRUE(markers().isEmpty());
    EXPECT_TRUE(UnfinishedAction::takeInterrupted().isEmpty());
}
