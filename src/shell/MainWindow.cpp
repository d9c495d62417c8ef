#include "shell/MainWindow.h"
#include "data/common/StoredWindowNames.h"
#include "platform/core/DialogParent.h"
#include "platform/core/ManualHelp.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/ChildWindowCommands.h"
#include "data/common/DbAccess.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/DatabaseCheckAndRepair.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/NameCleanups.h"
#include "data/views/MainWindowPlacement.h"
#include "platform/core/Folders.h"
#include "platform/core/Messages.h"
#include "platform/core/Settings.h"
#include "shell/BooleanText.h"
#include "shell/CommandHooks.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/IdealMenuImport.h"
#include "shell/NewDatabaseCommand.h"
#include "shell/LegalActTransition.h"
#include "shell/MainWindowItems.h"
#include "shell/MenuBuilder.h"
#include "shell/MenuTree.h"
#include "shell/PlanDayCreation.h"
#include "shell/ToolbarBuilder.h"
#include "shell/ToolbarTree.h"
#include "shell/UpdaterHandOver.h"
#include "shell/WorkTables.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/ProgramUpdate.h"
#include "shell/dialogs/RemoteSupport.h"
#include "shell/dialogs/ShellHooks.h"
#include "shell/dialogs/UserManual.h"
#include "shell/dialogs/AboutDialog.h"
#include "shell/dialogs/AssistantWindow.h"
#include "shell/dialogs/PasswordDialog.h"
#include "shell/dialogs/ProgramOptionsDialog.h"
#include "shell/dialogs/SupportLetterDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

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

QString itemName(const QString& member)
{
    return member.endsWith(QLatin1String("_Click")) ? member.left(member.size() - 6) : member;
}

template <class F>
void ignoringErrors(F&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    buildWindow();
    registerCommands();
    applyAvailability();
    Form_Load();
}

MainWindow::~MainWindow()
{
    // The child windows close while the base class goes; nothing of this class may answer them then.
    m_mdi->disconnect(this);
    ManualHelp::activeWindowChapter() = {};
    uninstall();
}

QString MainWindow::activeWindowChapter() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    return sub ? ManualHelp::chapterOf(sub->widget()) : QString();
}

// ---- building -------------------------------------------------------------------------------------

