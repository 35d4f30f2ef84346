#include "platform/listener_owner.hpp"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace tovra::app {

namespace {

// Closes the descriptor on every way out.
struct Fd {
    explicit Fd(int descriptor) : fd(descriptor) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

// The kernel's socket table, asked over NETLINK_SOCK_DIAG.
class KernelChannel final : public SocketTableChannel {
public:
    explicit KernelChannel(int fd) : m_sock(fd) {}

    bool send(QByteArrayView request) override {
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        return ::sendto(m_sock.fd, request.data(), static_cast<std::size_t>(request.size()), 0,
                        reinterpret_cast<const sockaddr*>(&kernel),
                        sizeof kernel) == static_cast<ssize_t>(request.size());
    }
    std::optional<QByteArray> receive() override {
        // With MSG_TRUNC the full length comes back, so a cut-off datagram is seen and refused.
        const ssize_t received = ::recv(m_sock.fd, m_buffer.data(), m_buffer.size(), MSG_TRUNC);
        if (received <= 0 || static_cast<std::size_t>(received) > m_buffer.size()) return std::nullopt;
        return QByteArray(m_buffer.data(), static_cast<qsizetype>(received));
    }

private:
    Fd m_sock;
    std::array<char, 16384> m_buffer{};
};

std::unique_ptr<SocketTableChannel> openKernelChannel() {
    const int fd = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (fd < 0) return nullptr;
    return std::make_unique<KernelChannel>(fd);
}

constexpr std::uint32_t kSeq = 1;

// Sends one question about TCP sockets and hands each socket of the answer to `onSocket`. A dump
// ends with NLMSG_DONE; a look-up's answer is a single message. False when the answer is an error,
// cannot be read whole, or may be missing sockets (an interrupted dump).
bool ask(const SocketTableOpener& open, bool dump, const inet_diag_req_v2& body,
         const std::function<void(const inet_diag_msg&)>& onSocket) {
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = static_cast<std::uint16_t>(NLM_F_REQUEST | (dump ? NLM_F_DUMP : 0));
    request.header.nlmsg_seq = kSeq;
    request.body = body;
    const auto channel = open ? open() : nullptr;
    if (!channel || !channel->send(QByteArrayView(reinterpret_cast<const char*>(&request), sizeof request)))
        return false;

    for (;;) {
        const std::optional<QByteArray> datagram = channel->receive();
        if (!datagram || datagram->isEmpty()) return false;
        const char* at = datagram->constData();
        auto remaining = static_cast<std::size_t>(datagram->size());
        while (remaining > 0) {
            nlmsghdr header{};
            if (remaining < sizeof header) return false;
            std::memcpy(&header, at, sizeof header);
            if (header.nlmsg_len < sizeof header || header.nlmsg_len > remaining) return false;
            if (header.nlmsg_seq != kSeq) return false;
            // An interrupted dump may have missed a socket.
            if (header.nlmsg_flags & NLM_F_DUMP_INTR) return false;
            if (dump && header.nlmsg_type == NLMSG_DONE) return true;
            // NLMSG_ERROR among others: the kernel could not answer.
            if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY) return false;
            if (header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return false;
            inet_diag_msg socket{};
            std::memcpy(&socket, at + NLMSG_HDRLEN, sizeof socket);
            onSocket(socket);
            if (!dump) return true;
            const std::size_t step = std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), remaining);
            at += step;
            remaining -= step;
        }
    }
}

bool trustedOwner(std::uint32_t uid) {
    return uid == 0 || uid == static_cast<std::uint32_t>(::geteuid());
}

