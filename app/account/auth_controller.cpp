#include "account/auth_controller.hpp"

#include "account/error_text.hpp"
#include "backend/api_exception.hpp"
#include "platform/storage_exception.hpp"

#include <utility>

namespace tovra::app {
namespace {

using Json = nlohmann::ordered_json;

// What a failed sign-in or sign-up records: the backend's code, or "unexpected_error" for
// anything else (transport, time-out, storage, a reply without a valid user).
QString failureCode(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.code();
    } catch (...) {
        return QStringLiteral("unexpected_error");
    }
}

}  // namespace

AuthController::AuthController(ApiClient& api, TokenStore& tokens, QObject* parent)
    : QObject(parent), m_api(api), m_tokens(tokens) {
    // The client may outlive this controller (or the other way round in tests): it holds a guarded
    // pointer, never this.
    m_api.setTokensNotStoredHandler([self = QPointer<AuthController>(this)](QString code) {
        return endSessionUnstoredIfAlive(self, std::move(code));
    });
}

QCoro::Task<void> AuthController::endSessionUnstoredIfAlive(QPointer<AuthController> self, QString code) {
    if (self) co_await self->endSessionUnstored(std::move(code));
}

void AuthController::notify() {
    const State before = m_notified;
    m_notified = m_state;
    if (before.user != m_state.user) emit userChanged();
    if (before.signedIn != m_state.signedIn) emit signedInChanged();
    if (before.busy != m_state.busy) emit busyChanged();
    if (before.ready != m_state.ready) emit readyChanged();
    if (before.lastErrorCode != m_state.lastErrorCode) emit lastErrorCodeChanged();
    emit changed();
}

QCoro::Task<LoginResult> AuthController::login(QString email, QString password,
                                               std::optional<QString> totpCode) {
    m_state.busy = true;
    m_state.lastErrorCode.reset();
    notify();
    std::exception_ptr error;
    try {
        const ApiClient::LoginReply reply = co_await m_api.login(email, password, totpCode);
        if (reply.requires2fa) {
            m_state.busy = false;
            notify();
            co_return LoginResult::Requires2fa;
        }
        const std::optional<User> user = reply.user ? User::fromJson(*reply.user) : std::nullopt;
        if (!user) throw RequestException(QStringLiteral("invalid_user"));
        m_state.user = user;
        m_state.signedIn = true;
        co_await m_tokens.writeUserData(*reply.user);
        co_await clearSignedOutFlag();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) m_state.lastErrorCode = failureCode(error);
    m_state.busy = false;
    notify();
    co_return error ? LoginResult::Failure : LoginResult::Success;
}

QCoro::Task<bool> AuthController::registerAccount(QString email, QString password, QString fullName,
                                                  QString locale, std::optional<QString> referralCode) {
    m_state.busy = true;
    m_state.lastErrorCode.reset();
    notify();
    std::exception_ptr error;
    try {
        const std::optional<Json> userObject =
            co_await m_api.registerAccount(email, password, fullName, locale, referralCode);
        const std::optional<User> user = userObject ? User::fromJson(*userObject) : std::nullopt;
        if (!user) throw RequestException(QStringLiteral("invalid_user"));
        m_state.user = user;
        m_state.signedIn = true;
        co_await m_tokens.writeUserData(*userObject);
        co_await clearSignedOutFlag();
    } catch (...) {
        error = std::current_exception();
    }
    if (error) m_state.lastErrorCode = failureCode(error);
    m_state.busy = false;
    notify();
    co_return !error;
}

QCoro::Task<void> AuthController::restore() {
    m_state.busy = true;
    notify();
    try {
        co_await restoreSteps();
    } catch (const std::exception&) {
        // The store could not be read: start signed out.
        m_state.user.reset();
        m_state.signedIn = false;
    }
    m_state.ready = true;
    m_state.busy = false;
    notify();
}