void MainWindow::buildWindow()
{
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdi);

    MenuBuilder::Result menus = MenuBuilder::build(menuBar(), [this](const QString& name) { runCommand(name); });
    m_items = menus.actions;
    m_menus = menus.menus;
    for (const QString& toggle : {QStringLiteral("mnuViewToolbar"), QStringLiteral("mnuOper"),
                                  QStringLiteral("mnuViewStatusBar")})
        m_items.value(toggle)->setCheckable(true);
    if (QMenu* windowMenu = m_menus.value(QStringLiteral("mnuWindow")))
        connect(windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowList);

    ToolbarBuilder::Result main = ToolbarBuilder::build(
        this, QStringLiteral("tbToolBar"), QStringLiteral("Панель инструментов"), ToolbarTree::mainButtons(),
        ToolbarTree::mainMenuItems(), [this](const QString& key) { tbToolBar_ButtonClick(key); },
        [this](const QString& key, const QString& text) { tbToolBar_ButtonMenuClick(key, text); });
    addToolBarBreak();
    ToolbarBuilder::Result operations = ToolbarBuilder::build(
        this, QStringLiteral("Toolbar11"), QStringLiteral("Панель операций"), ToolbarTree::operationButtons(),
        ToolbarTree::operationMenuItems(), [this](const QString& key) { Toolbar11_ButtonClick(key); },
        [this](const QString& key, const QString&) { Toolbar11_ButtonMenuClick(key); });
    m_mainBar = main.bar;
    m_operationsBar = operations.bar;
    for (const auto* r : {&main, &operations}) {
        for (auto it = r->buttons.begin(); it != r->buttons.end(); ++it)
            m_buttons.insert(it.key(), it.value());
        for (auto it = r->placements.begin(); it != r->placements.end(); ++it)
            m_placements.insert(it.key(), it.value());
        for (auto it = r->menuItems.begin(); it != r->menuItems.end(); ++it)
            m_toolMenuItems.insert(it.key(), it.value());
    }

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(this);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setContentsMargins(4, 0, 4, 0);
    }
    m_panels[0]->setText(QStringLiteral("Status"));
    bar->addWidget(m_panels[0], 1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setMaximumWidth(200);
    m_progress->setVisible(false);
    bar->addPermanentWidget(m_progress);
    bar->addPermanentWidget(m_panels[1]);
    bar->addPermanentWidget(m_panels[2]);
    auto* clock = new QTimer(this);
    clock->setInterval(1000);
    connect(clock, &QTimer::timeout, this, &MainWindow::updateClock);
    clock->start();
    updateClock();
}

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
            child->bPrint_Click();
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

    // The "Действия" menus press a button of the active child window's own toolbar.
    for (auto it = actionItemKeys().begin(); it != actionItemKeys().end(); ++it) {
        const QString key = it.value();
        commandWhile(it.key(), hasChildCommands, [this, key] { forwardToChild(key); });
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

bool MainWindow::offers(const QString& name) const
{
    if (!m_commands.contains(name))
        return false;
    const auto ready = m_readiness.constFind(name);
    return ready == m_readiness.constEnd() || ready.value()();
}

bool MainWindow::menuOffersItem(const QString& menuName) const
{
    const auto& items = MenuTree::items();
    for (size_t i = 0; i < items.size(); ++i) {
        if (QString::fromUtf16(items[i].name) != menuName)
            continue;
        for (size_t j = i + 1; j < items.size() && items[j].level > items[i].level; ++j) {
            const MenuItemDef& item = items[j];
            if (item.command != MenuCommand::Menu && item.command != MenuCommand::Separator
                && offers(QString::fromUtf16(item.name)))
                return true;
        }
        return false;
    }
    return false;
}

bool MainWindow::isCommandAvailable(const QString& name) const
{
    if (offers(name))
        return true;
    if (const MenuItemDef* def = MenuTree::find(name)) {
        if (def->command == MenuCommand::Menu)
            return menuOffersItem(name);
        return def->command == MenuCommand::Separator;
    }
    // A toolbar button: its own command or one of its menu's items.
    const auto isAvailableButton = [this, &name](const std::vector<ToolButtonDef>& buttons,
                                                 const std::vector<ToolMenuItemDef>& items) -> int {
        for (const ToolButtonDef& b : buttons) {
            if (QString::fromUtf16(b.key) != name)
                continue;
            if (offers(QString::fromUtf16(b.command)))
                return 1;
            for (const ToolMenuItemDef& item : items) {
                if (QString::fromUtf16(item.buttonKey) == name && offers(QString::fromUtf16(item.command)))
                    return 1;
            }
            return 0;
        }
        for (const ToolMenuItemDef& item : items) {
            if (QString::fromUtf16(item.key) == name)
                return offers(QString::fromUtf16(item.command)) ? 1 : 0;
        }
        return -1;
    };
    int found = isAvailableButton(ToolbarTree::mainButtons(), ToolbarTree::mainMenuItems());
    if (found < 0)
        found = isAvailableButton(ToolbarTree::operationButtons(), ToolbarTree::operationMenuItems());
    return found == 1 || name == QLatin1String("tbToolBar") || name == QLatin1String("Toolbar11");
}

void MainWindow::refreshEnabled(const QString& name)
{
    const bool on = m_wanted.value(name, true) && isCommandAvailable(name);
    if (QToolButton* button = m_buttons.value(name)) {
        button->setEnabled(on);
        // A drop-down button whose own command is not offered opens its menu wherever it is pressed.
        if (button->menu()) {
            const QString own = toolCommand(name);
            button->setPopupMode(!own.isEmpty() && offers(own) ? QToolButton::MenuButtonPopup
                                                               : QToolButton::InstantPopup);
        }
    } else if (QAction* item = m_items.value(name)) {
        if (!item->isSeparator())
            item->setEnabled(on);
    } else if (QAction* toolItem = m_toolMenuItems.value(name)) {
        if (!toolItem->isSeparator())
            toolItem->setEnabled(on);
    }
}

void MainWindow::refreshAllEnabled()
{
    for (const MenuItemDef& def : MenuTree::items())
        refreshEnabled(QString::fromUtf16(def.name));
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        refreshEnabled(it.key());
    for (auto it = m_toolMenuItems.begin(); it != m_toolMenuItems.end(); ++it)
        refreshEnabled(it.key());
    // One "Действия" stays on the menu bar, the one of the active window, whatever order windows took turns in.
    ChildWindowCommands* child = activeChildCommands();
    setActionsMenu(child ? child->actionsMenuName() : QString());
}

void MainWindow::applyAvailability()
{
    // Items created disabled stay so until the program enables them.
    for (const MenuItemDef& def : MenuTree::items())
        if (def.flags & MenuItemDef::Disabled)
            m_wanted.insert(QString::fromUtf16(def.name), false);
    refreshAllEnabled();
    // Commands that act on a child window follow the windows that open, close and take turns.
    // Once more after the events of the change, when a closing window has left the area's list.
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // "Закрыть окно" owns Ctrl+F4 and Ctrl+W: the child window's own menu gives them up, or the keys
        // would be claimed twice and close nothing.
        if (sub && sub->systemMenu()) {
            const QList<QKeySequence> ours = m_items.value(QStringLiteral("mnuFileClose"))->shortcuts();
            for (QAction* a : sub->systemMenu()->actions()) {
                QList<QKeySequence> keys = a->shortcuts();
                if (keys.removeIf([&ours](const QKeySequence& k) { return ours.contains(k); }) > 0)
                    a->setShortcuts(keys);
            }
        }
        refreshAllEnabled();
        QTimer::singleShot(0, this, [this] { refreshAllEnabled(); });
    });
}

