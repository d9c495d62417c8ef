// The database file commands of the main menu in the running program: open, save as, copy to and
// restore from a removable disk, compact, archive, attach to a letter and check. File dialogs and the
// drive chooser are answered by the test; what each command wrote is read back from the files.
#include "support/KeptSetting.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "FolderDrive.h"
#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/DatabaseClaim.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "data/maintenance/WholeDatabaseFile.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/core/StatusReporter.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/dialogs/SupportLetter.h"
#include "shell/dialogs/SupportLetterDialog.h"
#include "shell/DatabaseCheckDialog.h"
#include "shell/DriveChooserDialog.h"
#include "shell/MainWindow.h"
#include "shell/RestoreCopyDialog.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The SQL text of a closed database file as the SQLite shell writes it, but for what the program keeps
// in it for its next start (the table korvel_kept and the triggers that guard it, each a line of the
// text): the end of a run that changed the file writes them, and they are none of the user's data.
QString dump(const QString& path)
{
    // Needs the sqlite3 shell on the search path and gives it up to 20 seconds. A failure comes
    // back as a text with the shell's own error output, so a comparison of dumps that goes wrong
    // shows the reason in the test's output. The file should be closed by the program first, which
    // is why the tests take the working file's dump after the block that holds RunningProgram.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    lines.removeIf([](const QString& line) { return line.contains(QLatin1String("korvel_kept"), Qt::CaseInsensitive); });
    return lines.join(QLatin1Char('\n'));
}

// The query has to name its result n, because the value is looked up by that column name.
long long count(db::Database& database, const QString& sql)
{
    return DbLookupValue(&database, sql, QStringLiteral("n")).toLongLong();
}

// Opens the file on a connection of its own and closes it before returning, so the caller may
// dump, copy or delete the file next. Opening puts a file into the log mode, so a file that must
// stay untouched is counted through a copy of it, as the hand copy test does with probe.db.
long long countIn(const QString& path, const QString& sql)
{
    auto database = db::Database::open(path, true);
    const long long n = count(*database, sql);
    database->close();
    return n;
}

// The one database of a zipped copy, unpacked to `target`; the entry's name, or "" when the archive
// does not hold exactly one file or it cannot be written.
QString unzipTheCopy(const QString& zip, const QString& target)
{
    // An archive that cannot be read and one with zero, two or more entries both end in the empty
    // name. The callers test that name before they count rows in the unpacked file.
    const auto entries = ZipArchive::readAll(zip);
    if (!entries || entries->size() != 1)
        return QString();
    QFile out(target);
    // The number of bytes written is compared with the size of the entry, so a short write counts
    // as a failure too. The QFile closes as the function returns, which puts the data on disk
    // before the caller opens the target.
    if (!out.open(QIODevice::WriteOnly) || out.write(entries->first().data) != entries->first().data.size())
        return QString();
    return entries->first().name;
}

// The marker row of these tests: a new database gives 0 and one call of addMilk gives 1, so the
// number tells which state of the data a file holds.
const QString kMilk = QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='Молоко'");

void addMilk(db::Database& database)
{
    database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Молоко')"));
}

// The restore's chooser picks the copy whose file name is `name` (the archives are listed with it).
void pickCopy(const QString& name, QString* listed = nullptr)
{
    // Has to be called before the command is triggered, because the chooser is modal and the
    // command does not return until it is answered. The name is captured by value, but listed is a
    // bare pointer, so the caller's string has to live until the command is over.
    whenModal<RestoreCopyDialog>([name, listed](RestoreCopyDialog* chooser) {
        for (int i = 0; i < chooser->copies().size(); ++i)
            if (QFileInfo(chooser->copies().at(i).path).fileName() == name) {
                // The same index serves copies() and the rows of the list, so the two have to stay
                // in the same order. The loop does not stop at a match: with two copies of one
                // file name in different folders, the later row is the one chosen.
                chooser->Copies->setCurrentRow(i);
                if (listed)
                    *listed = chooser->Copies->item(i)->text();
            }
        chooser->OKButton->click();
    });
}

