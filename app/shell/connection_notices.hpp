#pragma once

#include "tunnel/connection_controller.hpp"

#include <QObject>
#include <QString>

#include <optional>

namespace tovra::app {

class DesktopNotifier;
class SettingsController;

// What one desktop notification says, in the language of the translators installed now.
struct ConnectionNotice {
    QString summary;
    QString body;
    friend bool operator==(const ConnectionNotice&, const ConnectionNotice&) = default;
};

// The notice that one step of the connection state calls for, or none:
// - into Connected: "VPN connected" with the server's label;
// - Disconnecting into Disconnected: the user's disconnect; Connected (or Reconnecting) straight
//   into Disconnected: the tunnel went down without being asked;
// - into Error, or a connect that ends Disconnected with an error code (no permission): the
//   home screen's banner text for the code.
// Every other step (connecting, the Error → Disconnected of a reset, ...) says nothing.
std::optional<ConnectionNotice> connectionNotice(ConnectionController::VpnState before,
                                                 ConnectionController::VpnState after,
                                                 const QString& errorCode, const ServerEntry* server);

// Sends the notices of the connection controller's state changes to the desktop while the
// "notifications" setting is on. Only steps of the controller notify: the start-up's stop of a
// tunnel left from an earlier run goes to the service alone and says nothing.
class ConnectionNotices : public QObject {
    Q_OBJECT
public:
    ConnectionNotices(ConnectionController& connection, SettingsController& settings,
                      DesktopNotifier& notifier, QObject* parent = nullptr);

private:
    void onStateChanged();

    ConnectionController& m_connection;
    SettingsController& m_settings;
    DesktopNotifier& m_notifier;
    ConnectionController::VpnState m_last;
};

}  // namespace tovra::app
