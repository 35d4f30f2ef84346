#pragma once

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>
#include <QObject>

namespace tovra::app {

class AuthController;
class ConnectionController;

// Signs out after the user confirmed: a tunnel that is up (or on its way up or down) is taken down
// first through `disconnect`, which sends STOP and waits within its own limit; then `reset`, then
// `signOut`. Without the first step the tunnel would keep running while every screen said "not
// connected".
QCoro::Task<void> signOutAndStop(ConnectionController& connection, AuthController& auth);

// The sign-out for the account screen. `start` runs it to the end even when this object goes away
// meanwhile; `finished` tells the screen, if it is still there, that the user is signed out.
class SignOutFlow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    // Null controllers: the application context's.
    explicit SignOutFlow(QObject* parent = nullptr);
    SignOutFlow(ConnectionController* connection, AuthController* auth, QObject* parent = nullptr);

    bool running() const { return m_running; }
    // Does nothing while a sign-out runs.
    Q_INVOKABLE void start();

signals:
    void runningChanged();
    void finished();

private:
    ConnectionController* m_connection;
    AuthController* m_auth;
    bool m_running = false;
};

}  // namespace tovra::app
