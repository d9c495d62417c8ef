#pragma once
#include <QString>

// Where and how the program sends letters: the SMTP server, its port, the sender account with its
// password and the support mailbox. Kept in "mail.ini" of the per-user config folder, never in the
// program or the repository:
//
//   [Mail]
//   server=smtp.example.ru
//   port=465
//   ssl=true            ; SMTP over SSL (port 465); false starts plain SMTP and requires TLS (STARTTLS)
//   insecure=false      ; true lets a server without TLS have the letter and the password in the clear
//   account=sender@example.ru
//   password=...
//   mailbox=support@example.ru
struct MailConfig {
    QString server;
    int port = 465;
    bool ssl = true;
    bool insecure = false;   // without ssl: send in the clear when the server offers no TLS
    QString account;
    QString password;
    QString mailbox;

    // Server, account, password and mailbox are all given.
    bool complete() const;

    static QString defaultPath();
    // True when users other than the owner may read the file (it holds the mailbox password).
    static bool readableByOthers(const QString& path = defaultPath());
    static MailConfig load(const QString& path = defaultPath());
    void save(const QString& path = defaultPath()) const;
};
