#include "screens/shared/formatters_singleton.hpp"

#include "screens/shared/formatters.hpp"

#include <cmath>
#include <limits>

namespace tovra::app {
namespace {

// QML numbers are doubles: NaN and values beyond 64 bits are held at the ends instead of
// overflowing the conversion.
std::int64_t wholeNumber(double value) {
    if (std::isnan(value)) return 0;
    constexpr auto kMax = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (value >= kMax) return std::numeric_limits<std::int64_t>::max();
    if (value <= -kMax) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(std::trunc(value));
}

}  // namespace

QString Formatters::bytes(double count) const {
    return formatBytes(wholeNumber(count));
}

QString Formatters::elapsed(double seconds) const {
    return formatElapsed(std::chrono::milliseconds(wholeNumber(seconds * 1000.0)));
}

}  // namespace tovra::app
