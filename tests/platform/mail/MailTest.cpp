#include "platform/mail/LoopbackSmtpServer.h"
#include "platform/mail/MailConfig.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/MailSender.h"
#include "support/EventLoopProbe.h"
#include "support/TempDir.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

MailConfig loopbackConfig(quint16 port)
{
    MailConfig c;
    c.server = QStringLiteral("127.0.0.1");
    c.port = port;
    c.ssl = false;
    c.insecure = true;   // the loopback server has no TLS
    c.account = QStringLiteral("sender@example.ru");
    c.password = QStringLiteral("secret");
    c.mailbox = QStringLiteral("support@example.ru");
    return c;
}

MailMessage letter()
{
    MailMessage m;
    m.from = QStringLiteral("sender@example.ru");
    m.to = {QStringLiteral("support@example.ru")};
    m.subject = QStringLiteral("Korvel: вопрос");
    m.body = QStringLiteral("Программа: Korvel\nТекст сообщения: не печатается меню");
    return m;
}

// The decoded text/plain part of a MIME letter.
QByteArray plainPart(const QByteArray& mime)
{
    const qsizetype start = mime.indexOf("Content-Transfer-Encoding: base64\r\n\r\n");
    const qsizetype from = start + qsizetype(strlen("Content-Transfer-Encoding: base64\r\n\r\n"));
    const qsizetype end = mime.indexOf("--", from);
    return QByteArray::fromBase64(mime.mid(from, end - from).replace("\r\n", ""));
}

}

