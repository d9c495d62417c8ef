// The action log in the data folder: entry form, rotation at 15 MB, the transition protocol.
#include "data/common/ActionLog.h"
#include "support/TempDir.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Points the data folder at a fresh folder for one test.
class ActionLogFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = qgetenv("KORVEL_HOME");
        qputenv("KORVEL_HOME", dir.path().toUtf8());
    }
    void TearDown() override { qputenv("KORVEL_HOME", m_previous); }

    QString file(const QString& name) const { return dir.file(name); }
    QByteArray read(const QString& name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void presize(const QString& name, qint64 size) const
    {
        QFile f(file(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(size));
    }

    TempDir dir;

private:
    QByteArray m_previous;
};

}  // namespace

TEST(ActionLog, EntryIsDateTimeAndMessage)
{
    const QDateTime moment(QDate(2026, 12, 10), QTime(16, 57, 5));
    EXPECT_EQ(ActionLogEntry(QStringLiteral("Открыто главное окно"), moment),
              QStringLiteral("10.12.2026 (16:57:05): Открыто главное окно"));
    EXPECT_EQ(ActionLogEntry(QString(), QDateTime(QDate(2026, 1, 2), QTime(9, 5, 3))),
              QStringLiteral("02.01.2026 (9:05:03): "));
}

TEST(ActionLog, RotatesAbove15MegabytesRoundedToTwoDecimals)
{
    EXPECT_FALSE(ActionLogNeedsRotation(0));
    EXPECT_FALSE(ActionLogNeedsRotation(15LL * 1048576));
    EXPECT_FALSE(ActionLogNeedsRotation(15733882));
    EXPECT_TRUE(ActionLogNeedsRotation(15733883));
    EXPECT_TRUE(ActionLogNeedsRotation(20LL * 1048576));
}

TEST_F(ActionLogFolder, FirstEntryCreatesTheLogInUtf8)
{
    WriteLog(QStringLiteral("Открытие окна Продукты (12)"));
    WriteLog(QString());
    const QList<QByteArray> lines = read(QStringLiteral("logger")).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(QString::fromUtf8(lines[0]).endsWith(QStringLiteral("): Открытие окна Продукты (12)")));
    EXPECT_TRUE(lines[1].endsWith("): "));
    EXPECT_TRUE(lines[2].isEmpty());
}

TEST_F(ActionLogFolder, LogBelowTheLimitStays)
{
    presize(QStringLiteral("logger"), 15733882 - 200);
    WriteLog(QStringLiteral("short"));
    EXPECT_TRUE(QFile::exists(file(QStringLiteral("logger"))));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("logger_backup"))));
}

TEST_F(ActionLogFolder, EntryCrossingTheLimitEndsTheGenerationInTheBackup)
{
    presize(QStringLiteral("logger"), 15733882);
    WriteLog(QStringLiteral("последняя запись"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("logger"))));
    const QByteArray backup = read(QStringLiteral("logger_backup"));
    EXPECT_GT(backup.size(), 15733882);
    EXPECT_TRUE(backup.endsWith(QStringLiteral("последняя запись\n").toUtf8()));

    WriteLog(QStringLiteral("новое поколение"));
    const QByteArray fresh = read(QStringLiteral("logger"));
    EXPECT_EQ(fresh.count('\n'), 1);
    EXPECT_TRUE(fresh.endsWith(QStringLiteral("новое поколение\n").toUtf8()));

    // A second rotation replaces the earlier backup whole.
    presize(QStringLiteral("logger"), 16000000);
    WriteLog(QStringLiteral("вторая ротация"));
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("logger"))));
    const QByteArray second = read(QStringLiteral("logger_backup"));
    EXPECT_TRUE(second.endsWith(QStringLiteral("вторая ротация\n").toUtf8()));
    EXPECT_FALSE(second.contains(QStringLiteral("последняя запись").toUtf8()));
}

TEST_F(ActionLogFolder, TransitionProtocolAppendsOrStartsAnew)
{
    WriteNewSanpinLog(QStringLiteral("первая"), true);
    WriteNewSanpinLog(QStringLiteral("вторая"), false);
    EXPECT_EQ(read(QStringLiteral("logNewSanpin.txt")), QStringLiteral("первая\nвторая\n").toUtf8());
    WriteNewSanpinLog(QStringLiteral("заново"), true);
    EXPECT_EQ(read(QStringLiteral("logNewSanpin.txt")), QStringLiteral("заново\n").toUtf8());
}

TEST_F(ActionLogFolder, UnwritableLogIsIgnored)
{
    QFile::remove(file(QStringLiteral("logger")));
    ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("logger"))));   // a folder where the file should be
    WriteLog(QStringLiteral("не записано"));
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("logger"))).isDir());
}
