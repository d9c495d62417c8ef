// Another program cuts the working file short while the program runs: the lists that can no longer read
// it say so on screen, once, naming the file and what to do, instead of opening empty in silence.
#include "OnAShippedDatabase.h"
#include "RunningProgram.h"
#include "support/ScriptedMessages.h"

#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCopies.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class UnreadFile : public OnAShippedDatabase {};

}  // namespace

TEST_F(UnreadFile, ListsTheShortenedFileCannotFillSaySoOnceNamingTheFile)
{
    RunningProgram program;
    ASSERT_TRUE(program.main);
    // The start's daily archive reads the whole file: it is let finish before the file is cut.
    DatabaseCopies::finishDailyArchive();
    const QString path = appState().currentDatabase->path();
    ASSERT_TRUE(QFile::resize(path, 16384));
    {
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Не удалось прочитать базу данных"), MsgAnswer::Ok);
        for (const char* item : {"mnuProducts1", "mnuReceip", "mnuOstatok"}) {
            program.main->menuItem(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
        }
        QApplication::processEvents();
        const QStringList told = messages.shown().filter(QStringLiteral("Не удалось прочитать базу данных"));
        ASSERT_EQ(told.size(), 1) << messages.shown().join('\n').toStdString();
        EXPECT_TRUE(told.front().startsWith(QStringLiteral("Не удалось прочитать базу данных «%1»: файл повреждён или укорочен другой "
                                                           "программой.")
                                                .arg(QDir::toNativeSeparators(path))))
            << told.front().toStdString();
        EXPECT_TRUE(told.front().contains(QStringLiteral("предложит восстановить базу данных из копии"))) << told.front().toStdString();
    }
    // The program lets the file go before its windows close: nothing more is read of it, nor said.
    appState().currentDatabase->close();
    appState().currentDatabase.reset();
    ScriptedMessages closing;
    closing.refuseUnexpected();
    CloseStartedProgram(program.main);
    QApplication::processEvents();
    EXPECT_TRUE(closing.shown().isEmpty()) << closing.shown().join('\n').toStdString();
}
