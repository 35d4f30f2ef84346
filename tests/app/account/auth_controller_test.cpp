/*
 * Tests how AuthController signs in, registers, restores, renews and signs out against a local
 * backend, an in-memory credential store and a settings file in a temporary folder. Each test
 * changes the backend or the store, runs a controller task to its end on the event loop, then
 * checks three places: the controller's state, the stored entries and the requests the backend
 * received. Building a new controller over the same stores plays the part of restarting the
 * program. The later tests cover a keyring that refuses writes or deletions, where old tokens may
 * stay behind but must not sign the user in again.
 */
#include "account/auth_controller.hpp"
#include "account/api_storage.hpp"
#include "account/local_store.hpp"

#include "api_fixture.hpp"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace tovra;
using app::AuthController;
using app::LoginResult;
using devbackend::Json;
using test::run;

namespace {

const QString kEmail = QStringLiteral("ada@example.com");
const QString kPassword = QStringLiteral("secret-1");

class AuthControllerTest : public ::testing::Test {
protected:
    // Later members are built from earlier ones, so their order matters. Destruction runs in
    // reverse: the controller goes before the client, and the client before the identity, the HTTP
    // manager and the stores.
    devbackend::DevBackend backend;
    test::MemorySecureStore secure;
    QTemporaryDir dir;
    app::SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    app::LocalStore store{secure, settings};
    QNetworkAccessManager http;
    std::unique_ptr<app::DeviceIdentity> identity;
    std::unique_ptr<app::ApiClient> api;
    std::unique_ptr<AuthController> auth;

    void SetUp() override {
        test::qtApp();
        // A request the backend did not expect fails the test, even when the controller copes with
        // the reply.
        backend.onUnexpected = [](const QString& why) { ADD_FAILURE() << "backend: " << why.toStdString(); };
        ASSERT_NE(backend.listen(), 0);
        backend.addAccount(kEmail, kPassword, QStringLiteral("Ada Lovelace"));
        connectTo(QUrl(backend.baseUrl()));
    }

    // Replaces identity, client and controller but keeps the secure store and settings, so
    // whatever an earlier sign-in saved is there for the new controller to find. The new
    // controller knows nothing of it until restore() runs.
    void connectTo(const QUrl& base, app::ApiClientTimings timings = {}) {
        identity = std::make_unique<app::DeviceIdentity>(
            app::makeDeviceIdentity(store, std::make_unique<test::FixedDeviceInfo>(test::testDevice())));
        api = std::make_unique<app::ApiClient>(http, base, app::apiStorage(store, *identity), timings);
        auth = std::make_unique<AuthController>(*api, store);
    }

    static QUrl closedPort() {
        // Listening lets the system pick a free port, and closing it leaves an address with no
        // listener. Connections there are refused at once, which stands for being offline without
        // waiting for a timeout.
        QTcpServer server;
        server.listen(QHostAddress::LocalHost);
        const quint16 port = server.serverPort();
        server.close();
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    }

    bool has(const char* key) const { return secure.entries.contains(QString::fromLatin1(key)); }
};

// One login goes through three attempts: without a code it asks for one, with a wrong code it
// fails, with the right code it succeeds. The first answer is a result of its own and not a
// failure, and it must store no token.
TEST_F(AuthControllerTest, SecondFactorSequence) {
    backend.account(kEmail)->totpCode = QStringLiteral("123456");
    QSignalSpy busy(auth.get(), &AuthController::busyChanged);
    EXPECT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Requires2fa);
    EXPECT_FALSE(auth->busy());
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(has("access_token"));
    EXPECT_EQ(busy.count(), 2);  // on, then off

    EXPECT_EQ(run(auth->login(kEmail, kPassword, QStringLiteral("000000"))), LoginResult::Failure);
    EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("invalid_totp"));

    EXPECT_EQ(run(auth->login(kEmail, kPassword, QStringLiteral("123456"))), LoginResult::Success);
    EXPECT_TRUE(auth->signedIn());
    // Success also clears the invalid_totp left by the attempt before.
    EXPECT_FALSE(auth->lastErrorCode().has_value());
    ASSERT_TRUE(auth->user().has_value());
    EXPECT_EQ(auth->user()->initials(), QStringLiteral("AL"));
    EXPECT_EQ(backend.requestsTo(QStringLiteral("auth/login")).last().json()["totp_code"], "123456");
    EXPECT_EQ(secure.entries.value(QStringLiteral("access_token")), backend.lastAccessToken());
    EXPECT_TRUE(has("user_data"));
    // Sign-in requests must go out without a bearer header, including those sent after an earlier
    // attempt.
    for (const auto& r : backend.requests)
        EXPECT_FALSE(r.hasHeader("authorization")) << r.endpoint.toStdString();
}

