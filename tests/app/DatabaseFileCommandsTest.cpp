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
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/dialogs/SupportLetter.h"
#include "shell/dialogs/frmTPmail.h"
#include "shell/frmDatabaseCheck.h"
#include "shell/frmDrive.h"
#include "shell/frmMain.h"
#include "shell/frmRestoreCopy.h"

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
#include <gtest/gtest.h>

namespace {

// The SQL text of a closed database file as the SQLite shell writes it.
QString dump(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {path, QStringLiteral(".dump")});
    if (!p.waitForFinished(20000) || p.exitCode() != 0)
        return QStringLiteral("<sqlite3 failed: %1>").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput());
}

long long count(db::Database& database, const QString& sql)
{
    return DbLookupValue(&database, sql, QStringLiteral("n")).toLongLong();
}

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
    const auto entries = ZipArchive::readAll(zip);
    if (!entries || entries->size() != 1)
        return QString();
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(entries->first().data) != entries->first().data.size())
        return QString();
    return entries->first().name;
}

const QString kMilk = QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='Молоко'");

void addMilk(db::Database& database)
{
    database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Молоко')"));
}

// The restore's chooser picks the copy whose file name is `name` (the archives are listed with it).
void pickCopy(const QString& name, QString* listed = nullptr)
{
    whenModal<frmRestoreCopy>([name, listed](frmRestoreCopy* chooser) {
        for (int i = 0; i < chooser->copies().size(); ++i)
            if (QFileInfo(chooser->copies().at(i).path).fileName() == name) {
                chooser->Copies->setCurrentRow(i);
                if (listed)
                    *listed = chooser->Copies->item(i)->text();
            }
        chooser->OKButton->click();
    });
}

void trigger(frmMain* main, const char* item)
{
    QAction* action = main->menuItem(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    QApplication::processEvents();
}

class DatabaseFileCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test starts on a database of its own in the data folder.
        m_setting.emplace(QStringLiteral("User"), QStringLiteral("DB"));
        m_working = Folders::dataFile(QStringLiteral("work-%1.db").arg(++s_counter));
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), m_working);
        ASSERT_TRUE(OpenAndVerifyDatabase(m_working, true));
        DatabaseFileCommands::setDriveList(&m_drive);
    }
    void TearDown() override
    {
        DatabaseFileCommands::setDriveList(nullptr);
        m_setting.reset();
    }

    static inline int s_counter = 0;
    std::optional<KeptSetting> m_setting;
    QString m_working;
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
    ASSERT_TRUE(OpenAndVerifyDatabase(other, false));
    {
        auto database = db::Database::open(other, true);
        addMilk(*database);
        database->execute(QStringLiteral("UPDATE INF SET VestSkl=False, norms=True"));
        database->close();
    }
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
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
    const Case cases[] = {
        {"junk", QByteArray("это не база данных, а текст\n").repeated(200), u"не является базой данных программы или поврежден"},
        {"foreign", QByteArray(), u"Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица"},
    };
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    addMilk(*currentDatabase());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool restore : {false, true}) {
            SCOPED_TRACE(restore ? "restore" : "open");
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
            const QString said = messages.shown().last();
            // The restore's own check refuses a file that does not open before the opening does.
            const QString expected = restore && !c.bytes.isEmpty() ? QStringLiteral("повреждена (файл не является базой данных)")
                                                                   : QString::fromUtf16(c.said);
            EXPECT_TRUE(said.contains(expected)) << said.toStdString();
            EXPECT_EQ(appState().databasePath, m_working);
            ASSERT_NE(currentDatabase(), nullptr);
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
        RunningProgram program;
        frmMain* main = program.main.data();
        ASSERT_NE(main, nullptr);
        addMilk(*currentDatabase());
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копия базы данных сохранена в файл"));
        answerFileDialog(copy);
        trigger(main, "mnuFileSaveAs");
        EXPECT_EQ(appState().databasePath, m_working);

        // A name that is the working file itself is refused.
        messages.expect(QStringLiteral("Копию нельзя записать поверх самой рабочей базы данных"));
        whenModal<QFileDialog>([this](QFileDialog* dialog) {
            typeFileName(dialog, m_working);
            // the dialog asks before it replaces a file
            whenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
            QMetaObject::invokeMethod(dialog, "accept");
        });
        trigger(main, "mnuFileSaveAs");
        EXPECT_EQ(count(*currentDatabase(), kMilk), 1);
    }
    EXPECT_EQ(QFileInfo(copy).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
    EXPECT_EQ(dump(copy), dump(m_working));
    EXPECT_EQ(countIn(copy, kMilk), 1);
    EXPECT_TRUE(OpenAndVerifyDatabase(copy, false)) << "the copy opens as a database of the program";
}

