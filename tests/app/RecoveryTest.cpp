// Recovery in the running program: the one restore offers every copy the program made and checks the
// chosen one; a start that finds its database missing or damaged says so and offers to find it,
// restore a copy or create a new one; a database opened later in the day gets its daily archive; and
// the program killed at each step of a restore, an archive, a copy to a removable disk and a "save as"
// starts again on one whole database with nothing stray left, telling the user what it found.
#include "support/FullDisk.h"
#include "support/KeptSetting.h"
#include "support/DamagedPage.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "FolderDrive.h"
#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/maintenance/DatabaseCheck.h"
#include "logic/stock/BatchBalance.h"
#include "shell/WorkingDatabase.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/DatabaseSwap.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/core/PartialFile.h"
#include "platform/core/Settings.h"
#include "platform/core/StopPoint.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/DatabaseProblemDialog.h"
#include "shell/MainWindow.h"
#include "shell/RestoreCopyDialog.h"
#include "dialogs/ReportParameterDialog.h"
#include "logic/stock/CarriedPeriod.h"
#include "logic/stock/KeptRemainders.h"
#include "store/NewPeriodDatabaseCommand.h"

#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QThread>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstring>
#include <iostream>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kOld = QStringLiteral("Старое");
const QString kNew = QStringLiteral("Новое");
const QString kOrganisation = QStringLiteral("Детский сад №7");

long long products(db::Database& database, const QString& name)
{
    return DbLookupValue(&database, QStringLiteral("SELECT count(*) AS n FROM products WHERE pname='%1'").arg(name), QStringLiteral("n"))
        .toLongLong();
}

long long productsIn(const QString& path, const QString& name)
{
    auto database = db::Database::open(path, true);
    const long long n = products(*database, name);
    database->close();
    return n;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A database of the organisation holding one product `name` and rows enough to make its copy take
// several steps of the engine's backup.
void makeDatabase(const QString& path, const QString& name)
{
    ASSERT_TRUE(OpenAndVerifyDatabase(path, true));
    ASSERT_TRUE(OpenAndVerifyDatabase(path, false));
    auto database = db::Database::open(path, true);
    database->execute(QStringLiteral("UPDATE INF SET Naim='%1'").arg(kOrganisation));
    database->beginTrans();
    const QString filler = QString(300, QLatin1Char('z'));
    for (int i = 0; i < 1500; ++i)
        database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1%2')").arg(filler).arg(i));
    database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1')").arg(name));
    database->commitTrans();
    database->close();
}

// Damages the products table of a closed database file.
void damage(const QString& path)
{
    ASSERT_TRUE(DamageTheTable(path, QStringLiteral("products")));
}

void trigger(MainWindow* main, const char* item)
{
    QAction* action = main->menuItem(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    ASSERT_TRUE(action->isEnabled()) << item;
    action->trigger();
    QApplication::processEvents();
}

// The restore's chooser picks the copy whose file name is `name`.
void pickCopy(const QString& name)
{
    whenModal<RestoreCopyDialog>([name](RestoreCopyDialog* chooser) {
        for (int i = 0; i < chooser->copies().size(); ++i)
            if (QFileInfo(chooser->copies().at(i).path).fileName() == name)
                chooser->Copies->setCurrentRow(i);
        chooser->OKButton->click();
    });
}

// What a cut-short operation may leave: a partial file, a restore's file, an earlier version's copy.
QStringList strayFiles(const QStringList& folders)
{
    // The daily archive the shown main window started is still being written on its worker: its file is
    // work under way, not a stray, so it is waited for first.
    DatabaseCopies::finishDailyArchive();
    QStringList stray;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            const QString name = it.fileName();
            if (PartialFile::isPartialName(name) || name.contains(QLatin1String(".restore")) || name.endsWith(QLatin1String(".zip.db"))
                || name.endsWith(QLatin1String(".part")) || name.endsWith(QLatin1String(".replaced")))
                stray << file;
        }
    }
    return stray;
}

// Starts the program as main() does on the database the settings name, without making it first.
MainWindow* startProgram()
{
    WireProgram();
    StartUp::Options options;
    options.showSplash = false;
    MainWindow* main = StartUp::Main({}, options);
    QApplication::processEvents();
    return main;
}

void closeProgram(MainWindow* window)
{
    // The main window deletes itself when it closes.
    QPointer<MainWindow> main(window);
    if (main) {
        main->close();
        QApplication::processEvents();
        delete main.data();
    }
    // (as main() ends: the file closed, the database freed for another copy)
    WorkingDatabase::close();
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
}

// The program started by startProgram() for a scope, closed when the scope ends however it ends.
struct StartedProgram {
    MainWindow* main = startProgram();
    StartedProgram() = default;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
    ~StartedProgram() { closeProgram(main); }
};

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_setting.emplace(QStringLiteral("User"), QStringLiteral("DB"));
        m_working = Folders::dataFile(QStringLiteral("rec-%1.db").arg(++s_counter));
        makeDatabase(m_working, kOld);
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), m_working);
        DatabaseFileCommands::setDriveList(&m_drive);
    }
    void TearDown() override
    {
        DatabaseFileCommands::setDriveList(nullptr);
        m_setting.reset();
    }
    // An archive of the working database as it is now, made at `at`.
    QString archiveNow(const char* kind, const QDateTime& at)
    {
        auto database = db::Database::open(m_working, true);
        const auto made = DatabaseCopies::archive(*database, QString::fromLatin1(kind), at);
        database->close();
        EXPECT_TRUE(made.ok()) << made.error.toStdString();
        return made.path;
    }

    // The one database the archive `zip` holds, written out as `name` among the test's files; its path.
    QString unpackedArchive(const QString& zip, const char* name)
    {
        const auto entries = ZipArchive::readAll(zip);
        EXPECT_TRUE(entries && entries->size() == 1) << zip.toStdString();
        if (!entries || entries->size() != 1)
            return QString();
        const QString path = m_files.file(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return QString();
        }
        out.write(entries->first().data);
        return path;
    }

    static inline int s_counter = 0;
    std::optional<KeptSetting> m_setting;
    QString m_working;
    TempDir m_disk;
    FolderDrive m_drive{m_disk.path()};
    TempDir m_files;
};

}  // namespace

