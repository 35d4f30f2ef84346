#include "dev_backend.hpp"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace tovra::devbackend {
namespace {

const QString kApiPrefix = QStringLiteral("/api/mobile/v1/");
const QString kSubPrefix = QStringLiteral("/sub/");
const QString kRedirectPrefix = QStringLiteral("/redirect/");

QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

std::optional<QString> textOf(const Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

QByteArray methodName(const QHttpServerRequest& request) {
    switch (request.method()) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        case QHttpServerRequest::Method::Head:
            return "HEAD";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Options:
            return "OPTIONS";
        default:
            return "OTHER";
    }
}

}  // namespace

QByteArray envelopeOk(const Json& data) {
    Json root = Json::object();
    root["success"] = true;
    root["data"] = data;
    return QByteArray::fromStdString(root.dump());
}

QByteArray envelopeError(const QString& code) {
    Json root = Json::object();
    root["success"] = false;
    root["error"] = code.toStdString();
    return QByteArray::fromStdString(root.dump());
}

Json Account::user() const {
    Json user = Json::object();
    user["id"] = id.toStdString();
    user["email"] = email.toStdString();
    user["full_name"] = fullName ? Json(fullName->toStdString()) : Json(nullptr);
    user["avatar_url"] = nullptr;
    user["locale"] = locale.toStdString();
    user["is_email_verified"] = true;
    user["totp_enabled"] = totpCode.has_value();
    return user;
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return true;
    return false;
}

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return value;
    return {};
}

Json RecordedRequest::json() const {
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

Subscription Subscription::demo() {
    Subscription s;
    s.links = {
        QStringLiteral("vless://"
                       "0f6a3c1e-8d2b-4c55-9a10-3f1b2c4d5e6f@198.51.100.10:443?security=tls&type=tcp&sni=de."
                       "example.net#%F0%9F%87%A9%F0%9F%87%AA%20Frankfurt"),
        QStringLiteral(
            "trojan://secret-demo@198.51.100.20:443?sni=nl.example.net#%F0%9F%87%B3%F0%9F%87%B1%20Amsterdam"),
        QStringLiteral(
            "ss://YWVzLTI1Ni1nY206ZGVtby1wYXNz@198.51.100.30:8388#%F0%9F%87%B9%F0%9F%87%B7%20Istanbul"),
    };
    Json profile = Json::parse(R"({"remarks":"Frankfurt","outbounds":[{"tag":"proxy","protocol":"vless",
        "settings":{"vnext":[{"address":"198.51.100.10","port":443,"users":[{"id":"0f6a3c1e-8d2b-4c55-9a10-3f1b2c4d5e6f","encryption":"none"}]}]},
        "streamSettings":{"network":"tcp","security":"tls","tlsSettings":{"serverName":"de.example.net"}}}]})");
    s.profiles = Json::array({profile});
    return s;
}

DevBackend::DevBackend(QObject* parent) : QObject(parent), m_server(std::make_unique<QHttpServer>()) {
    // No routes: every request comes here, so unknown paths are reported like the rest.
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        handle(request, std::move(responder));
    });
}

DevBackend::~DevBackend() = default;

quint16 DevBackend::listen(quint16 port) {
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

quint16 DevBackend::listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port) {
    m_server->sslSetup(certificate, key);
    m_tls = true;
    return listen(port);
}

QString DevBackend::baseUrl() const {
    return QStringLiteral("%1://127.0.0.1:%2")
        .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
        .arg(m_port);
}

QString DevBackend::redirectChainUrl(int hops) const {
    return baseUrl() + kRedirectPrefix + QString::number(hops);
}

Account& DevBackend::addAccount(const QString& email, const QString& password,
                                const std::optional<QString>& fullName) {
    Account account;
    account.id = QStringLiteral("u-%1").arg(++m_counter);
    account.email = email;
    account.password = password;
    account.fullName = fullName;
    m_accounts.push_back(account);
    return m_accounts.back();
}

Account* DevBackend::account(const QString& email) {
    for (Account& a : m_accounts)
        if (a.email.compare(email, Qt::CaseInsensitive) == 0) return &a;
    return nullptr;
}

