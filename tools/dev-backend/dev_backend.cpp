/*
 * Answers a client's HTTP requests on the loopback address from accounts, tokens and prepared
 * replies held in memory. Each request is recorded by handle and passed to answer, which looks for
 * a forbidden endpoint, then a queued reply, then the redirect, subscription or API code. A
 * request that nothing provides for ends in reject, which notes and reports it, while fail gives
 * an ordinary error reply. The result goes out at once, after a delay or as an endless stream;
 * timers owned by the backend drive the last two.
 */
#include "dev_backend.hpp"

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>

namespace tovra::devbackend {
namespace {

const QString kApiPrefix = QStringLiteral("/api/mobile/v1/");
const QString kSubPrefix = QStringLiteral("/sub/");
const QString kRedirectPrefix = QStringLiteral("/redirect/");

// Each byte becomes two hex digits, so 16 bytes give 32 characters.
QString randomHex(int bytes) {
    QByteArray raw(bytes, Qt::Uninitialized);
    for (char& c : raw) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return QString::fromLatin1(raw.toHex());
}

// A missing key and a value that is not a string both give nothing, so {"email": 5} reads like a
// body without an email.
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
    // Only whether a code is set is told, not the code itself.
    user["totp_enabled"] = totpCode.has_value();
    return user;
}

// The stored names were lower-cased by handle, so lowering the one asked for makes the match
// ignore case. A header that is present but empty still counts.
bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return true;
    return false;
}

// The first of repeated headers wins. An absent header and an empty one both give an empty value;
// hasHeader tells them apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key == name.toLower()) return value;
    return {};
}

// Parsing runs with exceptions off, and broken or empty text becomes a JSON null. That is not an
// object, so api refuses it for a POST like any other wrong body.
Json RecordedRequest::json() const {
    Json parsed = Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
    return parsed.is_discarded() ? Json() : parsed;
}

// The single profile describes the same server as the first link, so both forms of the
// subscription agree on it. The hosts are in a range reserved for documentation.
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

// The port really bound is kept because urlOf puts it in the URLs it builds, so listen has to
// succeed before any URL is asked for. With port 0 the system picks a free one.
quint16 DevBackend::listen(quint16 port) {
    m_port = m_server->listen(QHostAddress::LocalHost, port);
    return m_port;
}

// The certificate has to be in place before the port opens, and m_tls switches the URLs built from
// here on to https.
quint16 DevBackend::listenTls(const QSslCertificate& certificate, const QSslKey& key, quint16 port) {
    m_server->sslSetup(certificate, key);
    m_tls = true;
    return listen(port);
}

QUrl DevBackend::urlOf(const QString& path) const {
    QUrl url;
    url.setScheme(m_tls ? QStringLiteral("https") : QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(path);
    return url;
}

// The path is empty, so the text has no trailing slash and a caller can append one that begins
// with a slash.
QString DevBackend::baseUrl() const {
    return urlOf({}).toString();
}

QString DevBackend::redirectChainUrl(int hops) const {
    return urlOf(kRedirectPrefix + QString::number(hops)).toString();
}

// An existing account with the same email is not looked for here, as registerAccount does
// beforehand. With two of them, account() would find the one added first.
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

// Replies for one endpoint are used in the order they were queued, one per request, and then the
// normal behaviour returns. The endpoint is the short form that handle derives, such as "me" for
// an API path.
void DevBackend::queueReply(const QString& endpoint, CannedReply reply) {
    m_canned[endpoint].append(std::move(reply));
}
void DevBackend::queueRedirect(const QString& endpoint, const QUrl& target, int status) {
    queueReply(
        endpoint,
        CannedReply{
            status, envelopeOk(Json::object()), "application/json", {{"Location", target.toEncoded()}}});
}
// Unlike a queued reply, a delay stays in force for later requests until it is set again; zero or
// less means no wait.
void DevBackend::setDelay(const QString& endpoint, int milliseconds) {
    m_delays.insert(endpoint, milliseconds);
}
// Refresh tokens are kept, so a client that now gets a 401 can still obtain a new pair through
// auth/refresh.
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
    // The API prefix is cut off, so "/api/mobile/v1/auth/login" becomes "auth/login", and
    // "/sub/u-1" becomes plain "sub" whatever follows. Any other path stays whole. Delays, queued
    // replies and forbidden endpoints are all looked up by this name.
    recorded.endpoint = path.startsWith(kApiPrefix)        ? path.mid(kApiPrefix.size())
                        : path.startsWith(kSubPrefix)      ? QStringLiteral("sub")
                        : path.startsWith(kRedirectPrefix) ? QStringLiteral("redirect")
                                                           : path;
    recorded.path = path;
    recorded.query = request.url().query(QUrl::FullyEncoded);
    for (const auto& [name, value] : request.headers()) recorded.headers.append({name.toLower(), value});
    recorded.body = request.body();
    // Recorded before it is answered, so refused requests are in the list too.
    requests.append(recorded);

    const Answer reply = answer(recorded);
    // Only subscriptionReply sets this flag, and only when subscription.endless holds a value, so
    // the dereference is valid. Returning here also means that a delay set for "sub" does not
    // apply to an endless body.
    if (reply.endless) {
        stream(std::move(responder), reply, *subscription.endless);
        return;
    }
    const int delay = m_delays.value(recorded.endpoint, 0);
    if (delay <= 0) {
        send(responder, reply);
        return;
    }
    hold(std::move(responder), reply, delay);
}