QCoro::Task<void> AuthController::restoreSteps() {
    if (co_await signedOutEarlier()) {
        m_state.signedIn = false;
        co_return;
    }
    const std::optional<QString> token = co_await m_tokens.readAccessToken();
    if (!token) {
        m_state.signedIn = false;
        co_return;
    }
    if (const std::optional<Json> cached = co_await m_tokens.readUserData()) {
        if (const std::optional<User> user = User::fromJson(*cached)) {
            m_state.user = user;
            m_state.signedIn = true;
            m_state.ready = true;
            notify();
        } else {
            co_await m_tokens.clearCredentials();
            m_state.user.reset();
            m_state.signedIn = false;
        }
    }
    if (!m_state.ready) {
        // From here the router may leave the splash while the backend is asked.
        m_state.ready = true;
        notify();
    }

    bool rejected = false;
    try {
        const Json data = co_await m_api.me();
        const auto userObject = data.find("user");
        if (userObject != data.end() && userObject->is_object()) {
            if (const std::optional<User> user = User::fromJson(*userObject)) {
                m_state.user = user;
                m_state.signedIn = true;
                try {
                    co_await m_tokens.writeUserData(*userObject);
                } catch (const StorageException&) {
                    // The cache stays as it was; the next start asks the backend again.
                }
            }
        }
    } catch (const ApiException&) {
        rejected = true;
    } catch (const std::exception&) {
        // Offline or timed out: a cached user stays signed in.
    }
    if (rejected) {
        // Gone only when the renewal was refused and cleared the credentials.
        std::optional<QString> after;
        try {
            after = co_await m_tokens.readAccessToken();
        } catch (const StorageException&) {
            after = token;
        }
        if (!after) {
            m_state.user.reset();
            m_state.signedIn = false;
        }
    }
}

QCoro::Task<void> AuthController::signOut() {
    co_await m_api.logout();
    m_api.bumpGeneration();  // a renewal still in flight now stores nothing
    co_await forgetCredentials();
    m_state.user.reset();
    m_state.signedIn = false;
    notify();
}

QCoro::Task<void> AuthController::endSessionUnstored(QString code) {
    m_api.bumpGeneration();
    co_await forgetCredentials();
    m_state.user.reset();
    m_state.signedIn = false;
    m_state.lastErrorCode = code;
    m_endedSessionCode = code;
    notify();
}

QString AuthController::takeEndedSessionCode() {
    return std::exchange(m_endedSessionCode, QString());
}

QCoro::Task<void> AuthController::forgetCredentials() {
    try {
        co_await m_tokens.clearCredentials();
        co_return;
    } catch (const std::exception&) {
        // A locked keyring keeps them; the flag below keeps the next start from using them.
    }
    try {
        co_await m_tokens.writeSignedOut(true);
    } catch (const std::exception&) {
        // Signed out locally all the same.
    }
}

QCoro::Task<bool> AuthController::signedOutEarlier() {
    bool flagged = false;
    try {
        flagged = co_await m_tokens.readSignedOut();
    } catch (const std::exception&) {
        // Preferences that cannot be read hold no flag either.
    }
    if (!flagged) co_return false;
    try {
        co_await m_tokens.clearCredentials();
        co_await m_tokens.writeSignedOut(false);
    } catch (const std::exception&) {
        // Still flagged: the next start tries again.
    }
    co_return true;
}

QCoro::Task<void> AuthController::clearSignedOutFlag() {
    try {
        if (co_await m_tokens.readSignedOut()) co_await m_tokens.writeSignedOut(false);
    } catch (const std::exception&) {
        // The sign-in stands; only the next start will ask for it again.
    }
}

QCoro::Task<std::optional<QString>> AuthController::webSessionUrl(QString target) {
    try {
        co_return co_await m_api.webSessionUrl(target);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QString AuthController::errorText(const QString& code, const QString& fallback) const {
    return app::errorText(code.isEmpty() ? std::nullopt : std::optional<QString>(code),
                          fallback.isEmpty() ? std::nullopt : std::optional<QString>(fallback));
}

}  // namespace tovra::app
