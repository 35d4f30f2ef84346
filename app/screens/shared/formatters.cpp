/*
 * Turns byte counts and durations into short display texts. Both functions depend on their
 * argument alone and treat input below their range as zero.
 */
#include "screens/shared/formatters.hpp"

#include <algorithm>
#include <array>

namespace tovra::app {

QString formatBytes(std::int64_t bytes) {
    if (bytes < 1) return QStringLiteral("0 B");
    static constexpr std::array<const char*, 5> kUnits = {"B", "KB", "MB", "GB", "TB"};
    auto value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // Stopping at the last unit keeps the index inside the array however large the count is;
    // 1048576 takes two steps and reads "1.0 MB".
    while (value >= 1024.0 && unit < kUnits.size() - 1) {
        value /= 1024.0;
        ++unit;
    }
    // QString::number rounds the exact binary value half away from zero, so 1.5 KB reads "2 KB".
    return QString::number(value, 'f', unit >= 2 ? 1 : 0) + QLatin1Char(' ') + QLatin1String(kUnits[unit]);
}

QString formatElapsed(std::chrono::milliseconds elapsed) {
    // The negative case is cut off here, before the divisions below: 3909000 ms is 3909 s, which
    // splits into 1, 5 and 9 and reads "1:05:09".
    const auto total =
        std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
    const auto hours = total / 3600;
    const auto minutes = (total / 60) % 60;
    const auto seconds = total % 60;
    const auto twoDigits = [](std::int64_t n) {
        return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    };
    if (hours < 1) return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
    return QString::number(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
           twoDigits(seconds);
}

}  // namespace tovra::app