void DevBackend::hold(QHttpServerResponder&& responder, const Answer& reply, int milliseconds) {
    // Held until the delay ends, or dropped as soon as the client hangs up: then there is nobody
    // to answer.
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    // The pointer turns null if the socket is deleted during the wait, which lets the timeout
    // check it before writing. The responder is shared because the timeout's handler has to keep
    // it alive after this method returns.
    QPointer<QTcpSocket> socket = held->socket();
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    ++m_held;
    // Both the timeout and the disconnect can call this. Each connection holds its own copy of the
    // lambda, so the flag is shared between the copies and m_held goes down just once.
    auto finish = [this, timer, finished = std::make_shared<bool>(false)] {
        if (*finished) return;
        *finished = true;
        --m_held;
        timer->stop();
        timer->deleteLater();
    };
    // The timer is also the context object, so both connections end with it. The reply is captured
    // by value, since the caller's object is gone by the time the timer fires.
    connect(timer, &QTimer::timeout, timer, [this, held, socket, reply, finish] {
        if (socket && socket->state() == QAbstractSocket::ConnectedState) send(*held, reply);
        finish();
    });
    if (socket) connect(socket, &QAbstractSocket::disconnected, timer, finish);
    timer->start(milliseconds);
}

// The status line, headers and body are written one by one, in that order, so the length is stated
// here from the body's size.
void DevBackend::send(QHttpServerResponder& responder, const Answer& reply) {
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    responder.writeBody(reply.body);
}

// The status is 200 whatever head holds; only its content type and headers are used. They go out
// at once, and the timer then feeds the body chunk by chunk.
void DevBackend::stream(QHttpServerResponder&& responder, const Answer& head, const EndlessBody& endless) {
    auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
    QPointer<QTcpSocket> socket = held->socket();
    held->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
    held->writeHeader("Content-Type", head.contentType);
    for (const auto& [name, value] : head.headers) held->writeHeader(name, value);
    // No length: the body ends only when the connection does.
    held->writeHeader("Connection", "close");
    QByteArray chunk(endless.chunkBytes, 'x');
    // Cuts the chunk into lines of 64 bytes that begin with '#' and end in a newline. The last may
    // be shorter: with 100 bytes, lines start at 0 and 64 and the newlines fall at 63 and 99.
    for (qsizetype i = 0; i < chunk.size(); i += 64) {
        chunk[i] = '#';
        chunk[std::min(i + 63, chunk.size() - 1)] = '\n';
    }
    auto* pump = new QTimer(this);
    // An interval of 0 would fire on every pass of the event loop, so at least one millisecond is
    // used.
    pump->setInterval(std::max(endless.intervalMs, 1));
    ++m_held;
    connect(pump, &QTimer::timeout, pump,
            [this, pump, held, socket, chunk, endless, sent = qint64(0)]() mutable {
                // The cap is checked before a write, so the total may pass it by less than a
                // chunk: with a cap of 100 and chunks of 64, the body stops at 128. The count
                // belongs to this connection alone.
                if (!socket || socket->state() != QAbstractSocket::ConnectedState || sent >= endless.cap) {
                    if (socket) socket->disconnectFromHost();
                    pump->stop();
                    pump->deleteLater();
                    --m_held;
                    return;
                }
                // Only as fast as the client reads: what counts as sent has left this process.
                if (socket->bytesToWrite() > 2 * chunk.size()) return;
                // At most two chunks were waiting in the socket, so about three are buffered after
                // this write.
                held->writeBody(chunk);
                sent += chunk.size();
                // This total runs across all endless replies, unlike sent.
                endlessBytesSent += chunk.size();
            });
    pump->start();
}

