// Asking the kernel for the owners of the listeners that a connection to 127.0.0.1 reaches.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/listener_owner.hpp"

namespace {

using tovra::app::reachesLoopback;

TEST(ListenerOwner, AddressesThroughWhichLoopbackReachesAListener) {
    struct Case {
        const char* address;
        bool reaches;
    };
    const Case kCases[] = {
        {"127.0.0.1", true},      {"0.0.0.0", true},  {"127.0.0.2", false},
        {"10.0.0.1", false},      {"::", true},       {"::ffff:127.0.0.1", true},
        {"::ffff:0.0.0.0", true}, {"::1", false},     {"::ffff:127.0.0.2", false},
        {"::127.0.0.1", false},   {"fe80::1", false},
    };
    for (const auto& c : kCases) {
        const std::string text = c.address;
        unsigned char bytes[16] = {};
        const bool v6 = text.find(':') != std::string::npos;
        ASSERT_EQ(::inet_pton(v6 ? AF_INET6 : AF_INET, c.address, bytes), 1) << c.address;
        EXPECT_EQ(reachesLoopback(QByteArrayView(reinterpret_cast<const char*>(bytes), v6 ? 16 : 4)),
                  c.reaches)
            << c.address;
    }
    EXPECT_FALSE(reachesLoopback(QByteArrayView("\x7f\0\0", 3)));
}

// A listening socket on the port, created as the given file-system user (the kernel records that
// as the socket's owner).
int listenAs(uid_t owner, int family, const char* address, std::uint16_t port) {
    const auto previous = static_cast<uid_t>(::setfsuid(owner));
    const int fd = ::socket(family, SOCK_STREAM, 0);
    ::setfsuid(previous);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);  // ignored for IPv4
    sockaddr_storage storage{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* in = reinterpret_cast<sockaddr_in*>(&storage);
        in->sin_family = AF_INET;
        in->sin_port = htons(port);
        ::inet_pton(AF_INET, address, &in->sin_addr);
        length = sizeof *in;
    } else {
        auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        ::inet_pton(AF_INET6, address, &in6->sin6_addr);
        length = sizeof *in6;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::uint16_t portOf(int fd) {
    sockaddr_in in{};
    socklen_t length = sizeof in;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&in), &length);
    return ntohs(in.sin_port);
}

TEST(ListenerOwner, TrustsOnlyListenersOfRootOrThisUser) {
    const auto check = tovra::app::systemListenerCheck();
    EXPECT_FALSE(check->trusted(1));  // nobody listens on port 1

    const int own = listenAs(::geteuid(), AF_INET, "127.0.0.1", 0);
    ASSERT_GE(own, 0);
    const std::uint16_t port = portOf(own);
    EXPECT_TRUE(check->trusted(port));
    if (::geteuid() != 0) {
        ::close(own);
        GTEST_SKIP() << "sockets of another user need root";
    }
    // Another user on 127.0.0.2 or ::1 is not reached through 127.0.0.1; on :: it is.
    const int otherOnV4 = listenAs(4242, AF_INET, "127.0.0.2", port);
    const int otherOnV6Loopback = listenAs(4242, AF_INET6, "::1", port);
    ASSERT_GE(otherOnV4, 0);
    ASSERT_GE(otherOnV6Loopback, 0);
    EXPECT_TRUE(check->trusted(port));
    ::close(otherOnV6Loopback);
    const int otherOnAny = listenAs(4242, AF_INET6, "::", port);
    ASSERT_GE(otherOnAny, 0);
    EXPECT_FALSE(check->trusted(port));
    ::close(otherOnAny);
    ::close(otherOnV4);
    ::close(own);
}

}  // namespace
