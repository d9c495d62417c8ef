#include "platform/mail/MailMessage.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 126 || (c.unicode() < 32 && c != QLatin1Char('\t')))
            return false;
    }
    return true;
}

QByteArray koi8(const QString& text, bool* ok)
{
    QStringEncoder enc("KOI8-R");
    if (!enc.isValid()) {
        *ok = false;
        return {};
    }
    const QByteArray out = enc.encode(text);
    *ok = !enc.hasError();
    if (*ok) {
        // The encoder writes '?' for characters it cannot represent without always flagging an error.
        if (out.count('?') != text.count(QLatin1Char('?')))
            *ok = false;
    }
    return out;
}

QByteArray wrapBase64(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out += b64.mid(i, 76);
        out += "\r\n";
    }
    return out;
}

QByteArray addressList(const QStringList& list)
{
    QByteArray out;
    for (const QString& a : list) {
        if (!out.isEmpty())
            out += ", ";
        out += '<' + a.trimmed().toUtf8() + '>';
    }
    return out;
}

}

QByteArray MailMessage::bodyCharset(const QString& body)
{
    bool ok = false;
    koi8(body, &ok);
    return ok ? QByteArray("koi8-r") : QByteArray("utf-8");
}

QByteArray MailMessage::encodeHeader(const QString& text)
{
    if (isAscii(text))
        return text.toUtf8();
    // Encoded words of at most 45 source bytes each, never splitting a character.
    QByteArray out;
    QByteArray chunk;
    auto flush = [&] {
        if (chunk.isEmpty())
            return;
        if (!out.isEmpty())
            out += "\r\n ";
        out += "=?utf-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString one = text.at(i);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size())
            one += text.at(++i);
        const QByteArray bytes = one.toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
    }
    flush();
    return out;
}

QByteArray MailMessage::toMime(QString* unreadable, const QDateTime& date) const
{
    struct Part {
        QString name;
        QByteArray data;
    };
    QList<Part> parts;
    for (const QString& path : attachments) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            if (unreadable)
                *unreadable = path;
            return {};
        }
        parts.append({QFileInfo(path).fileName(), f.readAll()});
    }

    QString text = body;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bool isKoi8 = false;
    QByteArray bodyBytes = koi8(text, &isKoi8);
    const QByteArray charset = isKoi8 ? QByteArray("koi8-r") : QByteArray("utf-8");
    if (!isKoi8)
        bodyBytes = text.toUtf8();

    const QByteArray boundary = "=_korvel_" + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    QByteArray mime;
    mime += "Date: " + date.toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    mime += "From: <" + from.toUtf8() + ">\r\n";
    mime += "To: " + addressList(to) + "\r\n";
    mime += "Subject: " + encodeHeader(subject) + "\r\n";
    mime += "MIME-Version: 1.0\r\n";
    mime += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mime += "--" + boundary + "\r\n";
    mime += "Content-Type: text/plain; charset=" + charset + "\r\n";
    mime += "Content-Transfer-Encoding: base64\r\n\r\n";
    mime += wrapBase64(bodyBytes);
    for (const Part& p : parts) {
        const QByteArray name = encodeHeader(p.name);
        mime += "--" + boundary + "\r\n";
        mime += "Content-Type: application/octet-stream; name=\"" + name + "\"\r\n";
        mime += "Content-Transfer-Encoding: base64\r\n";
        mime += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n\r\n";
        mime += wrapBase64(p.data);
    }
    mime += "--" + boundary + "--\r\n";
    return mime;
}
