#include "platform/adapter_watch.hpp"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>

namespace tovra::service::platform {

namespace {

// A NETLINK_ROUTE socket subscribed to link and IPv4 address changes. Like getifaddrs, it sees the
// caller's own network namespace. The messages are only counted, never parsed: any of them sends
// the waiter back to the adapter list, which is the one source of truth.
class NetlinkAdapterWatch final : public AdapterWatch {
public:
    NetlinkAdapterWatch() = default;
    ~NetlinkAdapterWatch() override {
        if (m_fd >= 0) ::close(m_fd);
    }
    NetlinkAdapterWatch(const NetlinkAdapterWatch&) = delete;
    NetlinkAdapterWatch& operator=(const NetlinkAdapterWatch&) = delete;

    // Subscribes; false when the socket cannot be had.
    bool open() {
        m_fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
        if (m_fd < 0) return false;
        sockaddr_nl local{};
        local.nl_family = AF_NETLINK;
        local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR;
        return ::bind(m_fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    }

    bool waitForChange(std::chrono::milliseconds timeout) override {
        if (drain()) return true;
        pollfd entry{m_fd, POLLIN, 0};
        const auto ms = timeout.count() < 0 ? 0 : timeout.count() > INT_MAX ? INT_MAX : timeout.count();
        if (::poll(&entry, 1, static_cast<int>(ms)) <= 0) return false;
        drain();
        return true;
    }

private:
    // Reads every queued notification; true when there was any. An overrun (ENOBUFS) lost some,
    // which counts as a change too.
    bool drain() {
        bool any = false;
        for (;;) {
            const ssize_t n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
            if (n > 0) {
                any = true;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno == ENOBUFS) {
                any = true;
                continue;
            }
            return any;
        }
    }

    int m_fd = -1;
    std::array<char, 16384> m_buffer{};  // a longer message is cut short, which does not matter here
};

}  // namespace

std::unique_ptr<AdapterWatch> watchAdapters() {
    auto watch = std::make_unique<NetlinkAdapterWatch>();
    if (!watch->open()) return nullptr;
    return watch;
}

}  // namespace tovra::service::platform
