#pragma once

#include "platform/tray_icon.hpp"
#include "tunnel/connection_controller.hpp"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

#include <vector>

namespace tovra::app {

class SettingsController;
class WindowManager;

// The tray icon's image for a connection state (a resource path).
QString trayIconFile(ConnectionController::VpnState state);

// The tray menu, top to bottom: the status line and, when a server with a name is selected, its
// name (both disabled), a separator, connect or disconnect, show, a separator, quit. The texts
// are those of the translators installed now (trayText).
std::vector<TrayIcon::MenuEntry> trayMenu(ConnectionController::VpnState state, const QString& serverName);

// What the tray shows: the state (its icon) and the menu's entries. The tray is built again only
// when this changes, so traffic updates and a language change that leaves the texts as they were
// do not rebuild it.
QString traySignature(ConnectionController::VpnState state, const std::vector<TrayIcon::MenuEntry>& menu);

// Keeps the tray icon and its menu in step with the connection and the settings, answers the
// tray's clicks and the window's close button, and runs the quit sequence: disconnect and wait,
// remove the icon, let the window close, destroy the window.
// The close button hides the window while the desktop has a notification area; without one (a
// desktop with no StatusNotifierItem host and no X11 tray) it minimises the window instead, so
// that the program can always be found again, and the window offers `quit` itself
// (`trayAvailable` false). Availability is asked again at every close and whenever the program
// becomes the active one, since a panel may come or go while the program runs.
// Made once by the application, which attaches the controllers and the host's tray and window
// plug-ins; the views reach it as a singleton.
class TrayHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY trayAvailableChanged)

public:
    // Not default-constructible, so that QML takes the engine's tray host from create().
    explicit TrayHost(QObject* parent);
    ~TrayHost() override;

    // Starts with these; later calls do nothing. `tray` and `window` may be null (no plug-in) and
    // must outlive this object.
    void attach(ConnectionController& connection, SettingsController& settings, TrayIcon* tray,
                WindowManager* window);

    // The tray host of a QML engine: the one the application gave it, else an unattached one.
    static TrayHost* create(QQmlEngine* engine, QJSEngine* js);

    // Whether closing the window can hide it in the notification area (as last asked).
    bool trayAvailable() const { return m_trayAvailable; }
    // The tray menu's "quit": disconnect and wait, then end the program. Also the window's own
    // way to quit.
    Q_INVOKABLE void quit();

signals:
    void trayAvailableChanged();

private:
    QString signature() const;
    QString serverName() const;
    void refresh();
    void build();
    void onMenuClicked(const QString& key);
    void showWindow();
    void closeWindow();
    void updateTrayAvailable();
    static QCoro::Task<void> quitSequence(QPointer<TrayHost> host, ConnectionController* connection,
                                          TrayIcon* tray, WindowManager* window);

    ConnectionController* m_connection = nullptr;
    SettingsController* m_settings = nullptr;
    TrayIcon* m_tray = nullptr;
    WindowManager* m_window = nullptr;
    QString m_signature;
    std::vector<TrayIcon::MenuEntry> m_menu;  // what the tray shows now: clicks are checked against it
    bool m_trayAvailable = false;
    bool m_quitting = false;
    bool m_removed = false;  // the icon is gone for good: nothing builds it again
};

}  // namespace tovra::app
