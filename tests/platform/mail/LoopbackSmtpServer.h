#pragma once
// A tiny SMTP server on 127.0.0.1 for tests: plain SMTP with AUTH PLAIN/LOGIN, taking one letter per
// connection. It answers from the thread that owns it, so the sender must run on another thread (the
// mail layer does). Header-only so the tests of the dialogs can use it too.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackSmtpServer {
public:
    // OfferTls advertises STARTTLS, then answers the request that TLS is not available after all.
    enum class Mode { Accept, RefuseLogin, RefuseRecipient, RefuseTemporarily, OfferTls };

    explicit LoopbackSmtpServer(Mode mode = Mode::Accept)
        : m_mode(mode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection())
                serve(s);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    // Every letter received (the DATA part), and the envelope of the last one.
    const QList<QByteArray>& letters() const { return m_letters; }
    const QByteArray& mailFrom() const { return m_from; }
    const QList<QByteArray>& recipients() const { return m_rcpt; }
    const QByteArray& authentication() const { return m_auth; }
    // True when a client asked for STARTTLS.
    bool tlsRequested() const { return m_tlsRequested; }

private:
    struct Session {
        QByteArray buffer;
        bool inData = false;
        bool awaitingAuth = false;
        int loginStep = 0;
        QByteArray data;
    };

    void serve(QTcpSocket* s)
    {
        auto* session = new Session;
        QObject::connect(s, &QTcpSocket::disconnected, s, [s, session] {
            delete session;
            s->deleteLater();
        });
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, session] { onRead(s, *session); });
        s->write("220 localhost ESMTP test\r\n");
    }

    void onRead(QTcpSocket* s, Session& st)
    {
        st.buffer += s->readAll();
        for (;;) {
            if (st.inData) {
                const qsizetype end = st.buffer.indexOf("\r\n.\r\n");
                if (end < 0)
                    return;
                st.data += st.buffer.left(end + 2);
                st.buffer.remove(0, end + 5);
                st.inData = false;
                if (m_mode == Mode::RefuseTemporarily) {
                    s->write("451 4.7.1 Too many messages, try later\r\n");
                } else {
                    m_letters.append(st.data);
                    s->write("250 2.0.0 Ok: queued\r\n");
                }
                st.data.clear();
                continue;
            }
            const qsizetype nl = st.buffer.indexOf("\r\n");
            if (nl < 0)
                return;
            const QByteArray line = st.buffer.left(nl);
            st.buffer.remove(0, nl + 2);
            reply(s, st, line);
        }
    }

    void authDone(QTcpSocket* s)
    {
        if (m_mode == Mode::RefuseLogin)
            s->write("535 5.7.8 Authentication credentials invalid\r\n");
        else
            s->write("235 2.7.0 Authentication successful\r\n");
    }

    void reply(QTcpSocket* s, Session& st, const QByteArray& line)
    {
        const QByteArray upper = line.toUpper();
        if (st.awaitingAuth) {
            st.awaitingAuth = false;
            m_auth = QByteArray::fromBase64(line);
            authDone(s);
            return;
        }
        if (st.loginStep == 1) {
            m_auth = QByteArray::fromBase64(line);
            st.loginStep = 2;
            s->write("334 UGFzc3dvcmQ6\r\n");
            return;
        }
        if (st.loginStep == 2) {
            m_auth += '\0' + QByteArray::fromBase64(line);
            st.loginStep = 0;
            authDone(s);
            return;
        }
        if (upper.startsWith("STARTTLS")) {
            m_tlsRequested = true;
            s->write("454 4.7.0 TLS not available due to temporary reason\r\n");
        } else if (upper.startsWith("EHLO")) {
            if (m_mode == Mode::OfferTls)
                s->write("250-localhost\r\n250-STARTTLS\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
            else
                s->write("250-localhost\r\n250-AUTH PLAIN LOGIN\r\n250 8BITMIME\r\n");
        } else if (upper.startsWith("HELO")) {
            s->write("250 localhost\r\n");
        } else if (upper.startsWith("AUTH PLAIN")) {
            const QByteArray initial = line.mid(10).trimmed();
            if (initial.isEmpty()) {
                st.awaitingAuth = true;
                s->write("334 \r\n");
            } else {
                m_auth = QByteArray::fromBase64(initial);
                authDone(s);
            }
        } else if (upper.startsWith("AUTH LOGIN")) {
            st.loginStep = 1;
            s->write("334 VXNlcm5hbWU6\r\n");
        } else if (upper.startsWith("MAIL FROM:")) {
            m_from = line.mid(10).trimmed();
            m_rcpt.clear();
            s->write("250 2.1.0 Ok\r\n");
        } else if (upper.startsWith("RCPT TO:")) {
            if (m_mode == Mode::RefuseRecipient) {
                s->write("550 5.1.1 Mailbox unavailable\r\n");
            } else {
                m_rcpt.append(line.mid(8).trimmed());
                s->write("250 2.1.5 Ok\r\n");
            }
        } else if (upper == "DATA") {
            st.inData = true;
            s->write("354 End data with <CR><LF>.<CR><LF>\r\n");
        } else if (upper == "QUIT") {
            s->write("221 2.0.0 Bye\r\n");
            s->disconnectFromHost();
        } else if (upper.startsWith("RSET") || upper.startsWith("NOOP")) {
            s->write("250 Ok\r\n");
        } else {
            s->write("502 5.5.2 Command not recognized\r\n");
        }
    }

    Mode m_mode;
    QTcpServer m_server;
    QList<QByteArray> m_letters;
    QByteArray m_from;
    QList<QByteArray> m_rcpt;
    QByteArray m_auth;
    bool m_tlsRequested = false;
};
