// The real service under hostile local clients, against its own idle figures in the same run:
// resident memory (now and at its peak) and PING round trips while 3,000 connections each hold a
// 60 KiB request line without a line feed, then while 200 connections hold an authenticated
// "START 4000000" line without a body. Clients run as root, so the service admits them; every
// loop is bounded and the service is stopped at the end.
//   usage: bench_service_hostile [--service PATH] [--lines N] [--starts N]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "exchange_as.hpp"
#include "netns.hpp"
#include "service_run.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned short kPort = 47654;

void raiseDescriptorLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// One PING over a new connection; microseconds, or a negative value when it was not answered.
double ping(const std::string& token) {
    const auto t0 = Clock::now();
    const int fd = tovra::test::connectLoopback(kPort);
    if (fd < 0) return -1;
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    const std::string request = "PING " + token + "\n";
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[64];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply == "PONG\n" ? std::chrono::duration<double, std::micro>(Clock::now() - t0).count() : -1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// A field of /proc/PID/status in KiB (VmRSS, VmHWM), or -1.
long statusKiB(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

void print(const std::string& name, double value, const char* unit) {
    std::printf("%-62s %10.2f %s\n", name.c_str(), value, unit);
}

struct PingFigures {
    double p50 = -1, p99 = -1;
    int failed = 0;
};

PingFigures pings(const std::string& token, int count) {
    std::vector<double> times;
    PingFigures f;
    for (int i = 0; i < count; ++i) {
        const double us = ping(token);
        if (us < 0) {
            ++f.failed;
        } else {
            times.push_back(us);
        }
    }
    f.p50 = percentile(times, 0.5);
    f.p99 = percentile(times, 0.99);
    return f;
}

// Sends `data` on every connection without waiting, until all of it is sent or the connection is
// closed, for at most `limit`. Returns how many connections the service closed meanwhile.
int sendToAll(std::vector<int>& fds, const std::string& data, std::chrono::seconds limit) {
    std::vector<std::size_t> sent(fds.size(), 0);
    std::vector<bool> closed(fds.size(), false);
    const auto until = Clock::now() + limit;
    for (bool pending = true; pending && Clock::now() < until;) {
        pending = false;
        for (std::size_t i = 0; i < fds.size(); ++i) {
            if (closed[i] || sent[i] == data.size()) continue;
            const ssize_t n =
                ::send(fds[i], data.data() + sent[i], data.size() - sent[i], MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) sent[i] += static_cast<std::size_t>(n);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) closed[i] = true;
            if (!closed[i] && sent[i] < data.size()) pending = true;
        }
        if (pending) std::this_thread::sleep_for(5ms);
    }
    return static_cast<int>(std::count(closed.begin(), closed.end(), true));
}

// How many of `fds` the service has answered or closed (readable without blocking).
int answered(const std::vector<int>& fds) {
    int n = 0;
    for (const int fd : fds) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0) ++n;
    }
    return n;
}

// What the service holds while the hostile connections stay, against its idle figure.
void printWhileHeld(long rss, long idle, const PingFigures& meanwhile) {
    print("  service resident memory", static_cast<double>(rss), "KiB");
    print("  above idle (goal < 65536)", static_cast<double>(rss - idle), "KiB");
    print("  PING p50 meanwhile", meanwhile.p50, "us");
    print("  PING p99 meanwhile (goal < 5000)", meanwhile.p99, "us");
    print("  PINGs not answered", meanwhile.failed, "");
}

void closeAll(std::vector<int>& fds) {
    for (const int fd : fds) ::close(fd);
    fds.clear();
}

}  // namespace

int main(int argc, char** argv) {
    std::string service = (fs::path(argv[0]).parent_path() / ".." / "service" / "tovra-vpn-service").string();
    int lines = 3000;
    int starts = 200;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--service") service = argv[i + 1];
        if (flag == "--lines") lines = std::clamp(std::atoi(argv[i + 1]), 1, 10000);
        if (flag == "--starts") starts = std::clamp(std::atoi(argv[i + 1]), 1, 1000);
    }
    ::signal(SIGPIPE, SIG_IGN);
    if (const std::string failure = tovra::test::enterPrivateNetwork(); !failure.empty())
        std::printf("# no private network namespace (%s); using the host's loopback\n", failure.c_str());
    raiseDescriptorLimit();

    tovra::test::ServiceRun run(service, "");
    if (!run.start()) {
        std::printf("# cannot start %s\n", service.c_str());
        return 1;
    }
    const std::string token = tovra::test::ServiceRun::kToken;
    bool up = false;
    for (int i = 0; i < 300 && !up; ++i) {
        up = ping(token) >= 0;
        if (!up) std::this_thread::sleep_for(20ms);
    }
    if (!up) {
        std::printf("# the service did not answer\n");
        return 1;
    }
    const pid_t pid = run.pid();

    // Baseline: the idle service after some ordinary traffic.
    const PingFigures idlePings = pings(token, 500);
    std::this_thread::sleep_for(200ms);
    const long idle = statusKiB(pid, "VmRSS");
    print("baseline: service resident memory idle", static_cast<double>(idle), "KiB");
    print("baseline: PING p50, idle", idlePings.p50, "us");
    print("baseline: PING p99, idle", idlePings.p99, "us");

    // 1. Unfinished request lines: each connection sends 60 KiB without a line feed and stays.
    std::vector<int> held;
    for (int i = 0; i < lines; ++i) {
        const int fd = tovra::test::connectLoopback(kPort);
        if (fd >= 0) held.push_back(fd);
    }
    const int cut = sendToAll(held, std::string(60 * 1024, 'x'), 60s);
    std::this_thread::sleep_for(500ms);
    const PingFigures linePings = pings(token, 500);
    const long lineRss = statusKiB(pid, "VmRSS");
    const int lineAnswered = answered(held);
    print(std::to_string(held.size()) + " connections sending 60 KiB without a line feed", 0, "");
    print("  of them cut off by the line budget (answered or closed)",
          static_cast<double>(std::max(cut, lineAnswered)), "");
    printWhileHeld(lineRss, idle, linePings);
    closeAll(held);
    std::this_thread::sleep_for(500ms);

    // 2. Authenticated START lines announcing the largest body, and no body.
    const std::string start = "START 4000000 " + token + "\n";
    for (int i = 0; i < starts; ++i) {
        const int fd = tovra::test::connectLoopback(kPort);
        if (fd < 0) continue;
        if (::send(fd, start.data(), start.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(start.size())) {
            held.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    std::this_thread::sleep_for(500ms);
    const PingFigures startPings = pings(token, 500);
    const long startRss = statusKiB(pid, "VmRSS");
    print(std::to_string(held.size()) + " connections with START 4000000 and no body", 0, "");
    print("  answered meanwhile (none expected: they wait for the body)", answered(held), "");
    printWhileHeld(startRss, idle, startPings);
    closeAll(held);

    print("service peak resident memory over the run", static_cast<double>(statusKiB(pid, "VmHWM")), "KiB");
    print("  peak above idle (goal < 65536)", static_cast<double>(statusKiB(pid, "VmHWM") - idle), "KiB");
    return 0;
}
