/*
 * Turns the signed-in user and the loaded subscription into display values for the account screen.
 * The getters read the controllers afresh instead of caching, so relaying their signals as changed
 * is enough to bring bindings up to date. Controllers arrive by constructor or through classBegin,
 * and both ways end in watch, which stores the pointer and connects the signal. refresh is the one
 * method that starts work, guarded by its own flag.
 */
#include "screens/account/account_summary.hpp"

#include "base/guarded.hpp"
#include "screens/account/account_rules.hpp"
#include "screens/shared/formatters.hpp"
#include "screens/shared/view_objects.hpp"
#include "screens/shared/web_address.hpp"

#include <QPointer>

namespace tovra::app {
AccountSummary::AccountSummary(QObject* parent) : AccountSummary(nullptr, nullptr, parent) {}

AccountSummary::AccountSummary(AuthController* auth, ConnectionController* connection, QObject* parent)
    : QObject(parent) {
    watch(auth, connection);
}

void AccountSummary::classBegin() {
    auto* views = viewContextOf(this);
    if (!views) return;
    // Passing null for a controller that is already set makes watch skip it, so a given one is
    // neither replaced nor connected twice.
    watch(m_auth ? nullptr : &views->app().auth(), m_connection ? nullptr : &views->app().connection());
}

void AccountSummary::watch(AuthController* auth, ConnectionController* connection) {
    if (auth) {
        m_auth = auth;
        connect(m_auth, &AuthController::userChanged, this, &AccountSummary::changed);
    }
    if (connection) {
        m_connection = connection;
        connect(m_connection, &ConnectionController::subscriptionInfoChanged, this, &AccountSummary::changed);
    }
}

bool AccountSummary::hasUser() const {
    return m_auth && m_auth->user();
}
QString AccountSummary::name() const {
    return m_auth ? displayName(m_auth->user()) : QString();
}
QString AccountSummary::email() const {
    return hasUser() ? m_auth->user()->email : QString();
}
QString AccountSummary::initials() const {
    return avatarInitials(m_auth ? m_auth->user() : std::nullopt);
}
QUrl AccountSummary::avatarSource() const {
    if (!hasUser() || !m_auth->user()->avatarUrl) return {};
    return webAddress(*m_auth->user()->avatarUrl).value_or(QUrl());
}

QString AccountSummary::planTitle() const {
    if (!m_connection || !m_connection->subscriptionInfo()) return {};
    const auto& title = m_connection->subscriptionInfo()->title;
    return title ? QString::fromStdString(*title) : QString();
}
bool AccountSummary::planActive() const {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
    // Without subscription data the plan counts as active, not as expired.
    if (!m_connection || !m_connection->subscriptionInfo()) return true;
    // Qualified because the member of the same name hides the free function.
    return tovra::app::planActive(m_connection->subscriptionInfo()->expiry, now);
}
QString AccountSummary::endDate() const {
    if (!m_connection || !m_connection->subscriptionInfo() || !m_connection->subscriptionInfo()->expiry)
        return {};
    return formatDate(*m_connection->subscriptionInfo()->expiry);
}

namespace {
Bandwidth bandwidthOf(const ConnectionController* connection) {
    // Missing data is treated as 0 used of 0 total, so the getters below share one fallback.
    if (!connection || !connection->subscriptionInfo()) return bandwidthFor(0, 0);
    return bandwidthFor(connection->subscriptionInfo()->used, connection->subscriptionInfo()->total);
}
}  // namespace

bool AccountSummary::unlimited() const {
    return bandwidthOf(m_connection).unlimited;
}
double AccountSummary::ratio() const {
    return bandwidthOf(m_connection).ratio;
}
bool AccountSummary::high() const {
    return bandwidthOf(m_connection).high;
}
QString AccountSummary::usage() const {
    if (unlimited()) return {};
    // No null check here: this relies on bandwidthFor(0, 0) reporting unlimited, so that a missing
    // controller or subscription has already returned above.
    const auto& info = *m_connection->subscriptionInfo();
    return formatBytes(info.used) + QStringLiteral(" / ") + formatBytes(info.total);
}

void AccountSummary::refresh() {
    if (m_refreshing || !m_connection) return;
    m_refreshing = true;
    emit refreshingChanged();
    QPointer<AccountSummary> self(this);
    // The lambda captures nothing, since captures would die with the temporary lambda while the
    // coroutine is suspended; parameters are kept in the coroutine's own frame.
    runGuarded([](ConnectionController* connection, QPointer<AccountSummary> summary) -> QCoro::Task<void> {
        co_await connection->loadServers();
        if (summary) {
            summary->m_refreshing = false;
            emit summary->refreshingChanged();
        }
    }(m_connection, self));
}

QString AccountSummary::capitals(const QString& text) {
    // Without the qualification this would call itself endlessly.
    return tovra::app::capitals(text);
}

}  // namespace tovra::app
