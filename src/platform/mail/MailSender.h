#pragma once
#include "platform/mail/MailConfig.h"
#include "platform/mail/MailMessage.h"

#include <QString>

// The outcome of one attempt to send a letter. Only `Sent` means the server accepted the letter.
struct MailResult {
    enum Code {
        Sent,
        NotConfigured,         // the mail configuration is missing or incomplete: nothing was sent
        AttachmentUnreadable,  // a file to attach could not be read: nothing was sent
        ConnectionFailed,      // the server could not be reached (no connection, timeout, TLS failure)
        Refused,               // the server refused the login, the sender, a recipient or the letter
        TlsUnavailable,        // without ssl the server offered no TLS, and "insecure" is not set: nothing was sent
        OtherError,
    };
    Code code = OtherError;
    QString detail;            // the server's or the library's own words, or the unreadable file
    long serverCode = 0;       // the server's last reply code when it refused (e.g. 451, 550)

    bool sent() const { return code == Sent; }
};

// Sends letters over SMTP (SSL on port 465 in the real configuration) with libcurl. Sending runs on
// a worker thread while the caller's event loop keeps running; connection and whole-transfer
// timeouts bound the wait.
class MailSender {
public:
    static MailResult send(const MailConfig& config, MailMessage message, int timeoutSeconds = 60);
};
