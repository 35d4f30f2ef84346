// PING round trip of the control channel, one new connection per request as clients do, against a
// bare loopback exchange of the same shape (accept, read a line, write a line, close) measured in
// the same run. Then, on Linux, the real service binary: PING while 1000 idle connections are
// held, and its resident memory idle and with those connections. The Windows build measures the
// first part (under Wine, through scripts/bench).
//   usage: bench_service_ping [--service PATH] [--requests N]
#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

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

#include <array>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <cstring>

#include "channel/control_channel.hpp"
#ifndef _WIN32
#include "netns.hpp"

// POSIX leaves this declaration to the program; realBinary copies the list to build the service's
// environment.
extern char** environ;
#endif

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// IdleEngine reports this token and measure sends it, so the two agree and the channel answers
// PONG.
const std::string kToken(64, 'a');

// Answers every call at once with a fixed string, so the figures from compare hold the channel's
// own cost and no tunnel work.
class IdleEngine : public tovra::service::TunnelEngine {
public:
    std::string start(std::string) override { return "OK"; }
    std::string stop() override { return "OK"; }
    std::string statusLine() override { return "STOPPED"; }
    std::string token() const override { return kToken; }
};

// One context shared by the client sockets and BareServer's thread, built on first use.
asio::io_context& io() {
    static asio::io_context context;  // blocking calls only: never run
    return context;
}

// One client exchange; returns its duration in microseconds, or a negative value on failure.
double roundTrip(unsigned short port, const std::string& request, const char* expected) {
    // The clock starts before the socket exists and stops after its close, so connection set-up
    // and teardown count in the figure.
    const auto t0 = Clock::now();
    asio::ip::tcp::socket socket(io());
    std::error_code ec;
    socket.connect({asio::ip::address_v4::loopback(), port}, ec);
    if (ec) return -1;
    std::string reply;
    if (asio::write(socket, asio::buffer(request), ec) == request.size()) {
        std::array<char, 64> buffer{};
        // read_some gives 0 at end of stream or on an error, so the exchange lasts until the
        // server closes its side; a reply split over several reads is joined here.
        while (const std::size_t n = socket.read_some(asio::buffer(buffer), ec))
            reply.append(buffer.data(), n);
    }
    socket.close(ec);
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    // The whole reply must match: a cut or longer one counts as a failure however fast it came.
    return reply == expected ? us : -1;
}

