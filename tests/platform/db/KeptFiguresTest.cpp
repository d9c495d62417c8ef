#include "DbFixture.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseFile.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QProcess>
#include <functional>

namespace {

// Another program writing the file through the engine: the sqlite3 shell.
void writeAsAnotherProgram(const QString& path, const QString& sql)
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {path, sql});
    ASSERT_TRUE(sqlite.waitForFinished(20000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class KeptFiguresTest : public DbFixture {
protected:
    void SetUp() override
    {
        DbFixture::SetUp();
        run({"CREATE TABLE counted (id COUNTER PRIMARY KEY, q DOUBLE)", "CREATE TABLE lines (id COUNTER PRIMARY KEY, q DOUBLE)",
             "CREATE TABLE other (id COUNTER PRIMARY KEY, t TEXT(20))", "INSERT INTO counted (q) VALUES (5)", "INSERT INTO other (t) VALUES ('a')"});
    }
    const QString name = QStringLiteral("итоги");
    const QStringList tables{QStringLiteral("counted"), QStringLiteral("LINES")};
    const QByteArray figures = QByteArray("пять", -1).repeated(1000);
};

}  // namespace

// The figures kept in the file are given back while nothing has written their tables, whichever
// connection asks; any write to those tables by any program, or any change of what guards them, makes
// them stale for good, and writes elsewhere leave them standing.
TEST_F(KeptFiguresTest, KeptFiguresHoldOnlyWhileNothingHasWrittenTheirTables)
{
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
    EXPECT_EQ(db->countedStamp(tables), std::nullopt);
    // This program's own write, on a connection of its own.
    const auto ownWrite = [&](const char* sql, bool undone = false) {
        auto own = db::Database::open(path(), true);
        own->beginTrans();
        own->execute(QString::fromUtf8(sql));
        if (undone)
            own->rollback();
        else
            own->commitTrans();
    };
    struct Case {
        const char* name;
        std::function<void()> between;   // with the file closed
        bool holds;
    };
    const Case cases[] = {
        {"nothing", [] {}, true},
        {"this program's write elsewhere", [&] { ownWrite("UPDATE other SET t = 'b'"); }, true},
        {"another program's write elsewhere", [&] { writeAsAnotherProgram(path(), QStringLiteral("UPDATE other SET t = 'c'")); }, true},
        {"this program's insert", [&] { ownWrite("INSERT INTO lines (q) VALUES (1)"); }, false},
        {"another program's update", [&] { writeAsAnotherProgram(path(), QStringLiteral("UPDATE counted SET q = 6")); }, false},
        {"another program's delete", [&] { writeAsAnotherProgram(path(), QStringLiteral("DELETE FROM counted")); }, false},
        {"a write undone", [&] { ownWrite("UPDATE counted SET q = 7", true); }, true},
        {"a guard dropped by another program",
         [&] { writeAsAnotherProgram(path(), QStringLiteral("DROP TRIGGER korvel_kept_counted_update")); }, false},
        {"a guard altered by another program",
         [&] {
             writeAsAnotherProgram(path(), QStringLiteral("DROP TRIGGER korvel_kept_lines_insert; CREATE TRIGGER korvel_kept_lines_insert "
                                                          "AFTER INSERT ON lines BEGIN SELECT 1; END"));
         },
         false},
        {"a column added by another program", [&] { writeAsAnotherProgram(path(), QStringLiteral("ALTER TABLE counted ADD COLUMN x")); },
         false},
        {"the record written over by another program",
         [&] { writeAsAnotherProgram(path(), QStringLiteral("UPDATE korvel_kept SET figures = x'00' WHERE name <> ''")); }, false},
        {"the stamp set back by another program",
         [&] { writeAsAnotherProgram(path(), QStringLiteral("UPDATE sqlite_sequence SET seq = seq - 1 WHERE name = 'korvel_kept'")); },
         false},
        {"the stamp taken away by another program",
         [&] { writeAsAnotherProgram(path(), QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'korvel_kept'")); }, false},
        {"the stamp doubled by another program",
         [&] {
             writeAsAnotherProgram(path(), QStringLiteral("INSERT INTO sqlite_sequence SELECT * FROM sqlite_sequence WHERE name = 'korvel_kept'"));
         },
         false},
        {"the table of the figures dropped by another program",
         [&] { writeAsAnotherProgram(path(), QStringLiteral("DROP TABLE korvel_kept")); }, false},
        {"this program's write outside a transaction", [&] {
             auto own = db::Database::open(path(), true);
             own->execute(QStringLiteral("UPDATE counted SET q = 10"));
         },
         false},
        {"this program's row added through a recordset", [&] {
             auto own = db::Database::open(path(), true);
             auto rs = own->openRecordset(QStringLiteral("lines"), db::RecordsetType::Dynaset);
             rs->addNew();
             rs->setValue(QStringLiteral("q"), 3);
             rs->update();
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db->keepFigures(name, tables, figures);
        ASSERT_EQ(db->keptFigures(name, tables), figures);
        const std::optional<long long> stamp = db->countedStamp(tables);
        ASSERT_TRUE(stamp);
        db->close();
        c.between();
        db = db::Database::open(path(), true);
        EXPECT_EQ(db->keptFigures(name, tables), c.holds ? std::optional<QByteArray>(figures) : std::nullopt);
        if (c.holds)
            EXPECT_EQ(db->countedStamp(tables), stamp);
        // Figures kept anew hold again, the guard made whole where it was not.
        db->keepFigures(name, tables, figures + "!");
        EXPECT_EQ(db->keptFigures(name, tables), figures + "!");
        run({"DELETE FROM lines"});
    }
    // A write inside an open transaction stales them at once, for this connection too.
    db->keepFigures(name, tables, figures);
    db->beginTrans();
    run({"INSERT INTO counted (q) VALUES (8)"});
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
    db->commitTrans();
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
    // Figures asked of other tables than they were kept for are not given.
    db->keepFigures(name, tables, figures);
    EXPECT_EQ(db->keptFigures(name, {QStringLiteral("counted")}), std::nullopt);
    EXPECT_EQ(db->keptFigures(QStringLiteral("другие"), tables), std::nullopt);
    // Figures larger than the reader takes are not given (nor read), those within it are.
    EXPECT_EQ(db->keptFigures(name, tables, figures.size() - 1), std::nullopt);
    EXPECT_EQ(db->keptFigures(name, tables, figures.size()), figures);
}

// A copy of the file carries its own figures, valid for it alone: a copy taken before a write keeps
// those of the copy, the file written keeps none.
TEST_F(KeptFiguresTest, ACopyOfTheFileCarriesItsOwnFigures)
{
    db->keepFigures(name, tables, figures);
    db->close();
    const QString copy = dir.file("copy.db");
    ASSERT_TRUE(QFile::copy(path(), copy));
    db = db::Database::open(path(), true);
    run({"UPDATE counted SET q = 9"});
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
    db->close();
    auto copied = db::Database::open(copy, true);
    EXPECT_EQ(copied->keptFigures(name, tables), figures);
    copied->close();
    // Put back in place of the file, with the file's name, the copy is taken for what it is.
    ASSERT_TRUE(QFile::remove(path()));
    ASSERT_TRUE(QFile::rename(copy, path()));
    db = db::Database::open(path(), true);
    EXPECT_EQ(db->keptFigures(name, tables), figures);
}

// The guard is the program's own: an opening that checks a file for objects it does not make passes
// over it, and the table that keeps the figures is no table of the data.
TEST_F(KeptFiguresTest, TheGuardIsNoObjectOfAnotherProgram)
{
    db->keepFigures(name, tables, figures);
    EXPECT_FALSE(db->tableNames().contains(QStringLiteral("korvel_kept"), Qt::CaseInsensitive));
    EXPECT_FALSE(db->hasTable(QStringLiteral("korvel_kept")));
    db->close();
    QStringList asked;
    {
        db::CheckedOpening check([&](const QString&, const QStringList& objects) {
            asked << objects;
            return false;
        });
        EXPECT_NO_THROW(db = db::Database::open(path(), true));
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(db->keptFigures(name, tables), figures);
    // A trigger of the guard's name that does something else is another program's.
    db->close();
    writeAsAnotherProgram(path(), QStringLiteral("DROP TRIGGER korvel_kept_counted_delete; CREATE TRIGGER korvel_kept_counted_delete "
                                                 "AFTER DELETE ON counted BEGIN DELETE FROM other; END"));
    {
        db::CheckedOpening check([&](const QString&, const QStringList& objects) {
            asked << objects;
            return false;
        });
        EXPECT_THROW(db::Database::open(path(), true), db::ForeignSchemaError);
    }
    EXPECT_EQ(asked, QStringList{QStringLiteral("триггер «korvel_kept_counted_delete»")});
    db = db::Database::open(path(), true);
}

// The program's own writes pay nothing per row for the guard: its connections run no triggers, and a
// transaction that writes the counted tables raises the stamp once, however many rows it writes; one
// that writes elsewhere, or only reads, leaves the stamp and the file's figures as they were.
TEST_F(KeptFiguresTest, TheProgramsOwnWritesRaiseTheStampOncePerTransaction)
{
    db->keepFigures(name, tables, figures);
    const std::optional<long long> before = db->countedStamp(tables);
    ASSERT_TRUE(before);
    const long long changesBefore = db->rowsChangedSinceOpen();
    db->beginTrans();
    for (int i = 0; i < 100; ++i)
        db->execute(QStringLiteral("INSERT INTO lines (q) VALUES (%1)").arg(i));
    db->execute(QStringLiteral("UPDATE counted SET q = q + 1"));
    db->commitTrans();
    EXPECT_EQ(db->countedStamp(tables), *before + 1);
    // (the rows written and the stamp's one: no trigger wrote a row per line)
    EXPECT_EQ(db->rowsChangedSinceOpen() - changesBefore, 102);
    // A write outside a transaction is stamped in a transaction of its own; its count of rows is its own.
    EXPECT_EQ(db->execute(QStringLiteral("DELETE FROM lines WHERE q < 50")), 50);
    EXPECT_EQ(db->countedStamp(tables), *before + 2);
    db->keepFigures(name, tables, figures);
    const std::optional<long long> kept = db->countedStamp(tables);
    db->execute(QStringLiteral("UPDATE other SET t = 'x'"));
    db->beginTrans();
    db->execute(QStringLiteral("UPDATE other SET t = 'y'"));
    EXPECT_EQ(column(QStringLiteral("SELECT q FROM counted"), QStringLiteral("q")).size(), 1);
    db->commitTrans();
    EXPECT_EQ(db->countedStamp(tables), kept);
    EXPECT_EQ(db->keptFigures(name, tables), figures);
    // A write undone with its transaction leaves the figures standing.
    db->beginTrans();
    db->execute(QStringLiteral("INSERT INTO counted (q) VALUES (1)"));
    db->rollback();
    EXPECT_EQ(db->keptFigures(name, tables), figures);
    // A write undone to a savepoint inside a transaction that writes again is stamped at its commit.
    db->beginTrans();
    db->execute(QStringLiteral("INSERT INTO counted (q) VALUES (2)"));
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
    db->beginTrans();
    db->execute(QStringLiteral("INSERT INTO counted (q) VALUES (3)"));
    db->rollback();
    db->execute(QStringLiteral("INSERT INTO counted (q) VALUES (4)"));
    db->commitTrans();
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
    db->close();
    db = db::Database::open(path(), true);
    EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
}

// Whatever another program drops of what the program keeps, its writes to the counted tables succeed;
// the next start calls nothing of it foreign, and figures kept anew hold.
TEST_F(KeptFiguresTest, NothingDroppedMakesAnotherProgramsWriteFail)
{
    const char* const dropped[] = {"DROP TABLE korvel_kept", "DELETE FROM sqlite_sequence WHERE name = 'korvel_kept'",
                                   "DROP TABLE korvel_kept; DELETE FROM sqlite_sequence; VACUUM", "DROP TABLE other; VACUUM"};
    for (const char* drop : dropped) {
        SCOPED_TRACE(drop);
        db->keepFigures(name, tables, figures);
        db->close();
        writeAsAnotherProgram(path(), QString::fromUtf8(drop));
        writeAsAnotherProgram(path(), QStringLiteral("INSERT INTO counted (q) VALUES (11); UPDATE counted SET q = 12 WHERE q = 11; "
                                                     "INSERT INTO lines (q) VALUES (1); DELETE FROM lines"));
        QStringList asked;
        {
            db::CheckedOpening check([&](const QString&, const QStringList& objects) {
                asked << objects;
                return false;
            });
            ASSERT_NO_THROW(db = db::Database::open(path(), true));
        }
        EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
        db->keepFigures(name, tables, figures);
        EXPECT_EQ(db->keptFigures(name, tables), figures);
        db->close();
        writeAsAnotherProgram(path(), QStringLiteral("UPDATE counted SET q = 13"));
        db = db::Database::open(path(), true);
        EXPECT_EQ(db->keptFigures(name, tables), std::nullopt);
        if (!db->hasTable(QStringLiteral("other")))
            run({"CREATE TABLE other (id COUNTER PRIMARY KEY, t TEXT(20))", "INSERT INTO other (t) VALUES ('a')"});
    }
}

// The guard an earlier version of the program made (a stamp in the table of the figures, whose loss
// failed every write to the counted tables) is the program's own to the start, with or without that
// table, and is mended: another program's writes then succeed, and figures kept anew hold.
TEST_F(KeptFiguresTest, AnEarlierGuardIsRecognisedAndMended)
{
    db->close();
    QString earlier = QStringLiteral(
        "CREATE TABLE korvel_kept (name TEXT PRIMARY KEY, stamp INTEGER NOT NULL, figures BLOB, digest BLOB); "
        "INSERT INTO korvel_kept (name, stamp) VALUES ('', 4);");
    for (const char* table : {"counted", "lines"})
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            earlier += QStringLiteral("CREATE TRIGGER \"korvel_kept_%1_%2\" AFTER %3 ON \"%1\" BEGIN UPDATE korvel_kept SET stamp = stamp + 1 "
                                      "WHERE name = ''; END;")
                           .arg(QLatin1String(table), QString::fromLatin1(op).toLower(), QLatin1String(op));
    writeAsAnotherProgram(path(), earlier + QStringLiteral("DROP TABLE korvel_kept;"));
    QStringList asked;
    {
        db::CheckedOpening check([&](const QString&, const QStringList& objects) {
            asked << objects;
            return false;
        });
        ASSERT_NO_THROW(db = db::Database::open(path(), true));
    }
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
    db->mendKeptGuard();
    db->close();
    writeAsAnotherProgram(path(), QStringLiteral("INSERT INTO counted (q) VALUES (11); DELETE FROM lines"));
    db = db::Database::open(path(), true);
    db->keepFigures(name, tables, figures);
    EXPECT_EQ(db->keptFigures(name, tables), figures);
    // Nothing left to mend: nothing written.
    db->close();
    const QByteArray bytes = fileBytes(path());
    db = db::Database::open(path(), true);
    db->mendKeptGuard();
    EXPECT_EQ(db->keptFigures(name, tables), figures);
    db->close();
    EXPECT_EQ(fileBytes(path()), bytes);
}

// Figures of a table that does not number its rows by the engine's counter are not kept (its guard
// would lean on a table of counters the engine may drop), and the file is left as it was.
TEST_F(KeptFiguresTest, FiguresOfATableWithoutACounterAreNotKept)
{
    run({"CREATE TABLE plain (id LONG, q DOUBLE)"});
    db->close();
    const QByteArray bytes = fileBytes(path());
    db = db::Database::open(path(), true);
    EXPECT_THROW(db->keepFigures(name, {QStringLiteral("counted"), QStringLiteral("plain")}, figures), db::DbError);
    db->close();
    EXPECT_EQ(fileBytes(path()), bytes);
    db = db::Database::open(path(), true);
}
