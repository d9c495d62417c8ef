/*
 * Sends GET and form POST requests through libcurl and hands back the answer or the reason there
 * was none. Both kinds go through perform(), which encodes the address and runs one transfer
 * inside BackgroundCall::run. The worker fills the reply by reference, and it is read only after
 * run() has returned. Saving to a file is a GET whose body is held whole in memory before it is
 * written.
 */
#include "platform/web/WebRequest.h"

#include "platform/web/BackgroundCall.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace {

void ensureCurl()
{
    // A function-local static is initialised once even when several threads arrive together.
    // perform() calls this before it starts a worker, so the global setup precedes curl_easy_init.
    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;
}

size_t collect(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    // Returning any other count than the one received makes libcurl abort the transfer.
    return size * count;
}

WebReply perform(const QString& url, const QByteArray* postBody, int timeoutSeconds)
{
    ensureCurl();
    WebReply reply;
    if (url.trimmed().isEmpty()) {
        reply.error = QStringLiteral("не указан адрес");
        return reply;
    }
    const QByteArray urlBytes = QUrl(url).toEncoded();
    BackgroundCall::run([&] {
        CURL* curl = curl_easy_init();
        if (!curl) {
            reply.error = QStringLiteral("не удалось создать запрос");
            return;
        }
        char errorText[CURL_ERROR_SIZE] = {0};
        curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
        // Keeps libcurl from using signals for its timeouts, because the transfer runs on a worker
        // thread.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        // Connecting gets at most 15 seconds of the total: a timeout of 120 allows 15 to connect
        // and 120 overall, a timeout of 5 allows 5 for both.
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(qMin(timeoutSeconds, 15)));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        if (postBody) {
            // libcurl keeps this pointer without copying the bytes, so the body must outlive the
            // transfer; it does, because run() blocks until the worker ends. Setting it also turns
            // the request into a POST.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, postBody->constData());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(postBody->size()));
        }
        const CURLcode rc = curl_easy_perform(curl);
        // An HTTP error status is still a completed transfer: a 404 gives ok = true and status =
        // 404, so callers must look at status too.
        if (rc == CURLE_OK) {
            reply.ok = true;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
        } else {
            // The buffer stays empty when libcurl has no detail to give; the general text for the
            // code is used then.
            reply.error = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
            // A transfer that broke off may have delivered part of the body, which must not pass
            // for an answer.
            reply.body.clear();
        }
        curl_easy_cleanup(curl);
    });
    return reply;
}

}

WebReply WebRequest::get(const QString& url, int timeoutSeconds)
{
    return perform(url, nullptr, timeoutSeconds);
}

WebReply WebRequest::post(const QString& url, const QList<QPair<QString, QString>>& fields, int timeoutSeconds)
{
    QByteArray body;
    for (const auto& f : fields) {
        if (!body.isEmpty())
            body += '&';
        // Names and values are encoded separately, so the separators stay unambiguous: the field
        // ("a b", "1&2") becomes a%20b=1%262.
        body += QUrl::toPercentEncoding(f.first) + '=' + QUrl::toPercentEncoding(f.second);
    }
    return perform(url, &body, timeoutSeconds);
}

bool WebRequest::download(const QString& url, const QString& savePath, int timeoutSeconds)
{
    const WebReply reply = get(url, timeoutSeconds);
    if (!reply.ok || reply.status != 200)
        return false;
    QFile out(savePath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Any count short of the full body is a failure, and the partly written file is removed.
    const bool written = out.write(reply.body) == reply.body.size();
    out.close();
    if (!written)
        out.remove();
    return written;
}
