// The database file under an open connection: made owner-only from its creation, removed as a
// leftover only when nobody holds it, and a file whose folder vanished while open refuses every
// later write with a message instead of writing into a file nobody will see again.
#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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
        const char* cause;   // as the message tells it
    };
    const Case cases[] = {
        {"folder deleted", [](const QString& folder, const QString&) { ASSERT_TRUE(QDir(folder).removeRecursively()); },
         "папка с ним удалена, переименована или отключена"},
        {"folder renamed", [](const QString& folder, const QString&) { ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-old"))); },
         "папка с ним удалена, переименована или отключена"},
        // The program's own log makes the data folder again where it stood: still the folder is what went.
        {"folder renamed and made again", [](const QString& folder, const QString&) {
             ASSERT_TRUE(QDir().rename(folder, folder + QStringLiteral("-old")));
             ASSERT_TRUE(QDir().mkpath(folder));
         }, "папка с ним удалена, переименована или отключена"},
        {"file replaced", [](const QString&, const QString& file) {
             ASSERT_TRUE(QFile::remove(file));
             QFile other(file);
             ASSERT_TRUE(other.open(QIODevice::WriteOnly));
         }, "под его именем теперь другой файл"},
        {"file deleted", [](const QString&, const QString& file) { ASSERT_TRUE(QFile::remove(file)); }, "файл удалён или переименован"},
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
            EXPECT_TRUE(e.message().contains(QStringLiteral("больше не находится на своём месте: ") + QString::fromUtf8(c.cause) + QStringLiteral(".")))
                << e.message().toStdString();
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

// Another program cuts the file short while it is open: every read of what is gone fails, the handler
// is told of it once, with the file's path, and a copy taken of it names that file as the damaged one,
// never the copy it was writing.
TEST(DatabaseFile, AFileCutShortUnderTheProgramIsToldOnceAndNamedByItsCopy)
{
    TempDir dir;
    const QString path = QFileInfo(dir.file(QStringLiteral("revoded.db"))).absoluteFilePath();
    {
        auto database = Database::create(path);
        database->execute(QStringLiteral("CREATE TABLE t (name TEXT(200))"));
        database->beginTrans();
        for (int i = 0; i < 3000; ++i)
            database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('%1 %2')").arg(i).arg(QString(120, QChar(0x0430 + i % 30))));
        database->commitTrans();
        database->close();
    }
    QStringList told;
    setUnreadFileHandler([&told](const QString& file) { told << file; });
    auto database = Database::open(path);
    // The first pages stay: the schema reads, the rows do not.
    ASSERT_TRUE(QFile::resize(path, 8192));
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(names(QStringLiteral("t"), *database), DbError) << "read " << i;
    EXPECT_EQ(told, QStringList{path});
    try {
        database->backupTo(dir.file(QStringLiteral("копия.db")));
        ADD_FAILURE() << "a copy of the file cut short was made";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Файл базы данных \"%1\" повреждён").arg(QDir::toNativeSeparators(path))))
            << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(dir.file(QStringLiteral("копия.db"))));
    setUnreadFileHandler({});
    database->close();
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

// A file another program cuts short while the connection has it open, after a commit (the log then says
// how long the file is): the next reads of the pages gone through the file's memory map are refused with
// a message that names the file and what to do, and the program goes on, where it ended with a bus
// error.
TEST(DatabaseFile, AFileCutShortByAnotherProgramIsAMessageNamingIt)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("revoded.db"));
    {
        auto database = Database::create(path);
        database->execute(QStringLiteral("CREATE TABLE t (name TEXT(250))"));
        database->beginTrans();
        for (int i = 0; i < 3000; ++i)
            database->execute(QStringLiteral("INSERT INTO t (name) VALUES ('%1')").arg(QString(200, QLatin1Char('a' + i % 26))));
        database->commitTrans();
    }
    const qint64 whole = QFileInfo(path).size();
    ASSERT_GT(whole, 500 * 1024);
    auto database = Database::open(path, true);
    EXPECT_EQ(database->openRecordset(QStringLiteral("SELECT count(*) FROM t WHERE rowid < 10"), RecordsetType::Snapshot)->value(0).toInt(), 9);
    // A commit of the work: the log then says how long the file is.
    database->execute(QStringLiteral("UPDATE t SET name = 'b' WHERE rowid = 1"));
    // Cut to a third by another process, as a careless copy or a full disk's repair would.
    ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), {QStringLiteral("-s"), QString::number(whole / 3), path}), 0);
    QString told;
    try {
        auto rows = database->openRecordset(QStringLiteral("SELECT count(*), sum(len(name)) FROM t"), RecordsetType::Snapshot);
        ADD_FAILURE() << "a file cut short read as whole: " << rows->value(1).toLongLong();
    } catch (const DbError& e) {
        told = e.message();
    }
    EXPECT_TRUE(told.contains(QStringLiteral("Файл базы данных \"%1\" повреждён или укорочен другой программой").arg(QDir::toNativeSeparators(path))))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("восстановить базу данных из копии"))) << told.toStdString();
    // The connection still answers what it can and closes.
    EXPECT_NO_THROW(database->close());
}
