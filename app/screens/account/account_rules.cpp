/*
 * Works out what the account screen shows from plain values. The functions share no state, and the
 * current time is passed in, so equal arguments give equal results.
 */
#include "screens/account/account_rules.hpp"

#include <algorithm>

namespace tovra::app {

QString formatDate(std::chrono::sys_seconds moment) {
    // floor rounds towards the past, so one second before 1970 gives 1969-12-31, where a
    // truncating cast would give the next day.
    const std::chrono::year_month_day day{std::chrono::floor<std::chrono::days>(moment)};
    return QStringLiteral("%1-%2-%3")
        .arg(static_cast<int>(day.year()), 4, 10, QLatin1Char('0'))
        .arg(static_cast<unsigned>(day.month()), 2, 10, QLatin1Char('0'))
        .arg(static_cast<unsigned>(day.day()), 2, 10, QLatin1Char('0'));
}

QString capitals(const QString& text) {
    // QString::toUpper applies the locale-independent Unicode mapping (QLocale::toUpper would not).
    return text.toUpper();
}

bool planActive(const std::optional<std::chrono::sys_seconds>& expiry, std::chrono::sys_seconds now) {
    // An expiry equal to now already counts as expired.
    return !expiry || *expiry > now;
}

Bandwidth bandwidthFor(std::int64_t used, std::int64_t total) {
    if (total < 1) return {};
    // Converted before dividing, since integer division would drop the fraction: 85 of 100 gives
    // 0.85 and sets high, while 80 of 100 does not.
    const double ratio = std::clamp(static_cast<double>(used) / static_cast<double>(total), 0.0, 1.0);
    return Bandwidth{false, ratio, ratio > 0.8};
}

QString displayName(const std::optional<User>& user) {
    if (!user) return {};
    // Trimming serves only the test; the name is returned as stored.
    if (user->fullName && !user->fullName->trimmed().isEmpty()) return *user->fullName;
    return user->email;
}

QString avatarInitials(const std::optional<User>& user) {
    return user ? user->initials() : QStringLiteral("?");
}

}  // namespace tovra::app
