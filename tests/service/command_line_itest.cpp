// The service executable's command line, run as a child process: on Linux inside the test's own
// network namespace, with its data folder and systemd unit folder in a temporary folder; on
// Windows under Wine, through scripts/lib/wine-netns-run, in a network namespace with a Wine
// instance of its own, so that the service control manager's registrations, C:\ProgramData and
// port 47654 are this run's alone. The cases that behave the same run on both; starting the
// child, Ctrl+C and the service manager's view are in service_process_*.cpp.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <asio.hpp>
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

#include "platform/adapters.hpp"
#include "service_process.hpp"

#ifndef _WIN32
#include "exchange_as.hpp"
#include "netns.hpp"
#include "platform/linux/systemd_unit.hpp"
#include "prerequisite.hpp"
#endif

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovra::test::Outcome;
using tovra::test::ServiceLaunch;
using tovra::test::ServiceProcess;

const char* const kUsage = "usage: tovra-vpn-service [install|uninstall|start|stop]\n";
const char* const kServiceName = "TovraVPNService";
#ifdef _WIN32
const char* const kProgramName = "tovra-vpn-service.exe";
const char* const kCoreName = "sing-box.exe";
#else
const char* const kProgramName = "tovra-vpn-service";
const char* const kCoreName = "sing-box";
const char* const kUnitName = "TovraVPNService.service";
const char* const kSocketUnitName = "TovraVPNService.socket";
#endif

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

#ifndef _WIN32
unsigned modeOf(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0u;
}
#endif

bool isLowerHex64(const std::string& s) {
    return s.size() == 64 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The program's texts with LF line ends. On Windows its standard output and error are in text
// mode, so every line ends in CR LF: that is checked here, and the CRs dropped.
std::string lineText(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != '\r') out += c;
#ifdef _WIN32
    std::string crlf;
    for (char c : out) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(text, crlf) << "a line that does not end in CR LF";
#endif
    return out;
}

Outcome finished(ServiceProcess& process, std::chrono::seconds limit = 30s) {
    Outcome o = process.wait(limit);
    o.out = lineText(o.out);
    o.err = lineText(o.err);
    return o;
}

// One exchange with the control channel on 127.0.0.1:`port`: sends `request`, returns everything
// until the service closes; empty when nothing answers.
std::string exchange(const std::string& request, unsigned short port = 47654) {
    asio::io_context io;
    asio::ip::tcp::socket socket(io);
    std::error_code ec;
    socket.connect({asio::ip::address_v4::loopback(), port}, ec);
    if (ec) return {};
    std::string reply;
    asio::write(socket, asio::buffer(request), ec);
    if (ec) return {};
    char buffer[256];
    while (!ec) reply.append(buffer, socket.read_some(asio::buffer(buffer), ec));
    return reply;
}

