#include "app/ProgramWiring.h"
#include "platform/core/ManualHelp.h"
#include "platform/controls/ScreenFit.h"
#include "platform/controls/ControlKeys.h"
#include "platform/controls/MenuButtonKeys.h"

#include "cards/CardWindows.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "logic/cards/CardSnapshot.h"
#include "printing/lists/KitchenCardPrints.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/maintenance/DatabaseCheck.h"
#include "data/maintenance/NewDatabaseCreation.h"
#include "logic/exchange/CollectionCatalogue.h"
#include "logic/exchange/NewDatabasePackages.h"
#include "logic/exchange/PackageLoader.h"
#include "logic/exchange/ReferenceUpdates.h"
#include "logic/exchange/TechCardExchange.h"
#include "exchange/import/CardImportDialog.h"
#include "exchange/import/StoreExportCommand.h"
#include "exchange/import/SpreadsheetImportDialog.h"
#include "logic/lists/DetailRows.h"
#include "logic/stock/DocumentsAbsentFromCopy.h"
#include "logic/planning/InstitutionKind.h"
#include "logic/lists/ListOperations.h"
#include "lists/ListWindowRegistration.h"
#include "logic/lists/editing/ListEditing.h"
#include "logic/planning/AnalysisLaunchers.h"
#include "menus/AnalysisWindowRegistration.h"
#include "logic/planning/CalculationExpense.h"
#include "menus/MenuReqWindow.h"
#include "logic/planning/PlanMenuLists.h"
#include "menus/PlanMenuWindowRegistration.h"
#include "nutrition/CardCost.h"
#include "nutrition/CardRecalculation.h"
#include "nutrition/SeasonalLosses.h"
#include "platform/core/Messages.h"
#include "platform/core/SavedFileMessage.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "logic/forms/PrintOutput.h"
#include "logic/forms/documents/StoreDocumentPrint.h"
#include "printing/haccp/InspectionJournals.h"
#include "printing/haccp/HaccpDocumentsWindow.h"
#include "printing/lists/ListPrint.h"
#include "logic/forms/menureq/DayMenuForms.h"
#include "logic/forms/menureq/MenuReqPrintFrame.h"
#include "menus/AnalysisPaper.h"
#include "printing/planmenu/PlanMenuPrints.h"
#include "printing/statutory/StatutoryPrint.h"
#include "records/SearchDialog.h"
#include "records/ShowRecordDialog.h"
#include "records/saving/SavingRules.h"
#include "shell/CommandHooks.h"
#include "shell/IdealMenuImport.h"
#include "shell/NewDatabaseCommand.h"
#include "shell/dialogs/DesktopLinks.h"
#include "dialogs/FillingProgressWindow.h"
#include "dialogs/LongWorkWindow.h"
#include "shell/dialogs/TransitionParametersDialog.h"
#include "shell/dialogs/NewDatabaseParametersDialog.h"
#include "shell/dialogs/UserManual.h"
#include "platform/core/ToolbarIcons.h"
#include "store/ChildDayCostReport.h"
#include "store/ChildDaysReport.h"
#include "logic/stock/CarriedPeriod.h"
#include "logic/stock/BatchBalance.h"
#include "logic/stock/StoreDocumentHooks.h"
#include "store/RationReportPrint.h"
#include "store/StoreReportPrint.h"
#include "store/StoreWindowRegistration.h"
#include "store/NewPeriodDatabaseCommand.h"
#include "shell/WorkingDatabase.h"
#include "store/autoorder/AutoOrderLaunch.h"
#include "logic/stock/menureq/MenuReqDishCost.h"
#include "store/flows/NewListRecord.h"
#include "logic/stock/menureq/MenuRequirementRoutines.h"
#include "logic/stock/menureq/SampleDocuments.h"

#include <tuple>
#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMdiArea>
#include <QTranslator>
#include <QUrl>
#include <QMdiSubWindow>
#include <QTimer>
#include <QFileInfo>
#include <QThread>
#include <memory>

