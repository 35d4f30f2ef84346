/*
 * Gathers one line across successive feed calls. Reading ends in Complete or TooLong, and from
 * then on feed returns 0.
 */
#include "channel/request_line_reader.hpp"

namespace tovra::service {

std::size_t RequestLineReader::feed(std::string_view data) {
    if (m_state != State::Reading) return 0;
    const std::size_t lineFeed = data.find('\n');
    const std::size_t content = lineFeed == std::string_view::npos ? data.size() : lineFeed;
    // m_line never grows past kMaxRequestLine, so the subtraction cannot wrap; a line of exactly
    // kMaxRequestLine bytes still fits.
    if (content > kMaxRequestLine - m_line.size()) {
        // Nothing more is kept: the reply is decided and the rest is never read.
        m_state = State::TooLong;
        m_line.clear();
        m_line.shrink_to_fit();
        return 0;
    }
    m_line.append(data.substr(0, content));
    if (lineFeed == std::string_view::npos) return data.size();
    m_state = State::Complete;
    return lineFeed + 1;
}

void RequestLineReader::discard() {
    if (m_state == State::Reading) m_state = State::TooLong;
    m_line.clear();
    m_line.shrink_to_fit();
}

}  // namespace tovra::service