// Waits until the service answers a PING with `token`. Under Wine a run from a console spends
// about 10 s in the service dispatcher's attempt before it serves.
bool waitForService(const std::string& token, unsigned short port = 47654) {
    for (auto until = std::chrono::steady_clock::now() + 30s; std::chrono::steady_clock::now() < until;) {
        if (exchange("PING " + token + "\n", port) == "PONG\n") return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

class CommandLineTest : public testing::Test {
protected:
    void SetUp() override {
#ifdef _WIN32
        // Only in the run's own Wine instance, whose C:\ProgramData and registrations are its own.
        ASSERT_NE(std::getenv("TOVRA_TUN_HELPER"), nullptr) << "run through scripts/lib/wine-netns-run";
        scmRemove();
#else
        TOVRA_REQUIRE_NETNS();
#endif
        // Root's own folders, as an installed service has: the service runs no core from /tmp.
        m_root = tovra::test::makeScratchFolder("tovra-cli");
        ASSERT_FALSE(m_root.empty());
        m_programData = m_root / "programdata";
        m_units = m_root / "units";
        m_dataDir = m_programData / "TovraVPN";
#ifdef _WIN32
        // The registered path is the running program's: one in a folder whose name has spaces.
        m_program = m_root / "bin" / kProgramName;
        fs::create_directories(m_program.parent_path());
        fs::copy_file(TOVRA_SERVICE_BINARY, m_program);
#else
        m_program = TOVRA_SERVICE_BINARY;
#endif
    }
    void TearDown() override {
#ifdef _WIN32
        scmRemove();
        if (!m_takenDataDir.empty()) fs::remove_all(m_takenDataDir);
#endif
        std::error_code ignored;
        // On Windows a program that has just ended may hold its file a moment longer.
        for (int i = 0; i < 50 && !m_root.empty() && fs::exists(m_root, ignored); ++i) {
            fs::remove_all(m_root, ignored);
            if (ignored) std::this_thread::sleep_for(100ms);
        }
    }

    std::map<std::string, std::string> env() const {
        return {{"ProgramData", m_programData.string()}, {"TOVRA_SYSTEMD_UNIT_DIR", m_units.string()}};
    }
    Outcome run(std::vector<std::string> args) {
        return run(std::move(args), env());
    }
    Outcome run(std::vector<std::string> args, std::map<std::string, std::string> environment) {
        ServiceProcess process(m_root, {m_program, std::move(args), std::move(environment)});
        return finished(process);
    }

    // Removes what install registered, so that the next install starts afresh.
    void forgetRegistration() {
#ifdef _WIN32
        scmRemove();
#else
        fs::remove_all(m_units);
#endif
    }
    bool registered() const {
#ifdef _WIN32
        std::string ignored;
        return tovra::test::scmRegistration(kServiceName, ignored).has_value();
#else
        return fs::exists(m_units / kUnitName);
#endif
    }

    fs::path tokenPath() const {
        return m_dataDir / "token";
    }
#ifdef _WIN32
    static void scmRemove() {
        tovra::test::scmRemove(kServiceName);
    }
    // The data folder when ProgramData is unset, in the run's own prefix copy.
    static fs::path defaultDataDir() {
        return fs::path(L"C:\\ProgramData\\TovraVPN");
    }
    // A data folder outside the test's own, which the test removes again; one there before is not
    // the test's to touch.
    void takeDataDir(const fs::path& dir) {
        ASSERT_FALSE(fs::exists(dir)) << dir << " is there already";
        m_takenDataDir = dir;
    }
    fs::path m_takenDataDir;
#else
    fs::path unitPath() const {
        return m_units / kUnitName;
    }
    fs::path wantsLink() const {
        return m_units / "multi-user.target.wants" / kUnitName;
    }
    fs::path socketPath() const {
        return m_units / kSocketUnitName;
    }
    fs::path socketWantsLink() const {
        return m_units / "sockets.target.wants" / kSocketUnitName;
    }
#endif

    fs::path m_root, m_programData, m_units, m_dataDir, m_program;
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
    EXPECT_FALSE(registered());
#ifndef _WIN32
    EXPECT_FALSE(fs::exists(m_units));
#endif
}

TEST_F(CommandLineTest, InstallAndUninstall) {
    Outcome o = run({"install"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "installed\n");
    EXPECT_EQ(o.err, "");

    const std::string token = readText(tokenPath());
    EXPECT_TRUE(isLowerHex64(token)) << token;
#ifdef _WIN32
    // What the service control manager holds: the service in its own process, started at boot as
    // LocalSystem, the running program's path quoted, no dependencies.
    std::string error;
    const auto registration = tovra::test::scmRegistration(kServiceName, error);
    ASSERT_TRUE(registration.has_value()) << error;
    EXPECT_EQ(registration->serviceType, tovra::test::kScmOwnProcess);
    EXPECT_EQ(registration->startType, tovra::test::kScmAutoStart);
    EXPECT_EQ(registration->errorControl, tovra::test::kScmErrorNormal);
    EXPECT_EQ(registration->account, "LocalSystem");
    EXPECT_EQ(registration->binaryPath, "\"" + m_program.string() + "\"");
    EXPECT_EQ(registration->displayName, "TovraVPN Service");
    EXPECT_EQ(registration->description,
              "TovraVPN secure tunnel service (manages the sing-box WinTUN tunnel).");
    EXPECT_EQ(registration->dependencies, "");
#else
    EXPECT_EQ(modeOf(tokenPath()), 0644u);
    EXPECT_EQ(modeOf(m_dataDir), 0755u);

    const std::string program = fs::canonical(m_program).string();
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
#endif

    // Installing again fails and changes nothing.
    o = run({"install"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "install: service TovraVPNService already exists\n");
    EXPECT_EQ(readText(tokenPath()), token);
#ifdef _WIN32
    const auto again = tovra::test::scmRegistration(kServiceName, error);
    ASSERT_TRUE(again.has_value()) << error;
    EXPECT_EQ(again->binaryPath, registration->binaryPath);
#else
    EXPECT_EQ(readText(unitPath()), unit);
    EXPECT_EQ(readText(socketPath()), socket);
#endif

    o = run({"uninstall", "now"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "uninstalled\n");
    EXPECT_EQ(o.err, "");
    EXPECT_FALSE(registered());
#ifndef _WIN32
    EXPECT_FALSE(fs::exists(fs::symlink_status(wantsLink())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(socketWantsLink())));
    EXPECT_FALSE(fs::exists(unitPath()));
    EXPECT_FALSE(fs::exists(socketPath()));
#endif
    EXPECT_EQ(readText(tokenPath()), token) << "uninstall never deletes the token";

    o = run({"uninstall"});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "uninstall: service TovraVPNService is not installed\n");
}

#ifndef _WIN32
// The unit runs the program from where it lies, so its path goes into ExecStart as systemd reads it.
// (On Windows a file name cannot hold a quote or a line break; the path with spaces is above.)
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
        ServiceProcess process(m_root, {program, {"install"}, env()});
        const Outcome o = finished(process);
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
#endif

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
        forgetRegistration();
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
    ServiceProcess service(m_root, {m_program, {}, env()});
    ASSERT_TRUE(waitForService("abc"));
    EXPECT_EQ(exchange("PING abc\n"), "PONG\n");
    EXPECT_EQ(exchange("STATUS abc\n"), "STOPPED\n");
    EXPECT_EQ(exchange("STOP abc\n"), "OK\n");
    EXPECT_EQ(exchange("PING abc\\n\n"), "ERR unauthorized\n");

    ASSERT_TRUE(service.interrupt());
    const Outcome o = finished(service);
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(exchange("PING abc\n"), "") << "the listener is closed";
}

#ifndef _WIN32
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
    ServiceProcess service(m_root, {m_program, {}, environment});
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
#endif

TEST_F(CommandLineTest, RunFailsWhenThePortIsTaken) {
    asio::io_context io;
    asio::ip::tcp::acceptor taken(io);
    const asio::ip::tcp::endpoint at(asio::ip::address_v4::loopback(), 47654);
    taken.open(at.protocol());
#ifndef _WIN32
    // Earlier exchanges may have left the port in TIME_WAIT. (On Windows the option would let a
    // second socket share the port; the service's exclusive use must fail on it all the same.)
    taken.set_option(asio::ip::tcp::acceptor::reuse_address(true));
#endif
    taken.bind(at);
    taken.listen(1);

    const Outcome o = run({});
    EXPECT_EQ(o.exitCode, 1);
    EXPECT_EQ(o.out, "");
#ifdef _WIN32
    // The system's words for WSAEADDRINUSE, or its number where the system has none (Wine).
    constexpr std::uint32_t kAddressInUse = 10048;
    const std::string text = tovra::test::systemText(kAddressInUse);
    EXPECT_EQ(o.err, "run: listen 127.0.0.1:47654: " + (text.empty() ? "error 10048" : text) + "\n");
#else
    EXPECT_EQ(o.err, "run: listen 127.0.0.1:47654: Address already in use\n");
#endif
}

TEST_F(CommandLineTest, WithoutProgramDataFilesGoUnderTheDefaultFolder) {
#ifdef _WIN32
    // C:\ProgramData of the run's own prefix copy.
    const fs::path dataDir = defaultDataDir();
    takeDataDir(dataDir);
#else
    // The child gets a mount namespace of its own whose /var/lib is a test folder, so the real
    // /var/lib/TovraVPN is never touched.
    const fs::path varLib = m_root / "varlib";
    fs::create_directories(varLib);
    const fs::path dataDir = varLib / "TovraVPN";
#endif
    for (const char* value : {"unset", ""}) {
        std::map<std::string, std::string> environment{{"TOVRA_SYSTEMD_UNIT_DIR", m_units.string()}};
        if (std::string_view(value) != "unset") environment["ProgramData"] = value;
        ServiceLaunch launch(m_program, {"install"}, environment);
#ifndef _WIN32
        launch.varLib = varLib;
#endif
        ServiceProcess process(m_root, launch);
        const Outcome o = finished(process);
#ifndef _WIN32
        TOVRA_REQUIRE(o.exitCode == tovra::test::kNoMountNamespace
                          ? "no mount namespace for /var/lib: " + o.err
                          : std::string());
#endif
        EXPECT_EQ(o.exitCode, 0) << "ProgramData " << value << ": " << o.err;
        EXPECT_TRUE(isLowerHex64(readText(dataDir / "token"))) << "ProgramData " << value;
        EXPECT_FALSE(fs::exists(m_dataDir));
        fs::remove_all(dataDir);
        forgetRegistration();
    }
}

#ifndef _WIN32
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
        ServiceLaunch launch(m_program, {}, env());
        launch.listener = listener;
        ServiceProcess service(m_root, launch);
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
        ServiceProcess service(m_root, {m_program, {}, environment});
        ASSERT_TRUE(waitForService("abc"));
        EXPECT_EQ(tovra::test::exchangeAs(kNobody, 47654, "PING abc\n"), c.reply);
        service.signal(SIGTERM);
        EXPECT_EQ(service.wait().exitCode, 0);
    }
}
#endif

// The process id the stand-in core wrote into its record at its first start, or 0.
std::uint32_t recordedCore(const fs::path& record) {
    std::istringstream in(readText(record));
    std::string kind;
    std::uint32_t pid = 0;
    return in >> kind >> pid && kind == "start" ? pid : 0;
}

TEST_F(CommandLineTest, CarriesATunnelAndTakesTheCoreAlongWhenKilled) {
#ifdef _WIN32
    ASSERT_TRUE(fs::exists(TOVRA_FAKE_CORE_BINARY)) << TOVRA_FAKE_CORE_BINARY;
#else
    TOVRA_REQUIRE(tovra::test::programMissing("the stand-in proxy core", TOVRA_FAKE_CORE_BINARY));
#endif
    // The proxy core sits beside the service executable, as installed.
    const fs::path bin = m_root / "core bin";
    fs::create_directories(bin);
    fs::copy_file(m_program, bin / kProgramName);
    fs::copy_file(TOVRA_FAKE_CORE_BINARY, bin / kCoreName);
    fs::permissions(bin / kCoreName, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(m_dataDir);
    writeText(tokenPath(), "abc");
    auto environment = env();
    const fs::path record = m_root / "core record";
    environment["TOVRA_FAKE_CORE_RECORD"] = record.string();

    ServiceProcess service(m_root, {bin / kProgramName, {}, environment});
    ASSERT_TRUE(waitForService("abc"));
    const std::string body = R"({"type":"vless","server":"192.0.2.1","server_port":443,"uuid":"u"})";
    ASSERT_EQ(exchange("START " + std::to_string(body.size()) + " abc\n" + body), "OK\n");
    EXPECT_EQ(exchange("STATUS abc\n").rfind("RUNNING ", 0), 0u);
    EXPECT_NE(tovra::service::platform::findTunAdapter(), 0u);
    const std::uint32_t core = recordedCore(record);
    ASSERT_GT(core, 0u) << readText(record);

    service.kill();
    EXPECT_EQ(service.wait().exitCode, tovra::test::kKilledExitCode);
    bool ended = false;
    for (auto until = std::chrono::steady_clock::now() + 5s;
         !ended && std::chrono::steady_clock::now() < until;) {
        ended = tovra::test::processEnded(core) && tovra::service::platform::findTunAdapter() == 0;
        if (!ended) std::this_thread::sleep_for(20ms);
    }
    if (!ended) tovra::test::forceEnd(core);
    EXPECT_TRUE(ended) << "the proxy core or its adapter outlived the service";
}

#ifdef _WIN32
// The service control manager (Wine's services.exe) starts the registered program, which serves
// the channel; stop returns only once the service has stopped.
TEST_F(CommandLineTest, StartRunsTheServiceAndStopReturnsOnceItHasStopped) {
    // Started by the service control manager, the service has the environment the system gives
    // services, not the test's: install puts the token in that one's data folder. (Under Wine its
    // ProgramData is C:\users\Public, not the C:\ProgramData of a console.)
    const fs::path programData = tovra::test::serviceProgramData();
    ASSERT_FALSE(programData.empty());
    const fs::path dataDir = programData / "TovraVPN";
    takeDataDir(dataDir);
    Outcome o = run({"install"}, {{"ProgramData", programData.string()}});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    const std::string token = readText(dataDir / "token");
    ASSERT_TRUE(isLowerHex64(token)) << token;

    o = run({"start"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    ASSERT_TRUE(waitForService(token)) << "state " << tovra::test::scmState(kServiceName);
    EXPECT_EQ(tovra::test::scmState(kServiceName), tovra::test::kScmRunning);
    EXPECT_EQ(exchange("STATUS " + token + "\n"), "STOPPED\n");

    o = run({"stop"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(tovra::test::scmState(kServiceName), tovra::test::kScmStopped);
    EXPECT_EQ(exchange("PING " + token + "\n"), "") << "the listener is closed";

    o = run({"uninstall"});
    EXPECT_EQ(o.exitCode, 0);
    EXPECT_EQ(o.out, "uninstalled\n");
    EXPECT_FALSE(registered());
}
#endif

}  // namespace
