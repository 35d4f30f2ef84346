/*
 * Drives the API client over HTTP against a development backend and checks what it sends, what it
 * returns or throws, and what it leaves in the credential store. Tests steer the backend with
 * queued replies, delays and expired tokens, start a client call, then read the recorded requests
 * and the store's entries. ApiException stands for a reply that was not a success,
 * RequestException for a call that got no usable result for other reasons. The last tests cover
 * the rules for the backend address and need no backend.
 */
#include "backend/api_exception.hpp"
#include "backend/backend_urls.hpp"

#include "api_fixture.hpp"
#include "trap_listener.hpp"

#include <QElapsedTimer>
#include <QTcpServer>

using namespace tovra;
using app::ApiException;
using app::RequestException;
using devbackend::CannedReply;
using devbackend::Json;
using test::run;

namespace {

// Adds one account on top of the base fixture. The base SetUp has to run first, and tests that
// need a session still sign in themselves.
class ApiClientTest : public test::ApiFixture {
protected:
    void SetUp() override {
        ApiFixture::SetUp();
        backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"),
                           QStringLiteral("Ada Lovelace"));
    }
    // Looks straight into the store's entries rather than asking the client, so it shows what was
    // really saved.
    bool stored(const char* key) { return store.entries.contains(QString::fromLatin1(key)); }
};

TEST_F(ApiClientTest, EnvelopeRules) {
    struct Case {
        const char* name;
        int status;
        QByteArray contentType;
        QByteArray body;
        // Success needs a number that is no HTTP status, because a failure can carry 200 as well:
        // "array body" expects an ApiException with status 200.
        int wantStatus;        // 0: success expected
        const char* wantCode;  // ApiException code, or RequestException code when wantStatus is -1
        const char* wantData;  // compact JSON of the returned data on success
    };
    // Success takes both a 2xx status and a "success" that is the JSON value true; the text "true"
    // fails, and so does true on a 502. A body that is not a JSON object gives "invalid_response"
    // whatever the status. In the charset case the single byte E9 is read as é and comes back as
    // the UTF-8 bytes C3 A9.
    const Case cases[] = {
        {"success with data", 200, "application/json", R"({"success":true,"data":{"a":1}})", 0, "",
         R"({"a":1})"},
        {"success without data", 200, "application/json", R"({"success":true})", 0, "", "{}"},
        {"success with null data", 201, "application/json", R"({"success":true,"data":null})", 0, "", "{}"},
        {"2xx with success false", 200, "application/json", R"({"success":false,"error":"validation_error"})",
         200, "validation_error", ""},
        {"success given as text", 200, "application/json", R"({"success":"true"})", 200, "unknown_error", ""},
        {"4xx with error", 403, "application/json", R"({"success":false,"error":"account_banned"})", 403,
         "account_banned", ""},
        {"500 without error", 500, "application/json", R"({"success":false})", 500, "unknown_error", ""},
        {"error that is a number", 400, "application/json", R"({"error":42})", 400, "42", ""},
        {"success flag on a failed status", 502, "application/json", R"({"success":true,"data":{}})", 502,
         "unknown_error", ""},
        {"array body", 200, "application/json", "[1,2]", 200, "invalid_response", ""},
        {"plain text body", 502, "text/plain", "Bad gateway", 502, "invalid_response", ""},
        {"empty body", 204, "application/json", "", 204, "invalid_response", ""},
        {"malformed UTF-8 in JSON", 200, "application/json", "{\"success\":true,\"data\":{\"a\":\"\xff\"}}",
         200, "invalid_response", ""},
        {"Latin-1 by charset", 200, "application/json; charset=iso-8859-1",
         "{\"success\":true,\"data\":{\"a\":\"\xe9\"}}", 0, "", "{\"a\":\"\xc3\xa9\"}"},
        {"data that is not an object", 200, "application/json", R"({"success":true,"data":[1]})", -1,
         "invalid_data", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.queueReply(QStringLiteral("me"), CannedReply{c.status, c.body, c.contentType});
        try {
            const Json data = run(client->me());
            // Getting here means nothing was thrown, so a case that expected a failure is caught
            // by this check.
            EXPECT_EQ(c.wantStatus, 0);
            EXPECT_EQ(data.dump(), std::string(c.wantData));
        } catch (const ApiException& e) {
            EXPECT_EQ(e.statusCode(), c.wantStatus);
            EXPECT_EQ(e.code().toStdString(), c.wantCode);
        } catch (const RequestException& e) {
            // The envelope itself was fine in this case and only its data had the wrong shape,
            // which is why it is not an ApiException.
            EXPECT_EQ(c.wantStatus, -1);
            EXPECT_EQ(e.code().toStdString(), c.wantCode);
        }
    }
    // No bearer was stored, and a 401 never came back: no renewal was attempted.
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("auth/refresh")).isEmpty());
}

