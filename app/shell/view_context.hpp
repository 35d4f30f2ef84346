#pragma once

#include "shell/app_context.hpp"
#include "shell/app_router.hpp"
#include "shell/app_startup.hpp"
#include "shell/tray_host.hpp"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <memory>

class QQmlEngine;
class QQuickWindow;

namespace tovra::app {

class Theme;
class UiLanguage;

struct ViewOptions {
    QString startLocation;  // empty: the splash
    std::chrono::milliseconds splashDuration = AppStartup::kSplashDuration;
};

// The long-lived objects of one QML engine's views, made here and nowhere else: the theme, the
// UI language, the router, the start-up and the tray. Wires the sign-in state and the start-up
// into the router, and gives the engine these objects and the application's controllers, which
// the views reach as singletons. Must be destroyed before the engine and the application context.
class ViewContext : public QObject {
    Q_OBJECT

public:
    ViewContext(AppContext& app, QQmlEngine& engine, ViewOptions options = {});
    ~ViewContext() override;

    // The context the engine was given, or null.
    static ViewContext* of(const QObject* engine);

    AppContext& app() { return m_app; }
    Theme& theme() { return *m_theme; }
    UiLanguage& language() { return *m_language; }
    AppRouter& router() { return m_router; }
    AppStartup& startup() { return m_startup; }
    TrayHost& tray() { return m_tray; }

private:
    AppContext& m_app;
    std::unique_ptr<Theme> m_theme;
    std::unique_ptr<UiLanguage> m_language;
    AppRouter m_router;
    AppStartup m_startup;
    TrayHost m_tray;
};

}  // namespace tovra::app