// Dialogs and messages open inside action->trigger(), so their answers are set up before this
// call. The assertions are fatal to this helper alone: after a missing or disabled item the test
// itself goes on with its next line. The events are processed at the end so that work the command
// queued is done before the checks.
void trigger(MainWindow* main, const char* item)
{
    QAction* action = main->menuItem(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    QApplication::processEvents();
}

// Gives each test a working database, a folder that plays the removable disk and a folder for
// other files. The setting User/DB leads the program to the working file, so a test builds its
// RunningProgram after SetUp and lets it go out of scope before it dumps that file.
class DatabaseFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts on a database of its own in the data folder.
        m_setting.emplace(QStringLiteral("User"), QStringLiteral("DB"));
        // The counter is shared by the tests of one process, so the first gets work-1.db and the
        // next work-2.db, and none meets the rows or the archives of another, since archives are
        // looked up by the working file.
        m_working = Folders::dataFile(QStringLiteral("work-%1.db").arg(++s_counter));
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), m_working);
        ASSERT_TRUE(OpenAndVerifyDatabase(m_working, true));
        DatabaseFileCommands::setDriveList(&m_drive);
    }
    void TearDown() override
    {
        // The commands hold a bare pointer to m_drive, so it is taken back here, before the
        // fixture's members are destroyed. The reset then ends the KeptSetting, and with it this
        // test's hold on the User/DB setting.
        DatabaseFileCommands::setDriveList(nullptr);
        m_setting.reset();
    }

    static inline int s_counter = 0;
    // Optional so that the keeping can begin in SetUp, before the setting is overwritten, and end
    // at a chosen point in TearDown.
    std::optional<KeptSetting> m_setting;
    QString m_working;
    // Must stay declared above m_drive, whose initialiser reads m_disk.path(): members are built
    // in the order of their declaration.
    TempDir m_disk;
    FolderDrive m_drive{m_disk.path()};
    TempDir m_files;
};

}  // namespace

TEST_F(DatabaseFileCommandsTest, OpenMakesTheChosenFileTheWorkingDatabaseAndRedoesTheMenus)
{
    // Another database with the store switched off and the norms on, and a row of its own.
    const QString other = m_files.file("other.db");
    ASSERT_TRUE(OpenAndVerifyDatabase(other, true));
    // The path is opened first with true, while no file is there, and then with false as an
    // existing database, the same pair databaseOf uses. The rows are added after both passes.
    ASSERT_TRUE(OpenAndVerifyDatabase(other, false));
    {
        auto database = db::Database::open(other, true);
        addMilk(*database);
        database->execute(QStringLiteral("UPDATE INF SET VestSkl=False, norms=True"));
        database->close();
    }
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // Both menus are checked before the opening and stand the opposite way to the other file's
    // switches. The checks after the command can therefore pass only if the menus were redone from
    // the opened file.
    ASSERT_TRUE(main->isControlVisible(QStringLiteral("mnuStorage")));
    ASSERT_FALSE(main->isControlEnabled(QStringLiteral("mnuNorms")));

    answerFileDialog(other);
    trigger(main, "mnuFileOpen");

    EXPECT_EQ(appState().databasePath, other);
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()), other);
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(count(*currentDatabase(), kMilk), 1);
    EXPECT_FALSE(main->isControlVisible(QStringLiteral("mnuStorage"))) << "the store switch of the opened file";
    EXPECT_TRUE(main->isControlEnabled(QStringLiteral("mnuNorms"))) << "the norm switch of the opened file";
    EXPECT_EQ(countIn(m_working, kMilk), 0) << "the database before is free again and unchanged";

    // And back: the way back from another file is the same command.
    answerFileDialog(m_working);
    trigger(main, "mnuFileOpen");
    EXPECT_EQ(appState().databasePath, m_working);
    EXPECT_EQ(count(*currentDatabase(), kMilk), 0);
    EXPECT_TRUE(main->isControlVisible(QStringLiteral("mnuStorage")));
}