TEST_F(ApiClientTest, ApiExceptionText) {
    EXPECT_STREQ(ApiException(401, QStringLiteral("invalid_credentials")).what(),
                 "ApiException(401): invalid_credentials");
}

TEST_F(ApiClientTest, LoginSendsCallerKeysThenDeviceFieldsAndNoAuthorization) {
    // A token is planted first: without one, the missing authorization header below would prove
    // nothing.
    store.entries.insert(QStringLiteral("access_token"), QStringLiteral("stale-token"));
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    const auto login = backend.requestsTo(QStringLiteral("auth/login"));
    ASSERT_EQ(login.size(), 1);
    EXPECT_FALSE(login[0].hasHeader("authorization"));
    EXPECT_TRUE(login[0].header("content-type").startsWith("application/json"));
    const Json body = login[0].json();
    std::vector<std::string> keys;
    for (auto it = body.begin(); it != body.end(); ++it) keys.push_back(it.key());
    // Comparing the whole list makes an extra, missing or reordered key fail, not just a wrong
    // value.
    EXPECT_EQ(keys, (std::vector<std::string>{"email", "password", "hwid", "device_model", "device_platform",
                                              "device_os"}));
    EXPECT_EQ(body["device_model"], "desk.example.lan");
    EXPECT_EQ(body["device_platform"], "linux");
    EXPECT_EQ(body["device_os"], "Linux 12");
    // Signing in has replaced the planted "stale-token" with the token the backend just issued.
    EXPECT_EQ(store.entries.value(QStringLiteral("access_token")), backend.lastAccessToken());
    EXPECT_EQ(store.entries.value(QStringLiteral("refresh_token")), backend.lastRefreshToken());
    // The API requests carry none of the subscription server's identifying headers.
    EXPECT_FALSE(login[0].hasHeader("x-hwid"));
}

TEST_F(ApiClientTest, RefusedLoginAndRegisterAreNotRenewed) {
    // Both tokens are stored, so a renewal would be possible. A 401 from login or register
    // concerns the submitted data and not an expired token, so auth/refresh must stay untouched.
    backend.forbid(QStringLiteral("auth/refresh"));
    store.entries.insert(QStringLiteral("access_token"), QStringLiteral("a"));
    store.entries.insert(QStringLiteral("refresh_token"), QStringLiteral("r"));
    try {
        run(client->login(QStringLiteral("ada@example.com"), QStringLiteral("wrong")));
        ADD_FAILURE() << "login succeeded";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.code(), QStringLiteral("invalid_credentials"));
    }
    backend.queueReply(QStringLiteral("auth/register"),
                       CannedReply{401, devbackend::envelopeError(QStringLiteral("x"))});
    EXPECT_THROW(run(client->registerAccount(QStringLiteral("b@example.com"), QStringLiteral("secret-2"),
                                             QStringLiteral("B"), QStringLiteral("en"))),
                 ApiException);
    for (const auto& r : backend.requestsTo(QStringLiteral("auth/register")))
        EXPECT_FALSE(r.hasHeader("authorization"));
    // A refused sign-in leaves the earlier session's token in place.
    EXPECT_EQ(store.entries.value(QStringLiteral("access_token")), QStringLiteral("a"));
}

