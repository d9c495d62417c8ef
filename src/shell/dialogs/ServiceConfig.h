#pragma once
#include <QString>

// Addresses and contact data of the maker's services, read from "service.ini" in the per-user config
// folder ([Service] section). Missing values fall back to the defaults below; the maker's own
// services have no default, so without a configuration the program asks no server.
//
//   [Service]
//   updateService=https://…/webservices/update/
//   docsFolder=https://…/docs/revoded/
//   instructionPage=https://…
//   site=https://…
//   supportPhone=8-800-…
//   supportEmail=support@…
//   remoteToolDownload=https://anydesk.com/ru/downloads/linux
//   ammyyPage=https://www.ammyy.com/ru/
//   updateNewsPage=https://…   (the news of the program's versions, shown by "Обновить программу")
struct ServiceConfig {
    QString updateService;
    QString docsFolder;
    QString instructionPage;
    QString site;
    QString supportPhone;
    QString supportEmail;
    QString remoteToolDownload;
    QString ammyyPage;
    QString updateNewsPage;

    static QString defaultPath();
    static ServiceConfig load(const QString& path = defaultPath());
};
