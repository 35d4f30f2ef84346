#pragma once

#include <QByteArrayView>

#include <cstdint>
#include <memory>

namespace tovra::app {

// Decides whether the program listening on a loopback TCP port may be sent a secret: only when it
// runs as the system account or as the user running this program. A program of the same user
// gains nothing it could not read itself; anyone else may have taken the port to catch the token.
class ListenerCheck {
public:
    virtual ~ListenerCheck() = default;
    // True when every listener that a connection to 127.0.0.1:port could reach is trusted, and
    // there is at least one. False as well when the kernel cannot be asked.
    virtual bool trusted(std::uint16_t port) const = 0;
};

// The running system's check.
std::shared_ptr<const ListenerCheck> systemListenerCheck();

// Whether a TCP listener bound to this local address (4 or 16 bytes, network order) accepts
// connections to 127.0.0.1: 127.0.0.1 itself, any IPv4 address, any IPv6 address, and the
// IPv4-mapped forms ::ffff:127.0.0.1 and ::ffff:0.0.0.0.
bool reachesLoopback(QByteArrayView address);

}  // namespace tovra::app
