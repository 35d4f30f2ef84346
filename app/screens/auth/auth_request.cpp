/*
 * Sends sign-in and sign-up requests from values passed with each call, keeping no form fields of
 * its own. The calls first obtain the controllers through resolve, then start a coroutine; the
 * outcome of a sign-in or sign-up comes back as a signal. Text is trimmed here but not validated,
 * so validation belongs before the call. The caller also has to remember the code step: after
 * codeRequired it passes awaitingCode as true.
 */
#include "screens/auth/auth_request.hpp"

#include "account/auth_controller.hpp"
#include "base/guarded.hpp"
#include "screens/auth/auth_rules.hpp"
#include "screens/shared/view_objects.hpp"
#include "settings/settings_controller.hpp"
#include "tunnel/connection_controller.hpp"

#include <QPointer>

#include <optional>

namespace tovra::app {

namespace {

// The view is held weakly and checked after the wait, while the controllers are plain references
// that must outlive the request.
QCoro::Task<void> signInSteps(QPointer<AuthRequest> view, AuthController& auth,
                              ConnectionController& connection, QString email, QString password,
                              std::optional<QString> code) {
    const LoginResult result = co_await auth.login(std::move(email), std::move(password), std::move(code));
    if (!view) co_return;  // the screen closed meanwhile
    switch (result) {
        case LoginResult::Success:
            // Done before the signal, as directly connected handlers of signedIn run inside the
            // emit.
            connection.reset();
            emit view->signedIn();
            break;
        case LoginResult::Requires2fa:
            emit view->codeRequired();
            break;
        case LoginResult::Failure:
            emit view->signInFailed();
            break;
    }
}

QCoro::Task<void> signUpSteps(QPointer<AuthRequest> view, AuthController& auth, QString email,
                              QString password, QString fullName, QString locale,
                              std::optional<QString> referral) {
    const bool ok = co_await auth.registerAccount(std::move(email), std::move(password), std::move(fullName),
                                                  std::move(locale), std::move(referral));
    if (!view) co_return;
    if (ok)
        emit view->signedUp();
    else
        emit view->signUpFailed();
}

}  // namespace

AuthRequest::AuthRequest(QObject* parent) : QObject(parent) {}

// Fetches the controllers on first use; without a view context it returns false and the next call
// tries again. The three are set together, which is why callers test only this result before using
// the others.
bool AuthRequest::resolve() {
    if (m_auth) return true;
    if (auto* views = viewContextOf(this)) {
        m_auth = &views->app().auth();
        m_connection = &views->app().connection();
        m_settings = &views->app().settings();
    }
    return m_auth != nullptr;
}

AuthRequest::AuthRequest(AuthController& auth, ConnectionController& connection, SettingsController& settings,
                         QObject* parent)
    : QObject(parent), m_auth(&auth), m_connection(&connection), m_settings(&settings) {}

void AuthRequest::signIn(const QString& email, const QString& password, bool awaitingCode,
                         const QString& code) {
    // resolve must come first, as it fills m_auth. A call while busy is dropped without a signal.
    if (!resolve() || m_auth->busy()) return;
    std::optional<QString> totp;
    // With awaitingCode false a filled-in code is ignored; with it true, " 123456 " goes out as
    // "123456".
    if (awaitingCode) totp = code.trimmed();
    runGuarded(signInSteps(QPointer<AuthRequest>(this), *m_auth, *m_connection, email.trimmed(), password,
                           std::move(totp)));
}

void AuthRequest::signUp(const QString& fullName, const QString& email, const QString& password,
                         bool referralShown, const QString& referral) {
    if (!resolve() || m_auth->busy()) return;
    runGuarded(signUpSteps(QPointer<AuthRequest>(this), *m_auth, email.trimmed(), password,
                           fullName.trimmed(), accountLanguage(m_settings->language()),
                           referralToSend(referralShown, referral)));
}

void AuthRequest::chooseLanguage(const QString& code) {
    // Not held back by busy, unlike the two requests above.
    if (resolve()) runGuarded(m_settings->setLanguage(code));
}

}  // namespace tovra::app