TEST_F(DatabaseFileCommandsTest, OpenAndRestoreRefuseAFileThatIsNotADatabaseOfTheProgram)
{
    struct Case {
        const char* name;
        QByteArray bytes;      // the file's contents, or empty for an SQLite file of another program
        const char16_t* said;  // the start-up check's message
    };
    // The two files fail at different depths. The junk is 49 bytes of UTF-8 text repeated 200
    // times, 9800 bytes, so it is far longer than SQLite's 100-byte header and is not refused for
    // being short. The foreign file is sound SQLite but has none of the program's tables, so the
    // check of the structure has to refuse it.
    const Case cases[] = {
        {"junk", QByteArray("это не база данных, а текст\n").repeated(200), u"не является базой данных программы или поврежден"},
        {"foreign", QByteArray(), u"Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица"},
    };
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    addMilk(*currentDatabase());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool restore : {false, true}) {
            SCOPED_TRACE(restore ? "restore" : "open");
            // The restore looks on the removable disk, so its file lies there under a name of the
            // form the program gives its copies. Both cases share that name, which is why the file
            // is removed before and after each round.
            const QString file = restore ? QDir(m_disk.path()).filePath(QStringLiteral("revoded-01.02.2026-10.00.db"))
                                         : m_files.file(QString::fromLatin1(c.name) + QStringLiteral(".db"));
            QFile::remove(file);
            if (c.bytes.isEmpty()) {
                auto foreign = db::Database::create(file);
                foreign->execute(QStringLiteral("CREATE TABLE notes (id COUNTER PRIMARY KEY, body TEXT(50))"));
                foreign->execute(QStringLiteral("INSERT INTO notes (body) VALUES ('чужая таблица')"));
                foreign->close();
            } else {
                QFile out(file);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(c.bytes);
            }
            // The foreign file is compared by its SQL text and not by its bytes, because opening a
            // database to check it puts it into the log mode, which alters the file but none of
            // its content. The junk never opens as a database, so its bytes have to stay the same.
            const QString before = c.bytes.isEmpty() ? dump(file) : QString();
            QFile original(file);
            ASSERT_TRUE(original.open(QIODevice::ReadOnly));
            const QByteArray bytes = original.readAll();
            original.close();

            ScriptedMessages messages;
            messages.refuseUnexpected();
            if (restore) {
                pickCopy(QFileInfo(file).fileName());
                messages.expect(QStringLiteral("Заменить рабочую базу данных копией"), MsgAnswer::Yes);
                trigger(main, "mnuFileOpenFrom");
            } else {
                answerFileDialog(file);
                trigger(main, "mnuFileOpen");
            }
            ASSERT_FALSE(messages.shown().isEmpty());
            // The refusal is read as the last message because the question about replacing the
            // working database may be shown before it.
            const QString said = messages.shown().last();
            // The restore's own check refuses a file that does not open before the opening does.
            const QString expected = restore && !c.bytes.isEmpty() ? QStringLiteral("повреждена (файл не является базой данных)")
                                                                   : QString::fromUtf16(c.said);
            EXPECT_TRUE(said.contains(expected)) << said.toStdString();
            if (restore)
                EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file))) << "the refusal names the copy: " << said.toStdString();
            EXPECT_EQ(appState().databasePath, m_working);
            ASSERT_NE(currentDatabase(), nullptr);
            // The milk row was added once before the loop, so a count of 1 in each round shows
            // that the same data is still open after every refusal so far.
            EXPECT_EQ(count(*currentDatabase(), kMilk), 1) << "the working database stays open as it was";
            if (c.bytes.isEmpty()) {
                EXPECT_EQ(dump(file), before) << "the refused file is not changed";
            } else {
                QFile after(file);
                ASSERT_TRUE(after.open(QIODevice::ReadOnly));
                EXPECT_EQ(after.readAll(), bytes) << "the refused file is not changed";
            }
            QFile::remove(file);
        }
    }
}

TEST_F(DatabaseFileCommandsTest, SaveAsWritesAFullCopyAndKeepsWorkingOnTheOpenFile)
{
    const QString copy = m_files.file("копия.db");
    {
        // The block ends the program before the two files are compared: the working file has to be
        // closed for its dump, and the end of the run writes the program's kept table, which dump
        // leaves out.
        RunningProgram program;
        MainWindow* main = program.main.data();
        ASSERT_NE(main, nullptr);
        addMilk(*currentDatabase());
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копия базы данных сохранена в файл"));
        answerFileDialog(copy);
        trigger(main, "mnuFileSaveAs");
        EXPECT_EQ(appState().databasePath, m_working);

        // A name that is the working file itself is refused.
        messages.expect(QStringLiteral("Копию нельзя записать поверх самой рабочей базы данных"));
        // The handlers are nested because the second dialog opens inside the first one's accept.
        // The answer to the replace question is therefore set up before accept is invoked, or the
        // box would wait for a click that never comes. The call goes by name through the
        // meta-object because accept is protected in QFileDialog.
        whenModal<QFileDialog>([this](QFileDialog* dialog) {
            typeFileName(dialog, m_working);
            // the dialog asks before it replaces a file
            whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            QMetaObject::invokeMethod(dialog, "accept");
        });
        trigger(main, "mnuFileSaveAs");
        EXPECT_EQ(count(*currentDatabase(), kMilk), 1);
    }
    // The copy holds the organisation's data, so neither the group nor other users may read it:
    // both bits have to be clear.
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    // Compared before the copy is opened below, so that nothing the opening check might write can
    // enter the comparison.
    EXPECT_EQ(dump(copy), dump(m_working));
    EXPECT_EQ(countIn(copy, kMilk), 1);
    EXPECT_TRUE(OpenAndVerifyDatabase(copy, false)) << "the copy opens as a database of the program";
}

