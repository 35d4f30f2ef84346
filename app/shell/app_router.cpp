/*
 * Decides which location is shown. navigateTo passes a requested path through m_rule until the
 * rule lets it stay, then stores the result and emits locationChanged; route kind and tab are
 * derived from what was stored. A changed input sends the current location through the rule again,
 * so a change of state alone can move the user, for example from "/splash" to "/login".
 */
#include "shell/app_router.hpp"

#include "base/engine_objects.hpp"

#include <QCoreApplication>
#include <QVariantMap>

#include <array>

namespace tovra::app {
namespace {

struct Tab {
    const char* path;
    const char* iconName;  // Material Symbols name
    const char* label;
};

// An entry's position is its tab index. No path may be a prefix of a later one, or tabIndexFor
// would stop too early.
constexpr std::array<Tab, 4> kTabs = {{
    {"/home", "shield", QT_TRANSLATE_NOOP("MainShell", "Home")},
    {"/servers", "dns", QT_TRANSLATE_NOOP("MainShell", "Servers")},
    {"/account", "person", QT_TRANSLATE_NOOP("MainShell", "Account")},
    {"/settings", "settings", QT_TRANSLATE_NOOP("MainShell", "Settings")},
}};

bool isAuthPage(const QString& path) {
    return path == QLatin1String("/login") || path == QLatin1String("/register");
}

}  // namespace

// Start-up is checked before sign-in, so signedIn has no effect until both start-up flags are set.
// Each target is a path that the same state accepts, so one redirect is enough: signed out,
// "/home" goes to "/login", which stays.
std::optional<QString> redirectFor(const QString& path, bool ready, bool splashElapsed, bool signedIn) {
    if (!ready || !splashElapsed) {
        if (path == QLatin1String("/splash")) return std::nullopt;
        return QStringLiteral("/splash");
    }
    if (!signedIn) {
        if (isAuthPage(path)) return std::nullopt;
        return QStringLiteral("/login");
    }
    if (isAuthPage(path) || path == QLatin1String("/splash")) return QStringLiteral("/home");
    return std::nullopt;
}

int tabIndexFor(const QString& path) {
    for (std::size_t i = 0; i < kTabs.size(); ++i)
        if (path.startsWith(QLatin1String(kTabs[i].path))) return static_cast<int>(i);
    return 0;
}

QString tabPath(int index) {
    if (index < 0 || index >= static_cast<int>(kTabs.size())) return QStringLiteral("/home");
    return QLatin1String(kTabs[static_cast<std::size_t>(index)].path);
}

AppRouter::AppRouter(const QString& startLocation, QObject* parent)
    : QObject(parent),
      m_location((startLocation.isEmpty() || startLocation == QLatin1String("/")) ? QStringLiteral("/splash")
                                                                                  : startLocation) {
    // Captures this and not copies of the flags, so each call sees their current values. The start
    // location is not put through the rule here, only at the first navigation or input change.
    m_rule = [this](const QString& path) { return redirectFor(path, m_ready, m_splashElapsed, m_signedIn); };
}

QVariantList AppRouter::tabs() {
    QVariantList list;
    for (const Tab& tab : kTabs)
        list.append(QVariantMap{{QStringLiteral("path"), QLatin1String(tab.path)},
                                {QStringLiteral("iconName"), QLatin1String(tab.iconName)},
                                {QStringLiteral("label"), QLatin1String(tab.label)}});
    return list;
}

AppRouter::RouteKind AppRouter::routeKind() const {
    // Checked first, so runaway redirects show as NotFound whatever location they stopped at.
    if (!m_error.isEmpty()) return RouteKind::NotFound;
    if (m_location == QLatin1String("/splash")) return RouteKind::Splash;
    if (m_location == QLatin1String("/login")) return RouteKind::SignIn;
    if (m_location == QLatin1String("/register")) return RouteKind::SignUp;
    // Needs the exact path, unlike tabIndexFor: "/servers/1" is NotFound here, though its tab
    // index is 1.
    for (const Tab& tab : kTabs)
        if (m_location == QLatin1String(tab.path)) return RouteKind::Tab;
    return RouteKind::NotFound;
}

void AppRouter::navigateTo(const QString& path) {
    // Must be a copy, since reevaluate passes m_location itself, which is assigned below.
    QString target = path;
    QString error;
    int redirects = 0;
    while (auto next = m_rule(target)) {
        if (*next == target) break;
        // Five redirects are followed; a sixth ends the loop, and target stays where the fifth
        // led.
        if (++redirects > kMaxRedirects) {
            error = QStringLiteral("too many redirects");
            break;
        }
        target = *next;
    }
    if (target == m_location && error == m_error) return;
    m_location = target;
    m_error = error;
    emit locationChanged();
}

// The field is set before the signal and the rule run, so both see the new value.
void AppRouter::setInput(bool& field, bool value) {
    if (field == value) return;
    field = value;
    emit inputsChanged();
    reevaluate();
}

void AppRouter::setReady(bool on) {
    setInput(m_ready, on);
}
void AppRouter::setSplashElapsed(bool on) {
    setInput(m_splashElapsed, on);
}
void AppRouter::setSignedIn(bool on) {
    setInput(m_signedIn, on);
}
// The built-in rule does not read the tick; changing it serves to have the rule applied again.
void AppRouter::setRefreshTick(int tick) {
    if (m_refreshTick == tick) return;
    m_refreshTick = tick;
    emit inputsChanged();
    reevaluate();
}

AppRouter* AppRouter::create(QQmlEngine* engine, QJSEngine*) {
    if (auto* given = providedBy<AppRouter>(engine)) {
        // Keeps the QML engine from deleting a router that the application owns; the one made
        // below is left to the engine.
        QJSEngine::setObjectOwnership(given, QJSEngine::CppOwnership);
        return given;
    }
    return new AppRouter(QString());
}

}  // namespace tovra::app