TEST_F(ApiClientTest, RegisterSendsReferralOnlyWhenGiven) {
    // An empty code counts as no code: of the three calls, only the one with "FRIEND" may send
    // referral_code.
    const std::optional<QString> codes[] = {std::nullopt, QString(), QStringLiteral("FRIEND")};
    int n = 0;
    for (const auto& code : codes) {
        // Each round registers a new address, new1 to new3, so that no round fails on an account
        // that already exists.
        const QString email = QStringLiteral("new%1@example.com").arg(++n);
        const auto user = run(client->registerAccount(
            email, QStringLiteral("secret-2"), QStringLiteral("New User"), QStringLiteral("ru"), code));
        ASSERT_TRUE(user.has_value());
        EXPECT_EQ((*user)["email"], email.toStdString());
        const Json body = backend.requestsTo(QStringLiteral("auth/register")).last().json();
        EXPECT_EQ(body.contains("referral_code"), code && !code->isEmpty());
        EXPECT_EQ(body["locale"], "ru");
        EXPECT_TRUE(body.contains("hwid"));
    }
}

TEST_F(ApiClientTest, ConcurrentUnauthorizedRequestsShareOneRenewal) {
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    const QString oldAccess = backend.lastAccessToken();
    // Expiry comes after sign-in, so the client still holds a token that it believes to be good
    // and learns otherwise from the 401.
    backend.expireAccessTokens();
    backend.setDelay(QStringLiteral("auth/refresh"), 200);  // both 401s arrive while it runs
    // QCoro tasks start running when they are created, so both requests are under way before the
    // first run() waits. Creating the second task after that wait would test two calls in a row
    // instead.
    auto first = client->me();
    auto second = client->subscriptionUrl();
    EXPECT_EQ(run(std::move(first))["user"]["email"], "ada@example.com");
    EXPECT_TRUE(run(std::move(second)).contains(QStringLiteral("/sub/")));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("auth/refresh")).size(), 1);
    // Two requests per endpoint: the one answered with 401 and its repeat after the shared
    // renewal.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("me")).size(), 2);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("vpn/subscription")).size(), 2);
    const auto refresh = backend.requestsTo(QStringLiteral("auth/refresh"))[0];
    // The renewal goes out without the expired bearer token.
    EXPECT_FALSE(refresh.hasHeader("authorization"));
    EXPECT_NE(store.entries.value(QStringLiteral("access_token")), oldAccess);
    EXPECT_EQ(store.entries.value(QStringLiteral("access_token")), backend.lastAccessToken());
    // Each repeat carried the renewed token.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("me")).last().header("authorization"),
              "Bearer " + backend.lastAccessToken().toUtf8());
}

TEST_F(ApiClientTest, SecondUnauthorizedReplyIsNotRenewedAgain) {
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    backend.expireAccessTokens();
    // Two refusals are queued, one for the first request and one for the repeat after the renewal.
    // With a single one the repeat would be answered normally and the call would succeed.
    backend.queueReply(QStringLiteral("me"),
                       CannedReply{401, devbackend::envelopeError(QStringLiteral("unauthorized"))});
    backend.queueReply(QStringLiteral("me"),
                       CannedReply{401, devbackend::envelopeError(QStringLiteral("unauthorized"))});
    try {
        run(client->me());
        ADD_FAILURE() << "me succeeded";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
        EXPECT_EQ(e.code(), QStringLiteral("unauthorized"));
    }
    // One renewal and two requests in all: a second 401 is handed to the caller, otherwise a
    // backend that keeps refusing would keep the client in a loop.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("auth/refresh")).size(), 1);
    EXPECT_EQ(backend.requestsTo(QStringLiteral("me")).size(), 2);
}

