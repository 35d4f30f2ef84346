/*
 * Puts the process into its own network namespace and turns on the loopback there, which starts
 * out down. The outcome lives in one process-wide text: "not entered" before the first attempt,
 * then empty on success or the failing call with its errno text.
 */
#include "netns.hpp"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tovra::test {

namespace {
std::string g_failure = "not entered";

std::string bringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("socket: ") + std::strerror(errno);
    ifreq req{};
    std::strncpy(req.ifr_name, "lo", IFNAMSIZ - 1);
    std::string error;
    if (::ioctl(fd, SIOCGIFFLAGS, &req) != 0) {
        error = std::string("SIOCGIFFLAGS: ") + std::strerror(errno);
    } else {
        // The flags just read are written back with IFF_UP added, so the others keep their values.
        req.ifr_flags = static_cast<short>(req.ifr_flags | IFF_UP);
        if (::ioctl(fd, SIOCSIFFLAGS, &req) != 0)
            error = std::string("SIOCSIFFLAGS: ") + std::strerror(errno);
    }
    ::close(fd);
    return error;
}
}  // namespace

std::string enterPrivateNetwork() {
    if (::unshare(CLONE_NEWNET) != 0) {
        g_failure = std::string("unshare(CLONE_NEWNET): ") + std::strerror(errno);
        return g_failure;
    }
    g_failure = bringLoopbackUp();
    return g_failure;
}

const std::string& netnsFailure() {
    return g_failure;
}

}  // namespace tovra::test
