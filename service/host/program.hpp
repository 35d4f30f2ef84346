#pragma once

#include <memory>
#include <string>

#include "channel/control_channel.hpp"
#include "engine/engine.hpp"
#include "paths.hpp"

namespace tovra::service {

// The running service: the tunnel engine and the control channel's listener, made by start and
// ended by stop. The service manager (or the foreground run) calls both.
class Program {
public:
    explicit Program(Paths paths, ChannelOptions channel = {});
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Makes the engine, makes sure the token exists, then opens the listener and starts serving.
    // Returns the error text (the port is taken, say), or empty on success.
    std::string start();
    // Stops the engine (waiting for a START or STOP under way), then closes the listener.
    // Exchanges already under way are not waited for.
    void stop();

private:
    Paths m_paths;
    ChannelOptions m_channelOptions;
    std::unique_ptr<Engine> m_engine;  // declared first: the listener calls into it
    std::unique_ptr<ControlChannel> m_listener;
};

}  // namespace tovra::service
