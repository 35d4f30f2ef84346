/*
 * Drives the subscription loader over real HTTP and HTTPS against a development backend running in
 * the test. The fixture signs an account in and builds a loader on temporary settings; a test then
 * shapes the backend's next answers, resolves or makes up a URL, and loads it. Results are judged
 * from both ends: by the entries or error code the loader gives, and by the requests, bytes and
 * held replies the backend recorded. Backend state carries over between loads within a test, so
 * the order of changing it, clearing the record and loading matters.
 */
#include "subscription/subscription_loader.hpp"

#include "api_fixture.hpp"
#include "backend/api_exception.hpp"
#include "settings/settings_store.hpp"
#include "subscription/subscription_exception.hpp"

#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>

#include <algorithm>
#include <string>
#include <vector>

using namespace tovra;
using app::SubscriptionException;
using app::SubscriptionLoader;
using app::SubscriptionResult;
using devbackend::CannedReply;
using devbackend::EndlessBody;
using devbackend::Json;
using devbackend::Subscription;
using test::run;

namespace {

// 5,242,880 bytes, written out here and not taken from the loader, so that changing the loader's
// limit shows up as a failing test.
constexpr qsizetype kLimit = 5 * 1024 * 1024;

// Headers Qt's HTTP stack adds to every request on its own; everything else is the loader's.
const QList<QByteArray> kTransportHeaders = {"host", "connection", "accept-encoding", "accept-language"};

std::vector<std::string> namesOf(const SubscriptionResult& result) {
    std::vector<std::string> names;
    for (const auto& entry : result.entries) names.push_back(entry->name);
    return names;
}

QByteArray readTestFile(const char* name) {
    QFile file(QStringLiteral(TOVRA_TEST_TLS_DIR "/") + QString::fromLatin1(name));
    // A file that cannot be opened gives an empty array and no error. The certificate and key
    // built from it are then null, which the asserts in the HTTPS test report.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A plain-links body of exactly `size` bytes: one link, then a comment line as padding.
QByteArray bodyOfSize(qsizetype size) {
    // The text before the padding is 38 bytes, so size must be at least that. The "#" opens a
    // comment line, which keeps the padding from being read as a link.
    QByteArray body = "trojan://pw@198.51.100.20:443#Padded\n#";
    body.append(QByteArray(size - body.size(), 'x'));
    return body;
}

// Adds a settings file in a temporary directory, a loader and a signed-in account to the API
// fixture. The loader is built on the settings object and is declared after it, so it is destroyed
// first.
class SubscriptionLoaderTest : public test::ApiFixture {
protected:
    QTemporaryDir dir;
    std::unique_ptr<app::SettingsStore> settings;
    std::unique_ptr<SubscriptionLoader> loader;

    void SetUp() override {
        ApiFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        settings = std::make_unique<app::SettingsStore>(dir.filePath(QStringLiteral("settings.json")));
        // Needs settings to exist already, since makeLoader dereferences it. Empty braces select
        // the default timings.
        makeLoader({});
        backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
        signIn(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    }

    void makeLoader(app::SubscriptionLoaderTimings timings) {
        // Replaces the current loader, so anything set on the old one, such as its TLS
        // configuration, is gone afterwards.
        loader = std::make_unique<SubscriptionLoader>(http, *client, *identity, *settings, timings);
    }

    // Asks the backend for the URL unless the override setting supplies one, and lets failures
    // through as exceptions.
    QString subscriptionUrl() { return run(loader->resolveSubscriptionUrl()); }

    // The code of the SubscriptionException a load of `url` ends with; empty when it succeeds.
    std::string failureOf(const QString& url) {
        // Each call performs a complete load. Only SubscriptionException is turned into a code;
        // any other exception leaves this function and fails the test.
        try {
            run(loader->loadSubscription(url));
            return {};
        } catch (const SubscriptionException& e) {
            return e.code();
        }
    }
};

TEST_F(SubscriptionLoaderTest, TheThreeBodyFormsGiveTheSameEntries) {
    const std::vector<std::string> linkNames = {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA Frankfurt",
                                                "\xF0\x9F\x87\xB3\xF0\x9F\x87\xB1 Amsterdam",
                                                "\xF0\x9F\x87\xB9\xF0\x9F\x87\xB7 Istanbul"};
    const QString url = subscriptionUrl();
    // One URL serves each form: the body is shaped when the request arrives, so switching the
    // field between loads is enough.
    for (const auto form : {Subscription::Form::Base64, Subscription::Form::Links}) {
        backend.subscription.form = form;
        const SubscriptionResult result = run(loader->loadSubscription(url));
        EXPECT_EQ(namesOf(result), linkNames);
        ASSERT_EQ(result.entries.size(), 3u);
        EXPECT_EQ(result.entries[1]->shareLink.value_or(""), backend.subscription.links[1].toStdString());
        EXPECT_EQ(result.info.title.value_or(""), "Tovra Demo");
        EXPECT_EQ(result.info.used, 1073741824);
        // 10 GiB in total, of which 1 GiB is used; both come as plain byte counts.
        EXPECT_EQ(result.info.total, 10737418240);
        EXPECT_FALSE(result.info.expiry.has_value());
    }
    backend.subscription.form = Subscription::Form::XrayJson;
    // The added profile names itself with "remark" and has no outbounds. It still counts as
    // usable, so two names are expected.
    backend.subscription.profiles.push_back(Json::parse(R"({"remark":"Zürich","outbounds":[]})"));
    const SubscriptionResult json = run(loader->loadSubscription(url));
    EXPECT_EQ(namesOf(json), (std::vector<std::string>{"Frankfurt", "Z\xC3\xBCrich"}));
    EXPECT_TRUE(json.entries[0]->xrayConfig.has_value());
}

TEST_F(SubscriptionLoaderTest, SendsExactlyTheFiveIdentifyingHeaders) {
    run(loader->loadSubscription(subscriptionUrl()));
    const auto requests = backend.requestsTo(QStringLiteral("sub"));
    ASSERT_FALSE(requests.isEmpty());
    QList<QPair<QByteArray, QByteArray>> own;
    for (const auto& header : requests.last().headers)
        if (!kTransportHeaders.contains(header.first)) own.append(header);
    // The order on the wire is not part of the contract. Both lists are compared in sorted order,
    // so a header added to the expected list must go in at its alphabetical place.
    std::sort(own.begin(), own.end());
    const QString hwid = run(identity->hwid());
    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"user-agent", "TovraVPN/1.0.0"},
        {"x-device-model", "desk.example.lan"},
        {"x-device-os", "Linux"},
        {"x-hwid", hwid.toUtf8()},
        {"x-ver-os", "12"},
    };
    EXPECT_EQ(own, expected);
    EXPECT_EQ(requests.last().method, "GET");
}

TEST_F(SubscriptionLoaderTest, StatusAndContentFailures) {
    struct Case {
        const char* name;
        CannedReply reply;
        const char* code;  // exact, or a prefix when it ends in ": "
    };
    // The status is judged before the content: the 404 carries a good link and still gives
    // "http_404". A 204 is a failure too, although it is in the 2xx range, and is reported by its
    // status and not as an empty subscription.
    const Case cases[] = {
        {"no content", {204, "", "text/plain"}, "http_204"},
        {"not found", {404, "vless://u@h:1#A", "text/plain"}, "http_404"},
        {"server error", {500, "oops", "text/plain"}, "http_500"},
        {"unauthorised", {401, "", "text/plain"}, "http_401"},
        {"empty body", {200, "", "text/plain"}, "empty_subscription"},
        {"only placeholders",
         {200, "vless://u@0.0.0.0:1#Device limit reached", "text/plain"},
         "no_usable_profiles"},
        {"raw emoji in a name",
         {200, "vless://u@h:1#\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "text/plain"},
         "parse_error: "},
        {"not a media type", {200, "vless://u@h:1#A", "text plain"}, "parse_error: "},
    };
    const QString url = subscriptionUrl();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Queued just before the load that is to receive it, so each case meets its own reply.
        backend.queueReply(QStringLiteral("sub"), c.reply);
        const std::string code = failureOf(url);
        if (std::string(c.code).ends_with(": "))
            EXPECT_TRUE(code.starts_with(c.code)) << code;
        else
            EXPECT_EQ(code, c.code);
    }
}

TEST_F(SubscriptionLoaderTest, UnusableUrlsAreNetworkErrors) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("http://127.0.0.1:%1/sub/x").arg(closed.serverPort());
    // Listening first makes the system hand out a free port, and closing it again leaves an
    // address where a connection is refused.
    closed.close();
    for (const QString& url :
         {QStringLiteral("not a url"), QStringLiteral("/sub/relative"), QStringLiteral("file:///etc/passwd"),
          QStringLiteral("ftp://127.0.0.1/sub"), refused}) {
        SCOPED_TRACE(url.toStdString());
        // The second failureOf belongs to the message and runs only when the check has failed.
        EXPECT_TRUE(failureOf(url).starts_with("network_error: ")) << failureOf(url);
    }
}

