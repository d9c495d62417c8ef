// Copies of the working database (archives kept to a number, the archive of the day) and the check of
// the file's pages and of the program's references between tables.
#include "support/TempDir.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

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

TEST(DatabaseCopies, TheArchiveOfTheDayIsMadeOnceADay)
{
    TempDir dir;
    auto database = newDatabase(dir.file("daily.db"));
    removeArchives(database->path());
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveDay"), QString());
    const QDate today(2026, 5, 4);
    EXPECT_TRUE(DatabaseCopies::archiveOncePerDay(*database, today));
    EXPECT_TRUE(DatabaseCopies::archiveOncePerDay(*database, today));
    EXPECT_EQ(DatabaseCopies::archives(database->path()).size(), 1);
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("ArchiveDay"), QString()), QStringLiteral("2026-05-04"));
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
