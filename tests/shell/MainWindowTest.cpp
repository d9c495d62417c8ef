#include "support/LogLines.h"
#include "ShellTestDatabase.h"
#include "support/ScriptedMessages.h"
#include "support/TempDir.h"

#include "data/common/AppState.h"
#include "data/common/ChildWindowCommands.h"
#include "data/common/DbAccess.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowCodes.h"
#include "data/common/WindowRouter.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/CommandHooks.h"
#include "shell/MenuTree.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/ShellHooks.h"
#include "support/ScriptedMessages.h"
#include "shell/MainWindow.h"

#include <QAccessible>
#include <QAction>
#include <QCoreApplication>
#include <QCloseEvent>
#include <QUrl>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMap>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A child window standing in for the list window: it records the members the main window calls.
class RecordingChild : public QWidget, public ChildWindowCommands {
public:
    explicit RecordingChild(int code)
        : code(code)
    {
        // In this body the name means the constructor's parameter, which hides the field of the
        // same name; both hold the same value by now.
        setWindowTitle(kindWindowTitle(code));
    }
    // Records its call under a short label and reports success; the test that reads the list
    // compares these labels, not the C++ member names.
    bool ref() override
    {
        calls << QStringLiteral("ref");
        return true;
    }
    // The recorded label differs from the member's name, so the expected lists speak of
    // "bPrint_Click" where this member ran.
    bool printWindow() override
    {
        calls << QStringLiteral("bPrint_Click");
        return true;
    }
    // The key is joined to the label after a blank, so the key keyAdd is recorded as
    // "Toolbar1_ButtonClick keyAdd".
    bool runToolbarCommand(const QString& key) override
    {
        calls << QStringLiteral("Toolbar1_ButtonClick ") + key;
        return true;
    }
    int code;
    // Calls in the order they came. The list is not cleared between commands, so a comparison
    // covers the child's whole history.
    QStringList calls;
};

// Gives each test a fresh folder, database and window holder, since the framework builds a new
// fixture object per test. What outlives that object, namely the settings, the application state
// and the registered factory, has to be put right in SetUp and TearDown.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The view marks are stored outside the fixture. Without this, the bars that one test
        // switched off and saved would start switched off in the next.
        for (const char* key : {"Tool0", "Tool1", "StBar"})
            DeleteSetting(appExeName(), QStringLiteral("Settings"), QString::fromLatin1(key));
        // The path lies in the new temporary folder, where no such file is created, so the
        // assistant's item and button are hidden at load whatever is installed on the machine.
        appState().assistantPagePath = m_dir.file(QStringLiteral("Помощник/index.htm"));   // no assistant
    }
    void TearDown() override
    {
        // The window goes first, while the database member is still there and before the factory
        // it may have used is taken away.
        m_window.reset();
        // A factory may hold references to locals of the test body, which are gone by now. Left
        // registered, it would also light up commands in tests that expect no window class.
        WindowRouter::unregisterFactory(WindowClass::ListWindow);
    }
    // Shows a new window and returns a pointer that the fixture keeps owning. The new window is
    // built before the assignment destroys the old one, so a test that opens twice resets m_window
    // first; otherwise two main windows would exist for a moment.
    MainWindow* open()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        return m_window.get();
    }
    // Stands before m_db because the database is created from this folder's path, and members are
    // initialised in the order of their declaration.
    TempDir m_dir;
    ShellTestDatabase m_db{m_dir.path()};
    // Declared last, so it is also destroyed first should it still hold a window when the fixture
    // goes.
    std::unique_ptr<MainWindow> m_window;
};

// The expected state of one item. The enabled value counts only where visible is true; for a
// hidden item it is not compared.
struct ItemState {
    const char* name;
    bool visible;
    bool enabled;
};

}  // namespace

