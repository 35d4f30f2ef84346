#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tovra::app {

// Who holds the service side of one loopback connection.
enum class ConnectionOwner {
    Trusted,    // the system account or this user
    Untrusted,  // anyone else; also when there is no such connection or the kernel cannot be asked
    Pending,    // still waiting in the listener's queue: no program has taken it yet, so none owns it
};

// Decides whether the program behind a loopback TCP port may be sent a secret: only when it runs
// as the system account or as the user running this program. A program of the same user gains
// nothing it could not read itself; anyone else may have taken the port to catch the token.
// Two gates: the listeners before connecting, then the connection itself before sending, since
// the port may change hands between the first question and the connection.
class ListenerCheck {
public:
    virtual ~ListenerCheck() = default;
    // True when every listener that a connection to 127.0.0.1:port could reach is trusted, and
    // there is at least one. False as well when the kernel cannot be asked.
    virtual bool trusted(std::uint16_t port) const = 0;
    // Who holds the far end of our connection from 127.0.0.1:localPort to 127.0.0.1:port.
    virtual ConnectionOwner connectionOwner(std::uint16_t localPort, std::uint16_t port) const = 0;
};

// One conversation with the system's socket table (NETLINK_SOCK_DIAG on Linux): the request goes
// out, then the answer comes back one datagram at a time.
class SocketTableChannel {
public:
    virtual ~SocketTableChannel() = default;
    virtual bool send(QByteArrayView request) = 0;    // false: not sent
    virtual std::optional<QByteArray> receive() = 0;  // the next datagram whole; none on failure
};
// Opens a channel for one question; null when the system cannot be asked.
using SocketTableOpener = std::function<std::unique_ptr<SocketTableChannel>()>;

// The running system's check.
std::shared_ptr<const ListenerCheck> systemListenerCheck();
// The same check over another channel, for tests that make the system fail or answer badly.
std::shared_ptr<const ListenerCheck> makeListenerCheck(SocketTableOpener open);

// Whether a TCP listener bound to this local address (4 or 16 bytes, network order) accepts
// connections to 127.0.0.1: 127.0.0.1 itself, any IPv4 address, any IPv6 address, and the
// IPv4-mapped forms ::ffff:127.0.0.1 and ::ffff:0.0.0.0.
bool reachesLoopback(QByteArrayView address);

}  // namespace tovra::app