// The client gets the same error code for every such refusal; the detail goes only to the
// unexpected list and, if one is set, the callback.
DevBackend::Answer DevBackend::reject(int status, const QString& why) {
    unexpected.append(why);
    if (onUnexpected) onUnexpected(why);
    return Answer{status, envelopeError(QStringLiteral("unexpected_request")), "application/json", {}};
}

DevBackend::Answer DevBackend::answer(const RecordedRequest& request) {
    const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.endpoint;
    // Checked before the queued replies, so a forbidden endpoint neither sends nor uses up one
    // that is waiting.
    if (m_forbidden.contains(request.endpoint))
        return reject(409, QStringLiteral("forbidden request: ") + what);
    auto canned = m_canned.find(request.endpoint);
    if (canned != m_canned.end() && !canned->isEmpty()) {
        // A queued reply skips the checks of method, content type, body and token that would
        // otherwise follow. Once the list is used up its empty entry stays in the table, hence the
        // test for emptiness above.
        const CannedReply reply = canned->takeFirst();
        return Answer{reply.status, reply.body, reply.contentType, reply.headers};
    }
    if (request.endpoint == QLatin1String("redirect")) return redirect(request);
    if (request.endpoint == QLatin1String("sub")) {
        if (request.method != "GET") return reject(405, QStringLiteral("unexpected method: ") + what);
        // The rest of the path is not looked at, so "/sub/u-1" and "/sub/redirected" get the same
        // subscription.
        return subscriptionReply();
    }
    return api(request);
}

