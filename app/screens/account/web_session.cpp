/*
 * Asks the auth controller for a session link and hands it, or the website root, to Links for
 * opening. open gathers what it needs from the view context first; the rest runs in a coroutine
 * that checks after the wait whether its object still exists.
 */
#include "screens/account/web_session.hpp"

#include "platform/plugin_registry.hpp"
#include "platform/url_opener.hpp"

#include "base/guarded.hpp"
#include "screens/shared/links.hpp"
#include "screens/shared/view_objects.hpp"
#include "screens/shared/web_address.hpp"

#include <QPointer>

namespace tovra::app {

QString webSessionTarget(const std::optional<QString>& sessionUrl, const QString& websiteRoot) {
    if (sessionUrl && webAddress(*sessionUrl)) return *sessionUrl;
    return websiteRoot;
}

WebSession::WebSession(QObject* parent) : WebSession(nullptr, parent) {}

WebSession::WebSession(AuthController* auth, QObject* parent) : QObject(parent), m_auth(auth) {}

void WebSession::open(const QString& target, const QString& failureMessage) {
    // Stays null without a view context or a plugin registry, and is passed to Links as it is.
    UrlOpener* hostOpener = nullptr;
    if (auto* views = viewContextOf(this)) {
        if (!m_auth) m_auth = &views->app().auth();
        if (PluginRegistry* plugins = views->app().plugins())
            hostOpener = plugins->get<UrlOpener>(PluginRegistry::kUrlOpener);
    }
    // With no controller there is no request to wait for, so failed is emitted before open
    // returns.
    if (!m_auth) {
        emit failed(failureMessage);
        return;
    }
    // Target and message are taken by value, because the caller's references may be gone once the
    // coroutine has suspended.
    runGuarded([](AuthController* auth, UrlOpener* opener, QString wanted, QString message,
                  QPointer<WebSession> self) -> QCoro::Task<void> {
        const std::optional<QString> url = co_await auth->webSessionUrl(wanted);
        if (!self) co_return;
        const Links links(opener);
        const QString address = webSessionTarget(url, links.websiteRoot());
        // The root comes from the build; a session link passed the http/https rule above.
        if (!links.open(address) && self) emit self->failed(message);
    }(m_auth, hostOpener, target, failureMessage, QPointer<WebSession>(this)));
}

}  // namespace tovra::app
