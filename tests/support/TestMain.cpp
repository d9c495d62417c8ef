// The main() of every test program: a QApplication on the offscreen platform, the data folder and
// the settings folder in fresh temporary folders (no test touches a user's files), and message boxes
// answered by the test's script: a box nobody expected fails the test instead of waiting.
#include "data/maintenance/ProgramVersion.h"
#include "platform/core/Settings.h"
#include "support/ScriptedMessages.h"
#include "support/WhenModal.h"

#include <QApplication>
#include <QDir>
#include <QtGlobal>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The offscreen platform says on every top-level window that it cannot pass size hints on: hundreds
// of lines a run that would bury a failure's own message in the log.
QtMessageHandler g_qtDefaultHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message == QLatin1String("This plugin does not support propagateSizeHints()"))
        return;
    g_qtDefaultHandler(type, context, message);
}

}  // namespace

int main(int argc, char** argv)
{
    g_qtDefaultHandler = qInstallMessageHandler(quietHandler);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/korvel-home-XXXXXX"));
    QTemporaryDir config(QDir::tempPath() + QStringLiteral("/korvel-config-XXXXXX"));
    qputenv("KORVEL_HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());

    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));

    ScriptedMessages::installStrict();
    // The settings of a user who has run this version already: its first start's notice is tested on its own.
    SaveSetting(QStringLiteral("User"), QStringLiteral("ProgramVersion"), ProgramVersion::text());

    ::testing::InitGoogleTest(&argc, argv);
    // A dialog handler a test registered but never used goes with its test.
    struct DropHandlers : ::testing::EmptyTestEventListener {
        void OnTestEnd(const ::testing::TestInfo&) override { dropPendingModalHandlers(); }
    };
    ::testing::UnitTest::GetInstance()->listeners().Append(new DropHandlers);
    return RUN_ALL_TESTS();
}
