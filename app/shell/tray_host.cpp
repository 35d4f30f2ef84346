/*
 * Keeps the tray icon and its menu in step with the connection and carries out what the user picks
 * there. Change signals lead to refresh, which compares a text signature of the menu and calls
 * build only when something visible differs. Clicks come back as entry keys and are checked
 * against the menu last set. Closing the window hides it while a tray is available, and quitting
 * is a one-way sequence of disconnect, icon removal and window destruction. Calls into the tray
 * and window plug-ins run as guarded steps, so one failing does not stop the next.
 */
#include "shell/tray_host.hpp"

#include "base/debug_log.hpp"
#include "base/engine_objects.hpp"
#include "base/guarded.hpp"
#include "catalogue/server_catalogue.hpp"
#include "l10n/language_change.hpp"
#include "l10n/tray_texts.hpp"
#include "platform/plugin_registry.hpp"
#include "platform/window_manager.hpp"
#include "settings/settings_controller.hpp"

#include <QGuiApplication>
#include <QMetaEnum>

#include <algorithm>
#include <exception>
#include <functional>

namespace tovra::app {
namespace {

using VpnState = ConnectionController::VpnState;
using Entry = TrayIcon::MenuEntry;

// Runs one step; a failure is logged and stops nothing else.
void guardedStep(const char* what, const std::function<void()>& step) {
    try {
        step();
    } catch (...) {
        DebugLog::write(QStringLiteral("[tray] ") + QLatin1String(what) + QStringLiteral(" failed: ") +
                        describeError(std::current_exception()));
    }
}

// runGuarded accepts only a task without a result, so this wraps connect and drops what it
// returns. The controller is held by reference and must outlive the attempt.
QCoro::Task<void> connectIgnoringResult(ConnectionController& connection) {
    co_await connection.connect();
}

QString statusKey(VpnState state) {
    switch (state) {
        case VpnState::Connected:
            return QStringLiteral("connected");
        case VpnState::Connecting:
        case VpnState::Reconnecting:
        case VpnState::Disconnecting:
            return QStringLiteral("connecting");
        case VpnState::Disconnected:
        // An error reads as "disconnected" in the menu; the menu has no wording of its own for it.
        case VpnState::Error:
            break;
    }
    return QStringLiteral("disconnected");
}

Entry separator() {
    // Marked disabled and given an empty key, so it can never match a click.
    return Entry{QString(), QString(), Entry::Kind::Separator, true};
}

}  // namespace

QString trayIconFile(VpnState state) {
    return state == VpnState::Connected
               ? QStringLiteral(":/qt/qml/Tovra/assets/images/tray_icon_connected.ico")
               : QStringLiteral(":/qt/qml/Tovra/assets/images/tray_icon.ico");
}

std::vector<Entry> trayMenu(VpnState state, const QString& serverName) {
    // Only Connected gets the filled mark and "disconnect"; every other state gets the hollow mark
    // and "connect". With a server name the menu has seven entries, without one six.
    const bool connected = state == VpnState::Connected;
    const QString mark = connected ? QStringLiteral("\u25CF") : QStringLiteral("\u25CB");
    std::vector<Entry> menu;
    menu.push_back({QStringLiteral("status"), mark + QStringLiteral("  ") + trayText(statusKey(state)),
                    Entry::Kind::Normal, true});
    if (!serverName.isEmpty())
        menu.push_back(
            {QStringLiteral("server"), QStringLiteral("   ") + serverName, Entry::Kind::Normal, true});
    menu.push_back(separator());
    const QString action = connected ? QStringLiteral("disconnect") : QStringLiteral("connect");
    menu.push_back({action, trayText(action), Entry::Kind::Normal, false});
    menu.push_back({QStringLiteral("show"), trayText(u"show"), Entry::Kind::Normal, false});
    menu.push_back(separator());
    menu.push_back({QStringLiteral("quit"), trayText(u"quit"), Entry::Kind::Normal, false});
    return menu;
}

QString traySignature(VpnState state, const std::vector<Entry>& menu) {
    // Starts with the state's name because Connecting and Reconnecting give the same menu but are
    // still different states. Each entry then adds its key, label and a sign, so a separator
    // becomes "|:-" and an enabled entry ends in "+". Labels are included, so a change of language
    // alters the signature too.
    QString out = QLatin1String(QMetaEnum::fromType<VpnState>().valueToKey(static_cast<int>(state)));
    for (const Entry& entry : menu)
        out += QLatin1Char('|') + entry.key + QLatin1Char(':') + entry.label +
               QLatin1Char(entry.disabled ? '-' : '+');
    return out;
}

TrayHost::TrayHost(QObject* parent) : QObject(parent) {}

TrayHost::~TrayHost() {
    // The listeners capture this object, so they must be cleared before it goes; the tray and the
    // window must therefore still exist now. The guard also keeps an exception from leaving the
    // destructor, which would end the program.
    if (m_tray) guardedStep("unregistering from the tray", [this] { m_tray->setListener({}); });
    if (m_window) guardedStep("unregistering from the window", [this] { m_window->setCloseListener({}); });
}

TrayHost* TrayHost::create(QQmlEngine* engine, QJSEngine*) {
    if (auto* given = providedBy<TrayHost>(engine)) {
        // The host belongs to C++ code, so the QML engine must not delete it.
        QJSEngine::setObjectOwnership(given, QJSEngine::CppOwnership);
        return given;
    }
    DebugLog::write(QStringLiteral("[tray] no tray made for this view; none shown"));
    return new TrayHost(nullptr);
}

void TrayHost::attach(ConnectionController& connection, SettingsController& settings, TrayIcon* tray,
                      WindowManager* window) {
    // Attaching works once; a second call would connect the signals twice. Tray and window may
    // both be null, and each use of them below allows for that.
    if (m_connection != nullptr) return;
    m_connection = &connection;
    m_settings = &settings;
    m_tray = tray;
    m_window = window;
    if (m_tray) {
        guardedStep("registering with the tray", [this] {
            TrayIcon::Listener listener;
            // Either button opens the menu; releases mean nothing here.
            listener.pressed = [this](TrayIcon::Button) {
                guardedStep("menu pop-up", [this] { m_tray->popUpMenu(); });
            };
            listener.menuClicked = [this](const QString& key) { onMenuClicked(key); };
            m_tray->setListener(std::move(listener));
        });
    }
    if (m_window) {
        guardedStep("registering with the window",
                    [this] { m_window->setCloseListener([this] { closeWindow(); }); });
    }
    updateTrayAvailable();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Availability can change while the program runs, so it is asked for again whenever
            // the program becomes active.
            if (state == Qt::ApplicationActive) updateTrayAvailable();
        });
    }
    connect(m_connection, &ConnectionController::changed, this, &TrayHost::refresh);
    connect(m_settings, &SettingsController::changed, this, &TrayHost::refresh);
    onLanguageChange(this, [this] { refresh(); });
    // Stored before the first build so that a later refresh has something to compare with and
    // skips signals that change nothing in the menu.
    m_signature = signature();
    build();
}

