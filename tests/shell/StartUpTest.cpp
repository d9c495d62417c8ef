#include "ShellTestDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/StartUp.h"
#include "shell/frmMain.h"

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

struct RoundingCase {
    const char* text;
    int digits;
};

class StartUpRun : public ::testing::Test {
protected:
    void TearDown() override
    {
        delete m_window;
        ShellTestDatabase::resetState();
        DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    }
    frmMain* start(const QString& databasePath)
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), databasePath);
        StartUp::Options options;
        options.showSplash = false;
        m_window = StartUp::Main({}, options);
        return m_window;
    }
    TempDir m_dir;
    frmMain* m_window = nullptr;
};

}  // namespace

TEST(StartUp, RoundingPrecisionIsTheLeadingNumberRoundedHalfToEven)
{
    const RoundingCase cases[] = {{"2", 2}, {"2.5", 2}, {"3.5", 4}, {"4x", 4}, {"abc", 0}, {"", 0},
                                  {" 1 ", 1}, {"\t5\n", 5}, {"40000", 3}, {"-1", -1}, {"2,7", 2}};
    for (const RoundingCase& c : cases)
        EXPECT_EQ(StartUp::roundingDigitsFromText(QString::fromUtf8(c.text)), c.digits) << c.text;
}

TEST(StartUp, RoundingPrecisionDefaultsToThreeAndIsReadFromTheOneSetting)
{
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("tochOkrugl"));
    EXPECT_EQ(StartUp::readRoundingDigits(), 3);
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2"));
    EXPECT_EQ(StartUp::readRoundingDigits(), 2);
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("tochOkrugl"));
}

TEST(StartUp, ExclusiveSwitchIsLowerCaseSlashMAnywhere)
{
    EXPECT_TRUE(StartUp::hasExclusiveSwitch({QStringLiteral("/m")}));
    EXPECT_TRUE(StartUp::hasExclusiveSwitch({QStringLiteral("x"), QStringLiteral("/mono")}));
    EXPECT_TRUE(StartUp::hasExclusiveSwitch({QStringLiteral("abc/m")}));
    EXPECT_FALSE(StartUp::hasExclusiveSwitch({QStringLiteral("/M")}));
    EXPECT_FALSE(StartUp::hasExclusiveSwitch({}));
}

TEST(StartUp, DefaultDatabaseIsRevodedInTheDataFolder)
{
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    EXPECT_TRUE(StartUp::databasePathSetting().endsWith(QStringLiteral("/revoded.db")));
}

TEST_F(StartUpRun, WithoutADatabaseFileOneIsCreatedAndOpened)
{
    const QString path = m_dir.file(QStringLiteral("new.db"));
    ASSERT_FALSE(QFileInfo::exists(path));
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("tochOkrugl"), QStringLiteral("2"));
    appState().roundingDigits = 3;
    ASSERT_NE(start(path), nullptr);
    DeleteSetting(appExeName(), QStringLiteral("Settings"), QStringLiteral("tochOkrugl"));
    EXPECT_EQ(appState().roundingDigits, 2);
    EXPECT_TRUE(QFileInfo::exists(path));
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(currentDatabase()->path(), path);
    EXPECT_EQ(appState().databasePath, path);
    EXPECT_TRUE(appState().databasePrepared);
    EXPECT_EQ(DbRecordCount(QStringLiteral("select * from INF")), 1);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_window->windowTitle(), QStringLiteral("Korvel"));
    EXPECT_EQ(m_window->panelText(1), QStringLiteral("Готово"));
}

TEST_F(StartUpRun, AnExistingDatabaseIsOpenedNotReplaced)
{
    const QString path = m_dir.file(QStringLiteral("kept.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        currentDatabase()->execute(QStringLiteral("insert into days (dname, id_type_menu) values ('Мой день', 0)"));
        appState().currentDatabase.reset();
        QFile::rename(seed.path(), path);
    }
    ASSERT_NE(start(path), nullptr);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from days"), QStringLiteral("dname")).toString(),
              QStringLiteral("Мой день"));
}

TEST_F(StartUpRun, ASecondInstanceIsRefusedByTheExclusiveOpen)
{
    const QString path = m_dir.file(QStringLiteral("busy.db"));
    {
        ShellTestDatabase seed(m_dir.path());
        appState().currentDatabase.reset();
        QFile::rename(seed.path(), path);
    }
    // The first copy of the program holds the file.
    auto first = db::Database::open(path, true);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("требуется монопольный доступ"));
    EXPECT_EQ(start(path), nullptr);
    EXPECT_EQ(currentDatabase(), nullptr);
    EXPECT_FALSE(appState().databasePrepared);
    // The file was not touched: the first copy still works on it.
    EXPECT_NO_THROW(first->execute(QStringLiteral("insert into days (dname, id_type_menu) values ('x', 0)")));
}