TEST_F(AuthControllerTest, BackendRefusalsBecomeCodes) {
    // Each row changes the account on the backend and names the code that the controller must then
    // report for the same login.
    struct Case {
        const char* name;
        std::function<void(devbackend::Account&)> arrange;
        const char* code;
    };
    const Case cases[] = {
        {"wrong password", [](devbackend::Account& a) { a.password = QStringLiteral("other"); },
         "invalid_credentials"},
        {"banned", [](devbackend::Account& a) { a.banned = true; }, "account_banned"},
        {"device limit",
         [](devbackend::Account& a) {
             // With a limit of 1 and another device already in the set, this device would be the
             // second.
             a.deviceLimit = 1;
             a.devices.insert(QStringLiteral("another-device"));
         },
         "device_limit_reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        devbackend::Account& account = *backend.account(kEmail);
        // The account is a reference into the backend, so each row works on the real one and the
        // copy is put back at the end. Otherwise the changed password of the first row would also
        // fail the later ones.
        const devbackend::Account saved = account;
        c.arrange(account);
        EXPECT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Failure);
        EXPECT_EQ(auth->lastErrorCode(), QString::fromLatin1(c.code));
        EXPECT_FALSE(auth->signedIn());
        EXPECT_FALSE(auth->busy());
        account = saved;
    }
    // This reads the code left by the last row, so the device limit case has to stay at the end of
    // the table.
    EXPECT_EQ(auth->errorText(*auth->lastErrorCode()),
              QStringLiteral(
                  "Device limit reached. Remove a device from your account on the website to sign in here."));
}

TEST_F(AuthControllerTest, TransportFailuresAndBadUsersAreUnexpected) {
    // The reply is a well-formed success with status 200, but its data holds an access token and
    // no user. The controller has to treat that as a failure, just like the refused connection
    // further down.
    backend.queueReply(
        QStringLiteral("auth/login"),
        devbackend::CannedReply{200, devbackend::envelopeOk(Json::parse(R"({"access_token":"a"})"))});
    EXPECT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Failure);
    EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("unexpected_error"));

    connectTo(closedPort());
    EXPECT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Failure);
    EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("unexpected_error"));
}

TEST_F(AuthControllerTest, UnreachableCredentialStoreFailsSignInAndStoresNothing) {
    // The backend would accept this login; only the store fails, so the error comes from saving or
    // reading credentials.
    secure.unreachable = true;
    EXPECT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Failure);
    EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("unexpected_error"));
    EXPECT_FALSE(auth->signedIn());
    secure.unreachable = false;
    EXPECT_TRUE(secure.entries.isEmpty());
    // Nothing secret went to the preferences file either.
    QFile file(dir.filePath(QStringLiteral("settings.json")));
    // The file is created by neither the setup nor the failed login, so its absence shows that
    // nothing fell back to plain preferences.
    EXPECT_FALSE(file.exists());
}

TEST_F(AuthControllerTest, RegisterSendsLocaleAndReportsExistingEmail) {
    EXPECT_TRUE(run(auth->registerAccount(QStringLiteral("new@example.com"), QStringLiteral("secret-2"),
                                          QStringLiteral("New Person"), QStringLiteral("tr"), QString())));
    EXPECT_TRUE(auth->signedIn());
    EXPECT_EQ(auth->user()->email, QStringLiteral("new@example.com"));
    const Json body = backend.requestsTo(QStringLiteral("auth/register")).last().json();
    EXPECT_EQ(body["locale"], "tr");
    // The empty referral code passed above is left out of the body, not sent as an empty string.
    EXPECT_FALSE(body.contains("referral_code"));

    // This address was added in SetUp, so the backend already knows it.
    EXPECT_FALSE(run(auth->registerAccount(kEmail, QStringLiteral("secret-2"), QStringLiteral("Ada"),
                                           QStringLiteral("en"))));
    EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("email_already_registered"));
}

TEST_F(AuthControllerTest, RestoreWithoutTokenNeverCallsTheBackend) {
    // The spy is set before restore() so that it counts the change; being ready must be announced
    // once, even with nothing to restore.
    QSignalSpy ready(auth.get(), &AuthController::readyChanged);
    run(auth->restore());
    EXPECT_TRUE(auth->ready());
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(auth->busy());
    EXPECT_EQ(ready.count(), 1);
    EXPECT_TRUE(backend.requests.isEmpty());
}

