#pragma once
#include "data/common/MainWindowHost.h"
#include "platform/core/StatusReporter.h"

#include <QHash>
#include <QMainWindow>
#include <QString>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class MenuBarRows;
class QProgressBar;
class QToolBar;
class QToolButton;
class ChildWindowCommands;

// The program's main window: the multiple-document parent of every list, plan-menu, menu-requirement
// and analysis window, with the whole menu tree, the main toolbar `tbToolBar`, the operations bar
// `Toolbar11` and the status bar `sbStatusBar` (panel 1 the status text, then the date and the time)
// with the progress bar `ProgressBar1`. Its construction runs the load; closing it runs the unload.
// Menu items, toolbar buttons and the assistant's links all run the same command members by name.
class MainWindow : public QMainWindow, public StatusReporter, public MainWindowHost {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs a command member by name: "mnuProducts1_Click" or the item name "mnuProducts1". Returns
    // false when no such command is offered now.
    bool runCommand(const QString& member);
    // True when the item, button or member does its work now: its window class or hook is there and
    // the window it acts on is open. A menu is available when one of its items is.
    bool isCommandAvailable(const QString& itemName) const;

    // Items and controls by their control name or key.
    QAction* menuItem(const QString& name) override;  // a menu item, separator or menu
    QMenu* menu(const QString& name) override;        // a top-level menu or sub-menu
    // The menus of the menu bar (their own actions) in order, whichever of its rows shows them.
    QList<QAction*> topMenus() const;
    QToolButton* toolButton(const QString& key) const;
    QAction* toolMenuItem(const QString& key) const;  // an item of a drop-down button's menu
    bool isControlVisible(const QString& name) const;
    bool isControlEnabled(const QString& name) const;
    QToolBar* tbToolBar() const { return m_mainBar; }
    QToolBar* operationsBar() const { return m_operationsBar; }
    QString panelText(int panel) const;                // 1 status text, 2 date, 3 time
    QProgressBar* progressBar() const { return m_progress; }

    // MainWindowHost
    QWidget* mainWidget() override { return this; }
    QMdiArea* mdiArea() override { return m_mdi; }
    void setSearchItemsEnabled(bool enabled) override;
    void actionsMenuChanged() override { refreshAllEnabled(); }
    // StatusReporter
    void setStatusText(const QString& text) override;
    void setProgressRange(int max) override;
    void setProgressValue(int value) override;

    // Public members other windows call.
    void ВключениеВыключениеСклада(bool viklVkl);
    // Closes every window from the most recently opened backwards, the main window itself only when
    // `all` is true; stops at a window that refuses to close. Returns false when one refused.
    bool UnLoadAll(bool all = false);
    void ShowDatabaseMenus(bool show);
    // After the working database changed while the program runs: the menu states, the store and norm
    // switches and the clean-ups of the load, for the database now open (or the database menus shut
    // when none could be opened).
    void redoDatabaseSetUp();
    void setNormsCommandsEnabled(bool enabled);

    // Toolbar events.
    void runMainToolbarCommand(const QString& key);
    void runMainToolbarMenuItem(const QString& key, const QString& text);
    void runOperationCommand(const QString& key);
    void runOperationMenuItem(const QString& key);

    // The active child window's commands, or nullptr.
    ChildWindowCommands* activeChildCommands() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    // No pop-up menu of toolbars: the bars are shown and hidden by the items of "&Вид" and their marks.
    QMenu* createPopupMenu() override { return nullptr; }

private:
    // The manual's chapter about the active child window; empty when none is open.
    QString activeWindowChapter() const;
    void buildWindow();
    void registerCommands();
    void applyAvailability();
    void startWork();
    void applyNormSwitch();
    void readLegalActCode();
    // The title bar: the program and the file of the working database ("Korvel - revoded.db"), the
    // program alone while no database is open.
    void showTitle();
    // False when the user stopped the wait for the daily archive under way: the program stays open.
    bool dailyArchiveWhole();
    void finishWork();
    void uninstall();
    void command(const QString& name, std::function<void()> run);
    // A command that works only while `ready` holds (a window to act on is open).
    void commandWhile(const QString& name, std::function<bool()> ready, std::function<void()> run);
    bool offers(const QString& name) const;
    bool menuOffersItem(const QString& menuName) const;
    bool menuFilledByWindow(const QString& menuName) const;
    void refreshEnabled(const QString& name);
    void refreshAllEnabled();
    void openWindowCode(int code);
    void forwardToChild(const QString& childKey);
    void setControlVisible(const QString& name, bool visible);
    void setControlEnabled(const QString& name, bool enabled);
    void toggleBar(const QString& itemName);
    void tileSubWindows(Qt::Orientation orientation);
    void editCommand(bool copy, bool clear, bool paste);
    void UnloadChildWindows();
    QList<QWidget*> loadedWindows() const;
    void fillWindowList();
    void updateClock();
    QString toolCommand(const QString& key) const;
    // The control name a command member stands for: "mnuFileOpen_Click" is the item "mnuFileOpen".
    static QString itemName(const QString& member);
    QString toolMenuCommand(const QString& key) const;

    QMdiArea* m_mdi = nullptr;
    MenuBarRows* m_menuRows = nullptr;
    QToolBar* m_mainBar = nullptr;
    QToolBar* m_operationsBar = nullptr;
    QLabel* m_panels[3] = {};
    QProgressBar* m_progress = nullptr;
    QHash<QString, QAction*> m_items;
    QHash<QString, QMenu*> m_menus;
    QHash<QString, QToolButton*> m_buttons;
    QHash<QString, QAction*> m_placements;
    QHash<QString, QAction*> m_toolMenuItems;
    QHash<QString, std::function<void()>> m_commands;
    QHash<QString, std::function<bool()>> m_readiness;
    QHash<QString, bool> m_wanted;   // the enabled state the options asked for, before availability
    QList<QAction*> m_windowListActions;
    bool m_unloading = false;
    bool m_unloaded = false;
    bool m_databaseMenusShut = false;   // ShowDatabaseMenus(false) is in force
};
