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

    // Opens a file (or a folder) in the desktop's program for its kind, the way the desktop opens it
    // (xdg-open, or the desktop portal in a sandbox). When no program takes it, says so with the file's
    // whole path and what to install (unless `tell` is false), and gives false: the one way a file the
    // program made or ships (a print, the manual, a protocol) is opened. Without a screen (the offscreen
    // platform, no recorder) nothing is opened or told, and it gives true.
    static bool openFile(const QString& path, bool tell = true);
    // Opens a folder as openFile does; when nothing opens it, the message also shows the folder's path
    // to select or copy with a button, and it gives false.
    static bool openFolder(const QString& folder);
    // Why nothing on this desktop can open `folder`, as openFolder would say it (with the folder's path
    // to select or copy); "" when a program takes folders, or when that cannot be known beforehand (a
    // sandbox's portal, a recorder, no screen).
    static QString folderRefusal(const QString& folder);
    // Why nothing on this desktop can open the file `path`, as openFile would say it; "" when a program
    // takes it, or when that cannot be known beforehand (as for folderRefusal).
    static QString fileRefusal(const QString& path);
    // What is said of a folder nothing opens: why, and its path, which stays at hand for the user to copy
    // into whatever program they have.
    static QString unopenedFolderText(const QString& folder);
    // The Exec line of the program that opens `path` on this desktop; empty when there is none.
    static QString programFor(const QString& path);
    // The message when nothing opens `path`: its whole path, the kind of file and the Debian package.
    static QString whyNotOpened(const QString& path);
    // What to install so that files like `path` open, every missing package in one command (xdg-utils,
    // file, the program for the kind): "Установите ..., например командой «sudo apt install ...»."
    static QString installAdvice(const QString& path);
    // The Exec line of the desktop's default application for a MIME type, as the desktop's own opener
    // finds it (xdg-mime query default); empty when no installed application takes that type.
    static QString defaultApplicationExec(const QString& mime);

    using Opener = std::function<bool(const QUrl&)>;
    using Starter = std::function<bool(const QString&, const QStringList&)>;
    // Empty functions restore the desktop.
    static void setOpener(Opener opener);
    static void setStarter(Starter starter);
};