TEST_F(SubscriptionLoaderTest, TheTimeLimitCoversTheWholeDownload) {
    makeLoader({std::chrono::milliseconds(300)});
    // Resolved before any delay is set, so the measured time covers the download alone.
    const QString url = subscriptionUrl();

    // Headers late: far later than the test waits for anything, so that only the loader hanging
    // up ends the held reply.
    backend.setDelay(QStringLiteral("sub"), 600000);
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(failureOf(url).starts_with("network_error: "));
    // 1400 ms leaves 1.1 seconds of slack above the 300 ms limit for slow machines, yet stays far
    // below the ten minutes the reply is held.
    EXPECT_LT(timer.elapsed(), 1400);

    // Headers at once, the body trickling on past the limit.
    backend.setDelay(QStringLiteral("sub"), 0);
    backend.subscription.endless = EndlessBody{16, 40, 1 << 20};
    timer.restart();
    // Data keeps arriving here, so a limit that started again with each piece would not end the
    // load. The clock has to run from the start of the request.
    EXPECT_TRUE(failureOf(url).starts_with("network_error: "));
    EXPECT_LT(timer.elapsed(), 1400);

    // The loader hung up on both, so the server holds nothing; the next load is served normally.
    backend.subscription.endless.reset();
    // The server learns of a closed connection only while events are processed, so the count is
    // waited for and not read once.
    EXPECT_TRUE(test::spinUntil([&] { return backend.heldReplies() == 0; }, std::chrono::seconds(30)));
    EXPECT_EQ(run(loader->loadSubscription(url)).entries.size(), 3u);
}

