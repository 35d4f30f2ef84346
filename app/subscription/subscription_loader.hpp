#pragma once

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>

#include <chrono>
#include <optional>

#include "subscription/subscription_info.hpp"

namespace tovra::app {

class ApiClient;
class DeviceIdentity;
class SettingsStore;

struct SubscriptionLoaderTimings {
    std::chrono::milliseconds request{30000};  // the whole download, body included
};

// Finds the user's subscription URL and downloads and parses the subscription. Holds no
// subscription data: every load starts from the network, and overlapping loads are independent.
class SubscriptionLoader {
public:
    // Redirects followed per download; one more is a "network_error: ".
    static constexpr int kMaxRedirects = 5;

    SubscriptionLoader(QNetworkAccessManager& http, ApiClient& api, DeviceIdentity& identity,
                       SettingsStore& settings, SubscriptionLoaderTimings timings = {});

    // TLS settings for every download (tests trust their own certificate this way).
    void setSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }

    // The "subscription_url_override" setting when it holds a non-empty text, else the backend's
    // answer. ApiException, RequestException and settings failures leave unchanged.
    QCoro::Task<QString> resolveSubscriptionUrl();

    // GET with the five identifying headers, then subscriptionFromResponse. Throws
    // SubscriptionException; a failure to build the headers leaves unchanged.
    QCoro::Task<SubscriptionResult> loadSubscription(QString url);

private:
    QNetworkAccessManager& m_http;
    ApiClient& m_api;
    DeviceIdentity& m_identity;
    SettingsStore& m_settings;
    SubscriptionLoaderTimings m_timings;
    std::optional<QSslConfiguration> m_ssl;
};

}  // namespace tovra::app