// ---- finding controls -----------------------------------------------------------------------------

QAction* MainWindow::menuItem(const QString& name) { return m_items.value(name); }
QMenu* MainWindow::menu(const QString& name) { return m_menus.value(name); }
QToolButton* MainWindow::toolButton(const QString& key) const { return m_buttons.value(key); }
QAction* MainWindow::toolMenuItem(const QString& key) const { return m_toolMenuItems.value(key); }

QString MainWindow::panelText(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

bool MainWindow::isControlVisible(const QString& name) const
{
    if (name == QLatin1String("tbToolBar"))
        return !m_mainBar->isHidden();
    if (name == QLatin1String("Toolbar11"))
        return !m_operationsBar->isHidden();
    if (QAction* placement = m_placements.value(name))
        return placement->isVisible();
    if (QAction* item = m_items.value(name))
        return item->isVisible();
    if (QAction* item = m_toolMenuItems.value(name))
        return item->isVisible();
    return false;
}

bool MainWindow::isControlEnabled(const QString& name) const
{
    if (QToolButton* button = m_buttons.value(name))
        return button->isEnabled();
    if (QAction* item = m_items.value(name))
        return item->isEnabled();
    if (QAction* item = m_toolMenuItems.value(name))
        return item->isEnabled();
    return false;
}

void MainWindow::setControlVisible(const QString& name, bool visible)
{
    if (name == QLatin1String("tbToolBar"))
        m_mainBar->setVisible(visible);
    else if (name == QLatin1String("Toolbar11"))
        m_operationsBar->setVisible(visible);
    else if (QAction* placement = m_placements.value(name))
        placement->setVisible(visible);
    else if (QAction* item = m_items.value(name))
        item->setVisible(visible);
}

void MainWindow::setControlEnabled(const QString& name, bool enabled)
{
    // A command the program does not offer stays disabled whatever the options say.
    m_wanted.insert(name, enabled);
    refreshEnabled(name);
}

// ---- commands -------------------------------------------------------------------------------------

bool MainWindow::runCommand(const QString& member)
{
    const QString name = itemName(member);
    if (!offers(name))
        return false;
    const auto it = m_commands.constFind(name);
    ignoringErrors(it.value());
    return true;
}

void MainWindow::openWindowCode(int code)
{
    ignoringErrors([code] {
        appState().windowCode = code;
        OpenReferenceWindow(false);
    });
}

ChildWindowCommands* MainWindow::activeChildCommands() const
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    if (!sub)
        return nullptr;
    if (auto* commands = dynamic_cast<ChildWindowCommands*>(sub->widget()))
        return commands;
    return dynamic_cast<ChildWindowCommands*>(sub);
}