TEST_F(DatabaseFileCommandsTest, ACopyOnTheRemovableDiskIsRestoredWithASafetyCopyOfTheFileItReplaces)
{
    QString copyDump;
    {
        RunningProgram program;
        MainWindow* main = program.main.data();
        ASSERT_NE(main, nullptr);
        db::Database& database = *currentDatabase();
        database.execute(QStringLiteral("UPDATE INF SET Naim='Детский сад №5'"));
        addMilk(database);

        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копия базы данных записана в файл"));
        chooseTheDrive();
        trigger(main, "mnuFileSaveTo");
        // Files of every name are listed, so a part file or a log left beside the copy would make
        // the count 2 and fail here.
        const QStringList written = QDir(m_disk.path()).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^revoded-\\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d\\.\\d\\d\\.db$"))
                        .match(written.first())
                        .hasMatch())
            << written.first().toStdString();
        // Taken before the restore, as the reference for the comparison at the end: once the
        // program has closed, the working file has to hold exactly this text.
        copyDump = dump(QDir(m_disk.path()).filePath(written.first()));

        // Work after the copy: a row the restore takes back.
        currentDatabase()->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Кефир')"));
        const QString kefir = QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='Кефир'");

        QString listed;
        pickCopy(written.first(), &listed);
        messages.expect(QStringLiteral("Заменить рабочую базу данных копией от"), MsgAnswer::Yes);
        messages.expect(QStringLiteral("База данных восстановлена из копии"));
        trigger(main, "mnuFileOpenFrom");
        EXPECT_TRUE(listed.contains(QStringLiteral("Детский сад №5"))) << listed.toStdString();
        // This mark belongs to copies the program did not make. The hand copy test expects it, so
        // the two tests together show that the chooser tells the kinds apart.
        EXPECT_FALSE(listed.contains(QStringLiteral("не копия программы"))) << listed.toStdString();
        EXPECT_TRUE(listed.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))) << listed.toStdString();

        EXPECT_EQ(appState().databasePath, m_working);
        // The database is asked for anew and the reference from the start of the block is no
        // longer used, because the restore has put another file in the place of the one it
        // referred to.
        ASSERT_NE(currentDatabase(), nullptr);
        EXPECT_EQ(count(*currentDatabase(), kMilk), 1);
        EXPECT_EQ(count(*currentDatabase(), kefir), 0) << "the copied state is back";

        // The safety copy in "Архив" holds the state the restore replaced.
        const QStringList archives = DatabaseCopies::archives(m_working);
        // The newest archive comes first in this list, so the safety copy the restore has just
        // made is expected at the front. It holds the kefir row, which was added after the copy on
        // the disk and is gone from the working file.
        ASSERT_FALSE(archives.isEmpty());
        ASSERT_TRUE(archives.first().contains(QStringLiteral("_restore_")));
        const QString unpacked = m_files.file("safety.db");
        ASSERT_FALSE(unzipTheCopy(archives.first(), unpacked).isEmpty());
        EXPECT_EQ(countIn(unpacked, kefir), 1);
        // Nothing of the swap is left beside the working file (the claim of the program at work on it is
        // there while it works).
        QStringList beside = QDir(QFileInfo(m_working).absolutePath())
                                 .entryList({QLatin1Char('.') + QFileInfo(m_working).fileName() + QLatin1Char('*')},
                                            QDir::Files | QDir::Hidden);
        EXPECT_TRUE(DatabaseClaim::holds(m_working));
        // The claim is a hidden file whose name also starts with a dot and the working file's
        // name, so the pattern above finds it. It is taken out of the list, and whatever remains
        // would be a leftover of the swap.
        beside.removeAll(QFileInfo(DatabaseClaim::claimPath(m_working)).fileName());
        EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(dump(m_working), copyDump);
}

TEST_F(DatabaseFileCommandsTest, WithoutARemovableDiskTheUserIsToldAndChoosesAFolder)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // Reports no drives at all, which takes the save command past the drive chooser to a message
    // and then a folder dialog. No answer for the chooser is set up here.
    class NoDrives : public DriveList {
    public:
        QStringList drives() const override { return {}; }
        bool isReady(const QString&) const override { return false; }
        QString currentDrive() const override { return QString(); }
    } noDrives;
    DatabaseFileCommands::setDriveList(&noDrives);
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Съемный диск не найден"), MsgAnswer::Ok);
    messages.expect(QStringLiteral("Копия базы данных записана в файл"));
    whenModal<QFileDialog>([this](QFileDialog* dialog) {
        dialog->setDirectory(m_files.path());
        acceptFileDialog(dialog, m_files.path());
    });
    trigger(main, "mnuFileSaveTo");
    EXPECT_EQ(QDir(m_files.path()).entryList({QStringLiteral("revoded-*.db")}, QDir::Files).size(), 1);
}