TEST_F(AuthControllerTest, RestoreWithCachedUserIsReadyBeforeTheBackendAnswers) {
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    connectTo(QUrl(backend.baseUrl()));  // a fresh start
    // The name changes on the backend only, so the checks below can tell the cached user (Ada
    // Lovelace) from the fetched one (Ada King).
    backend.account(kEmail)->fullName = QStringLiteral("Ada King");
    // The 300 ms delay opens a gap in which the controller is ready from the cache while the
    // request is still out.
    backend.setDelay(QStringLiteral("me"), 300);
    // A QCoro task starts running when it is called, so restore() is already under way here. The
    // task is kept and handed to run() later, which waits for the rest of it.
    auto restoring = auth->restore();
    ASSERT_TRUE(test::spinUntil([&] { return auth->ready(); }));
    EXPECT_TRUE(auth->signedIn());
    EXPECT_TRUE(auth->busy());
    EXPECT_EQ(auth->user()->fullName, QStringLiteral("Ada Lovelace"));  // from the cache
    run(std::move(restoring));
    EXPECT_FALSE(auth->busy());
    EXPECT_EQ(auth->user()->fullName, QStringLiteral("Ada King"));  // from the backend
    // The fetched user must also replace the cached one, or the next start would show the old name
    // again.
    EXPECT_TRUE(secure.entries.value(QStringLiteral("user_data")).contains(QStringLiteral("Ada King")));
}

TEST_F(AuthControllerTest, RestoreOfflineKeepsTheCachedUser) {
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    // Only the address changes; the tokens and the cached user from the login stay in the store.
    // An unreachable backend says nothing about whether they are valid, so the user stays signed
    // in.
    connectTo(closedPort());
    run(auth->restore());
    EXPECT_TRUE(auth->ready());
    EXPECT_TRUE(auth->signedIn());
    EXPECT_EQ(auth->user()->email, kEmail);
}

TEST_F(AuthControllerTest, RestoreWithBrokenCachedUser) {
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    // Only the cached user is damaged. The tokens are intact, so the controller can still ask the
    // backend who is signed in.
    secure.entries.insert(QStringLiteral("user_data"), QStringLiteral("{not json"));
    connectTo(QUrl(backend.baseUrl()));
    run(auth->restore());
    EXPECT_TRUE(auth->signedIn());  // taken from the backend
    EXPECT_EQ(auth->user()->email, kEmail);

    // The same with the sign-in expired and its renewal refused: signed out.
    secure.entries.insert(QStringLiteral("user_data"), QStringLiteral("{not json"));
    // Both ways back are closed: the access token has expired and the refresh is refused, while
    // the broken cache offers no user to fall back on.
    backend.expireAccessTokens();
    backend.refuseRefresh = true;
    connectTo(QUrl(backend.baseUrl()));
    run(auth->restore());
    EXPECT_TRUE(auth->ready());
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(auth->user().has_value());
    EXPECT_FALSE(has("access_token"));
}

TEST_F(AuthControllerTest, RestoreWithCachedUserThatIsNoUserClearsCredentials) {
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    // This parses as JSON but does not describe a user. Unlike the unparsable text in the test
    // before, it is not repaired from the backend: the credentials are cleared and the user is
    // signed out.
    secure.entries.insert(QStringLiteral("user_data"), QStringLiteral(R"({"id":5})"));
    connectTo(QUrl(backend.baseUrl()));
    run(auth->restore());
    EXPECT_TRUE(auth->ready());
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(has("access_token"));
    // The device's hwid is no part of the sign-in and must outlive it.
    EXPECT_TRUE(has("hwid"));
}

TEST_F(AuthControllerTest, SignOutOfflineEndsLocallyWithinTheLimit) {
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    const QString hwid = secure.entries.value(QStringLiteral("hwid"));
    ASSERT_FALSE(hwid.isEmpty());
    backend.setDelay(QStringLiteral("auth/logout"), 2000);  // a backend that does not answer in time
    // The backend holds its logout answer for 2000 ms, far beyond the short limits given here. The
    // bound of 1500 ms checked below is less than that delay, so the test passes only if sign-out
    // gives up waiting.
    connectTo(QUrl(backend.baseUrl()), {std::chrono::milliseconds(1000), std::chrono::milliseconds(200)});
    // The controller is new, so it has to pick up the stored sign-in before there is one to end.
    run(auth->restore());
    QElapsedTimer timer;
    timer.start();
    run(auth->signOut());
    EXPECT_LT(timer.elapsed(), 1500);
    EXPECT_FALSE(auth->signedIn());
    EXPECT_FALSE(auth->user().has_value());
    EXPECT_FALSE(has("access_token"));
    EXPECT_FALSE(has("refresh_token"));
    EXPECT_FALSE(has("user_data"));
    // Same value as before, not merely present: a new hwid would make this machine look like
    // another device.
    EXPECT_EQ(secure.entries.value(QStringLiteral("hwid")), hwid);
    EXPECT_EQ(api->generation(), 1u);
}

