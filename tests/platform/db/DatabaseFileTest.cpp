// The database file under an open connection: made owner-only from its creation, removed as a
// leftover only when nobody holds it, and a file whose folder vanished while open refuses every
// later write with a message instead of writing into a file nobody will see again.
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace db;

namespace {

mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

QStringList names(const QString& table, Database& database)
{
    QStringList out;
    auto rs = database.openRecordset(QStringLiteral("SELECT name FROM %1 ORDER BY name").arg(table), RecordsetType::Snapshot);
    for (; !rs->eof(); rs->moveNext())
        out << rs->value(0).toString();
    return out;
}

// Records what the handler is told and saves a copy where the test says.
struct GoneHandler {
    QStringList told;
    QString copyTo;
    GoneHandler()
    {
        setDatabaseFileGoneHandler([this](const QString& path, const SaveDatabaseCopy& saveCopy) {
            told << path;
            if (!copyTo.isEmpty())
                saveCopy(copyTo);
        });
    }
    ~GoneHandler() { setDatabaseFileGoneHandler({}); }
};

}  // namespace

TEST(DatabaseFile, ANewDatabaseIsItsOwnersOnlyFromItsCreation)
{
    TempDir dir;
    const mode_t before = ::umask(022);
    const QString path = dir.file(QStringLiteral("new.db"));
    {
        auto database = Database::create(path);
        EXPECT_EQ(modeOf(path), 0600u);
        database->execute(QStringLiteral("CREATE TABLE t (name TEXT(20))"));
        database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
        ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("-wal")));
        EXPECT_EQ(modeOf(path + QStringLiteral("-wal")), 0600u) << "the log takes the file's permissions";
    }
    ::umask(before);
    EXPECT_EQ(modeOf(path), 0600u);
}

TEST(DatabaseFile, ALeftoverIsRemovedOnlyWhenNobodyHoldsIt)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("revoded1.db.new"));
    auto database = Database::create(path);
    database->execute(QStringLiteral("CREATE TABLE t (name TEXT(20))"));
    EXPECT_FALSE(removeUnusedDatabaseFile(path)) << "open in this program";
    EXPECT_TRUE(QFileInfo::exists(path));
    database->close();

    // another running program holds it
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_SH), 0);
    EXPECT_FALSE(removeUnusedDatabaseFile(path));
    EXPECT_TRUE(QFileInfo::exists(path));
    ::close(fd);

    for (const char* companion : {"-wal", "-shm", "-journal"}) {
        QFile f(path + QLatin1String(companion));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(removeUnusedDatabaseFile(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    // log files whose database is gone already are removed too
    QFile orphan(path + QStringLiteral("-wal"));
    ASSERT_TRUE(orphan.open(QIODevice::WriteOnly));
    orphan.close();
    EXPECT_TRUE(removeUnusedDatabaseFile(path));
    EXPECT_FALSE(QFileInfo::exists(orphan.fileName()));
}

TEST(DatabaseFile, AWriteAfterTheFolderVanishedIsRefusedAndACopyKeepsTheWork)
{
    struct Case {
        const char* label;
        std::function<void(const QString& folder, const QString& file)> vanish;
    };
    const Case cases[] = {
        {"folder deleted", [](const QString& folder, const QString&) { ASSERT_TRUE(QDir(folder).removeRecursively()); }},
        {"folder renamed", [](const QString& folder, const QString&) { ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-old"))); }},
        {"file replaced", [](const QString&, const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             QFile other(file);
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
         }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const QString folder = dir.file(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/revoded.db");
        GoneHandler handler;
        handler.copyTo = dir.file(QStringLiteral("копия.db"));
        auto database = Database::create(path);
        database->execute(QStringLiteral("CREATE TABLE t (name TEXT(20))"));
        database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('до')"));
        c.vanish(folder, path);

        try {
            database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('после')"));
            ADD_FAILURE() << c.label << ": the write went into the vanished file";
        } catch (const DatabaseFileGoneError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("больше не находится на своём месте"))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << c.label;
        }
        EXPECT_EQ(handler.told, QStringList{QFileInfo(path).absoluteFilePath()}) << c.label;
        EXPECT_EQ(names(QStringLiteral("t"), *database), QStringList{QStringLiteral("до")}) << c.label << ": the refused row is undone";

        // a whole transaction is refused at its commit, and can be rolled back as usual
        database->beginTrans();
        database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('в транзакции')"));
        EXPECT_THROW(database->commitTrans(), DatabaseFileGoneError) << c.label;
        EXPECT_NO_THROW(database->rollback()) << c.label;
        EXPECT_EQ(database->transactionLevel(), 0);
        EXPECT_EQ(handler.told.size(), 1) << c.label << ": the user is told once";
        EXPECT_EQ(names(QStringLiteral("t"), *database), QStringList{QStringLiteral("до")}) << c.label;
        database->close();

        auto copy = Database::open(handler.copyTo);
        EXPECT_EQ(names(QStringLiteral("t"), *copy), QStringList{QStringLiteral("до")}) << c.label << ": the copy holds the work";
    }
}

TEST(DatabaseFile, WritesGoOnWhileTheFileStaysWhereItIs)
{
    TempDir dir;
    GoneHandler handler;
    auto database = Database::create(dir.file(QStringLiteral("a.db")));
    database->execute(QStringLiteral("CREATE TABLE t (name TEXT(20))"));
    database->beginTrans();
    database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('a')"));
    database->commitTrans();
    database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('b')"));
    EXPECT_EQ(names(QStringLiteral("t"), *database), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(handler.told.isEmpty());
}
