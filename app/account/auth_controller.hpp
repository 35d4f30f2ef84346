#pragma once

#include "account/login_result.hpp"
#include "account/token_store.hpp"
#include "account/user.hpp"
#include "backend/api_client.hpp"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <optional>

namespace tovra::app {

// The sign-in state the router and the screens watch. Reached from QML as a singleton; each field
// has its own change signal and changed() follows every notification. Nothing here throws.
class AuthController : public QObject {
    Q_OBJECT
    Q_PROPERTY(tovra::app::User user READ userOrEmpty NOTIFY userChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY userChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(QString lastErrorCode READ lastErrorCodeText NOTIFY lastErrorCodeChanged)

public:
    // Handles the client's renewed tokens that cannot be stored (the last controller made does).
    AuthController(ApiClient& api, TokenStore& tokens, QObject* parent = nullptr);

    const std::optional<User>& user() const { return m_state.user; }
    bool signedIn() const { return m_state.signedIn; }
    bool busy() const { return m_state.busy; }
    bool ready() const { return m_state.ready; }
    const std::optional<QString>& lastErrorCode() const { return m_state.lastErrorCode; }

    User userOrEmpty() const { return m_state.user.value_or(User{}); }
    bool hasUser() const { return m_state.user.has_value(); }
    QString lastErrorCodeText() const { return m_state.lastErrorCode.value_or(QString()); }

    QCoro::Task<LoginResult> login(QString email, QString password,
                                   std::optional<QString> totpCode = std::nullopt);
    // Signs up; true on success. (`register` is a C++ keyword.)
    QCoro::Task<bool> registerAccount(QString email, QString password, QString fullName, QString locale,
                                      std::optional<QString> referralCode = std::nullopt);
    // Restores the sign-in at start; ends with ready true, possibly before the backend answered.
    QCoro::Task<void> restore();
    // Ends the sign-in locally whatever the backend says; keeps the device identifier. When the
    // credentials cannot be deleted, the "signed_out" flag keeps the next start from using them.
    QCoro::Task<void> signOut();
    // A one-time link into the vendor website ("account" or "subscription"); none on any failure.
    QCoro::Task<std::optional<QString>> webSessionUrl(QString target);

    // The user text for an error code in the current language (error_text.hpp); the fallback, or
    // "Sign in failed.", for an unknown or empty code.
    Q_INVOKABLE QString errorText(const QString& code, const QString& fallback = {}) const;
    // Why the session was ended without the user asking (an error code), handed out once: the
    // sign-in screen that follows says so. Empty when nothing of the kind happened.
    Q_INVOKABLE QString takeEndedSessionCode();

signals:
    void userChanged();
    void signedInChanged();
    void busyChanged();
    void readyChanged();
    void lastErrorCodeChanged();
    void changed();

private:
    struct State {
        std::optional<User> user;
        bool signedIn = false;
        bool busy = false;
        bool ready = false;
        std::optional<QString> lastErrorCode;
    };

    // Tells listeners about every field that differs from what they last heard, then changed().
    void notify();
    QCoro::Task<void> restoreSteps();
    // Deletes the credentials; when that fails, sets the "signed_out" flag instead.
    QCoro::Task<void> forgetCredentials();
    // True when an earlier sign-out could not delete the credentials; tries again to delete them.
    QCoro::Task<bool> signedOutEarlier();
    // After a successful sign-in: the stored tokens are the user's own again.
    QCoro::Task<void> clearSignedOutFlag();
    // The backend renewed the tokens but the store refused them: sign out, saying why.
    QCoro::Task<void> endSessionUnstored(QString code);
    static QCoro::Task<void> endSessionUnstoredIfAlive(QPointer<AuthController> self, QString code);

    ApiClient& m_api;
    TokenStore& m_tokens;
    State m_state;
    State m_notified;  // what listeners last heard
    QString m_endedSessionCode;
};

}  // namespace tovra::app