// The baseline server: the same exchange with nothing in between.
class BareServer {
public:
    // Port 0 lets the system pick a free port, which is read back before the thread starts.
    BareServer() : m_acceptor(io(), {asio::ip::address_v4::loopback(), 0}) {
        port = m_acceptor.local_endpoint().port();
        m_thread = std::thread([this] { serve(); });
    }
    ~BareServer() {
        // The flag must be set before the waking connection. In the other order serve could answer
        // it, find the flag still false and block in accept again, and join would never return.
        m_stop = true;
        roundTrip(port, "\n", "PONG\n");  // wakes the accept
        m_thread.join();
    }
    unsigned short port = 0;

private:
    void serve() {
        while (!m_stop) {
            std::error_code ec;
            asio::ip::tcp::socket c(io());
            m_acceptor.accept(c, ec);
            if (ec) continue;
            std::array<char, 4096> buffer{};
            std::string line;
            // A line may arrive in pieces, so reading goes on until the line feed. Zero bytes
            // means the client has closed or the read failed; the reply is then still tried and
            // its error dropped.
            while (line.find('\n') == std::string::npos) {
                const std::size_t n = c.read_some(asio::buffer(buffer), ec);
                if (n == 0) break;
                line.append(buffer.data(), n);
            }
            asio::write(c, asio::buffer("PONG\n", 5), ec);
            c.close(ec);
        }
    }
    asio::ip::tcp::acceptor m_acceptor;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Takes a copy, so sorting leaves the caller's samples in order. The index is rounded down: with
// 5000 samples and p 0.99, 0.99 * 4999 = 4949.01 picks element 4949. The check for an empty vector
// also keeps size() - 1 from wrapping around.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

#ifndef _WIN32
// Lifts the soft limit to the hard one, because realBinary keeps up to 1000 sockets open in this
// process. A spawned child inherits the limit, so this has to run before the service is started.
void raiseDescriptorLimit() {
    rlimit limit{};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// The caller owns the returned descriptor and must close it; -1 means no connection.
int connectTo(unsigned short port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads a line such as "VmRSS:   5120 kB": strtol skips the blanks after the six-character prefix
// and stops at the unit, giving 5120. Returns -1 when the process or the field is gone.
long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}
#endif

void print(const char* name, double value, const char* unit) {
    std::printf("%-50s %10.2f %s\n", name, value, unit);
}

// Failed exchanges are left out, so the result can be shorter than the number of requests; compare
// prints the size to show it.
std::vector<double> measure(unsigned short port, int requests) {
    std::vector<double> times;
    const std::string request = "PING " + kToken + "\n";
    for (int i = 0; i < requests; ++i) {
        const double us = roundTrip(port, request, "PONG\n");
        if (us >= 0) times.push_back(us);
    }
    return times;
}

// The channel's PING against the bare exchange, interleaved in rounds so that both see the same
// machine noise; `label` names the channel's figures.
void compare(const tovra::service::ChannelOptions& options, const char* label, int requests) {
    // Declared before the channel, so it is destroyed after it.
    IdleEngine engine;
    tovra::service::ControlChannel channel(engine, options);
    // A true result from open means failure.
    if (channel.open()) {
        std::printf("# channel did not open\n");
        return;
    }
    BareServer bare;
    const unsigned short port = channel.localEndpoint().port();
    measure(port, 200);  // warm-up
    measure(bare.port, 200);
    std::vector<double> ping, base;
    // Each round sends a tenth to either server: 5000 requests give 500 per round, while 105 give
    // 10 per round and 100 in all.
    for (int round = 0; round < 10; ++round) {
        auto p = measure(port, requests / 10);
        auto b = measure(bare.port, requests / 10);
        ping.insert(ping.end(), p.begin(), p.end());
        base.insert(base.end(), b.begin(), b.end());
    }
    const std::string name = label;
    print((name + " p50").c_str(), percentile(ping, 0.5), "us");
    print((name + " p99").c_str(), percentile(ping, 0.99), "us");
    print("baseline bare exchange p50", percentile(base, 0.5), "us");
    print("baseline bare exchange p99", percentile(base, 0.99), "us");
    // A ratio of medians, so 90 us against 60 us prints 1.50.
    print((name + " p50 / baseline p50 (goal <= 1.5)").c_str(), percentile(ping, 0.5) / percentile(base, 0.5),
          "x");
    print((name + " requests answered").c_str(), static_cast<double>(ping.size()), "");
}

void inProcess(int requests) {
    tovra::service::ChannelOptions options{{asio::ip::address_v4::loopback(), 0}, std::chrono::seconds(90)};
#ifdef _WIN32
    // Wine's TCP table names no owner for a connection within one process, so every client would be refused.
    // First the channel alone (the answer taken to be the system's own user), then with the table lookup made
    // and timed as on Windows.
    options.clientUser = [](const tovra::service::platform::Ipv4Connection&) {
        return std::optional<std::uint32_t>(0);
    };
    compare(options, "in-process PING, no owner lookup", requests);
    // Shared ownership keeps the table alive as long as a copy of the callback exists.
    auto owners = std::make_shared<tovra::service::platform::SocketOwners>();
    options.clientUser = [owners](const tovra::service::platform::Ipv4Connection& connection) {
        static_cast<void>(owners->clientUser(connection));
        return std::optional<std::uint32_t>(0);
    };
#endif
    compare(options, "in-process PING", requests);
}

#ifndef _WIN32
// Runs the service on a temporary ProgramData directory, reads the token it writes there, measures
// it idle and then with connections held, and stops it with SIGINT.
void realBinary(const fs::path& binary, int requests) {
    // Must be a writable array, since mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/tovra-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return;
    const fs::path programData = pattern;
    std::vector<std::string> envs;
    for (char** e = environ; *e != nullptr; ++e) {
        // Dropping the inherited ProgramData leaves the one added below as the only entry. Without
        // NOTIFY_SOCKET the child cannot report to a service manager that started this benchmark.
        if (std::strncmp(*e, "ProgramData=", 12) != 0 && std::strncmp(*e, "NOTIFY_SOCKET=", 14) != 0)
            envs.push_back(*e);
    }
    envs.push_back("ProgramData=" + programData.string());
    std::vector<char*> envp;
    // These pointers lead into the strings of envs, which must not change until the spawn is done.
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = binary.string();
    char* argv[] = {path.data(), nullptr};
    pid_t pid = -1;
    // posix_spawn returns an error number, with 0 for success.
    if (::posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::printf("# cannot start %s\n", path.c_str());
        return;
    }

    std::string token;
    // Up to 300 tries 20 ms apart, so at least 6 seconds before giving up. A token that gets no
    // PONG is cleared and read again, so a non-empty token after the loop means the service is
    // answering.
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
        // connect can return while a connection still waits in the listen queue; the pause gives
        // the service time to accept them before it is measured.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<double> loaded;
        for (int i = 0; i < requests / 2; ++i) {
            const double us = roundTrip(47654, request, "PONG\n");
            if (us >= 0) loaded.push_back(us);
        }
        // Refused connections are not in the list, so this can be below 1000.
        print("idle connections held", static_cast<double>(held.size()), "");
        print("service PING p50, no connections held", percentile(idle, 0.5), "us");
        print("service PING p50, 1000 held", percentile(loaded, 0.5), "us");
        print("service PING p99, 1000 held (goal < 5000)", percentile(loaded, 0.99), "us");
        print("service resident memory, 1000 held (goal < 32768)", static_cast<double>(residentKiB(pid)),
              "KiB");
        // Closed only after the memory reading above, which has to see the connections open.
        for (int fd : held) ::close(fd);
    }
    ::kill(pid, SIGINT);
    // Waiting for the exit reaps the child and ensures it has ended before its directory is
    // removed.
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Prints -1 when a signal ended the service instead of a normal exit.
    print("service exit code after Ctrl+C", WIFEXITED(status) ? WEXITSTATUS(status) : -1, "");
    std::error_code ignored;
    fs::remove_all(programData, ignored);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    fs::path service = fs::path(argv[0]).parent_path() / ".." / "service" / "tovra-vpn-service";
    int requests = 5000;
    // Flags are read in pairs with their values, so a last flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--service") service = argv[i + 1];
        // Text that is not a number reads as 0 and becomes 100, which still gives compare 10
        // requests per round and realBinary 50 per half.
        if (flag == "--requests") requests = std::max(100, std::atoi(argv[i + 1]));
    }
#ifdef _WIN32
    static_cast<void>(service);
    inProcess(requests);
#else
    ::signal(SIGPIPE, SIG_IGN);
    // A private network namespace keeps the fixed port 47654 ours; without one the host's is used.
    if (const std::string failure = tovra::test::enterPrivateNetwork(); !failure.empty())
        std::printf("# no private network namespace (%s); using the host's loopback\n", failure.c_str());
    raiseDescriptorLimit();
    inProcess(requests);
    realBinary(service, requests);
#endif
    return 0;
}
