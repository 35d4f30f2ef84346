#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tovra::service::platform {

// Where a capped log file takes the next piece of output.
struct LogCut {
    std::size_t take = 0;  // bytes of the piece that go into the current file
    bool full = false;     // the file is full after them: begin the next one
};

// For `data` arriving at a file that holds `held` of `limit` bytes: everything that fits goes in;
// when it does not all fit, the cut falls after the last line end that fits, and without one the
// line begins the next file, unless the file is empty (a line longer than a file is cut anyway).
inline LogCut cutLog(std::string_view data, std::uint64_t held, std::uint64_t limit) {
    const std::uint64_t room = limit > held ? limit - held : 0;
    LogCut cut{static_cast<std::size_t>(std::min<std::uint64_t>(data.size(), room)), false};
    if (cut.take == data.size()) return cut;
    cut.full = true;
    if (const auto end = data.substr(0, cut.take).rfind('\n'); end != std::string_view::npos) {
        cut.take = end + 1;
    } else if (held > 0) {
        cut.take = 0;
    }
    return cut;
}

}  // namespace tovra::service::platform
