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
#include <optional>
#include <vector>

namespace tovra::app {

namespace {

// Closes the descriptor on every way out.
struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// The owners of the TCP listeners of one address family bound to the port and reachable through
// 127.0.0.1, or nothing when the kernel's answer is an error or cannot be read whole. Only
// listening sockets are asked for, so the cost does not grow with the connections in TIME_WAIT.
std::optional<std::vector<std::uint32_t>> listenerOwners(std::uint8_t family, std::uint16_t port) {
    const Fd sock{::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG)};
    if (sock.fd < 0) return std::nullopt;

    constexpr std::uint32_t kSeq = 1;
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = kSeq;
    request.body.sdiag_family = family;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = 1U << TCP_LISTEN;
    // The kernel skips listeners on other ports; the port is checked again below all the same.
    request.body.id.idiag_sport = htons(port);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(sock.fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof request))
        return std::nullopt;

    std::vector<std::uint32_t> owners;
    std::array<char, 16384> buffer;
    for (;;) {
        // With MSG_TRUNC the full length comes back, so a cut-off message is seen and refused.
        const ssize_t received = ::recv(sock.fd, buffer.data(), buffer.size(), MSG_TRUNC);
        if (received <= 0 || static_cast<std::size_t>(received) > buffer.size()) return std::nullopt;
        const char* at = buffer.data();
        auto remaining = static_cast<std::size_t>(received);
        while (remaining > 0) {
            nlmsghdr header{};
            if (remaining < sizeof header) return std::nullopt;
            std::memcpy(&header, at, sizeof header);
            if (header.nlmsg_len < sizeof header || header.nlmsg_len > remaining) return std::nullopt;
            if (header.nlmsg_seq != kSeq) return std::nullopt;
            // An interrupted dump may have missed a listener.
            if (header.nlmsg_flags & NLM_F_DUMP_INTR) return std::nullopt;
            if (header.nlmsg_type == NLMSG_DONE) return owners;
            // NLMSG_ERROR among others: the kernel could not answer.
            if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;
            if (header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return std::nullopt;
            inet_diag_msg socket{};
            std::memcpy(&socket, at + NLMSG_HDRLEN, sizeof socket);
            const qsizetype addressSize = socket.idiag_family == AF_INET ? 4 : 16;
            if (socket.idiag_state == TCP_LISTEN && ntohs(socket.id.idiag_sport) == port &&
                reachesLoopback(
                    QByteArrayView(reinterpret_cast<const char*>(socket.id.idiag_src), addressSize)))
                owners.push_back(socket.idiag_uid);
            const std::size_t step = std::min<std::size_t>(NLMSG_ALIGN(header.nlmsg_len), remaining);
            at += step;
            remaining -= step;
        }
    }
}

class DiagListenerCheck final : public ListenerCheck {
public:
    bool trusted(std::uint16_t port) const override {
        const auto self = static_cast<std::uint32_t>(::geteuid());
        bool any = false;
        for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
            const auto owners = listenerOwners(family, port);
            if (!owners) return false;
            for (const std::uint32_t uid : *owners) {
                if (uid != 0 && uid != self) return false;
                any = true;
            }
        }
        return any;
    }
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
    static const auto check = std::make_shared<const DiagListenerCheck>();
    return check;
}

}  // namespace tovra::app