// No window class is registered here, so items that open a window, such as mnuProducts1, are
// expected visible but disabled, while mnuHelpAbout, which needs none, is enabled.
TEST_F(MainWindowTest, MenuItemsHaveTheirInitialStatesAfterLoad)
{
    MainWindow* w = open();
    // Read each row as name, visible, enabled. {"mnuFileCr", true, false} is an item shown greyed;
    // in {"mnuEditCut", false, true} the last value is not checked, because the item is hidden.
    const ItemState cases[] = {
        {"mnuFile", true, true},          {"mnuFileOpenR", true, true},      {"mnuFileCr", true, false},
        {"mnuFileOpenFrom", true, true}, {"mnuImpSbor", false, false},      {"mnuExportXML", false, false},
        {"mnuEditCut", false, true},      {"mnuPoisk", true, false},         {"mnuPoiskd", true, false},
        {"mnuDeySpr", true, false},       {"keyAct", false, true},           {"mnuCutPM", true, false},
        {"mnuDS0", false, false},         {"mnuProducts1", true, false},      {"mnuDiet", false, true},
        {"mnuReceptur", true, false},      {"mnuToolsLock", false, true},     {"mnuTools0", false, true},
        {"mnuSprUsers", false, true},     {"mnuUchetZhirov", false, true},   {"mnuVidZhir", false, true},
        {"mnuOtdelenia", false, false},   {"mnuReturn", false, false},       {"mnuToolsAcc", true, true},
        {"mnuObrOkud", true, false},      {"mnuVedKon", true, false},        {"mnuHelpAbout", true, true},
        {"mnuToolsOptions", true, true},  {"mnuDays", true, false},           {"mnuViewOptions", false, false},
    };
    for (const ItemState& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        ASSERT_NE(w->menuItem(name), nullptr) << c.name;
        EXPECT_EQ(w->isControlVisible(name), c.visible) << c.name;
        if (c.visible) {   // a hidden action counts as disabled anyway
            EXPECT_EQ(w->isControlEnabled(name), c.enabled) << c.name;
        }
    }
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuPoisk"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuPoiskd"))->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuViewRefresh"))->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(w->menuItem(QStringLiteral("mnuBrowser"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+F1")));
    // The tree's caption keeps its trailing blank; the menu adds the letter that chooses it.
    EXPECT_EQ(w->menu(QStringLiteral("mnuGen"))->title().remove(QLatin1Char('&')), QStringLiteral("Общие "));

    // The bar shows the top-level menus in their order.
    QStringList titles;
    // The list of top menus holds hidden ones too, so they are filtered out before the comparison
    // with what the user sees.
    for (QAction* a : w->topMenus())
        if (a->isVisible())
            titles << a->text();
    // The ampersand stands before the letter used with Alt. «Справка» takes С, so the other
    // captions beginning with it move on: «Спр&авочники» takes А, «Ск&лад» takes Л and «С&ервис»
    // takes Е.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Файл"), QStringLiteral("&Правка"), QStringLiteral("&Вид"),
                                   QStringLiteral("&Действия"), QStringLiteral("Спр&авочники"), QStringLiteral("&Меню"), QStringLiteral("Ск&лад"),
                                   QStringLiteral("О&тчеты"), QStringLiteral("&ХАССП"), QStringLiteral("С&ервис"),
                                   QStringLiteral("&Окно"), QStringLiteral("&Справка")}));
    // Each menu of the bar opens with Alt and a letter of its own: every menu the tree puts on the bar has
    // one mnemonic, and no two share it.
    QMap<QChar, QString> letters;
    // Walks the definitions, not the built bar, so menus hidden at this moment must also have a
    // letter that does not clash once they are shown.
    for (const MenuItemDef& def : MenuTree::items()) {
        if (def.level != 0)
            continue;
        const QString caption = QString::fromUtf16(def.caption);
        // A caption without the sign gives -1. The check must stop the test there, or the letter
        // below would be read from position 0 as if it were the mnemonic.
        const qsizetype mark = caption.indexOf(QLatin1Char('&'));
        ASSERT_GE(mark, 0) << caption.toStdString() << " has no mnemonic";
        EXPECT_EQ(caption.count(QLatin1Char('&')), 1) << caption.toStdString();
        // Alt takes the letter in either case, so both are folded to one: «&Файл» is stored under
        // ф, and a «&ф» elsewhere would count as a clash.
        const QChar letter = caption.at(mark + 1).toLower();
        // The two menus of actions stand on the bar one at a time and share their caption.
        if (letters.contains(letter) && letters.value(letter) != caption)
            ADD_FAILURE() << caption.toStdString() << " and " << letters.value(letter).toStdString() << " share Alt+"
                          << QString(letter).toStdString();
        letters.insert(letter, caption);
    }
}

// An item that leads to no command must not look usable, so the check runs over the whole tree and
// not over a chosen list.
TEST_F(MainWindowTest, EveryItemOfTheTreeIsBuiltAndNoItemWithoutACommandIsEnabled)
{
    MainWindow* w = open();
    int withoutCommand = 0;
    for (const MenuItemDef& def : MenuTree::items()) {
        const QString name = QString::fromUtf16(def.name);
        ASSERT_NE(w->menuItem(name), nullptr) << name.toStdString();
        if (def.command == MenuCommand::NoCommand) {
            ++withoutCommand;
            EXPECT_FALSE(w->menuItem(name)->isEnabled()) << name.toStdString();
        }
    }
    // Pins the size of the tree: adding or removing an item means changing this number on purpose,
    // and an item lost by accident is noticed.
    EXPECT_EQ(MenuTree::items().size(), 224u);
    // Guards the loop itself. If no definition lacked a command, the check for disabled items
    // would never have run and the test would pass without proving anything.
    EXPECT_GE(withoutCommand, 4);   // the items hidden for good among them
}