TEST_F(DatabaseFileCommandsTest, CompactKeepsTheDataAndShrinksAFileWithDeletedRows)
{
    const QString before = m_files.file("before.db");
    qint64 sizeBefore = 0;
    {
        RunningProgram program;
        MainWindow* main = program.main.data();
        ASSERT_NE(main, nullptr);
        db::Database& database = *currentDatabase();
        // 3000 rows of 400 characters make about 1.2 million characters of text, which the delete
        // turns into free pages. SQLite keeps such pages in the file until it is rebuilt, so there
        // is plenty for the compaction to give back.
        const QString filler = QString(400, QLatin1Char('x'));
        // One transaction around the inserts spares a commit for each of the 3000 rows.
        database.beginTrans();
        for (int i = 0; i < 3000; ++i)
            database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1%2')").arg(filler).arg(i));
        database.commitTrans();
        addMilk(database);
        database.execute(QStringLiteral("DELETE FROM products WHERE pname LIKE 'x*'"));
        // The backup is taken after the delete and before the compaction, so it holds the very
        // rows the compacted file has to hold. Taken earlier, it would still contain the filler
        // and the dumps would differ.
        database.backupTo(before);
        // The log is counted with the file because changes not yet carried over stand in it, and
        // the main file alone could look too small. A missing log adds 0.
        sizeBefore = QFileInfo(m_working).size() + QFileInfo(m_working + QStringLiteral("-wal")).size();

        ScriptedMessages messages;
        messages.expect(QStringLiteral("Сжатие базы данных завершено"));
        trigger(main, "mnuToolsAcc");
        const qint64 sizeAfter = QFileInfo(m_working).size() + QFileInfo(m_working + QStringLiteral("-wal")).size();
        // The file has to shrink to less than half: from 1,400,000 bytes, for example, 699,999
        // passes and 700,000 does not.
        EXPECT_LT(sizeAfter * 2, sizeBefore) << sizeAfter << " of " << sizeBefore;
        ASSERT_EQ(messages.shown().size(), 1);
        EXPECT_TRUE(messages.shown().first().contains(QStringLiteral("Размер до сжатия")));
        EXPECT_EQ(count(*currentDatabase(), kMilk), 1);
    }
    EXPECT_EQ(dump(m_working), dump(before));
}

TEST_F(DatabaseFileCommandsTest, ArchiveWritesAZippedCopyIntoTheArchiveFolder)
{
    // The first start of a day archives the database on its own.
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("ArchiveDay"));
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // It is made after the window shows, zipped while the user works.
    DatabaseCopies::finishDailyArchive();
    // The daily archive is zipped in the background, so it is waited for above before the folder
    // is listed. Otherwise it could appear between the two listings and be counted as the work of
    // the menu command.
    const QStringList before = DatabaseCopies::archives(m_working);
    ASSERT_EQ(before.size(), 1);
    EXPECT_TRUE(before.first().contains(QStringLiteral("_day_"))) << before.first().toStdString();
    addMilk(*currentDatabase());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Архивная копия базы данных сохранена в файл"));
    trigger(main, "mnuToolsArh");
    const QStringList after = DatabaseCopies::archives(m_working);
    ASSERT_EQ(after.size(), before.size() + 1);
    const QString unpacked = m_files.file("archived.db");
    // The entry inside the zip bears the working file's own name, such as work-7.db, without the
    // mark and the date of the archive's name.
    EXPECT_EQ(unzipTheCopy(after.first(), unpacked), QFileInfo(m_working).completeBaseName() + QStringLiteral(".db"));
    EXPECT_EQ(countIn(unpacked, kMilk), 1);
}

TEST_F(DatabaseFileCommandsTest, TheLetterCarriesAZippedCopyThatGoesWhenTheLetterCloses)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    addMilk(*currentDatabase());
    QString attached;
    // Starts at -1 so that a letter that never opened, or an attachment that could not be
    // unpacked, is told apart from a copy that opened but lacks the row, which would give 0.
    long long milkInCopy = -1;
    whenModal<SupportLetterDialog>([&](SupportLetterDialog* letter) {
        // The attachment is unpacked while the letter is still open, because the zip is deleted
        // when the letter closes. The path is kept in attached so that its absence can be checked
        // afterwards.
        attached = letter->fields().attachments[0];
        const QString unpacked = m_files.file("letter.db");
        if (!unzipTheCopy(attached, unpacked).isEmpty())
            milkInCopy = countIn(unpacked, kMilk);
        letter->reject();
    });
    trigger(main, "mnuToolsMail");
    EXPECT_TRUE(attached.endsWith(QStringLiteral(".zip"))) << attached.toStdString();
    EXPECT_EQ(milkInCopy, 1);
    EXPECT_FALSE(QFileInfo::exists(attached)) << "the zipped copy is deleted with the letter";
}

