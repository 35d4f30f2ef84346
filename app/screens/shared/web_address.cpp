/*
 * Trims the text, parses it strictly and then checks host and scheme before handing back a URL.
 */
#include "screens/shared/web_address.hpp"

namespace tovra::app {

std::optional<QUrl> webAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    // Strict parsing rejects malformed text that the default tolerant mode would try to correct.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    return url;
}

}  // namespace tovra::app
