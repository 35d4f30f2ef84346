// PING round trip of the control channel, one new connection per request as clients do, against a
// bare loopback exchange of the same shape (accept, read a line, write a line, close) measured in
// the same run. Then the real service binary: PING while 1000 idle connections are held, and its
// resident memory idle and with those connections.
//   usage: bench_service_ping [--service PATH] [--requests N]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "channel/control_channel.hpp"
#include "netns.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kToken(64, 'a');

class IdleEngine : public tovra::service::TunnelEngine {
public:
    std::string start(std::string) override { return "OK"; }
    std::string stop() override { return "OK"; }
    std::string statusLine() override { return "STOPPED"; }
    std::string token() const override { return kToken; }
};

void raiseDescriptorLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

sockaddr_in loopback(unsigned short port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

int connectTo(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in addr = loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One client exchange; returns its duration in microseconds, or a negative value on failure.
double roundTrip(unsigned short port, const std::string& request, const char* expected) {
    const auto t0 = Clock::now();
    const int fd = connectTo(port);
    if (fd < 0) return -1;
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[64];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return reply == expected ? us : -1;
}

// The baseline server: the same exchange with nothing in between.
class BareServer {
public:
    BareServer() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in addr = loopback(0);
        ::bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
        ::listen(m_fd, 128);
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~BareServer() {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        m_thread.join();
        ::close(m_fd);
    }
    unsigned short port = 0;

private:
    void serve() {
        while (!m_stop) {
            const int c = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            char buffer[4096];
            std::string line;
            for (ssize_t n;
                 line.find('\n') == std::string::npos && (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;) {
                line.append(buffer, static_cast<std::size_t>(n));
            }
            ::send(c, "PONG\n", 5, MSG_NOSIGNAL);
            ::close(c);
        }
    }
    int m_fd;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

void print(const char* name, double value, const char* unit) {
    std::printf("%-50s %10.2f %s\n", name, value, unit);
}

std::vector<double> measure(unsigned short port, int requests) {
    std::vector<double> times;
    const std::string request = "PING " + kToken + "\n";
    for (int i = 0; i < requests; ++i) {
        const double us = roundTrip(port, request, "PONG\n");
        if (us >= 0) times.push_back(us);
    }
    return times;
}

void inProcess(int requests) {
    IdleEngine engine;
    tovra::service::ControlChannel channel(engine,
                                           {{asio::ip::address_v4::loopback(), 0}, std::chrono::seconds(90)});
    if (channel.open()) {
        std::printf("# channel did not open\n");
        return;
    }
    BareServer bare;
    const unsigned short port = channel.localEndpoint().port();
    measure(port, 200);  // warm-up
    measure(bare.port, 200);
    // Interleaved in rounds, so both see the same machine noise.
    std::vector<double> ping, base;
    for (int round = 0; round < 10; ++round) {
        auto p = measure(port, requests / 10);
        auto b = measure(bare.port, requests / 10);
        ping.insert(ping.end(), p.begin(), p.end());
        base.insert(base.end(), b.begin(), b.end());
    }
    print("in-process PING p50", percentile(ping, 0.5), "us");
    print("in-process PING p99", percentile(ping, 0.99), "us");
    print("baseline bare exchange p50", percentile(base, 0.5), "us");
    print("baseline bare exchange p99", percentile(base, 0.99), "us");
    print("PING p50 / baseline p50 (goal <= 1.5)", percentile(ping, 0.5) / percentile(base, 0.5), "x");
    print("PING requests answered", static_cast<double>(ping.size()), "");
}

void realBinary(const fs::path& binary, int requests) {
    char pattern[] = "/tmp/tovra-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    const fs::path programData = pattern;
    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "ProgramData=", 12) != 0 && std::strncmp(*e, "NOTIFY_SOCKET=", 14) != 0)
            envs.push_back(*e);
    }
    envs.push_back("ProgramData=" + programData.string());
    std::vector<char*> envp;
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = binary.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::printf("# cannot start %s\n", path.c_str());
        return;
    }

    std::string token;
    for (int i = 0; i < 300 && token.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(programData / "TovraVPN" / "token");
        std::getline(in, token);
        if (!token.empty() && roundTrip(47654, "PING " + token + "\n", "PONG\n") < 0) token.clear();
    }
    if (token.empty()) {
        std::printf("# the service did not answer\n");
    } else {
        const std::string request = "PING " + token + "\n";
        std::vector<double> idle;
        for (int i = 0; i < requests / 2; ++i) idle.push_back(roundTrip(47654, request, "PONG\n"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        print("service resident memory idle (goal < 8192)", static_cast<double>(residentKiB(pid)), "KiB");

        std::vector<int> held;
        for (int i = 0; i < 1000; ++i) {
            const int fd = connectTo(47654);
            if (fd >= 0) held.push_back(fd);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<double> loaded;
        for (int i = 0; i < requests / 2; ++i) {
            const double us = roundTrip(47654, request, "PONG\n");
            if (us >= 0) loaded.push_back(us);
        }
        print("idle connections held", static_cast<double>(held.size()), "");
        print("service PING p50, no connections held", percentile(idle, 0.5), "us");
        print("service PING p50, 1000 held", percentile(loaded, 0.5), "us");
        print("service PING p99, 1000 held (goal < 5000)", percentile(loaded, 0.99), "us");
        print("service resident memory, 1000 held (goal < 32768)", static_cast<double>(residentKiB(pid)),
              "KiB");
        for (int fd : held) ::close(fd);
    }
    ::kill(pid, SIGINT);
    int status = 0;
    ::waitpid(pid, &status, 0);
    print("service exit code after Ctrl+C", WIFEXITED(status) ? WEXITSTATUS(status) : -1, "");
    std::error_code ignored;
    fs::remove_all(programData, ignored);
}

}  // namespace

int main(int argc, char** argv) {
    fs::path service = fs::path(argv[0]).parent_path() / ".." / "service" / "tovra-vpn-service";
    int requests = 5000;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--service") service = argv[i + 1];
        if (flag == "--requests") requests = std::max(100, std::atoi(argv[i + 1]));
    }
    ::signal(SIGPIPE, SIG_IGN);
    // A private network namespace keeps the fixed port 47654 ours; without one the host's is used.
    if (const std::string failure = tovra::test::enterPrivateNetwork(); !failure.empty())
        std::printf("# no private network namespace (%s); using the host's loopback\n", failure.c_str());
    raiseDescriptorLimit();
    inProcess(requests);
    realBinary(service, requests);
    return 0;
}