TEST_F(RecoveryTest, TheRestoreOffersEveryCopyNewestFirstAndRestoresTheChosenArchive)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Copies of three states of the database: before a legal-act transition (a plain file of an earlier
    // version, and a zipped one) and on a removable disk.
    {
        auto database = db::Database::open(m_working, true);
        database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('Перед СанПиН')"));
        database->backupTo(QDir(DatabaseCopies::archiveFolder())
                               .filePath(DatabaseCopies::archiveFileName(QFileInfo(m_working).completeBaseName(), QStringLiteral("sanpin"),
                                                                         now.addDays(-3))
                                             .replace(QStringLiteral(".zip"), QStringLiteral(".db"))));
        database->close();
    }
    const QString legalAct = archiveNow(DatabaseCopies::kBeforeLegalAct, now.addDays(-2));
    {
        auto database = db::Database::open(m_working, true);
        database->execute(QStringLiteral("DELETE FROM products WHERE pname='Перед СанПиН'"));
        database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1')").arg(kNew));
        database->close();
    }
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Копия базы данных записана в файл"));
        chooseTheDrive();
        trigger(main, "mnuFileSaveTo");
    }

    QList<DatabaseCopyFound> listed;
    QStringList lines;
    whenModal<RestoreCopyDialog>([&](RestoreCopyDialog* chooser) {
        listed = chooser->copies();
        for (int i = 0; i < chooser->Copies->count(); ++i)
            lines << chooser->Copies->item(i)->text();
        for (int i = 0; i < listed.size(); ++i)
            if (listed.at(i).path == legalAct)
                chooser->Copies->setCurrentRow(i);
        chooser->OKButton->click();
    });
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Заменить рабочую базу данных копией от"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("База данных восстановлена из копии ") + legalAct);
    trigger(main, "mnuFileOpenFrom");

    // The daily archive of the start, the removable disk's copy and both legal-act copies, newest first.
    QStringList where;
    for (const DatabaseCopyFound& copy : listed)
        if (copy.path.contains(QFileInfo(m_working).completeBaseName()) || copy.path.startsWith(m_disk.path()))
            where << copy.where;
    EXPECT_EQ(where, (QStringList{QStringLiteral("ежедневный архив"), QDir::toNativeSeparators(m_disk.path()),
                                  QStringLiteral("архив перед переходом на новый СанПиН"),
                                  QStringLiteral("архив перед переходом на новый СанПиН")}))
        << lines.join(QLatin1Char('\n')).toStdString();
    for (int i = 1; i < listed.size(); ++i)
        EXPECT_GE(listed.at(i - 1).madeAt, listed.at(i).madeAt);
    for (const QString& line : lines)
        if (line.contains(QFileInfo(m_working).completeBaseName()))
            EXPECT_TRUE(line.contains(kOrganisation) && (line.contains(QStringLiteral(" КБ")) || line.contains(QStringLiteral(" МБ")))) << line.toStdString();

    // The stored rows are the archive's; the file replaced is the safety archive.
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(appState().databasePath, m_working);
    EXPECT_EQ(products(*currentDatabase(), QStringLiteral("Перед СанПиН")), 1);
    EXPECT_EQ(products(*currentDatabase(), kNew), 0);
    EXPECT_EQ(products(*currentDatabase(), kOld), 1);
    const QStringList archives = DatabaseCopies::archives(m_working);
    ASSERT_FALSE(archives.isEmpty());
    EXPECT_TRUE(archives.first().contains(QStringLiteral("_restore_"))) << archives.first().toStdString();
    const QString safety = unpackedArchive(archives.first(), "safety.db");
    ASSERT_FALSE(safety.isEmpty());
    EXPECT_EQ(productsIn(safety, kNew), 1);
    EXPECT_TRUE(strayFiles({Folders::dataFolder(), m_disk.path()}).isEmpty()) << strayFiles({Folders::dataFolder()}).join(' ').toStdString();
}

