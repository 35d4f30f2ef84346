#include "platform/peers.hpp"

#include <grp.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace tovra::service::platform {

namespace {

int openDiagSocket() {
    return ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_SOCK_DIAG);
}

class SystemPeerPolicy final : public PeerPolicy {
public:
    bool onActiveSeat(std::uint32_t uid) const override {
        return ::sd_uid_is_on_seat(static_cast<uid_t>(uid), 1, nullptr) > 0;
    }

    bool inServiceGroup(std::uint32_t uid) const override {
        std::vector<char> buffer(16384);
        group groupEntry{};
        group* found = nullptr;
        while (::getgrnam_r(kServiceGroup, &groupEntry, buffer.data(), buffer.size(), &found) == ERANGE &&
               buffer.size() < (1U << 20))
            buffer.resize(buffer.size() * 2);
        if (found == nullptr) return false;
        const gid_t serviceGid = found->gr_gid;

        std::vector<char> userBuffer(16384);
        passwd userEntry{};
        passwd* user = nullptr;
        while (::getpwuid_r(static_cast<uid_t>(uid), &userEntry, userBuffer.data(), userBuffer.size(),
                            &user) == ERANGE &&
               userBuffer.size() < (1U << 20))
            userBuffer.resize(userBuffer.size() * 2);
        if (user == nullptr) return false;
        if (user->pw_gid == serviceGid) return true;

        std::vector<gid_t> groups(64);
        for (;;) {
            int count = static_cast<int>(groups.size());
            if (::getgrouplist(user->pw_name, user->pw_gid, groups.data(), &count) >= 0) {
                groups.resize(static_cast<std::size_t>(count));
                break;
            }
            if (count <= static_cast<int>(groups.size()) || count > 65536) return false;
            groups.resize(static_cast<std::size_t>(count));
        }
        for (const gid_t g : groups) {
            if (g == serviceGid) return true;
        }
        return false;
    }
};

std::optional<std::uint32_t> parseUid(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    const std::string_view s(text);
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

SocketOwners::SocketOwners() : m_fd(openDiagSocket()) {}

SocketOwners::~SocketOwners() {
    if (m_fd >= 0) ::close(m_fd);
}

std::optional<std::uint32_t> SocketOwners::clientUser(const Ipv4Connection& c) {
    // Opened late if the descriptors ran out when the channel started.
    if (m_fd < 0) m_fd = openDiagSocket();
    if (m_fd < 0) return std::nullopt;

    // The client's socket: its own end is the connection's remote end.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 body;
    } request{};
    const std::uint32_t sequence = ++m_sequence;
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    request.header.nlmsg_seq = sequence;
    request.body.sdiag_family = AF_INET;
    request.body.sdiag_protocol = IPPROTO_TCP;
    request.body.idiag_states = ~0U;
    request.body.id.idiag_sport = htons(c.remotePort);
    request.body.id.idiag_dport = htons(c.localPort);
    request.body.id.idiag_src[0] = htonl(c.remoteAddress);
    request.body.id.idiag_dst[0] = htonl(c.localAddress);
    request.body.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    request.body.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(m_fd, &request, sizeof request, 0, reinterpret_cast<const sockaddr*>(&kernel),
                 sizeof kernel) != static_cast<ssize_t>(sizeof request))
        return std::nullopt;

    // The kernel answers a single look-up while sending it, so the answer is queued by now: the
    // socket never waits (it is non-blocking), and the service's I/O thread never stalls here.
    // Answers to earlier questions (none are left unread, but a sequence number costs nothing)
    // are skipped.
    std::array<char, 8192> buffer{};
    for (;;) {
        const ssize_t received = ::recv(m_fd, buffer.data(), buffer.size(), MSG_TRUNC);
        if (received <= 0 || static_cast<std::size_t>(received) > buffer.size()) return std::nullopt;
        nlmsghdr header{};
        if (static_cast<std::size_t>(received) < sizeof header) return std::nullopt;
        std::memcpy(&header, buffer.data(), sizeof header);
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > static_cast<std::size_t>(received))
            return std::nullopt;
        if (header.nlmsg_seq != sequence) continue;
        // NLMSG_ERROR (no such socket among them) or anything unexpected: not known.
        if (header.nlmsg_type != SOCK_DIAG_BY_FAMILY ||
            header.nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg)))
            return std::nullopt;
        inet_diag_msg socket{};
        std::memcpy(&socket, buffer.data() + NLMSG_HDRLEN, sizeof socket);
        // Without the connection the kernel may answer with a listener on that port: only the
        // client's end itself counts.
        if (socket.idiag_family != AF_INET || socket.idiag_state == TCP_LISTEN ||
            ntohs(socket.id.idiag_sport) != c.remotePort || ntohs(socket.id.idiag_dport) != c.localPort ||
            ntohl(socket.id.idiag_src[0]) != c.remoteAddress ||
            ntohl(socket.id.idiag_dst[0]) != c.localAddress)
            return std::nullopt;
        // A socket no process holds any more (closed, or in TIME_WAIT) has no inode and is
        // reported with user 0: whoever sent on it is not known.
        if (socket.idiag_inode == 0) return std::nullopt;
        return socket.idiag_uid;
    }
}

std::shared_ptr<const PeerPolicy> systemPeerPolicy() {
    static const auto policy = std::make_shared<const SystemPeerPolicy>();
    return policy;
}

std::optional<std::uint32_t> sudoInvoker() {
    for (const char* managed : {"INVOCATION_ID", "NOTIFY_SOCKET", "LISTEN_PID"}) {
        if (std::getenv(managed) != nullptr) return std::nullopt;
    }
    const auto uid = parseUid(std::getenv("SUDO_UID"));
    if (!uid || *uid == 0) return std::nullopt;
    return uid;
}

}  // namespace tovra::service::platform
