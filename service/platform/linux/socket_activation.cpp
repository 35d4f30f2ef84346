#include "platform/socket_activation.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <systemd/sd-daemon.h>

namespace tovra::service::platform {

std::optional<NativeSocket> inheritedListener() {
    // Removes LISTEN_PID, LISTEN_FDS and LISTEN_FDNAMES, so the proxy core sees none of them.
    const int count = ::sd_listen_fds(1);
    if (count != 1) return std::nullopt;
    const int fd = SD_LISTEN_FDS_START;
    if (::sd_is_socket_inet(fd, AF_INET, SOCK_STREAM, 1, 0) <= 0) return std::nullopt;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0 || ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC) != 0) return std::nullopt;
    return fd;
}

}  // namespace tovra::service::platform
