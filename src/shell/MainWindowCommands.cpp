// The main window's commands: what each menu item, toolbar button and "Действия" item runs, registered
// by its control name when the window is built.

#include "shell/MainWindow.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/ChildWindowCommands.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Folders.h"
#include "platform/core/IgnoringErrors.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Messages.h"
#include "shell/CommandHooks.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/IdealMenuImport.h"
#include "shell/LegalActTransition.h"
#include "shell/MenuTree.h"
#include "shell/NewDatabaseCommand.h"
#include "shell/PlanDayCreation.h"
#include "shell/dialogs/AboutDialog.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/ProgramOptionsDialog.h"
#include "shell/dialogs/ProgramUpdate.h"
#include "shell/dialogs/RemoteSupport.h"
#include "shell/dialogs/SupportLetterDialog.h"

#include <QDate>
#include <QMdiArea>
#include <QFileInfo>
#include <QMdiSubWindow>

namespace {

// The "Действия" items and the key of the child window's toolbar button each one presses.
const QHash<QString, QString>& actionItemKeys()
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("mnuDS0"), QStringLiteral("keyFind")},     {QStringLiteral("mnuDS1"), QStringLiteral("keyAdd")},
        {QStringLiteral("mnuDS2"), QStringLiteral("keyEdit")},     {QStringLiteral("mnuDS3"), QStringLiteral("keyCopy")},
        {QStringLiteral("mnuDS4"), QStringLiteral("keyDel")},      {QStringLiteral("mnuOpenPM"), QStringLiteral("keyFind")},
        {QStringLiteral("keyAddPM"), QStringLiteral("keyAdd")},    {QStringLiteral("mnuEditPM"), QStringLiteral("keyEdit")},
        {QStringLiteral("mnuDelPM"), QStringLiteral("keyDel")},    {QStringLiteral("mnuCopyPM"), QStringLiteral("keyCopy")},
        {QStringLiteral("mnuCutPM"), QStringLiteral("keyCut")},    {QStringLiteral("mnuPastePM"), QStringLiteral("keyPaste")},
    };
    return keys;
}

}  // namespace

void MainWindow::command(const QString& name, std::function<void()> run)
{
    m_commands.insert(name, std::move(run));
}