// The backend renews the pair (the old refresh token is spent) but the keyring refuses to keep
// it: the sign-in ends now, with the storage code for the sign-in screen, instead of later and
// without a word. The backend is told to end the session it just renewed.
TEST_F(AuthControllerTest, RenewedTokensThatCannotBeStoredEndTheSignIn) {
    struct Case {
        const char* name;
        QStringList refused;
        bool deletable;  // the old credentials can still be deleted
    };
    // The names follow the log format of MemorySecureStore, which compares its latest log entry
    // with the refuse list.
    const QStringList removes = {QStringLiteral("remove:access_token"),
                                 QStringLiteral("remove:refresh_token"), QStringLiteral("remove:user_data")};
    // The first two rows block one write each and leave deletion possible. The third also blocks
    // the three deletions, so the old tokens cannot be removed and only the signed-out flag can
    // keep them from being used.
    const Case cases[] = {
        {"refresh token refused", {QStringLiteral("write:refresh_token")}, true},
        {"access token refused", {QStringLiteral("write:access_token")}, true},
        {"keyring locked for good", QStringList{QStringLiteral("write:access_token")} + removes, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refusals of the previous row have to go first, or this row's login could not store
        // its tokens.
        secure.refuse.clear();
        connectTo(QUrl(backend.baseUrl()));
        ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
        const QString oldAccess = secure.entries.value(QStringLiteral("access_token"));
        // Set only after the login, so that the refusal hits the renewal and not the sign-in.
        secure.refuse = c.refused;
        backend.expireAccessTokens();
        // Any authorised call would do here: it meets the expired access token, which makes the
        // client renew the pair and try to store it.
        EXPECT_FALSE(run(auth->webSessionUrl(QStringLiteral("account"))).has_value());

        EXPECT_FALSE(auth->signedIn());
        EXPECT_FALSE(auth->user().has_value());
        EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("storage_unavailable"));
        EXPECT_TRUE(auth->errorText(auth->lastErrorCodeText())
                        .startsWith(QStringLiteral("The system keyring could not be used")));
        // Handed to the sign-in screen that follows, once.
        EXPECT_EQ(auth->takeEndedSessionCode(), QStringLiteral("storage_unavailable"));
        EXPECT_EQ(auth->takeEndedSessionCode(), QString());
        const auto logout = backend.requestsTo(QStringLiteral("auth/logout"));
        ASSERT_FALSE(logout.isEmpty());
        // The logout must carry the new pair although it was never stored, because the old refresh
        // token is already spent.
        EXPECT_EQ(logout.last().json()["refresh_token"], backend.lastRefreshToken().toStdString());
        EXPECT_EQ(logout.last().header("authorization"), "Bearer " + backend.lastAccessToken().toUtf8());
        // Where deletion works, tokens and flag must both be absent; in the locked row, both must
        // be present. The flag is therefore set only when something was left behind.
        EXPECT_EQ(has("access_token"), !c.deletable);
        EXPECT_EQ(has("refresh_token"), !c.deletable);
        EXPECT_EQ(run(store.readSignedOut()), !c.deletable);

        // The next start uses nothing that was left behind.
        const qsizetype before = backend.requests.size();
        connectTo(QUrl(backend.baseUrl()));
        run(auth->restore());
        EXPECT_TRUE(auth->ready());
        EXPECT_FALSE(auth->signedIn());
        // An unchanged request count shows that restore() did not even try the old tokens.
        EXPECT_EQ(backend.requests.size(), before);
        if (!c.deletable) {
            // The token left behind is still the one from before the renewal, so the new one was
            // not half stored.
            EXPECT_EQ(secure.entries.value(QStringLiteral("access_token")), oldAccess);
        }
    }

    // Found at start: the cached user shows at first, then the renewal ends the sign-in.
    secure.refuse.clear();
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    // The locked row above left the flag set, and this login has to have lifted it; otherwise
    // restore() below would stop before reaching the renewal.
    EXPECT_FALSE(run(store.readSignedOut()));
    backend.expireAccessTokens();
    // Only this write is refused, so the credentials can be deleted and the last check expects
    // them gone.
    secure.refuse = {QStringLiteral("write:refresh_token")};
    connectTo(QUrl(backend.baseUrl()));
    run(auth->restore());
    EXPECT_TRUE(auth->ready());
    EXPECT_FALSE(auth->busy());
    EXPECT_FALSE(auth->signedIn());
    EXPECT_EQ(auth->lastErrorCode(), QStringLiteral("storage_unavailable"));
    EXPECT_FALSE(has("access_token"));
}

