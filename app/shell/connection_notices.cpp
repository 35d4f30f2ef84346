/*
 * Turns steps of the VPN state into desktop notifications. The decision is a free function that
 * depends only on the two states, the error code and the server, while ConnectionNotices supplies
 * those values and sends the result. The controller's signal carries no previous state, so the
 * object remembers the last one it saw and compares it with the current one on each signal.
 */
#include "shell/connection_notices.hpp"

#include "catalogue/server_catalogue.hpp"
#include "l10n/connection_error_text.hpp"
#include "platform/desktop_notifier.hpp"
#include "settings/settings_controller.hpp"

#include <QCoreApplication>

#include <utility>

namespace tovra::app {
namespace {

using VpnState = ConnectionController::VpnState;

// English sources; the translations are in the .ts files under "ConnectionNotices".
constexpr const char* kConnected = QT_TRANSLATE_NOOP("ConnectionNotices", "VPN connected");
constexpr const char* kServer = QT_TRANSLATE_NOOP("ConnectionNotices", "Server: %1");
constexpr const char* kDisconnected = QT_TRANSLATE_NOOP("ConnectionNotices", "VPN disconnected");
constexpr const char* kByUser = QT_TRANSLATE_NOOP("ConnectionNotices", "You ended the connection.");
constexpr const char* kByService =
    QT_TRANSLATE_NOOP("ConnectionNotices", "The connection was ended by the tunnel service.");
constexpr const char* kError = QT_TRANSLATE_NOOP("ConnectionNotices", "Connection Error");

// Translates at the moment of the call, so a notice follows the language installed then; the
// constants above keep the English source.
QString text(const char* source) {
    return QCoreApplication::translate("ConnectionNotices", source);
}

ConnectionNotice errorNotice(const QString& code) {
    return {text(kError), connectionErrorText(code)};
}

}  // namespace

// Handles every state without a default label, so that a compiler can warn when a new state is
// added.
std::optional<ConnectionNotice> connectionNotice(VpnState before, VpnState after, const QString& errorCode,
                                                 const ServerEntry* server) {
    if (before == after) return std::nullopt;
    switch (after) {
        case VpnState::Connected:
            return ConnectionNotice{text(kConnected),
                                    text(kServer).arg(QString::fromStdString(serverLabel(server)))};
        case VpnState::Error:
            return errorNotice(errorCode);
        case VpnState::Disconnected:
            // A disconnect clears the code; one that is still there belongs to an error that
            // was told already (the watchdog stops the engine after its error) or is told now
            // (a connect without the service's permission ends disconnected).
            if (before == VpnState::Connecting) {
                if (!errorCode.isEmpty()) return errorNotice(errorCode);
                // No code means that nothing failed, as when a connection attempt is given up
                // before it is up.
                return std::nullopt;
            }
            if (before == VpnState::Disconnecting) {
                if (!errorCode.isEmpty()) return std::nullopt;
                return ConnectionNotice{text(kDisconnected), text(kByUser)};
            }
            if (before == VpnState::Connected || before == VpnState::Reconnecting)
                return ConnectionNotice{text(kDisconnected), text(kByService)};
            // Reached from Error: that step only clears a failure whose notice went out on
            // entering Error.
            return std::nullopt;
        case VpnState::Connecting:
        case VpnState::Reconnecting:
        case VpnState::Disconnecting:
            return std::nullopt;
    }
    return std::nullopt;
}

ConnectionNotices::ConnectionNotices(ConnectionController& connection, SettingsController& settings,
                                     DesktopNotifier& notifier, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_settings(settings),
      m_notifier(notifier),
      m_last(connection.state()) {
    // The current state was stored in m_last above, so the state at construction is never
    // announced by itself.
    connect(&m_connection, &ConnectionController::stateChanged, this, &ConnectionNotices::onStateChanged);
}

void ConnectionNotices::onStateChanged() {
    // m_last is updated before the setting is checked. Otherwise, after a time with notifications
    // off, the next notice would be judged against an outdated state.
    const VpnState before = std::exchange(m_last, m_connection.state());
    if (!m_settings.notifications()) return;
    // The server the tunnel uses: the selection, else the one the controller's rule picks.
    ServerEntryPtr server = m_connection.selectedServer();
    // Without a selection, selectedServer gives null and the label comes from the controller's own
    // choice.
    if (!server) server = m_connection.nextServer().server;
    const auto notice = connectionNotice(before, m_last, m_connection.errorCode(), server.get());
    if (notice) m_notifier.show(notice->summary, notice->body);
}

}  // namespace tovra::app
