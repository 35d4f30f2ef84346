#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>

namespace tovra::app {

class AuthController;
class ConnectionController;
class SettingsController;

// The sign-in or sign-up form behind its screen: holds the fields as typed, runs the validators
// together on submit and keeps their messages (translated, following the language), says whether
// the form may be sent, and sends what the backend gets (e-mail and name trimmed, password as
// typed, the code only in the code step, the account locale, the referral only when shown and not
// blank). Outcomes arrive as signals; a screen closed while its request runs hears nothing, as the
// request holds the form weakly. The controllers are the application context's (or given).
class AuthForm : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
    // The fields as typed. `code` counts only in the sign-in form's code step; `fullName`,
    // `referral` and `referralShown` only in the sign-up form.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY fieldsChanged)
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY fieldsChanged)
    Q_PROPERTY(QString fullName READ fullName WRITE setFullName NOTIFY fieldsChanged)
    Q_PROPERTY(QString referral READ referral WRITE setReferral NOTIFY fieldsChanged)
    Q_PROPERTY(bool referralShown READ referralShown WRITE setReferralShown NOTIFY fieldsChanged)
    // The sign-in form's second step: set when the account asks for its second factor, never unset.
    Q_PROPERTY(bool awaitingCode READ awaitingCode NOTIFY awaitingCodeChanged)
    // A request of the controller is running.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // Sign-in: not busy, and in the code step a code that is not blank. Sign-up: not busy.
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    // The validators' messages from the last submit, in the current language; empty for none.
    Q_PROPERTY(QString emailError READ emailError NOTIFY errorsChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY errorsChanged)
    Q_PROPERTY(QString fullNameError READ fullNameError NOTIFY errorsChanged)

public:
    enum class Kind {
        SignIn,  // e-mail, password, then the code when asked
        SignUp,  // full name, e-mail, password, optional referral
    };
    Q_ENUM(Kind)

    explicit AuthForm(QObject* parent = nullptr);

    // Made by the views: takes the controllers of the engine that made it.
    void classBegin() override;
    void componentComplete() override {}
    AuthForm(AuthController& auth, ConnectionController& connection, SettingsController& settings,
             QObject* parent = nullptr);

    Kind kind() const { return m_kind; }
    void setKind(Kind kind);
    QString email() const { return m_email; }
    void setEmail(const QString& value);
    QString password() const { return m_password; }
    void setPassword(const QString& value);
    QString code() const { return m_code; }
    void setCode(const QString& value);
    QString fullName() const { return m_fullName; }
    void setFullName(const QString& value);
    QString referral() const { return m_referral; }
    void setReferral(const QString& value);
    bool referralShown() const { return m_referralShown; }
    void setReferralShown(bool shown);

    bool awaitingCode() const { return m_awaitingCode; }
    bool busy() const;
    bool canSubmit() const;
    QString emailError() const;
    QString passwordError() const;
    QString fullNameError() const;

    // Runs the validators of the form's fields; sends the request when none reports a message.
    // Nothing happens while the form may not be sent. True when the request went out.
    Q_INVOKABLE bool submit();
    // The language setting; every view follows it.
    Q_INVOKABLE void chooseLanguage(const QString& code);

signals:
    void kindChanged();
    void fieldsChanged();
    void awaitingCodeChanged();
    void busyChanged();
    void canSubmitChanged();
    void errorsChanged();

    void signedIn();      // the connection controller has been reset already
    void codeRequired();  // the account asks for its second factor; awaitingCode is set
    void signInFailed();  // the controller's lastErrorCode says why
    void signedUp();
    void signUpFailed();

private:
    void watchController();
    void watchAuth();
    void setAwaitingCode();

    QPointer<AuthController> m_auth;
    QPointer<ConnectionController> m_connection;
    QPointer<SettingsController> m_settings;
    Kind m_kind = Kind::SignIn;
    QString m_email;
    QString m_password;
    QString m_code;
    QString m_fullName;
    QString m_referral;
    bool m_referralShown = false;
    bool m_awaitingCode = false;
    // The validators' keys (auth_rules.hpp) from the last submit.
    QString m_emailKey;
    QString m_passwordKey;
    QString m_fullNameKey;
};

// The message of a validator's key in the current language; empty for an empty or unknown key.
QString validationMessage(const QString& key);

}  // namespace tovra::app
