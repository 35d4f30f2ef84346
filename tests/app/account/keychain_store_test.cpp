// Runs twice: inside a private keyring session (TOVRA_KEYCHAIN_EXPECT=reachable) and with no
// session bus at all (TOVRA_KEYCHAIN_EXPECT=unreachable). Started any other way it cannot know
// which outcome is right, so it says so rather than guess.
#include "account/api_storage.hpp"
#include "account/auth_controller.hpp"
#include "account/local_store.hpp"
#include "platform/storage_exception.hpp"

#include "api_fixture.hpp"
#include "prerequisite.hpp"

#include <QTemporaryDir>

using namespace tovra;
using test::run;

namespace {

// Every value other than "reachable" reads as unreachable here, so the answer counts only after
// SetUp has put missingPrerequisite in front of it.
bool expectReachable() {
    return qEnvironmentVariable("TOVRA_KEYCHAIN_EXPECT") == QLatin1String("reachable");
}

// Why this run cannot tell a right outcome from a wrong one, or empty when it can.
std::string missingPrerequisite() {
    const QString unavailable = qEnvironmentVariable("TOVRA_KEYCHAIN_UNAVAILABLE");
    // The reason for a missing keyring session comes first, because it tells more than a complaint
    // about TOVRA_KEYCHAIN_EXPECT would.
    if (!unavailable.isEmpty()) return "no private keyring session: " + unavailable.toStdString();
    const QString expect = qEnvironmentVariable("TOVRA_KEYCHAIN_EXPECT");
    if (expect != QLatin1String("reachable") && expect != QLatin1String("unreachable"))
        return "TOVRA_KEYCHAIN_EXPECT is neither \"reachable\" nor \"unreachable\": run it through ctest";
    return {};
}

class KeychainStoreTest : public ::testing::Test {
protected:
    // Declaration order matters: settings needs the path from dir, and store is built on both
    // secure and settings. Members are destroyed in reverse, so store goes before what it was
    // built on.
    std::unique_ptr<app::SecureStore> secure = app::makeKeychainStore(QStringLiteral("TovraVPN-test"));
    QTemporaryDir dir;
    app::SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    app::LocalStore store{*secure, settings};
    void SetUp() override {
        TOVRA_REQUIRE(missingPrerequisite());
        test::qtApp();
    }
};

TEST_F(KeychainStoreTest, RoundTripOrFailureWithoutFallback) {
    if (!expectReachable()) {
        // Without a keyring, reading, writing and clearing must each throw. The file check that
        // follows shows that the token did not end up in settings.json instead.
        EXPECT_THROW(run(store.writeAccessToken(QStringLiteral("at-1"))), app::StorageException);
        EXPECT_THROW(run(store.readAccessToken()), app::StorageException);
        EXPECT_THROW(run(store.clearCredentials()), app::StorageException);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("settings.json"))));
        return;
    }
    // This needs a keyring with no access token under "TovraVPN-test". Both tests use that service
    // name, and both remove their token before they end.
    EXPECT_FALSE(run(store.readAccessToken()).has_value());
    run(store.writeAccessToken(QStringLiteral("at-1")));
    run(store.writeRefreshToken(QStringLiteral("rt-1")));
    run(store.writeHwid(QStringLiteral("h-1")));
    run(store.writeUserData(nlohmann::ordered_json::parse(R"({"id":"u1","email":"a@b.c"})")));
    EXPECT_EQ(run(store.readAccessToken()), QStringLiteral("at-1"));
    EXPECT_EQ(run(store.readRefreshToken()), QStringLiteral("rt-1"));
    EXPECT_EQ(run(store.readUserData())->dump(), R"({"id":"u1","email":"a@b.c"})");

    // Another store object (as after a restart) sees the same entries.
    auto again = app::makeKeychainStore(QStringLiteral("TovraVPN-test"));
    // Reading the raw key also pins the entry name: a renamed key would lose the sign-in of
    // existing installations.
    EXPECT_EQ(run(again->read(QStringLiteral("access_token"))), QStringLiteral("at-1"));

    // Clearing drops both tokens and the user data but leaves the hwid, which belongs to the
    // device and not to the account.
    run(store.clearCredentials());
    EXPECT_FALSE(run(store.readAccessToken()).has_value());
    EXPECT_FALSE(run(store.readRefreshToken()).has_value());
    EXPECT_FALSE(run(store.readUserData()).has_value());
    EXPECT_EQ(run(store.readHwid()), QStringLiteral("h-1"));
    run(store.clearCredentials());  // clearing again is not an error
}

TEST_F(KeychainStoreTest, SignInThroughTheSystemStore) {
    devbackend::DevBackend backend;
    backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
    ASSERT_NE(backend.listen(), 0);
    backend.addAccount(QStringLiteral("ada@example.com"), QStringLiteral("secret-1"));
    QNetworkAccessManager http;
    // Each object is declared after the ones it is given, so auth and api are destroyed before
    // identity and http.
    auto identity =
        app::makeDeviceIdentity(store, std::make_unique<test::FixedDeviceInfo>(test::testDevice()));
    app::ApiClient api(http, QUrl(backend.baseUrl()), app::apiStorage(store, identity));
    app::AuthController auth(api, store);
    const auto result = run(auth.login(QStringLiteral("ada@example.com"), QStringLiteral("secret-1")));
    if (expectReachable()) {
        EXPECT_EQ(result, app::LoginResult::Success);
        EXPECT_EQ(run(store.readAccessToken()), backend.lastAccessToken());
        run(auth.signOut());
        EXPECT_FALSE(run(store.readAccessToken()).has_value());
    } else {
        // The store's exception must not escape from login: it becomes a Failure with the code
        // "unexpected_error", and the controller stays signed out.
        EXPECT_EQ(result, app::LoginResult::Failure);
        EXPECT_EQ(auth.lastErrorCode(), QStringLiteral("unexpected_error"));
        EXPECT_FALSE(auth.signedIn());
    }
}

}  // namespace
