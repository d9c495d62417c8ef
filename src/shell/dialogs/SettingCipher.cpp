#include "shell/dialogs/SettingCipher.h"

#include <QByteArray>

namespace {

// The built-in key: 22 lower-case Latin letters and digits.
const QByteArray kKey = "k7rv3lpt9x2mq4sd8nb5wc";

QByteArray keystream(qsizetype length, unsigned char seed)
{
    QByteArray out(length, '\0');
    unsigned state = seed;
    for (qsizetype i = 0; i < length; ++i) {
        state = state * 1103515245u + 12345u + static_cast<unsigned char>(kKey.at(i % kKey.size()));
        out[i] = static_cast<char>((state >> 16) & 0xff);
    }
    return out;
}

unsigned char checksum(const QByteArray& data)
{
    unsigned sum = 0x5a;
    for (char c : data)
        sum = (sum * 31 + static_cast<unsigned char>(c)) & 0xff;
    return static_cast<unsigned char>(sum);
}

}

QString EncryptSettingText(const QString& plain)
{
    if (plain.isEmpty())
        return QString();
    const QByteArray data = plain.toUtf8();
    const unsigned char check = checksum(data);
    const QByteArray stream = keystream(data.size(), check);
    QByteArray out;
    out.append(static_cast<char>(check));
    for (qsizetype i = 0; i < data.size(); ++i)
        out.append(static_cast<char>(data.at(i) ^ stream.at(i)));
    return QString::fromLatin1(out.toBase64());
}

QString DecryptSettingText(const QString& enciphered)
{
    if (enciphered.isEmpty())
        return QString();
    const auto decoded = QByteArray::fromBase64Encoding(enciphered.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < 2)
        return QString();
    const QByteArray& in = decoded.decoded;
    const unsigned char check = static_cast<unsigned char>(in.at(0));
    const QByteArray body = in.mid(1);
    const QByteArray stream = keystream(body.size(), check);
    QByteArray data;
    for (qsizetype i = 0; i < body.size(); ++i)
        data.append(static_cast<char>(body.at(i) ^ stream.at(i)));
    if (checksum(data) != check)
        return QString();
    return QString::fromUtf8(data);
}
