/*
 * Checks the services under the platform's windows: stored settings, the data and program folders,
 * message boxes answered by a script, twip conversion and the reuse of freed heap memory. Most of
 * these services keep state for the whole process, such as environment variables, a folder or DPI
 * override, or the installed message script. The tests that change an override or the environment
 * therefore set it, check the result and put it back before they end. The message tests also check
 * the scripting helper itself, by catching the failures it is meant to raise.
 */
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/ProcessMemory.h"
#include "platform/core/Settings.h"
#include "platform/core/Twips.h"
#include "support/ScriptedMessages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <vector>

TEST(Settings, SectionsMatchRegardlessOfCaseAndCyrillicRoundTrips)
{
    SaveSetting(QStringLiteral("korvel-test"), QStringLiteral("User"), QStringLiteral("DB"), QStringLiteral("/tmp/база.db"));
    EXPECT_EQ(GetSetting(QStringLiteral("korvel-test"), QStringLiteral("user"), QStringLiteral("DB"), QString()), QStringLiteral("/tmp/база.db"));
    // Writing through the other spelling updates the same value instead of making a second section.
    SaveSetting(QStringLiteral("korvel-test"), QStringLiteral("USER"), QStringLiteral("DB"), QStringLiteral("x"));
    // Read back under the first spelling: a second section made for "USER" would leave the old
    // path here.
    EXPECT_EQ(GetSetting(QStringLiteral("korvel-test"), QStringLiteral("User"), QStringLiteral("DB"), QString()), QStringLiteral("x"));

    // The semicolon and the equals sign have a meaning in INI-style text, so the value has to come
    // back uncut.
    SaveSetting(QStringLiteral("korvel-test"), QStringLiteral("Settings"), QStringLiteral("Ключ №1"), QStringLiteral("Значение; с = знаками"));
    EXPECT_EQ(GetSetting(QStringLiteral("korvel-test"), QStringLiteral("settings"), QStringLiteral("Ключ №1"), QString()),
              QStringLiteral("Значение; с = знаками"));
    // A key that was not saved gives the caller's default.
    EXPECT_EQ(GetSetting(QStringLiteral("korvel-test"), QStringLiteral("Settings"), QStringLiteral("нет"), QStringLiteral("3")),
              QStringLiteral("3"));
}

