// The restore takes a copy only after judging it: an archive's entry names and declared sizes before
// anything is unpacked, a file that is no database, an archive of several databases (the user picks
// one), a copy a later version of the program made (asked, "Нет" the default). Whatever it refuses,
// the working database stays byte for byte as it was and nothing is left beside it.
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/DbAccess.h"
#include "data/maintenance/DatabaseRestore.h"
#include "data/maintenance/DatabaseSwap.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database of the program holding one product `name`; its file's bytes.
QByteArray databaseBytes(const QString& path, const QString& name, int laterMajor = 0)
{
    EXPECT_TRUE(OpenAndVerifyDatabase(path, true));
    EXPECT_TRUE(OpenAndVerifyDatabase(path, false));
    {
        auto database = db::Database::open(path, true);
        database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1')").arg(name));
        if (laterMajor > 0)
            database->execute(QStringLiteral("UPDATE INF SET appMajor = %1, appMinor = 0, appRevision = 0").arg(laterMajor));
        database->close();
    }
    return bytesOf(path);
}

// Sets the declared unpacked size of every entry of a zip archive (local and central headers).
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    const auto put = [&zip](qsizetype at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((value >> (8 * i)) & 0xff);
    };
    for (qsizetype at = zip.indexOf(QByteArray("PK\x03\x04", 4)); at >= 0; at = zip.indexOf(QByteArray("PK\x03\x04", 4), at + 4))
        put(at + 22, size);
    for (qsizetype at = zip.indexOf(QByteArray("PK\x01\x02", 4)); at >= 0; at = zip.indexOf(QByteArray("PK\x01\x02", 4), at + 4))
        put(at + 24, size);
    return zip;
}

class DatabaseRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_working = m_dir.file(QStringLiteral("working.db"));
        m_before = databaseBytes(m_working, QStringLiteral("Рабочее"));
        m_copy = databaseBytes(m_dir.file(QStringLiteral("source.db")), QStringLiteral("Из копии"));
    }

    QString archive(const QList<ZipEntry>& entries)
    {
        const QString path = m_dir.file(QStringLiteral("copy%1.zip").arg(++m_archives));
        EXPECT_TRUE(ZipArchive::write(path, entries));
        return path;
    }

    // Nothing of the restore beside the working file, which is as it was.
    void expectUntouched()
    {
        EXPECT_EQ(bytesOf(m_working), m_before) << "the working database changed";
        EXPECT_FALSE(QFileInfo::exists(DatabaseSwap::incomingPath(m_working)));
        EXPECT_FALSE(QFileInfo::exists(DatabaseSwap::begunPath(m_working)));
    }

    long long productsIn(const QString& path, const QString& name)
    {
        auto database = db::Database::open(path, true);
        const long long n =
            DbLookupValue(database.get(), QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='%1'").arg(name), QStringLiteral("n"))
                .toLongLong();
        database->close();
        return n;
    }

    TempDir m_dir;
    QString m_working;
    QByteArray m_before;
    QByteArray m_copy;
    int m_archives = 0;
};

}  // namespace

