#pragma once

#include "platform/desktop_notifier.hpp"
#include "shell/app_context.hpp"
#include "shell/connection_notices.hpp"
#include "shell/host_context.hpp"
#include "shell/view_context.hpp"

#include <QSize>
#include <QUrl>

#include <functional>
#include <memory>

class QQuickItem;

namespace tovra::app {

class WindowManager;

inline constexpr QSize kWindowSize{460, 860};
inline constexpr char kWindowTitle[] = "TovraVPN";

// Applies the window options in their order (title bar, leave full screen, unmaximise, restore,
// size, centre, minimum, maximum, title), then prevent-close, show and focus. Throws what the
// window plug-in throws.
void applyWindowOptions(WindowManager& window);

// The desktop's notifier with the program's name and icon; a notification that cannot be shown is
// logged ("[platform] desktop notification failed: "), once until one is shown again.
std::unique_ptr<DesktopNotifier> programNotifier();

struct BootstrapOptions {
    AppOptions app;
    ViewOptions views;  // the start route comes from the arguments (--route=PATH)
    QUrl rootView = QUrl(QStringLiteral("qrc:/qt/qml/Tovra/screens/AppRoot.qml"));
    QUrl fatalView = QUrl(QStringLiteral("qrc:/qt/qml/Tovra/shell/FatalErrorView.qml"));
    bool checkLeftoverTunnel = true;  // ask the service once whether a tunnel is still up
    // Where the notices of connection events go; empty: nowhere (tools that drive the views on
    // their own, and must not pop up on the desktop of the person running them).
    std::function<std::unique_ptr<DesktopNotifier>()> notifier = &programNotifier;
};

// The application's start-up, step by step: error handlers, the window, the settings half of the
// store, the long-lived objects with the notices of connection events, the root view. Lives until
// the process ends.
class Bootstrap {
public:
    Bootstrap(HostContext host, BootstrapOptions options = {});
    ~Bootstrap();

    // 0 once a view (the root view, or the fatal-error view in its place) stands in the window.
    int run();

    AppContext* context() { return m_context.get(); }
    ViewContext* views() { return m_views.get(); }
    QQuickItem* rootItem() { return m_root; }

private:
    void applyArguments();
    void installHandlers();
    void prepareWindow();
    void openStorage();
    bool startRootView();
    QQuickItem* createView(const QUrl& url);

    HostContext m_host;
    BootstrapOptions m_options;
    std::unique_ptr<SecureStore> m_fallbackSecure;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<ViewContext> m_views;
    std::unique_ptr<DesktopNotifier> m_notifier;
    std::unique_ptr<ConnectionNotices> m_notices;
    QQuickItem* m_root = nullptr;
};

}  // namespace tovra::app
