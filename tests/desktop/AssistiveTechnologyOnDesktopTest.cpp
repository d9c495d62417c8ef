// The program as a screen reader and the desktop's automation see it: the program itself started on the
// virtual screen, in a session bus of its own with the desktop's accessibility bus (AT-SPI), and its main
// menu read by a client of that bus (MenusThroughAtspi.py beside this file, with the Python bindings).
#include "shell/MainWindowItems.h"
#include "shell/MenuTree.h"
#include "support/RequiredProgram.h"
#include "support/TempDir.h"
#include "support/TemplateDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString withoutMnemonic(const QString& caption)
{
    return QString(caption).remove(QLatin1Char('&')).trimmed();
}

// What of the accessibility bus and its Python bindings is missing, with its Debian package; empty when
// everything is there.
QString missingAccessibilityBus()
{
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        return QStringLiteral("the accessibility bus /usr/libexec/at-spi-bus-launcher is not installed (Debian package at-spi2-core)");
    QProcess bindings;
    bindings.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    if (!bindings.waitForFinished(30000) || bindings.exitStatus() != QProcess::NormalExit || bindings.exitCode() != 0)
        return QStringLiteral("the Python bindings of the accessibility bus are not installed for /usr/bin/python3 "
                              "(Debian packages python3-pyatspi and gir1.2-atspi-2.0)");
    return QString();
}

// The menus of the bar in the order of the menu tree: every menu the tree shows, and the list windows'
// «Действия», which stands on the bar (disabled while no list window is active) unless a grid's own
// «Действия» takes its place.
QStringList menusOfTheBar()
{
    QStringList menus;
    for (const MenuItemDef& def : MenuTree::items())
        if (def.level == 0 && (!(def.flags & MenuItemDef::Hidden) || QString::fromUtf16(def.name) == QStringLiteral("mnuDeySpr")))
            menus << withoutMnemonic(QString::fromUtf16(def.caption));
    return menus;
}

// The items a menu of the tree shows once a database is open: not separators, not hidden in the tree nor
// at the start.
QStringList itemsOfMenu(const QString& menuName)
{
    const QStringList hidden = MainWindowItems::hiddenAtLoad();
    QStringList items;
    bool inMenu = false;
    for (const MenuItemDef& def : MenuTree::items()) {
        if (def.level == 0) {
            inMenu = QString::fromUtf16(def.name) == menuName;
            continue;
        }
        if (!inMenu || def.level != 1 || def.command == MenuCommand::Separator || (def.flags & MenuItemDef::Hidden)
            || hidden.contains(QString::fromUtf16(def.name)))
            continue;
        items << withoutMnemonic(QString::fromUtf16(def.caption));
    }
    return items;
}

}  // namespace

// Through the accessibility bus the main window's menu bar has every menu as its child, by name and in the
// order of the bar, and a menu its items; the menu item's action opens the menu, as a screen reader or an
// automation tool does.
TEST(AssistiveTechnologyOnDesktop, AScreenReaderFindsEveryMenuOfTheMainWindowAndTheItemsOfAnOpenedMenu)
{
    SKIP_WITHOUT_PROGRAM("dbus-run-session", "dbus-daemon");
    if (const QString missing = missingAccessibilityBus(); !missing.isEmpty()) {
        if (RequiredProgram::underCi())
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    // The program starts on a database of its own (named on the command line, so no first-start question
    // comes before the main window) with fresh data and settings folders.
    TempDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("home"))));
    ASSERT_TRUE(QDir().mkpath(dir.file(QStringLiteral("config"))));
    const QString database = dir.file(QStringLiteral("home/work.db"));
    ASSERT_TRUE(QFile::copy(TemplateDatabaseFile(1, {}), database));
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_HOME"), dir.file(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));

    const QString fileMenu = QStringLiteral("mnuFile");
    QStringList expectedItems = itemsOfMenu(fileMenu);
    const QString fileCaption = menusOfTheBar().value(0);
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral("dbus-run-session"),
                 {QStringLiteral("--"), QStringLiteral("/usr/bin/python3"), QStringLiteral(KORVEL_ATSPI_READER),
                  QStringLiteral(KORVEL_PROGRAM), fileCaption, database});
    ASSERT_TRUE(reader.waitForStarted(10000)) << "dbus-run-session could not be started";
    if (!reader.waitForFinished(90000)) {
        reader.kill();
        reader.waitForFinished();
        FAIL() << "the reader did not end within 90 s: " << reader.readAllStandardError().toStdString();
    }
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    ASSERT_EQ(reader.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    ASSERT_EQ(reader.exitCode(), 0) << errors.toStdString();
    QMap<QString, QStringList> found;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        found.insert(fields.first(), fields.mid(1));
    }

    // Every menu of the bar, by name, in the order of the bar: the eleven menus and «Действия».
    const QStringList menus = menusOfTheBar();
    ASSERT_EQ(menus.size(), 12);
    EXPECT_EQ(found.value(QStringLiteral("menus")), menus) << errors.toStdString();
    // «Файл» opened by its menu item's action, and its items read from the opened menu.
    ASSERT_EQ(fileCaption, QStringLiteral("Файл"));
    EXPECT_EQ(found.value(QStringLiteral("opened")), QStringList{QStringLiteral("yes")}) << errors.toStdString();
    ASSERT_GE(expectedItems.size(), 10);
    EXPECT_EQ(found.value(QStringLiteral("items")), expectedItems) << errors.toStdString();
    // The program ends as a desktop session ends it.
    EXPECT_EQ(found.value(QStringLiteral("ended")), QStringList{QStringLiteral("0")}) << errors.toStdString();
}