// One row per hostile or impossible archive: the refusal names the archive and why, before anything
// is unpacked, and the working database is byte for byte unchanged.
TEST_F(DatabaseRestoreTest, AHostileOrImpossibleArchiveIsRefusedAndTheWorkingDatabaseStaysAsItWas)
{
    struct Case {
        const char* what;
        std::function<QString()> archive;
        QString message;
    };
    const QByteArray text("просто текст, не база данных");
    const Case cases[] = {
        {"an entry that climbs out of the folder", [&] { return archive({{QStringLiteral("../evil.db"), m_copy}}); },
         QStringLiteral("в архиве есть файл с недопустимым именем «../evil.db»: он лёг бы вне папки распаковки. Рабочая база данных не изменена.")},
        {"an entry deeper that climbs out", [&] { return archive({{QStringLiteral("a/../../evil.db"), m_copy}}); },
         QStringLiteral("в архиве есть файл с недопустимым именем «a/../../evil.db»")},
        {"an absolute entry name", [&] { return archive({{QStringLiteral("/tmp/absolute.db"), m_copy}}); },
         QStringLiteral("в архиве есть файл с недопустимым именем «/tmp/absolute.db»")},
        {"a drive letter", [&] { return archive({{QStringLiteral("C:\\korvel.db"), m_copy}}); },
         QStringLiteral("в архиве есть файл с недопустимым именем «C:\\korvel.db»")},
        {"a declared size of 1000 MiB", [&] {
             const QString path = archive({{QStringLiteral("big.db"), m_copy}});
             QFile file(path);
             const QByteArray patched = withDeclaredSize(bytesOf(path), 1000u * 1024 * 1024);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(patched) == patched.size());
             return path;
         },
         QStringLiteral("при распаковке архив занял бы больше 512 МБ (на файле «big.db»)")},
        {"a text named as a database", [&] { return archive({{QStringLiteral("copy.db"), text}}); },
         QStringLiteral("Файл «copy.db» в архиве %1 не является базой данных. Рабочая база данных не изменена.")},
        {"no database at all", [&] { return archive({{QStringLiteral("a.txt"), text}, {QStringLiteral("b.txt"), text}}); },
         QStringLiteral("не принят: в архиве нет файла базы данных. Рабочая база данных не изменена.")},
        {"not an archive", [&] {
             const QString path = m_dir.file(QStringLiteral("broken.zip"));
             QFile file(path);
             EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
             return path;
         },
         QStringLiteral("не принят: это не ZIP-архив, или архив обрезан")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.archive();
        ScriptedMessages msgs;
        msgs.expect(c.message.contains(QLatin1String("%1")) ? c.message.arg(QDir::toNativeSeparators(path)) : c.message);
        EXPECT_FALSE(DatabaseRestore::Stage(path, true, m_working));
        EXPECT_TRUE(msgs.allUsed());
        if (!msgs.shown().isEmpty() && !c.message.contains(QLatin1String("%1")))
            EXPECT_TRUE(msgs.shown().front().contains(QDir::toNativeSeparators(path))) << "the message names the archive";
        expectUntouched();
    }
}

// An archive of several databases lists them and asks which; no answer restores none, and OK with no
// number typed says so.
TEST_F(DatabaseRestoreTest, AnArchiveOfSeveralDatabasesAsksWhichOne)
{
    const QByteArray other = databaseBytes(m_dir.file(QStringLiteral("other.db")), QStringLiteral("Другая"));
    const QString path = archive({{QStringLiteral("a.db"), m_copy}, {QStringLiteral("readme.txt"), "x"}, {QStringLiteral("b.db"), other}});
    {
        ScriptedMessages msgs;
        msgs.expectInput(QStringLiteral("несколько баз данных:\n1 — a.db\n2 — b.db\nВведите номер"), QString(), MsgAnswer::Cancel);
        EXPECT_FALSE(DatabaseRestore::Stage(path, true, m_working));
        EXPECT_EQ(msgs.shown().size(), 1) << "cancelled, nothing more is said";
        expectUntouched();
    }
    {
        ScriptedMessages msgs;
        msgs.expectInput(QStringLiteral("несколько баз данных:\n1 — a.db\n2 — b.db\nВведите номер"), QString())
            .expect(QStringLiteral("Номер базы данных не введен: база данных из архива ") + QDir::toNativeSeparators(path));
        EXPECT_FALSE(DatabaseRestore::Stage(path, true, m_working));
        EXPECT_TRUE(msgs.allUsed());
        expectUntouched();
    }
    {
        ScriptedMessages msgs;
        msgs.expectInput(QStringLiteral("1 — a.db"), QStringLiteral("7")).expect(QStringLiteral("В архиве нет базы данных с номером \"7\""));
        EXPECT_FALSE(DatabaseRestore::Stage(path, true, m_working));
        expectUntouched();
    }
    ScriptedMessages msgs;
    msgs.expectInput(QStringLiteral("2 — b.db"), QStringLiteral("2"));
    ASSERT_TRUE(DatabaseRestore::Stage(path, true, m_working));
    EXPECT_EQ(productsIn(DatabaseSwap::incomingPath(m_working), QStringLiteral("Другая")), 1);
    EXPECT_TRUE(QFileInfo::exists(DatabaseSwap::begunPath(m_working))) << "the restore is noted as begun until it ends";
    DatabaseRestore::Abandon(m_working);
    expectUntouched();
}