TEST_F(MainWindowTest, ToolbarsCarryTheirButtonsAndDropDowns)
{
    // The factory has to be there before the window opens, because commands that open a list
    // window are enabled only when its class is registered; the checks on SpravProducts and
    // keyPrih at the end rely on it.
    WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget*) { return new QWidget; });
    MainWindow* w = open();
    EXPECT_EQ(w->tbToolBar()->objectName(), QStringLiteral("tbToolBar"));
    EXPECT_EQ(w->operationsBar()->objectName(), QStringLiteral("Toolbar11"));

    QToolButton* ration = w->toolButton(QStringLiteral("keyVedKontr"));
    ASSERT_NE(ration, nullptr);
    // Its own statement is not offered yet, so the whole button opens its menu.
    EXPECT_EQ(ration->popupMode(), QToolButton::InstantPopup);
    // Stops the test before the menu's actions are read through a null pointer.
    ASSERT_NE(ration->menu(), nullptr);
    QStringList texts;
    for (QAction* a : ration->menu()->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Ведомость контроля за рационом питания (брутто)"),
                                  QStringLiteral("Ведомость контроля за рационом питания (нетто)")}));

    // In this mode the arrow opens the menu while a click on the button itself runs the button's
    // own command, unlike the instant popup above.
    QToolButton* dishes = w->toolButton(QStringLiteral("SpravCards"));
    EXPECT_EQ(dishes->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(dishes->toolTip(), QStringLiteral("Блюда "));
    // The separator counts as an action, so the five are four commands and one line; index 1 is
    // the line and index 4 the last entry.
    ASSERT_EQ(dishes->menu()->actions().size(), 5);
    EXPECT_TRUE(dishes->menu()->actions().at(1)->isSeparator());
    EXPECT_EQ(dishes->menu()->actions().at(4)->text(), QStringLiteral("Рецептуры"));

    EXPECT_EQ(w->toolButton(QStringLiteral("keyVed"))->popupMode(), QToolButton::InstantPopup);
    QToolButton* statements = w->toolButton(QStringLiteral("keyNak"));
    EXPECT_EQ(statements->popupMode(), QToolButton::InstantPopup);
    ASSERT_EQ(statements->menu()->actions().size(), 6);
    // Entries of a button's drop-down are looked up by their own key, apart from the buttons
    // themselves.
    EXPECT_EQ(w->toolMenuItem(QStringLiteral("keyOKUD_Ved1"))->text(),
              QStringLiteral("Накопительная ведомость расхода продуктов питания (ОКУД 0504038)"));

    // Buttons keep their keys, misspellings included, and show tool tips.
    for (const char* key : {"keyUch", "kyePlan", "kyeObr", "kyeVedUch", "keyMailTP", "keyJur"})
        EXPECT_NE(w->toolButton(QString::fromLatin1(key)), nullptr) << key;
    EXPECT_EQ(w->toolButton(QStringLiteral("kyePlan"))->toolTip(), QStringLiteral("План-меню"));
    EXPECT_FALSE(w->toolButton(QStringLiteral("kyePlan"))->icon().isNull());
    // Commands the program does not offer yet are disabled, the offered ones enabled.
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("keyBrakeraj")));
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("keyNew")));
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("SpravProducts")));
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("keyPrih")));
}

// The main window puts the code of the wanted window into the application state and the router's
// factory reads it there, so the test can check both the code and how many windows were made.
TEST_F(MainWindowTest, MenuAndToolbarCommandsReachTheRouterWithTheirCodes)
{
    QList<int> codes;
    RecordingChild* lastChild = nullptr;
    // Captures the locals by reference. It stays registered after the body ends, until TearDown
    // removes it, so nothing may open a window in between.
    WindowRouter::registerFactory(WindowClass::ListWindow, [&](QWidget*) -> QWidget* {
        // Grows when a window is created, not when a command runs, so a command that goes back to
        // an existing window leaves the list as it was.
        codes << appState().windowCode;
        lastChild = new RecordingChild(appState().windowCode);
        return lastChild;
    });
    MainWindow* w = open();

    w->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    EXPECT_EQ(appState().windowCode, KindProducts);
    ASSERT_EQ(codes, QList<int>{KindProducts});
    // The log puts a prefix before the message, so only the end of the line is compared.
    EXPECT_TRUE(LastLogLine().endsWith(QStringLiteral("Открытие окна Продукты (12)")));
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);

    // Both recipe-collection items open one window of code 43.
    w->menuItem(QStringLiteral("mnuReceptur"))->trigger();
    // The item mnuDiet is hidden after load, so its command is run by the handler's name, which is
    // the item's name with "_Click".
    w->runCommand(QStringLiteral("mnuDiet_Click"));
    EXPECT_EQ(appState().windowCode, KindRecipeCollections);
    // Three commands have run but two windows were made: the second recipe-collection command
    // found the window of the first.
    EXPECT_EQ(codes, (QList<int>{KindProducts, KindRecipeCollections}));

    // A toolbar button runs the menu command of its key and leaves a log line.
    w->toolButton(QStringLiteral("keyPrih"))->click();
    EXPECT_EQ(appState().windowCode, KindReceipts);
    w->toolButton(QStringLiteral("SpravProducts"))->click();
    EXPECT_EQ(appState().windowCode, KindProducts);
    // Takes everything after the first "): ", which is the whole message without the prefix, so
    // extra text before the message would fail here.
    EXPECT_EQ(LastLogLine().section(QStringLiteral("): "), 1), QStringLiteral("Открытие окна Продукты (12)"));
    // A drop-down entry goes the same way as a button and leaves its own code in the application
    // state.
    w->toolMenuItem(QStringLiteral("keyVih"))->trigger();
    EXPECT_EQ(appState().windowCode, KindOutputs);
}

