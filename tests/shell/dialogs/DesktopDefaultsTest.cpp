// The desktop's default program for a type (the PDF viewer F1 opens the manual in): xdg-mime is asked
// once while the desktop's choice stays as it was, and asked again as soon as the user changes it.
#include "shell/dialogs/DesktopLinks.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The environment variables the test changes, put back as they were.
class SavedEnvironment {
public:
    explicit SavedEnvironment(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }
    ~SavedEnvironment()
    {
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

int lines(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
}

}  // namespace

TEST(DesktopDefaults, TheDefaultViewerIsAskedOnceAndAgainWhenTheUserChangesIt)
{
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "xdg-mime is missing (Debian package xdg-utils)";
        GTEST_SKIP() << "xdg-mime is missing (Debian package xdg-utils)";
    }
    QTemporaryDir dir;
    const QString root = dir.path();
    SavedEnvironment saved{"PATH", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                           "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"};
    // xdg-mime as the program finds it, noting each time it is asked.
    write(root + QStringLiteral("/bin/xdg-mime"),
          "#!/bin/sh\necho asked >> '" + root.toUtf8() + "/asked'\nexec '" + xdgMime.toUtf8() + "' \"$@\"\n");
    QFile::setPermissions(root + QStringLiteral("/bin/xdg-mime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", (root + QStringLiteral("/bin:") + qEnvironmentVariable("PATH")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_CONFIG_DIRS", (root + QStringLiteral("/etc")).toUtf8());
    qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_DATA_DIRS", (root + QStringLiteral("/share")).toUtf8());
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    // Two PDF viewers installed (xdg-mime offers only a program it finds).
    for (const QString& program : {QStringLiteral("viewer"), QStringLiteral("pdfreader")}) {
        write(root + QStringLiteral("/bin/") + program, "#!/bin/sh\n");
        QFile::setPermissions(root + QStringLiteral("/bin/") + program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString applications = root + QStringLiteral("/data/applications/");
    write(applications + QStringLiteral("viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\nMimeType=application/pdf;\n");
    write(applications + QStringLiteral("pdfreader.desktop"),
          "[Desktop Entry]\nType=Application\nName=Reader\nExec=pdfreader --page %f\nMimeType=application/pdf;\n");
    const QString choice = root + QStringLiteral("/config/mimeapps.list");
    write(choice, "[Default Applications]\napplication/pdf=viewer.desktop\n");
    const QString asked = root + QStringLiteral("/asked");

    EXPECT_EQ(DesktopLinks::defaultApplicationExec(QStringLiteral("application/pdf")).toStdString(), "viewer %f");
    EXPECT_EQ(DesktopLinks::defaultApplicationExec(QStringLiteral("application/pdf")).toStdString(), "viewer %f");
    EXPECT_EQ(lines(asked), 1) << "the unchanged choice is asked again";

    // The user picks another viewer: the next opening follows the choice.
    write(choice, "[Default Applications]\napplication/pdf=pdfreader.desktop\n");
    EXPECT_EQ(DesktopLinks::defaultApplicationExec(QStringLiteral("application/pdf")).toStdString(), "pdfreader --page %f");
    EXPECT_EQ(lines(asked), 2);

    // No choice and no viewer declaring the type: nothing, and that answer is kept too.
    EXPECT_TRUE(DesktopLinks::defaultApplicationExec(QStringLiteral("application/x-korvel-none")).isEmpty());
    EXPECT_TRUE(DesktopLinks::defaultApplicationExec(QStringLiteral("application/x-korvel-none")).isEmpty());
    EXPECT_EQ(lines(asked), 3);
}