// Documents entered after the copy leave the working file with the restore: the question names each
// one (kind, number, date; the count of the rest when there are many) and where they stay, and "Нет"
// keeps them; after "Да" the result says which archive holds them, and that archive does.
TEST_F(RecoveryTest, TheRestoresQuestionNamesTheDocumentsEnteredAfterTheCopyAndWhereTheyStay)
{
    const QString copy = archiveNow("arh", QDateTime::currentDateTime().addDays(-1));
    {
        auto database = db::Database::open(m_working, true);
        database->execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values ('5', #12/08/2026#, -1)"));
        database->execute(QStringLiteral("insert into receipt ([№docum], rdate, status) values ('6', #12/09/2026#, 0)"));
        database->close();
    }
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    const auto receipts = [] {
        return DbLookupValue(currentDatabase(), QStringLiteral("select count(*) as n from receipt where [№docum] in ('5', '6')"),
                             QStringLiteral("n"))
            .toInt();
    };
    const QString listed = QStringLiteral("всего 2: Приход № 5 от 08.12.2026, Приход № 6 от 09.12.2026. Из рабочей базы данных они уйдут "
                                          "и останутся только в архиве текущей базы данных в папке \"Архив\"");
    {
        ScriptedMessages messages;
        pickCopy(QFileInfo(copy).fileName());
        messages.expect(listed, MsgAnswer::No);
        trigger(main, "mnuFileOpenFrom");
        EXPECT_EQ(receipts(), 2);
    }
    ScriptedMessages messages;
    pickCopy(QFileInfo(copy).fileName());
    messages.expect(listed, MsgAnswer::Yes);
    messages.expect(QStringLiteral("Документы и технологические карты, введенные или измененные после копии (2: Приход № 5 от 08.12.2026, "
                                   "Приход № 6 от 09.12.2026), есть только в этом архиве."));
    trigger(main, "mnuFileOpenFrom");
    EXPECT_EQ(receipts(), 0);
    // The archive the result names holds them.
    const QString result = messages.shown().value(1);
    const QStringList archives = DatabaseCopies::archives(m_working);
    ASSERT_FALSE(archives.isEmpty());
    EXPECT_TRUE(result.contains(QDir::toNativeSeparators(archives.first()))) << result.toStdString();
    const QString safety = unpackedArchive(archives.first(), "after.db");
    ASSERT_FALSE(safety.isEmpty());
    auto kept = db::Database::open(safety, true);
    EXPECT_EQ(DbLookupValue(kept.get(), QStringLiteral("select count(*) as n from receipt where [№docum] in ('5', '6')"), QStringLiteral("n")).toInt(), 2);
}

// Menu-requirements and tech cards entered or changed after the copy leave the working file with the
// restore too: the question names them with the documents.
TEST_F(RecoveryTest, TheRestoresQuestionNamesTheMenuRequirementsAndTechCardsChangedAfterTheCopy)
{
    {
        auto database = db::Database::open(m_working, true);
        database->execute(QStringLiteral("insert into menutr (nom_m, [date], status) values ('3', #12/05/2026#, 0)"));
        database->execute(QStringLiteral("insert into card_recipes (cname) values ('Каша пшенная')"));
        database->close();
    }
    const QString copy = archiveNow("arh", QDateTime::currentDateTime().addDays(-1));
    {
        auto database = db::Database::open(m_working, true);
        // The draft approved, a second one saved, a new tech card and one renamed.
        database->execute(QStringLiteral("update menutr set status=-1 where nom_m='3'"));
        database->execute(QStringLiteral("insert into menutr (nom_m, [date], status) values ('4', #12/10/2026#, -1)"));
        database->execute(QStringLiteral("insert into card_recipes (cname) values ('Суп гороховый')"));
        database->execute(QStringLiteral("update card_recipes set cname='Каша пшенная молочная' where cname='Каша пшенная'"));
        database->close();
    }
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ScriptedMessages messages;
    pickCopy(QFileInfo(copy).fileName());
    messages.expect(QStringLiteral("всего 4: Меню-требование № 3 от 05.12.2026 (изменено после копии), Меню-требование № 4 от 10.12.2026, "
                                   "Технологическая карта «Каша пшенная молочная» (прежде «Каша пшенная»), Технологическая карта «Суп "
                                   "гороховый». Из рабочей базы данных они уйдут"),
                    MsgAnswer::No);
    trigger(main, "mnuFileOpenFrom");
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join('\n').toStdString();
    EXPECT_EQ(DbLookupValue(currentDatabase(), QStringLiteral("select count(*) as n from menutr"), QStringLiteral("n")).toInt(), 2);
}

// Documents and tech cards whose only change after the copy is in their lines leave the working file
// with the restore too, and the question names them: quantities traded between two lines (the sum
// stays), a line's batch swapped at the same sum, a day menu's eater count, a menu-requirement's line, a
// card's ingredient. A document whose lines were written anew as they were is not named.
TEST_F(RecoveryTest, TheRestoresQuestionNamesWhatChangedOnlyInItsLines)
{
    const QStringList before = {
        QStringLiteral("insert into receipt (id, [№docum], rdate, status) values (9001, '7', #12/01/2026#, -1)"),
        QStringLiteral("insert into storage (id, id_receipt, id_product, quantity, cost) values (9101, 9001, 1, 2, 10)"),
        QStringLiteral("insert into storage (id, id_receipt, id_product, quantity, cost) values (9102, 9001, 2, 3, 10)"),
        QStringLiteral("insert into expence_docum (id, [№docum], ddate, status) values (9002, '8', #12/02/2026#, -1)"),
        QStringLiteral("insert into expense (id, id_expence_docum, id_storage, quantity) values (9201, 9002, 9101, 1)"),
        QStringLiteral("insert into day_menu (id, ddate, status) values (9003, #12/03/2026#, 0)"),
        QStringLiteral("insert into day_menu_point (id, id_day_menu, id_card_recipe, id_eating) values (9301, 9003, 1, 1)"),
        QStringLiteral("insert into quantity_eating (id, id_day_menu_point, id_type_eating, quantity) values (9311, 9301, 1, 20)"),
        QStringLiteral("insert into menutr (IDM, nom_m, [date], status) values (9004, '9', #12/04/2026#, 0)"),
        QStringLiteral("insert into menutr_point (IDMP, IDM, id_product, kol, kolv) values (9401, 9004, 1, 0.05, 1)"),
        QStringLiteral("insert into card_recipes (id, cname) values (9005, 'Каша пшенная')"),
        QStringLiteral("insert into recipes (id, id_card_recipes, id_product, brutto, netto) values (9501, 9005, 1, 40, 40)"),
        QStringLiteral("insert into receipt (id, [№docum], rdate, status) values (9006, '10', #12/05/2026#, -1)"),
        QStringLiteral("insert into storage (id, id_receipt, id_product, quantity, cost) values (9601, 9006, 3, 5, 7)"),
    };
    const QStringList after = {
        QStringLiteral("update storage set quantity=3 where id=9101"),
        QStringLiteral("update storage set quantity=2 where id=9102"),
        QStringLiteral("update expense set id_storage=9102 where id=9201"),
        QStringLiteral("update quantity_eating set quantity=21 where id=9311"),
        QStringLiteral("update menutr_point set kol=0.06 where IDMP=9401"),
        QStringLiteral("update recipes set brutto=45 where id=9501"),
        // Written anew as it was: the same line under another key.
        QStringLiteral("delete from storage where id=9601"),
        QStringLiteral("insert into storage (id, id_receipt, id_product, quantity, cost) values (9602, 9006, 3, 5, 7)"),
    };
    const auto run = [&](const QStringList& statements) {
        auto database = db::Database::open(m_working, true);
        for (const QString& sql : statements)
            database->execute(sql);
        database->close();
    };
    run(before);
    const QString copy = archiveNow("arh", QDateTime::currentDateTime().addDays(-1));
    run(after);
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ScriptedMessages messages;
    pickCopy(QFileInfo(copy).fileName());
    messages.expect(QStringLiteral("всего 5: Приход № 7 от 01.12.2026 (изменен после копии), Расход № 8 от 02.12.2026 (изменен после копии), "
                                   "Меню на день от 03.12.2026 (изменен после копии), Меню-требование № 9 от 04.12.2026 (изменено после "
                                   "копии), Технологическая карта «Каша пшенная» (изменена после копии). Из рабочей базы данных они уйдут"),
                    MsgAnswer::No);
    trigger(main, "mnuFileOpenFrom");
    EXPECT_TRUE(messages.allUsed()) << messages.shown().join('\n').toStdString();
}

// A log with the last commits of a file that is away belongs to that file: a copy restored under the
// name at the start sets it aside byte for byte and says where, and is the copy as it was.
TEST_F(RecoveryTest, ALogWithoutItsFileIsSetAsideBeforeARestoredCopyTakesTheName)
{
    const QString archive = archiveNow(DatabaseCopies::kDaily, QDateTime::currentDateTime().addSecs(-60));
    // A program killed after its commits: they are only in the log.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto database = db::Database::open(m_working, true);
        for (int i = 0; i < 200; ++i)
            database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('После копии %1')").arg(i));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const QByteArray log = bytesOf(m_working + QStringLiteral("-wal"));
    ASSERT_GT(log.size(), 1000);
    ASSERT_TRUE(QFile::rename(m_working, m_files.file("moved.db")));

    whenModal<DatabaseProblemDialog>([&](DatabaseProblemDialog* question) {
        pickCopy(QFileInfo(archive).fileName());
        question->RestoreButton->click();
    });
    ScriptedMessages messages;
    messages.refuseUnexpected();
    messages.expect(QStringLiteral("восстановлена из копии"));
    MainWindow* main = startProgram();
    ASSERT_NE(main, nullptr) << messages.shown().join('\n').toStdString();
    const QDir folder = QFileInfo(m_working).absoluteDir();
    const QStringList aside = folder.entryList({QFileInfo(m_working).fileName() + QStringLiteral("-wal.отложен-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(bytesOf(folder.filePath(aside.first())), log);
    const QString told = messages.shown().join('\n');
    EXPECT_TRUE(told.contains(QStringLiteral("журнал изменений базы данных без самого файла"))
                && told.contains(QDir::toNativeSeparators(folder.filePath(aside.first()))))
        << told.toStdString();
    // The copy's rows, whole, and nothing of the log.
    EXPECT_EQ(products(*currentDatabase(), kOld), 1);
    EXPECT_EQ(DbLookupValue(currentDatabase(), QStringLiteral("select count(*) as n from products where pname like 'После копии*'"),
                            QStringLiteral("n"))
                  .toInt(),
              0);
    EXPECT_TRUE(currentDatabase()->integrityProblems().isEmpty());
    closeProgram(main);
    QFile::remove(folder.filePath(aside.first()));
}

TEST_F(RecoveryTest, ADamagedCopyIsRefusedAndTheWorkingDatabaseStaysAsItWas)
{
    // An archive whose database has a damaged page.
    const QString damaged = m_files.file("damaged.db");
    makeDatabase(damaged, kNew);
    damage(damaged);
    const QString zip = QDir(DatabaseCopies::archiveFolder())
                            .filePath(DatabaseCopies::archiveFileName(QFileInfo(m_working).completeBaseName(), QStringLiteral("arh"),
                                                                      QDateTime::currentDateTime().addDays(-1)));
    ASSERT_TRUE(ZipArchive::write(zip, {ZipEntry{QStringLiteral("rec.db"), bytesOf(damaged)}}, nullptr,
                                  QStringLiteral("Korvel\norganisation=%1\ncheck=ok").arg(kOrganisation)));
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ScriptedMessages messages;
    pickCopy(QFileInfo(zip).fileName());
    messages.expect(QStringLiteral("Заменить рабочую базу данных копией"), MsgAnswer::Yes);
    messages.expect(QStringLiteral("повреждена (таблица products"));
    trigger(main, "mnuFileOpenFrom");
    ASSERT_NE(currentDatabase(), nullptr);
    EXPECT_EQ(products(*currentDatabase(), kOld), 1);
    EXPECT_EQ(products(*currentDatabase(), kNew), 0);
    EXPECT_TRUE(strayFiles({Folders::dataFolder()}).isEmpty()) << strayFiles({Folders::dataFolder()}).join(' ').toStdString();
    QFile::remove(zip);
}

TEST_F(RecoveryTest, AStartThatDoesNotFindItsDatabaseAsksAndNeverMakesANewOneUnasked)
{
    const QString archive = archiveNow(DatabaseCopies::kDaily, QDateTime::currentDateTime().addSecs(-60));
    const QString elsewhere = m_files.file("moved.db");
    ASSERT_TRUE(QFile::rename(m_working, elsewhere));

    struct Case {
        const char* choice;
        bool started;
    };
    // (A new database made on request is the shell's start-up test: here it would ask for its collection.)
    for (const Case& c : {Case{"exit", false}, Case{"find", true}, Case{"restore", true}}) {
        SCOPED_TRACE(c.choice);
        const QString choice = QString::fromLatin1(c.choice);
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), m_working);
        QFile::remove(m_working);
        QString said;
        whenModal<DatabaseProblemDialog>([&](DatabaseProblemDialog* question) {
            said = question->Message->text();
            EXPECT_FALSE(question->OpenButton->isVisible());
            if (choice == QLatin1String("exit")) {
                question->ExitButton->click();
            } else if (choice == QLatin1String("find")) {
                whenModal<QFileDialog>([&](QFileDialog* dialog) {
                    acceptFileDialog(dialog, elsewhere);
                });
                question->FindButton->click();
            } else {
                pickCopy(QFileInfo(archive).fileName());
                question->RestoreButton->click();
            }
        });
        ScriptedMessages messages;
        messages.refuseUnexpected();
        MainWindow* main = startProgram();
        EXPECT_EQ(main != nullptr, c.started);
        EXPECT_TRUE(said.contains(QDir::toNativeSeparators(m_working)) && said.contains(QStringLiteral("не найден"))) << said.toStdString();
        if (choice == QLatin1String("exit")) {
            EXPECT_FALSE(QFileInfo::exists(m_working)) << "nothing is made unasked";
            EXPECT_EQ(currentDatabase(), nullptr);
        } else if (choice == QLatin1String("find")) {
            EXPECT_EQ(appState().databasePath, elsewhere);
            EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DB"), QString()), elsewhere);
            EXPECT_EQ(products(*currentDatabase(), kOld), 1);
        } else {
            EXPECT_EQ(appState().databasePath, m_working);
            EXPECT_EQ(products(*currentDatabase(), kOld), 1) << "the archive's rows";
            EXPECT_TRUE(messages.shown().join(' ').contains(QStringLiteral("восстановлена из копии"))) << messages.shown().join(' ').toStdString();
        }
        closeProgram(main);
    }
    EXPECT_TRUE(strayFiles({Folders::dataFolder(), m_files.path()}).isEmpty());
}

TEST_F(RecoveryTest, AStartOnADamagedFileNamesTheDamageKeepsTheFileAndRestoresACopy)
{
    const QString archive = archiveNow(DatabaseCopies::kDaily, QDateTime::currentDateTime().addSecs(-60));
    {
        auto database = db::Database::open(m_working, true);
        database->execute(QStringLiteral("INSERT INTO products (pname) VALUES ('%1')").arg(kNew));
        database->close();
    }
    damage(m_working);
    const QByteArray damagedBytes = bytesOf(m_working);
    QString said;
    whenModal<DatabaseProblemDialog>([&](DatabaseProblemDialog* question) {
        said = question->Message->text();
        EXPECT_TRUE(question->OpenButton->isVisible());
        pickCopy(QFileInfo(archive).fileName());
        question->RestoreButton->click();
    });
    ScriptedMessages messages;
    messages.expect(QStringLiteral("восстановлена из копии"));
    MainWindow* main = startProgram();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(said.contains(QStringLiteral("повреждена")) && said.contains(QStringLiteral("таблица products"))) << said.toStdString();
    EXPECT_EQ(appState().databasePath, m_working);
    EXPECT_EQ(products(*currentDatabase(), kOld), 1);
    EXPECT_EQ(products(*currentDatabase(), kNew), 0);
    // The damaged file is kept in "Архив" as it was.
    QString kept;
    for (const QString& made : DatabaseCopies::archives(m_working))
        if (made.contains(QStringLiteral("_damaged_")))
            kept = made;
    ASSERT_FALSE(kept.isEmpty());
    const auto entries = ZipArchive::readAll(kept);
    ASSERT_TRUE(entries && entries->size() == 1);
    EXPECT_EQ(entries->first().data, damagedBytes);
    closeProgram(main);
    EXPECT_TRUE(strayFiles({Folders::dataFolder()}).isEmpty());
}

// The start checks its file, and counts its remainders, on a thread of its own: a damaged file is still
// found before anything opens it for work (the question comes with no working database open, and the
// file is left byte for byte), and a sound one is opened with its remainders already counted, before the
// start's own thread turns its event loop once.
// The program's end keeps the remainders in a file this run changed, for the next start, which takes
// them while nothing has written what they are counted from; a file damaged since, even with its time
// of change set back, is still found before anything opens it for work.
TEST_F(RecoveryTest, WhatTheEndKeepsServesTheNextStartAndADamagedFileIsStillFound)
{
    WireProgram();
    StartUp::Options options;
    options.showSplash = false;
    const auto keptInTheFile = [&] {
        std::unique_ptr<db::Database> file = db::Database::open(m_working, true);
        return file->keptFigures(BatchBalance::keptRemaindersName(), BatchBalance::remaindersCountedFrom()).has_value();
    };
    const auto runAndEnd = [&](bool change) {
        MainWindow* main = StartUp::Main({}, options);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(currentDatabase(), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<batchbalance::KeptRemainders>(currentDatabase()->rowWatch()), nullptr);
        if (change)
            currentDatabase()->execute(QStringLiteral("UPDATE STORAGES SET name = name"));
        QPointer<MainWindow> window(main);
        window->close();
        QApplication::processEvents();
        delete window.data();
        WorkingDatabase::close();
        appState().databasePrepared = false;
        appState().mainWindowLoaded = false;
    };
    runAndEnd(true);
    EXPECT_TRUE(keptInTheFile());
    // A run that changed nothing leaves the file byte for byte.
    const QByteArray ended = bytesOf(m_working);
    runAndEnd(false);
    EXPECT_EQ(bytesOf(m_working), ended);
    EXPECT_TRUE(keptInTheFile());
    struct stat closed {};
    ASSERT_EQ(::stat(QFile::encodeName(m_working).constData(), &closed), 0);
    damage(m_working);
    const timespec times[2] = {closed.st_atim, closed.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(m_working).constData(), times, 0), 0);
    bool openForWork = true;
    QString said;
    whenModal<DatabaseProblemDialog>([&](DatabaseProblemDialog* question) {
        openForWork = currentDatabase() != nullptr || appState().databasePrepared;
        said = question->Message->text();
        question->ExitButton->click();
    });
    EXPECT_EQ(StartUp::Main({}, options), nullptr);
    EXPECT_FALSE(openForWork);
    EXPECT_TRUE(said.contains(QStringLiteral("таблица products"))) << said.toStdString();
}

TEST_F(RecoveryTest, TheStartsCheckOnAThreadOfItsOwnFindsADamagedFileBeforeWorkStarts)
{
    const QString archive = archiveNow(DatabaseCopies::kDaily, QDateTime::currentDateTime().addSecs(-60));
    WireProgram();
    StartUp::Options options;
    options.showSplash = false;
    {
        SCOPED_TRACE("a sound file");
        MainWindow* main = StartUp::Main({}, options);
        ASSERT_NE(main, nullptr);
        ASSERT_NE(currentDatabase(), nullptr);
        EXPECT_NE(std::dynamic_pointer_cast<batchbalance::KeptRemainders>(currentDatabase()->rowWatch()), nullptr);
        closeProgram(main);
    }
    damage(m_working);
    const QByteArray damagedBytes = bytesOf(m_working);
    for (const bool restore : {false, true}) {
        SCOPED_TRACE(restore ? "restored from a copy" : "the start ended");
        bool openForWork = true;
        QString said;
        whenModal<DatabaseProblemDialog>([&](DatabaseProblemDialog* question) {
            openForWork = currentDatabase() != nullptr || appState().databasePrepared;
            said = question->Message->text();
            if (restore) {
                pickCopy(QFileInfo(archive).fileName());
                question->RestoreButton->click();
            } else {
                question->ExitButton->click();
            }
        });
        ScriptedMessages messages;
        if (restore)
            messages.expect(QStringLiteral("восстановлена из копии"));
        MainWindow* main = StartUp::Main({}, options);
        EXPECT_FALSE(openForWork);
        EXPECT_TRUE(said.contains(QStringLiteral("повреждена")) && said.contains(QStringLiteral("таблица products"))) << said.toStdString();
        if (!restore) {
            EXPECT_EQ(main, nullptr);
            EXPECT_EQ(currentDatabase(), nullptr);
            EXPECT_EQ(bytesOf(m_working), damagedBytes);
            EXPECT_FALSE(QFileInfo::exists(m_working + QStringLiteral("-wal")));
            continue;
        }
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(products(*currentDatabase(), kOld), 1);
        closeProgram(main);
    }
}

TEST_F(RecoveryTest, ADatabaseOpenedLaterInTheDayGetsItsDailyArchive)
{
    const QString other = m_files.file("другая.db");
    makeDatabase(other, kNew);
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(DatabaseCopies::archives(other).size(), 0);
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        acceptFileDialog(dialog, other);
    });
    trigger(main, "mnuFileOpen");
    ASSERT_EQ(appState().databasePath, other);
    DatabaseCopies::finishDailyArchive();
    const QStringList made = DatabaseCopies::archives(other);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().contains(QStringLiteral("_day_")));
    EXPECT_EQ(DatabaseCopies::organisationOfArchive(made.first()), kOrganisation);
}

