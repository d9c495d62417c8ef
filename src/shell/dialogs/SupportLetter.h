#pragma once
#include "platform/core/Messages.h"
#include "platform/mail/MailSender.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The rules of the letter to technical support: required fields, contact checks, the body, the
// attachments and what the user is told after an attempt to send. Nothing here touches the database.
class SupportLetter {
public:
    struct Fields {
        QString subject;
        QString fullName;
        bool byPhone = false;
        QString contact;
        QString login;
        QString text;
        std::array<QString, 3> attachments;   // full paths, "" for an empty slot
    };
    enum class Field { Subject, FullName, Contact, Login, Text };

    // The first required field whose text (blanks removed at both ends) is empty.
    static std::optional<Field> firstEmptyField(const Fields& f);
    // True when a picked attachment no longer exists.
    static bool attachmentMissing(const Fields& f);

    // An address or a list separated by ";": every address must pass; the first failing one gives
    // `reason` (the address followed by the reason text), "" when all are accepted.
    static bool IsValidEmailAddress(const QString& strEmail, QString* reason = nullptr);
    static bool IsValidPhone(const QString& phone);

    static QString composeBody(const Fields& f);
    // The picked files that exist, in slot order, then "logger_backup" and "logger" of the data folder
    // when they exist.
    static QStringList attachmentsToSend(const Fields& f);
    // Sends the letter to the support mailbox of the mail configuration.
    static MailResult Send_Mail(const Fields& f, const MailConfig& config = MailConfig::load());

    struct Outcome {
        QString message;
        MsgIcon icon = MsgIcon::Warning;
        QString status;            // panel 1 of the status bar
        bool statusFirst = false;  // the status text is written before the message is shown
        bool closeDialog = false;
    };
    static Outcome outcome(const MailResult& result);

    // A temporary file attached to a letter by another part; the dialog deletes it when it closes.
    static QString& letterTempFile();
};
