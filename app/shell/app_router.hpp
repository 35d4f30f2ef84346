#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

namespace tovra::app {

// Where the redirect rule sends a location, or none to stay: the splash until the start-up
// decision is made, the sign-in pages while signed out, away from them while signed in.
std::optional<QString> redirectFor(const QString& path, bool ready, bool splashElapsed, bool signedIn);

// The tab a location belongs to: the first of "/home", "/servers", "/account", "/settings" that
// the path starts with, else 0.
int tabIndexFor(const QString& path);
// The path of tab i; "/home" for an index out of range.
QString tabPath(int index);

// The route table with its one redirect rule. One per QML engine; views move only through
// navigateTo. Re-evaluates whenever one of the rule's inputs changes.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString navigationError READ navigationError NOTIFY locationChanged)
    Q_PROPERTY(RouteKind routeKind READ routeKind NOTIFY locationChanged)
    Q_PROPERTY(int selectedTab READ selectedTab NOTIFY locationChanged)
    Q_PROPERTY(bool ready READ ready WRITE setReady NOTIFY inputsChanged)
    Q_PROPERTY(bool splashElapsed READ splashElapsed WRITE setSplashElapsed NOTIFY inputsChanged)
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY inputsChanged)
    Q_PROPERTY(int refreshTick READ refreshTick WRITE setRefreshTick NOTIFY inputsChanged)
    // The tabs in their order, for the tab bar to repeat over: each {path, iconName, label}, the
    // label in English for qsTranslate("MainShell", label).
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)

public:
    enum class RouteKind { Splash, SignIn, SignUp, Tab, NotFound };
    Q_ENUM(RouteKind)

    using Rule = std::function<std::optional<QString>(const QString& path)>;
    static constexpr int kMaxRedirects = 5;

    // startLocation: the first location, the start route the program was asked for; "/splash"
    // when empty (or "/"). Not default-constructible, so that QML takes the engine's router
    // from create().
    explicit AppRouter(const QString& startLocation, QObject* parent = nullptr);

    // The router of a QML engine: the one the application gave it, else one of its own.
    static AppRouter* create(QQmlEngine* engine, QJSEngine* js);

    QString location() const { return m_location; }
    QString navigationError() const { return m_error; }  // empty unless the redirects ran away
    RouteKind routeKind() const;
    int selectedTab() const { return tabIndexFor(m_location); }

    bool ready() const { return m_ready; }
    bool splashElapsed() const { return m_splashElapsed; }
    bool signedIn() const { return m_signedIn; }
    int refreshTick() const { return m_refreshTick; }
    static QVariantList tabs();
    void setReady(bool on);
    void setSplashElapsed(bool on);
    void setSignedIn(bool on);
    void setRefreshTick(int tick);

    // Replaces the current location (there is no history), after the redirect rule.
    Q_INVOKABLE void navigateTo(const QString& path);
    Q_INVOKABLE void selectTab(int index) { navigateTo(tabPath(index)); }
    // Applies the rule to the current location again.
    Q_INVOKABLE void reevaluate() { navigateTo(m_location); }

    // Tests put a rule of their own in place of the product's.
    void setRule(Rule rule) { m_rule = std::move(rule); }

signals:
    void locationChanged();
    void inputsChanged();

private:
    void setInput(bool& field, bool value);

    Rule m_rule;
    QString m_location;
    QString m_error;
    bool m_ready = false;
    bool m_splashElapsed = false;
    bool m_signedIn = false;
    int m_refreshTick = 0;
};

}  // namespace tovra::app
