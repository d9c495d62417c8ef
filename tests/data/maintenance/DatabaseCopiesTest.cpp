// Copies of the working database (archives kept to a number, the archive of the day) and the check of
// the file's pages and of the program's references between tables.
#include "support/DamagedPage.h"
#include "support/TempDir.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "data/maintenance/StartUpLeftovers.h"
#include "data/maintenance/WholeDatabaseFile.h"
#include "data/common/AppState.h"
#include "platform/core/PartialFile.h"
#include "platform/core/Settings.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>

namespace {

std::unique_ptr<db::Database> newDatabase(const QString& path)
{
    EXPECT_TRUE(OpenAndVerifyDatabase(path, true));
    EXPECT_TRUE(OpenAndVerifyDatabase(path, false));
    return db::Database::open(path, true);
}

void removeArchives(const QString& databasePath)
{
    for (const QString& file : DatabaseCopies::archives(databasePath))
        QFile::remove(file);
}

}  // namespace

TEST(DatabaseCopies, OnlyTheNewestArchivesOfTheSameDatabaseAreKept)
{
    TempDir dir;
    auto database = newDatabase(dir.file("kept.db"));
    removeArchives(database->path());
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveKeep"), QStringLiteral("2"));
    // An archive of another database stays whatever this one does.
    const QString other = QDir(DatabaseCopies::archiveFolder()).filePath(QStringLiteral("kept2_arh_20200101_000000.zip"));
    QFile(other).open(QIODevice::WriteOnly);
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
    QStringList made;
    for (int i = 0; i < 4; ++i) {
        const auto result = DatabaseCopies::archive(*database, QStringLiteral("arh"), start.addDays(i));
        ASSERT_TRUE(result.ok()) << result.error.toStdString();
        made << result.path;
    }
    EXPECT_EQ(DatabaseCopies::archives(database->path()), (QStringList{made[3], made[2]}));
    EXPECT_TRUE(QFileInfo::exists(other));
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveKeep"), QString());
    EXPECT_EQ(DatabaseCopies::archivesKept(), 10);
    QFile::remove(other);
    removeArchives(database->path());
}

TEST(DatabaseCopies, TheArchiveOfTheDayIsMadeOnceADayForEachDatabase)
{
    TempDir dir;
    auto database = newDatabase(dir.file("daily.db"));
    auto other = newDatabase(dir.file("daily2.db"));
    removeArchives(database->path());
    removeArchives(other->path());
    const QDate today(2026, 5, 4);
    EXPECT_TRUE(DatabaseCopies::archiveOncePerDay(*database, today));
    EXPECT_TRUE(DatabaseCopies::archiveOncePerDay(*database, today));
    EXPECT_EQ(DatabaseCopies::archives(database->path()).size(), 1);
    // Another database opened the same day gets its own.
    EXPECT_TRUE(DatabaseCopies::archiveOncePerDay(*other, today));
    EXPECT_EQ(DatabaseCopies::archives(other->path()).size(), 1);
    EXPECT_TRUE(DatabaseCopies::archiveOncePerDay(*database, today.addDays(1)));
    EXPECT_EQ(DatabaseCopies::archives(database->path()).size(), 2);
    removeArchives(database->path());
    removeArchives(other->path());
}