TEST_F(MainWindowTest, ChildWindowCommandsGoToTheActiveChildAndMissingMembersAreSkipped)
{
    MainWindow* w = open();
    // No child window: nothing happens, nothing is shown.
    w->menuItem(QStringLiteral("mnuDS1"))->trigger();
    w->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
    w->menuItem(QStringLiteral("mnuViewRefresh"))->trigger();

    // Not deleted here: the work area's sub-window takes the widget over and destroys it with
    // itself.
    auto* child = new RecordingChild(KindProducts);
    QMdiSubWindow* sub = w->mdiArea()->addSubWindow(child);
    sub->show();
    // Commands go to the active child, so the activation is asked for explicitly and does not
    // depend on what showing a window happens to activate.
    w->mdiArea()->setActiveSubWindow(sub);
    // The recording child has two bases, and the comparison converts its pointer to the
    // ChildWindowCommands part, which is the address the main window works with.
    ASSERT_EQ(w->activeChildCommands(), child);
    w->menuItem(QStringLiteral("mnuDS1"))->trigger();
    w->menuItem(QStringLiteral("mnuCopyPM"))->trigger();
    w->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
    // The button and the menu item above reach the same member, which is why "bPrint_Click" stands
    // twice in the expected list.
    w->toolButton(QStringLiteral("Print"))->click();
    w->menuItem(QStringLiteral("mnuViewRefresh"))->trigger();
    EXPECT_EQ(child->calls, (QStringList{QStringLiteral("Toolbar1_ButtonClick keyAdd"),
                                         QStringLiteral("Toolbar1_ButtonClick keyCopy"), QStringLiteral("bPrint_Click"),
                                         QStringLiteral("bPrint_Click"), QStringLiteral("ref")}));

    // A plain window without the members is left alone.
    QMdiSubWindow* plain = w->mdiArea()->addSubWindow(new QWidget);
    plain->show();
    w->mdiArea()->setActiveSubWindow(plain);
    // A child that does not implement the command interface yields null, and the print command
    // that follows must cope with that.
    EXPECT_EQ(w->activeChildCommands(), nullptr);
    w->menuItem(QStringLiteral("mnuFilePrint"))->trigger();
    w->menuItem(QStringLiteral("mnuFileClose"))->trigger();
    // Closing asks nothing of the interface, so the plain window is gone although its print
    // command was skipped; the window left is the recording child's.
    EXPECT_EQ(w->mdiArea()->subWindowList().size(), 1);
}

// Switching the store off also closes the child windows, which is why one is opened first: an
// empty list afterwards then proves the closing.
TEST_F(MainWindowTest, StoreSwitchHidesAndShowsTheStoreCommands)
{
    MainWindow* w = open();
    auto* child = new QWidget;
    w->mdiArea()->addSubWindow(child)->show();

    w->ВключениеВыключениеСклада(false);
    for (const char* name : {"Toolbar11", "mnuStorage", "mnuOper", "mnuVedNacop", "mnuAvtPrich", "keyBr", "mnuFileBar15"})
        EXPECT_FALSE(w->isControlVisible(QString::fromLatin1(name))) << name;
    EXPECT_TRUE(w->isControlVisible(QStringLiteral("mnuOtchDetodni")));
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(w->isControlVisible(QStringLiteral("tbToolBar")));

    // Done while the store is off, to show that switching it on again restores the store's own
    // controls but does not undo what the user hid.
    w->menuItem(QStringLiteral("mnuViewToolbar"))->trigger();   // the main toolbar's mark goes off
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("tbToolBar")));
    w->ВключениеВыключениеСклада(true);
    for (const char* name : {"Toolbar11", "mnuStorage", "mnuOper", "keyBr"})
        EXPECT_TRUE(w->isControlVisible(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("tbToolBar")));
}

// A round trip: the first window saves its marks when it closes, and the second must start from
// them.
TEST_F(MainWindowTest, ViewTogglesTravelThroughTheSettings)
{
    MainWindow* w = open();
    EXPECT_TRUE(w->menuItem(QStringLiteral("mnuOper"))->isChecked());
    w->menuItem(QStringLiteral("mnuOper"))->trigger();
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("Toolbar11")));
    w->menuItem(QStringLiteral("mnuViewStatusBar"))->trigger();
    // Asks for the status bar's own hidden flag, which does not depend on whether the window
    // around it is on screen.
    EXPECT_TRUE(w->statusBar()->isHidden());
    w->close();
    // The marks are kept as the words "True" and "False". Tool1 belongs to the operations bar,
    // which was switched off, and Tool0 to the main toolbar, which was not touched.
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("Tool1")), QStringLiteral("False"));
    EXPECT_EQ(GetSetting(QStringLiteral("Settings"), QStringLiteral("Tool0")), QStringLiteral("True"));
    // Closing has saved the settings but the object still exists; it is destroyed here so that the
    // next window does not overlap with it.
    m_window.reset();

    // "Tool0" off leaves the main toolbar shown at the next load when there is no store option to switch
    // (no organisation row: a Yes/No field itself is never Null); the status bar follows its mark.
    currentDatabase()->execute(QStringLiteral("delete * from INF"));
    // Written directly, not through the menu, so it has to come after the first window's close,
    // which saves its own "True" under the same key.
    SaveSetting(QStringLiteral("Settings"), QStringLiteral("Tool0"), QStringLiteral("False"));
    MainWindow* again = open();
    EXPECT_FALSE(again->menuItem(QStringLiteral("mnuOper"))->isChecked());
    // The mark and the bar disagree on purpose here: the mark follows the setting, while the bar
    // stays shown as the next check demands.
    EXPECT_FALSE(again->menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
    EXPECT_TRUE(again->isControlVisible(QStringLiteral("tbToolBar")));
    EXPECT_FALSE(again->menuItem(QStringLiteral("mnuViewStatusBar"))->isChecked());
    EXPECT_TRUE(again->statusBar()->isHidden());
}

