#pragma once
#include <QStringList>
#include <QUrl>
#include <functional>

// Hands addresses and files to the desktop (the default browser or the file's default program) and
// starts outside programs. Tests install a recorder instead, so nothing outside the test starts.
class DesktopLinks {
public:
    static bool open(const QUrl& url);
    static bool startProgram(const QString& program, const QStringList& arguments = {});

    using Opener = std::function<bool(const QUrl&)>;
    using Starter = std::function<bool(const QString&, const QStringList&)>;
    // Empty functions restore the desktop.
    static void setOpener(Opener opener);
    static void setStarter(Starter starter);
};