void DevBackend::queueReply(const QString& endpoint, CannedReply reply) {
    m_canned[endpoint].append(std::move(reply));
}
void DevBackend::setDelay(const QString& endpoint, int milliseconds) {
    m_delays.insert(endpoint, milliseconds);
}
void DevBackend::expireAccessTokens() {
    m_accessTokens.clear();
}
void DevBackend::setAnnouncement(const QString& locale, Json announcement) {
    m_announcements.insert(locale, std::move(announcement));
}
void DevBackend::forbid(const QString& endpoint) {
    m_forbidden.insert(endpoint);
}

QList<RecordedRequest> DevBackend::requestsTo(const QString& endpoint) const {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& r : requests)
        if (r.endpoint == endpoint) matching.append(r);
    return matching;
}

void DevBackend::handle(const QHttpServerRequest& request, QHttpServerResponder&& responder) {
    RecordedRequest recorded;
    recorded.method = methodName(request);
    const QString path = request.url().path();
    recorded.endpoint = path.startsWith(kApiPrefix)        ? path.mid(kApiPrefix.size())
                        : path.startsWith(kSubPrefix)      ? QStringLiteral("sub")
                        : path.startsWith(kRedirectPrefix) ? QStringLiteral("redirect")
                                                           : path;
    recorded.path = path;
    recorded.query = request.url().query(QUrl::FullyEncoded);
    for (const auto& [name, value] : request.headers()) recorded.headers.append({name.toLower(), value});
    recorded.body = request.body();
    requests.append(recorded);

    const Answer reply = answer(recorded);
    if (reply.endless) {
        stream(std::move(responder), reply, *subscription.endless);
        return;
    }
    const int delay = m_delays.value(recorded.endpoint, 0);
    if (delay <= 0) {
        send(responder, reply);
        return;
    }
    // Held until the delay ends; a client that gave up meanwhile has closed its socket, and then
    // there is nobody to answer.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket = held->socket();
    QTimer::singleShot(delay, this, [this, held, socket, reply] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) send(*held, reply);
    });
}