TEST_F(MainWindowTest, WithoutADatabaseTheDatabaseMenusAreSwitchedOff)
{
    // The fixture has already attached a database, so it is taken away again before the window
    // opens and reads the state.
    appState().currentDatabase.reset();
    appState().databasePrepared = false;
    MainWindow* w = open();
    for (const char* name : {"mnuEdit", "mnuView", "mnuSpravohnik", "mnuStorage", "mnuReports", "mnuMenu", "mnuWindow",
                             "Toolbar11", "mnuFilePrint"})
        EXPECT_FALSE(w->isControlVisible(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("kyePlan")));
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("keyHASSP")));
    // Help and mail do not work on the data and stay enabled, which shows that the toolbar is not
    // simply switched off as a whole.
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("keyHelp")));
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("keyMailTP")));
    EXPECT_EQ(w->panelText(1), QStringLiteral("Готово"));
}

TEST_F(MainWindowTest, LoadFollowsTheOrganisationOptionsAndCreatesTheWorkingFolders)
{
    // In a Yes/No field -1 stands for True and 0 for False, so this turns the norms on and the
    // store off before the load reads them.
    currentDatabase()->execute(QStringLiteral("update INF set norms = -1, VestSkl = 0"));
    WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget*) { return new QWidget; });
    MainWindow* w = open();
    // The norm items follow INF.norms (the reports themselves are not offered yet and stay disabled).
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("mnuNorms")));
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("keyNorm")));
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("mnuStorage")));
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("Toolbar11")));
    // The names are Cyrillic and the literals UTF-8, so they are decoded as such; the Latin-1
    // conversion used for item names elsewhere would look for garbled folders.
    for (const char* folder : {"Архив", "Документы", "Импорт", "Экспорт"})
        EXPECT_TRUE(QFileInfo::exists(Folders::dataFile(QString::fromUtf8(folder)))) << folder;
    EXPECT_EQ(MainWindowHost::instance(), w);
    EXPECT_TRUE(appState().mainWindowLoaded);
    // Without the assistant's start page its item and button are hidden.
    EXPECT_FALSE(QFileInfo::exists(appState().assistantPagePath));
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("mnuBrowser")));
    EXPECT_FALSE(w->isControlVisible(QStringLiteral("keyStart")));
}

TEST_F(MainWindowTest, UnloadClosesTheOtherWindowsUnlessOneRefuses)
{
    // Stands for a window whose user chose not to close it, for example over unsaved input.
    class Refusing : public QWidget {
    public:
        bool refuse = true;
    protected:
        // An ignored close event keeps the window open, and the refusal travels through the
        // sub-window to whoever asked for the closing.
        void closeEvent(QCloseEvent* e) override { refuse ? e->ignore() : e->accept(); }
    };
    MainWindow* w = open();
    w->mdiArea()->addSubWindow(new QWidget)->show();
    w->mdiArea()->addSubWindow(new QWidget)->show();
    // True means that every child has closed. The main window itself stays open, as the visibility
    // check below shows.
    EXPECT_TRUE(w->UnLoadAll(false));
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(w->isVisible());

    // A window that refuses keeps the program open with the menu-requirement work copy untouched; the
    // work copy is emptied once every window has closed.
    auto workRows = [] {
        // Counts anew on each call, so the same check serves before the refusal, after it and
        // after the final close.
        return DbLookupValue(QStringLiteral("select count(*) as n from menutr1"), QStringLiteral("n")).toInt();
    };
    {
        // The block ends the recordset's life before the rows are counted. A new record saved
        // without setting a field is enough, since the test looks at the count alone.
        auto rs = currentDatabase()->openRecordset(QStringLiteral("menutr1"));
        rs->addNew();
        rs->update();
    }
    // The later check for 0 would mean nothing if the row had not been stored.
    ASSERT_EQ(workRows(), 1);
    auto* refusing = new Refusing;
    w->mdiArea()->addSubWindow(refusing)->show();
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());
    // The refused close must not have emptied the work copy: the program goes on running and still
    // needs it.
    EXPECT_EQ(workRows(), 1);
    refusing->refuse = false;
    EXPECT_TRUE(w->close());
    EXPECT_EQ(workRows(), 0);
}

