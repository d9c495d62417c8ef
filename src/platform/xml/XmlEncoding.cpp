#include "platform/xml/XmlEncoding.h"

#include <cstring>

#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {

// The line (from 1) that holds byte `offset`.
int lineOf(const QByteArray& bytes, qsizetype offset)
{
    int line = 1;
    for (qsizetype i = 0; i < offset && i < bytes.size(); ++i)
        line += bytes[i] == '\n';
    return line;
}

// The offset of the first byte that does not belong to valid UTF-8, or -1.
qsizetype firstInvalidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Eight plain ASCII bytes at a time: most of a file's markup is.
        while (i + 8 <= n) {
            quint64 eight;
            std::memcpy(&eight, p + i, 8);
            if (eight & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const unsigned char c = p[i];
        int more = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            cp = c & 0x07;
        } else {
            return i;
        }
        if (i + more >= n)
            return i;
        for (int k = 1; k <= more; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return i;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // overlong forms, surrogates and numbers beyond Unicode
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += more + 1;
    }
    return -1;
}

bool isUtf8Name(const QString& name)
{
    const QString n = name.toLower();
    return n == QLatin1String("utf-8") || n == QLatin1String("utf8");
}

}  // namespace

QString declaredXmlEncoding(const QByteArray& bytes)
{
    // The declaration stands at the very start (after a UTF-8 byte order mark at most).
    const QByteArray head = bytes.left(256);
    static const QRegularExpression declaration(
        QStringLiteral("^<\\?xml\\s[^>]*?encoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = declaration.match(QString::fromLatin1(head.startsWith("\xEF\xBB\xBF") ? head.mid(3) : head));
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<XmlUtf8> xmlTextAsUtf8(const QByteArray& bytes, QString* reason)
{
    // UTF-16 and UTF-32 are told by their first bytes and read by the parser itself.
    if (bytes.size() >= 2) {
        const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
        if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF) || b0 == 0 || b1 == 0)
            return XmlUtf8{bytes, true};
    }
    const QString encoding = declaredXmlEncoding(bytes);
    if (encoding.isEmpty() || isUtf8Name(encoding)) {
        if (const qsizetype bad = firstInvalidUtf8(bytes); bad >= 0) {
            if (reason)
                *reason = QStringLiteral("текст файла не в кодировке UTF-8%1 (строка %2)")
                              .arg(encoding.isEmpty() ? QStringLiteral(": в объявлении XML кодировка не указана") : QString())
                              .arg(lineOf(bytes, bad));
            return std::nullopt;
        }
        return XmlUtf8{bytes, false};
    }
    // Text saved in UTF-8 under the declaration of a code page would be read as nonsense letters
    // ("РњРѕР»РѕРєРѕ"): Cyrillic in a code page is never valid UTF-8, so such a file contradicts itself.
    if (std::any_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; })
        && firstInvalidUtf8(bytes) < 0 && !encoding.startsWith(QLatin1String("utf"), Qt::CaseInsensitive)) {
        if (reason)
            *reason = QStringLiteral("текст файла в кодировке UTF-8, а в объявлении XML указана кодировка «%1»").arg(encoding);
        return std::nullopt;
    }
    iconv_t cd = iconv_open("UTF-8", encoding.toLatin1().constData());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        if (reason)
            *reason = QStringLiteral("кодировка «%1», указанная в объявлении XML, не поддерживается").arg(encoding);
        return std::nullopt;
    }
    QByteArray out;
    out.resize(bytes.size() * 2 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* to = out.data();
    size_t toLeft = static_cast<size_t>(out.size());
    bool failed = false;
    while (inLeft > 0) {
        if (iconv(cd, &in, &inLeft, &to, &toLeft) != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG) {
            const qsizetype done = to - out.data();
            out.resize(out.size() * 2);
            to = out.data() + done;
            toLeft = static_cast<size_t>(out.size() - done);
            continue;
        }
        failed = true;
        break;
    }
    iconv_close(cd);
    if (failed) {
        if (reason)
            *reason = QStringLiteral("текст файла не в кодировке «%1», указанной в объявлении XML (строка %2)")
                          .arg(encoding)
                          .arg(lineOf(bytes, in - bytes.constData()));
        return std::nullopt;
    }
    out.resize(to - out.data());
    return XmlUtf8{out, false};
}
