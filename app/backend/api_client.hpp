#pragma once

#include "base/one_shot.hpp"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace tovra::app {

// The operations of the credential store and the device identity that the client uses.
struct ApiClientStorage {
    std::function<QCoro::Task<std::optional<QString>>()> readAccessToken;
    std::function<QCoro::Task<void>(QString)> writeAccessToken;
    std::function<QCoro::Task<std::optional<QString>>()> readRefreshToken;
    std::function<QCoro::Task<void>(QString)> writeRefreshToken;
    std::function<QCoro::Task<void>()> clearCredentials;  // access token, refresh token, cached user
    std::function<QCoro::Task<nlohmann::ordered_json>()> deviceFields;
};

struct ApiClientTimings {
    std::chrono::milliseconds request{30000};  // every exchange but sign-out, whole exchange
    std::chrono::milliseconds logout{10000};
};

// The one client of the vendor backend: JSON requests under "/api/mobile/v1/", the bearer token,
// one token renewal on 401 (shared by all requests waiting for it), and the reply envelope.
// Failed replies throw ApiException; transport failures and time-outs throw RequestException.
class ApiClient {
public:
    using Json = nlohmann::ordered_json;

    struct LoginReply {
        bool requires2fa = false;
        std::optional<Json> user;  // the reply's `user`, none when absent
    };

    // baseUrl: an accepted backend root (see backend_urls.hpp), without a trailing slash.
    ApiClient(QNetworkAccessManager& http, QUrl baseUrl, ApiClientStorage storage,
              ApiClientTimings timings = {});

    // TLS settings for every request (tests trust their own certificate this way).
    void setSslConfiguration(const QSslConfiguration& configuration) { m_ssl = configuration; }

    QCoro::Task<LoginReply> login(QString email, QString password,
                                  std::optional<QString> totpCode = std::nullopt);
    // `register` is a C++ keyword, hence the longer name.
    QCoro::Task<std::optional<Json>> registerAccount(QString email, QString password, QString fullName,
                                                     QString locale,
                                                     std::optional<QString> referralCode = std::nullopt);
    // Renews the tokens; never throws. Concurrent callers share one renewal.
    QCoro::Task<bool> refreshTokens();
    // Tells the backend about a sign-out; never renews, never throws.
    QCoro::Task<void> logout();
    QCoro::Task<QString> webSessionUrl(QString target);
    QCoro::Task<Json> me();
    QCoro::Task<std::optional<Json>> fetchAnnouncement(QString locale);
    QCoro::Task<QString> subscriptionUrl();

    // `path` is appended to the base URL's path; `query` is escaped by QUrlQuery.
    QCoro::Task<Json> getJson(QString path, QUrlQuery query = {});
    QCoro::Task<Json> postJson(QString path, Json body, bool auth = true);
    QCoro::Task<void> saveTokens(const Json& data);

    // Called when the backend renewed the tokens (the old refresh token is spent) but the new pair
    // could not be stored, with the storage failure's code. By then the backend has been told to
    // end that session; the handler ends the sign-in here. Without one, the credentials are
    // cleared. Set by the owner of the sign-in state; an empty function removes it.
    using TokensNotStoredHandler = std::function<QCoro::Task<void>(QString code)>;
    void setTokensNotStoredHandler(TokensNotStoredHandler handler) { m_tokensNotStored = std::move(handler); }

    // Raised on every sign-out so that a renewal finishing later stores nothing; returns the old value.
    quint64 bumpGeneration() { return m_generation++; }
    quint64 generation() const { return m_generation; }

private:
    struct Reply {
        int status = 0;
        QByteArray contentType;
        QByteArray body;
    };
    struct RefreshFlight {
        OneShot done;
        bool result = false;
    };

    QUrl urlOf(const QString& path, const QUrlQuery& query = {}) const;
    // With `bearer`, the stored access token is sent, or `token` when given.
    QCoro::Task<Reply> exchange(QByteArray method, QUrl url, std::optional<Json> body, bool bearer,
                                std::chrono::milliseconds limit, std::optional<QString> token = std::nullopt);
    QCoro::Task<void> sendLogout(std::optional<QString> refreshToken, std::optional<QString> accessToken);
    QCoro::Task<void> tokensNotStored(const Json& data, QString code);
    QCoro::Task<Json> call(QByteArray method, QUrl url, std::optional<Json> body, bool auth);
    QCoro::Task<bool> renew();
    QCoro::Task<Json> withDeviceFields(Json body);

    QNetworkAccessManager& m_http;
    QUrl m_baseUrl;
    ApiClientStorage m_storage;
    ApiClientTimings m_timings;
    std::optional<QSslConfiguration> m_ssl;
    quint64 m_generation = 0;
    std::shared_ptr<RefreshFlight> m_refreshing;
    TokensNotStoredHandler m_tokensNotStored;
};

// The envelope rules, exposed for tests: the `data` of a successful reply, or the failure.
nlohmann::ordered_json unwrapEnvelope(int status, const QByteArray& contentType, const QByteArray& body);
// The reply body as text by its content type (UTF-8 for JSON without a charset, else the charset,
// else Latin-1), parsed as JSON; none when decoding or parsing fails.
std::optional<nlohmann::ordered_json> parseReplyBody(const QByteArray& contentType, const QByteArray& body);

}  // namespace tovra::app