namespace {

QString g_pulledDisk;

// The removable disk pulled out right after the copy took its name.
void pullTheDisk(const char* step)
{
    if (std::strcmp(step, "copy-committed") == 0)
        QDir(g_pulledDisk).removeRecursively();
}

}  // namespace

// A copy to a removable disk or "Сохранить как" whose disk goes away while the copy is written is
// reported as not made: the copy is looked for and checked before the program says it is there.
TEST_F(RecoveryTest, ACopyWhoseDiskIsPulledAwayIsReportedAsNotMade)
{
    StartedProgram program;
    ASSERT_NE(program.main, nullptr);
    for (const bool removable : {true, false}) {
        SCOPED_TRACE(removable ? "removable disk" : "save as");
        g_pulledDisk = removable ? m_disk.path() : m_files.file("flash");
        ASSERT_TRUE(QDir().mkpath(g_pulledDisk));
        const QString target = QDir(g_pulledDisk).filePath(QStringLiteral("копия.db"));
        ScriptedMessages messages;
        messages.expect(removable ? QStringLiteral("Копия базы данных на съемный диск не записана. Файла копии \"")
                                  : QStringLiteral("Копия базы данных не сохранена. Файла копии \""));
        SetStopPointHook(&pullTheDisk);
        if (removable) {
            chooseTheDrive();
            trigger(program.main, "mnuFileSaveTo");
        } else {
            whenModal<QFileDialog>([&](QFileDialog* dialog) {
                acceptFileDialog(dialog, target);
            });
            trigger(program.main, "mnuFileSaveAs");
        }
        SetStopPointHook(nullptr);
        EXPECT_TRUE(messages.allUsed()) << messages.shown().join('\n').toStdString();
        for (const QString& text : messages.shown())
            EXPECT_FALSE(text.contains(QStringLiteral("записана в файл")) || text.contains(QStringLiteral("сохранена в файл"))) << text.toStdString();
        ASSERT_TRUE(QDir().mkpath(g_pulledDisk));
    }
}