TEST_F(SubscriptionLoaderTest, SizeLimitStopsTheDownloadEarly) {
    const QString url = subscriptionUrl();
    backend.subscription.rawBody = bodyOfSize(kLimit);
    const SubscriptionResult atLimit = run(loader->loadSubscription(url));
    // The padded body is exactly at the limit and loads, so the limit is inclusive; the next body
    // is one byte longer and fails.
    EXPECT_EQ(namesOf(atLimit), std::vector<std::string>{"Padded"});

    backend.subscription.rawBody = bodyOfSize(kLimit + 1);
    EXPECT_EQ(failureOf(url), "response_too_large");

    // A body without end: the loader hangs up soon after the limit instead of buffering on.
    backend.subscription.endless = EndlessBody{64 * 1024, 0, qint64(256) * 1024 * 1024};
    EXPECT_EQ(failureOf(url), "response_too_large");
    EXPECT_GT(backend.endlessBytesSent, kLimit);
    // The server can send more than the loader reads, because data sits in socket buffers. The
    // bound of 15 MiB allows for that and is still far below the 256 MiB on offer.
    EXPECT_LT(backend.endlessBytesSent, 3 * kLimit);
}

// The hops asked for, as a set: Qt may resend a request when the server closes a kept-alive
// connection, so counts of requests say nothing.
QSet<QString> hopsOf(const devbackend::DevBackend& backend) {
    QSet<QString> paths;
    for (const auto& request : backend.requestsTo(QStringLiteral("redirect"))) paths.insert(request.path);
    return paths;
}

TEST_F(SubscriptionLoaderTest, FollowsFiveRedirectsButNotSix) {
    backend.subscription.form = Subscription::Form::Links;
    // The chain counts down from /redirect/5 to /redirect/1, which points to the subscription:
    // five redirects, then the request that is answered with the body.
    EXPECT_EQ(run(loader->loadSubscription(backend.redirectChainUrl(5))).entries.size(), 3u);
    EXPECT_EQ(hopsOf(backend),
              (QSet<QString>{"/redirect/5", "/redirect/4", "/redirect/3", "/redirect/2", "/redirect/1"}));
    const auto served = backend.requestsTo(QStringLiteral("sub"));
    ASSERT_FALSE(served.isEmpty());
    EXPECT_EQ(served.last().header("x-device-os"), "Linux");  // the headers travel with each hop
    EXPECT_FALSE(served.last().hasHeader("authorization"));

    // Drops the record of the first load, whose request to the subscription would otherwise break
    // the check that none was made.
    backend.requests.clear();
    EXPECT_TRUE(failureOf(backend.redirectChainUrl(6)).starts_with("network_error: "));
    EXPECT_TRUE(hopsOf(backend).contains(QStringLiteral("/redirect/1")));  // the sixth redirect was sent
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("sub")).isEmpty());      // and not followed
}

