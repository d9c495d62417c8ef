// A new database made as the program makes it (the wiring's creation hook), with the collection chooser
// and the parameters dialog answered on screen and the shipped packages of the examples folder.
#include "RunningProgram.h"
#include "PrintOptionsAnswer.h"
#include "support/KeptSetting.h"
#include "support/MenuWindows.h"
#include "support/PaperCheck.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"
#include "support/WhenModal.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/InstitutionParts.h"
#include "data/common/OfficeHelpers.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/StayPackages.h"
#include "logic/planning/PlanMenuGrid.h"
#include "lists/ListWindowWidget.h"
#include "menus/PlanMenuWindow.h"
#include "menus/AnalysisWindow.h"
#include "platform/controls/ComboBoxControl.h"
#include "platform/controls/ListViewControl.h"
#include "platform/core/Settings.h"
#include "platform/core/Folders.h"
#include "platform/db/Database.h"
#include "platform/zip/ZipArchive.h"
#include "dialogs/ReportParameterDialog.h"
#include "dialogs/OptionListDialog.h"
#include "shell/CommandHooks.h"
#include "shell/NewDatabaseCommand.h"
#include "shell/StartUp.h"
#include "shell/MainWindow.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/TransitionParametersDialog.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "logic/stock/StoreReports.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QUrl>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A first start of the program: no working database in the settings, the data folder `home` for the
// test; the settings and the data folder are put back when the test ends.
struct FirstStart {
    explicit FirstStart(const QString& home)
        : m_home(qgetenv("KORVEL_HOME"))
    {
        DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
        qputenv("KORVEL_HOME", home.toUtf8());
    }
    ~FirstStart()
    {
        qputenv("KORVEL_HOME", m_home);
        DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    }
    QByteArray m_home;
};

QString shippedPackages(const char* part)
{
    return Folders::programFile(QStringLiteral("Примеры/") + QString::fromUtf8(part));
}

// Answers the dialogs of one creation as they come: the collection chooser with OK, then the parameters
// dialog through `parameters`.
class Answers {
public:
    explicit Answers(std::function<void(NewDatabaseParametersDialog&)> parameters,
                     std::function<void(OptionListDialog&)> chooser = [](OptionListDialog& dialog) { dialog.OKButton->click(); })
        : m_parameters(std::move(parameters)), m_chooser(std::move(chooser))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    QStringList seen;

private:
    void answer()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == m_last)
            return;
        m_last = modal;
        if (auto* chooser = qobject_cast<OptionListDialog*>(modal)) {
            seen << QStringLiteral("OptionListDialog");
            m_chooser(*chooser);
        } else if (auto* parameters = qobject_cast<NewDatabaseParametersDialog*>(modal)) {
            seen << QStringLiteral("NewDatabaseParametersDialog");
            m_parameters(*parameters);
        }
    }
    std::function<void(NewDatabaseParametersDialog&)> m_parameters;
    std::function<void(OptionListDialog&)> m_chooser;
    QTimer m_timer;
    QPointer<QWidget> m_last;
};

class NewDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        WireProgram();
        Folders::setProgramFolderOverride(m_program.path());
        QDir(m_program.path()).mkpath(QStringLiteral("Примеры/Детский сад"));
    }
    void TearDown() override { Folders::setProgramFolderOverride(QString()); }

    void ship(const char* part)
    {
        const QString shipped = m_shipped.value(QString::fromUtf8(part));
        QDir(m_program.path()).mkpath(QStringLiteral("Примеры/") + QString::fromUtf8(part));
        for (const QString& name : QDir(shipped).entryList({QStringLiteral("*.zip")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(shipped).filePath(name),
                                    QDir(m_program.path()).filePath(QStringLiteral("Примеры/%1/%2").arg(QString::fromUtf8(part), name))));
        // The packages of the stays with a ready menu of their own.
        const QDir stays(QDir(shipped).filePath(kStayFolder));
        for (const QString& name : stays.entryList({QStringLiteral("*.zip")}, QDir::Files)) {
            const QString folder = QStringLiteral("Примеры/%1/%2").arg(QString::fromUtf8(part), kStayFolder);
            QDir(m_program.path()).mkpath(folder);
            ASSERT_TRUE(QFile::copy(stays.filePath(name), QDir(m_program.path()).filePath(folder + QLatin1Char('/') + name)));
        }
    }
    bool create(const std::function<void(NewDatabaseParametersDialog&)>& parameters)
    {
        Answers answers(parameters);
        const bool created = commandHooks().createNewDatabase(m_path);
        m_seen = answers.seen;
        return created;
    }
    void open() { m_db = db::Database::open(m_path, true); }
    // A package folder of the test's program folder, as messages name it.
    QString shippedHere(const char* part) const
    {
        return QDir::toNativeSeparators(m_program.file(QStringLiteral("Примеры/") + QString::fromUtf8(part)));
    }
    QVariant value(const QString& sql, const char* field) { return DbLookupValue(m_db.get(), sql, QString::fromLatin1(field)); }
    long long count(const QString& sql) { return DbRecordCount(m_db.get(), sql); }

    QHash<QString, QString> m_shipped{{QStringLiteral("Детский сад"), shippedPackages("Детский сад")},
                                      {QStringLiteral("Школа"), shippedPackages("Школа")}};
    TempDir m_program;
    TempDir m_data;
    // The name a first start gives the database in the data folder.
    QString m_path = m_data.file(QStringLiteral("revoded.db"));
    QStringList m_seen;
    std::unique_ptr<db::Database> m_db;
};