// A copy, an archive and a new period's file that the disk cannot hold fail with a message naming the
// file the user asked for (or the archive in "Архив"), never the hidden name it is written under.
TEST_F(RecoveryTest, ACopyTheDiskCannotHoldIsToldByTheUsersFileName)
{
    KeptSetting carriedRecord(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    ASSERT_GT(QFileInfo(m_working).size(), 256 * 1024);
    const QString saved = m_files.file("копия.db");
    const QString newPeriod = m_files.file("новый период.db");
    const QString archives = QDir::toNativeSeparators(QDir(DatabaseCopies::archiveFolder()).filePath(QFileInfo(m_working).completeBaseName() + QStringLiteral("_arh_")));
    struct Case {
        const char* item;
        QString named;   // what the message names
    };
    const Case cases[] = {
        {"mnuFileSaveAs", QDir::toNativeSeparators(saved)},
        {"mnuToolsArh", archives},
        {"mnuNevDB", QDir::toNativeSeparators(newPeriod)},
    };
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    const auto chooser = newPeriodFileChooser();
    newPeriodFileChooser() = [&](const QString&) { return newPeriod; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        whenModal<QFileDialog>([&](QFileDialog* dialog) { acceptFileDialog(dialog, saved); });
        whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
        ScriptedMessages messages;
        messages.refuseUnexpected().answerBeyondScript(QStringLiteral("Будет создана новая база данных"), MsgAnswer::Yes);
        messages.answerBeyondScript(QStringLiteral("Не удалось"), MsgAnswer::Ok).answerBeyondScript(QStringLiteral("не создана"), MsgAnswer::Ok);
        {
            const FullDisk full(64 * 1024);
            trigger(main, c.item);
        }
        dropPendingModalHandlers();
        const QString told = messages.shown().join(QLatin1Char('\n'));
        ASSERT_FALSE(messages.shown().isEmpty());
        EXPECT_TRUE(messages.shown().last().contains(QStringLiteral("Не удалось скопировать базу данных в файл \"") + c.named))
            << told.toStdString();
        EXPECT_FALSE(told.contains(QStringLiteral(".partial"))) << told.toStdString();
        EXPECT_FALSE(QFileInfo::exists(saved));
        EXPECT_FALSE(QFileInfo::exists(newPeriod));
    }
    newPeriodFileChooser() = chooser;
    EXPECT_TRUE(strayFiles({Folders::dataFolder(), m_files.path()}).isEmpty()) << strayFiles({Folders::dataFolder(), m_files.path()}).join(' ').toStdString();
}

// ---------------------------------------------------------------------------------------------
// The kill test: the program is run as a child for one command and kills itself at a named step.

namespace {

struct ChildRun {
    bool killed = false;
    QString output;
};

ChildRun runChild(const QString& task, const QString& stopAt, const QString& disk, const QString& argument, int killAfterMs = -1)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child runs its one test whichever shard of the suite started it.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_SHARD_STATUS_FILE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("KORVEL_CHILD_TASK"), task);
    env.insert(QStringLiteral("KORVEL_CHILD_HOME"), qEnvironmentVariable("KORVEL_HOME"));
    env.insert(QStringLiteral("KORVEL_CHILD_CONFIG"), qEnvironmentVariable("XDG_CONFIG_HOME"));
    env.insert(QStringLiteral("KORVEL_CHILD_DISK"), disk);
    env.insert(QStringLiteral("KORVEL_CHILD_ARG"), argument);
    if (!stopAt.isEmpty())
        env.insert(QStringLiteral("KORVEL_STOP_AT"), stopAt);
    // The child runs its one test whichever shard of a sharded run its parent is in.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=RecoveryChild.RunsTheCommandItIsGiven")});
    ChildRun run;
    if (!child.waitForStarted(10000))
        return run;
    if (killAfterMs >= 0) {
        QThread::msleep(static_cast<unsigned long>(killAfterMs));
        child.kill();
    }
    child.waitForFinished(60000);
    run.killed = child.exitStatus() == QProcess::CrashExit;
    run.output = QString::fromUtf8(child.readAll());
    return run;
}

}  // namespace

