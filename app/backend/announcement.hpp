#pragma once

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace tovra::app {

// The backend's announcement for the UI language, as the home screen shows it.
struct Announcement {
    std::optional<QString> title;
    std::optional<QString> body;
    std::optional<QString> imageUrl;
    std::optional<QString> linkUrl;
    QString severity = QStringLiteral("info");
};

// Builds the announcement from the backend's object: none unless `id` is non-blank text and at
// least one of title, body and image URL is present.
std::optional<Announcement> parseAnnouncement(const nlohmann::ordered_json& object);

// The card accent of a severity: "promo" #34D39A, "warning" #F5A524, anything else #8B5CF6.
QString announcementAccent(const QString& severity);

}  // namespace tovra::app
