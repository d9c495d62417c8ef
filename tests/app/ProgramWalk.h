#pragma once
// The walk over every command the running program offers: the program is started as main() starts it
// (the same wiring, the real start-up on a new database in the test's data folder), then each enabled
// assistant link, toolbar button and menu item is used once. Each one must open a window or dialog, show
// a message, hand something to the desktop or visibly run its command; one that does nothing fails the
// test with its name. Windows and dialogs it opens are looked at (`inspect`) and closed again before the
// next one; a closed window must leave no child window behind.
#include "support/ScriptedMessages.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/common/MainWindowHost.h"
#include "data/common/WindowRouter.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/db/Database.h"
#include "shell/MenuTree.h"
#include "shell/StartUp.h"
#include "shell/ToolbarTree.h"
#include "shell/dialogs/DesktopLinks.h"
#include "shell/dialogs/OpenAssistant.h"
#include "shell/dialogs/AssistantWindow.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>

namespace walking {

inline void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

inline QString describe(const QWidget* w)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
}

inline bool isWindow(const QWidget* w)
{
    return w->isVisible() && w->isWindow() && !qobject_cast<const QMenu*>(w)
        && !(w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup);
}

// What the user could see of the program, compared before and after one command.
struct Snapshot {
    std::set<QWidget*> windows;        // visible top-level windows
    std::set<QMdiSubWindow*> children;  // child windows of the main window
    QMdiSubWindow* active = nullptr;
    QList<QRect> childGeometry;
    QList<bool> barsShown;
    QUrl assistantPage;
    bool mainShown = false;

    static Snapshot take(MainWindow* main)
    {
        Snapshot s;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (isWindow(w))
                s.windows.insert(w);
        if (!main)
            return s;
        for (QMdiSubWindow* sub : main->mdiArea()->subWindowList()) {
            s.children.insert(sub);
            s.childGeometry << sub->geometry();
        }
        s.active = main->mdiArea()->activeSubWindow();
        s.barsShown = {main->tbToolBar()->isVisible(), main->operationsBar()->isVisible(), main->statusBar()->isVisible()};
        if (AssistantWindow* assistant = assistantWindow())
            s.assistantPage = assistant->pageView->source();
        s.mainShown = main->isVisible();
        return s;
    }
};

// Closes every modal dialog that opens while a command runs, and keeps their names. Each dialog is first
// handed to `inspect` once it is on the screen (or after half a second).
class ModalCloser {
public:
    explicit ModalCloser(std::function<void(QWidget*)> inspect = {}) : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { closeActiveModal(); });
        m_timer.start();
    }
    QStringList closed;
    QStringList stuck;

private:
    void closeActiveModal()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (modal != m_last) {
            m_last = modal;
            m_attempts = 0;
            m_inspected = !m_inspect;
            closed << describe(modal);
        }
        if (!m_inspected) {
            const bool exposed = modal->windowHandle() && modal->windowHandle()->isExposed();
            if (!exposed && ++m_waited < 25)
                return;
            m_waited = 0;
            m_inspected = true;
            m_timer.stop();   // the inspection may run an event loop of its own
            m_inspect(modal);
            m_timer.start();
            if (!m_last)
                return;
        }
        if (++m_attempts > 50) {   // it refuses to close: hidden by force, and reported
            stuck << describe(modal);
            modal->hide();
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
    std::function<void(QWidget*)> m_inspect;
    QTimer m_timer;
    QPointer<QWidget> m_last;
    int m_attempts = 0;
    int m_waited = 0;
    bool m_inspected = true;
};