// Runs the same three items twice, first without hooks and then with them. The log line must be
// the same both times; the message belongs to the first round only.
TEST_F(MainWindowTest, HaccpStaffJournalsPrintThroughTheirHooksElseSayWhereTheyAreKept)
{
    MainWindow* w = open();
    const struct {
        const char* item;
        const char* log;
    } cases[] = {{"mnuKeyOsmotrHassp", "Кнопка журнал мед осмотров"},
                 {"mnuJOsmPersHassp", "Кнопка журнал здоровья персонала"},
                 {"mnuSkladHassp", "Кнопка журнал температурного режима"}};
    for (const auto& c : cases) {
        // A new script for each item, so the first request it holds is that item's own message and
        // not one left from the item before.
        ScriptedMessages msgs;
        msgs.expect(QStringLiteral("отдельной программе"));
        w->menuItem(QString::fromLatin1(c.item))->trigger();
        EXPECT_TRUE(LastLogLine().endsWith(QString::fromUtf8(c.log))) << c.item;
        EXPECT_EQ(msgs.requests().front().icon, MsgIcon::Information);
    }
    // Where the program prints a journal, its item prints it, logged the same way, and says nothing of another program.
    m_window.reset();
    // The hooks add to this list by reference, so they must be dropped before it goes out of
    // scope.
    QStringList printed;
    for (const auto& c : cases)
        commandHooks().reports[QString::fromLatin1(c.item)] = [&printed, item = QString::fromLatin1(c.item)] { printed << item; };
    // The hooks are in place before this window is built, as a command's availability is settled
    // from what is registered at load.
    w = open();
    for (const auto& c : cases) {
        ScriptedMessages msgs;
        msgs.refuseUnexpected();
        w->menuItem(QString::fromLatin1(c.item))->trigger();
        EXPECT_TRUE(LastLogLine().endsWith(QString::fromUtf8(c.log))) << c.item;
        EXPECT_TRUE(msgs.requests().empty()) << c.item;
    }
    // One entry for each item, in the order of the triggers, so no journal was printed twice or by
    // another item's hook.
    EXPECT_EQ(printed, (QStringList{QStringLiteral("mnuKeyOsmotrHassp"), QStringLiteral("mnuJOsmPersHassp"), QStringLiteral("mnuSkladHassp")}));
    // The hooks are global: this drops the references to the local list and keeps the next test
    // from finding journals it did not register.
    commandHooks() = CommandHooks();
}

// Without a hook the command is disabled and running it by name returns false; with one, the same
// item is enabled and calls it.
TEST_F(MainWindowTest, CommandsOfLaterSubsystemsRunThroughTheirHooks)
{
    {
        MainWindow* w = open();
        EXPECT_FALSE(w->isControlEnabled(QStringLiteral("mnuAnProdCard")));
        EXPECT_FALSE(w->isControlEnabled(QStringLiteral("keyHass")));
        EXPECT_FALSE(w->runCommand(QStringLiteral("mnuAnProdCard_Click")));
        m_window.reset();
    }
    int analyses = 0;
    commandHooks().analyzePlanMenuProducts = [&] { ++analyses; };
    // Set beforehand so that the later check for false shows the command clearing it; the hook
    // does nothing but count.
    appState().analysisOnCurrentMenu = true;
    MainWindow* w = open();
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("mnuAnProdCard")));
    w->menuItem(QStringLiteral("mnuAnProdCard"))->trigger();
    EXPECT_EQ(analyses, 1);
    EXPECT_FALSE(appState().analysisOnCurrentMenu);
    // The hook writes no text, so this message in the status bar comes from the main window's
    // command itself.
    EXPECT_EQ(w->panelText(1), QStringLiteral("Идет анализ плана-меню..."));
    commandHooks() = CommandHooks();
}

TEST_F(MainWindowTest, DatabaseLocationOpensItsFolderAndTheWindowMenuListsTheChildren)
{
    QList<QUrl> opened;
    // Takes the place of the desktop's opener, so that the test notes the addresses and no folder
    // window appears. Returning true reports the opening as done.
    DesktopLinks::setOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    MainWindow* w = open();
    w->menuItem(QStringLiteral("mnuFileOpenR"))->trigger();
    // The printed forms' folder is a menu item of its own.
    QAction* documents = w->menuItem(QStringLiteral("mnuFileDocs"));
    ASSERT_NE(documents, nullptr);
    EXPECT_TRUE(documents->isEnabled());
    EXPECT_EQ(documents->text(), QStringLiteral("Открыть папку «&Документы»"));
    documents->trigger();
    // Put back before the check on the next line, which leaves the test when it fails; the opener
    // would otherwise keep a reference to a list that no longer exists.
    DesktopLinks::setOpener({});
    ASSERT_EQ(opened.size(), 2);
    // The folder that holds the database is opened, not the database file.
    EXPECT_EQ(opened.first().toLocalFile(), QFileInfo(appState().databasePath).absolutePath());
    EXPECT_EQ(opened.at(1).toLocalFile(), Folders::dataFolder() + QStringLiteral("/Документы"));
    EXPECT_TRUE(QFileInfo(opened.at(1).toLocalFile()).isDir());

    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("Продукты"));
    w->mdiArea()->addSubWindow(child)->show();
    QMenu* windowMenu = w->menu(QStringLiteral("mnuWindow"));
    // The window list is filled in when the menu is about to show, so the signal is sent by hand
    // and no popup has to open.
    emit windowMenu->aboutToShow();
    // Children come after the fixed items, numbered from 1, with the digit as the mnemonic: the
    // one window here becomes "&1 Продукты".
    EXPECT_EQ(windowMenu->actions().last()->text(), QStringLiteral("&1 Продукты"));
}