TEST(MailConfig, IncompleteConfigurationIsNotComplete)
{
    TempDir dir;
    MailConfig missing = MailConfig::load(dir.file(QStringLiteral("absent.ini")));
    EXPECT_FALSE(missing.complete());

    MailConfig c = loopbackConfig(465);
    c.save(dir.file(QStringLiteral("mail.ini")));
    MailConfig back = MailConfig::load(dir.file(QStringLiteral("mail.ini")));
    EXPECT_TRUE(back.complete());
    EXPECT_EQ(back.server, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(back.mailbox, QStringLiteral("support@example.ru"));
    EXPECT_FALSE(back.ssl);

    back.password.clear();
    EXPECT_FALSE(back.complete());
}

TEST(MailMessage, BodyInKoi8rSubjectEncodedAttachmentsIncluded)
{
    TempDir dir;
    QFile f(dir.file(QStringLiteral("logger")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("строка журнала\n");
    f.close();
    MailMessage m = letter();
    m.attachments = {f.fileName()};
    const QByteArray mime = m.toMime();
    EXPECT_TRUE(mime.contains("Content-Type: text/plain; charset=koi8-r"));
    EXPECT_TRUE(mime.contains("Subject: =?utf-8?B?"));
    EXPECT_TRUE(mime.contains("filename=\"logger\""));
    EXPECT_TRUE(mime.contains(QByteArray("строка журнала\n").toBase64()));
    QStringDecoder koi8("KOI8-R");
    const QString body = koi8.decode(plainPart(mime));
    EXPECT_TRUE(body.contains(QStringLiteral("не печатается меню")));
    EXPECT_TRUE(body.contains(QStringLiteral("Korvel\r\nТекст")));
}

TEST(MailMessage, TextWithoutKoi8rFormIsSentInUtf8)
{
    MailMessage m = letter();
    m.body = QStringLiteral("Заказ №5 — готов ✓");
    EXPECT_EQ(MailMessage::bodyCharset(m.body), QByteArray("utf-8"));
    const QByteArray mime = m.toMime();
    EXPECT_TRUE(mime.contains("charset=utf-8"));
    EXPECT_EQ(QString::fromUtf8(plainPart(mime)), m.body);
}

TEST(MailSender, NothingIsSentWithoutConfiguration)
{
    const MailResult r = MailSender::send(MailConfig(), letter());
    EXPECT_EQ(r.code, MailResult::NotConfigured);
    EXPECT_FALSE(r.sent());
}

TEST(MailSender, UnreadableAttachmentStopsTheLetterBeforeConnecting)
{
    LoopbackSmtpServer server;
    MailMessage m = letter();
    m.attachments = {QStringLiteral("/nonexistent/folder/report.xlsx")};
    const MailResult r = MailSender::send(loopbackConfig(server.port()), m);
    EXPECT_EQ(r.code, MailResult::AttachmentUnreadable);
    EXPECT_EQ(r.detail, QStringLiteral("/nonexistent/folder/report.xlsx"));
    EXPECT_TRUE(server.letters().isEmpty());
}

TEST(MailSender, LetterReachesTheServer)
{
    LoopbackSmtpServer server;
    const MailResult r = MailSender::send(loopbackConfig(server.port()), letter(), 20);
    ASSERT_EQ(r.code, MailResult::Sent) << r.detail.toStdString();
    ASSERT_EQ(server.letters().size(), 1);
    EXPECT_EQ(server.mailFrom(), QByteArray("<sender@example.ru>"));
    ASSERT_EQ(server.recipients().size(), 1);
    EXPECT_EQ(server.recipients().at(0), QByteArray("<support@example.ru>"));
    EXPECT_TRUE(server.authentication().contains("sender@example.ru"));
    EXPECT_TRUE(server.authentication().contains("secret"));
    EXPECT_TRUE(server.letters().at(0).contains("Subject: =?utf-8?B?"));
}

TEST(MailSender, WithoutSslTheConnectionAsksForTlsWhenTheServerOffersIt)
{
    LoopbackSmtpServer offering(LoopbackSmtpServer::Mode::OfferTls);
    const MailResult r = MailSender::send(loopbackConfig(offering.port()), letter(), 20);
    EXPECT_TRUE(offering.tlsRequested());
    // This server then declines after all: the letter still goes, as it would to a server without TLS.
    EXPECT_EQ(r.code, MailResult::Sent) << r.detail.toStdString();

    LoopbackSmtpServer plain;
    EXPECT_EQ(MailSender::send(loopbackConfig(plain.port()), letter(), 20).code, MailResult::Sent);
    EXPECT_FALSE(plain.tlsRequested());
}

// Without ssl the letter goes only over TLS unless "insecure" is set: a server that offers none, or
// declines it, gets neither the letter nor the password.
TEST(MailSender, WithoutSslOrInsecureTheLetterNeedsTls)
{
    for (const LoopbackSmtpServer::Mode mode : {LoopbackSmtpServer::Mode::Accept, LoopbackSmtpServer::Mode::OfferTls}) {
        LoopbackSmtpServer server(mode);
        MailConfig config = loopbackConfig(server.port());
        config.insecure = false;
        const MailResult r = MailSender::send(config, letter(), 20);
        EXPECT_EQ(r.code, MailResult::TlsUnavailable) << r.detail.toStdString();
        EXPECT_TRUE(server.letters().isEmpty());
        EXPECT_FALSE(server.authentication().contains("secret"));
    }
    TempDir dir;
    const QString path = dir.file(QStringLiteral("mail.ini"));
    MailConfig config = loopbackConfig(25);
    config.save(path);
    EXPECT_TRUE(MailConfig::load(path).insecure);
    config.insecure = false;
    config.save(path);
    EXPECT_FALSE(MailConfig::load(path).insecure);
    QFile ini(path);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_FALSE(ini.readAll().contains("insecure"));
}

TEST(MailConfig, TheSavedFileIsTheOwnersOnly)
{
    TempDir dir;
    const QString path = dir.file(QStringLiteral("mail.ini"));
    loopbackConfig(465).save(path);
    EXPECT_FALSE(MailConfig::readableByOthers(path));
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadGroup);
    EXPECT_TRUE(MailConfig::readableByOthers(path));
}

TEST(MailSender, RefusalsAreReportedAsNotSent)
{
    struct Case {
        LoopbackSmtpServer::Mode mode;
        long code;
    };
    const Case cases[] = {
        {LoopbackSmtpServer::Mode::RefuseLogin, 535},
        {LoopbackSmtpServer::Mode::RefuseRecipient, 550},
        {LoopbackSmtpServer::Mode::RefuseTemporarily, 451},
    };
    for (const Case& c : cases) {
        LoopbackSmtpServer server(c.mode);
        const MailResult r = MailSender::send(loopbackConfig(server.port()), letter(), 20);
        EXPECT_EQ(r.code, MailResult::Refused) << int(c.mode) << " " << r.detail.toStdString();
        EXPECT_EQ(r.serverCode, c.code);
        EXPECT_FALSE(r.sent());
        EXPECT_TRUE(server.letters().isEmpty());
    }
}

TEST(MailSender, ClosedPortIsAConnectionFailure)
{
    quint16 port = 0;
    {
        LoopbackSmtpServer gone;
        port = gone.port();
    }
    const MailResult r = MailSender::send(loopbackConfig(port), letter(), 10);
    EXPECT_EQ(r.code, MailResult::ConnectionFailed) << r.detail.toStdString();
}

TEST(MailSender, SilentServerTimesOutWhileTheEventLoopKeepsRunning)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    EventLoopProbe probe;
    const MailResult r = MailSender::send(loopbackConfig(silent.serverPort()), letter(), 1);
    EXPECT_EQ(r.code, MailResult::ConnectionFailed) << r.detail.toStdString();
    EXPECT_LT(probe.elapsedMs(), 5000);
    EXPECT_GT(probe.ticks(), 5);
}