// A locked keyring cannot delete the tokens at sign-out; the "signed_out" preference keeps the
// next start from signing the user back in with them, and a successful sign-in lifts it.
TEST_F(AuthControllerTest, SignOutThatCannotDeleteTheTokensIsHonouredAtTheNextStart) {
    const QStringList removes = {QStringLiteral("remove:access_token"),
                                 QStringLiteral("remove:refresh_token"), QStringLiteral("remove:user_data")};
    // Acts as a program start: a new controller restores from the same stores, and the result says
    // whether the user came back signed in.
    const auto freshRestore = [&] {
        connectTo(QUrl(backend.baseUrl()));
        run(auth->restore());
        EXPECT_TRUE(auth->ready());
        return auth->signedIn();
    };
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    // Writes still work, and so does removing anything but these three entries; only deleting the
    // sign-in is blocked.
    secure.refuse = removes;
    run(auth->signOut());
    EXPECT_FALSE(auth->signedIn());
    EXPECT_TRUE(has("access_token"));  // the keyring kept them
    EXPECT_TRUE(run(store.readSignedOut()));

    // Taken after the sign-out, whose own requests must not count against the restore.
    qsizetype before = backend.requests.size();
    EXPECT_FALSE(freshRestore());
    EXPECT_EQ(backend.requests.size(), before);  // no me, no renewal with the old tokens
    EXPECT_TRUE(run(store.readSignedOut()));     // still locked: still flagged

    // Signing in while still locked works and lifts the flag.
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    // The flag has to go even though the old entries could not be deleted: the login wrote new
    // values over them, and those must be usable at the next start.
    EXPECT_FALSE(run(store.readSignedOut()));
    EXPECT_TRUE(freshRestore());

    // Signed out while locked, then the keyring opens: the next start deletes the leftovers.
    run(auth->signOut());
    EXPECT_TRUE(run(store.readSignedOut()));
    // Opened only after the sign-out, so the leftovers are still there for the next restore to
    // clean up.
    secure.refuse.clear();
    // Counted anew, because the login, restore and sign-out since the first count made requests of
    // their own.
    before = backend.requests.size();
    EXPECT_FALSE(freshRestore());
    EXPECT_EQ(backend.requests.size(), before);
    EXPECT_FALSE(has("access_token"));
    EXPECT_FALSE(has("refresh_token"));
    EXPECT_FALSE(has("user_data"));
    EXPECT_TRUE(has("hwid"));
    // With the leftovers gone the flag has nothing left to guard against, so it is cleared with
    // them.
    EXPECT_FALSE(run(store.readSignedOut()));

    // Only the flag went to the preferences file, never a secret.
    QFile file(dir.filePath(QStringLiteral("settings.json")));
    // Unlike after the failed sign-in with an unreachable store, the file has to exist here, since
    // the flag was written to it.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("signed_out")) << text.constData();
    EXPECT_FALSE(text.contains("at-")) << text.constData();
    EXPECT_FALSE(text.contains("rt-")) << text.constData();
}

TEST_F(AuthControllerTest, WebSessionUrl) {
    ASSERT_EQ(run(auth->login(kEmail, kPassword)), LoginResult::Success);
    const auto url = run(auth->webSessionUrl(QStringLiteral("subscription")));
    ASSERT_TRUE(url.has_value());
    EXPECT_TRUE(url->contains(QStringLiteral("target=subscription")));
    // The queued reply answers the next request to this endpoint in place of the backend's normal
    // one, so the same call that just worked now meets a server error.
    backend.queueReply(
        QStringLiteral("auth/web-session"),
        devbackend::CannedReply{500, devbackend::envelopeError(QStringLiteral("server_error"))});
    // The failure comes back as an empty optional; an exception would be rethrown by run() and
    // fail the test.
    EXPECT_FALSE(run(auth->webSessionUrl(QStringLiteral("account"))).has_value());
}

}  // namespace
