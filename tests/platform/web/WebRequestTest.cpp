/*
 * Runs get, post and download against loopback servers that live on the test's own thread. Such a
 * server accepts and answers only while that thread's event loop turns, so a call that simply
 * blocked the thread would never get its reply. Each server holds one fixed answer, hence a new
 * one per exchange.
 */
#include "platform/web/LoopbackHttpServer.h"
#include "platform/web/WebRequest.h"
#include "support/EventLoopProbe.h"
#include "support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(WebRequest, GetAndPostReachTheServer)
{
    LoopbackHttpServer server(200, "N|5.0.0");
    const WebReply get = WebRequest::get(server.url(QStringLiteral("/webservices/update/")), 10);
    ASSERT_TRUE(get.ok) << get.error.toStdString();
    EXPECT_EQ(get.status, 200);
    EXPECT_EQ(get.body, QByteArray("N|5.0.0"));

    // The first server cannot be reused: request() keeps appending what arrives, so its text would
    // still start with the GET.
    LoopbackHttpServer poster(200, "1.2.3");
    const WebReply post = WebRequest::post(poster.url(), {{QStringLiteral("mode"), QStringLiteral("getVersion")},
                                                          {QStringLiteral("prog"), QStringLiteral("Korvel")}},
                                           10);
    ASSERT_TRUE(post.ok);
    EXPECT_TRUE(poster.request().startsWith("POST "));
    EXPECT_TRUE(poster.request().contains("mode=getVersion&prog=Korvel"));
}

TEST(WebRequest, DownloadWritesOnlyAnAnswerWithStatus200)
{
    TempDir dir;
    LoopbackHttpServer ok(200, "binary-bytes");
    EXPECT_TRUE(WebRequest::download(ok.url(QStringLiteral("/tool")), dir.file(QStringLiteral("tool"))));
    QFile f(dir.file(QStringLiteral("tool")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("binary-bytes"));

    LoopbackHttpServer missing(404, "not found");
    EXPECT_FALSE(WebRequest::download(missing.url(QStringLiteral("/tool")), dir.file(QStringLiteral("other"))));
    // The name differs from the successful download's, so a file found here could only come from
    // the 404 answer.
    EXPECT_FALSE(QFile::exists(dir.file(QStringLiteral("other"))));
}

TEST(WebRequest, SilentServerTimesOutWhileTheEventLoopKeepsRunning)
{
    // Silent mode returns before writing, so the 200 is never sent and the call has to give up by
    // itself.
    LoopbackHttpServer server(200, "", true);
    EventLoopProbe probe;
    const WebReply r = WebRequest::get(server.url(), 1);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_LT(probe.elapsedMs(), 5000);
    EXPECT_GT(probe.ticks(), 5);
}

TEST(WebRequest, EmptyAddressIsNotRequested)
{
    const WebReply r = WebRequest::get(QString());
    EXPECT_FALSE(r.ok);
}
