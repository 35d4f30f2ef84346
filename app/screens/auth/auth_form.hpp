#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace tovra::app {

class AuthController;
class ConnectionController;
class SettingsController;

// The sign-in and sign-up screens' way to the controllers: takes the fields as typed, sends what
// the backend gets (e-mail and name trimmed, password as typed, the code only in the code step,
// the account locale, the referral only when shown and not blank), and reports the outcome as a
// signal. The request outlives a screen that closes meanwhile; its result then reaches nobody.
// Placed once in each screen; the controllers are the application context's (or given).
class AuthRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit AuthRequest(QObject* parent = nullptr);
    AuthRequest(AuthController& auth, ConnectionController& connection, SettingsController& settings,
                QObject* parent = nullptr);

    // Nothing happens while a request of the controller is running.
    Q_INVOKABLE void signIn(const QString& email, const QString& password, bool awaitingCode,
                            const QString& code);
    Q_INVOKABLE void signUp(const QString& fullName, const QString& email, const QString& password,
                            bool referralShown, const QString& referral);
    // The language setting; every view follows it.
    Q_INVOKABLE void chooseLanguage(const QString& code);

signals:
    void signedIn();      // the connection controller has been reset already
    void codeRequired();  // the account asks for its second factor
    void signInFailed();  // the controller's lastErrorCode says why
    void signedUp();
    void signUpFailed();

private:
    AuthController* m_auth = nullptr;
    ConnectionController* m_connection = nullptr;
    SettingsController* m_settings = nullptr;
};

}  // namespace tovra::app
