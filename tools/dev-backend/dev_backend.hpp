#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;

namespace tovra::devbackend {

using Json = nlohmann::ordered_json;

// One account of the reference backend, kept in memory.
struct Account {
    QString id;
    QString email;
    QString password;
    std::optional<QString> fullName;
    QString locale = QStringLiteral("en");
    std::optional<QString> totpCode;  // switch: sign-in asks for this second-factor code
    bool banned = false;              // switch: sign-in answers "account_banned"
    int deviceLimit = 0;  // switch: more distinct hwids than this answer "device_limit_reached"; 0 = no limit
    bool hasSubscription = true;  // switch: vpn/subscription answers "no_subscription" when false
    QSet<QString> devices;        // hwids that signed in
    Json user() const;
};

// One request as the server saw it; header names lower-cased.
struct RecordedRequest {
    QByteArray method;
    QString endpoint;  // path after "/api/mobile/v1/", "sub" for the subscription server, or "redirect"
    QString path;
    QString query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    bool hasHeader(const QByteArray& name) const;
    QByteArray header(const QByteArray& name) const;
    Json json() const;  // the body parsed as JSON, null when it does not parse
};

// A reply a test arranged for the next request to one endpoint.
struct CannedReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers = {};  // sent as well, such as a "Location"
};

// A subscription body that does not end: chunks of "#" lines, one every intervalMs, until the
// client closes the connection or cap bytes have gone out.
struct EndlessBody {
    qint64 chunkBytes = 64 * 1024;
    int intervalMs = 0;
    qint64 cap = 64 * 1024 * 1024;
};

// What the subscription server sends.
struct Subscription {
    enum class Form { Base64, Links, XrayJson };
    Form form = Form::Base64;
    QStringList links;              // for Base64 and Links
    Json profiles = Json::array();  // for XrayJson
    QByteArray userInfo = "upload=0; download=1073741824; total=10737418240; expire=0";
    QByteArray title = "base64:VG92cmEgRGVtbw==";  // "Tovra Demo"
    QByteArray announce;                           // sent only when not empty
    QByteArray contentType;              // default: application/json for XrayJson, text/plain otherwise
    std::optional<QByteArray> rawBody;   // sent as it is instead of the form
    std::optional<EndlessBody> endless;  // streamed instead of any of the above
    static Subscription demo();
};

// The reference backend: every endpoint under "/api/mobile/v1/" with the reply envelope, and the
// subscription server under "/sub/". Runs on the caller's event loop, on loopback only.
// Every request is recorded; a request it did not expect (unknown path or method, a forbidden
// endpoint, an "authorization" header where none belongs, a body that is not a JSON object) is
// answered 400/404/405 and reported to onUnexpected.
class DevBackend : public QObject {
    Q_OBJECT
public:
    explicit DevBackend(QObject* parent = nullptr);
    ~DevBackend() override;

