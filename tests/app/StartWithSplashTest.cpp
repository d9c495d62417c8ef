// The start as a user meets it, with its splash: the working database is opened and readied while the
// splash is up, the main window shows once the splash has gone (after its 2 seconds, or at a key), and a
// command used at once keeps its dialog whatever the splash does.
#include "support/KeptSetting.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include "RunningProgram.h"
#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "dialogs/ReportParameterDialog.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "shell/StartUp.h"
#include "shell/dialogs/SplashScreen.h"
#include "shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

bool splashUp()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<SplashScreen*>(window) && window->isVisible())
            return true;
    return false;
}

// What the whole program shows during a start: when the last splash went, when the main window showed,
// and whether the working database was already open while a splash was up. With `keyOnSplash` each
// splash is given a key press as soon as it is seen.
class StartWatch : public QObject {
public:
    explicit StartWatch(bool keyOnSplash, bool keyAsItAppears = false) : m_keyOnSplash(keyOnSplash), m_keyAsItAppears(keyAsItAppears)
    {
        m_clock.start();
        qApp->installEventFilter(this);
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, this, [this] { look(); });
        m_poll.start();
    }
    ~StartWatch() override { qApp->removeEventFilter(this); }

    qint64 lastSplashGone = -1;
    qint64 mainShown = -1;
    bool mainShownUnderSplash = false;
    bool databaseOpenUnderSplash = false;
    bool databaseOpenWhenMainShown = false;
    // (the kept remainders watch the file's rows once they are counted)
    bool remaindersCountedUnderSplash = false;
    bool remaindersCountedWhenMainShown = false;
    qint64 elapsed() const { return m_clock.elapsed(); }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::Hide && qobject_cast<SplashScreen*>(object)) {
            lastSplashGone = m_clock.elapsed();
            // What the start had done while the splash was up, seen as it goes (a busy machine may give
            // the poll no turn between the database's opening and a key's closing the splash).
            databaseOpenUnderSplash = databaseOpenUnderSplash || currentDatabase() != nullptr;
            remaindersCountedUnderSplash = remaindersCountedUnderSplash || (currentDatabase() && currentDatabase()->rowWatch());
        }
        // (the key a user presses as the splash appears: it waits while the start works)
        if (auto* splash = qobject_cast<SplashScreen*>(object); splash && event->type() == QEvent::Show && m_keyAsItAppears
                                                                && !m_keyed.contains(splash)) {
            m_keyed << splash;
            QTimer::singleShot(0, splash, [splash] { QTest::keyClick(splash, Qt::Key_Space); });
        }
        if (event->type() == QEvent::Show && qobject_cast<MainWindow*>(object) && mainShown < 0) {
            mainShown = m_clock.elapsed();
            mainShownUnderSplash = splashUp();
            databaseOpenWhenMainShown = currentDatabase() != nullptr;
            remaindersCountedWhenMainShown = currentDatabase() && currentDatabase()->rowWatch();
        }
        return false;
    }

private:
    void look()
    {
        if (!splashUp())
            return;
        databaseOpenUnderSplash = databaseOpenUnderSplash || currentDatabase() != nullptr;
        remaindersCountedUnderSplash = remaindersCountedUnderSplash || (currentDatabase() && currentDatabase()->rowWatch());
        if (!m_keyOnSplash)
            return;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* splash = qobject_cast<SplashScreen*>(window); splash && splash->isVisible() && !m_keyed.contains(splash)) {
                m_keyed << splash;
                QTest::keyClick(splash, Qt::Key_Space);
            }
    }
    bool m_keyOnSplash;
    bool m_keyAsItAppears;
    QElapsedTimer m_clock;
    QTimer m_poll;
    QList<QPointer<SplashScreen>> m_keyed;
};

class StartWithSplashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_setting.emplace(QStringLiteral("User"), QStringLiteral("DB"));
        m_working = Folders::dataFile(QStringLiteral("splash-%1.db").arg(++s_counter));
        SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), m_working);
        ASSERT_TRUE(OpenAndVerifyDatabase(m_working, true));
        WireProgram();
    }
    void TearDown() override
    {
        closeProgram();
        m_setting.reset();
    }
    // The started program closed with its database, as at its end.
    void closeProgram()
    {
        DatabaseCopies::finishDailyArchive();
        if (m_main) {
            m_main->close();
            QApplication::processEvents();
            delete m_main.data();
        }
        appState().currentDatabase.reset();
        appState().databasePrepared = false;
        appState().mainWindowLoaded = false;
    }
    static inline int s_counter = 0;
    std::optional<KeptSetting> m_setting;
    QString m_working;
    QPointer<MainWindow> m_main;
};

