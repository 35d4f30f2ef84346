#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace tovra::app {

// The backend base URL and the vendor website root are build settings (TOVRA_BACKEND_URL and
// TOVRA_WEBSITE_URL in CMake); the environment variables of the same names replace them for
// development and tests. Only https is accepted, except for loopback hosts, which may use http.

// The URL without a trailing slash when it is acceptable, else none.
std::optional<QUrl> acceptedRootUrl(const QString& text);

// The configured URLs; throw RequestException "unaccepted_url" when the value is not acceptable.
QUrl backendBaseUrl();
QUrl websiteRootUrl();

}  // namespace tovra::app
