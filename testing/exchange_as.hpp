#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

namespace tovra::test {

// A blocking TCP socket connected to 127.0.0.1:`port`, whose reads give up after 10 s; -1 when the
// connection is refused (the socket is closed then). System calls only, so a forked child may
// use it.
inline int connectLoopback(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs one exchange from a forked helper that has dropped to `uid` (no supplementary groups),
// so the kernel holds its socket as that user's. Sends `request` (nothing when empty) without
// closing its sending side and returns everything the service sent until it closed.
inline std::string exchangeAs(std::uint32_t uid, unsigned short port, const std::string& request) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return "<pipe failed>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only system calls from here on: the parent has threads.
        ::close(pipeFds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(3);
        const int fd = connectLoopback(port);
        if (fd < 0) ::_exit(4);
        if (!request.empty() && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) < 0) ::_exit(5);
        char buffer[256];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
            if (::write(pipeFds[1], buffer, static_cast<std::size_t>(n)) != n) ::_exit(6);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "<helper failed: " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ">";
    return out;
}

}  // namespace tovra::test
