/*
 * Gives API tests a real client that talks to a reference backend over loopback, with credentials
 * held in memory. SetUp starts the backend and then builds the client on its address. Client and
 * device identity reach the store only through callbacks, so a test can read or plant tokens in
 * `store` and the client sees them on its next read. A test that needs another device or other
 * timings calls makeClient again.
 */
#pragma once

#include "backend/api_client.hpp"
#include "backend/device_identity.hpp"
#include "dev_backend.hpp"
#include "memory_secure_store.hpp"
#include "qt_test_app.hpp"

#include <gtest/gtest.h>
#include <QNetworkAccessManager>

namespace tovra::test {

// Device information a test chooses; none reads as "cannot be read".
struct FixedDeviceInfo final : app::DeviceInfoSource {
    std::optional<app::DeviceInfo> info;
    explicit FixedDeviceInfo(std::optional<app::DeviceInfo> value) : info(std::move(value)) {}
    std::optional<app::DeviceInfo> read() override { return info; }
};

inline app::DeviceInfo testDevice() {
    return app::DeviceInfo{QStringLiteral("desk.example.lan"), QStringLiteral("Linux"),
                           QStringLiteral("linux"), QStringLiteral("12")};
}

// The reference backend on loopback and a client wired to an in-memory credential store.
// Any request the backend did not expect fails the test.
class ApiFixture : public ::testing::Test {
protected:
    // Members are destroyed in reverse order, so the client goes first, while the network manager,
    // the identity, the store and the backend it was wired to still exist.
    devbackend::DevBackend backend;
    MemorySecureStore store;
    QNetworkAccessManager http;
    std::unique_ptr<app::DeviceIdentity> identity;
    std::unique_ptr<app::ApiClient> client;

    void SetUp() override {
        qtApp();
        backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
        // A port of 0 means the backend is not listening. The assertion then leaves SetUp before a
        // client is made, and the test body does not run.
        ASSERT_NE(backend.listen(), 0);
        makeClient(testDevice());
    }

    // Replaces identity and client but leaves the store alone, so a second call acts like a
    // restart of the program: the hardware id and the tokens written earlier are still there.
    void makeClient(std::optional<app::DeviceInfo> device, app::ApiClientTimings timings = {}) {
        identity = std::make_unique<app::DeviceIdentity>(
            [this] { return store.read(QStringLiteral("hwid")); },
            [this](QString value) { return store.write(QStringLiteral("hwid"), value); },
            std::make_unique<FixedDeviceInfo>(std::move(device)));
        client = std::make_unique<app::ApiClient>(http, QUrl(backend.baseUrl()), storage(), timings);
    }

    app::ApiClientStorage storage() {
        app::ApiClientStorage s;
        s.readAccessToken = [this] { return store.read(QStringLiteral("access_token")); };
        s.writeAccessToken = [this](QString v) { return store.write(QStringLiteral("access_token"), v); };
        s.readRefreshToken = [this] { return store.read(QStringLiteral("refresh_token")); };
        s.writeRefreshToken = [this](QString v) { return store.write(QStringLiteral("refresh_token"), v); };
        // The "hwid" entry is not removed, so the device keeps its identity after the credentials
        // are cleared.
        s.clearCredentials = [this]() -> QCoro::Task<void> {
            co_await store.remove(QStringLiteral("access_token"));
            co_await store.remove(QStringLiteral("refresh_token"));
            co_await store.remove(QStringLiteral("user_data"));
        };
        // Looks the identity up at the time of the call, so it is the one makeClient set last.
        s.deviceFields = [this] { return identity->deviceFields(); };
        return s;
    }

    // Signs in the given account through the client, so that tokens are stored.
    void signIn(const QString& email, const QString& password) {
        const auto reply = run(client->login(email, password));
        // A failed assertion returns from this helper only; a test that must stop as well wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        ASSERT_FALSE(reply.requires2fa);
    }
};

}  // namespace tovra::test
