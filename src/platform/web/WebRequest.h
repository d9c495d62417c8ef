#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One answer of a web request.
struct WebReply {
    bool ok = false;          // the server answered (any HTTP status)
    long status = 0;          // HTTP status, 0 when there was no answer
    QByteArray body;
    QString error;            // why there was no answer (timeout, no connection, ...)
};

// HTTP requests through libcurl with a connection timeout and a total timeout. The call runs on a
// worker thread while the caller's event loop keeps running, so a window never freezes.
class WebRequest {
public:
    static WebReply get(const QString& url, int timeoutSeconds = 15);
    // A form post: the fields are sent as application/x-www-form-urlencoded.
    static WebReply post(const QString& url, const QList<QPair<QString, QString>>& fields, int timeoutSeconds = 15);
    // GET and, on status 200, write the body to savePath (replacing it). True when the file was written.
    static bool download(const QString& url, const QString& savePath, int timeoutSeconds = 120);
};
