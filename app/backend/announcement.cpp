/*
 * Checks the backend's announcement object and picks out what can be shown, and maps a severity to
 * its accent colour. Blank texts count as missing, so an announcement with nothing to show is
 * rejected as a whole.
 */
#include "backend/announcement.hpp"

namespace tovra::app {
namespace {

using Json = nlohmann::ordered_json;

// Text that is not blank, kept exactly as received.
std::optional<QString> presentText(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    QString text = QString::fromStdString(it->get<std::string>());
    if (text.trimmed().isEmpty()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<Announcement> parseAnnouncement(const Json& object) {
    // The id is only a validity check; it is not kept in the result.
    if (!object.is_object() || !presentText(object, "id")) return std::nullopt;
    Announcement announcement;
    announcement.title = presentText(object, "title");
    announcement.body = presentText(object, "body");
    announcement.imageUrl = presentText(object, "image_url");
    announcement.linkUrl = presentText(object, "link_url");
    const auto severity = object.find("severity");
    // Any text is taken over, even an unknown severity, for which announcementAccent has a default
    // colour. Otherwise "info" stays.
    if (severity != object.end() && severity->is_string())
        announcement.severity = QString::fromStdString(severity->get<std::string>());
    // A link alone is not enough.
    if (!announcement.title && !announcement.body && !announcement.imageUrl) return std::nullopt;
    return announcement;
}

QString announcementAccent(const QString& severity) {
    if (severity == QLatin1String("promo")) return QStringLiteral("#34D39A");
    if (severity == QLatin1String("warning")) return QStringLiteral("#F5A524");
    return QStringLiteral("#8B5CF6");
}

}  // namespace tovra::app