void MainWindow::forwardToChild(const QString& childKey)
{
    if (ChildWindowCommands* child = activeChildCommands())
        child->Toolbar1_ButtonClick(childKey);
}

QString MainWindow::toolCommand(const QString& key) const
{
    for (const auto* buttons : {&ToolbarTree::mainButtons(), &ToolbarTree::operationButtons()})
        for (const ToolButtonDef& b : *buttons)
            if (QString::fromUtf16(b.key) == key)
                return QString::fromUtf16(b.command);
    return QString();
}

QString MainWindow::toolMenuCommand(const QString& key) const
{
    for (const auto* items : {&ToolbarTree::mainMenuItems(), &ToolbarTree::operationMenuItems()})
        for (const ToolMenuItemDef& item : *items)
            if (QString::fromUtf16(item.key) == key)
                return QString::fromUtf16(item.command);
    return QString();
}

void MainWindow::tbToolBar_ButtonClick(const QString& key)
{
    // The buttons carry no caption, so the entry is the prefix alone.
    WriteLog(QStringLiteral("Кнопка тулбара "));
    const QString cmd = toolCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::tbToolBar_ButtonMenuClick(const QString& key, const QString& text)
{
    WriteLog(QStringLiteral("Кнопка тулбара ") + text);
    const QString cmd = toolMenuCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::Toolbar11_ButtonClick(const QString& key)
{
    const QString cmd = toolCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::Toolbar11_ButtonMenuClick(const QString& key)
{
    const QString cmd = toolMenuCommand(key);
    if (!cmd.isEmpty())
        runCommand(cmd);
}

void MainWindow::toggleBar(const QString& name)
{
    QAction* item = m_items.value(name);
    const bool on = item->isChecked();   // QAction has already inverted the check mark
    if (name == QLatin1String("mnuViewToolbar"))
        m_mainBar->setVisible(on);
    else if (name == QLatin1String("mnuOper"))
        m_operationsBar->setVisible(on);
    else
        statusBar()->setVisible(on);
}

void MainWindow::tileSubWindows(Qt::Orientation orientation)
{
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::StackingOrder))
        if (sub->isVisible() && !sub->isMinimized())
            windows.append(sub);
    if (windows.isEmpty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = static_cast<int>(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* sub = windows.at(i);
        if (sub->isMaximized())
            sub->showNormal();
        if (orientation == Qt::Vertical) {   // one above the other
            const int h = area.height() / n;
            sub->setGeometry(0, i * h, area.width(), i == n - 1 ? area.height() - i * h : h);
        } else {                             // side by side
            const int w = area.width() / n;
            sub->setGeometry(i * w, 0, i == n - 1 ? area.width() - i * w : w, area.height());
        }
    }
}

void MainWindow::editCommand(bool copy, bool clear, bool paste)
{
    QMdiSubWindow* sub = m_mdi->activeSubWindow();
    QWidget* focus = QApplication::focusWidget();
    if (!sub || !focus || !sub->isAncestorOf(focus))
        return;
    QClipboard* clipboard = QApplication::clipboard();
    auto setText = [&](const QString& text) {
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            edit->setText(text);
        else if (auto* combo = qobject_cast<QComboBox*>(focus))
            combo->setEditText(text);
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
            plain->setPlainText(text);
        else if (auto* rich = qobject_cast<QTextEdit*>(focus))
            rich->setPlainText(text);
    };
    QString text;
    bool hasText = true;
    if (auto* edit = qobject_cast<QLineEdit*>(focus))
        text = edit->text();
    else if (auto* combo = qobject_cast<QComboBox*>(focus))
        text = combo->currentText();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        text = plain->toPlainText();
    else if (auto* rich = qobject_cast<QTextEdit*>(focus))
        text = rich->toPlainText();
    else
        hasText = false;
    if (!hasText)
        return;
    if (copy)
        clipboard->setText(text);
    if (clear)
        setText(QString());
    if (paste)
        setText(clipboard->text());
}

void MainWindow::fillWindowList()
{
    QMenu* windowMenu = m_menus.value(QStringLiteral("mnuWindow"));
    for (QAction* a : m_windowListActions) {
        windowMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty())
        return;
    m_windowListActions.append(windowMenu->addSeparator());
    int number = 1;
    for (QMdiSubWindow* sub : windows) {
        QAction* a = windowMenu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(sub->windowTitle()));
        a->setCheckable(true);
        a->setChecked(sub == m_mdi->activeSubWindow());
        connect(a, &QAction::triggered, this, [this, sub] { m_mdi->setActiveSubWindow(sub); });
        m_windowListActions.append(a);
    }
}

void MainWindow::updateClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_panels[1]->setText(now.toString(QStringLiteral("dd.MM.yyyy")));
    m_panels[2]->setText(now.toString(QStringLiteral("H:mm")));
}