// A redirect never leaves https: the identifying headers would cross the network in the clear.
TEST_F(SubscriptionLoaderTest, AnHttpsDownloadIsNotRedirectedToHttp) {
    devbackend::DevBackend secure;
    // A request this second backend does not expect becomes a test failure, with its own label to
    // tell the two servers apart.
    secure.onUnexpected = [](const QString& why) { ADD_FAILURE() << "https backend: " << why.toStdString(); };
    const QSslCertificate certificate(readTestFile("test-server.crt"), QSsl::Pem);
    const QSslKey key(readTestFile("test-server.key"), QSsl::Ec, QSsl::Pem);
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());
    ASSERT_NE(secure.listenTls(certificate, key), 0);
    QSslConfiguration trust = QSslConfiguration::defaultConfiguration();
    // The test certificate becomes the only authority accepted, so the handshake succeeds without
    // touching the system's store.
    trust.setCaCertificates({certificate});
    loader->setSslConfiguration(trust);

    struct Case {
        const char* name;
        QString location;
        bool loads;
    };
    const Case cases[] = {
        {"to http", backend.baseUrl() + QStringLiteral("/sub/plain"), false},
        {"to https", secure.baseUrl() + QStringLiteral("/sub/secure"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend.requests.clear();
        // Only the first request gets the queued 302. In the https case the redirected request
        // then reaches the same server and is answered with the normal subscription.
        secure.queueReply(QStringLiteral("sub"),
                          CannedReply{302, {}, "text/plain", {{"Location", c.location.toUtf8()}}});
        const std::string code = failureOf(secure.baseUrl() + QStringLiteral("/sub/start"));
        if (c.loads) {
            EXPECT_EQ(code, "");
        } else {
            EXPECT_TRUE(code.starts_with("network_error: ")) << code;
            // The error alone would not be enough: the plain server must not have seen a request,
            // because the headers would already have been sent by then.
            EXPECT_TRUE(
                backend.requestsTo(QStringLiteral("sub")).isEmpty());  // nothing went out in the clear
        }
    }
}

TEST_F(SubscriptionLoaderTest, OverrideSettingSkipsTheBackend) {
    // An empty text or a value of another kind does not count as an override.
    for (const QVariant& value : {QVariant(QString()), QVariant(qint64(7))}) {
        run(settings->set(QStringLiteral("subscription_url_override"), value));
        // The URL comes from the backend in both rounds, so an unsuitable value is ignored and not
        // reported as an error.
        EXPECT_TRUE(subscriptionUrl().startsWith(backend.baseUrl() + QStringLiteral("/sub/")));
    }

    // From here on any request to the backend's operation fails the test.
    backend.forbid(QStringLiteral("vpn/subscription"));
    // The override points at the same server but at the download path, which stays allowed; only
    // the operation that hands out the URL is forbidden.
    const QString override = backend.baseUrl() + QStringLiteral("/sub/override");
    run(settings->set(QStringLiteral("subscription_url_override"), override));
    EXPECT_EQ(subscriptionUrl(), override);
    EXPECT_EQ(run(loader->loadSubscription(override)).entries.size(), 3u);
    EXPECT_TRUE(backend.unexpected.isEmpty());
}

TEST_F(SubscriptionLoaderTest, BackendFailuresPassThroughUnchanged) {
    backend.account(QStringLiteral("ada@example.com"))->hasSubscription = false;
    try {
        subscriptionUrl();
        // Reached only if resolving succeeds; without it the test would pass when nothing is
        // thrown.
        ADD_FAILURE() << "no exception";
    } catch (const app::ApiException& e) {
        // The failure arrives as the API's own exception with status and code intact, not wrapped
        // in a SubscriptionException, so callers of resolveSubscriptionUrl have to handle that
        // type as well.
        EXPECT_EQ(e.statusCode(), 404);
        EXPECT_EQ(e.code(), QStringLiteral("no_subscription"));
    }
}

}  // namespace