// The daily archive tells how far it is while it is made; the program ending meanwhile hurries it, and a
// copy taken and checked is then the day's archive as it is, unzipped, the database whole in it.
TEST(DatabaseCopies, TheDailyArchiveTellsHowFarItIsAndAnEndKeepsItsCheckedCopyUnzipped)
{
    TempDir dir;
    auto database = newDatabase(dir.file("ending.db"));
    database->execute(QStringLiteral("UPDATE INF SET Naim = 'Детский сад № 7'"));
    struct Case {
        const char* name;
        bool hurried;
        const char* kept;
    };
    for (const Case c : {Case{"the program goes on", false, ".zip"}, Case{"the program ends", true, ".db"}}) {
        SCOPED_TRACE(c.name);
        removeArchives(database->path());
        EXPECT_EQ(DatabaseCopies::dailyArchivePermille(), -1);
        std::vector<int> told;
        std::optional<DatabaseCopies::Result> outcome;
        ASSERT_TRUE(DatabaseCopies::startDailyArchive(*database, [&](const DatabaseCopies::Result& r) { outcome = r; },
                                                      QDate::currentDate()));
        if (c.hurried)
            DatabaseCopies::hurryDailyArchive();
        while (!DatabaseCopies::finishDailyArchiveWithin(1))
            told.push_back(DatabaseCopies::dailyArchivePermille());
        ASSERT_TRUE(outcome);
        EXPECT_TRUE(outcome->ok()) << outcome->error.toStdString();
        EXPECT_EQ(DatabaseCopies::dailyArchivePermille(), -1);
        EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
        EXPECT_TRUE(std::all_of(told.begin(), told.end(), [](int p) { return p >= 0 && p <= 1000; }));
        const QStringList made = DatabaseCopies::archives(database->path());
        ASSERT_EQ(made.size(), 1);
        EXPECT_TRUE(made.front().endsWith(QLatin1String(c.kept))) << made.front().toStdString();
        EXPECT_EQ(outcome->path, made.front());
        // (no plain copy is left beside it)
        EXPECT_TRUE(QDir(DatabaseCopies::archiveFolder()).entryList({QStringLiteral("*.partial")}, QDir::Files | QDir::Hidden).isEmpty());
        if (c.hurried) {
            auto kept = db::Database::open(made.front(), true);
            EXPECT_EQ(DbLookupValue(kept.get(), QStringLiteral("select * from INF"), QStringLiteral("Naim")).toString(),
                      QStringLiteral("Детский сад № 7"));
            kept->close();
            EXPECT_TRUE(DatabaseCopies::copyProblem(made.front()).isEmpty());
        }
    }
    removeArchives(database->path());
}

TEST(DatabaseCopies, AFailedCopyLeavesNothingAndSaysWhy)
{
    TempDir dir;
    auto database = newDatabase(dir.file("a.db"));
    const QString zip = dir.file("no/such/folder/a.zip");
    const auto result = DatabaseCopies::zippedCopy(*database, zip, QStringLiteral("a.db"));
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(zip + QStringLiteral(".db")));
    const auto self = DatabaseCopies::copyTo(*database, database->path());
    EXPECT_FALSE(self.ok());
    database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('x')"));
    EXPECT_EQ(DbLookupValue(database.get(), QStringLiteral("SELECT count(*) AS n FROM products"), QStringLiteral("n")).toInt(), 1);
}

namespace {

// A copy of a database with 2000 products whose products pages are overwritten in the middle.
QString damagedCopy(TempDir& dir, const QString& name)
{
    const QString copy = dir.file(name);
    {
        auto database = newDatabase(dir.file(name + QStringLiteral(".sound.db")));
        database->execute(QStringLiteral("UPDATE INF SET Naim='Сад'"));
        database->beginTrans();
        for (int i = 0; i < 2000; ++i)
            database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('продукт номер %1 с длинным названием')").arg(i));
        database->commitTrans();
        database->backupTo(copy);
    }
    EXPECT_TRUE(DamageTheTable(copy, QStringLiteral("products")));
    return copy;
}

}  // namespace

TEST(DatabaseCopies, ADamagedDatabaseIsNeverArchivedAndTheNewestGoodArchiveIsNeverRotatedAway)
{
    TempDir dir;
    const QString damaged = damagedCopy(dir, QStringLiteral("rot.db"));
    removeArchives(damaged);
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveKeep"), QStringLiteral("2"));
    const QDateTime start(QDate(2026, 3, 1), QTime(9, 0));
    // A good archive of the file from before the damage.
    QString good;
    {
        QDir().mkpath(dir.file("rot-sound"));
        auto sound = newDatabase(dir.file("rot-sound/rot.db"));
        const auto made = DatabaseCopies::archive(*sound, QStringLiteral("day"), start);
        ASSERT_TRUE(made.ok()) << made.error.toStdString();
        good = made.path;
    }
    {
        auto database = db::Database::open(damaged, true);
        const auto refused = DatabaseCopies::archive(*database, QStringLiteral("day"), start.addDays(1));
        EXPECT_FALSE(refused.ok());
        EXPECT_TRUE(refused.error.contains(QStringLiteral("таблица products"))) << refused.error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused.path));
    }
    // The damaged file kept as it is, three times: the good archive stays beyond the two kept.
    QStringList asItIs;
    for (int i = 2; i < 5; ++i) {
        const auto made = DatabaseCopies::archiveFileAsItIs(damaged, start.addDays(i));
        ASSERT_TRUE(made.ok()) << made.error.toStdString();
        asItIs << made.path;
    }
    EXPECT_EQ(DatabaseCopies::archives(damaged), (QStringList{asItIs[2], asItIs[1], good}));
    // Nothing of the copies is left in the archive folder.
    const QStringList hidden = QDir(DatabaseCopies::archiveFolder()).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
    EXPECT_TRUE(hidden.isEmpty()) << hidden.join(QLatin1Char(' ')).toStdString();
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveKeep"), QString());
    removeArchives(damaged);
}