// ---- services to other windows --------------------------------------------------------------------

void MainWindow::setSearchItemsEnabled(bool enabled)
{
    setControlEnabled(QStringLiteral("mnuPoisk"), enabled);
    setControlEnabled(QStringLiteral("mnuPoiskd"), enabled);
}

void MainWindow::setStatusText(const QString& text)
{
    m_panels[0]->setText(text);
}

void MainWindow::setProgressRange(int max)
{
    if (max <= 0) {
        m_progress->setVisible(false);
        return;
    }
    m_progress->setRange(0, max);
    m_progress->setValue(0);
    m_progress->setVisible(true);
}

void MainWindow::setProgressValue(int value)
{
    m_progress->setValue(value);
}

void MainWindow::setNormsCommandsEnabled(bool enabled)
{
    for (const QString& name : MainWindowItems::normItems())
        setControlEnabled(name, enabled);
    if (AssistantWindow* assistant = assistantWindow())
        assistant->refreshLinks();
}

void MainWindow::readLegalActCode()
{
    bool ok = false;
    const int code = DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("NewSanpin")).toInt(&ok);
    if (ok)
        appState().newSanpin = code;
}

void MainWindow::applyNormSwitch()
{
    const auto norms = BooleanText::parse(DbLookupValue(QStringLiteral("select * from INF;"), QStringLiteral("norms")));
    setNormsCommandsEnabled(norms.value_or(false));
}

void MainWindow::showTitle()
{
    const AppState& state = appState();
    const QString file = state.databasePrepared ? QFileInfo(state.databasePath).fileName() : QString();
    setWindowTitle(file.isEmpty() ? state.mainWindowTitle : state.mainWindowTitle + QStringLiteral(" - ") + file);
}

void MainWindow::redoDatabaseSetUp()
{
    AppState& state = appState();
    if (!state.databasePrepared) {
        showTitle();
        ShowDatabaseMenus(false);
        applyNormSwitch();
        setStatusText(QString());
        return;
    }
    if (m_databaseMenusShut)
        ShowDatabaseMenus(true);
    ignoringErrors([] { DatabaseCheckAndRepair(true, true); });
    ignoringErrors([] { SetDefaultCollectionName(); });
    applyNormSwitch();
    // A database without the store option shows the store items as they were designed.
    const auto store = BooleanText::parse(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("VestSkl")));
    ВключениеВыключениеСклада(store.value_or(true));
    if (commandHooks().seedSeasonalLosses)
        ignoringErrors([] { commandHooks().seedSeasonalLosses(); });
    ignoringErrors([] { ReplaceLineBreaksInNames(); });
    readLegalActCode();
    showTitle();
    setStatusText(QStringLiteral("Готово"));
}