// Runs only as a child of the kill test.
TEST(RecoveryChild, RunsTheCommandItIsGiven)
{
    const QString task = qEnvironmentVariable("KORVEL_CHILD_TASK");
    if (task.isEmpty())
        GTEST_SKIP() << "a child task only";
    qputenv("KORVEL_HOME", qgetenv("KORVEL_CHILD_HOME"));
    qputenv("XDG_CONFIG_HOME", qgetenv("KORVEL_CHILD_CONFIG"));
    const QString argument = qEnvironmentVariable("KORVEL_CHILD_ARG");
    FolderDrive drive(qEnvironmentVariable("KORVEL_CHILD_DISK"));
    DatabaseFileCommands::setDriveList(&drive);
    ScriptedMessages messages;
    messages.refuseUnexpected().echoShown();
    messages.answerBeyondScript(QStringLiteral("Заменить рабочую базу данных копией"), MsgAnswer::Yes);
    RunningProgram program;
    MainWindow* main = program.main.data();
    ASSERT_NE(main, nullptr);
    if (task == QLatin1String("restore") || task == QLatin1String("restorezip")) {
        pickCopy(argument);
        trigger(main, "mnuFileOpenFrom");
    } else if (task == QLatin1String("archive")) {
        trigger(main, "mnuToolsArh");
    } else if (task == QLatin1String("disk")) {
        chooseTheDrive();
        trigger(main, "mnuFileSaveTo");
    } else if (task == QLatin1String("newperiod")) {
        messages.answerBeyondScript(QStringLiteral("Будет создана новая база данных"), MsgAnswer::Yes);
        newPeriodFileChooser() = [argument](const QString&) { return argument; };
        whenModal<ReportParameterDialog>([](ReportParameterDialog* dialog) { dialog->printButton->click(); });
        trigger(main, "mnuNevDB");
    } else if (task == QLatin1String("saveas")) {
        whenModal<QFileDialog>([argument](QFileDialog* dialog) {
            acceptFileDialog(dialog, argument);
        });
        trigger(main, "mnuFileSaveAs");
    }
    DatabaseFileCommands::setDriveList(nullptr);
}

