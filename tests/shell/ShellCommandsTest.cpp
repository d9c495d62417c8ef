#include "ShellTestDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/CommandHooks.h"
#include "shell/IdealMenuImport.h"
#include "shell/LegalActTransition.h"
#include "shell/PlanDayCreation.h"
#include "shell/WorkTables.h"
#include "shell/DriveChooserDialog.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class ShellCommands : public ::testing::Test {
protected:
    void TearDown() override { commandHooks() = CommandHooks(); }
    long long count(const QString& sql) { return DbRecordCount(sql); }
    TempDir m_dir;
    ShellTestDatabase m_db{m_dir.path()};
};

const QString kDaysPrompt = QStringLiteral("Введите количество дней");
const QString kNoDays = QStringLiteral("Не введено количество дней!");

}  // namespace

TEST_F(ShellCommands, PlanDaysAreCreatedForTheFirstMenuTypeWhenThereAreNone)
{
    currentDatabase()->execute(QStringLiteral("insert into type_menu (tname) values ('Основное')"));
    const long long menuType = DbLookupValue(QStringLiteral("select * from type_menu"), QStringLiteral("id")).toLongLong();
    ScriptedMessages msgs;
    msgs.expectInput(kDaysPrompt, QStringLiteral("10"));
    EXPECT_TRUE(PlanDayCreation::run());
    EXPECT_EQ(count(QStringLiteral("select * from days")), 10);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from days order by id desc"), QStringLiteral("dname")).toString(),
              QStringLiteral("День 10"));
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from days"), QStringLiteral("id_type_menu")).toLongLong(), menuType);
    EXPECT_EQ(msgs.requests().front().defaultText, QStringLiteral("10"));

    // Once a day exists the command only opens the list.
    EXPECT_TRUE(PlanDayCreation::run());
    EXPECT_EQ(count(QStringLiteral("select * from days")), 10);
}

TEST_F(ShellCommands, PlanDayAnswersThatCreateNothing)
{
    struct Case {
        const char* typed;
        MsgAnswer typedAnswer;
        bool asksAgain;
        MsgAnswer question;
        bool opensList;
    };
    const Case cases[] = {
        {"", MsgAnswer::Cancel, false, MsgAnswer::No, false},
        {"0", MsgAnswer::Ok, true, MsgAnswer::Yes, true},
        {"abc", MsgAnswer::Ok, true, MsgAnswer::No, false},
        {"40000", MsgAnswer::Ok, true, MsgAnswer::Yes, true},
        {"-5", MsgAnswer::Ok, false, MsgAnswer::No, true},
    };
    for (const Case& c : cases) {
        ScriptedMessages msgs;
        msgs.expectInput(kDaysPrompt, QString::fromLatin1(c.typed), c.typedAnswer);
        if (c.asksAgain)
            msgs.expect(kNoDays, c.question);
        EXPECT_EQ(PlanDayCreation::run(), c.opensList) << c.typed;
        EXPECT_EQ(count(QStringLiteral("select * from days")), 0) << c.typed;
    }
    int n = 0;
    EXPECT_TRUE(PlanDayCreation::parseDayCount(QStringLiteral("2,5"), n));
    EXPECT_EQ(n, 2);
    EXPECT_TRUE(PlanDayCreation::parseDayCount(QStringLiteral("3.5"), n));
    EXPECT_EQ(n, 4);
}

TEST_F(ShellCommands, PlanDaysWithoutAMenuTypeGetMenuTypeZero)
{
    ScriptedMessages msgs;
    msgs.expectInput(kDaysPrompt, QStringLiteral("2"));
    EXPECT_TRUE(PlanDayCreation::run());
    EXPECT_EQ(count(QStringLiteral("select * from days where id_type_menu = 0")), 2);
}

TEST_F(ShellCommands, LegalActTransitionBeforeTheSwitchDateAsksAndWritesNothing)
{
    QList<QPair<int, bool>> calls;
    commandHooks().legalActTransition = [&](int code, bool flag) { calls.append({code, flag}); };
    currentDatabase()->execute(QStringLiteral("update INF set NewSanpin = 1, NewSanpinSCH = 0"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("ДС: СанПиН 2.4.1.3049-13 ШК: СанПиН 2.4.5.2409-08."), MsgAnswer::No);
        LegalActTransition::run(QDate(2023, 9, 1));
    }
    EXPECT_TRUE(calls.isEmpty());
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить переход на новый СанПиН сейчас?"), MsgAnswer::Yes);
        LegalActTransition::run(QDate(2023, 8, 1));
    }
    EXPECT_EQ(calls, (QList<QPair<int, bool>>{{0, true}}));
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(), 1);
}