// The report's parameter dialog of "Инвентаризационная ведомость" opened from `main`: whether it was
// still there once no splash was up any more (it is then closed).
bool dialogOutlivesTheSplash(MainWindow* main, QWidget** parent)
{
    bool outlived = false;
    whenModal<ReportParameterDialog>([&outlived, parent](ReportParameterDialog* dialog) {
        QPointer<ReportParameterDialog> kept(dialog);
        *parent = dialog->parentWidget();
        for (int i = 0; i < 500 && splashUp(); ++i)
            QTest::qWait(10);
        QTest::qWait(50);
        outlived = !kept.isNull() && kept->isVisible();
        if (kept)
            kept->reject();
    });
    QAction* action = main->menuItem(QStringLiteral("mnuInVed"));
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    QApplication::processEvents();
    return outlived;
}

}  // namespace

TEST_F(StartWithSplashTest, TheMainWindowIsReadyWhenTheSplashClosesAfterItsTimeOrAtAKey)
{
    struct Case {
        const char* closed;
        bool byKey;
    };
    for (const Case& c : {Case{"after its 2 seconds", false}, Case{"at a key", true}}) {
        SCOPED_TRACE(c.closed);
        ScriptedMessages messages;
        messages.refuseUnexpected();
        StartWatch watch(c.byKey);
        StartUp::Options options;
        options.showSplash = true;
        m_main = StartUp::Main({}, options);
        ASSERT_FALSE(m_main.isNull());
        // (a splash still up is waited for)
        for (int i = 0; i < 600 && splashUp(); ++i)
            QTest::qWait(10);
        QApplication::processEvents();
        EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(m_main->isVisible());
        EXPECT_TRUE(watch.databaseOpenWhenMainShown) << "the main window shows on the open database";
        EXPECT_FALSE(watch.mainShownUnderSplash) << "the main window shows only when the splash has gone";
        ASSERT_GE(watch.lastSplashGone, 0);
        ASSERT_GE(watch.mainShown, 0);
        EXPECT_GE(watch.mainShown, watch.lastSplashGone) << "the last splash went at " << watch.lastSplashGone << " ms";
        EXPECT_LE(watch.mainShown - watch.lastSplashGone, 300) << "the main window is ready when the splash closes";
        EXPECT_TRUE(watch.databaseOpenUnderSplash) << "the database is opened while the splash is up";
        if (c.byKey) {
            EXPECT_LT(watch.mainShown, 1500) << "a key ends the splash's 2 seconds";
        } else {
            EXPECT_GE(watch.lastSplashGone, 1900) << "the splash stays its 2 seconds";
            EXPECT_TRUE(watch.remaindersCountedUnderSplash) << "the remainders are counted behind the splash";
        }
        EXPECT_TRUE(currentDatabase()->rowWatch()) << "the remainders are counted by the time the window is used";

        // Used at once, a command's dialog stays until the user closes it.
        QWidget* parent = nullptr;
        EXPECT_TRUE(dialogOutlivesTheSplash(m_main, &parent));
        EXPECT_EQ(parent, m_main.data());
        closeProgram();
    }
}

// A key pressed as the splash appears ends its 2 seconds, but the screen is not left empty while the start
// works: the splash stays up until the file is open and checked, the main window shows as it goes, and
// the remainders are counted after it.
TEST_F(StartWithSplashTest, AKeyAsTheSplashAppearsKeepsItUpOnlyUntilTheWindowIsReady)
{
    ScriptedMessages messages;
    messages.refuseUnexpected();
    StartWatch watch(false, true);
    StartUp::Options options;
    options.showSplash = true;
    m_main = StartUp::Main({}, options);
    ASSERT_FALSE(m_main.isNull());
    QApplication::processEvents();
    EXPECT_TRUE(messages.shown().isEmpty()) << messages.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(m_main->isVisible());
    ASSERT_GE(watch.lastSplashGone, 0);
    ASSERT_GE(watch.mainShown, watch.lastSplashGone);
    EXPECT_LT(watch.lastSplashGone, 1900) << "the key ended the splash's 2 seconds";
    EXPECT_TRUE(watch.databaseOpenUnderSplash) << "the splash stays up until the file is open";
    EXPECT_LE(watch.mainShown - watch.lastSplashGone, 300) << "the main window shows as the splash goes";
    EXPECT_FALSE(watch.remaindersCountedWhenMainShown) << "the window waits not for the remainders";
    EXPECT_TRUE(currentDatabase()->rowWatch()) << "the remainders are counted as the window shows";
}

// A splash that comes up over the working program and takes the keyboard, as the start's splash does,
// and then closes on its own: a dialog opened meanwhile belongs to the main window and stays.
TEST_F(StartWithSplashTest, ADialogOpenedWhileASplashIsInFrontOutlivesTheSplash)
{
    RunningProgram program;
    ASSERT_NE(program.main.data(), nullptr);
    QPointer<SplashScreen> splash = SplashScreen::showModelessSplash();
    splash->closeTimer->setInterval(300);
    splash->closeTimer->start();
    splash->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), splash.data());
    QWidget* parent = nullptr;
    EXPECT_TRUE(dialogOutlivesTheSplash(program.main.data(), &parent));
    EXPECT_EQ(parent, program.main.data());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull()) << "the splash closed and went while the dialog was open";
}