TEST_F(DatabaseFileCommandsTest, TheCheckReportsADanglingReferenceAndTheReportIsSaved)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    // A new database has no recipe card 9999, so this row is the one dangling reference, and the
    // report has to give the number 1 for it.
    database.execute(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 1, 9999, 1)"));
    const QString saved = m_files.file("отчет.txt");
    QString shown;
    whenModal<DatabaseCheckDialog>([&](DatabaseCheckDialog* dialog) {
        shown = dialog->ReportText->toPlainText();
        // The answer to the file dialog and the expected message are both in place before the Save
        // button is clicked, since that click opens them one after the other. Closing comes last,
        // as the main command returns only when the check dialog is gone.
        whenModal<QFileDialog>([&](QFileDialog* files) {
            acceptFileDialog(files, saved);
        });
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Отчет сохранен в файл"));
        dialog->SaveButton->click();
        dialog->CloseButton->click();
    });
    trigger(main, "mnuProverka");
    EXPECT_TRUE(shown.contains(QStringLiteral("Строки плана-меню ссылаются на отсутствующие технологические карты (plan_menu.id_card_recipes): 1")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("повреждений не найдено")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Итог: найдены ошибки.")));
    QFile report(saved);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    // Both texts are trimmed, so a line break at the end of the saved file makes no difference.
    EXPECT_EQ(QString::fromUtf8(report.readAll()).trimmed(), shown.trimmed());
    EXPECT_EQ(count(database, QStringLiteral("SELECT count(*) AS n FROM plan_menu")), 1) << "the check changes nothing";
}

TEST_F(DatabaseFileCommandsTest, TheRepairOnDemandRemovesWhatTheStartUpRepairRemoves)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    // The two rows are alike in every column given, so the repair sees the second as a repetition:
    // 2 rows before, 1 after.
    for (int i = 0; i < 2; ++i)
        database.execute(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 1, 0, 1)"));
    whenModal<DatabaseCheckDialog>([](DatabaseCheckDialog* dialog) {
        dialog->RepairButton->click();
        dialog->CloseButton->click();
    });
    trigger(main, "mnuProverka");
    EXPECT_EQ(count(database, QStringLiteral("SELECT count(*) AS n FROM plan_menu")), 1) << "the repeated plan-menu row goes";
    // The repair may not leave a transaction open, or the user's later work would hang on a commit
    // that nobody makes.
    EXPECT_EQ(database.transactionLevel(), 0);
}

