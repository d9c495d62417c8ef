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

// The program started on a database of its own (named on the command line, so no first-start question
// comes before the main window) with fresh data and settings folders, and read through the bus by
// MenusThroughAtspi.py with `wanted` (a menu's caption, or "toolbar:…"): its findings by their first
// field. `errors` gets what the reader said on its error stream.
QMap<QString, QStringList> readThroughTheBus(const QString& wanted, QString& errors)
{
    QMap<QString, QStringList> found;
    TempDir dir;
    QDir().mkpath(dir.file(QStringLiteral("home")));
    QDir().mkpath(dir.file(QStringLiteral("config")));
    const QString database = dir.file(QStringLiteral("home/work.db"));
    if (!QFile::copy(TemplateDatabaseFile(1, {}), database)) {
        errors = QStringLiteral("the database could not be copied");
        return found;
    }
    QFile::setPermissions(database, QFile::ReadOwner | QFile::WriteOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KORVEL_HOME"), dir.file(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.file(QStringLiteral("config")));
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS"})
        environment.remove(QString::fromLatin1(name));
    QProcess reader;
    reader.setProcessEnvironment(environment);
    reader.start(QStringLiteral("dbus-run-session"),
                 {QStringLiteral("--"), QStringLiteral("/usr/bin/python3"), QStringLiteral(KORVEL_ATSPI_READER),
                  QStringLiteral(KORVEL_PROGRAM), wanted, database});
    if (!reader.waitForStarted(10000)) {
        errors = QStringLiteral("dbus-run-session could not be started");
        return found;
    }
    if (!reader.waitForFinished(90000)) {
        reader.kill();
        reader.waitForFinished();
        errors = QStringLiteral("the reader did not end within 90 s: ") + QString::fromUtf8(reader.readAllStandardError());
        return found;
    }
    errors = QString::fromUtf8(reader.readAllStandardError());
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0) {
        errors = QStringLiteral("the reader failed (status %1): ").arg(reader.exitCode()) + errors;
        return found;
    }
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        found.insert(fields.first(), fields.mid(1));
    }
    return found;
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
    const QString fileMenu = QStringLiteral("mnuFile");
    QStringList expectedItems = itemsOfMenu(fileMenu);
    const QString fileCaption = menusOfTheBar().value(0);
    QString errors;
    const QMap<QString, QStringList> found = readThroughTheBus(fileCaption, errors);
    ASSERT_FALSE(found.isEmpty()) << errors.toStdString();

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

// A toolbar button pressed through the bus, as a screen reader or an automation tool presses it, answers at
// once though its command opens a modal dialog; under that dialog the main window's toolbar offers no press,
// and a press asked there all the same opens nothing more.
TEST(AssistiveTechnologyOnDesktop, AToolbarButtonAnswersAtOnceAndABlockedToolbarTakesNoPress)
{
    SKIP_WITHOUT_PROGRAM("dbus-run-session", "dbus-daemon");
    if (const QString missing = missingAccessibilityBus(); !missing.isEmpty()) {
        if (RequiredProgram::underCi())
            FAIL() << missing.toStdString();
        GTEST_SKIP() << missing.toStdString();
    }
    QString errors;
    const QMap<QString, QStringList> found = readThroughTheBus(QStringLiteral("toolbar:Организация:Типы довольствующихся"), errors);
    ASSERT_FALSE(found.isEmpty()) << errors.toStdString();
    const QString answered = found.value(QStringLiteral("answered")).value(0);
    ASSERT_NE(answered, QStringLiteral("none")) << errors.toStdString();
    EXPECT_LT(answered.toDouble(), 2.0) << "the press was answered after " << answered.toStdString() << " s";
    const QStringList dialog = found.value(QStringLiteral("dialog"));
    ASSERT_FALSE(dialog.isEmpty() || dialog.first() == QStringLiteral("none")) << "the press opened no window: " << errors.toStdString();
    const QStringList blocked = found.value(QStringLiteral("blocked"));
    ASSERT_NE(blocked, QStringList{QStringLiteral("none")}) << "the second button was not found: " << errors.toStdString();
    EXPECT_FALSE(blocked.contains(QStringLiteral("Press")) || blocked.contains(QStringLiteral("press")))
        << "the blocked toolbar offers: " << blocked.join(QStringLiteral(", ")).toStdString();
    // The main window and the dialog, nothing more.
    EXPECT_EQ(found.value(QStringLiteral("windows")), QStringList{QStringLiteral("2")}) << errors.toStdString();
}