class Walk : public ::testing::Test {
protected:
    void SetUp() override
    {
        DesktopLinks::setOpener([this](const QUrl& url) {
            m_handedOver << url.toString();
            return true;
        });
        DesktopLinks::setStarter([this](const QString& program, const QStringList&) {
            m_handedOver << program;
            return true;
        });
        WireProgram();
        prepareDatabase();
        if (HasFatalFailure())
            return;
        beforeStart();
        StartUp::Options options;
        options.showSplash = false;
        m_main = StartUp::Main({}, options);
        ASSERT_NE(m_main.data(), nullptr) << "the program did not start";
        placeMainWindow();
        settle();
    }
    // The walk starts on a database made by the create and open calls: a complete new one would first
    // ask for its collection and parameters (tested on their own).
    virtual void prepareDatabase()
    {
        if (!QFileInfo::exists(StartUp::databasePathSetting())) {
            ASSERT_TRUE(OpenAndVerifyDatabase(StartUp::databasePathSetting(), true));
        }
    }
    virtual void beforeStart() {}
    virtual void placeMainWindow() { m_main->resize(1200, 800); }
    // Where the assistant stands between commands: a place no arrangement command leaves it at.
    virtual QRect baselineAssistantGeometry() const { return QRect(17, 13, 301, 203); }
    void TearDown() override
    {
        if (m_main) {
            m_main->close();
            settle();
            delete m_main.data();
        }
        DesktopLinks::setOpener({});
        DesktopLinks::setStarter({});
        appState().currentDatabase.reset();
        appState().databasePrepared = false;
        appState().mainWindowLoaded = false;
    }

