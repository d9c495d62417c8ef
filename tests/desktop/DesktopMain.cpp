// The main() of the real-desktop suite: its own virtual screen of 1366×768 with a window manager, then
// the program's windows on it through the X11 platform, as a user on a small laptop screen sees them.
// The data folder and the settings folder are fresh temporary folders, as on a first start.
#include "shell/dialogs/DesktopLinks.h"
#include "desktop/VirtualDesktop.h"
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Settings.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // What a desktop session may have set would change fonts, scale or style: the suite sees Qt's own.
    for (const char* name : {"QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_FONT_DPI",
                             "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING"})
        qunsetenv(name);
    // "--scale=2": the same screen at twice the scale, as a user who enlarges everything sees it (the
    // windows then have half the room in each direction).
    QByteArray scale;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--scale=", 8) != 0)
            continue;
        scale = QByteArray(argv[i] + 8);
        for (int k = i; k < argc; ++k)
            argv[k] = argv[k + 1];
        --argc;
        break;
    }
    if (!scale.isEmpty())
        qputenv("QT_SCALE_FACTOR", scale);
    VirtualDesktop desktop(QSize(1366, 768));
    if (!desktop.start()) {
        std::fprintf(stderr, "The real-desktop suite cannot run: %s\n", desktop.error().toLocal8Bit().constData());
        return 1;
    }
    std::printf("Virtual desktop 1366x768 at scale %s with openbox on display %s\n", scale.isEmpty() ? "1" : scale.constData(),
                desktop.display().toLocal8Bit().constData());
    std::fflush(stdout);
    qputenv("QT_QPA_PLATFORM", "xcb");

    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvel-home-XXXXXX"));
    QTemporaryDir config(QDir::tempPath() + QStringLiteral("/korvel-config-XXXXXX"));
    qputenv("KORVEL_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    ScriptedMessages::installStrict();
    // The settings of a user who has run this version already: its first start's notice is tested on its own.
    SaveSetting(QStringLiteral("User"), QStringLiteral("ProgramVersion"), ProgramVersion::text());
    // Nothing outside the suite starts: a print or a folder "opened" is only noted, as on a desktop that
    // has a program for it (a fresh machine may have no xdg-open at all).
    DesktopLinks::setOpener([](const QUrl&) { return true; });
    DesktopLinks::setStarter([](const QString&, const QStringList&) { return true; });

    ::testing::InitGoogleTest(&argc, argv);
    // A dialog handler a test registered but never used goes with its test.
    struct DropHandlers : ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override { dropPendingModalHandlers(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropHandlers);
    return RUN_ALL_TESTS();
}
