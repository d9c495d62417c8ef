// The program as a screen reader and the desktop's automation see it: through the accessibility bus
// (AT-SPI) of a session bus of its own, the program itself started on the virtual screen and its main
// menu read by a client of the bus (tests/desktop/MenusThroughAtspi.py, with the desktop's Python bindings).
#include "shell/MenuTree.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

QString withoutMnemonic(const QString& caption)
{
    return QString(caption).remove(QLatin1Char('&')).trimmed();
}

}  // namespace

TEST(AssistiveTechnologyOnDesktop, AScreenReaderFindsEveryMenuOfTheMainWindowAndTheItemsOfAMenu)
{
    // What the test needs, named with its package (scripts/install-deps.sh installs them).
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
        << "the accessibility bus is missing: install the Debian package at-spi2-core";
    QProcess bindings;
    bindings.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
    ASSERT_TRUE(bindings.waitForFinished(30000) && bindings.exitCode() == 0)
        << "the Python bindings of the accessibility bus are missing: install the Debian packages python3-pyatspi and gir1.2-atspi-2.0";

    const QString menu = QStringLiteral("Файл");
    QProcess reader;
    reader.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("/usr/bin/python3"),
                                                      QStringLiteral(KORVEL_ATSPI_READER), QStringLiteral(KORVEL_PROGRAM), menu});
    ASSERT_TRUE(reader.waitForStarted(10000)) << "dbus-run-session could not be started (Debian package dbus-daemon)";
    if (!reader.waitForFinished(150000)) {
        reader.kill();
        reader.waitForFinished();
        FAIL() << "the reader did not end within 150 s: " << reader.readAllStandardError().toStdString();
    }
    const QString errors = QString::fromUtf8(reader.readAllStandardError());
    ASSERT_EQ(reader.exitCode(), 0) << errors.toStdString();
    QStringList menus, items, opened;
    for (const QString& line : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.first() == QStringLiteral("menus"))
            menus = fields.mid(1);
        else if (fields.first() == QStringLiteral("items"))
            items = fields.mid(2);
        else if (fields.first() == QStringLiteral("opened"))
            opened = fields.mid(2);
    }

    // Every menu of the bar, in the order of the menu tree («Действия» stands there while a child window is open).
    QStringList expected;
    for (const MenuItemDef& def : MenuTree::items())
        if (def.level == 0 && withoutMnemonic(QString::fromUtf16(def.caption)) != QStringLiteral("Действия"))
            expected << withoutMnemonic(QString::fromUtf16(def.caption));
    menus.removeAll(QStringLiteral("Действия"));
    EXPECT_EQ(menus, expected) << errors.toStdString();
    EXPECT_GE(menus.size(), 11);
    // The menu's items under its menu item, and the menu item opens it.
    for (const char16_t* name : {u"Создать базу данных...", u"Открыть базу данных...", u"Выход"})
        EXPECT_TRUE(items.contains(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString() << " not in "
                                                               << items.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(opened, QStringList{QStringLiteral("yes")}) << errors.toStdString();
}