TEST_F(ApiClientTest, RefusedRenewalClearsCredentialsButKeepsHwid) {
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    // Sign-in through the fixture need not save user data, so an entry is planted to make its
    // removal visible.
    store.entries.insert(QStringLiteral("user_data"), QStringLiteral("{}"));
    ASSERT_TRUE(stored("hwid"));
    backend.expireAccessTokens();
    backend.refuseRefresh = true;
    try {
        run(client->me());
        ADD_FAILURE() << "me succeeded";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.statusCode(), 401);
    }
    EXPECT_FALSE(stored("access_token"));
    EXPECT_FALSE(stored("refresh_token"));
    EXPECT_FALSE(stored("user_data"));
    // The hwid outlives the session, so the next sign-in from this device sends the same one.
    EXPECT_TRUE(stored("hwid"));
}

TEST_F(ApiClientTest, RenewalFailuresOtherThanRefusalKeepCredentials) {
    // None of these replies says that the refresh token is bad: a server error, a body that is not
    // JSON, and a success with no token in it. Dropping the credentials here would sign the user
    // out over a passing fault.
    const CannedReply replies[] = {
        {500, devbackend::envelopeError(QStringLiteral("server_error"))},
        {200, "not json", "text/plain"},
        {200, devbackend::envelopeOk(Json::object())},  // no access token in it
    };
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    for (const CannedReply& reply : replies) {
        // One sign-in serves all three rounds, which works only because each failed renewal leaves
        // the tokens in the store.
        backend.expireAccessTokens();
        backend.queueReply(QStringLiteral("auth/refresh"), reply);
        EXPECT_THROW(run(client->me()), ApiException);
        EXPECT_TRUE(stored("access_token"));
        EXPECT_TRUE(stored("refresh_token"));
    }
}

TEST_F(ApiClientTest, SignOutDuringRenewalStoresNothing) {
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    backend.expireAccessTokens();
    // The delay holds the renewal's answer back long enough for the sign-out below to fall between
    // its request and its reply.
    backend.setDelay(QStringLiteral("auth/refresh"), 300);
    auto pending = client->me();
    // Waiting until the backend has the renewal request matters: a sign-out before that point
    // would test a call that had not begun to renew.
    ASSERT_TRUE(
        test::spinUntil([&] { return !backend.requestsTo(QStringLiteral("auth/refresh")).isEmpty(); }));
    // These two lines stand in for a sign-out. The new generation marks the running renewal as
    // outdated, so its tokens must be dropped when they arrive; writing them would bring the ended
    // session back into the emptied store.
    client->bumpGeneration();
    store.entries.clear();
    EXPECT_THROW(run(std::move(pending)), ApiException);
    EXPECT_FALSE(stored("access_token"));
    EXPECT_FALSE(stored("refresh_token"));
    // Only the explicit bump counts: neither the sign-in nor the renewal moved the generation on.
    EXPECT_EQ(client->generation(), 1u);
}

TEST_F(ApiClientTest, TimeLimitCoversTheWholeExchange) {
    // Replaces the fixture's client with one that has short limits, well below the one second that
    // the backend will take.
    makeClient(test::testDevice(),
               app::ApiClientTimings{std::chrono::milliseconds(150), std::chrono::milliseconds(150)});
    backend.setDelay(QStringLiteral("me"), 1000);
    QElapsedTimer timer;
    timer.start();
    try {
        run(client->me());
        ADD_FAILURE() << "me succeeded";
    } catch (const RequestException& e) {
        // No reply came in time, so there is no status to report and the error is a
        // RequestException.
        EXPECT_EQ(e.code(), QStringLiteral("timeout"));
    }
    // The bound lies between the 150 ms limit and the 1000 ms delay: staying under it shows that
    // the client gave up by itself and did not wait for the answer.
    EXPECT_LT(timer.elapsed(), 900);
}

