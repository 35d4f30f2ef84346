/*
 * Signs in to the development backend over a real TLS connection, once with the test's certificate
 * as the client's trust list and once with the system's list. The fixture starts the backend with
 * a certificate and key read from disk, and client() builds an ApiClient whose tokens live in the
 * in-memory store. The tests then compare that store with what the backend issued or recorded.
 */
#include "backend/api_exception.hpp"

#include "api_fixture.hpp"

#include <QFile>
#include <QSslConfiguration>

using namespace tovra;
using test::run;

namespace {

// An unreadable file gives empty data, which parses to a null certificate or key, so the asserts
// in SetUp stop the test there.
QByteArray readTestFile(const char* name) {
    QFile file(QStringLiteral(TOVRA_TEST_TLS_DIR "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The backend over real TLS, with a certificate that only this test trusts.
class ApiTlsTest : public ::testing::Test {
protected:
    devbackend::DevBackend backend;
    test::MemorySecureStore store;
    QNetworkAccessManager http;
    QSslCertificate certificate{readTestFile("test-server.crt"), QSsl::Pem};

    void SetUp() override {
        test::qtApp();
        backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
        ASSERT_FALSE(certificate.isNull());
        // The key file must hold an EC private key, as the algorithm is stated here and not
        // detected.
        const QSslKey key(readTestFile("test-server.key"), QSsl::Ec, QSsl::Pem);
        ASSERT_FALSE(key.isNull());
        // The backend has to be listening before client() runs, because client() copies the base
        // URL.
        ASSERT_NE(backend.listenTls(certificate, key), 0);
        backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    }

    // The callbacks capture the fixture and the client uses its network manager, so a client must
    // not outlive the test body.
    app::ApiClient client() {
        app::ApiClientStorage s;
        s.readAccessToken = [this] { return store.read(QStringLiteral("access_token")); };
        s.writeAccessToken = [this](QString v) { return store.write(QStringLiteral("access_token"), v); };
        s.readRefreshToken = [this] { return store.read(QStringLiteral("refresh_token")); };
        s.writeRefreshToken = [this](QString v) { return store.write(QStringLiteral("refresh_token"), v); };
        s.clearCredentials = []() -> QCoro::Task<void> { co_return; };
        s.deviceFields = []() -> QCoro::Task<nlohmann::ordered_json> {
            co_return nlohmann::ordered_json::object();
        };
        return app::ApiClient(http, QUrl(backend.baseUrl()), std::move(s));
    }
};

TEST_F(ApiTlsTest, TrustedCertificateSignsIn) {
    ASSERT_TRUE(backend.baseUrl().startsWith(QStringLiteral("https://")));
    app::ApiClient api = client();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // This replaces the whole list of authorities in a copy of the default configuration, so other
    // connections keep the system's list.
    tls.setCaCertificates({certificate});
    api.setSslConfiguration(tls);
    const auto reply = run(api.login(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")));
    ASSERT_TRUE(reply.user.has_value());
    EXPECT_EQ(store.entries.value(QStringLiteral("access_token")), backend.lastAccessToken());
    EXPECT_EQ(run(api.me())["user"]["email"], "ada@example.com");
}

TEST_F(ApiTlsTest, UntrustedCertificateIsATransportFailure) {
    app::ApiClient api = client();  // the system's trust store does not know the test certificate
    try {
        run(api.login(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")));
        ADD_FAILURE() << "signed in over an untrusted certificate";
    } catch (const app::RequestException& e) {
        EXPECT_EQ(e.code(), QStringLiteral("network_error"));
    }
    // The handshake fails before any HTTP is sent, so the backend has no login on record and no
    // token was stored.
    EXPECT_TRUE(store.entries.isEmpty());
    EXPECT_TRUE(backend.requestsTo(QStringLiteral("auth/login")).isEmpty());
}

}  // namespace
