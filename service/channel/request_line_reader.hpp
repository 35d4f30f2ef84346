#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovra::service {

// Longest request line the channel takes, line feed excluded. A real request is under 100 bytes;
// the bound keeps one client from making the service buffer without limit.
inline constexpr std::size_t kMaxRequestLine = 64 * 1024;

// Collects the request line of a connection from the bytes as they arrive, chunk by chunk.
// Bytes after the line feed are left to the caller (they are the start of a START body).
class RequestLineReader {
public:
    enum class State {
        Reading,   // no line feed yet
        Complete,  // line() holds the line
        TooLong,   // more than kMaxRequestLine bytes came without a line feed
    };

    // Takes bytes up to and including the first line feed; returns how many it took. Takes
    // nothing once the line is complete or too long.
    std::size_t feed(std::string_view data);

    State state() const { return m_state; }
    // The line without its line feed (carriage returns are kept); whole once Complete.
    std::string_view line() const { return m_line; }
    // Bytes of memory the unfinished line holds.
    std::size_t held() const { return m_line.empty() ? 0 : m_line.capacity(); }
    // Frees the line; nothing more is taken (the state becomes TooLong unless Complete).
    void discard();

private:
    std::string m_line;
    State m_state = State::Reading;
};

}  // namespace tovra::service