TEST_F(ApiClientTest, LogoutNeverThrowsAndSendsTheRefreshToken) {
    run(client->logout());  // nothing stored: refresh_token null, no bearer
    auto logout = backend.requestsTo(QStringLiteral("auth/logout"));
    ASSERT_EQ(logout.size(), 1);
    EXPECT_TRUE(logout[0].json()["refresh_token"].is_null());
    EXPECT_FALSE(logout[0].hasHeader("authorization"));

    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    backend.expireAccessTokens();  // a 401 here is not renewed
    // Signing out does not need a fresh token, so even with an expired one the request goes out
    // once as it is, and the 401 is ignored.
    backend.forbid(QStringLiteral("auth/refresh"));
    run(client->logout());
    logout = backend.requestsTo(QStringLiteral("auth/logout"));
    EXPECT_EQ(logout.last().json()["refresh_token"], backend.lastRefreshToken().toStdString());
    EXPECT_EQ(logout.last().header("authorization"), "Bearer " + backend.lastAccessToken().toUtf8());

    // Nobody listening: returns without an error.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // The port has to be read before close(), after which the server no longer reports it. Binding
    // first finds a free port, and closing it leaves an address that refuses connections.
    const quint16 port = closed.serverPort();
    closed.close();
    app::ApiClient offline(http, QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)), storage());
    run(offline.logout());
}