// Availability is checked on three levels: whether a window class is registered, whether an option
// allows the command, and which child window is active.
TEST_F(MainWindowTest, ACommandIsEnabledOnlyWhenItsWindowClassOrWindowIsThere)
{
    {
        // No window class registered: the items, buttons and assistant links that open windows are off,
        // and so is a menu whose every item is; "Плановые дни" writes no days.
        MainWindow* w = open();
        for (const char* name : {"mnuProducts1", "SpravProducts", "keyPrih", "mnuDays", "mnuNovCard", "keyBlu", "mnuMenu"})
            EXPECT_FALSE(w->isControlEnabled(QString::fromLatin1(name))) << name;
        // A disabled item cannot be clicked, but a command can also be started by name, so that
        // way must refuse too and report it.
        EXPECT_FALSE(w->runCommand(QStringLiteral("mnuDays_Click")));
        EXPECT_FALSE(w->runCommand(QStringLiteral("mnuProducts1_Click")));
        EXPECT_EQ(DbRecordCount(QStringLiteral("select * from ") + kindTableName(KindPlanDays)), 0);
        // The main window fills in this hook, through which links ask whether a command can run;
        // calling it empty would throw, hence the check first.
        ASSERT_TRUE(shellHooks().isCommandAvailable);
        EXPECT_FALSE(shellHooks().isCommandAvailable(QStringLiteral("mnuProducts1_Click")));
        EXPECT_TRUE(shellHooks().isCommandAvailable(QStringLiteral("mnuHelpAbout_Click")));
        m_window.reset();
    }
    // The list window's class registered: its items light up by themselves; other classes stay off.
    WindowRouter::registerFactory(WindowClass::ListWindow, [](QWidget*) { return new RecordingChild(appState().windowCode); });
    MainWindow* w = open();
    for (const char* name : {"mnuProducts1", "SpravProducts", "keyPrih", "mnuDays", "mnuMenu", "keyTex"})
        EXPECT_TRUE(w->isControlEnabled(QString::fromLatin1(name))) << name;
    // Registering one class must not enable commands that open a window of another.
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("mnuNovCard")));
    EXPECT_TRUE(shellHooks().isCommandAvailable(QStringLiteral("mnuProducts1_Click")));
    // What the options switch off in the menu, a link does not run either.
    w->setNormsCommandsEnabled(false);
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("mnuNorms")));
    EXPECT_FALSE(shellHooks().isCommandAvailable(QStringLiteral("mnuNorms_Click")));
    w->setNormsCommandsEnabled(true);
    EXPECT_TRUE(shellHooks().isCommandAvailable(QStringLiteral("mnuNorms_Click")));

    // Commands on the active child window follow the child windows.
    for (const char* name : {"mnuFileClose", "mnuFilePrint", "mnuViewRefresh", "mnuWindowCascade", "Print"})
        EXPECT_FALSE(w->isControlEnabled(QString::fromLatin1(name))) << name;
    w->menuItem(QStringLiteral("mnuProducts1"))->trigger();
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);
    for (const char* name : {"mnuFileClose", "mnuFilePrint", "mnuViewRefresh", "mnuWindowCascade", "Print", "mnuDS1"})
        EXPECT_TRUE(w->isControlEnabled(QString::fromLatin1(name))) << name;
    // A plain window offers closing and arranging, not the list commands.
    QMdiSubWindow* plain = w->mdiArea()->addSubWindow(new QWidget);
    plain->show();
    // The list window is still open behind it, so the disabled print command shows that the active
    // child decides and not the mere presence of a list window.
    w->mdiArea()->setActiveSubWindow(plain);
    EXPECT_TRUE(w->isControlEnabled(QStringLiteral("mnuFileClose")));
    EXPECT_FALSE(w->isControlEnabled(QStringLiteral("mnuFilePrint")));
    w->mdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    // Objects marked for later deletion are not removed by simply processing events outside a
    // running event loop, so these deletions are delivered explicitly. The rounds before and after
    // handle what the closing and the deletions themselves have queued.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    for (const char* name : {"mnuFileClose", "mnuFilePrint", "mnuWindowCascade"})
        EXPECT_FALSE(w->isControlEnabled(QString::fromLatin1(name))) << name;
}