void DevBackend::send(QHttpServerResponder& responder, const Answer& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

void DevBackend::stream(QHttpServerResponder&& responder, const Answer& head, const EndlessBody& endless) {
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket = held->socket();
    held->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    held->writeHeader("Content-Type", head.contentType);
    for (const auto& [name, value] : head.headers) held->writeHeader(name, value);
    // No length: the body ends only when the connection does.
    held->writeHeader("Connection", "close");
    QByteArray chunk(endless.chunkBytes, 'x');
    for (qsizetype i = 0; i < chunk.size(); i += 64) {
        chunk[i] = '#';
        chunk[std::min(i + 63, chunk.size() - 1)] = '\n';
    }
    auto* pump = new QTimer(this);
    pump->setInterval(std::max(endless.intervalMs, 1));
    connect(pump, &QTimer::timeout, pump,
            [this, pump, held, socket, chunk, endless, sent = qint64(0)]() mutable {
                if (!socket || socket->state() != QAbstractSocket::ConnectedState || sent >= endless.cap) {
                    if (socket) socket->disconnectFromHost();
                    pump->stop();
                    pump->deleteLater();
                    return;
                }
                // Only as fast as the client reads: what counts as sent has left this process.
                if (socket->bytesToWrite() > 2 * chunk.size()) return;
                held->writeBody(chunk);
                sent += chunk.size();
                endlessBytesSent += chunk.size();
            });
    pump->start();
}

DevBackend::Answer DevBackend::reject(int status, const QString& why) {
    unexpected.append(why);
    if (onUnexpected) onUnexpected(why);
    return Answer{status, envelopeError(QStringLiteral("unexpected_request")), "application/json", {}};
}

DevBackend::Answer DevBackend::answer(const RecordedRequest& request) {
    const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.endpoint;
    if (m_forbidden.contains(request.endpoint))
        return reject(409, QStringLiteral("forbidden request: ") + what);
    auto canned = m_canned.find(request.endpoint);
    if (canned != m_canned.end() && !canned->isEmpty()) {
        const CannedReply reply = canned->takeFirst();
        return Answer{reply.status, reply.body, reply.contentType, {}};
    }
    if (request.endpoint == QLatin1String("redirect")) {
        bool number = false;
        const int hops = request.path.mid(kRedirectPrefix.size()).toInt(&number);
        if (request.method != "GET" || !number || hops < 1)
            return reject(404, QStringLiteral("unexpected redirect request: ") + what);
        const QString next =
            hops > 1 ? redirectChainUrl(hops - 1) : baseUrl() + kSubPrefix + QStringLiteral("redirected");
        return Answer{302, {}, "text/plain", {{"Location", next.toUtf8()}}};
    }
    if (request.endpoint == QLatin1String("sub")) {
        if (request.method != "GET") return reject(405, QStringLiteral("unexpected method: ") + what);
        return subscriptionReply();
    }
    return api(request);
}

Account* DevBackend::bearer(const RecordedRequest& request) {
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer ")) return nullptr;
    const QString id = m_accessTokens.value(QString::fromUtf8(header.mid(7)));
    for (Account& a : m_accounts)
        if (a.id == id) return &a;
    return nullptr;
}

std::pair<QString, QString> DevBackend::issueTokens(const Account& account) {
    m_lastAccess = QStringLiteral("at-") + randomHex(16);
    m_lastRefresh = QStringLiteral("rt-") + randomHex(16);
    m_accessTokens.insert(m_lastAccess, account.id);
    m_refreshTokens.insert(m_lastRefresh, account.id);
    return {m_lastAccess, m_lastRefresh};
}

DevBackend::Answer DevBackend::api(const RecordedRequest& request) {
    const QString& endpoint = request.endpoint;
    const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + endpoint;
    const auto ok = [](const Json& data) { return Answer{200, envelopeOk(data), "application/json", {}}; };
    const auto fail = [](int status, const char* code) {
        return Answer{status, envelopeError(QString::fromLatin1(code)), "application/json", {}};
    };

    static const QSet<QString> posts = {QStringLiteral("auth/login"), QStringLiteral("auth/register"),
                                        QStringLiteral("auth/refresh"), QStringLiteral("auth/logout"),
                                        QStringLiteral("auth/web-session")};
    static const QSet<QString> gets = {QStringLiteral("me"), QStringLiteral("announcement"),
                                       QStringLiteral("vpn/subscription")};
    if (!posts.contains(endpoint) && !gets.contains(endpoint))
        return reject(404, QStringLiteral("unknown path: ") + what);
    if ((posts.contains(endpoint) && request.method != "POST") ||
        (gets.contains(endpoint) && request.method != "GET"))
        return reject(405, QStringLiteral("unexpected method: ") + what);
    if (!request.header("content-type").startsWith("application/json"))
        return reject(400, QStringLiteral("no JSON content type: ") + what);

    Json body = Json::object();
    if (posts.contains(endpoint)) {
        body = request.json();
        if (!body.is_object()) return reject(400, QStringLiteral("body is not a JSON object: ") + what);
    }
    const bool unauthenticated = endpoint == QLatin1String("auth/login") ||
                                 endpoint == QLatin1String("auth/register") ||
                                 endpoint == QLatin1String("auth/refresh");
    if (unauthenticated && request.hasHeader("authorization"))
        return reject(400, QStringLiteral("authorization sent to ") + what);

    if (endpoint == QLatin1String("auth/login")) {
        Account* a = account(textOf(body, "email").value_or(QString()));
        if (!a || textOf(body, "password") != a->password) return fail(401, "invalid_credentials");
        if (a->banned) return fail(403, "account_banned");
        if (a->totpCode) {
            const std::optional<QString> code = textOf(body, "totp_code");
            if (!code) {
                Json data = Json::object();
                data["requires_2fa"] = true;
                return ok(data);
            }
            if (*code != *a->totpCode) return fail(401, "invalid_totp");
        }
        const QString hwid = textOf(body, "hwid").value_or(QString());
        if (a->deviceLimit > 0 && !a->devices.contains(hwid) && a->devices.size() >= a->deviceLimit)
            return fail(403, "device_limit_reached");
        a->devices.insert(hwid);
        const auto [access, refresh] = issueTokens(*a);
        Json data = Json::object();
        data["access_token"] = access.toStdString();
        data["refresh_token"] = refresh.toStdString();
        data["user"] = a->user();
        return ok(data);
    }
    if (endpoint == QLatin1String("auth/register")) {
        const std::optional<QString> email = textOf(body, "email");
        const std::optional<QString> password = textOf(body, "password");
        if (!email || !email->contains(QLatin1Char('@')) || !password || password->size() < 6)
            return fail(422, "validation_error");
        if (account(*email)) return fail(409, "email_already_registered");
        Account& a = addAccount(*email, *password, textOf(body, "full_name"));
        a.locale = textOf(body, "locale").value_or(QStringLiteral("en"));
        a.devices.insert(textOf(body, "hwid").value_or(QString()));
        const auto [access, refresh] = issueTokens(a);
        Json data = Json::object();
        data["access_token"] = access.toStdString();
        data["refresh_token"] = refresh.toStdString();
        data["user"] = a.user();
        return ok(data);
    }
    if (endpoint == QLatin1String("auth/refresh")) {
        const QString token = textOf(body, "refresh_token").value_or(QString());
        if (refuseRefresh || !m_refreshTokens.contains(token)) return fail(401, "invalid_refresh_token");
        const QString id = m_refreshTokens.take(token);
        for (const Account& a : m_accounts) {
            if (a.id != id) continue;
            const auto [access, refresh] = issueTokens(a);
            Json data = Json::object();
            data["access_token"] = access.toStdString();
            data["refresh_token"] = refresh.toStdString();
            return ok(data);
        }
        return fail(401, "invalid_refresh_token");
    }
    if (endpoint == QLatin1String("auth/logout")) {
        if (const auto token = textOf(body, "refresh_token")) m_refreshTokens.remove(*token);
        if (request.header("authorization").startsWith("Bearer "))
            m_accessTokens.remove(QString::fromUtf8(request.header("authorization").mid(7)));
        return ok(Json::object());
    }

    Account* a = bearer(request);
    if (!a) return fail(401, "unauthorized");
    if (endpoint == QLatin1String("auth/web-session")) {
        const QString target = textOf(body, "target").value_or(QString());
        if (target != QLatin1String("account") && target != QLatin1String("subscription"))
            return fail(422, "validation_error");
        Json data = Json::object();
        data["url"] =
            (baseUrl() + QStringLiteral("/web/session/") + randomHex(8) + QStringLiteral("?target=") + target)
                .toStdString();
        return ok(data);
    }
    if (endpoint == QLatin1String("me")) {
        Json data = Json::object();
        data["user"] = a->user();
        return ok(data);
    }
    if (endpoint == QLatin1String("announcement")) {
        const QString locale = QUrlQuery(request.query).queryItemValue(QStringLiteral("locale"));
        Json data = Json::object();
        data["announcement"] =
            m_announcements.contains(locale) ? m_announcements.value(locale) : Json(nullptr);
        return ok(data);
    }
    // vpn/subscription
    if (!a->hasSubscription) return fail(404, "no_subscription");
    Json data = Json::object();
    data["url"] = (baseUrl() + kSubPrefix + a->id).toStdString();
    return ok(data);
}

DevBackend::Answer DevBackend::subscriptionReply() {
    Answer reply;
    const Subscription& s = subscription;
    if (s.endless) {
        reply.endless = true;
    } else if (s.rawBody) {
        reply.body = *s.rawBody;
    } else if (s.form == Subscription::Form::XrayJson) {
        reply.body = QByteArray::fromStdString(s.profiles.dump());
    } else {
        const QByteArray links = s.links.join(QLatin1Char('\n')).toUtf8();
        reply.body = s.form == Subscription::Form::Base64 ? links.toBase64() : links;
    }
    reply.contentType = !s.contentType.isEmpty() ? s.contentType
                        : s.form == Subscription::Form::XrayJson && !s.rawBody
                            ? QByteArray("application/json")
                            : QByteArray("text/plain");
    if (!s.userInfo.isEmpty()) reply.headers.append({"subscription-userinfo", s.userInfo});
    if (!s.title.isEmpty()) reply.headers.append({"profile-title", s.title});
    if (!s.announce.isEmpty()) reply.headers.append({"announce", s.announce});
    return reply;
}

}  // namespace tovra::devbackend