namespace {

QWidget* mainWidget()
{
    return MainWindowHost::instance() ? MainWindowHost::instance()->mainWidget() : nullptr;
}

// A complete new database: the collection chosen in the option dialog, the parameters asked in
// NewDatabaseParametersDialog, the chosen collection's packages loaded and the sample documents written, behind FillingProgressWindow.
bool CreateCompleteDatabase(const QString& path)
{
    FillingProgressWindow bar(mainWidget());
    NewDatabaseCreation::Hooks hooks;
    // Cancelled in the collection choice or in the parameters: the user is told what was not made and
    // what comes next.
    const auto cancelled = [] {
        Messages::info(NewDatabaseCommand::running()
                           ? QStringLiteral("Создание базы данных отменено: новая база данных не создана. Работа продолжается "
                                            "с открытой базой данных.")
                           : QStringLiteral("Создание базы данных отменено: база данных не создана, программа будет "
                                            "закрыта. При следующем запуске программа снова предложит создать базу данных."));
    };
    hooks.chooseCollection = [cancelled] {
        const bool chosen = ChooseRecipeCollection(false);
        if (!chosen)
            cancelled();
        return chosen;
    };
    hooks.askParameters = [&bar, cancelled](NewDatabaseAnswers& answers) {
        const bool accepted = NewDatabaseParametersDialog::ask(answers, &NewDatabasePlanMenuOffered, mainWidget(), &NewDatabasePlanMenuShare,
                                            &NewDatabasePartHeld);
        if (accepted)
            bar.show();
        else
            cancelled();
        return accepted;
    };
    SetNewDatabasePackageHooks(hooks);
    hooks.writeSampleDocuments = [] { return WriteSampleDocuments(SampleDocumentsDate(QDate::currentDate())); };
    NewDatabaseCreation creation(hooks, bar);
    return creation.run(path);
}

// The active child window of the main window; nullptr when none.
QWidget* activeChildWindow()
{
    MainWindowHost* host = MainWindowHost::instance();
    QMdiSubWindow* sub = host && host->mdiArea() ? host->mdiArea()->activeSubWindow() : nullptr;
    return sub ? sub->widget() : nullptr;
}

// The count of the remainders of a working file too large for the start to read whole, made beside the
// work on a thread of its own once the main window shows; the working connection takes the figures over
// when the count is done, unless the program wrote meanwhile or a balance was asked first (which counts
// them itself).
struct BesideThread {
    std::unique_ptr<QThread> thread;
    ~BesideThread()
    {
        // (a program ending with the count under way stops it rather than leave it running)
        if (thread) {
            BatchBalance::stopCountingBeside(true);
            thread->wait();
        }
    }
};

std::unique_ptr<QThread>& remaindersBeside()
{
    static BesideThread beside;
    return beside.thread;
}

void stopRemaindersBeside()
{
    if (!remaindersBeside())
        return;
    BatchBalance::stopCountingBeside(true);
    remaindersBeside()->wait();
    remaindersBeside().reset();
    // (the sequence of queued events of the finished count may still hold its take-over: it finds
    // nothing counted aside, or another file)
}

void countRemaindersBeside(db::Database& database)
{
    stopRemaindersBeside();
    // (the count reads the file alone: what the log holds goes into it first)
    if (!database.foldLogIntoFile()) {
        BatchBalance::keepRemainders(database);
        return;
    }
    const unsigned writes = db::Database::fileWritesSoFar();
    BatchBalance::stopCountingBeside(false);
    remaindersBeside().reset(QThread::create([path = database.path(), writes] {
        if (!BatchBalance::countRemaindersBeside(path, writes))
            return;
        QMetaObject::invokeMethod(qApp, [path] {
            if (db::Database* database = currentDatabase(); database && database->path() == path)
                BatchBalance::takeRemaindersCountedAside(*database);
        }, Qt::QueuedConnection);
    }));
    remaindersBeside()->start(QThread::LowPriority);
}

}  // namespace

