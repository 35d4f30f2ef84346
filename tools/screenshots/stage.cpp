#include "stage.hpp"

#include "qt_test_app.hpp"

#include "settings/settings_controller.hpp"
#include "shell/app_router.hpp"

#include <QtQml/qqml.h>
#include <QElapsedTimer>

namespace tovra::screenshots {

Stage::Stage(const QUrl& backendUrl, test::ScriptedEngine& engine, const QString& folder) {
    // Each simulated input is followed by 50 ms of event handling, so its effect is there when the
    // next one comes.
    m_driver.afterEvent = [this] { wait(50); };
    m_screen->reduceMotionOn = true;
    m_plugins.add<app::SecureStore>(app::PluginRegistry::kSecureStorage, m_secure);
    m_plugins.add<app::ScreenInfo>(app::PluginRegistry::kScreenInfo, m_screen);
    m_plugins.add<app::TrayIcon>(app::PluginRegistry::kTray, m_tray);
    m_plugins.add<app::UrlOpener>(app::PluginRegistry::kUrlOpener, m_opener);
    m_plugins.add<app::WindowManager>(app::PluginRegistry::kWindow, m_windowManager);

    app::BootstrapOptions options;
    options.app.settingsPath = folder + QStringLiteral("/settings.json");
    options.app.tokenPath = folder + QStringLiteral("/token");
    options.app.backendUrl = backendUrl;
    // A fixed locale keeps the pictures independent of the machine's own.
    options.app.systemLocale = [] { return QLocale(QLocale::English); };
    // Only the address is passed on, so the engine must outlive this Stage.
    options.app.tunnelEngine = &engine;
    options.checkLeftoverTunnel = false;
    options.notifier = {};  // the states it stages must not pop up on the desktop
    m_window.resize(app::kWindowSize);
    // The bootstrap gets pointers to members declared before it, which are therefore destroyed
    // after it.
    m_bootstrap = std::make_unique<app::Bootstrap>(app::HostContext{&m_plugins, &m_engine, &m_window, {}},
                                                   std::move(options));
    m_bootstrap->run();
    m_window.show();
}

Stage::~Stage() = default;

void Stage::look(const QString& theme, const QString& language) {
    auto& settings = context().settings();
    test::run(settings.updateSettings(QVariantMap{{QStringLiteral("theme"), theme}}));
    test::run(settings.setLanguage(language));
}

void Stage::go(const QString& path) {
    auto* router = m_engine.singletonInstance<app::AppRouter*>(qmlTypeId("Tovra.shell", 1, 0, "AppRouter"));
    // Signed out, every unknown place leads to the sign-in screen, which would then stay as it
    // was: the two sign-in screens go by way of each other.
    const QString elsewhere = path == QLatin1String("/login")      ? QStringLiteral("/register")
                              : path == QLatin1String("/register") ? QStringLiteral("/login")
                                                                   : QStringLiteral("/__elsewhere");
    router->navigateTo(elsewhere);
    // Lets the detour take effect; without it the second navigation could replace the first, and
    // the old screen would stay.
    wait(50);
    router->navigateTo(path);
    wait(400);
}

QQuickItem* Stage::find(const QString& objectName) const {
    return m_driver.visible(objectName);
}

bool Stage::click(const QString& objectName) {
    return m_driver.click(find(objectName));
}

bool Stage::type(const QString& objectName, const QString& text) {
    return m_driver.type(find(objectName), text);
}

bool Stage::rightClick(const QString& objectName) {
    if (!m_driver.click(find(objectName), Qt::RightButton)) return false;
    wait(250);  // the menu opens
    return true;
}

void Stage::setTrayAvailable(bool available) {
    m_tray->available = available;
    // The close request makes the program look at the tray again. It may hide or minimise the
    // window in reply, so both states are put back below.
    m_windowManager->requestClose();
    m_windowManager->minimized = false;
    m_windowManager->visible = true;
    wait(50);
}

void Stage::key(Qt::Key key) {
    m_driver.key(key);
}

void Stage::wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Stage::waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    // Checked before any event is handled, so a condition that already holds returns at once.
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QImage Stage::grab() {
    // Lets pending changes reach the window before it is captured.
    wait(120);
    return m_window.grabWindow();
}

}  // namespace tovra::screenshots