// A redirect may only stay on the configured origin: the bearer token, the refresh token and the
// sign-in body never reach another host or port, and such a reply is a failure, not an answer.
TEST_F(ApiClientTest, RedirectsToAnotherOriginAreRefused) {
    // Signing in first gives the client a bearer and a refresh token, so there is something that a
    // followed redirect could carry away.
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    test::TrapListener elsewhere;
    ASSERT_TRUE(elsewhere.isListening());
    const QString prefix = QStringLiteral("/api/mobile/v1/");
    struct Case {
        const char* endpoint;
        int status;
        // The call is stored as a function because a task would send its request as soon as it was
        // created, before the redirect is queued. The lambdas live in the table for the whole
        // loop, as a coroutine lambda reads its captures through the lambda object.
        std::function<QCoro::Task<void>()> call;
    };
    // 307 and 308 ask a client to repeat the method and body, so following one from auth/login
    // would send the password along.
    const Case cases[] = {
        {"me", 302, [&]() -> QCoro::Task<void> { co_await client->me(); }},
        {"auth/login", 307,
         [&]() -> QCoro::Task<void> {
             co_await client->login(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
         }},
        {"auth/register", 308,
         [&]() -> QCoro::Task<void> {
             co_await client->registerAccount(QStringLiteral("bo@example.com"), QStringLiteral("secret-2"),
                                              QStringLiteral("Bo"), QStringLiteral("en"));
         }},
        {"auth/web-session", 307,
         [&]() -> QCoro::Task<void> { co_await client->webSessionUrl(QStringLiteral("account")); }},
        {"vpn/subscription", 301, [&]() -> QCoro::Task<void> { co_await client->subscriptionUrl(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        const QString endpoint = QString::fromLatin1(c.endpoint);
        // The target has the same path as the real endpoint, so only the origin can be the ground
        // for refusing it.
        backend.queueRedirect(endpoint, elsewhere.url(prefix + endpoint), c.status);
        try {
            run(c.call());
            ADD_FAILURE() << "took the redirect's body for the answer";
        } catch (const ApiException& e) {
            // The caller sees the redirect's own status, for example 302 for "me", with the code
            // used for any reply that is not a valid envelope.
            EXPECT_EQ(e.statusCode(), c.status);
            EXPECT_EQ(e.code(), QStringLiteral("invalid_response"));
        }
    }

    // The renewal is refused the same way: it fails, so the first 401 is the answer, and the
    // stored tokens stay as they were.
    const QString access = store.entries.value(QStringLiteral("access_token"));
    const QString refresh = store.entries.value(QStringLiteral("refresh_token"));
    backend.expireAccessTokens();
    backend.queueRedirect(QStringLiteral("auth/refresh"),
                          elsewhere.url(prefix + QStringLiteral("auth/refresh")), 308);
    try {
        run(client->me());
        ADD_FAILURE() << "me succeeded";
    } catch (const ApiException& e) {
        // The status is the 401 of the original request and not the 308 that the renewal met.
        EXPECT_EQ(e.statusCode(), 401);
    }
    EXPECT_EQ(store.entries.value(QStringLiteral("access_token")), access);
    EXPECT_EQ(store.entries.value(QStringLiteral("refresh_token")), refresh);

    // Sign-out asks too, and ignores the failure.
    backend.queueRedirect(QStringLiteral("auth/logout"),
                          elsewhere.url(prefix + QStringLiteral("auth/logout")), 307);
    run(client->logout());

    // Checked once at the end, so it covers all seven redirects: five from the table, the renewal
    // and the sign-out. Not even a connection may have been opened.
    EXPECT_FALSE(elsewhere.reached()) << elsewhere.received.constData();
    EXPECT_TRUE(elsewhere.received.isEmpty());
}

TEST_F(ApiClientTest, RedirectsWithinTheBackendAreFollowed) {
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    // The redirect is used up by the first request, so the repeat to the same address gets the
    // normal answer.
    backend.queueRedirect(QStringLiteral("auth/web-session"),
                          QUrl(backend.baseUrl() + QStringLiteral("/api/mobile/v1/auth/web-session")), 307);
    EXPECT_TRUE(run(client->webSessionUrl(QStringLiteral("subscription"))).startsWith(backend.baseUrl()));
    // The redirect, then its repeat with the same method, body and token. On a loaded machine the
    // backend has seen one more identical copy arrive (Qt's HTTP layer sending it again), so the
    // copies are counted from two up, and each must be the same.
    const auto sent = backend.requestsTo(QStringLiteral("auth/web-session"));
    ASSERT_GE(sent.size(), 2);
    for (qsizetype i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].method, "POST");
        EXPECT_EQ(sent[i].json()["target"], "subscription");
        EXPECT_EQ(sent[i].header("authorization"), "Bearer " + backend.lastAccessToken().toUtf8());
    }
}

TEST_F(ApiClientTest, DataOperations) {
    signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    backend.setAnnouncement(QStringLiteral("ru"), Json::parse(R"({"id":"n1","title":"Привет"})"));
    const auto announcement = run(client->fetchAnnouncement(QStringLiteral("ru")));
    ASSERT_TRUE(announcement.has_value());
    EXPECT_EQ((*announcement)["title"], "Привет");
    EXPECT_EQ(backend.requestsTo(QStringLiteral("announcement")).last().query, QStringLiteral("locale=ru"));
    // Having no announcement for a language is a normal result and not an error.
    EXPECT_FALSE(run(client->fetchAnnouncement(QStringLiteral("en"))).has_value());

    // Anything else is escaped: the backend reads back the very text, and nothing in it adds a
    // parameter or starts a fragment.
    const QString odd = QStringLiteral("tr&locale=ru#x +%2F/\u00E9");
    backend.setAnnouncement(odd, Json::parse(R"({"id":"n2","title":"Odd"})"));
    const auto oddAnnouncement = run(client->fetchAnnouncement(odd));
    ASSERT_TRUE(oddAnnouncement.has_value());
    EXPECT_EQ((*oddAnnouncement)["title"], "Odd");
    // Traced through: & becomes %26, = becomes %3D, # becomes %23, the space %20 and + becomes
    // %2B. The % of the literal "%2F" is escaped too, giving %252F, so it stays distinct from the
    // real slash, which gives %2F. The é is sent as its two UTF-8 bytes.
    EXPECT_EQ(backend.requestsTo(QStringLiteral("announcement")).last().query,
              QStringLiteral("locale=tr%26locale%3Dru%23x%20%2B%252F%2F%C3%A9"));

    EXPECT_TRUE(run(client->webSessionUrl(QStringLiteral("account"))).startsWith(backend.baseUrl()));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("auth/web-session")).last().json()["target"], "account");
    EXPECT_TRUE(run(client->subscriptionUrl()).startsWith(backend.baseUrl() + QStringLiteral("/sub/")));

    backend.queueReply(QStringLiteral("vpn/subscription"),
                       CannedReply{200, devbackend::envelopeOk(Json::parse(R"({"url":7})"))});
    try {
        run(client->subscriptionUrl());
        ADD_FAILURE() << "accepted a url that is not text";
    } catch (const RequestException& e) {
        // The reply is a valid success, so the fault is reported as a RequestException about the
        // missing address.
        EXPECT_EQ(e.code(), QStringLiteral("missing_url"));
    }
    backend.account(QStringLiteral("ada@example.com"))->hasSubscription = false;
    try {
        run(client->subscriptionUrl());
        ADD_FAILURE() << "subscription without one";
    } catch (const ApiException& e) {
        // Here the backend itself refuses, so its own code reaches the caller in an ApiException.
        EXPECT_EQ(e.code(), QStringLiteral("no_subscription"));
    }
}

