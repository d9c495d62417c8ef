#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "shell/VanishedDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class VanishedDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        db::setDatabaseFileGoneHandler(&OfferCopyOfVanishedDatabase);
        vanishedDatabaseCopyChooser() = [this](const QString& suggested) {
            m_suggested = suggested;
            return m_copies.isEmpty() ? QString() : m_copies.takeFirst();
        };
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_database = db::Database::create(m_folder + QStringLiteral("/revoded.db"));
        m_database->execute(QStringLiteral("CREATE TABLE t (name TEXT(20))"));
        m_database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('сделано')"));
        ASSERT_TRUE(QDir(m_folder).removeRecursively());
    }
    void TearDown() override
    {
        db::setDatabaseFileGoneHandler({});
        vanishedDatabaseCopyChooser() = {};
        DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    }
    void write()
    {
        EXPECT_THROW(m_database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('потом')")), db::DatabaseFileGoneError);
    }

    TempDir m_dir;
    QString m_folder = m_dir.file(QStringLiteral("Korvel"));
    std::unique_ptr<db::Database> m_database;
    QStringList m_copies;
    QString m_suggested;
};

}  // namespace

TEST_F(VanishedDatabase, TheUserSavesACopyThatTheNextStartOpens)
{
    // the first place cannot be written (its folder is gone too), the second can
    const QString copy = m_dir.file(QStringLiteral("копия.db"));
    m_copies = {m_folder + QStringLiteral("/copy.db"), copy};
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("больше не находится на своём месте"), MsgAnswer::Yes)
            .expect(QStringLiteral("Не удалось скопировать базу данных"))
            .expect(QStringLiteral("Сохранить копию базы данных в другую папку?"), MsgAnswer::Yes)
            .expect(QStringLiteral("Копия базы данных сохранена в файле \"") + QDir::toNativeSeparators(copy));
        write();
    }
    EXPECT_EQ(QFileInfo(m_suggested).fileName(), QStringLiteral("revoded.db"));
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()), copy);
    // The rescue copy is its owner's only, as every other copy of the database.
    EXPECT_EQ(QFile::permissions(copy) & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    m_database->close();
    auto opened = db::Database::open(copy);
    auto rs = opened->openRecordset(QStringLiteral("SELECT name FROM t"), db::RecordsetType::Snapshot);
    ASSERT_FALSE(rs->eof());
    EXPECT_EQ(rs->value(0).toString(), QStringLiteral("сделано"));
    rs->moveNext();
    EXPECT_TRUE(rs->eof()) << "the refused row is not in the copy";
}

TEST_F(VanishedDatabase, DecliningTheCopyIsToldAndLaterWritesAreRefusedWithoutAsking)
{
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("больше не находится на своём месте"), MsgAnswer::No)
            .expect(QStringLiteral("Копия не сохранена"));
        write();
    }
    ScriptedMessages none;
    write();
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()), QString());
}