TEST_F(ShellCommands, LegalActTransitionAfterTheSwitchDateAsksBeforeAnythingIsRecorded)
{
    QList<QPair<int, bool>> calls;
    commandHooks().legalActTransition = [&](int code, bool flag) { calls.append({code, flag}); };
    currentDatabase()->execute(QStringLiteral("update INF set NewSanpin = 3, NewSanpinSCH = 3"));
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("Выполнить обновление автоматически?"), MsgAnswer::No);
        LegalActTransition::run(QDate(2023, 9, 2));
    }
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(), 3);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NewSanpinSCH")).toInt(), 3);
    {
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("\"Да\" - создать резервную копию"), MsgAnswer::Yes);
        LegalActTransition::run(QDate(2024, 1, 1));
    }
    EXPECT_EQ(calls, (QList<QPair<int, bool>>{{4, false}}));
    // The codes are the transition's to record, with the norms it brings.
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(), 3);
}

TEST_F(ShellCommands, IdealMenuImportIsRefusedASecondTimeAndRemembersTheFolder)
{
    QStringList imported;
    commandHooks().importIdealMenu = [&](bool flag, const QString& path) {
        EXPECT_TRUE(flag);
        imported << path;
    };
    int dialogs = 0;
    const QString package = QDir(m_dir.path()).filePath(QStringLiteral("Пакеты/меню.zip"));
    auto chooser = [&](const QString&, const QString& title, const QString&) {
        ++dialogs;
        EXPECT_EQ(title, QStringLiteral("Импорт идеального меню"));
        return package;
    };
    IdealMenuImport::run(chooser);
    EXPECT_EQ(imported, QStringList{package});
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("frmEXPFile")),
              QDir(m_dir.path()).filePath(QStringLiteral("Пакеты")));

    // A cancelled dialog does nothing.
    IdealMenuImport::run([](const QString&, const QString&, const QString&) { return QString(); });
    EXPECT_EQ(imported.size(), 1);

    currentDatabase()->execute(QStringLiteral("update INF set arhividmenu = '/архив/копия.db'"));
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("которая расположена /архив/копия.db, и выполнить импорт меню."));
    IdealMenuImport::run(chooser);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ShellCommands, MenuRequirementWorkCopyIsEmptied)
{
    db::Database* database = currentDatabase();
    for (const char* table : {"menutr1", "menutm1", "menutr_point1"})
        ASSERT_TRUE(database->hasTable(QString::fromLatin1(table))) << table;
    auto addRows = [database] {
        for (const char* table : {"menutr1", "menutm1", "menutr_point1"}) {
            auto rs = database->openRecordset(QString::fromLatin1(table));
            rs->addNew();
            rs->update();
        }
    };
    auto rows = [this] {
        return count(QStringLiteral("select * from menutr1")) + count(QStringLiteral("select * from menutm1"))
               + count(QStringLiteral("select * from menutr_point1"));
    };
    addRows();
    ASSERT_EQ(rows(), 3);
    WorkTables::emptyOnUnload();
    EXPECT_EQ(rows(), 0);
    addRows();
    WorkTables::ClearMenuRequirementWork();
    EXPECT_EQ(rows(), 0);
    // Work tables that hold nothing are left alone at the end: nothing is written for them, so a file
    // that takes no write then (gone from its place, a full disk, cut short) is told of nothing more.
    const QString path = database->path();
    const QString away = path + QStringLiteral(".away");
    ASSERT_TRUE(QFile::rename(path, away));
    {
        ScriptedMessages messages;
        messages.refuseUnexpected();
        WorkTables::emptyOnUnload();
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().join('\n').toStdString();
    }
    ASSERT_TRUE(QFile::rename(away, path));
    EXPECT_EQ(database->transactionLevel(), 0);
}

namespace {

// Drives of the test's own: the chooser never depends on what the machine has mounted.
class TestDrives : public DriveList {
public:
    QStringList drives() const override { return {QStringLiteral("/"), QStringLiteral("/media/флешка"), QStringLiteral("/mnt/cd")}; }
    bool isReady(const QString& drive) const override { return drive == QStringLiteral("/") || drive == QStringLiteral("/media/флешка"); }
    QString currentDrive() const override { return QStringLiteral("/"); }
};

}  // namespace

