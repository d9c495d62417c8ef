#pragma once
#include <QString>

// "Обновить программу": which version is installed and how this installation is brought up to date,
// then the page of update news in the web page window when the service settings name one.
class ProgramUpdate {
public:
    enum class Installation { DebianPackage, SourceBuild };
    // How the program at `executable` was installed: the Debian package when the package manager's list
    // of the package's files (`packageInfoFolder`/korvel.list) holds it, else a build from source.
    static Installation installationOf(const QString& executable,
                                       const QString& packageInfoFolder = QStringLiteral("/var/lib/dpkg/info"));
    // What the command tells: the version, the way to update, and whether the news page opens.
    static QString text(const QString& version, Installation installation, const QString& executable, const QString& newsPage);
    // The command: the message, then the news page (web page mode) when the settings name one.
    static void run();
};