    // The state every command starts from: the main window with the assistant as its one child window,
    // placed where no arrangement command leaves it.
    void restoreBaseline()
    {
        if (!assistantWindow())
            OpenAssistant(true);
        settle();
        if (AssistantWindow* assistant = assistantWindow()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(assistant->parentWidget())) {
                sub->showNormal();
                sub->setGeometry(baselineAssistantGeometry());
                m_main->mdiArea()->setActiveSubWindow(sub);
            }
            if (assistant->pageView->source() != m_startPage)
                assistant->pageView->setSource(m_startPage);
        }
        settle();
    }

    // Closes what the command opened; a window that refuses fails the walk and is taken away.
    void closeNewWindows(const Snapshot& before, const QString& item)
    {
        const auto closeOrReport = [&item](QWidget* window) {
            QPointer<QWidget> guard = window;
            const QString name = describe(window);
            window->close();
            settle();
            if (guard && guard->isVisible()) {
                ADD_FAILURE() << item.toStdString() << ": the window " << name.toStdString() << " it opened refused to close";
                guard->hide();
                guard->deleteLater();
                settle();
            }
        };
        // Closing one window may take others with it: each is looked at again before it is closed.
        const Snapshot after = Snapshot::take(m_main);
        QList<QPointer<QWidget>> opened;
        for (QMdiSubWindow* sub : after.children)
            if (!before.children.count(sub))
                opened << QPointer<QWidget>(sub);
        for (QWidget* w : after.windows)
            if (!before.windows.count(w) && w != m_main.data())
                opened << QPointer<QWidget>(w);
        for (const QPointer<QWidget>& window : opened)
            if (window && window->isVisible())
                inspect(item, window.data());
        for (const QPointer<QWidget>& window : opened)
            if (window && window->isVisible())
                closeOrReport(window.data());
        settle();
        // A closed window takes its frame with it: no child window is left that the command added.
        if (m_main) {
            for (QMdiSubWindow* sub : m_main->mdiArea()->subWindowList())
                if (!before.children.count(sub))
                    ADD_FAILURE() << item.toStdString() << ": the child window " << describe(sub).toStdString()
                                  << " stays after its window was closed";
        }
    }

    // Sets how the boxes a command shows beyond its script are answered (by default each is refused).
    virtual void prepareBoxes(ScriptedMessages& boxes) {}

    // Looks at one window or dialog a command opened, before it is closed (by default nothing).
    virtual void inspect(const QString& item, QWidget* window) {}

    // Runs one command and tells what it did ("" when nothing could be seen).
    QString runAndObserve(const QString& item, const std::function<void()>& use)
    {
        const Snapshot before = Snapshot::take(m_main);
        ScriptedMessages boxes;
        boxes.refuseUnexpected();
        prepareBoxes(boxes);
        const int handedOver = static_cast<int>(m_handedOver.size());
        QStringList modals;
        {
            ModalCloser closer([this, &item](QWidget* dialog) { inspect(item, dialog); });
            use();
            settle();
            modals = closer.closed;
            for (const QString& s : closer.stuck)
                ADD_FAILURE() << item.toStdString() << ": the dialog " << s.toStdString() << " would not close";
        }
        QStringList seen;
        if (!modals.isEmpty())
            seen << QStringLiteral("dialog ") + modals.join(QStringLiteral(", "));
        if (!boxes.shown().isEmpty())
            seen << QStringLiteral("message ") + boxes.shown().first();
        if (m_handedOver.size() > handedOver)
            seen << QStringLiteral("desktop ") + m_handedOver.last();
        if (!m_main || !m_main->isVisible()) {
            seen << QStringLiteral("main window closed");
            return seen.join(QStringLiteral("; "));
        }
        const Snapshot after = Snapshot::take(m_main);
        for (QWidget* w : after.windows)
            if (!before.windows.count(w))
                seen << QStringLiteral("window ") + describe(w);
        for (QMdiSubWindow* sub : after.children)
            if (!before.children.count(sub))
                seen << QStringLiteral("child window ") + describe(sub);
        if (after.children.size() < before.children.size())
            seen << QStringLiteral("a child window closed");
        if (after.childGeometry != before.childGeometry && after.children == before.children)
            seen << QStringLiteral("child windows arranged");
        if (after.barsShown != before.barsShown)
            seen << QStringLiteral("bars shown or hidden");
        if (after.assistantPage != before.assistantPage)
            seen << QStringLiteral("assistant page ") + after.assistantPage.toString();
        closeNewWindows(before, item);
        return seen.join(QStringLiteral("; "));
    }

    // Walks one command from the baseline; when nothing shows there and the command is still offered
    // without child windows (one that brings a window forward), once more from an empty main window.
    // A walk may be one share of several run side by side, each in a process of its own. An item belongs to
    // one share, chosen by its name alone, so every item is walked by exactly one share whatever the
    // others do; an item walked in every share (the end of the program) says so.
    bool ownsItem(const QString& item) const
    {
        if (m_shares <= 1)
            return true;
        quint32 hash = 2166136261u;
        for (const QChar c : item) {
            hash ^= c.unicode();
            hash *= 16777619u;
        }
        return static_cast<int>(hash % static_cast<quint32>(m_shares)) == m_share;
    }

    void walk(const QString& item, const std::function<bool()>& enabled, const std::function<void()>& use, bool inEveryShare = false)
    {
        if (!inEveryShare && !ownsItem(item))
            return;
        restoreBaseline();
        if (!enabled())
            return;
        m_walked << item;
        QString seen = runAndObserve(item, use);
        if (seen.isEmpty() && m_main) {
            m_main->mdiArea()->closeAllSubWindows();
            settle();
            if (enabled())
                seen = runAndObserve(item, use);
        }
        EXPECT_FALSE(seen.isEmpty()) << item.toStdString()
                                     << " is enabled but did nothing: no window, dialog, message or visible effect";
    }

    // Every item of the menu tree that the user can reach: visible and enabled with all its menus.
    QStringList reachableMenuItems() const
    {
        QStringList names;
        QString parents[8];
        for (const MenuItemDef& def : MenuTree::items()) {
            const QString name = QString::fromUtf16(def.name);
            parents[def.level] = name;
            if (def.command == MenuCommand::Menu || def.command == MenuCommand::Separator)
                continue;
            if (m_main->menu(name))   // an item that holds sub-items is a menu
                continue;
            bool reachable = true;
            for (int level = 0; level <= def.level && reachable; ++level)
                reachable = m_main->isControlVisible(parents[level]) && m_main->isControlEnabled(parents[level]);
            if (reachable)
                names << name;
        }
        return names;
    }

    // Walks the assistant's links, both toolbars and every menu item, "Выход" last.
    void walkEverything()
    {
        // The assistant's links, while its start page shows.
        restoreBaseline();
        ASSERT_NE(assistantWindow(), nullptr) << "the assistant did not open at start";
        const QStringList links = assistantWindow()->links();
        for (const QString& link : links) {
            walk(QStringLiteral("assistant link ") + link, [&] { return assistantWindow() != nullptr; },
                 [&] {
                     if (AssistantWindow* assistant = assistantWindow())
                         emit assistant->pageView->anchorClicked(QUrl(link));
                 });
        }

        // The buttons of both toolbars; a button that only opens its menu is walked through its items.
        const auto walkButtons = [&](const std::vector<ToolButtonDef>& buttons, const std::vector<ToolMenuItemDef>& items) {
            for (const ToolButtonDef& def : buttons) {
                if (def.kind == ToolButtonDef::Separator)
                    continue;
                const QString key = QString::fromUtf16(def.key);
                QToolButton* button = m_main->toolButton(key);
                ASSERT_NE(button, nullptr) << key.toStdString();
                if (!m_main->isControlVisible(key))
                    continue;
                if (button->popupMode() != QToolButton::InstantPopup) {
                    walk(QStringLiteral("toolbar button ") + key, [&] { return m_main && button->isEnabled(); },
                         [&] { button->click(); });
                }
                for (const ToolMenuItemDef& item : items) {
                    if (QString::fromUtf16(item.buttonKey) != key || QString::fromUtf16(item.text) == QLatin1String("-"))
                        continue;
                    const QString itemKey = QString::fromUtf16(item.key);
                    QAction* action = m_main->toolMenuItem(itemKey);
                    walk(QStringLiteral("toolbar menu item ") + itemKey,
                         [&] { return m_main && button->isEnabled() && action->isEnabled(); }, [&] { action->trigger(); });
                }
            }
        };
        walkButtons(ToolbarTree::mainButtons(), ToolbarTree::mainMenuItems());
        walkButtons(ToolbarTree::operationButtons(), ToolbarTree::operationMenuItems());

        // The menu items; "Выход" last, since it ends the program.
        restoreBaseline();
        const QStringList items = reachableMenuItems();
        for (const QString& name : items) {
            if (name == QLatin1String("mnuFileExit"))
                continue;
            QAction* action = m_main->menuItem(name);
            walk(QStringLiteral("menu item ") + name + QStringLiteral(" \"") + action->text() + QLatin1Char('"'),
                 [&] { return m_main && action->isEnabled(); }, [&] { action->trigger(); });
        }

        // The walk reached the commands every start offers.
        for (const char* always : {"menu item mnuHelpAbout \"&О программе\"", "toolbar button keyMailTP",
                                   "assistant link РуководствоПользователя"})
            if (ownsItem(QString::fromUtf8(always)))
                EXPECT_TRUE(m_walked.contains(QString::fromUtf8(always))) << always;

        ASSERT_TRUE(items.contains(QStringLiteral("mnuFileExit")));
        walk(QStringLiteral("menu item mnuFileExit"), [&] { return m_main && m_main->menuItem(QStringLiteral("mnuFileExit"))->isEnabled(); },
             [&] { m_main->menuItem(QStringLiteral("mnuFileExit"))->trigger(); }, true);
        EXPECT_TRUE(!m_main || !m_main->isVisible());
    }

    QPointer<MainWindow> m_main;
    QStringList m_handedOver;
    QStringList m_walked;
    // This walk's share of all the items, and how many shares there are.
    int m_share = 0;
    int m_shares = 1;
    QUrl m_startPage = QUrl::fromLocalFile(assistantPagePath());
};

}  // namespace walking