// The number in the path counts the redirects still to come. "/redirect/3" leads to 2, then 1,
// then "/sub/redirected": three 302 replies before the subscription. Text that is not a number, or
// a count below 1, is rejected.
DevBackend::Answer DevBackend::redirect(const RecordedRequest& request) {
    bool number = false;
    const int hops = request.path.mid(kRedirectPrefix.size()).toInt(&number);
    if (request.method != "GET" || !number || hops < 1) {
        return reject(404, QStringLiteral("unexpected redirect request: ") +
                               QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    }
    const QUrl next =
        hops > 1 ? QUrl(redirectChainUrl(hops - 1)) : urlOf(kSubPrefix + QStringLiteral("redirected"));
    return Answer{302, {}, "text/plain", {{"Location", next.toEncoded()}}};
}

Account* DevBackend::bearer(const RecordedRequest& request) {
    const QByteArray header = request.header("authorization");
    if (!header.startsWith("Bearer ")) return nullptr;
    // An unknown token gives an empty id. addAccount gives no account such an id, so the search
    // below finds none.
    const QString id = m_accessTokens.value(QString::fromUtf8(header.mid(7)));
    for (Account& a : m_accounts)
        if (a.id == id) return &a;
    return nullptr;
}

DevBackend::Answer DevBackend::ok(const Json& data) {
    return Answer{200, envelopeOk(data), "application/json", {}};
}

DevBackend::Answer DevBackend::fail(int status, const char* code) {
    return Answer{status, envelopeError(QString::fromLatin1(code)), "application/json", {}};
}

// Each call adds a new pair and leaves the access tokens issued before valid, so several sign-ins
// to one account can be live together. The last pair is also kept in members.
DevBackend::Answer DevBackend::tokenReply(const Account& account, bool withUser) {
    m_lastAccess = QStringLiteral("at-") + randomHex(16);
    m_lastRefresh = QStringLiteral("rt-") + randomHex(16);
    m_accessTokens.insert(m_lastAccess, account.id);
    m_refreshTokens.insert(m_lastRefresh, account.id);
    Json data = Json::object();
    data["access_token"] = m_lastAccess.toStdString();
    data["refresh_token"] = m_lastRefresh.toStdString();
    if (withUser) data["user"] = account.user();
    return ok(data);
}

// Keys are endpoints without the API prefix. A new entry's access value decides whether its
// handler may rely on call.caller, which is filled in only for Bearer.
const QHash<QString, DevBackend::Route>& DevBackend::routes() {
    static const QHash<QString, Route> table = {
        {QStringLiteral("auth/login"), {"POST", Access::Anonymous, &DevBackend::login}},
        {QStringLiteral("auth/register"), {"POST", Access::Anonymous, &DevBackend::registerAccount}},
        {QStringLiteral("auth/refresh"), {"POST", Access::Anonymous, &DevBackend::refresh}},
        {QStringLiteral("auth/logout"), {"POST", Access::Optional, &DevBackend::logout}},
        {QStringLiteral("auth/web-session"), {"POST", Access::Bearer, &DevBackend::webSession}},
        {QStringLiteral("me"), {"GET", Access::Bearer, &DevBackend::me}},
        {QStringLiteral("announcement"), {"GET", Access::Bearer, &DevBackend::announcement}},
        {QStringLiteral("vpn/subscription"), {"GET", Access::Bearer, &DevBackend::vpnSubscription}},
    };
    return table;
}

// The order of the checks fixes which error wins: a wrong method with a wrong content type gives
// 405, not 400. The JSON content type is demanded of a GET too, and a suffix such as a charset is
// accepted.
DevBackend::Answer DevBackend::api(const RecordedRequest& request) {
    const QString what = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.endpoint;
    const auto route = routes().constFind(request.endpoint);
    if (route == routes().cend()) return reject(404, QStringLiteral("unknown path: ") + what);
    if (request.method != route->method) return reject(405, QStringLiteral("unexpected method: ") + what);
    if (!request.header("content-type").startsWith("application/json"))
        return reject(400, QStringLiteral("no JSON content type: ") + what);

    // A GET keeps this empty object as its body.
    ApiCall call{request, Json::object()};
    if (route->method == "POST") {
        call.body = request.json();
        if (!call.body.is_object()) return reject(400, QStringLiteral("body is not a JSON object: ") + what);
    }
    switch (route->access) {
        case Access::Anonymous:
            // Sending a token where none belongs counts as a client mistake, so it is rejected and
            // reported, even if the token is valid.
            if (request.hasHeader("authorization"))
                return reject(400, QStringLiteral("authorization sent to ") + what);
            break;
        case Access::Optional:
            break;
        case Access::Bearer:
            call.caller = bearer(request);
            // An absent or expired token is an ordinary situation for a client, so this is fail
            // and not reject. Past this point the caller is not null, which me, webSession and
            // vpnSubscription depend on.
            if (call.caller == nullptr) return fail(401, "unauthorized");
            break;
    }
    return (this->*route->handler)(call);
}

DevBackend::Answer DevBackend::login(const ApiCall& call) {
    Account* a = account(textOf(call.body, "email").value_or(QString()));
    // An unknown email and a wrong password give the same reply. A missing password compares
    // unequal to any stored one, so it fails here as well.
    if (!a || textOf(call.body, "password") != a->password) return fail(401, "invalid_credentials");
    if (a->banned) return fail(403, "account_banned");
    if (a->totpCode) {
        const std::optional<QString> code = textOf(call.body, "totp_code");
        // The password was right but the code is still missing: the reply is a success without
        // tokens, and the client has to sign in again with totp_code. No device has been
        // registered yet.
        if (!code) {
            Json data = Json::object();
            data["requires_2fa"] = true;
            return ok(data);
        }
        if (*code != *a->totpCode) return fail(401, "invalid_totp");
    }
    const QString hwid = textOf(call.body, "hwid").value_or(QString());
    // A limit of 0 or less means none, and a known device passes even when the list is full. With
    // a limit of 2 and devices A and B, A signs in again but C gets 403. A missing hwid counts as
    // one device with an empty name.
    if (a->deviceLimit > 0 && !a->devices.contains(hwid) && a->devices.size() >= a->deviceLimit)
        return fail(403, "device_limit_reached");
    a->devices.insert(hwid);
    return tokenReply(*a, true);
}

DevBackend::Answer DevBackend::registerAccount(const ApiCall& call) {
    const std::optional<QString> email = textOf(call.body, "email");
    const std::optional<QString> password = textOf(call.body, "password");
    // The email only needs an '@', and a password of 5 characters is refused while one of 6
    // passes.
    if (!email || !email->contains(QLatin1Char('@')) || !password || password->size() < 6)
        return fail(422, "validation_error");
    if (account(*email)) return fail(409, "email_already_registered");
    Account& a = addAccount(*email, *password, textOf(call.body, "full_name"));
    a.locale = textOf(call.body, "locale").value_or(QStringLiteral("en"));
    a.devices.insert(textOf(call.body, "hwid").value_or(QString()));
    return tokenReply(a, true);
}

DevBackend::Answer DevBackend::refresh(const ApiCall& call) {
    const QString token = textOf(call.body, "refresh_token").value_or(QString());
    // The refusal comes before the token is taken, so a client refused through refuseRefresh still
    // holds a usable token once the flag is cleared.
    if (refuseRefresh || !m_refreshTokens.contains(token)) return fail(401, "invalid_refresh_token");
    // Taking the token out makes it good for one use: sending it a second time gives 401.
    const QString id = m_refreshTokens.take(token);
    for (const Account& a : m_accounts)
        if (a.id == id) return tokenReply(a, false);
    return fail(401, "invalid_refresh_token");
}

DevBackend::Answer DevBackend::logout(const ApiCall& call) {
    // Each token is dropped on its own, and an unknown or missing one is ignored. A client whose
    // access token has expired can therefore still sign out and get a success.
    if (const auto token = textOf(call.body, "refresh_token")) m_refreshTokens.remove(*token);
    const QByteArray authorization = call.request.header("authorization");
    if (authorization.startsWith("Bearer ")) m_accessTokens.remove(QString::fromUtf8(authorization.mid(7)));
    return ok(Json::object());
}

DevBackend::Answer DevBackend::webSession(const ApiCall& call) {
    const QString target = textOf(call.body, "target").value_or(QString());
    if (target != QLatin1String("account") && target != QLatin1String("subscription"))
        return fail(422, "validation_error");
    // The random part makes each URL different; it is not stored.
    QUrl url = urlOf(QStringLiteral("/web/session/") + randomHex(8));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("target"), target);
    url.setQuery(query);
    Json data = Json::object();
    data["url"] = url.toString(QUrl::FullyEncoded).toStdString();
    return ok(data);
}