TEST_F(RecoveryTest, KilledAtEachStepTheProgramStartsAgainOnOneWholeDatabaseWithNothingStray)
{
    // The copy a restore brings back, on the removable disk.
    const QString copyName = QStringLiteral("revoded-01.02.2026-10.00.db");
    makeDatabase(QDir(m_disk.path()).filePath(copyName), kNew);
    const QString template_ = m_files.file("template.db");
    ASSERT_TRUE(QFile::copy(m_working, template_));
    const QString saveFolder = m_files.file("сохранено");
    QDir().mkpath(saveFolder);
    // The archive a restore unpacks, in "Архив".
    const QString zipSource = m_files.file("novaya.db");
    makeDatabase(zipSource, kNew);
    QString zipName;
    {
        auto database = db::Database::open(zipSource, true);
        const auto made = DatabaseCopies::archive(*database, QStringLiteral("arh"), QDateTime(QDate(2026, 2, 1), QTime(10, 0)));
        database->close();
        ASSERT_TRUE(made.ok()) << made.error.toStdString();
        zipName = QFileInfo(made.path).fileName();
    }

    struct Kill {
        const char* task;
        const char* step;   // "" for a kill at a random instant
    };
    const Kill kills[] = {
        {"restore", "restore-staged"},    {"restore", "copy-midway"},       {"restore", "archive-copied"},
        {"restore", "zip-written"},       {"restore", "restore-safety-copied"}, {"restore", "restore-marked"},
        {"restore", "restore-old-moved"}, {"restore", "restore-swapped"},   {"restore", "restore-switched"},
        {"restore", "restore-finishing"},
        {"archive", "copy-midway"},       {"archive", "archive-copied"},    {"archive", "zip-written"},
        {"archive", "archive-rotation"},  {"disk", "copy-midway"},          {"disk", "copy-written"},
        {"saveas", "copy-midway"},        {"saveas", "copy-written"},       {"restore", ""},
        {"restore", ""},                  {"restore", ""},                  {"archive", ""},
        {"disk", ""},                     {"saveas", ""},
        // A restore from an archive, killed before and while its copy is unpacked.
        {"restorezip", "restore-begun"},  {"restorezip", "unzip-piece"},    {"restorezip", "restore-staged"},
        {"restorezip", "restore-swapped"}, {"restorezip", ""},
    };
    QRandomGenerator random(20261213);
    QMap<QString, qint64> whole;   // how long each command takes without a kill, for the random instants
    int chosen = 0, randomKills = 0, finishedOld = 0, finishedNew = 0;
    QElapsedTimer clock;
    clock.start();
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveKeep"), QStringLiteral("1"));
    int round = 0;
    for (const Kill& k : kills) {
        const QString task = QString::fromLatin1(k.task);
        const QString step = QString::fromLatin1(k.step);
        SCOPED_TRACE((task + QLatin1Char(' ') + step).toStdString());
        // A fresh working database with its daily archive made, so the child's start copies nothing.
        const QString working = Folders::dataFile(QStringLiteral("kill-%1.db").arg(++round));
        ASSERT_TRUE(QFile::copy(template_, working));
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), working);
        {
            auto database = db::Database::open(working, true);
            ASSERT_TRUE(DatabaseCopies::archiveOncePerDay(*database));
            database->close();
        }
        const bool restore = task.startsWith(QLatin1String("restore"));
        const QString argument = task == QLatin1String("restore")      ? copyName
                                 : task == QLatin1String("restorezip") ? zipName
                                 : task == QLatin1String("saveas") ? QDir(saveFolder).filePath(QStringLiteral("копия-%1.db").arg(round))
                                                                   : QString();
        ChildRun run;
        if (step.isEmpty()) {
            if (!whole.contains(task)) {
                // One whole run measures the command; its database is then made again.
                QElapsedTimer t;
                t.start();
                const ChildRun complete = runChild(task, QString(), m_disk.path(), argument);
                ASSERT_FALSE(complete.killed) << complete.output.toStdString();
                whole.insert(task, std::max<qint64>(t.elapsed(), 100));
                QFile::remove(working);
                ASSERT_TRUE(QFile::copy(template_, working));
            }
            run = runChild(task, QString(), m_disk.path(), argument, int(random.bounded(whole.value(task))));
            ++randomKills;
        } else {
            run = runChild(task, step, m_disk.path(), argument);
            EXPECT_TRUE(run.killed) << "the step was not reached: " << run.output.toStdString();
            ++chosen;
        }

        // The next start (a file it would have to ask about is a failure here, not a question left open).
        ASSERT_TRUE(QFileInfo::exists(working) || QFileInfo::exists(DatabaseSwap::markerPath(working))) << "no working database";
        if (QFileInfo::exists(working))
            ASSERT_EQ(CheckDatabaseFile(working, 0).state, DatabaseFileCheck::Sound);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        {
            // Started as main() starts it: nothing makes the missing file beforehand.
            StartedProgram program;
            MainWindow* main = program.main;
            ASSERT_NE(main, nullptr) << messages.shown().join('\n').toStdString();
            ASSERT_EQ(appState().databasePath, working);
            db::Database& database = *currentDatabase();
            const long long old = products(database, kOld), fresh = products(database, kNew);
            EXPECT_EQ(old + fresh, 1) << "one whole database";
            EXPECT_TRUE(database.integrityProblems().isEmpty());
            finishedOld += old == 1;
            finishedNew += fresh == 1;
            if (!restore)
                EXPECT_EQ(old, 1);
            // A restore cut short at any step, its copy being unpacked included, is told, whichever way it ended.
            const QString told = messages.shown().join('\n');
            if (restore && !step.isEmpty())
                EXPECT_TRUE(told.contains(QStringLiteral("Восстановление базы данных")) || told.contains(QStringLiteral("восстановлена из копии")))
                    << told.toStdString();
            // Told at the next start, or already by the killed run before it was cut short.
            const bool toldBefore = run.output.contains(QStringLiteral("[box] База данных восстановлена из копии"));
            if (fresh == 1 && restore)
                EXPECT_TRUE(toldBefore || told.contains(QStringLiteral("восстановлена из копии")) || told.contains(QStringLiteral("завершено")))
                    << "a database that changed under the user is told: " << told.toStdString();
            // What a killed copy left in its folder is gone at this start, before any copy goes there again.
            const QStringList left = strayFiles({m_disk.path(), saveFolder});
            EXPECT_TRUE(left.isEmpty()) << left.join(QLatin1Char(' ')).toStdString();
            // The next copies into the same folders leave nothing of the killed ones.
            chooseTheDrive();
            trigger(main, "mnuFileSaveTo");
            whenModal<QFileDialog>([&](QFileDialog* dialog) {
                typeFileName(dialog, QDir(saveFolder).filePath(QStringLiteral("копия.db")));
                whenModal<QMessageBox>([](QMessageBox* box) {
                    if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                        yes->click();
                });
                QMetaObject::invokeMethod(dialog, "accept");
            });
            trigger(main, "mnuFileSaveAs");
        }
        const QStringList stray = strayFiles({Folders::dataFolder(), m_disk.path(), saveFolder});
        EXPECT_TRUE(stray.isEmpty()) << stray.join(QLatin1Char(' ')).toStdString();
        // Every archive is whole.
        for (const QString& made : DatabaseCopies::archives(working))
            EXPECT_TRUE(ZipArchive::readAll(made).has_value()) << made.toStdString();
        // The removable disk's copies are whole databases.
        for (const QString& name : QDir(m_disk.path()).entryList({QStringLiteral("*.db")}, QDir::Files))
            EXPECT_EQ(CheckDatabaseFile(QDir(m_disk.path()).filePath(name), 0).state, DatabaseFileCheck::Sound) << name.toStdString();
        QFile::remove(working);
    }
    SaveSetting(QStringLiteral("User"), QStringLiteral("ArchiveKeep"), QString());
    std::cout << "[ kill run ] " << chosen << " kills at chosen steps, " << randomKills << " at random instants; "
              << finishedOld << " next starts on the old database, " << finishedNew << " on the restored one; "
              << clock.elapsed() << " ms" << std::endl;
}

