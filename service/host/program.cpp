/*
 * Builds the engine first and the control channel on top of it, as the channel holds a reference
 * to the engine. The new channel is moved into the member only once its port is open, so a failed
 * first start leaves m_listener null.
 */
#include "host/program.hpp"

#include <exception>

#include "platform/error_text.hpp"

namespace tovra::service {

Program::Program(Paths paths, ChannelOptions channel)
    : m_paths(std::move(paths)), m_channelOptions(std::move(channel)) {}

Program::~Program() = default;

std::string Program::start() {
    m_engine = std::make_unique<Engine>(m_paths);
    // The token is fixed before the first client can connect.
    try {
        m_engine->ensureToken();
    } catch (const std::exception& e) {
        return std::string("token: ") + e.what();
    }
    auto listener = std::make_unique<ControlChannel>(*m_engine, m_channelOptions);
    if (const std::error_code ec = listener->open()) {
        const auto& at = m_channelOptions.endpoint;
        return "listen " + at.address().to_string() + ":" + std::to_string(at.port()) + ": " +
               platform::errorText(ec);
    }
    m_listener = std::move(listener);
    return {};
}

void Program::stop() {
    // Either pointer may still be null, when start() failed early or was not called.
    if (m_engine) m_engine->stop();
    if (m_listener) m_listener->close();
}

}  // namespace tovra::service