QString TrayHost::serverName() const {
    const ServerEntryPtr server = m_connection->selectedServer();
    // The menu shows the name as it came, flag and all, but never its controls or direction marks.
    return server ? QString::fromStdString(plainName(server->name)) : QString();
}

QString TrayHost::signature() const {
    return traySignature(m_connection->state(), trayMenu(m_connection->state(), serverName()));
}

void TrayHost::refresh() {
    QString next = signature();
    // The settings controller's signal also fires for settings the tray does not show; those end
    // here.
    if (next == m_signature) return;
    m_signature = std::move(next);
    build();
}

void TrayHost::build() {
    // After removal nothing may touch the icon again, even though change signals can still arrive
    // while the program is ending.
    if (!m_tray || m_removed) return;
    const VpnState state = m_connection->state();
    // Each part on its own: an icon that cannot be set keeps the old one and the menu still follows.
    guardedStep("setting the icon", [&] { m_tray->setIcon(trayIconFile(state)); });
    std::vector<Entry> menu = trayMenu(state, serverName());
    guardedStep("setting the menu", [&] {
        m_tray->setMenu(menu);
        // Reached only when setMenu did not throw, so m_menu stays the menu that the user actually
        // sees.
        m_menu = std::move(menu);
    });
}

void TrayHost::onMenuClicked(const QString& key) {
    // Once quitting, nothing may start a tunnel that would outlive the program.
    if (m_quitting) return;
    // A click may arrive after the menu was replaced: a late "connect" is dropped once the menu
    // offers "disconnect". The information rows are disabled and fail the same test.
    const bool known = std::any_of(m_menu.begin(), m_menu.end(), [&](const Entry& e) {
        return e.kind == Entry::Kind::Normal && !e.disabled && e.key == key;
    });
    if (!known) return;
    if (key == QLatin1String("connect"))
        runGuarded(connectIgnoringResult(*m_connection));
    else if (key == QLatin1String("disconnect"))
        runGuarded(m_connection->disconnect());
    else if (key == QLatin1String("show"))
        showWindow();
    else if (key == QLatin1String("quit"))
        quit();
}

