/*
 * Talks to the backend over HTTP and turns its JSON envelopes into plain data or exceptions. The
 * endpoint methods build a body or a query and go through call, which sends with exchange, renews
 * the tokens once on a 401 and hands the reply to unwrapEnvelope. Renewal and logout use exchange
 * directly, so a 401 there cannot start another renewal. Overlapping renewals share one
 * RefreshFlight, and m_generation, compared across awaits, keeps a renewal from storing tokens
 * after a sign-out.
 */
#include "backend/api_client.hpp"

#include "backend/api_exception.hpp"
#include "platform/storage_exception.hpp"

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>

namespace tovra::app {
namespace {

using Json = nlohmann::ordered_json;

const QString kPrefix = QStringLiteral("/api/mobile/v1/");

// Qt may still be delivering the reply's signals when the coroutine resumes, so the reply is
// deleted from the event loop, not on the spot.
struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Splits a content type into its lower-case media type and its charset. For example, text/html;
// Charset="ISO-8859-1" sets mediaType to text/html and returns ISO-8859-1 without the quotes;
// without a charset the result is empty.
QByteArray charsetOf(const QByteArray& contentType, QByteArray* mediaType) {
    const QList<QByteArray> parts = contentType.split(';');
    *mediaType = parts.value(0).trimmed().toLower();
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        const qsizetype eq = part.indexOf('=');
        if (eq < 0 || part.left(eq).trimmed().toLower() != "charset") continue;
        QByteArray value = part.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

std::optional<QString> textOf(const Json& data, const char* key) {
    const auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

}  // namespace

// Decodes the body by its declared charset, then parses it. JSON without a charset is read as
// UTF-8; other types without one, or with a name the decoder does not know, are read as Latin-1.
// Bytes that do not fit the chosen encoding give none, not a text with replacement characters.
std::optional<Json> parseReplyBody(const QByteArray& contentType, const QByteArray& body) {
    QByteArray mediaType;
    const QByteArray charset = charsetOf(contentType, &mediaType);
    QString text;
    if (charset.isEmpty() && mediaType == "application/json") {
        QStringDecoder decoder(QStringDecoder::Utf8);
        text = decoder.decode(body);
        if (decoder.hasError()) return std::nullopt;
    } else {
        QStringDecoder decoder(charset.constData());
        if (charset.isEmpty() || !decoder.isValid()) {
            text = QString::fromLatin1(body);
        } else {
            text = decoder.decode(body);
            if (decoder.hasError()) return std::nullopt;
        }
    }
    const QByteArray utf8 = text.toUtf8();
    Json parsed = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_discarded()) return std::nullopt;
    return parsed;
}

// Returns the "data" object of a successful reply and throws for the rest. Success needs both a
// 2xx status and a boolean true in "success": status 200 with {"success":true} gives an empty
// object, while 200 with {"success":false,"error":"x"} throws ApiException with status 200 and
// code "x".
Json unwrapEnvelope(int status, const QByteArray& contentType, const QByteArray& body) {
    const std::optional<Json> root = parseReplyBody(contentType, body);
    if (!root || !root->is_object()) throw ApiException(status, QStringLiteral("invalid_response"));
    const auto success = root->find("success");
    const bool succeeded = success != root->end() && success->is_boolean() && success->get<bool>();
    if (status >= 200 && status < 300 && succeeded) {
        const auto data = root->find("data");
        if (data == root->end() || data->is_null()) return Json::object();
        if (!data->is_object()) throw RequestException(QStringLiteral("invalid_data"));
        return *data;
    }
    const auto error = root->find("error");
    if (error == root->end() || error->is_null()) throw ApiException(status, QStringLiteral("unknown_error"));
    // An error that is not text is kept as its JSON: {"code":1} becomes the code text {"code":1}.
    throw ApiException(
        status, QString::fromStdString(error->is_string() ? error->get<std::string>() : error->dump()));
}

ApiClient::ApiClient(QNetworkAccessManager& http, QUrl baseUrl, ApiClientStorage storage,
                     ApiClientTimings timings)
    : m_http(http), m_baseUrl(std::move(baseUrl)), m_storage(std::move(storage)), m_timings(timings) {}

// Paths are joined by plain concatenation: base path "/base" and "/api/mobile/v1/me" give
// "/base/api/mobile/v1/me". A base path ending in a slash would double it.
QUrl ApiClient::urlOf(const QString& path, const QUrlQuery& query) const {
    QUrl url = m_baseUrl;
    url.setPath(url.path() + path);
    url.setQuery(query);
    return url;
}

// Sends one request and returns the reply whatever its HTTP status; judging the status is left to
// the caller. It throws on a time-out, a redirect to another origin, or when no status arrived.
// The token matters only with bearer set, and then takes the place of the stored one.
QCoro::Task<ApiClient::Reply> ApiClient::exchange(QByteArray method, QUrl url, std::optional<Json> body,
                                                  bool bearer, std::chrono::milliseconds limit,
                                                  std::optional<QString> token) {
    QNetworkRequest request(url);
    if (m_ssl) request.setSslConfiguration(*m_ssl);
    // The bearer token and the sign-in body go to the configured backend and nowhere else: a
    // redirect is followed only within the same scheme, host and port.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("content-type", body ? "application/json; charset=utf-8" : "application/json");
    if (bearer) {
        // Read anew for each exchange, which is how the retry in call picks up the token that
        // refreshTokens has just stored.
        if (!token) token = co_await m_storage.readAccessToken();
        if (token && !token->isEmpty()) request.setRawHeader("authorization", "Bearer " + token->toUtf8());
    }
    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(
        body ? m_http.sendCustomRequest(request, method, payload)
             : m_http.sendCustomRequest(request, method));
    const bool finished = co_await qCoro(reply.get()).waitForFinished(limit);
    if (!finished) {
        reply->abort();
        throw RequestException(QStringLiteral("timeout"));
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect to another origin was not followed: the reply is not the backend's answer.
    if (reply->error() == QNetworkReply::InsecureRedirectError)
        throw ApiException(status.isValid() ? status.toInt() : 0, QStringLiteral("invalid_response"));
    // An HTTP error such as 404 has a status and goes on as a Reply; an exchange without one, such
    // as a failed connection, ends here.
    if (!status.isValid()) throw RequestException(QStringLiteral("network_error"), reply->errorString());
    co_return Reply{status.toInt(), reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                    reply->readAll()};
}

// The method, URL and body are copied, not moved, into the first exchange because the retry needs
// them again. There is at most one retry: a second 401 goes to unwrapEnvelope, which throws.
QCoro::Task<Json> ApiClient::call(QByteArray method, QUrl url, std::optional<Json> body, bool auth) {
    Reply reply = co_await exchange(method, url, body, auth, m_timings.request);
    if (reply.status == 401 && auth && co_await refreshTokens())
        reply = co_await exchange(method, url, body, auth, m_timings.request);
    co_return unwrapEnvelope(reply.status, reply.contentType, reply.body);
}

QCoro::Task<Json> ApiClient::getJson(QString path, QUrlQuery query) {
    co_return co_await call("GET", urlOf(path, query), std::nullopt, true);
}

QCoro::Task<Json> ApiClient::postJson(QString path, Json body, bool auth) {
    co_return co_await call("POST", urlOf(path), std::move(body), auth);
}

// A key that is missing leaves the stored value as it was. The access token is written first, so a
// store that fails on the second write is left with a new access token beside the old refresh
// token; renew handles that case.
QCoro::Task<void> ApiClient::saveTokens(const Json& data) {
    if (const auto access = textOf(data, "access_token")) co_await m_storage.writeAccessToken(*access);
    if (const auto refresh = textOf(data, "refresh_token")) co_await m_storage.writeRefreshToken(*refresh);
}

QCoro::Task<Json> ApiClient::withDeviceFields(Json body) {
    try {
        const Json fields = co_await m_storage.deviceFields();
        // A device field replaces a body field of the same name.
        for (auto it = fields.begin(); it != fields.end(); ++it) body[it.key()] = it.value();
    } catch (const std::exception&) {
        // Sent without them.
    }
    co_return body;
}

QCoro::Task<ApiClient::LoginReply> ApiClient::login(QString email, QString password,
                                                    std::optional<QString> totpCode) {
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    if (totpCode) body["totp_code"] = totpCode->toStdString();
    // Sent with auth false: a 401 here is an answer about this sign-in and must not trigger a
    // renewal of stored tokens.
    const Json data = co_await postJson(kPrefix + QStringLiteral("auth/login"),
                                        co_await withDeviceFields(std::move(body)), false);
    LoginReply result;
    const auto requires2fa = data.find("requires_2fa");
    // Returns before saveTokens, so nothing is stored until a further call with the code succeeds.
    if (requires2fa != data.end() && requires2fa->is_boolean() && requires2fa->get<bool>()) {
        result.requires2fa = true;
        co_return result;
    }
    co_await saveTokens(data);
    // Passed on without checking its shape; AuthController rejects what User::fromJson cannot
    // read.
    if (const auto user = data.find("user"); user != data.end() && !user->is_null()) result.user = *user;
    co_return result;
}

QCoro::Task<std::optional<Json>> ApiClient::registerAccount(QString email, QString password, QString fullName,
                                                            QString locale,
                                                            std::optional<QString> referralCode) {
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["full_name"] = fullName.toStdString();
    body["locale"] = locale.toStdString();
    if (referralCode && !referralCode->isEmpty()) body["referral_code"] = referralCode->toStdString();
    const Json data = co_await postJson(kPrefix + QStringLiteral("auth/register"),
                                        co_await withDeviceFields(std::move(body)), false);
    co_await saveTokens(data);
    if (const auto user = data.find("user"); user != data.end() && !user->is_null()) co_return *user;
    co_return std::nullopt;
}

// Lets one renewal serve all callers that overlap. If three requests get a 401 together, the first
// runs renew, the other two wait for its signal, and all three return the same result after a
// single POST. Separate renewals would send a refresh token that the first one has already spent.
QCoro::Task<bool> ApiClient::refreshTokens() {
    if (m_refreshing) {
        // This copy keeps the flight alive for the waiter, since m_refreshing is reset before the
        // signal.
        const std::shared_ptr<RefreshFlight> flight = m_refreshing;
        co_await qCoro(&flight->done, &OneShot::released);
        co_return flight->result;
    }
    const auto flight = std::make_shared<RefreshFlight>();
    m_refreshing = flight;
    flight->result = co_await renew();
    // Must come before the release: a waiter that resumes and needs another renewal has to start a
    // new flight, not wait on one that has already signalled.
    m_refreshing.reset();
    flight->done.release();
    co_return flight->result;
}

// Returns true only when a new access token was stored, which tells call that a retry makes sense.
// Standard exceptions end as false, so refreshTokens still reaches its reset and release.
QCoro::Task<bool> ApiClient::renew() {
    // Taken before the first await, so that a sign-out at any later point up to the check shows as
    // a difference.
    const quint64 generation = m_generation;
    try {
        const std::optional<QString> refreshToken = co_await m_storage.readRefreshToken();
        if (!refreshToken || refreshToken->isEmpty()) co_return false;
        Json body = Json::object();
        body["refresh_token"] = refreshToken->toStdString();
        const Reply reply = co_await exchange("POST", urlOf(kPrefix + QStringLiteral("auth/refresh")),
                                              std::move(body), false, m_timings.request);
        // Checked before the 401 branch as well, so a late refusal cannot clear credentials stored
        // by a newer sign-in.
        if (generation != m_generation) co_return false;  // signed out meanwhile: store nothing
        // Of the replies, only a 401 means that the refresh token was refused. Other statuses and
        // time-outs keep the credentials for a later attempt; AuthController::restoreSteps relies
        // on this when it takes a missing access token as the end of the session.
        if (reply.status == 401) {
            co_await m_storage.clearCredentials();
            co_return false;
        }
        if (reply.status != 200) co_return false;
        const std::optional<Json> root = parseReplyBody(reply.contentType, reply.body);
        if (!root || !root->is_object()) co_return false;
        Json data = Json::object();
        // Missing or null data leaves the empty object: saveTokens then writes nothing and the
        // result is false.
        if (const auto it = root->find("data"); it != root->end() && !it->is_null()) {
            if (!it->is_object()) co_return false;
            data = *it;
        }
        std::optional<QString> failure;
        try {
            co_await saveTokens(data);
        } catch (const StorageException& e) {
            failure = e.code();
        } catch (const std::exception&) {
            failure = QStringLiteral("storage_unavailable");
        }
        if (failure) {
            co_await tokensNotStored(data, *failure);
            co_return false;
        }
        co_return textOf(data, "access_token").has_value();
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<void> ApiClient::tokensNotStored(const Json& data, QString code) {
    // The stored refresh token is spent now, and half a pair (or none) is all the store may hold:
    // keeping it would only sign the user out later, without a word. End the session instead, at
    // the backend with the pair it just issued, and here through the handler.
    const quint64 generation = m_generation;
    // The new access token is passed explicitly, as the store may still hold the old one.
    co_await sendLogout(textOf(data, "refresh_token"), textOf(data, "access_token"));
    if (generation != m_generation) co_return;  // the user signed out meanwhile: nothing left to end
    // The handler takes over the clearing too: AuthController's removes the credentials, or sets
    // the signed-out flag when that fails. Without a handler the store is cleared here.
    if (m_tokensNotStored) {
        co_await m_tokensNotStored(code);
        co_return;
    }
    try {
        co_await m_storage.clearCredentials();
    } catch (const std::exception&) {
        // Nothing more can be done here; the store refuses.
    }
}

// Call this before clearing the credentials: both tokens are read from the store on the way. If
// the refresh token cannot be read, the request still goes out with null in its place.
QCoro::Task<void> ApiClient::logout() {
    std::optional<QString> refreshToken;
    try {
        refreshToken = co_await m_storage.readRefreshToken();
    } catch (const std::exception&) {
    }
    co_await sendLogout(std::move(refreshToken), std::nullopt);
}

QCoro::Task<void> ApiClient::sendLogout(std::optional<QString> refreshToken,
                                        std::optional<QString> accessToken) {
    try {
        Json body = Json::object();
        body["refresh_token"] = refreshToken ? Json(refreshToken->toStdString()) : Json(nullptr);
        // Uses a time limit of its own, and the reply's status is ignored. Without an accessToken,
        // exchange reads the stored one.
        co_await exchange("POST", urlOf(kPrefix + QStringLiteral("auth/logout")), std::move(body), true,
                          m_timings.logout, std::move(accessToken));
    } catch (const std::exception&) {
        // The local sign-out goes on whatever the backend says.
    }
}

QCoro::Task<QString> ApiClient::webSessionUrl(QString target) {
    Json body = Json::object();
    body["target"] = target.toStdString();
    const Json data = co_await postJson(kPrefix + QStringLiteral("auth/web-session"), std::move(body));
    const std::optional<QString> url = textOf(data, "url");
    if (!url) throw RequestException(QStringLiteral("missing_url"));
    co_return *url;
}

QCoro::Task<Json> ApiClient::me() {
    co_return co_await getJson(kPrefix + QStringLiteral("me"));
}

QCoro::Task<std::optional<Json>> ApiClient::fetchAnnouncement(QString locale) {
    // Every character outside the unreserved set is escaped, "+" and "%" included, so that the
    // backend reads back exactly the code it was given; the UI's codes go out unchanged.
    QUrlQuery query;
    // "a+b" goes out as "a%2Bb"; QUrlQuery would leave the plus as it is, and many servers read
    // that as a space.
    query.addQueryItem(QStringLiteral("locale"), QString::fromLatin1(QUrl::toPercentEncoding(locale)));
    const Json data = co_await getJson(kPrefix + QStringLiteral("announcement"), std::move(query));
    const auto it = data.find("announcement");
    // No announcement is a normal answer, so a missing or null entry gives none and does not
    // throw.
    if (it == data.end() || !it->is_object()) co_return std::nullopt;
    co_return *it;
}

QCoro::Task<QString> ApiClient::subscriptionUrl() {
    const Json data = co_await getJson(kPrefix + QStringLiteral("vpn/subscription"));
    const std::optional<QString> url = textOf(data, "url");
    // A successful reply without a text URL counts as a failure, so callers never receive a
    // missing value as if it were a link.
    if (!url) throw RequestException(QStringLiteral("missing_url"));
    co_return *url;
}

}  // namespace tovra::app