void MainWindow::ShowDatabaseMenus(bool show)
{
    m_databaseMenusShut = !show;
    for (const QString& name : MainWindowItems::databaseShownItems())
        setControlVisible(name, show);
    for (const QString& name : MainWindowItems::databaseEnabledItems())
        setControlEnabled(name, show);
    const auto vn = BooleanText::parse(GetSetting(QStringLiteral("User"), QStringLiteral("vn"), QStringLiteral("False")));
    setControlEnabled(QStringLiteral("mnuNorms"), vn.value_or(false));
    for (const ToolButtonDef& b : ToolbarTree::mainButtons())
        if (b.kind != ToolButtonDef::Separator)
            setControlEnabled(QString::fromUtf16(b.key), show);
    for (const QString& key : MainWindowItems::alwaysEnabledButtons())
        setControlEnabled(key, true);
    setControlEnabled(QStringLiteral("keyStart"), show);
}

void MainWindow::ВключениеВыключениеСклада(bool viklVkl)
{
    for (const QString& name : MainWindowItems::storeItems())
        setControlVisible(name, viklVkl);
    if (!viklVkl)
        UnloadChildWindows();
    m_mainBar->setVisible(m_items.value(QStringLiteral("mnuViewToolbar"))->isChecked());
}

QList<QWidget*> MainWindow::loadedWindows() const
{
    // The router's windows (the child windows, then its modal or hidden ones), each as the window that
    // closes it, then any other open window of the program.
    QList<QWidget*> windows;
    for (QWidget* w : WindowRouter::loadedWindows()) {
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        windows.append(sub ? sub : w);
    }
    for (QMdiSubWindow* sub : m_mdi->subWindowList(QMdiArea::CreationOrder))
        if (!windows.contains(sub))
            windows.append(sub);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !qobject_cast<QMenu*>(w) && !windows.contains(w))
            windows.append(w);
    return windows;
}

void MainWindow::UnloadChildWindows()
{
    const QList<QWidget*> windows = loadedWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        QWidget* w = *it;
        auto* sub = qobject_cast<QMdiSubWindow*>(w);
        const bool isAssistant = w->objectName() == StoredWindowNames::of("AssistantWindow")
                                 || (sub && sub->widget() && sub->widget()->objectName() == StoredWindowNames::of("AssistantWindow"));
        if (!isAssistant)
            w->close();
    }
}

bool MainWindow::UnLoadAll(bool all)
{
    const QList<QWidget*> windows = loadedWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        if (!(*it)->close())
            return false;
    }
    if (all && !m_unloading)
        return close();
    return true;
}

// ---- load and unload ------------------------------------------------------------------------------

