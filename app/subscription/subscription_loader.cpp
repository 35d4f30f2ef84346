#include "subscription/subscription_loader.hpp"

#include "backend/api_client.hpp"
#include "backend/device_identity.hpp"
#include "settings/settings_store.hpp"
#include "subscription/subscription_exception.hpp"
#include "subscription/subscription_response.hpp"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <QVariant>

#include <chrono>
#include <memory>
#include <string>

namespace tovra::app {
namespace {

// Qt's own buffer per download: when it is full Qt stops reading the socket until the handler
// below has taken the data, so a fast server cannot fill memory behind the size check.
constexpr qint64 kReadBufferBytes = 256 * 1024;

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// What has arrived so far. Shared with the reply's signal handler rather than living in the
// coroutine frame, so the handler never touches a frame that has already finished.
struct Download {
    QByteArray body;
    bool tooLarge = false;
};

SubscriptionException networkError(const QString& text) {
    return SubscriptionException(std::string(subscription_error::kNetworkError) + text.toStdString());
}

SubscriptionException httpError(int status) {
    return SubscriptionException(std::string(subscription_error::kHttp) + std::to_string(status));
}

QNetworkRequest requestFor(const QUrl& url, const DeviceIdentity::Headers& headers) {
    QNetworkRequest request(url);
    for (const auto& [name, value] : headers) request.setRawHeader(name, value);
    // Redirects are followed here, one fresh request per hop: Qt's own following keeps the
    // headers of earlier hops on the final reply now and then (a doubled content-type).
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The subscription server gets the identifying headers and nothing of the backend's session.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

// Only the network: the URL comes from outside, and must not read local files.
void checkFetchable(const QUrl& url) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        throw networkError(QStringLiteral("invalid URL"));
    if (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))
        throw networkError(QStringLiteral("unsupported URL scheme ") + url.scheme());
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

SubscriptionLoader::SubscriptionLoader(QNetworkAccessManager& http, ApiClient& api, DeviceIdentity& identity,
                                       SettingsStore& settings, SubscriptionLoaderTimings timings)
    : m_http(http), m_api(api), m_identity(identity), m_settings(settings), m_timings(timings) {}

QCoro::Task<QString> SubscriptionLoader::resolveSubscriptionUrl() {
    const std::optional<QVariant> override =
        co_await m_settings.get(QStringLiteral("subscription_url_override"));
    if (override && override->typeId() == QMetaType::QString && !override->toString().isEmpty())
        co_return override->toString();
    co_return co_await m_api.subscriptionUrl();
}

QCoro::Task<SubscriptionResult> SubscriptionLoader::loadSubscription(QString url) {
    QUrl target(url, QUrl::StrictMode);
    checkFetchable(target);
    const DeviceIdentity::Headers identifying = co_await m_identity.identifyingHeaders();
    // One time limit for the whole download, redirects and body included.
    const auto deadline = std::chrono::steady_clock::now() + m_timings.request;

    for (int hop = 0;; ++hop) {
        QNetworkRequest request = requestFor(target, identifying);
        if (m_ssl) request.setSslConfiguration(*m_ssl);
        std::unique_ptr<QNetworkReply, ReplyDeleter> reply(m_http.get(request));
        QNetworkReply* raw = reply.get();
        raw->setReadBufferSize(kReadBufferBytes);

        // The body is taken as it arrives and the download stops as soon as it passes the limit,
        // so a server that never ends its body costs at most the limit in memory.
        const auto download = std::make_shared<Download>();
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, download] {
            if (download->tooLarge) return;
            download->body.append(raw->readAll());
            if (download->body.size() <= kMaxSubscriptionBytes) return;
            download->tooLarge = true;
            download->body.clear();
            // abort() finishes the reply at once; queued, so the waiting task resumes from the
            // event loop and not from inside this handler.
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        });

        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !co_await qCoro(raw).waitForFinished(left)) {
            raw->abort();  // whatever arrives later is dropped with the reply
            throw networkError(
                QStringLiteral("no complete response within %1 ms").arg(m_timings.request.count()));
        }

        const QVariant statusValue = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const int status = statusValue.isValid() ? statusValue.toInt() : 0;
        if (isRedirect(status) && raw->hasRawHeader("location")) {
            if (hop == kMaxRedirects)
                throw networkError(QStringLiteral("more than %1 redirects").arg(kMaxRedirects));
            const QUrl next =
                target.resolved(QUrl::fromEncoded(raw->rawHeader("location"), QUrl::StrictMode));
            checkFetchable(next);
            if (target.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https"))
                throw networkError(QStringLiteral("redirect from https to ") + next.scheme() +
                                   QStringLiteral(" refused"));
            target = next;
            continue;
        }
        const QNetworkReply::NetworkError error = raw->error();
        if (status != 0 && status != 200) throw httpError(status);
        if (download->tooLarge)
            throw SubscriptionException(std::string(subscription_error::kResponseTooLarge));
        if (error != QNetworkReply::NoError || status == 0) throw networkError(raw->errorString());

        download->body.append(raw->readAll());
        const ResponseHeaders headers = raw->rawHeaderPairs();
        co_return subscriptionFromResponse(download->body, contentTypeOf(headers), headers);
    }
}

}  // namespace tovra::app
