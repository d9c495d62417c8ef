#pragma once
#include "platform/core/Messages.h"

#include <QByteArray>
#include <QString>
#include <exception>

// A failure that ends the opening of a database: the stages raise it with the message to show, and
// the opening shows that message once and returns false.
class OpeningFailure : public std::exception {
public:
    OpeningFailure(QString message, MsgIcon icon);

    const QString& message() const { return m_message; }
    MsgIcon icon() const { return m_icon; }
    const char* what() const noexcept override { return m_utf8.constData(); }

    // A table the step works on is missing from the file.
    static OpeningFailure missingTable(const QString& table);
    // A missing table could not be created.
    static OpeningFailure tableNotCreated(const QString& table);
    // A table's structure (or a value written under the same rule) could not be changed.
    static OpeningFailure structureNotUpdated(const QString& table);
    // A column could not be re-created with its current type.
    static OpeningFailure columnNotRebuilt(const QString& table, int errorNumber, const QString& description);

private:
    QString m_message;
    MsgIcon m_icon;
    QByteArray m_utf8;
};
