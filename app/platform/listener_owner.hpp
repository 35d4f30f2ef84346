#pragma once

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <vector>

namespace tovra::app {

// Decides whether the program listening on a loopback TCP port may be sent a secret: only when it
// runs as the system account or as the user running this program. A program of the same user
// gains nothing it could not read itself; anyone else may have taken the port to catch the token.
class ListenerCheck {
public:
    virtual ~ListenerCheck() = default;
    // True when every listener that a connection to 127.0.0.1:port could reach is trusted, and
    // there is at least one.
    virtual bool trusted(std::uint16_t port) const = 0;
};

// The running system's check.
std::shared_ptr<const ListenerCheck> systemListenerCheck();

// The owners (user ids) of the listening sockets in one socket table of the kernel's text form
// (/proc/net/tcp or /proc/net/tcp6) that accept connections to 127.0.0.1:port: bound to
// 127.0.0.1, to any IPv4 address, to any IPv6 address or to ::ffff:127.0.0.1.
std::vector<std::uint32_t> loopbackListenerOwners(const QByteArray& table, std::uint16_t port);

}  // namespace tovra::app
