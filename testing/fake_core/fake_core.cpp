// Stand-in for the proxy core in tests: "sing-box run -c <config>". It reads the tun inbound
// of the configuration, creates a real TUN device with its IPv4 address, writes one line to
// stdout and one to stderr, and runs until SIGINT or SIGTERM. Switches (environment):
//   TOVRA_FAKE_CORE_EXIT=1             exit at once with an error
//   TOVRA_FAKE_CORE_NO_ADAPTER=1       never create the adapter
//   TOVRA_FAKE_CORE_IGNORE_SIGINT=1    ignore SIGINT (SIGTERM and SIGKILL still end it)
//   TOVRA_FAKE_CORE_DELAY_MS=<n>       wait before creating the adapter
//   TOVRA_FAKE_CORE_EXIT_DELAY_MS=<n>  keep the adapter this long after the stop signal
//   TOVRA_FAKE_CORE_PUSH=1             push packets both ways so both counters move
//   TOVRA_FAKE_CORE_SPEW=<n>           once up, write n bytes of numbered lines
//                                      ("line 000001 ...") to stdout, then "spew done"
//   TOVRA_FAKE_CORE_RECORD=<file>      append "start <pid> <adapter already there: 0|1>" and
//                                      "stop <pid>" lines
#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "core_settings.hpp"
#include "tun_device.hpp"

namespace {

using tovra::test::flag;
using tovra::test::millis;
using tovra::test::spew;
using tovra::test::TunSettings;

volatile sig_atomic_t g_stop = 0;

void onSignal(int) {
    g_stop = 1;
}

void record(const std::string& line) {
    const char* path = std::getenv("TOVRA_FAKE_CORE_RECORD");
    if (path == nullptr) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    ssize_t ignored = ::write(fd, text.data(), text.size());
    static_cast<void>(ignored);
    ::close(fd);
}

// Sleeps `ms` unless a stop signal comes first.
void pause(long ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (g_stop == 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Traffic both ways: a packet written into the tun is received by the system (the
// interface's rx, download); a datagram sent to the peer goes out through it (tx, upload).
void push(int tunFd, int udpFd, const TunSettings& tun) {
    in_addr peer{};
    peer.s_addr = htonl(ntohl(tun.address.s_addr) + 1);
    const std::string packet = tovra::test::udpPacket(peer, tun.address, 200);
    ssize_t ignored = ::write(tunFd, packet.data(), packet.size());
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(9);
    to.sin_addr = peer;
    const char payload[300] = {};
    ignored = ::sendto(udpFd, payload, sizeof payload, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    static_cast<void>(ignored);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], "run") != 0 || std::strcmp(argv[2], "-c") != 0) {
        std::fprintf(stderr, "usage: sing-box run -c <config>\n");
        return 2;
    }
    const auto pid = std::to_string(::getpid());
    in_addr tunAddress{};
    ::inet_pton(AF_INET, "172.19.0.1", &tunAddress);
    record("start " + pid + " " + (tovra::test::addressPresent(tunAddress) ? "1" : "0"));

    TunSettings tun;
    if (!tovra::test::begin(pid, argv[3], tun)) return 1;
    std::string error;

    struct sigaction action {};
    action.sa_handler = onSignal;
    ::sigaction(SIGTERM, &action, nullptr);
    if (flag("TOVRA_FAKE_CORE_IGNORE_SIGINT")) action.sa_handler = SIG_IGN;
    ::sigaction(SIGINT, &action, nullptr);

    pause(millis("TOVRA_FAKE_CORE_DELAY_MS"));
    int tunFd = -1;
    if (g_stop == 0 && !flag("TOVRA_FAKE_CORE_NO_ADAPTER")) {
        tunFd = tovra::test::createTun(tun.name, tun.address, tun.prefix, error);
        if (tunFd < 0) {
            std::fprintf(stderr, "fake-core %s: %s\n", pid.c_str(), error.c_str());
            return 1;
        }
        ::fcntl(tunFd, F_SETFL, ::fcntl(tunFd, F_GETFL) | O_NONBLOCK);
        std::printf("fake-core %s: adapter %s up\n", pid.c_str(), tun.name.c_str());
        std::fflush(stdout);
    }

    spew(millis("TOVRA_FAKE_CORE_SPEW"));

    const bool pushing = tunFd >= 0 && flag("TOVRA_FAKE_CORE_PUSH");
    const int udpFd = pushing ? ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0) : -1;
    char discard[65536];
    auto nextPush = std::chrono::steady_clock::now();
    while (g_stop == 0) {
        if (pushing && std::chrono::steady_clock::now() >= nextPush) {
            push(tunFd, udpFd, tun);
            nextPush += std::chrono::milliseconds(100);
        }
        pollfd entry{tunFd, POLLIN, 0};
        if (::poll(&entry, tunFd >= 0 ? 1 : 0, 100) > 0 && (entry.revents & POLLIN) != 0) {
            // Reading is what the tun counts as sent (tx).
            while (::read(tunFd, discard, sizeof discard) > 0) {
            }
        }
    }

    const long linger = millis("TOVRA_FAKE_CORE_EXIT_DELAY_MS");
    if (linger > 0) std::this_thread::sleep_for(std::chrono::milliseconds(linger));
    if (udpFd >= 0) ::close(udpFd);
    if (tunFd >= 0) ::close(tunFd);
    record("stop " + pid);
    std::printf("fake-core %s: stopped\n", pid.c_str());
    return 0;
}
