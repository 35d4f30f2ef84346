#include "stage.hpp"

#include "qt_test_app.hpp"

#include "settings/settings_controller.hpp"
#include "shell/app_router.hpp"

#include <QtQml/qqml.h>
#include <QElapsedTimer>
#include <QTest>

namespace tovra::screenshots {
namespace {

QQuickItem* findIn(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findIn(child, name)) return found;
    return nullptr;
}

}  // namespace

Stage::Stage(const QUrl& backendUrl, DemoEngine& engine, const QString& folder) {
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
    options.app.systemLocale = [] { return QLocale(QLocale::English); };
    options.app.tunnelEngine = &engine;
    options.checkLeftoverTunnel = false;
    m_window.resize(app::kWindowSize);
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
    wait(50);
    router->navigateTo(path);
    wait(400);
}

QQuickItem* Stage::find(const QString& objectName) const {
    return findIn(m_window.contentItem(), objectName);
}

bool Stage::click(const QString& objectName) {
    QQuickItem* item = find(objectName);
    if (!item) return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&m_window, Qt::LeftButton, {}, middle.toPoint());
    wait(50);
    return true;
}

bool Stage::type(const QString& objectName, const QString& text) {
    if (!click(objectName)) return false;
    for (const QChar c : text) QTest::keyClick(&m_window, c.toLatin1());  // ASCII demo texts
    wait(50);
    return true;
}

bool Stage::rightClick(const QString& objectName) {
    QQuickItem* item = find(objectName);
    if (!item) return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(&m_window, Qt::RightButton, {}, middle.toPoint());
    wait(300);
    return true;
}

void Stage::setTrayAvailable(bool available) {
    m_tray->available = available;
    m_windowManager->requestClose();
    m_windowManager->minimized = false;
    m_windowManager->visible = true;
    wait(50);
}

void Stage::key(Qt::Key key) {
    QTest::keyClick(&m_window, key);
    wait(50);
}

void Stage::wait(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool Stage::waitUntil(const std::function<bool()>& done, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QImage Stage::grab() {
    wait(120);
    return m_window.grabWindow();
}

}  // namespace tovra::screenshots