// The owners of the TCP listeners of one address family bound to the port and reachable through
// 127.0.0.1, or nothing when the kernel cannot be asked. Only listening sockets are asked for, so
// the cost does not grow with the connections in TIME_WAIT.
std::optional<std::vector<std::uint32_t>> listenerOwners(const SocketTableOpener& open, std::uint8_t family,
                                                         std::uint16_t port) {
    inet_diag_req_v2 body{};
    body.sdiag_family = family;
    body.sdiag_protocol = IPPROTO_TCP;
    body.idiag_states = 1U << TCP_LISTEN;
    // The kernel skips listeners on other ports; the port is checked again below all the same.
    body.id.idiag_sport = htons(port);
    std::vector<std::uint32_t> owners;
    const bool answered = ask(open, true, body, [&](const inet_diag_msg& socket) {
        const qsizetype addressSize = socket.idiag_family == AF_INET ? 4 : 16;
        if (socket.idiag_state == TCP_LISTEN && ntohs(socket.id.idiag_sport) == port &&
            reachesLoopback(QByteArrayView(reinterpret_cast<const char*>(socket.id.idiag_src), addressSize)))
            owners.push_back(socket.idiag_uid);
    });
    if (!answered) return std::nullopt;
    return owners;
}

class DiagListenerCheck final : public ListenerCheck {
public:
    explicit DiagListenerCheck(SocketTableOpener open) : m_open(std::move(open)) {}

    bool trusted(std::uint16_t port) const override {
        bool any = false;
        for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
            const auto owners = listenerOwners(m_open, family, port);
            if (!owners) return false;
            for (const std::uint32_t uid : *owners) {
                if (!trustedOwner(uid)) return false;
                any = true;
            }
        }
        return any;
    }

    ConnectionOwner connectionOwner(std::uint16_t localPort, std::uint16_t port) const override {
        // The service's side of the connection: local 127.0.0.1:port, remote 127.0.0.1:localPort.
        // A dual-stack listener's connection is found this way too (IPv4-mapped addresses).
        inet_diag_req_v2 body{};
        body.sdiag_family = AF_INET;
        body.sdiag_protocol = IPPROTO_TCP;
        body.idiag_states = ~0U;
        body.id.idiag_sport = htons(port);
        body.id.idiag_dport = htons(localPort);
        body.id.idiag_src[0] = htonl(INADDR_LOOPBACK);
        body.id.idiag_dst[0] = htonl(INADDR_LOOPBACK);
        body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
        body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
        std::optional<inet_diag_msg> found;
        if (!ask(m_open, false, body, [&](const inet_diag_msg& socket) { found = socket; }))
            return ConnectionOwner::Untrusted;
        // Without the connection the kernel answers with the port's listener: only the connection
        // itself counts.
        if (!found || found->idiag_state == TCP_LISTEN || ntohs(found->id.idiag_sport) != port ||
            ntohs(found->id.idiag_dport) != localPort)
            return ConnectionOwner::Untrusted;
        // Before accept() no program holds the connection (no inode yet); older kernels report it
        // as root's, so its owner is not known until someone takes it.
        if (found->idiag_inode == 0) return ConnectionOwner::Pending;
        return trustedOwner(found->idiag_uid) ? ConnectionOwner::Trusted : ConnectionOwner::Untrusted;
    }

private:
    SocketTableOpener m_open;
};

}  // namespace

bool reachesLoopback(QByteArrayView address) {
    static constexpr char kLoopback[] = "\x7f\x00\x00\x01";
    static constexpr char kAny[4] = {};
    static constexpr char kAny6[16] = {};
    static constexpr char kMappedPrefix[] = "\0\0\0\0\0\0\0\0\0\0\xff\xff";
    if (address.size() == 4)
        return address == QByteArrayView(kLoopback, 4) || address == QByteArrayView(kAny, 4);
    if (address.size() != 16) return false;
    if (address == QByteArrayView(kAny6, 16)) return true;
    // Connections to 127.0.0.1 reach IPv6 sockets bound to the IPv4-mapped loopback or any address.
    return address.first(12) == QByteArrayView(kMappedPrefix, 12) && reachesLoopback(address.sliced(12));
}

std::shared_ptr<const ListenerCheck> systemListenerCheck() {
    static const auto check = std::make_shared<const DiagListenerCheck>(openKernelChannel);
    return check;
}

std::shared_ptr<const ListenerCheck> makeListenerCheck(SocketTableOpener open) {
    return std::make_shared<const DiagListenerCheck>(std::move(open));
}

}  // namespace tovra::app