TEST(DatabaseCheck, TheStartCheckNamesTheDamagedTableAndChangesNothing)
{
    TempDir dir;
    const QString damaged = damagedCopy(dir, QStringLiteral("start.db"));
    QFile before(damaged);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    before.close();
    const DatabaseFileCheck checked = CheckDatabaseFile(damaged, 3000);
    EXPECT_EQ(checked.state, DatabaseFileCheck::Damaged);
    EXPECT_TRUE(checked.damaged.contains(QStringLiteral("таблица products"))) << checked.damaged.join(QLatin1Char(';')).toStdString();
    QFile after(damaged);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), bytes);
    for (const char* companion : {"-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFileInfo::exists(damaged + QLatin1String(companion)));

    EXPECT_EQ(CheckDatabaseFile(dir.file("start.db.sound.db"), 3000).state, DatabaseFileCheck::Sound);
    QFile junk(dir.file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("не база данных").repeated(500));
    junk.close();
    EXPECT_EQ(CheckDatabaseFile(dir.file("junk.db"), 3000).state, DatabaseFileCheck::NotADatabase);
    // A file the working program holds is not read.
    auto held = db::Database::open(dir.file("start.db.sound.db"), true);
    EXPECT_EQ(CheckDatabaseFile(dir.file("start.db.sound.db"), 3000).state, DatabaseFileCheck::CannotTell);
}

// The start's check run on a thread of its own finds what the check finds, leaves a damaged file as it
// was, and reads further only a sound file and only there; nothing waiting in the caller's event loop
// (the splash's timer, a key) is served meanwhile.
TEST(DatabaseCheck, TheStartCheckAsideFindsWhatTheCheckFindsOnAThreadOfItsOwn)
{
    TempDir dir;
    const QString damaged = damagedCopy(dir, QStringLiteral("start.db"));
    const QString sound = dir.file("start.db.sound.db");
    QFile junk(dir.file("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray("не база данных").repeated(500));
    junk.close();
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    struct Case {
        const char* name;
        QString path;
        DatabaseFileCheck::State state;
        bool held;
    };
    for (const Case& c : {Case{"damaged", damaged, DatabaseFileCheck::Damaged, false}, Case{"sound", sound, DatabaseFileCheck::Sound, false},
                          Case{"not a database", dir.file("junk.db"), DatabaseFileCheck::NotADatabase, false},
                          Case{"held by the program", sound, DatabaseFileCheck::CannotTell, true}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<db::Database> held = c.held ? db::Database::open(c.path, true) : nullptr;
        const QByteArray before = bytesOf(c.path);
        std::optional<bool> asideOnAnotherThread;
        bool turned = false;
        QTimer::singleShot(0, [&] { turned = true; });
        const DatabaseFileCheck checked = CheckDatabaseFileAside(c.path, 3000, [&] { asideOnAnotherThread = QThread::currentThread() != qApp->thread(); });
        EXPECT_EQ(checked.state, c.state);
        EXPECT_EQ(asideOnAnotherThread.has_value(), c.state == DatabaseFileCheck::Sound);
        if (asideOnAnotherThread)
            EXPECT_TRUE(*asideOnAnotherThread);
        EXPECT_FALSE(turned);
        QCoreApplication::processEvents();
        if (c.state == DatabaseFileCheck::Damaged)
            EXPECT_TRUE(checked.damaged.contains(QStringLiteral("таблица products")));
        EXPECT_EQ(bytesOf(c.path), before);
    }
}

// A file larger than the start reads whole is not checked before it is opened: what is read of it aside
// still is, and its check runs while the program has it open for work, on a connection that takes no
// lock, finding what the check finds; a check asked to stop does so and tells nothing.
TEST(DatabaseCheck, AFileTooLargeForTheStartIsCheckedBesideTheWork)
{
    TempDir dir;
    const QString damaged = damagedCopy(dir, QStringLiteral("large.db"));
    const QString sound = dir.file("large.db.sound.db");
    for (const QString& file : {damaged, sound}) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {file, QStringLiteral("CREATE TABLE filler (b); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                                                      "SELECT i + 1 FROM c WHERE i < 66) INSERT INTO filler SELECT "
                                                                      "randomblob(1048576) FROM c;")});
        ASSERT_TRUE(sqlite.waitForFinished(60000));
        ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
        ASSERT_GT(QFileInfo(file).size(), CheckedWholeAtStartBytes);
    }
    struct Case {
        const char* name;
        QString path;
        DatabaseFileCheck::State state;
    };
    for (const Case& c : {Case{"damaged", damaged, DatabaseFileCheck::Damaged}, Case{"sound", sound, DatabaseFileCheck::Sound}}) {
        SCOPED_TRACE(c.name);
        bool aside = false;
        const DatabaseFileCheck atStart = CheckDatabaseFileAside(c.path, 3000, [&] { aside = true; });
        EXPECT_TRUE(atStart.leftForLater);
        EXPECT_FALSE(atStart.finished);
        EXPECT_EQ(atStart.state, DatabaseFileCheck::Sound);
        EXPECT_TRUE(aside);
        // Checked while the program holds it for work.
        std::unique_ptr<db::Database> working = db::Database::open(c.path, true);
        std::atomic<bool> stop{false};
        const DatabaseFileCheck later = CheckDatabaseFileInUse(c.path, stop);
        EXPECT_TRUE(later.finished);
        EXPECT_EQ(later.state, c.state);
        if (c.state == DatabaseFileCheck::Damaged)
            EXPECT_TRUE(later.damaged.contains(QStringLiteral("таблица products")));
        EXPECT_NO_THROW(working->execute(QStringLiteral("UPDATE INF SET Naim='Ясли'")));
        stop = true;
        const DatabaseFileCheck stopped = CheckDatabaseFileInUse(c.path, stop);
        EXPECT_FALSE(stopped.finished);
        EXPECT_EQ(stopped.state, DatabaseFileCheck::Sound);
    }
}

TEST(DatabaseCheck, EachBrokenReferenceIsCountedAndASoundFileHasNone)
{
    TempDir dir;
    auto database = newDatabase(dir.file("refs.db"));
    EXPECT_TRUE(CheckDatabase(*database).sound()) << CheckDatabase(*database).text().toStdString();
    database->execute(QStringLiteral("INSERT INTO receipt (rdate) VALUES (#01/02/2026#)"));
    database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Молоко')"));
    // A batch of an existing receipt, one of a missing receipt and an opening balance of none.
    database->execute(QStringLiteral("INSERT INTO storage (id_product, quantity, id_receipt) VALUES (1, 5, 1)"));
    database->execute(QStringLiteral("INSERT INTO storage (id_product, quantity, id_receipt) VALUES (1, 5, 77)"));
    database->execute(QStringLiteral("INSERT INTO storage (id_product, quantity, id_receipt) VALUES (1, 5, 0)"));
    database->execute(QStringLiteral("INSERT INTO norms (id_type_eating, norm, id_product) VALUES (1, 10, 1)"));
    database->execute(QStringLiteral("INSERT INTO norms (id_type_eating, norm, id_product) VALUES (1, 10, 55)"));
    database->execute(QStringLiteral("INSERT INTO norms (id_type_eating, norm, id_product) VALUES (1, 10, 56)"));
    database->execute(QStringLiteral("INSERT INTO expense (id_storage, quantity, id_expence_docum) VALUES (3, 1, 12)"));
    const DatabaseCheckReport report = CheckDatabase(*database);
    EXPECT_FALSE(report.sound());
    QMap<QString, long long> dangling;
    for (const auto& r : report.references)
        if (r.dangling)
            dangling.insert(r.childTable + QLatin1Char('.') + r.childField, r.dangling);
    const QMap<QString, long long> expected{{QStringLiteral("storage.id_receipt"), 1},
                                            {QStringLiteral("norms.id_product"), 2},
                                            {QStringLiteral("expense.id_expence_docum"), 1}};
    EXPECT_EQ(dangling, expected);
}

TEST(DatabaseCheck, ADamagedPageOfACopyIsFound)
{
    TempDir dir;
    const QString copy = dir.file("damaged.db");
    {
        auto database = newDatabase(dir.file("sound.db"));
        database->beginTrans();
        for (int i = 0; i < 2000; ++i)
            database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('продукт номер %1 с длинным названием')").arg(i));
        database->commitTrans();
        database->backupTo(copy);
        EXPECT_TRUE(CheckDatabase(*database).pageProblems.isEmpty());
    }
    // The last page holds rows of the products table: its header is overwritten.
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const QByteArray header = file.read(100);
    const qint64 pageSize = (qint64(uchar(header[16])) << 8 | uchar(header[17])) == 1 ? 65536
                                                                                      : (qint64(uchar(header[16])) << 8 | uchar(header[17]));
    const qint64 pages = file.size() / pageSize;
    ASSERT_GT(pages, 10);
    file.seek((pages - 2) * pageSize);
    file.write(QByteArray(64, '\x5a'));
    file.close();
    auto damaged = db::Database::open(copy, true);
    const DatabaseCheckReport report = CheckDatabase(*damaged);
    EXPECT_FALSE(report.pageProblems.isEmpty());
    EXPECT_FALSE(report.sound());
    EXPECT_TRUE(report.text().contains(QStringLiteral("Файл базы данных поврежден"))) << report.text().toStdString();
}

namespace {

QString g_pulledFolder;
const char* g_pullAt = nullptr;

// Takes the target folder away, as a removable disk pulled out, at the chosen step of the copy.
void pullTheFolder(const char* step)
{
    if (g_pullAt && std::strcmp(step, g_pullAt) == 0)
        QDir(g_pulledFolder).removeRecursively();
}

}  // namespace

// A copy whose folder goes away while it is written, or right after, is reported as failed: the copy is
// looked for and checked as a whole database before it counts.
TEST(DatabaseCopies, ACopyWhoseFolderIsPulledAwayIsReportedFailed)
{
    TempDir dir;
    auto database = newDatabase(dir.file("pulled.db"));
    for (const char* step : {"copy-written", "copy-committed"}) {
        SCOPED_TRACE(step);
        g_pulledFolder = dir.file("disk");
        ASSERT_TRUE(QDir().mkpath(g_pulledFolder));
        const QString target = QDir(g_pulledFolder).filePath(QStringLiteral("revoded-01.02.2026-10.00.db"));
        g_pullAt = step;
        SetStopPointHook(&pullTheFolder);
        const DatabaseCopies::Result copy = DatabaseCopies::copyTo(*database, target);
        SetStopPointHook(nullptr);
        EXPECT_FALSE(copy.ok());
        EXPECT_FALSE(QFileInfo::exists(target));
        if (std::strcmp(step, "copy-committed") == 0)
            EXPECT_EQ(copy.error, QStringLiteral("Файла копии \"%1\" нет на месте: диск или папка стали недоступны во время записи.")
                                      .arg(QDir::toNativeSeparators(target)));
        else
            EXPECT_TRUE(copy.error.contains(QStringLiteral("Не удалось скопировать базу данных в файл"))) << copy.error.toStdString();
        // The folder out of reach stays on the list of copy folders until a start finds it again.
        EXPECT_TRUE(DatabaseCopies::copyFolders().contains(g_pulledFolder));
    }
    // The same copy into a folder that stays is whole, checked, and leaves no folder listed.
    ASSERT_TRUE(QDir().mkpath(g_pulledFolder));
    const DatabaseCopies::Result copy = DatabaseCopies::copyTo(*database, QDir(g_pulledFolder).filePath(QStringLiteral("whole.db")));
    EXPECT_TRUE(copy.ok()) << copy.error.toStdString();
    EXPECT_FALSE(DatabaseCopies::copyFolders().contains(g_pulledFolder));
}

// A copy that is not a whole database is not taken for one.
TEST(DatabaseCopies, ACopyThatIsNotAWholeDatabaseIsNamedAsSuch)
{
    TempDir dir;
    const QString truncated = dir.file("truncated.db");
    {
        auto database = newDatabase(dir.file("source.db"));
        database->close();
        QFile source(dir.file("source.db"));
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile out(truncated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(source.read(4096 * 3));
    }
    EXPECT_FALSE(DatabaseCopies::copyProblem(truncated).isEmpty());
    EXPECT_TRUE(DatabaseCopies::copyProblem(dir.file("source.db")).isEmpty());
    EXPECT_TRUE(DatabaseCopies::copyProblem(dir.file("missing.db")).contains(QStringLiteral("нет на месте")));
}

// What a killed copy left in a folder the program knows of is removed at the next start, and the
// folder leaves the list then; a folder out of reach stays listed.
TEST(DatabaseCopies, TheNextStartClearsTheFoldersOfCopiesCutShort)
{
    TempDir dir;
    const QString saved = dir.file("saved");
    ASSERT_TRUE(QDir().mkpath(saved));
    const QString partial = QDir(saved).filePath(QStringLiteral(".копия.db.999999.partial"));
    ASSERT_TRUE(PartialFile::isPartialName(QFileInfo(partial).fileName()));
    {
        QFile file(partial);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }
    const QString gone = dir.file("unplugged");
    DatabaseCopies::rememberCopyFolder(saved);
    DatabaseCopies::rememberCopyFolder(gone);
    RemoveStartUpLeftovers(dir.file("working.db"));
    EXPECT_FALSE(QFileInfo::exists(partial));
    EXPECT_FALSE(DatabaseCopies::copyFolders().contains(saved));
    EXPECT_TRUE(DatabaseCopies::copyFolders().contains(gone));
    DatabaseCopies::forgetCopyFolder(gone);
}

// Whoever copies the working file alone while the program runs gets the whole database once the program
// has been idle a moment after the work; the copies the program writes are told from such a file by how
// they were written.
TEST(DatabaseCopies, TheWorkingFileAloneIsTheWholeDatabaseOnceTheProgramIsIdle)
{
    TempDir dir;
    const QString working = dir.file("working.db");
    appState().currentDatabase = newDatabase(working);
    db::Database& database = *appState().currentDatabase;
    WholeDatabaseFile::keep(database);
    struct Step {
        const char* what;
        QString sql;
        long long rows;   // the products the file alone holds after it
        long long milk;   // of them named "Молоко"
    };
    const Step steps[] = {
        {"a row added", QStringLiteral("INSERT INTO products (pname) VALUES ('Молоко')"), 1, 1},
        {"a row renamed", QStringLiteral("UPDATE products SET pname='Кефир' WHERE pname='Молоко'"), 1, 0},
        {"another row added", QStringLiteral("INSERT INTO products (pname) VALUES ('Творог')"), 2, 0},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        database.execute(step.sql);
        QTest::qWait(WholeDatabaseFile::kIdleMilliseconds * 3);
        const QString hand = dir.file(QStringLiteral("hand-%1.db").arg(++n));
        ASSERT_TRUE(QFile::copy(working, hand));
        auto copy = db::Database::open(hand, true);
        EXPECT_EQ(DbLookupValue(copy.get(), QStringLiteral("SELECT count(*) AS n FROM products"), QStringLiteral("n")).toLongLong(),
                  step.rows);
        EXPECT_EQ(DbLookupValue(copy.get(), QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='Молоко'"), QStringLiteral("n"))
                      .toLongLong(),
                  step.milk);
        copy->close();
    }
    // (a transaction still open is waited for: nothing half-done goes into the file)
    database.beginTrans();
    database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Сметана')"));
    EXPECT_FALSE(WholeDatabaseFile::foldNow());
    database.commitTrans();
    EXPECT_TRUE(WholeDatabaseFile::foldNow());

    // The file of a working database is not a copy the program wrote; its copy is.
    const QString written = dir.file("written.db");
    database.backupTo(written);
    EXPECT_FALSE(DatabaseCopies::fileWrittenAsCopy(working));
    EXPECT_TRUE(DatabaseCopies::fileWrittenAsCopy(written));
    EXPECT_FALSE(DatabaseCopies::writtenAsCopy(QByteArray("это не база данных, а текст")));
    appState().currentDatabase.reset();
}
