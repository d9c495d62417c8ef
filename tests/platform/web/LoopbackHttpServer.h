#pragma once
// A tiny HTTP server on 127.0.0.1 for tests: every request gets one fixed status and body; a silent
// server accepts and never answers. It answers from the thread that owns it, so the request must run on
// another thread (the web layer does). Header-only so the tests of the dialogs can use it too.
#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class LoopbackHttpServer {
public:
    LoopbackHttpServer(int status, QByteArray body, bool silent = false)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this, status, body, silent] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, status, body, silent] {
                    m_request += s->readAll();
                    if (silent || !m_request.contains("\r\n\r\n"))
                        return;
                    const qsizetype headerEnd = m_request.indexOf("\r\n\r\n") + 4;
                    const qsizetype lengthAt = m_request.toLower().indexOf("content-length:");
                    if (lengthAt >= 0) {
                        const qsizetype eol = m_request.indexOf("\r\n", lengthAt);
                        const int length = m_request.mid(lengthAt + 15, eol - lengthAt - 15).trimmed().toInt();
                        if (m_request.size() - headerEnd < length)
                            return;
                    }
                    s->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: "
                             + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
                    s->disconnectFromHost();
                });
            }
        });
    }
    QString url(const QString& path = QStringLiteral("/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    const QByteArray& request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_request;
};
