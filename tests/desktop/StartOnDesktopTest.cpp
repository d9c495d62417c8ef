// The start with its splash on a real screen, as a user meets it: a key pressed as the splash appears
// leaves it up while the start works, and once it goes the main window is the active window, with the
// keyboard, and no splash is left on the screen.
#include "support/KeptSetting.h"

#include "app/RunningProgram.h"

#include "app/ProgramWiring.h"
#include "data/common/AppState.h"
#include "data/maintenance/DatabaseCopies.h"
#include "data/maintenance/OpenAndVerifyDatabase.h"
#include "platform/core/Folders.h"
#include "platform/core/Settings.h"
#include "platform/db/Database.h"
#include "records/ShowRecordDialog.h"
#include "shell/MainWindow.h"
#include "shell/StartUp.h"
#include "shell/dialogs/SplashScreen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses a key on the splash as it appears, and notes whether the working database was open when it went.
class KeyOnTheSplash : public QObject {
public:
    KeyOnTheSplash() { qApp->installEventFilter(this); }
    ~KeyOnTheSplash() override { qApp->removeEventFilter(this); }
    bool keyed = false;
    bool gone = false;
    bool databaseOpenWhenGone = false;
    // How long the splash stood on the screen (what the start did before it showed is not its time).
    qint64 shownFor = -1;

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        auto* splash = qobject_cast<SplashScreen*>(object);
        if (!splash)
            return false;
        if (event->type() == QEvent::Show && !keyed) {
            keyed = true;
            m_shown.start();
            QTimer::singleShot(0, splash, [splash] { QTest::keyClick(splash, Qt::Key_Space); });
        }
        if (event->type() == QEvent::Hide && !gone) {
            gone = true;
            shownFor = m_shown.isValid() ? m_shown.elapsed() : -1;
            databaseOpenWhenGone = currentDatabase() != nullptr;
        }
        return false;
    }

private:
    QElapsedTimer m_shown;
};

bool splashOnScreen()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (qobject_cast<SplashScreen*>(window) && window->isVisible())
            return true;
    return false;
}

}  // namespace

TEST(StartOnDesktop, AKeyOnTheSplashKeepsItUpWhileTheStartWorksAndThenTheMainWindowHasTheKeyboard)
{
    KeptSetting setting(QStringLiteral("User"), QStringLiteral("DB"));
    const QString working = Folders::dataFile(QStringLiteral("splash-on-desktop.db"));
    QFile::remove(working);
    SaveSetting(QStringLiteral("User"), QStringLiteral("DB"), working);
    ASSERT_TRUE(OpenAndVerifyDatabase(working, true));
    WireProgram();

    QPointer<MainWindow> main;
    {
        KeyOnTheSplash key;
        StartUp::Options options;
        options.showSplash = true;
        main = StartUp::Main({}, options);
        ASSERT_FALSE(main.isNull());
        EXPECT_TRUE(key.keyed);
        EXPECT_TRUE(key.gone);
        EXPECT_GE(key.shownFor, 0);
        EXPECT_LT(key.shownFor, 1900) << "the key ended the splash's 2 seconds";
        EXPECT_TRUE(key.databaseOpenWhenGone) << "the splash stays up while the file is opened";
    }
    // The window manager gives the keyboard to the main window once the splash has gone.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000 && !main->isActiveWindow())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(main->isActiveWindow()) << "active: "
                                        << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none");
    EXPECT_FALSE(splashOnScreen());

    DatabaseCopies::finishDailyArchive();
    CloseStartedProgram(main);
}