void MainWindow::registerCommands()
{
    // Window-code commands: the code into `windowCode`, then the window router. Only codes whose window
    // class has registered with the router are offered.
    for (const MenuItemDef& def : MenuTree::items()) {
        if (def.command == MenuCommand::WindowCode && WindowRouter::canOpen(def.windowCode)) {
            const int code = def.windowCode;
            command(QString::fromUtf16(def.name), [this, code] { openWindowCode(code); });
        }
    }
    const auto hasActiveChild = [this] { return m_mdi->activeSubWindow() != nullptr; };
    const auto hasChildCommands = [this] { return activeChildCommands() != nullptr; };
    const auto hasChildren = [this] { return !m_mdi->subWindowList().isEmpty(); };
    const CommandHooks& hooks = commandHooks();

    // File menu.
    command(QStringLiteral("mnuFileOpenR"), [] { DesktopLinks::openFolder(QFileInfo(appState().databasePath).absolutePath()); });
    // The printed forms are saved in "Документы" of the data folder.
    command(QStringLiteral("mnuFileDocs"), [] { DesktopLinks::openFolder(Folders::dataSubfolder(QStringLiteral("Документы"))); });
    commandWhile(QStringLiteral("mnuFileClose"), hasActiveChild, [this] {
        if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
            sub->close();
    });
    commandWhile(QStringLiteral("mnuFilePrint"), hasChildCommands, [this] {
        if (ChildWindowCommands* child = activeChildCommands())
            child->printWindow();
    });
    if (hooks.createNewDatabase)
        command(QStringLiteral("mnuFileCr"), [] { NewDatabaseCommand::run(); });
    command(QStringLiteral("mnuFileOpen"), [] { DatabaseFileCommands::open(); });
    command(QStringLiteral("mnuFileSaveAs"), [] { DatabaseFileCommands::saveAs(); });
    command(QStringLiteral("mnuFileSaveTo"), [] { DatabaseFileCommands::copyToRemovable(); });
    command(QStringLiteral("mnuFileOpenFrom"), [] { DatabaseFileCommands::restoreFromRemovable(); });
    if (hooks.exportStoreDocuments)
        command(QStringLiteral("mnu1C"), [] { commandHooks().exportStoreDocuments(); });
    if (hooks.importIdealMenu)
        command(QStringLiteral("mnuImpSbor"), [] { IdealMenuImport::run(&IdealMenuImport::chooseWithDialog); });
    command(QStringLiteral("mnuFileExit"), [this] { close(); });

    // Edit menu.
    command(QStringLiteral("mnuEditCut"), [this] { editCommand(true, true, false); });
    command(QStringLiteral("mnuEditCopy"), [this] { editCommand(true, false, false); });
    command(QStringLiteral("mnuEditPaste"), [this] { editCommand(false, false, true); });
    if (hooks.findInList)
        command(QStringLiteral("mnuPoisk"), [] { commandHooks().findInList(); });
    if (hooks.findNextInList)
        command(QStringLiteral("mnuPoiskd"), [] { commandHooks().findNextInList(); });

    // View menu.
    command(QStringLiteral("mnuViewToolbar"), [this] { toggleBar(QStringLiteral("mnuViewToolbar")); });
    command(QStringLiteral("mnuOper"), [this] { toggleBar(QStringLiteral("mnuOper")); });
    command(QStringLiteral("mnuViewStatusBar"), [this] { toggleBar(QStringLiteral("mnuViewStatusBar")); });
    commandWhile(QStringLiteral("mnuViewRefresh"), hasChildCommands, [this] {
        if (ChildWindowCommands* child = activeChildCommands())
            child->ref();
    });

    // The "Действия" menus press a button of the active child window's own toolbar, offered while that
    // button is: an item enabled where its button is grey would do nothing.
    for (auto it = actionItemKeys().begin(); it != actionItemKeys().end(); ++it) {
        const QString key = it.value();
        commandWhile(
            it.key(),
            [this, key] {
                const ChildWindowCommands* child = activeChildCommands();
                return child && child->offersToolbarCommand(key);
            },
            [this, key] { forwardToChild(key); });
    }

    // Reference books.
    if (hooks.showOrganisationCard) {
        command(QStringLiteral("mnuUchr"), [] {
            WriteLog(QStringLiteral("Открытие окна Данные организации"));
            appState().windowCode = KindOrganisation;
            appState().currentRecordId = DbLookupValue(QStringLiteral("INF"), QStringLiteral("IDLU")).toLongLong();
            appState().copyRecord = false;
            commandHooks().showOrganisationCard();
        });
    }
    if (WindowRouter::canOpen(KindTechCard)) {
        command(QStringLiteral("mnuNovCard"), [this] {
            appState().cardDialogCardId = 0;
            appState().cardDialogFilterId = 0;
            openWindowCode(KindTechCard);
        });
    }
    // The plan days are written only where their list can then show them.
    if (WindowRouter::canOpen(KindPlanDays)) {
        command(QStringLiteral("mnuDays"), [this] {
            if (PlanDayCreation::run())
                openWindowCode(KindPlanDays);
        });
    }

    // Plan-menu analyses: always ask for the plan-menu when started from the menu.
    auto analysis = [this](const QString& name, const std::function<void()>& hook, bool statusText) {
        if (!hook)
            return;
        command(name, [this, hook, statusText] {
            appState().analysisOnCurrentMenu = false;
            if (statusText)
                setStatusText(QStringLiteral("Идет анализ плана-меню..."));
            hook();
        });
    };
    analysis(QStringLiteral("mnuPM"), hooks.analyzePlanMenuNorms, false);
    analysis(QStringLiteral("mnuPMPovtor"), hooks.analyzePlanMenuRepeats, false);
    analysis(QStringLiteral("mnuAnKall"), hooks.analyzePlanMenuDistribution, false);
    analysis(QStringLiteral("mnuAnProdCard"), hooks.analyzePlanMenuProducts, true);

    // Reports: each item that has its report runs it.
    for (const auto& [name, run] : hooks.reports) {
        if (name == QLatin1String("mnuObr") || name == QLatin1String("mnuObr1") || name == QLatin1String("mnuObr2"))
            command(name, [run] {
                // The turnover statements are counted: the first one since the start asks afresh.
                ++appState().turnoverReportCount;
                run();
            });
        else
            command(name, run);
    }

    // Forwarding items run the command of the item of the same caption elsewhere in the tree.
    auto forward = [this](const QString& name, const QString& target) {
        if (m_commands.contains(target))
            command(name, [this, target] { runCommand(target); });
    };
    forward(QStringLiteral("mnuObrOkud"), QStringLiteral("mnuObr2"));
    forward(QStringLiteral("mnuObrPos"), QStringLiteral("mnuVedPos"));
    // The quality-control items of the store and report menus open the HACCP menu's journals.
    forward(QStringLiteral("mnuBrakeragGP"), QStringLiteral("mnuKeyBrGotHassp"));
    forward(QStringLiteral("mnuBrakerajProd"), QStringLiteral("mnuKeyBrSkorProd"));
    forward(QStringLiteral("mnuOtBr"), QStringLiteral("mnuKeyBrSkorProd"));

    // HACCP.
    if (hooks.showHaccpDocuments)
        command(QStringLiteral("keyHass"), [] { commandHooks().showHaccpDocuments(); });
    // A journal the program prints is not one kept elsewhere.
    auto journalElsewhere = [this, &hooks](const QString& name, const QString& logText) {
        if (hooks.reports.contains(name)) {
            command(name, [logText, run = hooks.reports.at(name)] {
                WriteLog(logText);
                run();
            });
            return;
        }
        command(name, [logText] {
            Messages::info(QStringLiteral("Этот журнал ведется в отдельной программе учета здоровья персонала, "
                                          "которая в состав Korvel не входит. Узнать о ней можно у поставщика "
                                          "программы."));
            WriteLog(logText);
        });
    };
    journalElsewhere(QStringLiteral("mnuKeyOsmotrHassp"), QStringLiteral("Кнопка журнал мед осмотров"));
    journalElsewhere(QStringLiteral("mnuJOsmPersHassp"), QStringLiteral("Кнопка журнал здоровья персонала"));
    journalElsewhere(QStringLiteral("mnuSkladHassp"), QStringLiteral("Кнопка журнал температурного режима"));

    // Service.
    command(QStringLiteral("mnuToolsLock"), [] {
        appState().passwordSetMode = true;
        ignoringErrors([] { PasswordDialog::runSet(); });
        appState().passwordSetMode = false;
    });
    if (hooks.removeSampleDocuments)
        command(QStringLiteral("mnuDelPrimer"), [] { commandHooks().removeSampleDocuments(); });
    command(QStringLiteral("mnuToolsAcc"), [] { DatabaseFileCommands::compact(); });
    command(QStringLiteral("mnuToolsArh"), [] { DatabaseFileCommands::archive(); });
    command(QStringLiteral("mnuToolsMail"), [this] { DatabaseFileCommands::mail(this); });
    command(QStringLiteral("mnuProverka"), [this] { DatabaseFileCommands::check(this); });
    if (hooks.newPeriodDatabase)
        command(QStringLiteral("mnuNevDB"), [] { commandHooks().newPeriodDatabase(); });
    if (hooks.legalActTransition)
        command(QStringLiteral("mnuNewSanPiN"), [] { LegalActTransition::run(QDate::currentDate()); });
    command(QStringLiteral("mnuObnova"), [] { ProgramUpdate::run(); });
    if (hooks.showAutoOrderParameters) {
        command(QStringLiteral("mnuAvtPrich"), [] {
            WriteLog(QStringLiteral("Открытие параметров заказа"));
            commandHooks().showAutoOrderParameters();
        });
    }
    command(QStringLiteral("mnuToolsOptions"), [this] {
        WriteLog(QStringLiteral("Открытие параметров программы"));
        ProgramOptionsDialog::showOptions(this);
        readLegalActCode();
    });
    command(QStringLiteral("mnuAnyDesk"), [] { RemoteSupport::mnuAnyDesk(); });
    command(QStringLiteral("mnuAA"), [] { RemoteSupport::mnuAA(); });
    command(QStringLiteral("mnuSpravUD"), [] { RemoteSupport::mnuSpravUD(); });

    // Window menu.
    commandWhile(QStringLiteral("mnuWindowCascade"), hasChildren, [this] { m_mdi->cascadeSubWindows(); });
    commandWhile(QStringLiteral("mnuWindowTileHorizontal"), hasChildren, [this] { tileSubWindows(Qt::Vertical); });
    commandWhile(QStringLiteral("mnuWindowTileVertical"), hasChildren, [this] { tileSubWindows(Qt::Horizontal); });
    // The active child window fills the work area (and back): on a small screen the whole of it is seen at once.
    commandWhile(QStringLiteral("mnuWindowMaximize"), hasActiveChild, [this] {
        if (QMdiSubWindow* sub = m_mdi->activeSubWindow())
            sub->isMaximized() ? sub->showNormal() : sub->showMaximized();
    });

    // Help.
    // F1 opens the manual at the chapter about the active child window, at its beginning when none is open.
    command(QStringLiteral("mnuHelpManual"), [this] { ManualHelp::open(activeWindowChapter()); });
    // A message box over the main window opens the same chapter on F1.
    ManualHelp::activeWindowChapter() = [this] { return activeWindowChapter(); };
    command(QStringLiteral("mnuBrowser"), [] { OpenAssistant(true); });
    command(QStringLiteral("mnuTPemail"), [this] {
        WriteLog(QStringLiteral("Письмо в ТП"));
        SupportLetterDialog::showLetter(this);
    });
    command(QStringLiteral("mnuHelpAbout"), [this] {
        WriteLog(QStringLiteral("О программе"));
        AboutDialog::showAbout(this);
    });
}

void MainWindow::commandWhile(const QString& name, std::function<bool()> ready, std::function<void()> run)
{
    command(name, std::move(run));
    m_readiness.insert(name, std::move(ready));
}
