/*
 * Opens addresses for QML and checks them first. Every opening ends in open(); openWeb() only puts
 * the webAddress() test in front, so both report failure the same way.
 */
#include "screens/shared/links.hpp"

#include "backend/backend_urls.hpp"
#include "platform/plugin_registry.hpp"
#include "platform/url_opener.hpp"
#include "screens/shared/web_address.hpp"
#include "shell/view_context.hpp"

#include <exception>

namespace tovra::app {

Links::Links(UrlOpener* opener, QObject* parent) : QObject(parent), m_opener(opener) {}

Links* Links::create(QQmlEngine* engine, QJSEngine*) {
    auto* views = ViewContext::of(engine);
    // An engine without a view context, or an application without plugins, still gets its
    // singleton, just with no opener.
    PluginRegistry* plugins = views ? views->app().plugins() : nullptr;
    return new Links(plugins ? plugins->get<UrlOpener>(PluginRegistry::kUrlOpener) : nullptr);
}

UrlOpener* Links::opener() const {
    return m_opener;
}

QString Links::websiteRoot() const {
    try {
        return websiteRootUrl().toString() + QLatin1Char('/');
    } catch (const std::exception&) {
        return {};
    }
}

bool Links::open(const QString& address) const {
    auto* target = opener();
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing rejects malformed text instead of repairing it, and "example.com/a" is
    // refused as relative because it has no scheme.
    if (!target || !url.isValid() || url.isRelative()) return false;
    // QML calls this directly, and an exception must not travel through the Qt engine.
    try {
        return target->open(url);
    } catch (const std::exception&) {
        return false;
    }
}

bool Links::openWeb(const QString& address) const {
    const auto url = webAddress(address);
    return url && open(url->toString());
}

QUrl Links::imageSource(const QString& address) const {
    return webAddress(address).value_or(QUrl());
}

bool Links::isWebAddress(const QString& address) const {
    return webAddress(address).has_value();
}

}  // namespace tovra::app
