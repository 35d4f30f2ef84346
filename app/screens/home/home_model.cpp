/*
 * Turns the connection controller's signals into the home screen's bindable properties. The
 * getters read the controller when called and fall back to an empty, zero or disconnected value
 * without one; the server is kept in m_shown instead, so that a real change can be told from a
 * repeated signal. setConnection wires the signals and then announces everything once. Loading
 * runs on a separate path: componentComplete or a window change arms a wait for a swapped frame,
 * and onFirstFrame then starts both loads.
 */
#include "screens/home/home_model.hpp"

#include "backend/announcement.hpp"
#include "base/guarded.hpp"
#include "catalogue/country_codes.hpp"
#include "catalogue/server_catalogue.hpp"
#include "l10n/connection_error_text.hpp"
#include "l10n/language_change.hpp"
#include "screens/shared/view_objects.hpp"

#include <QQuickWindow>

#include <algorithm>

namespace tovra::app {
namespace {

QString fromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString orEmpty(const std::optional<QString>& text) {
    return text.value_or(QString());
}

// While a tunnel is active, the server in use; otherwise the next connection's. The automatic
// label stands for an untested choice that nothing has selected yet.
ServerChoice shownServer(const ConnectionController* connection) {
    if (!connection) return {};
    // An active tunnel already has its server, so the rule here is Chosen or First and never
    // Fastest.
    if (ConnectionController::isActive(connection->state())) {
        return {connection->selectedServer(),
                connection->selectionChosen() ? ServerRule::Chosen : ServerRule::First};
    }
    ServerChoice next = connection->nextServer();
    // Under First the controller's automatic selection replaces the server nextServer gave; if
    // that is null too, the card falls back to the automatic label.
    if (next.rule == ServerRule::First) next.server = connection->selectedServer();
    return next;
}

}  // namespace

HomeModel::HomeModel(QQuickItem* parent) : QQuickItem(parent) {
    connect(this, &QQuickItem::windowChanged, this, &HomeModel::watchWindow);
    // The texts of the row, the automatic server's label and the error follow the translators.
    onLanguageChange(this, [this] {
        emit rowChanged();
        emit serverChanged();
        emit errorCodeChanged();
    });
}

// Both the controller and its latency object are cut off from this item, because the latency
// object is a sender of its own and would otherwise keep calling takeServer for a controller no
// longer shown.
void HomeModel::setConnection(ConnectionController* connection) {
    if (m_connection == connection) return;
    if (m_connection) {
        disconnect(m_connection, nullptr, this, nullptr);
        disconnect(&m_connection->latency(), nullptr, this, nullptr);
    }
    m_connection = connection;
    if (connection) {
        // The state decides which server is shown (the selected one while active, the next one
        // otherwise), so the server is taken again before the row is announced.
        connect(connection, &ConnectionController::stateChanged, this, [this] {
            takeServer();
            emit rowChanged();
            emit announcementChanged();  // hidden while connected
        });
        connect(connection, &ConnectionController::errorCodeChanged, this, &HomeModel::errorCodeChanged);
        connect(connection, &ConnectionController::selectedServerChanged, this, &HomeModel::takeServer);
        connect(connection, &ConnectionController::serversChanged, this, &HomeModel::takeServer);
        connect(&connection->latency(), &ServerLatency::resultsChanged, this, &HomeModel::takeServer);
        connect(connection, &ConnectionController::trafficChanged, this, &HomeModel::trafficChanged);
        connect(connection, &ConnectionController::announcementChanged, this,
                &HomeModel::announcementChanged);
        // Every notification is a rebuild: the elapsed time is read from the clock again.
        connect(connection, &ConnectionController::changed, this, &HomeModel::refreshed);
    }
    emit connectionChanged();
    // Assigned directly rather than through takeServer, since emitAll announces serverChanged
    // whether or not the server differs.
    m_shown = shownServer(connection);
    emitAll();
}

// Several signals lead here for what may be one change, so serverChanged goes out only when the
// server or its rule differs. The same server moving from First to Fastest still counts. Servers
// are compared by pointer: an equal entry at another address is a change.
void HomeModel::takeServer() {
    const ServerChoice shown = shownServer(m_connection);
    if (shown.server == m_shown.server && shown.rule == m_shown.rule) return;
    m_shown = shown;
    emit serverChanged();
}

void HomeModel::setColors(const AppColors& colors) {
    if (m_colors == colors) return;
    m_colors = colors;
    // The row carries colours resolved from the palette, so it has to be read again as well.
    emit colorsChanged();
    emit rowChanged();
}

void HomeModel::emitAll() {
    emit rowChanged();
    emit errorCodeChanged();
    emit serverChanged();
    emit trafficChanged();
    emit refreshed();
    emit announcementChanged();
}

HomeStateRow HomeModel::row() const {
    // Without a controller the screen shows the Disconnected row.
    const auto state = m_connection ? m_connection->state() : ConnectionController::VpnState::Disconnected;
    return homeStateRow(state, m_colors);
}

QString HomeModel::errorCode() const {
    return m_connection ? m_connection->errorCode() : QString();
}

QString HomeModel::errorText() const {
    const QString code = errorCode();
    return code.isEmpty() ? QString() : connectionErrorText(code);
}

QString HomeModel::serverTitle() const {
    const ServerEntryPtr& server = m_shown.server;
    if (!server) return fromUtf8(automaticServerLabel());
    return fromUtf8(displayName(server->name));
}

QString HomeModel::serverLabel() const {
    return fromUtf8(app::serverLabel(m_shown.server.get()));
}

QString HomeModel::countryCode() const {
    const ServerEntryPtr& server = m_shown.server;
    if (!server) return {};
    return fromUtf8(app::countryCode(server->name).value_or(std::string()));
}

double HomeModel::sentBytes() const {
    return m_connection ? static_cast<double>(m_connection->sentBytes()) : 0.0;
}

double HomeModel::receivedBytes() const {
    return m_connection ? static_cast<double>(m_connection->receivedBytes()) : 0.0;
}

bool HomeModel::hasConnectedSince() const {
    return m_connection && m_connection->connectedSince().isValid();
}

double HomeModel::elapsedSeconds() const {
    // This check also covers a null controller, which the lines below dereference. The integer
    // division drops the fraction: 61,999 ms reads as 61 seconds.
    if (!hasConnectedSince()) return 0.0;
    // A start in the future (the clock moved back) reads as zero.
    return static_cast<double>(
        std::max<qint64>(0, m_connection->connectedSince().msecsTo(m_connection->now()) / 1000));
}

// The card stays up while connecting, reconnecting or in error; only Connected hides it. Because
// the state takes part, the stateChanged handler has to emit announcementChanged too.
bool HomeModel::announcementShown() const {
    return m_connection && m_connection->announcement().has_value() &&
           m_connection->state() != ConnectionController::VpnState::Connected;
}

QString HomeModel::announcementTitle() const {
    return m_connection && m_connection->announcement() ? orEmpty(m_connection->announcement()->title)
                                                        : QString();
}

QString HomeModel::announcementBody() const {
    return m_connection && m_connection->announcement() ? orEmpty(m_connection->announcement()->body)
                                                        : QString();
}

QString HomeModel::announcementImage() const {
    return m_connection && m_connection->announcement() ? orEmpty(m_connection->announcement()->imageUrl)
                                                        : QString();
}

QString HomeModel::announcementLink() const {
    return m_connection && m_connection->announcement() ? orEmpty(m_connection->announcement()->linkUrl)
                                                        : QString();
}

QColor HomeModel::announcementAccent() const {
    const QString severity =
        m_connection && m_connection->announcement() ? m_connection->announcement()->severity : QString();
    return QColor::fromString(app::announcementAccent(severity));
}

void HomeModel::toggle() {
    if (m_connection) runGuarded(m_connection->toggle());
}

// A controller bound in QML is already set by now, so the application's is taken only when there
// is none. The base call comes first because watchWindow tests isComponentComplete(). A window
// that arrived before completion was turned away there, so it is offered again here.
void HomeModel::componentComplete() {
    QQuickItem::componentComplete();
    if (!m_connection) {
        if (auto* views = viewContextOf(this)) setConnection(&views->app().connection());
    }
    watchWindow(window());
}

// A live m_frame keeps a second window change from connecting twice. The connection is queued
// because frameSwapped can be emitted on the render thread, while the loads belong on this
// object's thread. update() requests a frame, as an idle window might not swap one by itself.
void HomeModel::watchWindow(QQuickWindow* w) {
    if (m_loadsStarted || !w || m_frame || !isComponentComplete()) return;
    m_frame = connect(w, &QQuickWindow::frameSwapped, this, &HomeModel::onFirstFrame, Qt::QueuedConnection);
    w->update();
}

void HomeModel::onFirstFrame() {
    // Frames swapped before the disconnect may have queued further calls, and the flag turns those
    // into no-ops.
    if (m_loadsStarted) return;
    m_loadsStarted = true;
    disconnect(m_frame);
    if (!m_connection) return;
    auto* views = viewContextOf(this);
    const QString locale = announcementLocale(views ? views->app().settings().language() : QString());
    // Neither is awaited: the controller notifies when each is done.
    runGuarded(m_connection->loadServers());
    runGuarded(m_connection->loadAnnouncement(locale));
}

}  // namespace tovra::app