void TrayHost::showWindow() {
    if (!m_window) return;
    guardedStep("showing the window", [this] {
        // A minimised window is restored first, so that showing and focusing act on a window that
        // is open.
        if (m_window->isMinimized()) m_window->restore();
        m_window->show();
        m_window->focus();
    });
}

void TrayHost::updateTrayAvailable() {
    bool available = false;
    if (m_tray && !m_removed) {
        // If the question throws, available keeps its false, and the window is minimised on
        // closing instead of hidden.
        guardedStep("asking for the notification area", [&] { available = m_tray->isAvailable(); });
    }
    if (available == m_trayAvailable) return;
    m_trayAvailable = available;
    emit trayAvailableChanged();
}

void TrayHost::closeWindow() {
    // Asked again at this very moment, because a window hidden without a tray icon would leave the
    // user no way to bring it back.
    updateTrayAvailable();
    if (m_trayAvailable)
        guardedStep("hiding the window", [this] { m_window->hide(); });
    else
        guardedStep("minimising the window", [this] { m_window->minimize(); });
}

void TrayHost::quit() {
    if (m_quitting || m_connection == nullptr) return;
    // Never reset: a second quit returns early and menu clicks are ignored from now on.
    m_quitting = true;
    runGuarded(quitSequence(QPointer<TrayHost>(this), m_connection, m_tray, m_window));
}

// Takes what it needs up front: the view holding this host may go away while the disconnect runs,
// and quitting still has to reach the window's end.
QCoro::Task<void> TrayHost::quitSequence(QPointer<TrayHost> host, ConnectionController* connection,
                                         TrayIcon* tray, WindowManager* window) {
    try {
        // A failed disconnect is logged and quitting goes on, so an unreachable service cannot
        // keep the program open.
        co_await connection->disconnect();
    } catch (...) {
        DebugLog::write(QStringLiteral("[tray] disconnect before quitting failed: ") +
                        describeError(std::current_exception()));
    }
    // The host may have been destroyed during the wait, hence the QPointer. The flag is set before
    // the icon is removed so that no refresh sets it again.
    if (host) host->m_removed = true;
    if (tray) guardedStep("removing the icon", [tray] { tray->remove(); });
    if (window) {
        // Separate steps, so that the window is still destroyed when switching this off fails.
        guardedStep("switching prevent-close off", [window] { window->setPreventClose(false); });
        guardedStep("destroying the window", [window] { window->destroy(); });
    }
    co_return;  // g++ 12 warns about a coroutine that ends after a try block without one
}

}  // namespace tovra::app