TEST(DriveChooser, CancelReturnsNothingAndOkTakesAReadyDrive)
{
    const TestDrives drives;
    DriveChooserDialog::chosenDrive = QStringLiteral("/не/существует");
    {
        DriveChooserDialog dialog(nullptr, drives);
        ASSERT_EQ(dialog.driveChoices->count(), 3);
        // An unknown preselection falls back to the drive of the current folder.
        ASSERT_NE(dialog.driveChoices->currentItem(), nullptr);
        EXPECT_EQ(dialog.driveChoices->currentItem()->text(), QStringLiteral("/"));
        EXPECT_FALSE(DriveChooserDialog::dialogResult);
        dialog.CancelButton->click();
        EXPECT_FALSE(DriveChooserDialog::dialogResult);
        EXPECT_TRUE(DriveChooserDialog::chosenDrive.isEmpty());
    }
    DriveChooserDialog::chosenDrive = QStringLiteral("/media/флешка");
    {
        DriveChooserDialog dialog(nullptr, drives);
        ASSERT_NE(dialog.driveChoices->currentItem(), nullptr);
        EXPECT_EQ(dialog.driveChoices->currentItem()->text(), QStringLiteral("/media/флешка"));
        dialog.OKButton->click();
        EXPECT_TRUE(DriveChooserDialog::dialogResult);
        EXPECT_EQ(DriveChooserDialog::chosenDrive, QStringLiteral("/media/флешка"));
    }
    // A drive without a ready medium is refused with a warning and the dialog stays open.
    DriveChooserDialog::chosenDrive = QStringLiteral("/mnt/cd");
    DriveChooserDialog dialog(nullptr, drives);
    ScriptedMessages msgs;
    msgs.expect(QStringLiteral("Выбранный диск не существует, либо не готов носитель"));
    dialog.OKButton->click();
    EXPECT_FALSE(DriveChooserDialog::dialogResult);
    EXPECT_EQ(DriveChooserDialog::chosenDrive, QStringLiteral("/mnt/cd"));
}

TEST(DriveChooser, TheMachinesVolumesAreReadWithoutFailing)
{
    // A container may list no volume at all; whatever it lists is read and judged without failing.
    const QStringList drives = DriveList::mounted().drives();
    EXPECT_EQ(drives.size(), QSet<QString>(drives.begin(), drives.end()).size());
    for (const QString& drive : drives)
        DriveList::mounted().isReady(drive);
    EXPECT_FALSE(DriveList::mounted().isReady(QString()));
    DriveChooserDialog dialog;
    EXPECT_EQ(dialog.driveChoices->count(), drives.size());
}

TEST_F(ShellCommands, StockRowsAreCopiedAsBalances)
{
    db::Database* database = currentDatabase();
    database->execute(QStringLiteral(
        "CREATE TABLE storage1 (id_product LONG, quantity SINGLE, date_realization DATETIME, id_receipt LONG, "
        "cost SINGLE, id_ed_izmer LONG, NDS LONG, status BIT, idss LONG, rddate DATETIME)"));
    database->execute(QStringLiteral("insert into ed_izmer (ename, koef) values ('кг', 1000)"));
    const long long unit = DbLookupValue(QStringLiteral("select * from ed_izmer"), QStringLiteral("id")).toLongLong();
    database->execute(QStringLiteral("insert into storage (id_product, quantity, id_receipt, cost, id_ed_izmer, nds, "
                                     "status, idss) values (7, 2.5, 11, 30, %1, 10, 0, 1)")
                          .arg(unit));
    const QString source = QStringLiteral(
        "select storage.id_product, storage.quantity as ost, storage.date_realization, storage.id_receipt, "
        "storage.cost, ed_izmer.id, storage.nds, storage.idss, storage.rddate as rdate22 from storage, ed_izmer "
        "where ed_izmer.id = storage.id_ed_izmer");
    WorkTables::CopyStockToStorage1(source, false);
    WorkTables::CopyStockToStorage1(source, true);
    ASSERT_EQ(count(QStringLiteral("select * from storage1")), 2);
    EXPECT_EQ(count(QStringLiteral("select * from storage1 where id_receipt is null")), 1);
    EXPECT_EQ(count(QStringLiteral("select * from storage1 where id_receipt = 11")), 1);
    EXPECT_EQ(count(QStringLiteral("select * from storage1 where status = -1 and quantity = 2.5 and id_product = 7")), 2);
    EXPECT_EQ(DbLookupValue(QStringLiteral("select * from storage1"), QStringLiteral("id_ed_izmer")).toLongLong(), unit);

    // A source that cannot be opened copies nothing; an empty one adds no row.
    WorkTables::CopyStockToStorage1(QStringLiteral("select * from no_such_table"), true);
    WorkTables::CopyStockToStorage1(source + QStringLiteral(" and storage.id < 0"), true);
    EXPECT_EQ(count(QStringLiteral("select * from storage1")), 2);
}
