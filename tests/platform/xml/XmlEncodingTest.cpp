// Package files saved by other programs in a Cyrillic code page: read right when the declaration
// names the encoding, refused (never read with broken letters) when the text is not what it declares.
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlEncoding.h"

#include <QStringEncoder>
#include <gtest/gtest.h>
#include <iconv.h>

namespace {

const QString kName = QStringLiteral("Хлеб ржаной «Бородинский», ёмкость №2");

// `text` in the encoding `encoding`, through the system's converter.
QByteArray encoded(const QString& text, const char* encoding)
{
    const QByteArray utf8 = text.toUtf8();
    iconv_t cd = iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << encoding;
    QByteArray out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.constData());
    size_t inLeft = static_cast<size_t>(utf8.size());
    char* to = out.data();
    size_t toLeft = static_cast<size_t>(out.size());
    EXPECT_NE(iconv(cd, &in, &inLeft, &to, &toLeft), static_cast<size_t>(-1)) << encoding;
    iconv_close(cd);
    out.resize(to - out.data());
    return out;
}

QByteArray file(const char* declared, const QByteArray& name)
{
    QByteArray text = "<?xml version=\"1.0\"";
    if (declared)
        text += QByteArray(" encoding=\"") + declared + '"';
    return text + "?>\n<entities>\n <product><pname>" + name + "</pname></product>\n</entities>\n";
}

} // namespace

TEST(XmlEncoding, TheDeclaredEncodingIsHonoured)
{
    struct Case {
        const char* declared;
        const char* encoding;
    };
    const Case cases[] = {
        {"windows-1251", "WINDOWS-1251"}, {"Windows-1251", "CP1251"}, {"KOI8-R", "KOI8-R"}, {"cp866", "CP866"},
        {"UTF-8", "UTF-8"},               {"utf-8", "UTF-8"},         {nullptr, "UTF-8"},
    };
    for (const Case& c : cases) {
        // "№" is not in KOI8-R and CP866
        const QString name = QByteArray(c.encoding).startsWith("KOI") || QByteArray(c.encoding).startsWith("CP8")
                                 ? QString(kName).remove(QStringLiteral(" №2")).remove(u'«').remove(u'»')
                                 : kName;
        XmlDocument doc;
        ASSERT_TRUE(doc.loadText(file(c.declared, encoded(name, c.encoding)))) << c.encoding << ": " << doc.errorReason().toStdString();
        EXPECT_EQ(doc.documentElement().selectSingleNode(QStringLiteral("//pname")).text(), name) << c.encoding;
    }
    // UTF-16 is told by its byte order mark
    QStringEncoder toUtf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray utf16 = toUtf16(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><entities><pname>") + kName
                                     + QStringLiteral("</pname></entities>"));
    XmlDocument doc;
    ASSERT_TRUE(doc.loadText(utf16)) << doc.errorReason().toStdString();
    EXPECT_EQ(doc.documentElement().selectSingleNode(QStringLiteral("//pname")).text(), kName);
}

TEST(XmlEncoding, TextThatIsNotWhatItDeclaresIsRefusedNamingTheLine)
{
    struct Case {
        const char* label;
        QByteArray text;
        const char* reason;
    };
    const Case cases[] = {
        {"windows-1251 declared UTF-8", file("UTF-8", encoded(kName, "WINDOWS-1251")), "не в кодировке UTF-8 (строка 3)"},
        {"windows-1251 without a declaration", file(nullptr, encoded(kName, "WINDOWS-1251")), "кодировка не указана (строка 3)"},
        {"Cyrillic declared US-ASCII", file("US-ASCII", QByteArray("\xC8\xEE")), "не в кодировке «US-ASCII», указанной в объявлении XML (строка 3)"},
        {"UTF-8 declared windows-1251", file("windows-1251", kName.toUtf8()), "в кодировке UTF-8, а в объявлении XML указана кодировка «windows-1251»"},
        {"an unknown encoding", file("x-korvel-unknown", "abc"), "кодировка «x-korvel-unknown», указанная в объявлении XML, не поддерживается"},
        {"a cut UTF-8 letter", file("UTF-8", kName.toUtf8().left(2) + "\xD0"), "не в кодировке UTF-8"},
        {"an overlong UTF-8 form", file(nullptr, "\xC0\xAF"), "не в кодировке UTF-8"},
        {"a UTF-16 surrogate in UTF-8", file(nullptr, "\xED\xA0\x80"), "не в кодировке UTF-8"},
    };
    for (const Case& c : cases) {
        XmlDocument doc;
        EXPECT_FALSE(doc.loadText(c.text)) << c.label;
        EXPECT_EQ(doc.errorCode(), XmlDocument::kEncodingError) << c.label;
        EXPECT_TRUE(doc.errorReason().contains(QString::fromUtf8(c.reason))) << c.label << ": " << doc.errorReason().toStdString();
        EXPECT_TRUE(doc.documentElement().isNull()) << c.label;
    }
}