void MainWindow::Form_Load()
{
    AppState& state = appState();
    state.searchDialogWindowCode = -1;
    state.mainWindowLoaded = true;
    MainWindowHost::install(this);
    StatusReporter::install(this);
    DialogParent::setMainWindow(this);
    ShellHooks& hooks = shellHooks();
    hooks.runCommand = [this](const QString& member) { runCommand(member); };
    // What the menu shows grey, a link does not run either.
    hooks.isCommandAvailable = [this](const QString& member) {
        const QString name = itemName(member);
        return offers(name) && m_wanted.value(name, true);
    };
    hooks.setNormsCommandsEnabled = [this](bool on) { setNormsCommandsEnabled(on); };
    hooks.switchStore = [this](bool on) { ВключениеВыключениеСклада(on); };

    ignoringErrors([this] { RestoreMainWindowPlacement(this); });
    ignoringErrors([] { UpdaterHandOver::FinishUpdaterReplacement(); });
    state.searchInProgress = false;

    // View toggles: the check marks from the settings; the status bar follows its mark.
    const QStringList keys = {QStringLiteral("Tool0"), QStringLiteral("Tool1"), QStringLiteral("StBar")};
    const QStringList items = {QStringLiteral("mnuViewToolbar"), QStringLiteral("mnuOper"),
                               QStringLiteral("mnuViewStatusBar")};
    for (int i = 0; i < keys.size(); ++i) {
        const auto mark = BooleanText::parse(GetSetting(QStringLiteral("Settings"), keys.at(i), QStringLiteral("1")));
        if (mark)
            m_items.value(items.at(i))->setChecked(*mark);
    }
    statusBar()->setVisible(m_items.value(QStringLiteral("mnuViewStatusBar"))->isChecked());

    if (state.databasePrepared)
        ignoringErrors([] { SetDefaultCollectionName(); });
    else
        ShowDatabaseMenus(false);

    for (const QString& name : MainWindowItems::hiddenAtLoad())
        setControlVisible(name, false);

    for (const QString& folder : {QStringLiteral("Архив"), QStringLiteral("Документы"), QStringLiteral("Импорт"),
                                  QStringLiteral("Экспорт")})
        ignoringErrors([&folder] { Folders::dataSubfolder(folder); });

    applyNormSwitch();

    for (const QString& name : MainWindowItems::hiddenFryerAndDietItems())
        setControlVisible(name, false);

    if (QFileInfo::exists(state.assistantPagePath)) {
        ignoringErrors([] { OpenAssistant(false); });
    } else {
        setControlVisible(QStringLiteral("mnuBrowser"), false);
        setControlVisible(QStringLiteral("keyStart"), false);
    }

    showTitle();
    if (state.databasePrepared) {
        const auto store = BooleanText::parse(DbLookupValue(QStringLiteral("select * from inf"), QStringLiteral("VestSkl")));
        if (store)
            ВключениеВыключениеСклада(*store);
        if (commandHooks().seedSeasonalLosses)
            ignoringErrors([] { commandHooks().seedSeasonalLosses(); });
        ignoringErrors([] { ReplaceLineBreaksInNames(); });
    }
    showTitle();
    WriteLog(QStringLiteral("Открыто главное окно"));
    setStatusText(QStringLiteral("Готово"));
    // The daily archive is made once the window shows, without holding up the work.
    if (state.databasePrepared)
        QTimer::singleShot(0, this, [] { DatabaseFileCommands::archiveOfTheDay(); });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_unloaded) {
        event->accept();
        return;
    }
    // Every other window closes first; one that refuses keeps the program open, and then nothing of the
    // unload runs: an open menu-requirement window keeps its work copy.
    m_unloading = true;
    const bool allClosed = UnLoadAll(true);
    m_unloading = false;
    if (!allClosed) {
        event->ignore();
        return;
    }
    Form_Unload();
    m_unloaded = true;
    uninstall();
    event->accept();
}

void MainWindow::Form_Unload()
{
    ignoringErrors([this] {
        SaveMainWindowPlacement(this);
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Tool0"),
                    BooleanText::format(m_items.value(QStringLiteral("mnuViewToolbar"))->isChecked()));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Tool1"),
                    BooleanText::format(m_items.value(QStringLiteral("mnuOper"))->isChecked()));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("StBar"),
                    BooleanText::format(m_items.value(QStringLiteral("mnuViewStatusBar"))->isChecked()));
    });
    WorkTables::emptyOnUnload();
    // The daily archive under way is finished before the program goes.
    DatabaseCopies::finishDailyArchive();
    // The folder of unpacked packages and probes goes when nothing is left in it.
    QDir(Folders::dataFolder()).rmdir(QStringLiteral("Tempp"));
}

void MainWindow::uninstall()
{
    // The hooks were installed together with the host, so they are ours while the host is.
    if (MainWindowHost::instance() == this) {
        MainWindowHost::install(nullptr);
        shellHooks() = ShellHooks();
    }
    if (&StatusReporter::current() == static_cast<StatusReporter*>(this))
        StatusReporter::install(nullptr);
    DialogParent::setMainWindow(nullptr);
}
