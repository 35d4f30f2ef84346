#pragma once

#include "account/user.hpp"
#include "subscription/subscription_info.hpp"

#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>

namespace tovra::app {

// The calendar date of a moment in UTC, as year (4 digits at least), month and day: "2026-03-09".
QString formatDate(std::chrono::sys_seconds moment);

// Upper case by the plain Unicode mapping, without any language's rules: Turkish "Aktif" gives
// "AKTIF" with the plain capital I, never the dotted one.
QString capitals(const QString& text);

// A plan is active when it does not expire or expires after now.
bool planActive(const std::optional<std::chrono::sys_seconds>& expiry, std::chrono::sys_seconds now);

// The bandwidth bar: unlimited when total is below 1 (ratio 0), else used / total clamped to 0..1;
// `high` (the orange fill) when the ratio is above 0.8.
struct Bandwidth {
    bool unlimited = true;
    double ratio = 0.0;
    bool high = false;
};
Bandwidth bandwidthFor(std::int64_t used, std::int64_t total);

// The line under the avatar box: the full name when it has more than blanks, else the e-mail;
// empty with no user (the view shows its own word then).
QString displayName(const std::optional<User>& user);

// What the avatar box shows without a picture: the user's initials, "?" with no user.
QString avatarInitials(const std::optional<User>& user);

}  // namespace tovra::app
