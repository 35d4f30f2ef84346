// The service executable's command line, run as a child process inside the test's own network
// namespace, with its data folder and systemd unit folder in a temporary folder.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "exchange_as.hpp"
#include "netns.hpp"
#include "platform/adapters.hpp"
#include "platform/linux/systemd_unit.hpp"
#include "prerequisite.hpp"
#include "service_run.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kUsage = "usage: tovra-vpn-service [install|uninstall|start|stop]\n";
const char* const kUnitName = "TovraVPNService.service";
const char* const kSocketUnitName = "TovraVPNService.socket";
constexpr int kNoMountNamespace = 125;  // the child's exit code when it cannot take /var/lib

// In the child between fork and exec: writes "<step>: errno <n>" to `fd` (no allocation, no lock).
void writeFailure(int fd, const char* step) {
    const int error = errno;
    char text[96];
    std::size_t n = 0;
    for (const char* p = step; *p != '\0' && n < 60; ++p) text[n++] = *p;
    for (const char* p = ": errno "; *p != '\0'; ++p) text[n++] = *p;
    char digits[12];
    std::size_t d = 0;
    for (unsigned v = static_cast<unsigned>(error); d == 0 || v != 0; v /= 10)
        digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0) text[n++] = digits[--d];
    text[n++] = '\n';
    ssize_t ignored = ::write(fd, text, n);
    static_cast<void>(ignored);
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}

bool isLowerHex64(const std::string& s) {
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

struct Outcome {
    int exitCode = -1;  // negative: killed by that signal
    std::string out;
    std::string err;
};

// One run of the service executable. Environment: the test's own, without the variables that
// steer the service, plus `env`.
class ServiceProcess {
public:
    ServiceProcess(const fs::path& scratch, std::vector<std::string> args,
                   std::map<std::string, std::string> env, std::optional<fs::path> varLib = std::nullopt,
                   const fs::path& program = TOVRA_SERVICE_BINARY, int listener = -1)
        : m_outPath(scratch / "stdout"), m_errPath(scratch / "stderr") {
        std::vector<std::string> argv{program.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> envp;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "ProgramData" && name != "TOVRA_SYSTEMD_UNIT_DIR" && name != "NOTIFY_SOCKET" &&
                name.rfind("LISTEN_", 0) != 0 && name != "SUDO_UID" && name != "INVOCATION_ID") {
                envp.push_back(entry);
            }
        }
        for (const auto& [name, value] : env) envp.push_back(name + "=" + value);
        // Handed over as systemd does: the socket at descriptor 3, LISTEN_PID the child's own pid
        // (written into this entry after the fork).
        constexpr std::size_t kPidDigits = 12;
        if (listener >= 0) {
            envp.push_back("LISTEN_FDS=1");
            envp.push_back("LISTEN_PID=" + std::string(kPidDigits, ' '));
        }
        std::vector<char*> argvp, envpp;
        for (auto& a : argv) argvp.push_back(a.data());
        argvp.push_back(nullptr);
        for (auto& e : envp) envpp.push_back(e.data());
        envpp.push_back(nullptr);
        const int out = ::open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const int err = ::open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const std::string varLibSource = varLib ? varLib->string() : std::string();

        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls between fork and exec.
            if (!varLibSource.empty()) {
                // /var/lib of this child alone is the test's folder; why not goes to its stderr.
                const char* step = nullptr;
                if (::unshare(CLONE_NEWNS) != 0) {
                    step = "unshare(CLONE_NEWNS)";
                } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
                    step = "mount / private";
                } else if (::mount(varLibSource.c_str(), "/var/lib", nullptr, MS_BIND, nullptr) != 0) {
                    step = "bind mount on /var/lib";
                }
                if (step != nullptr) {
                    writeFailure(err, step);
                    ::_exit(kNoMountNamespace);
                }
            }
            if (listener >= 0) {
                char* digits = envpp[envp.size() - 1] + std::strlen("LISTEN_PID=");
                std::size_t n = 0;
                for (auto v = static_cast<unsigned>(::getpid()); n == 0 || v != 0; v /= 10)
                    digits[n++] = static_cast<char>('0' + v % 10);
                for (std::size_t i = 0; i < n / 2; ++i) std::swap(digits[i], digits[n - 1 - i]);
                digits[n] = '\0';
                if (listener == 3) {
                    ::fcntl(3, F_SETFD, 0);
                } else {
                    ::dup2(listener, 3);
                }
            }
            ::dup2(out, 1);
            ::dup2(err, 2);
            ::execve(argvp[0], argvp.data(), envpp.data());
            ::_exit(127);
        }
        ::close(out);
        ::close(err);
    }
    ~ServiceProcess() {
        if (m_pid > 0 && !m_waited) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    void signal(int sig) { ::kill(m_pid, sig); }

    // Waits for the exit (killing the child after `limit`) and collects what it printed.
    Outcome wait(std::chrono::seconds limit = 30s) {
        Outcome o;
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + limit;
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) {
                ADD_FAILURE() << "the service did not exit in time";
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        m_waited = true;
        o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        o.out = readText(m_outPath);
        o.err = readText(m_errPath);
        return o;
    }

private:
    fs::path m_outPath, m_errPath;
    pid_t m_pid = -1;
    bool m_waited = false;
};

