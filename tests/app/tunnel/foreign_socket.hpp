#pragma once

// Sockets that belong to another user, made in this process. The kernel records the file-system
// user of the creating thread as a socket's owner, and the accepting thread's as the owner of a
// connection it takes, so a root test can act as anyone without a second process.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

#include <cstdint>
#include <string>

namespace tovra::test {

inline constexpr uid_t kOtherUser = 4242;

// Why this process cannot make sockets of another user, or empty when it can.
inline std::string otherUserMissing() {
    return ::geteuid() == 0 ? std::string() : std::string("sockets of another user need root");
}

// A listening TCP socket on address:port (0: a free port), created as `owner`; -1 on failure.
inline int listenAs(uid_t owner, int family, const char* address, std::uint16_t port) {
    const auto previous = static_cast<uid_t>(::setfsuid(owner));
    const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::setfsuid(previous);
    if (fd < 0) return -1;
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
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
    if (::bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Takes one waiting connection from a listener made by listenAs, as `owner`; -1 when none waits.
inline int acceptAs(uid_t owner, int listener) {
    const auto previous = static_cast<uid_t>(::setfsuid(owner));
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    ::setfsuid(previous);
    return fd;
}

// Every byte waiting on a connection made non-blocking by acceptAs.
inline QByteArray readWaiting(int fd) {
    QByteArray all;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) all.append(buffer, n);
    return all;
}

// The local port of a socket.
inline std::uint16_t portOf(int fd) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&storage), &length);
    return storage.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port)
                                         : ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

}  // namespace tovra::test