void WireProgram()
{
    // Tab leaves a grid, Enter presses the focused button: in every window, whoever built its controls.
    ControlKeys::install();
    // Window classes (WindowRouter::registerFactory) and command hooks (commandHooks(), the shell's
    // CommandHooks) of the subsystems, one block per subsystem.

    // Nutrition: the default seasonal losses written at the main window's load; the recalculation of
    // the tech cards' composition ("keyper" of the recipe and tech card lists) and of their planned
    // costs (the dish lists), each reloading the list when it ran.
    commandHooks().seedSeasonalLosses = [] { SeedSeasonalLosses(); };
    commandHooks().removeSampleDocuments = [] { RemoveSampleDocumentsCommand(); };
    commandHooks().documentsAbsentFromCopy = &DocumentsAbsentFromCopy;
    listOperations().sper = [](ListWindow& window) {
        if (RecalculateCardComposition(window.ownWindowCode(), window.selectedId(ListWindow::Which::Master)))
            window.ref();
    };
    listOperations().RecalcCardCosts = [](ListWindow&, long long dishCategoryId) { RecalcCardCosts(dishCategoryId); };

    // Record dialog: OK checks and saves through the saving rules.
    RegisterRecordDialog();
    RegisterSavingRules();
    // "Помощь" and F1 of every window open the user manual at the window's chapter; the record
    // dialog's "Организация" opens the organisation card.
    ManualHelp::opener() = [](const QString& chapter) { OpenUserManual(chapter); };
    ManualHelp::installF1();
    // A dialog or editor larger than the screen opens within it, its form scrolling, its buttons in view.
    ScreenFit::fitEveryWindow();
    commandHooks().showOrganisationCard = [] { ShowRecordDialog(); };
    // "Найти..." and "Найти далее..." search the active list window through the search dialog.
    commandHooks().findInList = [] { FindInList(activeChildWindow()); };
    commandHooks().findNextInList = [] {
        QStringList captions;
        if (MainWindowHost* host = MainWindowHost::instance()) {
            for (QMdiSubWindow* sub : host->mdiArea()->subWindowList())
                captions << sub->windowTitle();
        }
        FindNextInList(activeChildWindow(), captions, &RunSearchStep);
    };

    // Lists: the list window of the reference books and journals.
    RegisterListWindow();
    // Plan-menus: the days of a menu type that has none, made in one transaction.
    listOperations().CreatePlanDays = [](long long menuTypeId, int dayCount) { CreateMissingPlanDays(menuTypeId, dayCount); };
    // Plan-menu window: "План-меню" (code 6).
    RegisterPlanMenuWindow();

    // Tech card and product editors: the list windows and the plan-menu's dish choice open them.
    RegisterCardWindows();

    // Store document editor: the list windows' add, open and copy of food norms, day menus and store
    // documents open it through the router once list editing calls OpenDocumentEditor.
    RegisterStoreDocumentEditor();

    // Plan-menu analyses: the analysis window and the launchers of the menu "Анализ план-меню".
    RegisterAnalysisWindows();
    commandHooks().analyzePlanMenuNorms = [] { AnalyzePlanMenuNorms(); };
    commandHooks().analyzePlanMenuRepeats = [] { AnalyzePlanMenuRepeats(); };
    commandHooks().analyzePlanMenuDistribution = [] { AnalyzePlanMenuDistribution(); };
    commandHooks().analyzePlanMenuProducts = [] { AnalyzePlanMenuProducts(); };
    // The expense written from a product calculation is shown in the store document editor.
    calculationExpenseViewer() = [](long long documentId) {
        if (storeDocumentHooks().showDocument)
            storeDocumentHooks().showDocument(22, documentId);
    };

    // Menu-requirements: the store document editor's hooks for work copies, expired stock and the
    // batch recalculation after a change.
    RegisterMenuRequirementRoutines();
    // The detail list of dishes prices nested dishes and outputs by the latest receipts.
    detailCostServices().dishCostByLastReceipt = [](long long cardId, double weight, const QDate& date) {
        return double(DishCostByLastReceipt(0, cardId, weight, date, false, 0, 0));
    };
    // Menu-requirement window: the journal's open command and the day-menu editor's OK open it (code 50).
    RegisterMenuRequirementWindow();

    // Automatic ordering: "Параметры авто&заказа" opens the parameters; saving them may run the order.
    commandHooks().showAutoOrderParameters = [] { ShowAutoOrderParameters(); };

    // List editing: open, edit, copy and delete rows of the list windows.
    InstallListEditing();

    // Document flows: the journals' new record, entry on the basis of a document, the empty
    // menu-requirement journal and the vitaminisation journal's automatic fill.
    InstallDocumentFlows();

    // Spreadsheet import: "Импорт" of the reference lists adds rows from an Excel workbook; store
    // balances go into the store chosen in the list window.
    listOperations().Import = [](ListWindow& window) {
        const int code = window.ownWindowCode();
        const long long storeId = code == KindStoreBalances ? window.filterKey(0).value_or(0) : 0;
        // Food norms left without a group go into the group the list shows.
        const QString normGroup = code == KindFoodNorms ? window.filterText(0) : QString();
        SpreadsheetImportDialog::run(code, storeId, normGroup, &IdealMenuImport::chooseWithDialog, window.widget());
    };

    // Reference-data packages: the move to the amended legal act (asking each part's parameters in
    // the transition dialog, then showing the change protocol) and the ideal-menu import.
    commandHooks().legalActTransition = [](int code, bool flag) {
        TransitionDialogs dialogs;
        dialogs.askParameters = [](bool) {
            TransitionParametersDialog dialog(mainWidget());
            dialog.exec();
            return appState().dialogResult != 0;
        };
        dialogs.openProtocol = [](const QString& path) { DesktopLinks::openFile(path); };
        RunLegalActTransition(code, flag, dialogs);
    };
    // Tech cards exchanged as XML files in the collections' card format: the tech card list's import
    // and export (the dish choice of the plan-menu imports through the same routine).
    listOperations().ImportDishes = [](ListWindow& window) {
        if (ImportTechCardsFromChosenFile())
            window.ref();
    };
    listOperations().ЭкспортXML = [](ListWindow& window) { ExportTechCards(window.selectedIds(ListWindow::Which::Master)); };
    // Each card new to the database is shown in the import parameters before it is written.
    techCardImportQuestion() = [](const ImportedCardHeader& card, TechCardHandOver& choice) {
        return CardImportDialog::askAbout(card, choice, mainWidget());
    };
    commandHooks().importIdealMenu = [](bool, const QString& packagePath) { ImportIdealMenuPackage(packagePath); };

    // The store documents of a period as XML for the accounting program, and the database of a new period.
    commandHooks().exportStoreDocuments = [] { ExportStoreDocumentsCommand(); };
    commandHooks().newPeriodDatabase = [] {
        NewPeriodDatabaseCommand([](const QString& path) { return WorkingDatabase::switchTo(path); });
    };

    // New databases: at start-up when the working database is missing, and "Создать базу данных".
    commandHooks().createNewDatabase = [](const QString& path) { return CreateCompleteDatabase(path); };
    commandHooks().mendAfterKill = [](const QString& database) {
        const QString carried = MendCarriedPeriod(database);
        return carried.isEmpty() ? QStringList() : QStringList{carried};
    };
    // The batches' remainders are counted on the thread of the start's check of the file, before it is
    // opened for work, and taken over by the working connection when nothing has written the file since.
    // Otherwise (a file the opening changed, one opened later) they are counted at the next turn of the
    // event loop: behind the start's splash while it is up, else once the main window shows, so that the
    // window waits not for them (a balance asked before then counts them itself).
    commandHooks().readyAtStartCheck = [](const QString& path) { BatchBalance::countRemaindersAside(path); };
    // The remainders at the close are kept in the file for the next start, which takes them in place of
    // a count while nothing has written what they are counted from since.
    commandHooks().closingWorkingDatabase = [](db::Database& database) {
        stopRemaindersBeside();
        BatchBalance::closeKeepingRemainders(database);
    };
    commandHooks().workingDatabaseFoundDamaged = [](const QString& path) { BatchBalance::fileFoundDamaged(path); };
    commandHooks().workingDatabaseOpened = [] {
        db::Database* database = currentDatabase();
        if (database && BatchBalance::takeRemaindersCountedAside(*database))
            return;
        // (a large file's count would hold the window's thread for seconds)
        if (database && QFileInfo(database->path()).size() > CheckedWholeAtStartBytes) {
            QTimer::singleShot(0, qApp, [path = database->path()] {
                if (db::Database* opened = currentDatabase(); opened && opened->path() == path)
                    countRemaindersBeside(*opened);
            });
            return;
        }
        QTimer::singleShot(0, qApp, [] {
            if (db::Database* database = currentDatabase())
                BatchBalance::keepRemainders(*database);
        });
    };
    LongWork::installWindow([](const QString& text) { return std::make_unique<LongWorkWindow>(text); });

    // Printing: the list windows' print button, drop-down and "Печать..."; the store documents'
    // "Печать"; the HACCP documents. Finished forms open in the desktop's program for them.
    RegisterListPrints();
    // The tech card editor prints its card as the tech card list does, for the database's institution
    // kind in the form of the legal act in force for it.
    techCardPrintHook() = [](long long cardId) {
        const bool school = DatabaseInstitutionKind() != 0;
        const int act = DbLookupValue(QStringLiteral("select * from INF"), school ? QStringLiteral("NewSanpinSCH") : QStringLiteral("NewSanpin")).toInt();
        PrintTechCardsOf({cardId}, TechCardFormFor(school, act));
    };
    storeDocumentHooks().printDocument = [](const StoreDocumentPrintData& document) { PrintStoreDocument(document); };
    commandHooks().showHaccpDocuments = [] { ShowHaccpDocuments(); };
    // The store reports, from the menu and from the print of the balances list.
    commandHooks().reports[QStringLiteral("mnuStr1")] = [] { StoreBalancesCommand(); };
    commandHooks().reports[QStringLiteral("mnuOtJ")] = [] { StoreMovementJournalCommand(); };
    commandHooks().reports[QStringLiteral("mnuObr")] = [] { StoreTurnoverCommand(); };
    commandHooks().reports[QStringLiteral("mnuObr1")] = [] { StoreTurnoverCommand(); };
    commandHooks().reports[QStringLiteral("mnuObr2")] = [] { StoreTurnoverOkudCommand(); };
    commandHooks().reports[QStringLiteral("mnuStr")] = [] { StoreBalancesCommand(); };
    commandHooks().reports[QStringLiteral("mnuJur")] = [] { StoreMovementJournalCommand(); };
    commandHooks().reports[QStringLiteral("MnuBookUsch")] = [] { StoreMaterialBookCommand(); };
    commandHooks().reports[QStringLiteral("MnuBookUschOtch")] = [] { StoreMaterialBookCommand(); };
    commandHooks().reports[QStringLiteral("mnuVedost")] = [] { StoreStockStatementCommand(); };
    commandHooks().reports[QStringLiteral("mnuOtV")] = [] { StoreStockStatementCommand(); };
    for (const auto& [item, receipts, running] : {std::tuple{"mnuVed3", true, false}, std::tuple{"mnuOtN4", true, false},
                                                  std::tuple{"mnuVed2", true, true}, std::tuple{"mnuOtN3", true, true},
                                                  std::tuple{"mnuVed1", false, false}, std::tuple{"mnuOtN2", false, false},
                                                  std::tuple{"mnuVed", false, true}, std::tuple{"mnuOtN1", false, true}})
        commandHooks().reports[QString::fromLatin1(item)] = [receipts, running] { StoreAccumulationCommand(receipts, running); };
    for (const auto& [item, receipts] : {std::pair{"mnuVedPOKUD", true}, std::pair{"mnuVedNacopOKUD", true},
                                         std::pair{"mnuVedROKUD", false}, std::pair{"mnuVedROKUD1", false}})
        commandHooks().reports[QString::fromLatin1(item)] = [receipts] { StoreAccumulationOkudCommand(receipts); };
    commandHooks().reports[QStringLiteral("mnuVedPos")] = [] { StoreSupplierTurnoverCommand(); };
    commandHooks().reports[QStringLiteral("mnuCardPost")] = [] { StoreSupplierCardCommand(); };
    commandHooks().reports[QStringLiteral("mnuInVed")] = [] { StoreInventoryCommand(); };
    commandHooks().reports[QStringLiteral("mnuSlVed")] = [] { StoreComparisonCommand(); };
    commandHooks().reports[QStringLiteral("mnuSlVedSkl")] = [] { StoreComparisonCommand(); };
    commandHooks().reports[QStringLiteral("mnuNaklSkl")] = [] { StoreTransferNoteCommand(); };
    commandHooks().reports[QStringLiteral("mnuSSS")] = [] { StoreTransferNoteCommand(); };
    commandHooks().reports[QStringLiteral("mnuOtchDetodni")] = [] { ChildDaysReportCommand(); };
    commandHooks().reports[QStringLiteral("mnuAnDD")] = [] { ChildDayCostCommand(); };
    commandHooks().reports[QStringLiteral("mnuVedKon")] = [] { RationControlCommand(false); };
    commandHooks().reports[QStringLiteral("mnuVedKon1")] = [] { RationControlCommand(true); };
    commandHooks().reports[QStringLiteral("mnuSostav")] = [] { ChemicalCompositionCommand(false); };
    commandHooks().reports[QStringLiteral("mnuSostav1")] = [] { ChemicalCompositionCommand(true); };
    commandHooks().reports[QStringLiteral("mnuKeyBrGotHassp")] = [] { PrintFinishedDishJournal(); };
    commandHooks().reports[QStringLiteral("mnuKeyBrSkorProd")] = [] { PrintPerishableJournal(); };
    commandHooks().reports[QStringLiteral("mnuSkladHassp")] = [] { PrintTemperatureJournal(); };
    commandHooks().reports[QStringLiteral("mnuJOsmPersHassp")] = [] { PrintHygieneJournal(); };
    commandHooks().reports[QStringLiteral("mnuKeyOsmotrHassp")] = [] { PrintMedicalExaminationJournal(); };
    listOperations().PrintStoreBalancesAtDate = [](ListWindow& window) {
        PrintStoreBalances(window.filterKey(0).value_or(0), window.periodStart());
    };
    listOperations().ЖурналУчетаВыд = [](ListWindow& window) {
        StoreMovementJournalOfProducts(window.filterKey(0).value_or(0), window.selectedIds(ListWindow::Which::Master));
    };
    menureqprint::RegisterMenuReqPrintForms();
    menureqprint::RegisterDayMenuForms();
    RegisterPlanMenuPrints();
    RegisterAnalysisPaper();
    statutory::RegisterStatutoryForms();
    // A saved file opens in the desktop's program for it, and a "saved" message's button opens its
    // folder; where no program takes it the user is told what to install.
    printedFileOpener() = [](const QString& path) { DesktopLinks::openFile(path); };
    printedFileRefusal() = [](const QString& path) { return DesktopLinks::fileRefusal(path); };
    SavedFileMessage::folderOpener() = [](const QString& folder) { DesktopLinks::openFolder(folder); };
    SavedFileMessage::folderRefusal() = [](const QString& folder) { return DesktopLinks::folderRefusal(folder); };
}

void PrepareApplication()
{
    QApplication::setApplicationName(QStringLiteral("korvel"));
    QApplication::setWindowIcon(ToolbarIcons::programIcon());
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    // The menus behind the buttons' arrows open from the keyboard wherever such a button stands.
    MenuButtonKeys::install();
    // Qt's own texts (standard buttons, the child windows' system menu, file dialogs) in Russian when the
    // desktop has Qt's translations. The translator is the application's, gone with it: a static one would
    // be destroyed at the process's exit, telling a language change to whatever is left.
    if (!qApp || qApp->findChild<QTranslator*>(QStringLiteral("qtTexts"), Qt::FindDirectChildrenOnly))
        return;
    auto* qtTexts = new QTranslator(qApp);
    qtTexts->setObjectName(QStringLiteral("qtTexts"));
    if (qtTexts->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(qtTexts);
}
