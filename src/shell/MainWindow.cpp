#include "shell/MainWindow.h"
#include "platform/core/WindowWork.h"

#include "data/common/ActionLog.h"
#include "data/common/AppState.h"
#include "data/common/DbAccess.h"
#include "data/common/StoredWindowNames.h"
#include "data/maintenance/DatabaseClaim.h"
#include "data/maintenance/DatabaseCopies.h"
#include "platform/core/LongWork.h"
#include "data/maintenance/NameCleanups.h"
#include "data/views/MainWindowPlacement.h"
#include "platform/controls/ControlNames.h"
#include "platform/controls/MenuBarRows.h"
#include "platform/controls/WorkAreaScroll.h"
#include "platform/controls/ToolBarRows.h"
#include "platform/core/DialogParent.h"
#include "platform/core/Folders.h"
#include "platform/core/IgnoringErrors.h"
#include "platform/core/ManualHelp.h"
#include "platform/core/Settings.h"
#include "shell/BooleanText.h"
#include "shell/CommandHooks.h"
#include "shell/DatabaseFileCommands.h"
#include "shell/MainWindowItems.h"
#include "shell/MenuBuilder.h"
#include "shell/ToolbarBuilder.h"
#include "shell/ToolbarTree.h"
#include "shell/UpdaterHandOver.h"
#include "shell/WorkTables.h"
#include "shell/dialogs/AssistantWindow.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/ProgramOptionsDialog.h"
#include "shell/dialogs/ShellHooks.h"

#include <QCloseEvent>
#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

namespace {
// The screen height (in the program's own pixels) under which the main window's toolbars take small icons.
constexpr int kLowScreenHeight = 600;
}  // namespace

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(StoredWindowNames::of(staticMetaObject.className()));
    buildWindow();
    registerCommands();
    applyAvailability();
    startWork();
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
    // What a screen reader is told of the controls, and how it presses them, holds from the first control.
    ControlNames::watch();
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A closed window gives way to the one the user was in before it (a document to its journal), not to
    // the one opened first.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    setCentralWidget(m_mdi);
    WorkAreaScroll::followKeyboard(m_mdi);

    // The menu bar goes on in rows where the window is narrower than its menus.
    m_menuRows = new MenuBarRows(this);
    MenuBuilder::Result menus = MenuBuilder::build(m_menuRows->first(), [this](const QString& name) { runCommand(name); });
    setMenuBar(m_menuRows);
    m_items = menus.actions;
    m_menus = menus.menus;
    for (const QString& toggle : {QStringLiteral("mnuViewToolbar"), QStringLiteral("mnuOper"),
                                  QStringLiteral("mnuViewStatusBar")})
        m_items.value(toggle)->setCheckable(true);
    if (QMenu* windowMenu = m_menus.value(QStringLiteral("mnuWindow")))
        connect(windowMenu, &QMenu::aboutToShow, this, &MainWindow::fillWindowList);

    ToolbarBuilder::Result main = ToolbarBuilder::build(
        this, QStringLiteral("tbToolBar"), QStringLiteral("Панель инструментов"), ToolbarTree::mainButtons(),
        ToolbarTree::mainMenuItems(), [this](const QString& key) { runMainToolbarCommand(key); },
        [this](const QString& key, const QString& text) { runMainToolbarMenuItem(key, text); });
    addToolBarBreak();
    ToolbarBuilder::Result operations = ToolbarBuilder::build(
        this, QStringLiteral("Toolbar11"), QStringLiteral("Панель операций"), ToolbarTree::operationButtons(),
        ToolbarTree::operationMenuItems(), [this](const QString& key) { runOperationCommand(key); },
        [this](const QString& key, const QString&) { runOperationMenuItem(key); });
    m_mainBar = main.bar;
    m_operationsBar = operations.bar;
    // On a low screen (a laptop's at twice the scale) the buttons take the small icons, so that their rows
    // leave the work area room for a document window.
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen && screen->availableGeometry().height() < kLowScreenHeight) {
        const int small = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
        for (QToolBar* bar : {m_mainBar, m_operationsBar})
            bar->setIconSize(QSize(small, small));
    }
    // Where the window is narrower than a toolbar's buttons they go on in rows under it, none behind "››".
    new ToolBarRows(m_mainBar);
    new ToolBarRows(m_operationsBar);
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

// ---- finding controls -----------------------------------------------------------------------------

QAction* MainWindow::menuItem(const QString& name) { return m_items.value(name); }
QMenu* MainWindow::menu(const QString& name) { return m_menus.value(name); }
QList<QAction*> MainWindow::topMenus() const { return m_menuRows->menus(); }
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

// ---- load and unload ------------------------------------------------------------------------------

void MainWindow::startWork()
{
    AppState& state = appState();
    state.searchDialogWindowCode = -1;
    state.mainWindowLoaded = true;
    MainWindowHost::install(this);
    StatusReporter::install(this);
    DialogParent::setMainWindow(this);
    // The program is not closed under a dialog a command has up, however «Выход» is reached.
    WindowWork::guardCloses();
    ShellHooks& hooks = shellHooks();
    hooks.runCommand = [this](const QString& member) { runCommand(member); };
    // What the menu shows grey, a link does not run either.
    hooks.isCommandAvailable = [this](const QString& member) {
        const QString name = itemName(member);
        return offers(name) && m_wanted.value(name, true);
    };
    hooks.setNormsCommandsEnabled = [this](bool on) { setNormsCommandsEnabled(on); };
    hooks.switchStore = [this](bool on) { ВключениеВыключениеСклада(on); };

    ignoringErrors([this] { RestoreMainWindowPlacement(this, m_menuRows->oneRowWidth()); });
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
    if (!allClosed || !dailyArchiveWhole()) {
        event->ignore();
        return;
    }
    finishWork();
    m_unloaded = true;
    uninstall();
    event->accept();
}

bool MainWindow::dailyArchiveWhole()
{
    // The daily archive still being made (a large file, ended soon after the day's first start) is
    // finished while the window is there, as long work the user sees; the file is then free as soon
    // as the window goes. "Прервать" keeps the program open, and the archive goes on.
    if (DatabaseCopies::finishDailyArchiveWithin(200))
        return true;
    // The work is over: the copy no longer gives way to it, and a large file's copy is kept unzipped
    // rather than hold the end while it is zipped.
    DatabaseCopies::hurryDailyArchive();
    LongWork work(QStringLiteral("Дописывается ежедневная архивная копия базы данных. Программа закроется, когда копия будет "
                                 "сохранена..."),
                  1000);
    try {
        while (!DatabaseCopies::finishDailyArchiveWithin(50))
            work.step(std::max(0, DatabaseCopies::dailyArchivePermille()));
    } catch (const WorkStopped&) {
        setStatusText(QStringLiteral("Сохраняется ежедневная архивная копия базы данных..."));
        return false;
    }
    return true;
}

void MainWindow::finishWork()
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
    // This copy's scratch folder goes with it, and "Tempp" when nothing else is left in it.
    Folders::removeScratchFolder();
    QDir(Folders::dataFolder()).rmdir(QStringLiteral("Tempp"));
    // The database is closed as the program ends (WorkingDatabase::close), which then frees it for another
    // copy of the program; a start of one meanwhile waits for this copy to end.
    DatabaseClaim::markEnding();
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
