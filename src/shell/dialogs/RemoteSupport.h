#pragma once
#include <QString>

// The commands of the submenu "Удаленный доступ". AnyDesk is started when it is installed on this
// computer; otherwise the user may open its vendor's download page. Ammyy Admin (a Windows program)
// and the support instruction are web pages opened in the desktop's browser.
class RemoteSupport {
public:
    static void mnuAnyDesk();
    static void mnuAA();
    static void mnuSpravUD();

    // The installed AnyDesk program, or "" when there is none.
    static QString findRemoteTool();
    static void GetRemoteTool(const QString& toolPath, const QString& url);
    static void StartRemoteTool(const QString& toolPath);
    // GET `url` and save the body to `savePath` on status 200; true when the file exists afterwards.
    static bool DownloadFile(const QString& url, const QString& savePath);
    // "Settings", "УдаленДоступСооб": the information message was switched off.
    static bool messageSwitchedOff();
};