TEST_F(DatabaseFileCommandsTest, ACopyOnTheRemovableDiskIsRestoredWithASafetyCopyOfTheFileItReplaces)
{
    QString copyDump;
    {
        RunningProgram program;
        frmMain* main = program.main.data();
        ASSERT_NE(main, nullptr);
        db::Database& database = *currentDatabase();
        database.execute(QStringLiteral("UPDATE INF SET Naim='Детский сад №5'"));
        addMilk(database);

        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копия базы данных записана в файл"));
        chooseTheDrive();
        trigger(main, "mnuFileSaveTo");
        const QStringList written = QDir(m_disk.path()).entryList(QDir::Files);
        ASSERT_EQ(written.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^revoded-\\d\\d\\.\\d\\d\\.\\d{4}-\\d\\d\\.\\d\\d\\.db$"))
                        .match(written.first())
                        .hasMatch())
            << written.first().toStdString();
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
        EXPECT_TRUE(listed.contains(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))) << listed.toStdString();

        EXPECT_EQ(appState().databasePath, m_working);
        ASSERT_NE(currentDatabase(), nullptr);
        EXPECT_EQ(count(*currentDatabase(), kMilk), 1);
        EXPECT_EQ(count(*currentDatabase(), kefir), 0) << "the copied state is back";

        // The safety copy in "Архив" holds the state the restore replaced.
        const QStringList archives = DatabaseCopies::archives(m_working);
        ASSERT_FALSE(archives.isEmpty());
        ASSERT_TRUE(archives.first().contains(QStringLiteral("_restore_")));
        const QString unpacked = m_files.file("safety.db");
        ASSERT_FALSE(unzipTheCopy(archives.first(), unpacked).isEmpty());
        EXPECT_EQ(countIn(unpacked, kefir), 1);
        // Nothing of the swap is left beside the working file.
        const QStringList beside = QDir(QFileInfo(m_working).absolutePath())
                                       .entryList({QLatin1Char('.') + QFileInfo(m_working).fileName() + QLatin1Char('*')},
                                                  QDir::Files | QDir::Hidden);
        EXPECT_TRUE(beside.isEmpty()) << beside.join(QLatin1Char(' ')).toStdString();
    }
    EXPECT_EQ(dump(m_working), copyDump);
}

TEST_F(DatabaseFileCommandsTest, WithoutARemovableDiskTheUserIsToldAndChoosesAFolder)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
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
        frmMain* main = program.main.data();
        ASSERT_NE(main, nullptr);
        db::Database& database = *currentDatabase();
        const QString filler = QString(400, QLatin1Char('x'));
        database.beginTrans();
        for (int i = 0; i < 3000; ++i)
            database.execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1%2')").arg(filler).arg(i));
        database.commitTrans();
        addMilk(database);
        database.execute(QStringLiteral("DELETE FROM products WHERE pname LIKE 'x*'"));
        database.backupTo(before);
        sizeBefore = QFileInfo(m_working).size() + QFileInfo(m_working + QStringLiteral("-wal")).size();

        ScriptedMessages messages;
        messages.expect(QStringLiteral("Сжатие базы данных завершено"));
        trigger(main, "mnuToolsAcc");
        const qint64 sizeAfter = QFileInfo(m_working).size() + QFileInfo(m_working + QStringLiteral("-wal")).size();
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
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    // It is made after the window shows, zipped while the user works.
    DatabaseCopies::finishDailyArchive();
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
    EXPECT_EQ(unzipTheCopy(after.first(), unpacked), QFileInfo(m_working).completeBaseName() + QStringLiteral(".db"));
    EXPECT_EQ(countIn(unpacked, kMilk), 1);
}

TEST_F(DatabaseFileCommandsTest, TheLetterCarriesAZippedCopyThatGoesWhenTheLetterCloses)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    addMilk(*currentDatabase());
    QString attached;
    long long milkInCopy = -1;
    whenModal<frmTPmail>([&](frmTPmail* letter) {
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
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    database.execute(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 1, 9999, 1)"));
    const QString saved = m_files.file("отчет.txt");
    QString shown;
    whenModal<frmDatabaseCheck>([&](frmDatabaseCheck* dialog) {
        shown = dialog->ReportText->toPlainText();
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
    EXPECT_EQ(QString::fromUtf8(report.readAll()).trimmed(), shown.trimmed());
    EXPECT_EQ(count(database, QStringLiteral("SELECT count(*) AS n FROM plan_menu")), 1) << "the check changes nothing";
}

TEST_F(DatabaseFileCommandsTest, TheRepairOnDemandRemovesWhatTheStartUpRepairRemoves)
{
    RunningProgram program;
    frmMain* main = program.main.data();
    ASSERT_NE(main, nullptr);
    db::Database& database = *currentDatabase();
    for (int i = 0; i < 2; ++i)
        database.execute(QStringLiteral("INSERT INTO plan_menu (id_day, id_eating, id_card_recipes, id_type_meal) VALUES (1, 1, 0, 1)"));
    whenModal<frmDatabaseCheck>([](frmDatabaseCheck* dialog) {
        dialog->RepairButton->click();
        dialog->CloseButton->click();
    });
    trigger(main, "mnuProverka");
    EXPECT_EQ(count(database, QStringLiteral("SELECT count(*) AS n FROM plan_menu")), 1) << "the repeated plan-menu row goes";
    EXPECT_EQ(database.transactionLevel(), 0);
}
