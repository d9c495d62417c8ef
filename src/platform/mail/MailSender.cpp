#include "platform/mail/MailSender.h"

#include "platform/web/BackgroundCall.h"

#include <curl/curl.h>
#include <cstring>

namespace {

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

size_t readUpload(char* buffer, size_t size, size_t count, void* source)
{
    auto* up = static_cast<Upload*>(source);
    const qsizetype room = static_cast<qsizetype>(size * count);
    const qsizetype n = qMin(room, up->data.size() - up->pos);
    if (n <= 0)
        return 0;
    std::memcpy(buffer, up->data.constData() + up->pos, static_cast<size_t>(n));
    up->pos += n;
    return static_cast<size_t>(n);
}

MailResult::Code classify(CURLcode rc)
{
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return MailResult::ConnectionFailed;
    case CURLE_USE_SSL_FAILED:
        return MailResult::TlsUnavailable;
    case CURLE_LOGIN_DENIED:
    case CURLE_UPLOAD_FAILED:
        return MailResult::Refused;
    default:
        return MailResult::OtherError;
    }
}

}

MailResult MailSender::send(const MailConfig& config, MailMessage message, int timeoutSeconds)
{
    MailResult result;
    if (!config.complete()) {
        result.code = MailResult::NotConfigured;
        return result;
    }
    if (message.from.isEmpty())
        message.from = config.account;
    if (message.to.isEmpty())
        message.to = QStringList{config.mailbox};

    Upload upload;
    QString unreadable;
    upload.data = message.toMime(&unreadable);
    if (upload.data.isEmpty()) {
        result.code = MailResult::AttachmentUnreadable;
        result.detail = unreadable;
        return result;
    }

    static const bool initialised = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)initialised;

    const QByteArray url = (config.ssl ? QByteArray("smtps://") : QByteArray("smtp://")) + config.server.toUtf8()
        + ':' + QByteArray::number(config.port);
    const QByteArray user = config.account.toUtf8();
    const QByteArray password = config.password.toUtf8();
    const QByteArray from = '<' + message.from.toUtf8() + '>';
    QList<QByteArray> recipients;
    for (const QString& r : message.to)
        recipients.append('<' + r.trimmed().toUtf8() + '>');

    BackgroundCall::run([&] {
        CURL* curl = curl_easy_init();
        if (!curl) {
            result.code = MailResult::OtherError;
            result.detail = QStringLiteral("не удалось создать соединение");
            return;
        }
        char errorText[CURL_ERROR_SIZE] = {0};
        curl_slist* rcpt = nullptr;
        for (const QByteArray& r : recipients)
            rcpt = curl_slist_append(rcpt, r.constData());
        curl_easy_setopt(curl, CURLOPT_URL, url.constData());
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
        curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
        curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
        curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(timeoutSeconds));
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
        // Without "ssl" the connection must turn to TLS (STARTTLS) before the login: the password crosses
        // the network in the clear only when the user has set "insecure" for a server without TLS.
        if (!config.ssl)
            curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(config.insecure ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        const CURLcode rc = curl_easy_perform(curl);
        if (rc == CURLE_OK) {
            result.code = MailResult::Sent;
        } else {
            result.code = classify(rc);
            long response = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
            // A server that answered with an error code refused the letter, whatever step it was.
            if (response >= 400 && result.code != MailResult::TlsUnavailable) {
                result.code = MailResult::Refused;
                result.serverCode = response;
            }
            result.detail = QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(rc));
        }
        curl_slist_free_all(rcpt);
        curl_easy_cleanup(curl);
    });
    return result;
}
