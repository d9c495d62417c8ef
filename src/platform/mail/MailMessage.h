#pragma once
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// One plain-text letter with file attachments, turned into the MIME text an SMTP server takes.
// The body is written in KOI8-R when every character of it has a KOI8-R form, else in UTF-8.
struct MailMessage {
    QString from;
    QStringList to;          // one or more recipients
    QString subject;
    QString body;
    QStringList attachments; // full paths; each must be readable

    // The MIME text (headers and body, CRLF line ends). A file that cannot be read makes the result
    // empty and names the file in *unreadable.
    QByteArray toMime(QString* unreadable = nullptr, const QDateTime& date = QDateTime::currentDateTime()) const;

    // The charset the body is written in ("koi8-r" or "utf-8").
    static QByteArray bodyCharset(const QString& body);
    // A header value in RFC 2047 form when it holds other than ASCII characters.
    static QByteArray encodeHeader(const QString& text);
};