TEST_F(NewDatabase, KindergartenOnlyWithItsPlanMenu)
{
    ship("Детский сад");
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не найдена папка со сборниками: ") + shippedHere("Школа"));   // no school folder, named once
    messages.expect(QStringLiteral("База данных будет создана с параметрами"));
    ASSERT_TRUE(create([](NewDatabaseParametersDialog& dialog) {
        EXPECT_TRUE(dialog.kindergartenPlanMenuCheck->isEnabled()) << "the shipped kindergarten package holds plan-menus";
        EXPECT_FALSE(dialog.schoolPlanMenuCheck->isEnabled());
        EXPECT_FALSE(dialog.sampleDocumentsCheck->isChecked()) << "examples only when asked for";
        EXPECT_EQ(dialog.stayCombo->selectedKey(-1), 2) << "the stay the ready menu is made for is offered first";
        dialog.okButton->click();
    }));
    EXPECT_EQ(m_seen, (QStringList{QStringLiteral("OptionListDialog"), QStringLiteral("NewDatabaseParametersDialog")}));
    open();
    const QString inf = QStringLiteral("select * from inf");
    EXPECT_EQ(value(inf, "NewSanpin").toInt(), 3);
    EXPECT_EQ(value(inf, "tupe_dou").toString(), QStringLiteral("11-12 часов"));
    EXPECT_EQ(value(inf, "type_dou_proc").toInt(), 100);
    EXPECT_EQ(value(inf, "appMajor").toInt(), 4);
    EXPECT_EQ(value(inf, "Naim").toString(), QStringLiteral("Детский сад"));
    // The organisation card names no invented person: every name of it waits for the user.
    for (const char* field : {"FamDir", "ImDir", "OtchDir", "famMat", "ImMat", "OtchMat", "famB", "ImB", "OtchB", "famMS", "ImMS",
                              "OtchMS", "famK", "ImK", "OtchK", "famP", "ImP", "OtchP"})
        EXPECT_TRUE(value(inf, field).toString().trimmed().isEmpty()) << field << " " << value(inf, field).toString().toStdString();
    EXPECT_EQ(count(QStringLiteral("USERS")), 2);
    EXPECT_GT(count(QStringLiteral("SELECT * FROM type_eating WHERE tip = 0")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM type_eating WHERE tip = 1")), 0);
    EXPECT_GT(count(QStringLiteral("norms")), 0);
    EXPECT_GT(count(QStringLiteral("FNORMS")), 0);
    EXPECT_GT(count(QStringLiteral("card_recipes")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT * FROM RASPS_CALL WHERE vidTipDovl = False")), 0);
    EXPECT_GT(count(QStringLiteral("days")), 0);
    EXPECT_GT(count(QStringLiteral("plan_menu")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM type_menu WHERE allDays <> True")), 0);
    // Not asked for, no example stands in the books.
    for (const char* table : {"day_menu", "MENUTR", "orders", "receipt", "storage", "expence_docum", "spisanie", "vitamin_report", "supplier"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
}

// Asked for in a school's new file, the examples are the school's: its menu type and eater types, on a
// working day before today, numbered "Пример", and "Удалить примеры документов" takes them out again.
TEST_F(NewDatabase, ExamplesAskedForAreTheInstitutionsOwnDatedInThePastAndRemovable)
{
    ship("Школа");
    ScriptedMessages messages;
    messages.expect(QStringLiteral("нет ни одного подходящего файла"));   // no kindergarten collection
    messages.expect(QStringLiteral("Будут добавлены примеры документов"));
    ASSERT_TRUE(create([](NewDatabaseParametersDialog& dialog) {
        EXPECT_TRUE(dialog.schoolPlanMenuCheck->isEnabled());
        dialog.sampleDocumentsCheck->setChecked(true);
        dialog.okButton->click();
    }));
    open();
    // A school's file names a school until the user names the organisation: its papers never say «Детский сад».
    EXPECT_EQ(value(QStringLiteral("select * from inf"), "Naim").toString(), QStringLiteral("Школа"));
    // Nor does its card name a kindergarten's stay: a school alone has only its own regime.
    EXPECT_EQ(value(QStringLiteral("select * from inf"), "tupe_dou").toString(), QStringLiteral("ШК: односменный"));
    ASSERT_EQ(count(QStringLiteral("day_menu")), 1);
    const QDate day = value(QStringLiteral("select * from day_menu"), "ddate").toDateTime().date();
    EXPECT_EQ(day, SampleDocumentsDate(QDate::currentDate()));
    EXPECT_LT(day, QDate::currentDate());
    EXPECT_LE(day.dayOfWeek(), 5);
    const QString menuType = value(QStringLiteral("select * from day_menu"), "id_type_menu").toString();
    // Every eater counted is a school eater type of the day menu's own menu type.
    EXPECT_GT(count(QStringLiteral("select * from quantity_eating")), 0);
    EXPECT_EQ(count(QStringLiteral("select * from quantity_eating as q, type_eating as t where q.id_type_eating=t.id and "
                                   "(t.tip<>1 or t.id_type_menu<>%1)")
                        .arg(menuType)),
              0);
    for (const char* table : {"receipt", "expence_docum", "spisanie", "orders"})
        EXPECT_EQ(value(QStringLiteral("select [№docum] as n from %1").arg(QLatin1String(table)), "n").toString(), QStringLiteral("Пример"))
            << table;
    EXPECT_GT(count(QStringLiteral("spisanie_point")), 0) << "the example write-off has its line";
    // The example receipt brings more than the example day needs: the stock reports have something to show.
    const std::vector<StoreStockLine> stock = StoreStockStatement(*m_db, 0, QDate::currentDate());
    EXPECT_FALSE(stock.empty());
    for (const StoreStockLine& line : stock)
        EXPECT_GT(line.quantity, 0) << line.product.toStdString();

    ScriptedMessages removal;
    removal.expect(QStringLiteral("Удалить примеры документов"), MsgAnswer::Yes);
    removal.expect(QStringLiteral("Примеры документов удалены"));
    ASSERT_TRUE(commandHooks().removeSampleDocuments);
    appState().currentDatabase = std::move(m_db);
    commandHooks().removeSampleDocuments();
    m_db = std::move(appState().currentDatabase);
    EXPECT_TRUE(removal.allUsed());
    for (const char* table : {"day_menu", "MENUTR", "orders", "receipt", "storage", "expence_docum", "spisanie", "vitamin_report", "supplier"})
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
}

// The ready kindergarten menu is made for the whole day (10,5-12 hours, five meals); every other stay the dialog
// offers has a ready menu of its own (8-10 hours: breakfast, second breakfast, lunch and afternoon snack at 75 % of
// the day; a short stay its pair of meals; the compact afternoon snack the supper's dishes at the snack; the 24-hour
// stay a second supper), which the first start fills with no note. A stay whose own package is missing is not
// filled (the full-day menu at 100 % against norms of 75 % would give 133 % of them); the dialog and the summary
// say why, and the file holds no plan-menu line.
TEST_F(NewDatabase, EveryStayGetsItsOwnReadyMenuAndAStayWithoutOneIsToldWhy)
{
    ship("Детский сад");
    struct Case {
        int act;
        int stay;
        bool compactSnack;
        const char* note;   // nullptr: the menu is filled, no note
        int share = 100;    // the share of the day the filled menu is made for
        const char* meals = "Завтрак, Второй завтрак, Обед, Полдник, Ужин";   // the meals it serves
    };
    const Case cases[] = {
        {3, 0, false, nullptr, 60, "Завтрак, Обед"},
        {3, 1, false, nullptr, 75, "Завтрак, Второй завтрак, Обед, Полдник"},
        {4, 1, false, nullptr, 75, "Завтрак, Второй завтрак, Обед, Полдник"},
        {3, 2, true, nullptr, 90, "Завтрак, Второй завтрак, Обед, Полдник"},
        {3, 4, false, nullptr, 100, "Завтрак, Второй завтрак, Обед, Полдник, Ужин, Второй ужин"},
        {4, 3, false, nullptr, 95, "Завтрак, Второй завтрак, Обед, Полдник, Ужин"},
        {3, 2, false, nullptr},
        {4, 2, false, nullptr},
        // The last: the stay's own package taken away.
        {3, 1, false, "а при времени пребывания \"8-10 часов\" нормы составляют 75 % суточной потребности: оно дало бы 133 % этих норм"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.act) + "/" + std::to_string(c.stay));
        QFile::remove(m_path);
        if (c.note)
            ASSERT_TRUE(QFile::remove(QDir(m_program.path()).filePath(QStringLiteral("Примеры/Детский сад/%1/Корвел 2026 (8-10 часов).zip").arg(kStayFolder))));
        ScriptedMessages messages;
        messages.refuseUnexpected();
        ASSERT_TRUE(create([&c](NewDatabaseParametersDialog& dialog) {
            dialog.kindergartenActCombo->selectKey(c.act);
            dialog.stayCombo->selectKey(c.stay);
            dialog.compactSnackCheck->setChecked(c.compactSnack);
            EXPECT_EQ(dialog.kindergartenPlanMenuCheck->isEnabled(), c.note == nullptr);
            EXPECT_EQ(dialog.kindergartenPlanMenuCheck->isChecked(), c.note == nullptr);
            if (c.note)
                EXPECT_TRUE(dialog.kindergartenMenuNote->text().contains(QString::fromUtf8(c.note))) << dialog.kindergartenMenuNote->text().toStdString();
            dialog.okButton->click();
        }));
        QString summary;
        for (const QString& text : messages.shown())
            if (text.contains(QStringLiteral("База данных будет создана с параметрами")))
                summary = text;
        ASSERT_FALSE(summary.isEmpty());
        if (c.note) {
            EXPECT_TRUE(summary.contains(QString::fromUtf8(c.note))) << summary.toStdString();
            EXPECT_TRUE(summary.contains(QStringLiteral("План-меню детского сада не заполняется"))) << summary.toStdString();
        } else
            EXPECT_FALSE(summary.contains(QStringLiteral("Внимание"))) << summary.toStdString();
        open();
        EXPECT_EQ(count(QStringLiteral("plan_menu")) > 0, c.note == nullptr) << "the ready menu's lines";
        if (!c.note) {
            // Both seasons' menus are made for the stay's share of the day and serve its meals.
            EXPECT_EQ(count(QStringLiteral("SELECT * FROM type_menu WHERE sumdolpotr = %1").arg(c.share)), 2);
            EXPECT_EQ(count(QStringLiteral("SELECT * FROM type_menu WHERE sumdolpotr <> %1").arg(c.share)), 0);
            QStringList meals;
            for (auto rs = m_db->openRecordset(QStringLiteral("SELECT e.ename FROM eating AS e WHERE e.id IN (SELECT id_eating FROM plan_menu) "
                                                              "ORDER BY e.id"));
                 !rs->eof(); rs->moveNext())
                meals << rs->value(0).toString();
            EXPECT_EQ(meals.join(QStringLiteral(", ")), QString::fromUtf8(c.meals));
        }
        EXPECT_GT(count(QStringLiteral("SELECT * FROM type_eating WHERE tip = 0 AND status = True")), 0) << "the eater types are loaded";
        m_db.reset();
    }
}

TEST_F(NewDatabase, KindergartenAndSchoolUnderTheAmendedActWithoutPlanMenus)
{
    ship("Детский сад");
    ship("Школа");
    ScriptedMessages messages;
    messages.expect(QStringLiteral("База данных будет создана с параметрами"));
    ASSERT_TRUE(create([](NewDatabaseParametersDialog& dialog) {
        dialog.kindergartenActCombo->selectKey(4);
        dialog.schoolActCombo->selectKey(3);
        dialog.kindergartenPlanMenuCheck->setChecked(false);
        dialog.schoolPlanMenuCheck->setChecked(false);
        dialog.extendedDayCheck->setChecked(true);
        dialog.extendedDayCombo->selectKey(2);
        dialog.okButton->click();
    }));
    open();
    const QString inf = QStringLiteral("select * from inf");
    EXPECT_EQ(value(inf, "NewSanpin").toInt(), 4);
    EXPECT_EQ(value(inf, "NewSanpinSCH").toInt(), 3);
    EXPECT_EQ(value(inf, "tupe_dou").toString(), QStringLiteral("ДС: 10,5-12 часов ШК: односменный/до 17:00 - 18:00"));
    // An organisation of both parts is named for both.
    EXPECT_EQ(value(inf, "Naim").toString(), QStringLiteral("Детский сад и школа"));
    EXPECT_GT(count(QStringLiteral("SELECT * FROM type_eating WHERE tip = 0")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT * FROM type_eating WHERE tip = 1")), 0);
    EXPECT_GT(count(QStringLiteral("SELECT * FROM RASPS_CALL WHERE vidTipDovl = True")), 0);
    EXPECT_EQ(count(QStringLiteral("plan_menu")), 0);
}

TEST_F(NewDatabase, CancelOrAFailingPackageLeavesNoFile)
{
    ship("Детский сад");
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Не найдена папка со сборниками: ") + shippedHere("Школа"));
        // Cancelled at the first start: the user is told that nothing was made and what comes next.
        messages.expect(QStringLiteral("база данных не создана, программа будет закрыта. При следующем запуске программа "
                                       "снова предложит создать базу данных."));
        EXPECT_FALSE(create([](NewDatabaseParametersDialog& dialog) { dialog.cancelButton->click(); }));
    }
    EXPECT_FALSE(QFileInfo::exists(m_path));

    const QString broken = m_program.file(QStringLiteral("Примеры/Детский сад/Битый.zip"));
    ASSERT_TRUE(ZipArchive::write(broken, {{QStringLiteral("Продукты.xml"), "<?xml version=\"1.0\"?><entities><products>"},
                                           {QStringLiteral("Сборник.xml"), "<?xml version=\"1.0\"?><entities><n>Сломанный</n></entities>"}}));
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не найдена папка со сборниками: ") + shippedHere("Школа"));
    messages.expect(QStringLiteral("База данных будет создана с параметрами"));
    messages.expect(QStringLiteral("Обнаружены ошибки в формате файла."));
    messages.expect(QStringLiteral("В файле нет данных о технологических картах."));
    messages.expect(QStringLiteral("шаг «справочники детского сада»"));
    m_db.reset();
    EXPECT_FALSE(create([](NewDatabaseParametersDialog& dialog) { dialog.okButton->click(); }));
    EXPECT_FALSE(QFileInfo::exists(m_path));
}

// Escape or «Отмена» in the collection choice cancels the making of the database: nothing the choice showed is
// set up (not even «В организации нет школы» marked before «Отмена»), nothing is asked further and no file is left.
TEST_F(NewDatabase, EscapeOrCancelInTheCollectionChoiceCancelsTheMakingWithoutAFile)
{
    ship("Детский сад");
    ship("Школа");
    const std::function<void(OptionListDialog&)> refusals[] = {
        [](OptionListDialog& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](OptionListDialog& dialog) {
            ASSERT_NE(dialog.PartNotHeld[1], nullptr);
            dialog.PartNotHeld[1]->setChecked(true);
            dialog.CancelButton->click();
        },
    };
    for (const auto& refuse : refusals) {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Создание базы данных отменено: база данных не создана, программа будет закрыта."));
        Answers answers([](NewDatabaseParametersDialog&) { ADD_FAILURE() << "the parameters are asked after a cancelled choice"; }, refuse);
        EXPECT_FALSE(commandHooks().createNewDatabase(m_path));
        EXPECT_EQ(answers.seen, QStringList{QStringLiteral("OptionListDialog")});
        EXPECT_TRUE(messages.allUsed());
        EXPECT_EQ(QDir(m_data.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "no half-made file";
    }
}

// Without either package folder the chooser has nothing to offer: one message names both folders with
// their paths and asks; "Нет" cancels, with no file left.
TEST_F(NewDatabase, WithoutThePackageFoldersOneMessageNamesThemAndAsks)
{
    ASSERT_TRUE(QDir(m_program.file(QStringLiteral("Примеры/Детский сад"))).removeRecursively());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не найдена папка со сборниками: %1\nНе найдена папка со сборниками: %2\nНе выбран сборник рецептур.")
                        .arg(shippedHere("Детский сад"), shippedHere("Школа")),
                    MsgAnswer::No);
    messages.expect(QStringLiteral("Создание базы данных отменено"));
    Answers answers([](NewDatabaseParametersDialog&) { ADD_FAILURE() << "the parameters are asked after a cancelled choice"; });
    EXPECT_FALSE(commandHooks().createNewDatabase(m_path));
    EXPECT_TRUE(answers.seen.isEmpty()) << "an empty chooser is not shown";
    EXPECT_EQ(messages.shown().filter(QStringLiteral("Не найдена папка")).size(), 1);
    EXPECT_FALSE(QFileInfo::exists(m_path));
}

TEST_F(NewDatabase, FirstStartAsksTheParametersThenListsTheShippedProducts)
{
    ship("Детский сад");
    ship("Школа");
    // A first start: no database named in the settings yet, the data folder the test's own.
    FirstStart first(m_data.path());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("База данных будет создана с параметрами"));
    Answers answers([](NewDatabaseParametersDialog& dialog) { dialog.okButton->click(); });
    StartUp::Options options;
    options.showSplash = false;
    QPointer<MainWindow> main = StartUp::Main({}, options);
    ASSERT_NE(main.data(), nullptr);
    EXPECT_EQ(answers.seen, (QStringList{QStringLiteral("OptionListDialog"), QStringLiteral("NewDatabaseParametersDialog")}));
    EXPECT_EQ(appState().databasePath, m_path);
    // The packages' files, unpacked to be read, are gone once the database is made.
    EXPECT_EQ(QDir(Folders::dataFile(QStringLiteral("Tempp"))).entryList(QDir::Files | QDir::Hidden), QStringList());

    main->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    QApplication::processEvents();
    QMdiSubWindow* sub = main->mdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    int rows = 0;
    for (const ListViewControl* list : sub->widget()->findChildren<ListViewControl*>())
        rows = std::max(rows, list->topLevelItemCount());
    EXPECT_GT(rows, 10) << "the shipped products are listed";
    main->close();
    QApplication::processEvents();
    delete main.data();
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
}

TEST_F(NewDatabase, CreateCommandMakesTheNextFreeFileAndSwitchesToIt)
{
    ship("Детский сад");
    const QString working = m_data.file(QStringLiteral("working.db"));
    ASSERT_TRUE(OpenAndVerifyDatabase(working, true));
    appState().databasePath = working;
    ASSERT_TRUE(StartUp::prepareWorkingDatabase());
    const QString expected = NewDatabaseCommand::firstFreePath(Folders::dataFolder());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("Не найдена папка со сборниками: ") + shippedHere("Школа"));
    messages.expect(QStringLiteral("База данных будет создана с параметрами"));
    messages.expect(QStringLiteral("Перейти к работе с новой базой данных?"), MsgAnswer::Yes);
    Answers answers([](NewDatabaseParametersDialog& dialog) { dialog.okButton->click(); });
    NewDatabaseCommand::run();
    EXPECT_EQ(appState().databasePath, expected);
    EXPECT_EQ(GetSetting(QStringLiteral("User"), QStringLiteral("DB")), expected);
    EXPECT_GT(DbRecordCount(QStringLiteral("products")), 0);
    DeleteSetting(appExeName(), QStringLiteral("User"), QStringLiteral("DB"));
    appState().currentDatabase.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(expected + QLatin1String(suffix));
}

TEST_F(NewDatabase, RefusedFromTheMenuOrInAReadOnlyFolderTheWorkingDatabaseStays)
{
    ship("Детский сад");
    const QString working = m_data.file(QStringLiteral("working.db"));
    ASSERT_TRUE(OpenAndVerifyDatabase(working, true));
    appState().databasePath = working;
    ASSERT_TRUE(StartUp::prepareWorkingDatabase());
    const QStringList before = QDir(Folders::dataFolder()).entryList(QDir::Files);
    {
        ScriptedMessages messages;
        messages.expect(QStringLiteral("Не найдена папка со сборниками: ") + shippedHere("Школа"));
        messages.expect(QStringLiteral("новая база данных не создана. Работа продолжается с открытой базой данных."));
        Answers answers([](NewDatabaseParametersDialog& dialog) { dialog.cancelButton->click(); });
        NewDatabaseCommand::run();
    }
    EXPECT_EQ(appState().databasePath, working);
    ASSERT_TRUE(appState().currentDatabase && appState().currentDatabase->isOpen());
    EXPECT_EQ(appState().currentDatabase->path(), working);
    EXPECT_EQ(QDir(Folders::dataFolder()).entryList(QDir::Files), before) << "no half-made file";

    // A folder that cannot be made: its parent is a plain file.
    TempDir locked;
    QFile plain(locked.file(QStringLiteral("plain")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    ScriptedMessages messages;
    messages.expect(QStringLiteral("недоступна для записи"));
    Answers answers([](NewDatabaseParametersDialog& dialog) { dialog.okButton->click(); });
    EXPECT_FALSE(commandHooks().createNewDatabase(locked.file(QStringLiteral("plain/x.db"))));
    EXPECT_TRUE(answers.seen.isEmpty()) << "nothing is asked";
    EXPECT_EQ(appState().currentDatabase->path(), working);
    appState().currentDatabase.reset();
}

// The parameters dialog opens in the state its legal acts give: the stay list and the meal-pair and
// snack boxes are what choosing the shown act again gives, for either act shown first.
TEST_F(NewDatabase, TheParametersDialogOpensConsistentWithItsAct)
{
    auto state = [](const NewDatabaseParametersDialog& dialog) {
        QStringList stays;
        for (int i = 0; i < dialog.stayCombo->count(); ++i)
            stays << dialog.stayCombo->itemText(i);
        return QStringList{QString::number(dialog.kindergartenActCombo->selectedKey(0)), stays.join(QLatin1Char('|')), dialog.stayCombo->currentText(),
                           dialog.mealPairCombo->isEnabled() ? QStringLiteral("pair on") : QStringLiteral("pair off"),
                           dialog.compactSnackCheck->isEnabled() ? QStringLiteral("snack on") : QStringLiteral("snack off"),
                           dialog.shiftCombo->currentText(), dialog.extendedDayCheck->isHidden() ? QStringLiteral("no group") : QStringLiteral("group")};
    };
    NewDatabaseParametersDialog dialog([](bool) { return false; });
    const QStringList opened = state(dialog);
    ASSERT_GT(dialog.kindergartenActCombo->count(), 1);
    ASSERT_GT(dialog.stayCombo->count(), 0);
    // Away to the other act and back: the same state as at the start.
    dialog.kindergartenActCombo->setCurrentIndex(1);
    const QStringList other = state(dialog);
    EXPECT_NE(other[1], opened[1]) << "the acts offer different stays";
    dialog.kindergartenActCombo->setCurrentIndex(0);
    EXPECT_EQ(state(dialog), opened);
    // Under the act shown first (the current one) a short stay offers the meal pair.
    if (dialog.kindergartenActCombo->selectedKey(0) == 3) {
        dialog.stayCombo->setCurrentIndex(dialog.stayCombo->findKey(0));
        EXPECT_TRUE(dialog.mealPairCombo->isEnabled());
    }
}

}  // namespace

namespace {

// The cells of the newest paper of "Документы" whose name starts with `start`.
QStringList newestPaperCells(const QString& start)
{
    const QFileInfoList files = QDir(DocumentsFolder()).entryInfoList({start + QStringLiteral("*.xlsx")}, QDir::Files, QDir::Time);
    return files.isEmpty() ? QStringList() : SheetCells(files.first().absoluteFilePath());
}

}  // namespace

// A kindergarten, a school and an organisation of both, each made as a user makes it: the collection
// of a part the organisation does not have declined in «Создание файла», the stay (a full day, and once 8-10 hours) and the
// plan-menus of the parts it has in «Параметры:». Each file holds its own parts only (eater types,
// collections, plan-menus), both seasons of a part take the stay's share of the day, and the program
// takes it for what it is: the organisation's name, the first filter of the dish lists, the form of the
// tech card, the plan-menu the windows open on, the sample day and the dialogs of the legal-act transition.
TEST_F(NewDatabase, EachKindOfInstitutionMadeAtTheFirstStartHoldsItsOwnPartsAndIsTakenForWhatItIs)
{
    ship("Детский сад");
    ship("Школа");
    // The print templates of the program folder, for the tech card.
    Folders::setProgramFolderOverride(QString());
    const QString templates = Folders::programFile(QStringLiteral("Шаблоны"));
    Folders::setProgramFolderOverride(m_program.path());
    QDir(m_program.path()).mkpath(QStringLiteral("Шаблоны"));
    for (const QString& name : QDir(templates).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(templates).filePath(name), m_program.file(QStringLiteral("Шаблоны/") + name)));
    struct Case {
        const char* name;
        bool kindergarten, school;
        const char* organisation;   // its name and the sample day's plan-menu, as made
        const char* sampleMenu;
        bool kindergartenLeft;      // afterwards the user takes the kindergarten's eater types off allowance
        int kind;                   // then: the lists' filter, the tech card's form, the plan-menu opened first
        const char* whom;
        const char* firstMenu;
        QList<int> transition;      // the parts whose transition dialogs show (0 kindergarten, 1 school)
        bool shortStay = false;     // 8-10 hours: 75 % of the day, served by the stay's own ready menu
    };
    const char* preschool = "для детей дошкольных образовательных организаций";
    const char* pupils = "для обучающихся общеобразовательных организаций";
    const Case cases[] = {
        {"детский сад", true, false, "Детский сад", "Меню детского сада", false, 0, preschool, "Меню детского сада", {0}},
        {"школа", false, true, "Школа", "Меню школы", false, 1, pupils, "Меню школы", {1}},
        {"детский сад и школа", true, true, "Детский сад и школа", "Меню детского сада", false, 0, preschool, "Меню детского сада", {0, 1}},
        {"школа, бывшая и детским садом", true, true, "Детский сад и школа", "Меню детского сада", true, 1, pupils, "Меню школы", {1}},
        {"детский сад и школа, 8-10 часов", true, true, "Детский сад и школа", "Меню детского сада", false, 0, preschool, "Меню детского сада", {0, 1}, true},
    };
    // What the user chose on another database does not decide what this one opens on.
    KeptSetting databaseSetting(QStringLiteral("User"), QStringLiteral("DB"));
    std::vector<std::unique_ptr<KeptSetting>> filters;
    QStringList filterKeys;
    for (int code : {KindDishes, KindTechCards, KindOutputs, KindRecipes})
        filterKeys << QStringLiteral("DG_TIP%1").arg(code);
    filterKeys << QStringLiteral("DG%1").arg(KindPlanMenu) << QStringLiteral("DG%1").arg(KindPlanDays);
    for (const QString& key : filterKeys)
        filters.push_back(std::make_unique<KeptSetting>(QStringLiteral("User"), key));

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& key : filterKeys)
            DeleteSetting(appExeName(), QStringLiteral("User"), key);
        m_db.reset();
        for (const char* suffix : {"", "-wal", "-shm"})
            QFile::remove(m_path + QLatin1String(suffix));
        QString summary;
        {
            ScriptedMessages messages;
            messages.refuseUnexpected();
            messages.expect(QStringLiteral("База данных будет создана с параметрами"));
            Answers answers(
                [&c](NewDatabaseParametersDialog& dialog) {
                    EXPECT_EQ(dialog.kindergartenFrame->isEnabled(), c.kindergarten);
                    EXPECT_EQ(dialog.schoolFrame->isEnabled(), c.school);
                    EXPECT_EQ(dialog.kindergartenPlanMenuCheck->isChecked(), c.kindergarten) << "a part held offers its plan-menu";
                    EXPECT_EQ(dialog.schoolPlanMenuCheck->isChecked(), c.school);
                    if (c.shortStay)
                        dialog.stayCombo->selectKey(1);   // 8-10 hours: 75 % of the day
                    dialog.sampleDocumentsCheck->setChecked(true);
                    dialog.okButton->click();
                },
                [&c](OptionListDialog& dialog) {
                    ASSERT_NE(dialog.PartNotHeld[0], nullptr);
                    EXPECT_TRUE(dialog.PartNotHeld[0]->isVisible() && dialog.PartNotHeld[1]->isVisible());
                    if (!c.kindergarten)
                        dialog.PartNotHeld[0]->click();
                    if (!c.school)
                        dialog.PartNotHeld[1]->click();
                    dialog.OKButton->click();
                });
            ASSERT_TRUE(commandHooks().createNewDatabase(m_path));
            EXPECT_EQ(answers.seen, (QStringList{QStringLiteral("OptionListDialog"), QStringLiteral("NewDatabaseParametersDialog")}));
            summary = messages.shown().value(0);
        }
        EXPECT_EQ(summary.contains(QStringLiteral("Детский сад: нет в организации.")), !c.kindergarten) << summary.toStdString();
        EXPECT_EQ(summary.contains(QStringLiteral("Школа: нет в организации.")), !c.school) << summary.toStdString();

        open();
        const QString inf = QStringLiteral("select * from inf");
        EXPECT_EQ(value(inf, "Naim").toString(), QString::fromUtf8(c.organisation));
        // The eater types, collections and plan-menus of the parts held, and nothing of the other.
        EXPECT_EQ(count(QStringLiteral("select * from type_eating where status=true and (tip=0 or tip is null)")) > 0, c.kindergarten);
        EXPECT_EQ(count(QStringLiteral("select * from type_eating where (tip=0 or tip is null)")) > 0, c.kindergarten);
        EXPECT_EQ(count(QStringLiteral("select * from type_eating where status=true and tip=1")) > 0, c.school);
        EXPECT_EQ(count(QStringLiteral("select * from type_eating where tip=1")) > 0, c.school);
        EXPECT_EQ(value(inf, "nazvSbornik").toString(), c.kindergarten ? kDefaultCollectionName : kPartNotHeldCollection);
        EXPECT_EQ(value(inf, "nazvSbornikSCH").toString(), c.school ? kDefaultCollectionName : kPartNotHeldCollection);
        EXPECT_GT(count(QStringLiteral("card_recipes")), 0);
        QStringList menus;
        for (auto rs = m_db->openRecordset(QStringLiteral("select tname, sezon, sumdolpotr, id from type_menu order by tname, sezon"));
             !rs->eof(); rs->moveNext()) {
            const QString menu = rs->value(0).toString();
            const long long planned =
                count(QStringLiteral("select * from plan_menu where id_day in (select id from days where id_type_menu=%1)").arg(rs->value(3).toLongLong()));
            menus << QStringLiteral("%1|%2|%3|%4").arg(menu, rs->value(1).toString(), rs->value(2).toString(),
                                                       planned > 0 ? QStringLiteral("filled") : QStringLiteral("empty"));
        }
        // Both seasons of a part at the stay's share: the kindergarten's 100 % of a full day or 75 % of 8-10 hours
        // (filled from the stay's own ready menu), the school's that of its regime.
        QStringList expected;
        if (c.kindergarten && c.shortStay)
            expected << QStringLiteral("Меню детского сада|1|75|filled") << QStringLiteral("Меню детского сада|2|75|filled");
        else if (c.kindergarten)
            expected << QStringLiteral("Меню детского сада|1|100|filled") << QStringLiteral("Меню детского сада|2|100|filled");
        if (c.school)
            expected << QStringLiteral("Меню школы|1|70|filled") << QStringLiteral("Меню школы|2|70|filled")
                     << QStringLiteral("Меню школы (завтрак и обед)|1|55|filled") << QStringLiteral("Меню школы (завтрак и обед)|2|55|filled");
        EXPECT_EQ(menus.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
        // The sample day is the institution's own: a day of its plan-menu, its eater types counted.
        EXPECT_EQ(count(QStringLiteral("select * from day_menu as d, type_menu as m where d.id_type_menu=m.id and m.tname=\"%1\"")
                            .arg(QString::fromUtf8(c.sampleMenu))),
                  1);
        if (c.kindergartenLeft)
            m_db->execute(QStringLiteral("update type_eating set status=false where tip=0 or tip is null"));
        m_db.reset();
        if (c.shortStay)
            continue;   // the running program on such a file is the two-part case's above

        // The running program on the file.
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), m_path);
        RunningProgram program;
        ASSERT_NE(program.main, nullptr);
        for (const char* item : {"mnuCards1", "mnuCards2", "mnuOutput", "mnuRecipes"}) {
            program.main->menuItem(QString::fromLatin1(item))->trigger();
            QApplication::processEvents();
            auto* list = ActiveChildWindow<ListWindowWidget>(*program.main);
            ASSERT_NE(list, nullptr) << item;
            EXPECT_EQ(list->filterKey(1), std::optional<int>(c.kind)) << item;
        }
        {
            program.main->menuItem(QStringLiteral("mnuCards1"))->trigger();
            QApplication::processEvents();
            auto* dishes = ActiveChildWindow<ListWindowWidget>(*program.main);
            ASSERT_NE(dishes, nullptr);
            dishes->masterList().setCurrentRow(1);
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            answerPrintOptions({1, 2, false, false});
            msgs.expect(QStringLiteral("Печатная форма технологической карты выполнена и сохранена в файле"));
            program.main->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(msgs.allUsed());
            const QStringList cells = newestPaperCells(QStringLiteral("Технологическ"));
            EXPECT_EQ(cells.filter(QString::fromUtf8(c.whom)).size(), 1) << cells.mid(0, 10).join(QLatin1Char('|')).toStdString();
        }
        // The plan-menu window and the plan days open on the institution's plan-menu, asking nothing.
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            program.main->menuItem(QStringLiteral("mnuPlan"))->trigger();
            QApplication::processEvents();
            auto* plan = ActiveChildWindow<PlanMenuWindow>(*program.main);
            ASSERT_NE(plan, nullptr);
            EXPECT_TRUE(plan->menuTypeCombo()->currentText().startsWith(QString::fromUtf8(c.firstMenu)))
                << plan->menuTypeCombo()->currentText().toStdString();
            program.main->menuItem(QStringLiteral("mnuDays"))->trigger();
            QApplication::processEvents();
            auto* days = ActiveChildWindow<ListWindowWidget>(*program.main);
            ASSERT_NE(days, nullptr);
            const long long menuType = days->filterKey(0).value_or(0);
            EXPECT_EQ(DbLookupValue(QStringLiteral("select * from type_menu where id=%1").arg(menuType), QStringLiteral("tname")).toString().toStdString(),
                      c.firstMenu);
        }
        // The legal-act transition asks the parameters of each part held, and of no other.
        QList<int> shown;
        DesktopLinks::setOpener([](const QUrl&) { return true; });
        std::function<void(TransitionParametersDialog*)> each = [&](TransitionParametersDialog* dialog) {
            shown << appState().dialogMode;
            whenModal<TransitionParametersDialog>(each);
            dialog->okButton->click();
        };
        whenModal<TransitionParametersDialog>(each);
        {
            ScriptedMessages msgs;
            msgs.refuseUnexpected();
            msgs.expect(QStringLiteral("Для применения норм СанПиН 2.3/2.4.3590-20 (ред. 23г) к текущей базе данных требуется обновление"),
                        MsgAnswer::Yes);
            program.main->menuItem(QStringLiteral("mnuNewSanPiN"))->trigger();
            QApplication::processEvents();
            EXPECT_TRUE(msgs.allUsed());
        }
        dropPendingModalHandlers();
        DesktopLinks::setOpener({});
        EXPECT_EQ(shown, c.transition);
    }
}

// A user's first start answered as offered: each menu that comes with it, kindergarten and school, both
// seasons, passes the program's norms analysis (no red line but the school's yeast, which the shipped
// menus name as out of reach), and its plan-menu grid shows the meals of a day in their order and the days
// by their number.
TEST_F(NewDatabase, AFirstStartAnsweredAsOfferedShowsEveryShippedMenuWithinItsNorms)
{
    ship("Детский сад");
    ship("Школа");
    // A first start: no database named in the settings yet, the data folder the test's own.
    FirstStart first(m_data.path());
    ScriptedMessages messages;
    messages.expect(QStringLiteral("База данных будет создана с параметрами"));
    Answers answers([](NewDatabaseParametersDialog& dialog) { dialog.okButton->click(); });
    StartUp::Options options;
    options.showSplash = false;
    QPointer<MainWindow> main = StartUp::Main({}, options);
    ASSERT_NE(main.data(), nullptr);
    db::Database& database = *appState().currentDatabase;
    EXPECT_EQ(DbLookupValue(&database, QStringLiteral("select * from inf"), QStringLiteral("type_dou_proc")).toInt(), 100);
    // The one-shift regime offered brings first-shift eater types, whose norms are another share of the
    // day (55 %) than the ready three-meal school menu's: they come on allowance with the ready menu of their own
    // meals, breakfast and lunch.
    QString summary;
    for (const QString& text : messages.shown())
        if (text.contains(QStringLiteral("База данных будет создана с параметрами")))
            summary = text;
    EXPECT_FALSE(summary.contains(QStringLiteral("не ставятся на довольствие"))) << summary.toStdString();
    EXPECT_FALSE(summary.contains(QStringLiteral("готовое план-меню детского сада"))) << summary.toStdString();
    EXPECT_EQ(DbRecordCount(&database, QStringLiteral("select * from type_eating where id_type_menu is null or status = false")), 0);
    EXPECT_EQ(DbRecordCount(&database, QStringLiteral("select * from type_eating as t, type_menu as m where m.id = t.id_type_menu and "
                                                      "t.shname like \"*1 смена*\" and m.tname = \"Меню школы (завтрак и обед)\" and "
                                                      "m.sumdolpotr = 55")),
              2);

    struct Part {
        const char* menuName;
        const char* eaterType;   // the grid is shown for it
        QStringList meals;
        const char* outsideGroup;   // the group the part's menus may leave outside its norm, if any
    };
    const Part parts[] = {
        {"детского сада", "Сад",
         {QStringLiteral("Завтрак"), QStringLiteral("Второй завтрак"), QStringLiteral("Обед"), QStringLiteral("Полдник"),
          QStringLiteral("Ужин")},
         nullptr},
        {"школы", "Ст.школьники", {QStringLiteral("Завтрак"), QStringLiteral("Обед"), QStringLiteral("Полдник")}, "Дрожжи хлебопекарные"},
    };
    for (const Part& part : parts) {
        QList<long long> menus;
        for (auto rs = database.openRecordset(
                 QStringLiteral("select id from type_menu where tname = \"Меню %1\" order by id").arg(QString::fromUtf8(part.menuName)));
             !rs->eof(); rs->moveNext())
            menus << rs->value(0).toLongLong();
        ASSERT_EQ(menus.size(), 2) << part.menuName << ": both seasons";
        const long long eaterType = DbLookupValue(&database,
                                                  QStringLiteral("select id from type_eating where shname=\"%1\"").arg(QString::fromUtf8(part.eaterType)),
                                                  QStringLiteral("id"))
                                        .toLongLong();
        ASSERT_GT(eaterType, 0) << part.eaterType;
        int moves = 0;
        for (long long menu : menus) {
            SCOPED_TRACE(std::string(part.menuName) + " " + std::to_string(menu));
            // The season changes as the user changes it: the analysis of the season's menu, which serves no
            // eater type while the other season's menu serves them, offers to move them, and "Да" moves them.
            const long long other = menu == menus.front() ? menus.back() : menus.front();
            const QString onOther = QStringLiteral("select * from type_eating where id_type_menu=%1").arg(other);
            const long long moving = DbRecordCount(&database, onOther);
            moves += moving > 0 ? 1 : 0;
            whenModal<ReportParameterDialog>([menu](ReportParameterDialog* dialog) {
                dialog->listCombo->selectKey(int(menu));
                dialog->printButton->click();
            });
            {
                ScriptedMessages quiet;
                if (moving > 0)
                    quiet.expect(QStringLiteral("не обслуживает ни одного типа довольствующихся"), MsgAnswer::Yes);
                quiet.refuseUnexpected();
                main->menuItem(QStringLiteral("mnuPM"))->trigger();
                QApplication::processEvents();
                EXPECT_TRUE(quiet.allUsed()) << "the move to the season's menu is offered";
            }
            EXPECT_EQ(DbRecordCount(&database, onOther), 0);
            EXPECT_GT(DbRecordCount(&database, QStringLiteral("select * from type_eating where id_type_menu=%1").arg(menu)), 0);
            AnalysisWindow* window = ActiveChildWindow<AnalysisWindow>(*main);
            ASSERT_NE(window, nullptr);
            const ListViewControl& list = *window->resultList;
            EXPECT_GT(list.rowCount(), 2 * 29) << "a line for each food group of at least two eater types";
            QStringList captions;
            for (int r = 1; r <= list.rowCount(); ++r)
                captions << list.text(r, 2);
            EXPECT_TRUE(captions.contains(QString::fromUtf8(part.eaterType))) << "the menu's own eater types are analysed";
            // The groups a diet leaves outside its norm (data/reference, act/groups_outside.tsv): the diabetic
            // types' menu has no added sugar, no confectionery and no fruit juice; the coeliac types' gluten-free pasta, richer in
            // energy, cannot fill the elder pupils' pasta norm in the autumn cycle.
            const QHash<QString, QStringList> outsideByDiet = {
                {QStringLiteral("Мл. школьники (с/д)"), {QStringLiteral("Сахар"), QStringLiteral("Кондитерские изделия"), QStringLiteral("Соки плодовоовощные, напитки витаминизированные, в т.ч. инстантные")}},
                {QStringLiteral("Ст.школьники (с/д)"), {QStringLiteral("Сахар"), QStringLiteral("Кондитерские изделия"), QStringLiteral("Соки плодовоовощные, напитки витаминизированные, в т.ч. инстантные")}},
                {QStringLiteral("Мл. школьники (целиакия)"), {QStringLiteral("Макаронные изделия")}},
                {QStringLiteral("Ст.школьники (целиакия)"), {QStringLiteral("Макаронные изделия")}},
            };
            QString eaterTypeShown;
            for (int r = 1; r <= list.rowCount(); ++r) {
                if (list.text(r, 3).trimmed().isEmpty() && !list.text(r, 2).trimmed().isEmpty())
                    eaterTypeShown = list.text(r, 2);
                // The school's yeast is the one group its menus leave outside the norm (data/reference,
                // act/groups_outside.tsv): a yeast dough takes 2-5 % of its flour, the norm 7-10 %.
                if (part.outsideGroup && list.text(r, 2) == QString::fromUtf8(part.outsideGroup))
                    continue;
                if (outsideByDiet.value(eaterTypeShown).contains(list.text(r, 2)))
                    continue;
                for (int c = 1; c <= list.columnCount(); ++c)
                    EXPECT_FALSE(list.textColor(r, c) == QColor(255, 0, 0) && !list.text(r, c).trimmed().isEmpty())
                        << list.text(r, 2).toStdString() << ": " << list.text(r, c).toStdString();
            }
            window->close();
            QApplication::processEvents();

            // The grid of the menu: the days by their number, the meals of a day in their order.
            const PlanMenuGrid grid = BuildPlanMenuGrid(menu, eaterType, 0, false, 0, 0, 1500);
            QStringList days, meals;
            for (int c = 1; c < grid.columnCount; ++c)
                if (!grid.cells[0][size_t(c)].text.isEmpty() && (days.isEmpty() || days.back() != grid.cells[0][size_t(c)].text))
                    days << grid.cells[0][size_t(c)].text;
            for (int r = 1; r < grid.rowCount; ++r)
                if (grid.rowKinds[size_t(r)] == PlanMenuGridRowKind::MealHeader)
                    meals << grid.cells[size_t(r)][1].text;
            QStringList numbered;
            for (int d = 1; d <= 10; ++d)
                numbered << QStringLiteral("День %1").arg(d);
            EXPECT_EQ(days, numbered);
            EXPECT_EQ(meals, part.meals);
        }
        EXPECT_GE(moves, 1) << part.menuName << ": the eater types changed season";
    }
    main->close();
    QApplication::processEvents();
    delete main.data();
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
    appState().mainWindowLoaded = false;
}