// A copy a later version made is taken only when the user agrees, "Нет" being the default; the
// question says what it means, and the information box of the opening is not shown again.
TEST_F(DatabaseRestoreTest, ACopyOfALaterVersionIsTakenOnlyAfterAQuestionWithNoAsTheDefault)
{
    const QByteArray later = databaseBytes(m_dir.file(QStringLiteral("later.db")), QStringLiteral("Из будущего"), 99);
    for (const bool zipped : {true, false}) {
        SCOPED_TRACE(zipped ? "archive" : "plain copy");
        const QString path = zipped ? archive({{QStringLiteral("later.db"), later}}) : m_dir.file(QStringLiteral("later.db"));
        {
            ScriptedMessages msgs;
            msgs.expect(QStringLiteral("Копия %1 сделана более поздней версией программы (99.0.0)").arg(QDir::toNativeSeparators(path)),
                        MsgAnswer::No);
            EXPECT_FALSE(DatabaseRestore::Stage(path, zipped, m_working));
            ASSERT_EQ(msgs.requests().size(), 1u);
            EXPECT_EQ(msgs.requests().front().defaultButton, MsgAnswer::No);
            EXPECT_TRUE(msgs.requests().front().text.contains(QStringLiteral("может прочитать не все ее данные")));
            expectUntouched();
        }
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("более поздней версией программы"), MsgAnswer::Yes);
        ASSERT_TRUE(DatabaseRestore::Stage(path, zipped, m_working));
        EXPECT_EQ(msgs.shown().size(), 1) << msgs.shown().join('\n').toStdString();
        EXPECT_EQ(productsIn(DatabaseSwap::incomingPath(m_working), QStringLiteral("Из будущего")), 1);
        DatabaseRestore::Abandon(m_working);
        expectUntouched();
    }
}

// The messages of the opening name the copy the user chose and speak of the copy, not of the file it
// was staged in.
TEST_F(DatabaseRestoreTest, TheOpeningsMessagesNameTheChosenCopy)
{
    const QString foreign = m_dir.file(QStringLiteral("foreign.db"));
    ASSERT_TRUE(QFile::copy(m_dir.file(QStringLiteral("source.db")), foreign));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "CREATE TRIGGER wipe AFTER UPDATE ON INF BEGIN DELETE FROM products; END;", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const QString path = archive({{QStringLiteral("foreign.db"), bytesOf(foreign)}});
    const QString shown = QDir::toNativeSeparators(path);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("В копии базы данных ") + shown + QStringLiteral(" есть объекты, которых программа не создает: триггер «wipe»"),
                MsgAnswer::No)
        .expect(QStringLiteral("База данных не восстановлена из копии ") + shown
                + QStringLiteral(": в ней есть триггеры или представления, которых программа не создает. Рабочая база данных и сама "
                                 "копия остались без изменений."));
    EXPECT_FALSE(DatabaseRestore::Stage(path, true, m_working));
    for (const QString& text : msgs.shown())
        EXPECT_FALSE(text.contains(QStringLiteral("restore-incoming"))) << text.toStdString();
    expectUntouched();
}

// Another program's SQLite file offered as a copy is refused in one message that speaks of the copy: it
// never says that work with the file cannot go on (the working database goes on as it was).
TEST_F(DatabaseRestoreTest, AnotherProgramsFileIsRefusedInTheUsersWords)
{
    const QString foreign = m_dir.file(QStringLiteral("notes.db"));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(foreign.toUtf8().constData(), &raw), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(raw, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT); INSERT INTO notes(text) VALUES('купить');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    const QString path = archive({{QStringLiteral("notes.db"), bytesOf(foreign)}});
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("База данных не восстановлена из копии ") + QDir::toNativeSeparators(path));
    EXPECT_FALSE(DatabaseRestore::Stage(path, true, m_working));
    ASSERT_EQ(msgs.shown().size(), 1) << msgs.shown().join('\n').toStdString();
    EXPECT_FALSE(msgs.shown().front().contains(QStringLiteral("Продолжение работы"))) << msgs.shown().front().toStdString();
    EXPECT_TRUE(msgs.shown().front().endsWith(QStringLiteral("Рабочая база данных не изменена."))) << msgs.shown().front().toStdString();
    expectUntouched();
}
