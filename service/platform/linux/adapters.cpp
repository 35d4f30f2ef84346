/*
 * Finds the tunnel interface in the system's address list and reads its traffic counters over
 * netlink. The index from findTunAdapter() goes to adapterOctets(), and both treat 0 as no
 * adapter. A counter query opens its own socket, sends one request and walks the reply message by
 * message, then attribute by attribute, checking each length before using it. No state is kept
 * between calls.
 */
#include "platform/adapters.hpp"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tovra::service::platform {

namespace {

constexpr std::uint32_t kTunAddress = (172U << 24) | (19U << 16) | (0U << 8) | 1U;

// Rounds up to netlink's 4-byte boundary: 5 becomes 8, and 8 stays 8.
constexpr std::size_t align4(std::size_t n) {
    return (n + 3U) & ~std::size_t{3};
}

// Finds IFLA_STATS64 among the attributes of one RTM_NEWLINK message.
bool statsFromLink(const unsigned char* msg, std::size_t len, rtnl_link_stats64& stats) {
    // The attributes begin after the two padded headers, 16 + 16 = 32 bytes into the message.
    std::size_t offset = align4(sizeof(nlmsghdr)) + align4(sizeof(ifinfomsg));
    while (offset + sizeof(rtattr) <= len) {
        rtattr attr{};
        std::memcpy(&attr, msg + offset, sizeof attr);
        // A length of 0 would leave offset where it is and loop for ever; one past the end would
        // read beyond the message.
        if (attr.rta_len < sizeof(rtattr) || offset + attr.rta_len > len) return false;
        // rta_len includes the attribute's own 4-byte header; the check above keeps this
        // subtraction from wrapping.
        const std::size_t payload = attr.rta_len - align4(sizeof(rtattr));
        if (attr.rta_type == IFLA_STATS64 && payload >= sizeof stats) {
            std::memcpy(&stats, msg + offset + align4(sizeof(rtattr)), sizeof stats);
            return true;
        }
        offset += align4(attr.rta_len);
    }
    return false;
}

// One RTM_GETLINK exchange for `index` over a socket that belongs to the caller's own network
// namespace (which /sys/class/net does not always show).
bool queryLinkStats(int fd, std::uint32_t index, rtnl_link_stats64& stats) {
    struct {
        nlmsghdr header;
        ifinfomsg info;
    } request{};
    request.header.nlmsg_len = sizeof request;
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST;
    // The kernel copies this number into its replies; messages with another number are skipped
    // below.
    request.header.nlmsg_seq = 1;
    request.info.ifi_family = AF_UNSPEC;
    request.info.ifi_index = static_cast<int>(index);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(fd, &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0)
        return false;

    // A link message with all its attributes fits easily; a truncated one is a failure.
    std::array<unsigned char, 32768> buffer{};
    for (;;) {
        ssize_t n = 0;
        do {
            // With MSG_TRUNC the result is the full length of the message even when the buffer
            // held only part of it, so the check below can notice the cut. The caller's receive
            // timeout also ends up there, as a negative n.
            n = ::recv(fd, buffer.data(), buffer.size(), MSG_TRUNC);
        } while (n < 0 && errno == EINTR);
        if (n < 0 || static_cast<std::size_t>(n) > buffer.size()) return false;
        auto left = static_cast<std::size_t>(n);
        std::size_t offset = 0;
        while (left - offset >= sizeof(nlmsghdr)) {
            nlmsghdr header{};
            // Copied out because the byte buffer promises no alignment for the structure.
            std::memcpy(&header, buffer.data() + offset, sizeof header);
            if (header.nlmsg_len < sizeof header || header.nlmsg_len > left - offset) return false;
            if (header.nlmsg_seq == request.header.nlmsg_seq) {
                if (header.nlmsg_type == NLMSG_ERROR || header.nlmsg_type == NLMSG_DONE) return false;
                if (header.nlmsg_type == RTM_NEWLINK &&
                    header.nlmsg_len >= align4(sizeof(nlmsghdr)) + sizeof(ifinfomsg)) {
                    ifinfomsg info{};
                    std::memcpy(&info, buffer.data() + offset + align4(sizeof(nlmsghdr)), sizeof info);
                    if (static_cast<std::uint32_t>(info.ifi_index) != index) return false;
                    return statsFromLink(buffer.data() + offset, header.nlmsg_len, stats);
                }
            }
            offset += align4(header.nlmsg_len);
            // Padding after the last message can carry offset past the end: 45 bytes received in
            // one message give offset 48, and the unsigned left - offset would wrap to a huge
            // number.
            if (offset > left) break;
        }
    }
}

}  // namespace

std::uint32_t findTunAdapter() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return 0;
    std::uint32_t index = 0;
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An interface without an address is listed with a null ifa_addr, so that test must come
        // first.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        if (std::strcmp(entry->ifa_name, kTunAdapterName) != 0) continue;
        sockaddr_in address{};
        std::memcpy(&address, entry->ifa_addr, sizeof address);
        if (ntohl(address.sin_addr.s_addr) != kTunAddress) continue;
        // The interface may vanish between the two calls; then it is absent.
        index = ::if_nametoindex(entry->ifa_name);
        break;
    }
    ::freeifaddrs(list);
    return index;
}

Octets adapterOctets(std::uint32_t index) {
    if (index == 0) return {};
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return {};
    // STATUS must never hang on a kernel that does not answer.
    timeval timeout{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    rtnl_link_stats64 stats{};
    const bool ok = queryLinkStats(fd, index, stats);
    ::close(fd);
    if (!ok) return {};
    // The kernel counts from the system's side: rx is what arrived from the interface.
    return Octets{stats.rx_bytes, stats.tx_bytes};
}

}  // namespace tovra::service::platform