    // Listens on 127.0.0.1 (port 0: any free port); returns the port, 0 on failure. With a
    // certificate and key it speaks TLS.
    quint16 listen(quint16 port = 0);
    quint16 listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port = 0);
    QString baseUrl() const;  // "http://127.0.0.1:<port>" (https with TLS)
    // A URL that answers 302 `hops` times (endpoint "redirect") before reaching the subscription.
    QString redirectChainUrl(int hops) const;

    Account& addAccount(const QString& email, const QString& password,
                        const std::optional<QString>& fullName = std::nullopt);
    Account* account(const QString& email);

    // Behaviour switches.
    void queueReply(const QString& endpoint, CannedReply reply);  // answered once, in order
    // The next request to the endpoint is sent on to `target` with this 3xx status (307 and 308
    // keep the method and body, 302 turns a POST into a GET). Its body reads as a successful
    // envelope, so a client that neither follows nor refuses the redirect takes it for the answer.
    void queueRedirect(const QString& endpoint, const QUrl& target, int status = 307);
    void setDelay(const QString& endpoint, int milliseconds);  // every reply of it waits this long
    void expireAccessTokens();                                 // current access tokens now answer 401
    void setAnnouncement(const QString& locale, Json announcement);
    void forbid(const QString& endpoint);  // any request to it is unexpected
    bool refuseRefresh = false;            // auth/refresh answers 401
    Subscription subscription = Subscription::demo();

    // Tokens issued so far (tests compare them with what the client stored).
    QString lastAccessToken() const { return m_lastAccess; }
    QString lastRefreshToken() const { return m_lastRefresh; }
    // Replies not finished yet: delayed ones still waiting, endless bodies still streaming. A
    // delayed reply is dropped as soon as its client hangs up, since nobody is left to answer.
    int heldReplies() const { return m_held; }

    // The log.
    QList<RecordedRequest> requests;
    QStringList unexpected;
    std::function<void(const QString&)> onUnexpected;
    QList<RecordedRequest> requestsTo(const QString& endpoint) const;
    qint64 endlessBytesSent = 0;  // body bytes of endless subscriptions written so far

private:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
        bool endless = false;  // the body is streamed by stream()
    };

    // How an endpoint under "/api/mobile/v1/" treats the "authorization" header.
    enum class Access : std::uint8_t {
        Anonymous,  // none may be sent: one is unexpected
        Optional,   // read when sent (sign-out)
        Bearer,     // a current access token, else 401 "unauthorized"
    };
    // One request to an endpoint, as its handler sees it.
    struct ApiCall {
        const RecordedRequest& request;
        Json body;                  // the POST body (a JSON object); empty for GET
        Account* caller = nullptr;  // the bearer's account, for Access::Bearer
    };
    // One endpoint: its method, its access rule and its handler.
    struct Route {
        QByteArray method;
        Access access;
        Answer (DevBackend::*handler)(const ApiCall&);
    };
    static const QHash<QString, Route>& routes();

    void handle(const QHttpServerRequest& request, QHttpServerResponder&& responder);
    Answer answer(const RecordedRequest& request);
    Answer api(const RecordedRequest& request);
    Answer login(const ApiCall& call);
    Answer registerAccount(const ApiCall& call);
    Answer refresh(const ApiCall& call);
    Answer logout(const ApiCall& call);
    Answer webSession(const ApiCall& call);
    Answer me(const ApiCall& call);
    Answer announcement(const ApiCall& call);
    Answer vpnSubscription(const ApiCall& call);
    Answer redirect(const RecordedRequest& request);
    Answer subscriptionReply();
    Answer reject(int status, const QString& why);
    static Answer ok(const Json& data);
    static Answer fail(int status, const char* code);
    Answer tokenReply(const Account& account, bool withUser);  // new tokens for the account
    Account* bearer(const RecordedRequest& request);
    QUrl urlOf(const QString& path) const;
    void send(QHttpServerResponder& responder, const Answer& reply);
    void hold(QHttpServerResponder&& responder, const Answer& reply, int milliseconds);
    void stream(QHttpServerResponder&& responder, const Answer& head, const EndlessBody& endless);

    std::unique_ptr<QHttpServer> m_server;
    bool m_tls = false;
    quint16 m_port = 0;
    std::list<Account> m_accounts;            // stable addresses: tests hold references
    QHash<QString, QString> m_accessTokens;   // token -> account id
    QHash<QString, QString> m_refreshTokens;  // token -> account id
    QString m_lastAccess;
    QString m_lastRefresh;
    QMap<QString, QList<CannedReply>> m_canned;
    QHash<QString, int> m_delays;
    QHash<QString, Json> m_announcements;
    QSet<QString> m_forbidden;
    quint64 m_counter = 0;
    int m_held = 0;
};

// Builders of reply bodies, for tests that arrange their own.
QByteArray envelopeOk(const Json& data);
QByteArray envelopeError(const QString& code);

}  // namespace tovra::devbackend
