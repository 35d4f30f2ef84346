#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace tovra::service::platform {

// The group whose members may steer the service without a seat (servers, remote-only machines).
inline constexpr const char* kServiceGroup = "tovravpn";

// One IPv4 TCP connection as the service sees it: its own end and the client's end. Addresses in
// host byte order.
struct Ipv4Connection {
    std::uint32_t localAddress = 0;
    std::uint16_t localPort = 0;
    std::uint32_t remoteAddress = 0;
    std::uint16_t remotePort = 0;
};

// Asks the kernel's socket table (socket diagnostics) who holds the client's end of a local
// connection. Keeps one netlink socket open, so a service that has run out of descriptors can
// still ask. Not thread-safe: one owner, one thread.
// On Windows the TCP table names the owning process and its token the user: 0 stands for SYSTEM
// and for an elevated member of Administrators, any other user is their session id plus one, and
// "on a seat" means in the active console session; there is no service group and no sudo.
class SocketOwners {
public:
    SocketOwners();
    ~SocketOwners();
    SocketOwners(const SocketOwners&) = delete;
    SocketOwners& operator=(const SocketOwners&) = delete;

    // The user id that owns the client's socket of `connection`, or nothing when the kernel cannot
    // say: the query failed, the client's end is gone, or no process holds it any more (a closed
    // socket is reported as root's, so it never counts).
    std::optional<std::uint32_t> clientUser(const Ipv4Connection& connection);

private:
    int m_fd = -1;
    std::uint32_t m_sequence = 0;
};

// The questions about a user (not root) whose answers let them steer the service.
class PeerPolicy {
public:
    virtual ~PeerPolicy() = default;
    // True when `uid` has an active local session on a seat (someone at this machine).
    virtual bool onActiveSeat(std::uint32_t uid) const = 0;
    // True when `uid` is a member of kServiceGroup (primary or supplementary).
    virtual bool inServiceGroup(std::uint32_t uid) const = 0;
};

// logind for the seat, the group database for the group.
std::shared_ptr<const PeerPolicy> systemPeerPolicy();

// The user who started this run through sudo (SUDO_UID), when the run is a foreground one; never
// under a service manager (INVOCATION_ID, NOTIFY_SOCKET or LISTEN_PID set), and never root.
std::optional<std::uint32_t> sudoInvoker();

}  // namespace tovra::service::platform
