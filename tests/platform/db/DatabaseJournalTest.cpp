// The write-ahead journal of an exclusive connection: a program killed in the middle of its writes
// loses nothing it committed, a normal close leaves one plain file, and copies of the open file are
// made through the engine's backup.
#include "DbFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <atomic>

#include <cstdio>

using namespace db;

namespace {

const char* const kWriterVariable = "KORVEL_TEST_WRITER_DB";

QString sqliteShell(const QString& file, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {file, sql});
    if (!p.waitForFinished(20000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Not a test of its own: the body of the child process that the kill test starts. It inserts rows one
// by one, each in its own commit (every tenth inside a transaction of several rows), and reports each
// committed number on its standard output until it is killed.
TEST(DatabaseJournal, ChildWriter)
{
    const QString path = qEnvironmentVariable(kWriterVariable);
    if (path.isEmpty())
        GTEST_SKIP() << "runs only as the child of the kill test";
    auto database = Database::open(path);
    for (int i = 1; i < 1000000; ++i) {
        if (i % 10 == 0) {
            database->beginTrans();
            for (int k = 0; k < 5; ++k)
                database->execute(QStringLiteral("INSERT INTO t (n, k, s) VALUES (%1, %2, '%3')").arg(i).arg(k).arg(QString(200, u'ж')));
            database->commitTrans();
        } else {
            database->execute(QStringLiteral("INSERT INTO t (n, k, s) VALUES (%1, 0, 'x')").arg(i));
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

TEST(DatabaseJournal, KilledWriterLosesNothingCommitted)
{
    TempDir dir;
    const QString path = dir.file("killed.db");
    {
        auto database = Database::create(path);
        database->execute("CREATE TABLE t (id COUNTER PRIMARY KEY, n LONG, k LONG, s MEMO)");
        database->execute("CREATE INDEX n ON t (n)");
    }
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kWriterVariable), path);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=DatabaseJournal.ChildWriter")});
        ASSERT_TRUE(child.waitForStarted(10000));
        // kill it at a different moment each round, in the middle of its loop
        const int wanted = 150 + round * 170;
        QByteArray out;
        QSet<int> committed;   // every number the child reported had been committed
        auto readReports = [&] {
            out += child.readAllStandardOutput();
            const qsizetype end = out.lastIndexOf('\n');
            for (const QByteArray& line : out.left(end + 1).split('\n'))
                if (!line.isEmpty() && line.at(0) >= '0' && line.at(0) <= '9')
                    committed.insert(line.toInt());
            out = out.mid(end + 1);
        };
        while (committed.size() < wanted && child.state() == QProcess::Running)
            if (child.waitForReadyRead(10000))
                readReports();
        child.kill();
        child.waitForFinished(10000);
        readReports();
        ASSERT_GE(committed.size(), wanted) << "the child stopped early: " << out.left(400).toStdString();

        // reopened: the file is whole, every reported row is there, and a transaction is all or nothing
        {
            auto database = Database::open(path);
            QSet<int> stored;
            auto rs = database->openRecordset("SELECT n, Count(*) AS c FROM t GROUP BY n", RecordsetType::Snapshot);
            for (; !rs->eof(); rs->moveNext()) {
                const int n = rs->value(0).toInt();
                stored.insert(n);
                EXPECT_EQ(rs->value(1).toInt(), n % 10 == 0 ? 5 : 1) << "number " << n;
            }
            for (int n : committed)
                EXPECT_TRUE(stored.contains(n)) << "committed number " << n << " lost in round " << round;
            database->execute("DELETE FROM t");
        }
        EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
        EXPECT_EQ(sqliteShell(path, "PRAGMA integrity_check;"), "ok\n");
    }
}

TEST(DatabaseJournal, CloseLeavesOnePlainFileThatTheSqliteShellReads)
{
    TempDir dir;
    const QString path = dir.file("plain.db");
    {
        auto database = Database::create(path);
        database->execute("CREATE TABLE t (id COUNTER PRIMARY KEY, n LONG)");
        for (int i = 0; i < 50; ++i)
            database->execute(QStringLiteral("INSERT INTO t (n) VALUES (%1)").arg(i));
        EXPECT_TRUE(QFileInfo::exists(path + "-wal"));   // while open, commits go to the log
    }
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_FALSE(QFileInfo::exists(path + "-shm"));
    EXPECT_EQ(sqliteShell(path, "PRAGMA integrity_check; SELECT count(*), sum(n) FROM t;"),
              "ok\n50|1225\n");
    // reopened, it takes the log again and folds it back on close
    {
        auto database = Database::open(path);
        database->execute("DELETE FROM t WHERE n >= 25");
    }
    EXPECT_FALSE(QFileInfo::exists(path + "-wal"));
    EXPECT_EQ(sqliteShell(path, "SELECT count(*) FROM t;"), "25\n");
}

TEST(DatabaseJournal, BackupCopiesTheOpenDatabaseWithItsLatestCommits)
{
    TempDir dir;
    const QString path = dir.file("open.db");
    const QString copy = dir.file("copy.db");
    auto database = Database::create(path);
    database->execute("CREATE TABLE t (id COUNTER PRIMARY KEY, n LONG)");
    for (int i = 1; i <= 20; ++i)
        database->execute(QStringLiteral("INSERT INTO t (n) VALUES (%1)").arg(i));
    QFile old(copy);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older file in the way");
    old.close();

    database->backupTo(copy);
    EXPECT_FALSE(QFileInfo::exists(copy + "-wal"));
    EXPECT_EQ(sqliteShell(copy, "PRAGMA journal_mode; PRAGMA integrity_check; SELECT count(*), sum(n) FROM t;"),
              "delete\nok\n20|210\n");

    // the open database stays as it was and in use
    database->execute("INSERT INTO t (n) VALUES (100)");
    database->beginTrans();
    EXPECT_THROW(database->backupTo(copy), DbError);
    database->rollback();
    EXPECT_THROW(database->backupTo(dir.file("no/such/folder/copy.db")), DbError);
    EXPECT_FALSE(QFileInfo::exists(dir.file("no/such/folder/copy.db.part")));
    EXPECT_EQ(sqliteShell(copy, "SELECT count(*) FROM t;"), "20\n");
}

// A copy taken on another thread while the connection goes on writing (the daily archive at a start) is
// a whole database that any reader opens, consistent as a whole: each transaction of the connection is
// in it entirely or not at all, those rolled back never, and pages changed after they were copied are
// copied as changed. Closing the connection stops a copy that has not finished, and waits for it.
TEST(DatabaseJournal, ACopyTakenAlongsideTheWritesIsAWholeConsistentDatabase)
{
    TempDir dir;
    const QString path = dir.file("open.db");
    auto database = Database::create(path);
    database->execute("CREATE TABLE a (id COUNTER PRIMARY KEY, n LONG, filler MEMO)");
    database->execute("CREATE TABLE b (id COUNTER PRIMARY KEY, n LONG, filler MEMO)");
    // a few megabytes, so that the copy takes many steps
    const QString filler(1500, QLatin1Char('x'));
    database->beginTrans();
    for (int i = 1; i <= 2000; ++i)
        for (const char* table : {"a", "b"})
            database->execute(QStringLiteral("INSERT INTO %1 (n, filler) VALUES (%2, '%3')").arg(QLatin1String(table)).arg(i).arg(filler));
    database->commitTrans();
    const QString copy = dir.file("copy.db");
    QFile(copy).open(QIODevice::WriteOnly);
    const std::shared_ptr<CopyAlongside> alongside = database->copyAlongside(copy);
    std::atomic<bool> done{false};
    QString failure;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        try {
            alongside->run();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        done = true;
    }));
    worker->start();
    // Meanwhile: both tables gain a row in one transaction, and the first rows (copied long before) change
    // with them; of the first thirty, every third is rolled back (a rollback starts the copy anew, so the
    // copy is whole once they stop). The states the commits leave: rows, the first row's n.
    int written = 0;
    QStringList states{QStringLiteral("2000|1")};
    for (int i = 1; !done; ++i) {
        database->beginTrans();
        for (const char* table : {"a", "b"}) {
            database->execute(QStringLiteral("INSERT INTO %1 (n, filler) VALUES (%2, 'w')").arg(QLatin1String(table)).arg(100000 + i));
            database->execute(QStringLiteral("UPDATE %1 SET n = n + 1 WHERE id = 1").arg(QLatin1String(table)));
        }
        if (i % 3 == 0 && i <= 30) {
            database->rollback();
        } else {
            database->commitTrans();
            ++written;
            states << QStringLiteral("%1|%2").arg(2000 + written).arg(1 + written);
        }
        // (at a user's pace: the copy goes on between the transactions, and waits while one writes)
        QThread::msleep(1);
    }
    worker->wait();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_GT(written, 0);
    EXPECT_FALSE(QFileInfo::exists(copy + "-wal"));
    const QString shown = sqliteShell(copy, "PRAGMA journal_mode; PRAGMA integrity_check; "
                                            "SELECT count(*), (SELECT n FROM a WHERE id = 1), sum(n) FROM a; "
                                            "SELECT count(*), (SELECT n FROM b WHERE id = 1), sum(n) FROM b; "
                                            "SELECT count(*) FROM a WHERE n > 100000 AND n <= 100030 AND (n - 100000) % 3 = 0;");
    const QStringList lines = shown.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5) << shown.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("delete"));
    EXPECT_EQ(lines[1], QStringLiteral("ok"));
    // both tables alike, as one of the commits left them, and nothing of a rolled-back transaction
    EXPECT_EQ(lines[2], lines[3]);
    EXPECT_TRUE(states.contains(lines[2].section(QLatin1Char('|'), 0, 1))) << shown.toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("0"));

    // A copy the connection is closed under fails, and the closing does not wait forever.
    const QString cut = dir.file("cut.db");
    QFile(cut).open(QIODevice::WriteOnly);
    const std::shared_ptr<CopyAlongside> late = database->copyAlongside(cut);
    QString lateFailure;
    std::unique_ptr<QThread> lateWorker(QThread::create([&] {
        try {
            late->run();
        } catch (const std::exception& e) {
            lateFailure = QString::fromUtf8(e.what());
        }
    }));
    database->close();
    lateWorker->start();
    lateWorker->wait();
    EXPECT_TRUE(lateFailure.contains(QStringLiteral("закрыта"))) << lateFailure.toStdString();
}
