#pragma once

#include <QString>

#include <chrono>
#include <cstdint>

namespace tovra::app {

// A byte count for the traffic and bandwidth figures: "0 B" below one byte, whole numbers for B
// and KB, one decimal from MB up, and TB as the largest unit ("1024.0 TB" stays in TB). Halves
// round up ("2560" gives "3 KB").
QString formatBytes(std::int64_t bytes);

// A duration as "MM:SS" below one hour, else "H:MM:SS" with the hours unpadded and unbounded
// ("25:00:00"). Only whole seconds count. A negative duration (a connection start that lies in
// the future after a clock change) reads as zero.
QString formatElapsed(std::chrono::milliseconds elapsed);

}  // namespace tovra::app
