#pragma once

#include <string>

namespace tovra::service {

// What the control channel asks of the tunnel engine. Every call may block (start and stop
// for many seconds); callers keep them off threads that must stay responsive.
class TunnelEngine {
public:
    virtual ~TunnelEngine() = default;
    virtual std::string start(std::string body) = 0;  // "OK" or an "ERR ..." reply
    virtual std::string stop() = 0;                   // always "OK"
    virtual std::string statusLine() = 0;             // "RUNNING u d s" or "STOPPED"; never waits long
    virtual std::string token() const = 0;            // fixed before the listener opens
};

}  // namespace tovra::service