TEST(BackendUrlsTest, OnlyHttpsOrLoopbackHttpIsAccepted) {
    struct Case {
        const char* text;
        const char* accepted;  // nullptr: refused
    };
    // Accepted addresses lose a trailing slash, so paths can be appended the same way to each.
    // Plain http is limited to loopback, and the host is compared as a whole:
    // "127.0.0.1.example.com" merely begins like a loopback address. A user name and password are
    // refused even with https.
    const Case cases[] = {
        {"https://api.example.com", "https://api.example.com"},
        {"https://api.example.com/", "https://api.example.com"},
        {"http://127.0.0.1:8787", "http://127.0.0.1:8787"},
        {"http://localhost:8787/", "http://localhost:8787"},
        {"http://[::1]:8787", "http://[::1]:8787"},
        {"http://api.example.com", nullptr},
        {"http://127.0.0.1.example.com", nullptr},
        {"ftp://api.example.com", nullptr},
        {"https://", nullptr},
        {"not a url", nullptr},
        {"https://user:pw@api.example.com", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto url = app::acceptedRootUrl(QString::fromLatin1(c.text));
        if (c.accepted) {
            // ASSERT stops the test here, as reading an empty optional on the next line would be
            // undefined behaviour.
            ASSERT_TRUE(url.has_value());
            EXPECT_EQ(url->toString(), QString::fromLatin1(c.accepted));
        } else {
            EXPECT_FALSE(url.has_value());
        }
    }
}

TEST(BackendUrlsTest, EnvironmentOverridesTheBuildSetting) {
    qputenv("TOVRA_BACKEND_URL", "http://127.0.0.1:9");
    EXPECT_EQ(app::backendBaseUrl().toString(), QStringLiteral("http://127.0.0.1:9"));
    qputenv("TOVRA_BACKEND_URL", "http://backend.example.com");
    // A refused override is an error. Falling back to the build setting would silently talk to a
    // different backend than the one asked for.
    EXPECT_THROW(app::backendBaseUrl(), RequestException);
    // The variable belongs to the whole process, so it is removed both for the default checks
    // below and for tests that run later. The checks above are EXPECTs, so a failed one still
    // reaches this line.
    qunsetenv("TOVRA_BACKEND_URL");
    EXPECT_EQ(app::backendBaseUrl().scheme(), QStringLiteral("https"));
    EXPECT_EQ(app::websiteRootUrl().scheme(), QStringLiteral("https"));
}

}  // namespace
