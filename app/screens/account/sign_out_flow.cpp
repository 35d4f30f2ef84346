/*
 * Runs the sign-out as a coroutine and reports its end by signals. start fills in controllers that
 * were not given and lets only one run through at a time.
 */
#include "screens/account/sign_out_flow.hpp"

#include "base/guarded.hpp"
#include "screens/shared/view_objects.hpp"

#include <QPointer>

namespace tovra::app {

QCoro::Task<void> signOutAndStop(ConnectionController& connection, AuthController& auth) {
    if (ConnectionController::isActive(connection.state())) co_await connection.disconnect();
    connection.reset();
    co_await auth.signOut();
}

SignOutFlow::SignOutFlow(QObject* parent) : SignOutFlow(nullptr, nullptr, parent) {}

SignOutFlow::SignOutFlow(ConnectionController* connection, AuthController* auth, QObject* parent)
    : QObject(parent), m_connection(connection), m_auth(auth) {}

void SignOutFlow::start() {
    if (auto* views = viewContextOf(this)) {
        if (!m_connection) m_connection = &views->app().connection();
        if (!m_auth) m_auth = &views->app().auth();
    }
    if (m_running || !m_connection || !m_auth) return;
    m_running = true;
    emit runningChanged();
    // The controllers travel as plain pointers and must outlive the run; only the signals at the
    // end need this object, hence the weak pointer.
    runGuarded([](ConnectionController* connection, AuthController* auth,
                  QPointer<SignOutFlow> self) -> QCoro::Task<void> {
        co_await signOutAndStop(*connection, *auth);
        if (!self) co_return;
        // Cleared before the signals, so a handler of finished reads running as false and may call
        // start again.
        self->m_running = false;
        emit self->runningChanged();
        emit self->finished();
    }(m_connection, m_auth, QPointer<SignOutFlow>(this)));
}

}  // namespace tovra::app