// A screen reader and the desktop's automation read the menu bar through the accessibility interface:
// the bar has every menu it shows as a child, in order, with its name, whichever row shows it (the rows
// are the window's own drawing of one bar), and under each menu item its menu with the menu's items.
TEST_F(MainWindowTest, AssistiveTechnologyReadsEveryMenuOfTheBarAndItsItems)
{
    MainWindow* w = open();
    QStringList shown;
    for (QAction* a : w->topMenus())
        if (a->isVisible())
            shown << QString(a->text()).remove(QLatin1Char('&'));
    // Keeps the comparison below from passing on two nearly empty lists.
    ASSERT_GE(shown.size(), 11);
    // Wide enough for one row, then so narrow that the menus stand in several rows.
    for (const int width : {w->menuBar()->minimumSizeHint().width() * 12, 360}) {
        SCOPED_TRACE(width);
        w->resize(width, 500);
        // One change of size can queue further layout work, so several rounds run before positions
        // are read.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // Asked for after each resize, so that the children and their places belong to the present
        // layout.
        QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w->menuBar());
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->role(), QAccessible::MenuBar);
        QStringList names;
        // Holds the distinct top edges of the items, so its size is the number of rows: one row
        // gives 1, while wrapped menus give more.
        QSet<int> tops;
        for (int i = 0; i < bar->childCount(); ++i) {
            QAccessibleInterface* item = bar->child(i);
            ASSERT_NE(item, nullptr) << i;
            names << item->text(QAccessible::Name);
            EXPECT_EQ(item->role(), QAccessible::MenuItem) << i;
            // The way from an item back to its index must agree with the way from index to item,
            // or a reader moving sideways would lose its place.
            EXPECT_EQ(bar->indexOfChild(item), i);
            ASSERT_NE(item->parent(), nullptr);
            EXPECT_EQ(item->parent()->object(), w->menuBar()) << i;
            EXPECT_FALSE(item->state().invisible) << i;
            // Each stands where it is drawn, within the bar.
            const QRect place = item->rect();
            EXPECT_TRUE(bar->rect().contains(place)) << i;
            // The reverse of the place check: a point in the middle of an item must lead back to
            // that same item, also in the lower rows.
            EXPECT_EQ(bar->childAt(place.center().x(), place.center().y()), item) << i;
            tops << place.top();
        }
        EXPECT_EQ(names, shown);
        // Demands both directions: a single top edge at the large width and more than one at 360.
        EXPECT_EQ(tops.size() > 1, width == 360) << "rows: " << tops.size();
    }
    // «Файл» has its menu under it and the menu its items, with their names; the bar opens it.
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(w->menuBar());
    QMenu* fileMenu = w->menu(QStringLiteral("mnuFile"));
    // The position in the list of shown captions serves as the child's index, which holds because
    // the loop above found both lists equal.
    QAccessibleInterface* file = bar->child(int(shown.indexOf(QStringLiteral("Файл"))));
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->childCount(), 1);
    QAccessibleInterface* menu = file->child(0);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->object(), fileMenu);
    EXPECT_EQ(menu->role(), QAccessible::PopupMenu);
    QStringList items;
    // No entry is skipped on either side, so the children must match the menu's actions one for
    // one and in order.
    for (int i = 0; i < menu->childCount(); ++i)
        items << menu->child(i)->text(QAccessible::Name);
    QStringList built;
    for (QAction* a : fileMenu->actions())
        built << QString(a->text()).remove(QLatin1Char('&'));
    EXPECT_EQ(items, built);
    EXPECT_TRUE(items.contains(QStringLiteral("Выход")));
    QAccessibleActionInterface* open = file->actionInterface();
    ASSERT_NE(open, nullptr);
    // The one action offered is opening the menu; a top-level item has no command of its own to
    // press.
    EXPECT_EQ(open->actionNames(), QStringList{QAccessibleActionInterface::showMenuAction()});
    open->doAction(QAccessibleActionInterface::showMenuAction());
    QCoreApplication::processEvents();
    EXPECT_TRUE(fileMenu->isVisible());
    // The open menu goes back up to its menu item and the bar.
    ASSERT_NE(menu->parent(), nullptr);
    // Going up, the step above the menu is the action that opens it, and the bar comes after that;
    // a missing step would leave a reader stuck inside the menu.
    EXPECT_EQ(menu->parent()->object(), fileMenu->menuAction());
    EXPECT_EQ(menu->parent()->parent()->object(), w->menuBar());
    // Closes the popup before the window is destroyed.
    fileMenu->hide();
}

// A document closed (its «Сохранить и закрыть») gives the work area back to the window the user came
// from, its journal, not to the window opened first.
TEST_F(MainWindowTest, AClosedWindowGivesWayToTheOneActiveBeforeIt)
{
    MainWindow* w = open();
    QMdiArea* area = w->mdiArea();
    // Opens a titled child and makes it active. Events are processed before returning, so that
    // each activation has taken effect before the next one and the order of use is the order of
    // the calls.
    auto add = [&](const QString& title) {
        auto* child = new QWidget;
        child->setWindowTitle(title);
        QMdiSubWindow* sub = area->addSubWindow(child);
        sub->show();
        area->setActiveSubWindow(sub);
        QCoreApplication::processEvents();
        return sub;
    };
    QMdiSubWindow* assistant = add(QStringLiteral("Ваш Помощник"));
    QMdiSubWindow* journal = add(QStringLiteral("Журнал меню-требований"));
    QMdiSubWindow* plan = add(QStringLiteral("План-меню"));
    // Going back to the journal makes the order of use differ from the order of opening: the
    // journal is now neither the first window opened nor the last one before the document.
    area->setActiveSubWindow(journal);
    QMdiSubWindow* document = add(QStringLiteral("Меню-требование"));
    document->close();
    QCoreApplication::processEvents();
    // By order of opening, either the assistant or the plan would come forward here; the journal
    // does because it was active just before the document.
    EXPECT_EQ(area->activeSubWindow(), journal);
    journal->close();
    QCoreApplication::processEvents();
    // The order of use was assistant, journal, plan, journal, document. With the document and the
    // journal closed, the plan is the latest one left.
    EXPECT_EQ(area->activeSubWindow(), plan);
    // The assistant's window is there as the first one opened, the wrong answer the test rules
    // out; its pointer is not needed otherwise.
    Q_UNUSED(assistant);
}
