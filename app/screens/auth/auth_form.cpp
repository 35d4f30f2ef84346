/*
 * Drives the sign-in and sign-up form from typed text to request. The setters store text and
 * announce it; submit turns the fields into error keys, stops if one is set, and otherwise starts
 * one of two coroutines, whose result comes back as a signal. Keys are translated only when read,
 * so a language change needs just errorsChanged. canSubmit is derived from kind, busy,
 * awaitingCode and code, so whatever changes one of these must also emit canSubmitChanged.
 */
#include "screens/auth/auth_form.hpp"

#include "account/auth_controller.hpp"
#include "base/guarded.hpp"
#include "l10n/language_change.hpp"
#include "screens/auth/auth_rules.hpp"
#include "screens/shared/view_objects.hpp"
#include "settings/settings_controller.hpp"
#include "tunnel/connection_controller.hpp"

#include <QCoreApplication>

#include <optional>

namespace tovra::app {

namespace {

struct Message {
    const char* key;
    const char* text;  // English source; the translations are in the .ts files under "AuthForm"
};

// The keys must match those returned in auth_rules.cpp: one that is absent here would still block
// submit, yet show an empty message. QT_TRANSLATE_NOOP only marks the text for extraction;
// validationMessage translates it, under the same context name.
constexpr Message kMessages[] = {
    {"email_required", QT_TRANSLATE_NOOP("AuthForm", "Email is required")},
    {"email_invalid", QT_TRANSLATE_NOOP("AuthForm", "Enter a valid email address")},
    {"password_required", QT_TRANSLATE_NOOP("AuthForm", "Password is required")},
    {"password_too_short", QT_TRANSLATE_NOOP("AuthForm", "At least 6 characters")},
    {"password_weak",
     QT_TRANSLATE_NOOP("AuthForm", "At least 8 characters, incl. upper, lower, and a digit")},
    {"full_name_required", QT_TRANSLATE_NOOP("AuthForm", "Full name is required")},
    {"full_name_too_short", QT_TRANSLATE_NOOP("AuthForm", "Enter at least 2 characters")},
};

// The strings are taken by value because they must survive the suspension; the controllers are
// references and must outlive the request.
QCoro::Task<void> signInSteps(QPointer<AuthForm> form, AuthController& auth, ConnectionController& connection,
                              QString email, QString password, std::optional<QString> code) {
    const LoginResult result = co_await auth.login(std::move(email), std::move(password), std::move(code));
    if (!form) co_return;  // the screen closed meanwhile
    switch (result) {
        case LoginResult::Success:
            connection.reset();
            emit form->signedIn();
            break;
        case LoginResult::Requires2fa:
            // setAwaitingCode was connected in the constructor, ahead of the screen's handlers, so
            // it runs first and they see awaitingCode set.
            emit form->codeRequired();
            break;
        case LoginResult::Failure:
            emit form->signInFailed();
            break;
    }
}

QCoro::Task<void> signUpSteps(QPointer<AuthForm> form, AuthController& auth, QString email, QString password,
                              QString fullName, QString locale, std::optional<QString> referral) {
    const bool ok = co_await auth.registerAccount(std::move(email), std::move(password), std::move(fullName),
                                                  std::move(locale), std::move(referral));
    if (!form) co_return;
    if (ok)
        emit form->signedUp();
    else
        emit form->signUpFailed();
}

// Sets a field and says so when it changed.
bool assign(QString& field, const QString& value) {
    // The result lets the setters stay silent on an unchanged value, which keeps two-way bindings
    // from looping.
    if (field == value) return false;
    field = value;
    return true;
}

}  // namespace

QString validationMessage(const QString& key) {
    if (key.isEmpty()) return {};
    for (const Message& message : kMessages)
        if (key == QLatin1String(message.key)) return QCoreApplication::translate("AuthForm", message.text);
    return {};
}

AuthForm::AuthForm(QObject* parent) : QObject(parent) {
    watchController();
}

void AuthForm::classBegin() {
    auto* views = viewContextOf(this);
    // Controllers given to the constructor are already watched; going on would connect busyChanged
    // a second time.
    if (!views || m_auth) return;
    m_auth = &views->app().auth();
    m_connection = &views->app().connection();
    m_settings = &views->app().settings();
    watchAuth();
}

AuthForm::AuthForm(AuthController& auth, ConnectionController& connection, SettingsController& settings,
                   QObject* parent)
    : QObject(parent), m_auth(&auth), m_connection(&connection), m_settings(&settings) {
    watchController();
}

void AuthForm::watchAuth() {
    connect(m_auth, &AuthController::busyChanged, this, [this] {
        emit busyChanged();
        emit canSubmitChanged();
    });
}

void AuthForm::watchController() {
    // Null when a view makes the form; classBegin then calls watchAuth once the controller is
    // known.
    if (m_auth) watchAuth();
    // The messages already shown follow the language.
    onLanguageChange(this, [this] { emit errorsChanged(); });
    // Every way into the code step goes through here, so the flag and the signal agree.
    connect(this, &AuthForm::codeRequired, this, &AuthForm::setAwaitingCode);
}

void AuthForm::setKind(Kind kind) {
    if (m_kind == kind) return;
    m_kind = kind;
    emit kindChanged();
    emit canSubmitChanged();
}

void AuthForm::setEmail(const QString& value) {
    if (assign(m_email, value)) emit fieldsChanged();
}

void AuthForm::setPassword(const QString& value) {
    if (assign(m_password, value)) emit fieldsChanged();
}

void AuthForm::setCode(const QString& value) {
    if (!assign(m_code, value)) return;
    emit fieldsChanged();
    // The code is the only text field that affects canSubmit, and only in the code step: two
    // spaces trim to nothing and keep it false.
    emit canSubmitChanged();
}

void AuthForm::setFullName(const QString& value) {
    if (assign(m_fullName, value)) emit fieldsChanged();
}

void AuthForm::setReferral(const QString& value) {
    if (assign(m_referral, value)) emit fieldsChanged();
}

void AuthForm::setReferralShown(bool shown) {
    if (m_referralShown == shown) return;
    m_referralShown = shown;
    emit fieldsChanged();
}

void AuthForm::setAwaitingCode() {
    if (m_awaitingCode) return;
    m_awaitingCode = true;
    emit awaitingCodeChanged();
    emit canSubmitChanged();
}

bool AuthForm::busy() const {
    return m_auth && m_auth->busy();
}

bool AuthForm::canSubmit() const {
    if (m_kind == Kind::SignIn) return canSubmitSignIn(busy(), m_awaitingCode, m_code);
    return !busy();
}

QString AuthForm::emailError() const {
    return validationMessage(m_emailKey);
}

QString AuthForm::passwordError() const {
    return validationMessage(m_passwordKey);
}

QString AuthForm::fullNameError() const {
    return validationMessage(m_fullNameKey);
}

bool AuthForm::submit() {
    // Both pointers are dereferenced below, and canSubmit would not catch a missing one, as busy
    // is false without a controller.
    if (!m_auth || !m_connection || !canSubmit()) return false;
    const bool signIn = m_kind == Kind::SignIn;
    // The app:: prefix reaches the free validator, which the member emailError hides. The keys are
    // all set before the check below, so the messages show together: in sign-in, "ab" with the
    // password "abc" gives email_invalid and password_too_short.
    m_emailKey = app::emailError(m_email);
    m_passwordKey = signIn ? signInPasswordError(m_password) : signUpPasswordError(m_password);
    // Emptied for sign-in, so a key left from an earlier sign-up attempt cannot block it.
    m_fullNameKey = signIn ? QString() : app::fullNameError(m_fullName);
    // Emitted even when the keys are all empty, since that clears the messages of the previous
    // submit.
    emit errorsChanged();
    if (!m_emailKey.isEmpty() || !m_passwordKey.isEmpty() || !m_fullNameKey.isEmpty()) return false;

    if (signIn) {
        // Stays without a value before the code step, which keeps "no code" distinct from an empty
        // one.
        std::optional<QString> totp;
        if (m_awaitingCode) totp = m_code.trimmed();
        runGuarded(signInSteps(QPointer<AuthForm>(this), *m_auth, *m_connection, m_email.trimmed(),
                               m_password, std::move(totp)));
    } else {
        // Without settings the blank language makes accountLanguage choose "en".
        const QString language = m_settings ? m_settings->language() : QString();
        runGuarded(signUpSteps(QPointer<AuthForm>(this), *m_auth, m_email.trimmed(), m_password,
                               m_fullName.trimmed(), accountLanguage(language),
                               referralToSend(m_referralShown, m_referral)));
    }
    return true;
}

void AuthForm::chooseLanguage(const QString& code) {
    if (m_settings) runGuarded(m_settings->setLanguage(code));
}

}  // namespace tovra::app
