/*
 * Resolves a setting to a root URL, taking the environment before the build value and passing
 * either through the same check. Nothing is cached, so each call reads the environment again.
 */
#include "backend/backend_urls.hpp"

#include "backend/api_exception.hpp"

#include <QHostAddress>

namespace tovra::app {
namespace {

QUrl configured(const char* variable, const char* buildValue) {
    const QString fromEnvironment = qEnvironmentVariable(variable);
    // An empty variable counts as unset; an unacceptable one throws instead of falling back to the
    // build value.
    const QString text = fromEnvironment.isEmpty() ? QString::fromUtf8(buildValue) : fromEnvironment;
    const std::optional<QUrl> url = acceptedRootUrl(text);
    if (!url) throw RequestException(QStringLiteral("unaccepted_url"), QString::fromLatin1(variable));
    return *url;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

}  // namespace

std::optional<QUrl> acceptedRootUrl(const QString& text) {
    QString trimmed = text.trimmed();
    while (trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https")) return url;
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host())) return url;
    return std::nullopt;
}

QUrl backendBaseUrl() {
    return configured("TOVRA_BACKEND_URL", TOVRA_BACKEND_URL_DEFAULT);
}
QUrl websiteRootUrl() {
    return configured("TOVRA_WEBSITE_URL", TOVRA_WEBSITE_URL_DEFAULT);
}

}  // namespace tovra::app
