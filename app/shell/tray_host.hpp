#pragma once

#include "platform/tray_icon.hpp"
#include "tunnel/connection_controller.hpp"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

#include <vector>

namespace tovra::app {

class SettingsController;
class WindowManager;

// The tray icon's image for a connection state (a resource path).
QString trayIconFile(ConnectionController::VpnState state);

// The tray menu, top to bottom: the status line and, when a server with a name is selected, its
// name (both disabled), a separator, connect or disconnect, show, a separator, quit. The texts
// are those of `language` (the settings' code as stored).
std::vector<TrayIcon::MenuEntry> trayMenu(ConnectionController::VpnState state, const QString& serverName,
                                          const QString& language);

// What the tray shows depends on these three only; the menu is built again when this changes, so
// traffic updates do not rebuild it.
QString traySignature(ConnectionController::VpnState state, const QString& serverName,
                      const QString& language);

// Keeps the tray icon and its menu in step with the connection and the settings, answers the
// tray's clicks and the window's close button (which hides the window), and runs the quit
// sequence: disconnect and wait, remove the icon, let the window close, destroy the window.
// Placed once in the root view; takes the controllers and the host's tray and window plug-ins
// from the application context when the view is complete.
class TrayHost : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

public:
    explicit TrayHost(QObject* parent = nullptr);
    ~TrayHost() override;

    // Starts with these; later calls do nothing. `tray` and `window` may be null (no plug-in) and
    // must outlive this object.
    void attach(ConnectionController& connection, SettingsController& settings, TrayIcon* tray,
                WindowManager* window);

    void classBegin() override {}
    void componentComplete() override;

private:
    QString signature() const;
    QString serverName() const;
    void refresh();
    void build();
    void onMenuClicked(const QString& key);
    void showWindow();
    void hideWindow();
    void quit();
    static QCoro::Task<void> quitSequence(QPointer<TrayHost> host, ConnectionController* connection,
                                          TrayIcon* tray, WindowManager* window);

    ConnectionController* m_connection = nullptr;
    SettingsController* m_settings = nullptr;
    TrayIcon* m_tray = nullptr;
    WindowManager* m_window = nullptr;
    QString m_signature;
    std::vector<TrayIcon::MenuEntry> m_menu;  // what the tray shows now: clicks are checked against it
    bool m_quitting = false;
    bool m_removed = false;  // the icon is gone for good: nothing builds it again
};

}  // namespace tovra::app