// One exchange with the control channel on 127.0.0.1:`port`; empty when nothing answers.
std::string exchange(const std::string& request, unsigned short port = 47654) {
    const int fd = tovra::test::connectLoopback(port);
    if (fd < 0) return {};
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[256];
        for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;)
            reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return reply;
}

// Waits until the service answers a PING with `token`.
bool waitForService(const std::string& token, unsigned short port = 47654) {
    for (auto until = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < until;) {
        if (exchange("PING " + token + "\n", port) == "PONG\n") return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override {
        TOVRA_REQUIRE_NETNS();
        // Root's own folders, as an installed service has: the service runs no core from /tmp.
        m_root = tovra::test::makeServiceFolder("tovra-cli");
        ASSERT_FALSE(m_root.empty());
        m_programData = m_root / "programdata";
        m_units = m_root / "units";
        m_dataDir = m_programData / "TovraVPN";
    }
    void TearDown() override {
        std::error_code ignored;
        if (!m_root.empty()) fs::remove_all(m_root, ignored);
    }

    std::map<std::string, std::string> env() const {
        return {{"ProgramData", m_programData.string()}, {"TOVRA_SYSTEMD_UNIT_DIR", m_units.string()}};
    }
    Outcome run(std::vector<std::string> args) {
        return ServiceProcess(m_root, std::move(args), env()).wait();
    }

    fs::path tokenPath() const { return m_dataDir / "token"; }
    fs::path unitPath() const { return m_units / kUnitName; }
    fs::path wantsLink() const { return m_units / "multi-user.target.wants" / kUnitName; }
    fs::path socketPath() const { return m_units / kSocketUnitName; }
    fs::path socketWantsLink() const { return m_units / "sockets.target.wants" / kSocketUnitName; }

    fs::path m_root, m_programData, m_units, m_dataDir;
};

TEST_F(CommandLineTest, AnythingButACommandWordPrintsUsage) {
    for (const char* word :
         {"Install", "UNINSTALL", "--install", "-start", "/stop", "help", "", "install "}) {
        const Outcome o = run({word, "install"});
        EXPECT_EQ(o.exitCode, 2) << '"' << word << '"';
        EXPECT_EQ(o.err, kUsage) << '"' << word << '"';
        EXPECT_EQ(o.out, "") << '"' << word << '"';
    }
    EXPECT_FALSE(fs::exists(m_dataDir));
    EXPECT_FALSE(fs::exists(m_units));
}

TEST_F(CommandLineTest, InstallAndUninstall) {
    Outcome o = run({"install"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "installed\n");
    EXPECT_EQ(o.err, "");

    const std::string token = readText(tokenPath());
    EXPECT_TRUE(isLowerHex64(token)) << token;
    EXPECT_EQ(modeOf(tokenPath()), 0644u);
    EXPECT_EQ(modeOf(m_dataDir), 0755u);

    const std::string program = fs::canonical(TOVRA_SERVICE_BINARY).string();
    const std::string unit = readText(unitPath());
    EXPECT_EQ(unit,
              "# TovraVPN Service (TovraVPNService)\n"
              "# Written by \"tovra-vpn-service install\", removed by \"tovra-vpn-service uninstall\".\n"
              "[Unit]\n"
              "Description=TovraVPN secure tunnel service (manages the sing-box WinTUN tunnel).\n"
              "Requires=TovraVPNService.socket\n"
              "After=TovraVPNService.socket\n"
              "\n"
              "[Service]\n"
              "Type=notify\n"
              "ExecStart=\"" +
                  program +
                  "\"\n"
                  "User=root\n"
                  "KillMode=control-group\n" +
                  tovra::service::platform::serviceHardening(program) +
                  "\n"
                  "[Install]\n"
                  "WantedBy=multi-user.target\n"
                  "Also=TovraVPNService.socket\n");
    const std::string socket = readText(socketPath());
    EXPECT_EQ(socket,
              "# TovraVPN Service (TovraVPNService): the control channel's port\n"
              "# Written by \"tovra-vpn-service install\", removed by \"tovra-vpn-service uninstall\".\n"
              "[Unit]\n"
              "Description=TovraVPN Service control channel\n"
              "\n"
              "[Socket]\n"
              "ListenStream=127.0.0.1:47654\n"
              "\n"
              "[Install]\n"
              "WantedBy=sockets.target\n");
    EXPECT_EQ(modeOf(unitPath()), 0644u);
    EXPECT_EQ(modeOf(socketPath()), 0644u);
    ASSERT_TRUE(fs::is_symlink(wantsLink()));
    EXPECT_EQ(fs::read_symlink(wantsLink()), unitPath());
    ASSERT_TRUE(fs::is_symlink(socketWantsLink()));
    EXPECT_EQ(fs::read_symlink(socketWantsLink()), socketPath());
    // systemd itself reads both back without a complaint.
    const std::string verify =
        "systemd-analyze verify '" + unitPath().string() + "' '" + socketPath().string() + "'";
    TOVRA_REQUIRE(std::system("command -v systemd-analyze >/dev/null") == 0 ? std::string()
                                                                            : "no systemd-analyze");
    EXPECT_EQ(std::system(verify.c_str()), 0) << verify;

    // Installing again fails and changes nothing.
    o = run({"install"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "install: service TovraVPNService already exists\n");
    EXPECT_EQ(readText(tokenPath()), token);
    EXPECT_EQ(readText(unitPath()), unit);
    EXPECT_EQ(readText(socketPath()), socket);

    o = run({"uninstall", "now"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "uninstalled\n");
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(fs::exists(fs::symlink_status(wantsLink())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(socketWantsLink())));
    EXPECT_FALSE(fs::exists(unitPath()));
    EXPECT_FALSE(fs::exists(socketPath()));
    EXPECT_EQ(readText(tokenPath()), token) << "uninstall never deletes the token";

    o = run({"uninstall"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "uninstall: service TovraVPNService is not installed\n");
}

// The unit runs the program from where it lies, so its path goes into ExecStart as systemd reads it.
TEST_F(CommandLineTest, InstallWritesTheProgramPathOrRefusesOneSystemdWouldNotRun) {
    struct Case {
        const char* name;
        const char* folder;
        std::string execStart;  // the unit's line when installed
        const char* error;      // the failure line when refused
    };
    const std::string root = fs::canonical(m_root).string();
    const Case cases[] = {
        {"spaces, specifier and dollar", "Tovra VPN %h $HOME",
         "ExecStart=\"" + root + "/Tovra VPN %%h $HOME/tovra-vpn-service\"", nullptr},
        {"line break", "a\nExecStartPre=/bin/true", "", "install: the program path holds a line break\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path program = m_root / c.folder / "tovra-vpn-service";
        fs::create_directories(program.parent_path());
        fs::copy_file(TOVRA_SERVICE_BINARY, program);
        const Outcome o = ServiceProcess(m_root, {"install"}, env(), std::nullopt, program).wait();
        if (c.error == nullptr) {
            EXPECT_EQ(o.exitCode, 0);
            EXPECT_EQ(o.err, "");
            const std::string unit = readText(unitPath());
            const auto line = unit.find("\nExecStart=");
            ASSERT_NE(line, std::string::npos) << unit;
            EXPECT_EQ(unit.substr(line + 1, unit.find('\n', line + 1) - line - 1), c.execStart);
        } else {
            EXPECT_EQ(o.exitCode, 1);
            EXPECT_EQ(o.out, "");
            EXPECT_EQ(o.err, c.error);
            EXPECT_FALSE(fs::exists(unitPath()));
            EXPECT_FALSE(fs::exists(socketPath()));
            EXPECT_FALSE(fs::exists(fs::symlink_status(wantsLink())));
        }
        fs::remove_all(m_units);
    }
}

TEST_F(CommandLineTest, InstallKeepsAUsableTokenAndReplacesAnEmptyOne) {
    struct Case {
        const char* name;
        const char* content;
        bool kept;
    };
    for (const Case c : {Case{"short text with line end", "abc\n", true}, Case{"empty", "", false},
                         Case{"white space only", " \n\t\r\n", false}}) {
        fs::create_directories(m_dataDir);
        writeText(tokenPath(), c.content);
        const Outcome o = run({"install", "extra"});
        EXPECT_EQ(o.exitCode, 0) << c.name;
        EXPECT_EQ(o.out, "installed\n") << c.name;
        const std::string after = readText(tokenPath());
        if (c.kept) {
            EXPECT_EQ(after, c.content) << c.name;
        } else {
            EXPECT_TRUE(isLowerHex64(after)) << c.name << ": " << after;
        }
        fs::remove_all(m_units);
    }
}

TEST_F(CommandLineTest, StartAndStopAskTheServiceManagerAndReportNothing) {
    for (const char* word : {"start", "stop"}) {
        const Outcome o = run({word, "ignored"});
        EXPECT_EQ(o.exitCode, 0) << word;
        EXPECT_EQ(o.out, "") << word;
        EXPECT_EQ(o.err, "") << word;
    }
}

TEST_F(CommandLineTest, RunsInTheForegroundUntilCtrlC) {
    // A token written by hand, with a line end, is used without it.
    fs::create_directories(m_dataDir);
    writeText(tokenPath(), "abc\n");
    ServiceProcess service(m_root, {}, env());
    ASSERT_TRUE(waitForService("abc"));
    EXPECT_EQ(exchange("PING abc\n"), "PONG\n");
    EXPECT_EQ(exchange("STATUS abc\n"), "STOPPED\n");
    EXPECT_EQ(exchange("STOP abc\n"), "OK\n");
    EXPECT_EQ(exchange("PING abc\\n\n"), "ERR unauthorized\n");

    service.signal(SIGINT);
    const Outcome o = service.wait();
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(exchange("PING abc\n"), "") << "the listener is closed";
}

TEST_F(CommandLineTest, UnderSystemdReportsReadyAndStopsOnSigterm) {
    // Stands in for systemd's notification socket.
    const fs::path notifyPath = m_root / "notify";
    const int notify = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, notifyPath.c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(::bind(notify, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    timeval timeout{15, 0};
    ::setsockopt(notify, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    auto receive = [&] {
        char buffer[256];
        const ssize_t n = ::recv(notify, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    };

    auto environment = env();
    environment["NOTIFY_SOCKET"] = notifyPath.string();
    ServiceProcess service(m_root, {}, environment);
    EXPECT_EQ(receive(), "READY=1");
    // Ready means serving: the token is on disk and the channel answers at once.
    const std::string token = readText(tokenPath());
    EXPECT_EQ(exchange("PING " + token + "\n"), "PONG\n");

    service.signal(SIGTERM);
    EXPECT_EQ(receive(), "STOPPING=1");
    const Outcome o = service.wait();
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.err, "");
    ::close(notify);
}

TEST_F(CommandLineTest, RunFailsWhenThePortIsTaken) {
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(47654);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Earlier exchanges may have left the port in TIME_WAIT.
    const int reuse = 1;
    ::setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    ASSERT_EQ(::bind(taken, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(taken, 1), 0);

    const Outcome o = ServiceProcess(m_root, {}, env()).wait();
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "run: listen 127.0.0.1:47654: Address already in use\n");
    ::close(taken);
}

TEST_F(CommandLineTest, WithoutProgramDataFilesGoUnderVarLib) {
    // The child gets a mount namespace of its own whose /var/lib is a test folder, so the real
    // /var/lib/TovraVPN is never touched.
    const fs::path varLib = m_root / "varlib";
    fs::create_directories(varLib);
    for (const char* value : {"unset", ""}) {
        std::map<std::string, std::string> environment{{"TOVRA_SYSTEMD_UNIT_DIR", m_units.string()}};
        if (std::string_view(value) != "unset") environment["ProgramData"] = value;
        const Outcome o = ServiceProcess(m_root, {"install"}, environment, varLib).wait();
        TOVRA_REQUIRE(o.exitCode == kNoMountNamespace ? "no mount namespace for /var/lib: " + o.err
                                                      : std::string());
        EXPECT_EQ(o.exitCode, 0) << "ProgramData " << value;
        EXPECT_TRUE(isLowerHex64(readText(varLib / "TovraVPN" / "token"))) << "ProgramData " << value;
        EXPECT_FALSE(fs::exists(m_dataDir));
        fs::remove_all(varLib / "TovraVPN");
        fs::remove_all(m_units);
    }
}

TEST_F(CommandLineTest, TakesTheListenerHandedOverSoThePortStaysHeldAcrossRestarts) {
    // The listener as systemd's socket unit holds it, on another port than the service's own so
    // that the answers show which one served.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(listener, 16), 0);
    socklen_t length = sizeof addr;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &length), 0);
    const unsigned short port = ntohs(addr.sin_port);
    fs::create_directories(m_dataDir);
    writeText(tokenPath(), "abc");

    for (const char* run : {"first run", "after a restart"}) {
        SCOPED_TRACE(run);
        ServiceProcess service(m_root, {}, env(), std::nullopt, TOVRA_SERVICE_BINARY, listener);
        ASSERT_TRUE(waitForService("abc", port));
        EXPECT_EQ(exchange("PING abc\n"), "") << "the service opened a port of its own";
        service.signal(SIGTERM);
        const Outcome o = service.wait();
        EXPECT_EQ(o.exitCode, 0);
        EXPECT_EQ(o.err, "");

        // Between runs the port is still held: no one else can take it.
        const int squatter = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int reuse = 1;
        ::setsockopt(squatter, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        EXPECT_NE(::bind(squatter, reinterpret_cast<const sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(errno, EADDRINUSE);
        ::close(squatter);
    }
    ::close(listener);
}

TEST_F(CommandLineTest, AdmitsTheSudoInvokerOnlyInAForegroundRun) {
    TOVRA_REQUIRE(::geteuid() == 0 ? std::string() : "needs root to run a client as another user");
    constexpr std::uint32_t kNobody = 65534;
    fs::create_directories(m_dataDir);
    writeText(tokenPath(), "abc");
    struct Case {
        const char* name;
        std::map<std::string, std::string> extra;
        const char* reply;
    };
    const Case cases[] = {
        {"foreground under sudo", {{"SUDO_UID", "65534"}}, "PONG\n"},
        {"another user ran sudo", {{"SUDO_UID", "65533"}}, "ERR unauthorized\n"},
        {"started by systemd",
         {{"SUDO_UID", "65534"}, {"INVOCATION_ID", "0123456789abcdef"}},
         "ERR unauthorized\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto environment = env();
        environment.insert(c.extra.begin(), c.extra.end());
        ServiceProcess service(m_root, {}, environment);
        ASSERT_TRUE(waitForService("abc"));
        EXPECT_EQ(tovra::test::exchangeAs(kNobody, 47654, "PING abc\n"), c.reply);
        service.signal(SIGTERM);
        EXPECT_EQ(service.wait().exitCode, 0);
    }
}

// Process id of the running program whose executable is `exe`, or -1.
pid_t findProcess(const fs::path& exe) {
    for (const auto& entry : fs::directory_iterator("/proc")) {
        std::error_code ec;
        if (fs::read_symlink(entry.path() / "exe", ec) == exe)
            return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
    }
    return -1;
}

// True once `pid` is gone or only a zombie waiting for its new parent to reap it.
bool hasEnded(pid_t pid) {
    const std::string stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const auto close = stat.rfind(')');
    return stat.empty() || (close != std::string::npos && stat.substr(close + 2, 1) == "Z");
}

TEST_F(CommandLineTest, CarriesATunnelAndTakesTheCoreAlongWhenKilled) {
    TOVRA_REQUIRE(tovra::test::programMissing("the stand-in proxy core", TOVRA_FAKE_CORE_BINARY));
    // The proxy core sits beside the service executable, as installed.
    const fs::path bin = m_root / "bin";
    fs::create_directories(bin);
    fs::copy_file(TOVRA_SERVICE_BINARY, bin / "tovra-vpn-service");
    fs::copy_file(TOVRA_FAKE_CORE_BINARY, bin / "sing-box");
    fs::permissions(bin / "sing-box", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(m_dataDir);
    writeText(tokenPath(), "abc");

    ServiceProcess service(m_root, {}, env(), std::nullopt, bin / "tovra-vpn-service");
    ASSERT_TRUE(waitForService("abc"));
    const std::string body = R"({"type":"vless","server":"192.0.2.1","server_port":443,"uuid":"u"})";
    ASSERT_EQ(exchange("START " + std::to_string(body.size()) + " abc\n" + body), "OK\n");
    EXPECT_EQ(exchange("STATUS abc\n").rfind("RUNNING ", 0), 0u);
    const pid_t core = findProcess(bin / "sing-box");
    ASSERT_GT(core, 0);

    service.signal(SIGKILL);
    EXPECT_EQ(service.wait().exitCode, -SIGKILL);
    bool ended = false;
    for (auto until = std::chrono::steady_clock::now() + 5s;
         !ended && std::chrono::steady_clock::now() < until;) {
        ended = hasEnded(core) && tovra::service::platform::findTunAdapter() == 0;
        if (!ended) std::this_thread::sleep_for(20ms);
    }
    if (!ended) ::kill(core, SIGKILL);
    EXPECT_TRUE(ended) << "the proxy core or its adapter outlived the service";
}

}  // namespace