TEST(Settings, LiveInTheConfigFolderNotInTheDataFolder)
{
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2"));
    const QString file = settingsFilePath(appExeName());
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(file.startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
}

TEST(Folders, DataFolderIsKorvelHomeAndSubfoldersAreMadeOnDemand)
{
    // Cleaned so that a trailing slash or a ".." in the variable does not upset the text
    // comparisons below.
    const QString home = QDir::cleanPath(qEnvironmentVariable("KORVEL_HOME"));
    ASSERT_FALSE(home.isEmpty());
    EXPECT_EQ(Folders::dataFolder(), home);
    const QString docs = Folders::dataSubfolder(QStringLiteral("Документы"));
    EXPECT_EQ(docs, home + QStringLiteral("/Документы"));
    EXPECT_TRUE(QFileInfo(docs).isDir());
    EXPECT_EQ(Folders::dataFile(QStringLiteral("logger")), home + QStringLiteral("/logger"));
}

TEST(Folders, WithoutKorvelHomeTheDataFolderFollowsTheDesktopsDataHome)
{
    // Taken before anything is changed; qgetenv gives a null array for an unset variable, which
    // the restore below relies on.
    const QByteArray korvelHome = qgetenv("KORVEL_HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    const QByteArray home = qgetenv("HOME");
    const QString scratch = QDir::cleanPath(QString::fromLocal8Bit(korvelHome)) + QStringLiteral("/xdg-data-home");
    qunsetenv("KORVEL_HOME");
    // HOME moves under the scratch folder too, so the two fallback cases make their folders there
    // and not in the user's real home.
    qputenv("HOME", QFile::encodeName(scratch + QStringLiteral("/home")));
    struct Case {
        QByteArray dataHome;
        QString expected;
    } const cases[] = {
        {QFile::encodeName(scratch + QStringLiteral("/data")), scratch + QStringLiteral("/data/Korvel")},
        // Unset or relative: the desktop's rule falls back to ~/.local/share.
        {QByteArray(), scratch + QStringLiteral("/home/.local/share/Korvel")},
        {QByteArrayLiteral("relative/data"), scratch + QStringLiteral("/home/.local/share/Korvel")},
    };
    for (const Case& c : cases) {
        if (c.dataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", c.dataHome);
        // The call comes before the folder check, which expects the folder to exist by then.
        EXPECT_EQ(Folders::dataFolder(), c.expected) << c.dataHome.constData();
        EXPECT_TRUE(QFileInfo(c.expected).isDir());
    }
    // The checks in the loop are EXPECTs, which go on after a failure, so the environment is
    // restored either way.
    qputenv("KORVEL_HOME", korvelHome);
    qputenv("HOME", home);
    // Null means the variable was unset, which differs from set but empty.
    if (dataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", dataHome);
    QDir(scratch).removeRecursively();
}

TEST(Folders, ProgramFolderHoldsTheShippedFolders)
{
    const QString dir = Folders::programFolder();
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/Помощник")).isDir()) << dir.toStdString();
    EXPECT_FALSE(dir.startsWith(QDir::cleanPath(qEnvironmentVariable("KORVEL_HOME"))));
    Folders::setProgramFolderOverride(QStringLiteral("/opt/x"));
    EXPECT_EQ(Folders::programFile(QStringLiteral("Шаблоны/a.xlsx")), QStringLiteral("/opt/x/Шаблоны/a.xlsx"));
    Folders::setProgramFolderOverride(QString());
}

TEST(Messages, ScriptAnswersBoxesInOrderWithTheApplicationTitle)
{
    ScriptedMessages msgs;
    // Each expectation gives a fragment of the text: "номер" matches "Введите номер".
    msgs.expect(QStringLiteral("Удалить"), MsgAnswer::Yes).expectInput(QStringLiteral("номер"), QStringLiteral("12"));
    EXPECT_TRUE(Messages::askYesNo(QStringLiteral("Удалить запись?")));
    EXPECT_EQ(Messages::input(QStringLiteral("Введите номер")), QStringLiteral("12"));
    // ASSERT, since the lines below index the list.
    ASSERT_EQ(msgs.requests().size(), 2u);
    EXPECT_EQ(msgs.requests()[0].caption, QStringLiteral("Korvel"));
    EXPECT_EQ(msgs.requests()[0].icon, MsgIcon::Question);
    EXPECT_TRUE(msgs.allUsed());
}

TEST(Messages, AnUnexpectedBoxFailsTheTestAndIsRefused)
{
    // Starts as Yes, so that Cancel can come from the call alone.
    MsgAnswer answer = MsgAnswer::Yes;
    EXPECT_NONFATAL_FAILURE(answer = Messages::show(QStringLiteral("Сюрприз"), MsgIcon::Question, MsgButtons::YesNoCancel),
                            "unexpected box: Сюрприз");
    EXPECT_EQ(answer, MsgAnswer::Cancel);
    {
        // The script is destroyed outside the macro, so a failure raised by its destructor would
        // fail this test.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Первое"));
        EXPECT_NONFATAL_FAILURE(Messages::show(QStringLiteral("Другое")), "expected a box with");
    }
}

TEST(Messages, AnExpectedBoxThatNeverCameFailsTheTest)
{
    // The inner braces end the script's life inside the macro, which catches the failure its
    // destructor raises.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Готово"));
        },
        "never shown: Готово");
}

TEST(Twips, ConvertAtTheLogicalDpi)
{
    // Different values for the two axes show up a mix-up of X and Y. With 1440 twips to the inch,
    // 15 twips at 96 dpi are 15 * 96 / 1440 = 1 pixel, and 60 pixels at 120 dpi are 60 * 1440 /
    // 120 = 720 twips.
    Twips::setDpiOverride(96, 120);
    EXPECT_EQ(Twips::toPixelsX(1440), 96);
    EXPECT_EQ(Twips::toPixelsY(1440), 120);
    EXPECT_EQ(Twips::toPixelsX(15), 1);
    EXPECT_EQ(Twips::fromPixelsX(96), 1440);
    EXPECT_EQ(Twips::fromPixelsY(60), 720);
    Twips::setDpiOverride(0, 0);
}

// Work that frees what it built and builds it again (a calculation replacing stored queries lets go of
// the statements read through them) finds the freed memory still there: the heap's top is not handed
// back to the system after every free, which on a busy machine cost more than the work itself.
TEST(ProcessMemory, FreedMemoryStaysWithTheProcessForTheNextWork)
{
    KeepFreedMemoryForReuse();
    constexpr int Blocks = 4096, BlockBytes = 2048;   // 8 MB in blocks the heap gives
    for (int round = 0; round < 3; ++round) {
        std::vector<std::unique_ptr<char[]>> blocks;
        for (int i = 0; i < Blocks; ++i) {
            blocks.emplace_back(new char[BlockBytes]);
            blocks.back()[0] = char(i);
        }
        // sbrk(0) reads the current end of the heap without moving it; it is read while all blocks
        // are still held.
        const char* const grown = static_cast<const char*>(sbrk(0));
        // Frees the newest blocks first. pop_back keeps the vector's own buffer, so just the
        // blocks are released before the check.
        while (!blocks.empty())
            blocks.pop_back();
        EXPECT_EQ(static_cast<const char*>(sbrk(0)), grown) << "round " << round << ": the freed heap went back to the system";
    }
}