namespace {

// A removable disk pulled out at one instant of the copy: right after the copy's file took its name,
// or once the copy has been read back and the program shows it is done, just before the report.
class DiskPulledAt : public StatusReporter {
public:
    // The previous reporter is taken in the initialiser list, before the body installs this one.
    // Read after install, it would be this object itself, and each forwarded call would recurse
    // without end.
    DiskPulledAt(const QString& disk, bool atTheReport) : m_atTheReport(atTheReport), m_previous(&StatusReporter::current())
    {
        s_disk = disk;
        StatusReporter::install(this);
        // The hook is set only for the early instant; for the late one setStatusText does the
        // pulling. The lambda captures nothing and reaches the disk's path through the static
        // s_disk, so one object of this class can be in use at a time.
        if (!atTheReport)
            SetStopPointHook([](const char* step) {
                if (QByteArray(step) == "copy-committed")
                    pull();
            });
    }
    ~DiskPulledAt() override
    {
        // The hook and the reporter outlive this object unless they are put back, and a later copy
        // would then delete the folder or call a destroyed reporter.
        SetStopPointHook(nullptr);
        StatusReporter::install(m_previous);
    }
    void setStatusText(const QString& text) override
    {
        // The disk goes before the text is passed on, so by the time the status shows that the
        // copy is done, the file is already missing and the report that follows has to notice it.
        if (m_atTheReport && text == QStringLiteral("Готово"))
            pull();
        m_previous->setStatusText(text);
    }
    void setProgressRange(int max) override { m_previous->setProgressRange(max); }
    void setProgressValue(int value) override { m_previous->setProgressValue(value); }

private:
    static void pull() { QDir(s_disk).removeRecursively(); }
    static inline QString s_disk;
    bool m_atTheReport;
    StatusReporter* m_previous;
};

// A database of the program whose organisation is `organisation`, as the bytes of its closed file.
QByteArray databaseOf(const QString& path, const QString& organisation)
{
    // Returns an empty array when the file cannot be made or read, which the callers assert
    // against. The name is pasted into the SQL between apostrophes, so it must not contain one.
    if (!OpenAndVerifyDatabase(path, true) || !OpenAndVerifyDatabase(path, false))
        return QByteArray();
    {
        auto database = db::Database::open(path, true);
        database->execute(QStringLiteral("UPDATE INF SET Naim='%1'").arg(organisation));
        database->close();
    }
    // Read after close(), so that the bytes of this one file are the whole database and nothing
    // waits in a log beside it.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST_F(DatabaseFileCommandsTest, ACopyToADiskPulledOutBeforeTheReportIsNotSaidToBeWritten)
{
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    addMilk(*currentDatabase());
    struct Case {
        const char* when;
        bool atTheReport;
    };
    for (const Case& c : {Case{"after the file took its name", false}, Case{"after the read-back, before the report", true}}) {
        SCOPED_TRACE(c.when);
        // The disk is a folder inside m_disk because the pull removes it with all it holds. Each
        // round makes it again, and the fixture's own folder stays.
        const QString disk = QDir(m_disk.path()).filePath(QStringLiteral("флешка"));
        ASSERT_TRUE(QDir().mkpath(disk));
        FolderDrive drive(disk);
        DatabaseFileCommands::setDriveList(&drive);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        {
            // The inner block ends the pull before the checks, so the hook and the reporter are
            // back in place whatever the checks find.
            DiskPulledAt pulled(disk, c.atTheReport);
            chooseTheDrive();
            trigger(main, "mnuFileSaveTo");
        }
        // The drive of this round dies at the end of the loop body, so the commands are pointed
        // back to the fixture's drive before that.
        DatabaseFileCommands::setDriveList(&m_drive);
        // One message is the whole outcome: the failure. A success message before or after it
        // would make the count 2.
        ASSERT_EQ(messages.shown().size(), 1) << messages.shown().join(QLatin1Char('\n')).toStdString();
        const QString said = messages.shown().first();
        EXPECT_FALSE(said.contains(QStringLiteral("записана в файл"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("Копия базы данных на съемный диск не записана"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(disk))) << "the message names the copy: " << said.toStdString();
        EXPECT_FALSE(QFileInfo::exists(disk));
        ASSERT_NE(currentDatabase(), nullptr);
        EXPECT_EQ(count(*currentDatabase(), kMilk), 1) << "the working database goes on as it was";
    }
}

TEST_F(DatabaseFileCommandsTest, AHandCopyOfTheFileInUseIsTheWholeDatabaseAndTheRestoreTellsItFromTheProgramsCopies)
{
    const QString hand = QDir(m_disk.path()).filePath(QStringLiteral("revoded-вручную.db"));
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // A user's work while the program runs, then a moment of idleness, then the file alone copied by hand
    // (without the log beside it).
    db::Database& database = *currentDatabase();
    database.beginTrans();
    addMilk(database);
    database.execute(QStringLiteral("UPDATE INF SET Naim='Детский сад №7'"));
    database.commitTrans();
    // After the idle time the program carries the log over into the main file. Waiting three times
    // as long leaves room for a slow machine; without the wait the committed rows could still
    // stand in the log, and a copy of the file alone would lack them.
    QTest::qWait(WholeDatabaseFile::kIdleMilliseconds * 3);
    ASSERT_TRUE(QFile::copy(m_working, hand));
    ASSERT_FALSE(QFileInfo::exists(hand + QStringLiteral("-wal")));
    {
        // (read from a copy of the copy: the opening puts a file into the log mode)
        const QString probe = m_files.file("probe.db");
        // The probe is opened in place of the hand copy, so that the restore below meets the file
        // just as the user's copying left it.
        ASSERT_TRUE(QFile::copy(hand, probe));
        EXPECT_EQ(countIn(probe, kMilk), 1) << "the file alone holds the work done";
    }
    // Added after the hand copy, so the restore has to take it back while the milk row and the
    // organisation's name stay.
    currentDatabase()->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Кефир')"));

    QString listed;
    pickCopy(QFileInfo(hand).fileName(), &listed);
    ScriptedMessages messages;
    messages.refuseUnexpected();
    messages.expect(QStringLiteral("Заменить рабочую базу данных копией от"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("База данных восстановлена из копии ") + QDir::toNativeSeparators(hand));
    trigger(main, "mnuFileOpenFrom");
    EXPECT_TRUE(messages.allUsed());
    EXPECT_TRUE(listed.contains(QStringLiteral("Детский сад №7")) && listed.contains(QStringLiteral("не копия программы")))
        << listed.toStdString();
    ASSERT_FALSE(messages.shown().isEmpty());
    const QString question = messages.shown().first();
    EXPECT_TRUE(question.contains(QStringLiteral("не является копией, которую сделала программа"))
                && question.contains(QDir::toNativeSeparators(hand)))
        << question.toStdString();
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(count(*currentDatabase(), kMilk), 1) << "nothing of the work before the hand copy is lost";
    EXPECT_EQ(count(*currentDatabase(), QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='Кефир'")), 0);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from INF"), QStringLiteral("Naim")).toString(), QStringLiteral("Детский сад №7"));
}

TEST_F(DatabaseFileCommandsTest, AnArchiveOfTwoDatabasesAsksWhichOneBeforeNamingItInTheQuestion)
{
    const QByteArray first = databaseOf(m_files.file("a.db"), QStringLiteral("Сад №1"));
    const QByteArray second = databaseOf(m_files.file("b.db"), QStringLiteral("Сад №2"));
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    // The archive is named as the program names its own for this working file, so the chooser
    // lists it. The date of yesterday keeps the name apart from an archive made during this run.
    const QString zip = QDir(DatabaseCopies::archiveFolder())
                            .filePath(DatabaseCopies::archiveFileName(QFileInfo(m_working).completeBaseName(), QStringLiteral("arh"),
                                                                      QDateTime::currentDateTime().addDays(-1)));
    ASSERT_TRUE(ZipArchive::write(zip, {ZipEntry{QStringLiteral("a.db"), first}, ZipEntry{QStringLiteral("b.db"), second}}));
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);

    struct Case {
        const char* typed;          // nullptr: "Отмена"
        const char16_t* told;       // what the user is told then; nullptr: nothing
    };
    // The archive holds two databases, so 3 is just past the last valid number. A cancelled prompt
    // ends the command without a word, while an empty or a wrong number is answered with a message
    // that names the archive.
    for (const Case& c : {Case{nullptr, nullptr}, Case{"", u"Номер базы данных не введен"}, Case{"3", u"нет базы данных с номером \"3\""}}) {
        SCOPED_TRACE(c.typed ? c.typed : "cancel");
        pickCopy(QFileInfo(zip).fileName());
        ScriptedMessages messages;
        messages.refuseUnexpected();
        messages.expectInput(QStringLiteral("несколько баз данных"), QString::fromUtf8(c.typed ? c.typed : ""),
                             c.typed ? MsgAnswer::Ok : MsgAnswer::Cancel);
        if (c.told)
            messages.expect(QString::fromUtf16(c.told));
        trigger(main, "mnuFileOpenFrom");
        EXPECT_TRUE(messages.allUsed());
        // The prompt itself counts as shown: 1 message for the cancel, 2 where the user is also
        // told why nothing was restored.
        EXPECT_EQ(messages.shown().size(), c.told ? 2 : 1) << messages.shown().join(QLatin1Char('\n')).toStdString();
        if (c.told && messages.shown().size() == 2)
            EXPECT_TRUE(messages.shown().last().contains(QDir::toNativeSeparators(zip))) << messages.shown().last().toStdString();
        // The new working database has no organisation name, so an empty one shows that neither
        // Сад №1 nor Сад №2 has replaced it.
        EXPECT_EQ(DbLookupValue(QStringLiteral("select * from INF"), QStringLiteral("Naim")).toString(), QString());
    }

    QString listed;
    pickCopy(QFileInfo(zip).fileName(), &listed);
    ScriptedMessages messages;
    messages.refuseUnexpected();
    // The numbers follow the order of the entries in the zip: 1 is a.db and 2 is b.db, so the
    // restored organisation has to be Сад №2.
    messages.expectInput(QStringLiteral("несколько баз данных"), QStringLiteral("2"));
    messages.expect(QStringLiteral("Заменить рабочую базу данных копией от"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("База данных восстановлена из копии"));
    trigger(main, "mnuFileOpenFrom");
    EXPECT_TRUE(messages.allUsed());
    EXPECT_FALSE(listed.contains(QStringLiteral("Сад №1"))) << "no database of the archive is named before one is picked: " << listed.toStdString();
    ASSERT_GE(messages.shown().size(), 2);
    // The prompt for the number is message 0, so the question about replacing is message 1. It
    // comes after the choice and can therefore name the picked database and its file.
    const QString question = messages.shown().at(1);
    EXPECT_TRUE(question.contains(QStringLiteral("Сад №2")) && question.contains(QStringLiteral("b.db"))) << question.toStdString();
    EXPECT_FALSE(question.contains(QStringLiteral("Сад №1"))) << question.toStdString();
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from INF"), QStringLiteral("Naim")).toString(), QStringLiteral("Сад №2"));
    // The zip lies in the program's archive folder and not in one of the fixture's temporary
    // folders, so the test removes it itself.
    QFile::remove(zip);
}
