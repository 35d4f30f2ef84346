/*
 * Builds the objects behind one engine's views in a fixed order: the members, then the theme and
 * the language, the tray, the router's inputs, and last the hand-over of them all to the engine.
 * From then on the router is driven by signals from the auth controller and the start-up, whose
 * handlers read the sender's current value and pass it on.
 */
#include "shell/view_context.hpp"

#include "base/engine_objects.hpp"
#include "base/guarded.hpp"
#include "l10n/ui_language.hpp"
#include "platform/desktop_settings.hpp"
#include "platform/plugin_registry.hpp"
#include "platform/screen_info.hpp"
#include "platform/window_manager.hpp"
#include "theme/theme.hpp"

#include <QQmlEngine>

namespace tovra::app {

ViewContext::ViewContext(AppContext& app, QQmlEngine& engine, ViewOptions options)
    : m_app(app),
      m_router(options.startLocation),
      m_startup(
          [&app] {
              runGuarded(app.settings().load());
              runGuarded(app.auth().restore());
          },
          options.splashDuration),
      m_tray(nullptr) {
    // Without a plug-in registry the theme gets no screen information and the tray neither icon
    // nor window; attach() accepts null for both.
    PluginRegistry* plugins = app.plugins();
    m_theme =
        std::make_unique<Theme>(&app.settings(), makeDesktopSettings(),
                                plugins ? plugins->get<ScreenInfo>(PluginRegistry::kScreenInfo) : nullptr);
    m_language = std::make_unique<UiLanguage>(&engine, &app.settings());
    m_tray.attach(app.connection(), app.settings(),
                  plugins ? plugins->get<TrayIcon>(PluginRegistry::kTray) : nullptr,
                  plugins ? plugins->get<WindowManager>(PluginRegistry::kWindow) : nullptr);

    // The router's inputs, each as it changes: the sign-in state and the splash.
    AuthController& auth = app.auth();
    // The current values are pushed once by hand, because a change that happened before the
    // connections below exist would otherwise not reach the router.
    m_router.setReady(auth.ready());
    m_router.setSignedIn(auth.signedIn());
    m_router.setSplashElapsed(m_startup.splashElapsed());
    m_router.setRefreshTick(m_startup.refreshTick());
    connect(&auth, &AuthController::readyChanged, this, [this, &auth] { m_router.setReady(auth.ready()); });
    connect(&auth, &AuthController::signedInChanged, this,
            [this, &auth] { m_router.setSignedIn(auth.signedIn()); });
    connect(&m_startup, &AppStartup::splashElapsedChanged, this,
            [this] { m_router.setSplashElapsed(m_startup.splashElapsed()); });
    connect(&m_startup, &AppStartup::refreshTickChanged, this,
            [this] { m_router.setRefreshTick(m_startup.refreshTick()); });

    provideTo(engine, *this);
    provideTo(engine, *m_theme);
    provideTo(engine, *m_language);
    provideTo(engine, m_router);
    provideTo(engine, m_startup);
    provideTo(engine, m_tray);
    provideTo(engine, auth);
    provideTo(engine, app.connection());
    provideTo(engine, app.settings());
}

// Defined here, where Theme and UiLanguage are complete types: the header only forward-declares
// them, and unique_ptr needs the full type to delete its object.
ViewContext::~ViewContext() = default;

ViewContext* ViewContext::of(const QObject* engine) {
    return providedBy<ViewContext>(engine);
}

}  // namespace tovra::app