// "Переход на новую базу данных" killed at each step: under the new file's name there is nothing, or the
// whole new file with the record of the carried period; the next start of the old database says the
// transition was not made, or, killed once the file has its name, that it was, and nothing of it is
// left aside. A record of the carried period a kill left without its file is mended at that start.
TEST_F(RecoveryTest, ATransitionKilledAtEachStepLeavesNothingUnderTheNameAndIsToldAtTheNextStart)
{
    KeptSetting carriedRecord(QStringLiteral("User"), QStringLiteral("CarriedPeriods"));
    {
        // The child's start copies nothing: its daily archive is made.
        auto database = db::Database::open(m_working, true);
        ASSERT_TRUE(DatabaseCopies::archiveOncePerDay(*database));
        database->close();
    }
    const char* const steps[] = {"copy-midway", "new-period-copied", "new-period-filled", "new-period-recorded", "new-period-made", ""};
    int round = 0;
    for (const char* stepName : steps) {
        const QString step = QString::fromLatin1(stepName);
        SCOPED_TRACE(stepName);
        // The record of an earlier transition, which a transition that never made its file leaves as it was.
        const QString earlier = Folders::dataFile(QStringLiteral("прошлый период.db"));
        RememberCarriedPeriod(m_working, QDate(2026, 8, 31), earlier);
        ConfirmCarriedPeriod(m_working);
        const QString newFile = Folders::dataFile(QStringLiteral("период-%1.db").arg(++round));
        const ChildRun run = runChild(QStringLiteral("newperiod"), step, m_disk.path(), newFile);
        EXPECT_EQ(run.killed, !step.isEmpty()) << run.output.toStdString();
        const bool made = step.isEmpty() || step == QLatin1String("new-period-made");
        if (made) {
            // Whole, and the old file knows its balances went there.
            ASSERT_TRUE(QFileInfo::exists(newFile)) << run.output.toStdString();
            EXPECT_EQ(CheckDatabaseFile(newFile, 0).state, DatabaseFileCheck::Sound);
            EXPECT_EQ(CarriedPeriodOf(m_working).newFile, QDir::toNativeSeparators(newFile));
        } else {
            EXPECT_FALSE(QFileInfo::exists(newFile));
        }
        ScriptedMessages messages;
        messages.refuseUnexpected();
        {
            StartedProgram program;
            ASSERT_NE(program.main, nullptr) << messages.shown().join('\n').toStdString();
        }
        const QString told = messages.shown().join('\n');
        const QString interrupted = QStringLiteral("прервалась во время действия «переход на новую базу данных %1»: оно не выполнено, "
                                                   "новая база данных не создана")
                                        .arg(QDir::toNativeSeparators(newFile));
        EXPECT_EQ(told.contains(interrupted), !made) << told.toStdString();
        // Killed once the file had its name, the transition is told as made.
        const QString done = QStringLiteral("прервалась сразу после действия «переход на новую базу данных %1»: оно выполнено и записано, "
                                            "новая база данных %1 создана")
                                 .arg(QDir::toNativeSeparators(newFile));
        EXPECT_EQ(told.contains(done), made && !step.isEmpty()) << told.toStdString();
        // The record names the file that is there: the new one, or the earlier one when the new never came.
        EXPECT_EQ(CarriedPeriodOf(m_working).newFile, QDir::toNativeSeparators(made ? newFile : earlier));
        EXPECT_EQ(told.contains(QStringLiteral("Запись о переносе остатков склада")), step == QLatin1String("new-period-recorded"))
            << told.toStdString();
        // What was aside is gone with the start.
        const QStringList aside = QDir(Folders::dataFolder()).entryList({QLatin1Char('.') + QFileInfo(newFile).fileName() + QLatin1Char('*')},
                                                                        QDir::Files | QDir::Hidden);
        EXPECT_TRUE(aside.isEmpty()) << aside.join(' ').toStdString();
        QFile::remove(newFile);
    }
}