DevBackend::Answer DevBackend::me(const ApiCall& call) {
    Json data = Json::object();
    data["user"] = call.caller->user();
    return ok(data);
}

DevBackend::Answer DevBackend::announcement(const ApiCall& call) {
    const QString locale =
        QUrlQuery(call.request.query).queryItemValue(QStringLiteral("locale"), QUrl::FullyDecoded);
    Json data = Json::object();
    // A locale without an announcement gives a JSON null in a successful reply, not an error.
    data["announcement"] = m_announcements.contains(locale) ? m_announcements.value(locale) : Json(nullptr);
    return ok(data);
}

DevBackend::Answer DevBackend::vpnSubscription(const ApiCall& call) {
    if (!call.caller->hasSubscription) return fail(404, "no_subscription");
    Json data = Json::object();
    // The client has to fetch this URL in a second request, which is answered by subscriptionReply
    // and needs no token.
    data["url"] = urlOf(kSubPrefix + call.caller->id).toString(QUrl::FullyEncoded).toStdString();
    return ok(data);
}

DevBackend::Answer DevBackend::subscriptionReply() {
    Answer reply;
    const Subscription& s = subscription;
    // An endless body wins over a raw one, and a raw one over the chosen form. No body is built
    // for the endless case, as stream makes its own.
    if (s.endless) {
        reply.endless = true;
    } else if (s.rawBody) {
        reply.body = *s.rawBody;
    } else if (s.form == Subscription::Form::XrayJson) {
        reply.body = QByteArray::fromStdString(s.profiles.dump());
    } else {
        const QByteArray links = s.links.join(QLatin1Char('\n')).toUtf8();
        // The links are joined first and encoded as one block, so a client decodes the whole body
        // before splitting it into lines.
        reply.body = s.form == Subscription::Form::Base64 ? links.toBase64() : links;
    }
    // A type set explicitly wins. Otherwise only generated profiles are labelled as JSON; a raw
    // body is plain text even when the form is XrayJson.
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
