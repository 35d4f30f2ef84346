#include "engine/engine.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <aclapi.h>
#include <sddl.h>
#else
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_link.h>
#include <net/if.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/config_builder.hpp"
#include "engine_stage.hpp"
#include "platform/adapters.hpp"
#ifdef _WIN32
// The namespace and the TUN helper come from scripts/lib/wine-netns-run, which skips (or fails in
// CI) before the test starts when it cannot make them: here a missing piece is a fault.
#define TOVRA_REQUIRE(why)                                   \
    do {                                                     \
        const std::string tovraMissing_ = (why);             \
        if (!tovraMissing_.empty()) FAIL() << tovraMissing_; \
    } while (0)
#else
#include "prerequisite.hpp"
#endif

#ifndef _WIN32
extern char** environ;
#endif

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovra::service::Engine;
using tovra::service::EngineClock;
using tovra::service::EngineTimings;
using tovra::service::Paths;
using Clock = std::chrono::steady_clock;
using tovra::test::clearSwitch;
using tovra::test::setSwitch;

namespace {

const fs::path kFakeCore = TOVRA_FAKE_CORE_BINARY;

constexpr const char* kBody = R"({"type":"vless","server":"192.0.2.1","server_port":443,"uuid":"x"})";
constexpr const char* kSwitches[] = {"TOVRA_FAKE_CORE_EXIT",          "TOVRA_FAKE_CORE_NO_ADAPTER",
                                     "TOVRA_FAKE_CORE_IGNORE_SIGINT", "TOVRA_FAKE_CORE_DELAY_MS",
                                     "TOVRA_FAKE_CORE_EXIT_DELAY_MS", "TOVRA_FAKE_CORE_PUSH",
                                     "TOVRA_FAKE_CORE_SPEW"};

// Short waits wherever the behaviour under test does not depend on their length.
EngineTimings fastTimings() {
    EngineTimings t;
    t.adapterWait = 3000ms;
    t.adapterPoll = 50ms;
    t.retryPause = 100ms;
    t.gracefulWait = 1000ms;
    t.doneWait = 3000ms;
    t.goneWait = 1500ms;
    t.gonePoll = 50ms;
    return t;
}

struct Running {
    unsigned long long out = 0, in = 0, seconds = 0;
};

bool parseRunning(const std::string& line, Running& r) {
    static const std::regex format(R"(RUNNING (\d+) (\d+) (\d+))");
    std::smatch m;
    if (!std::regex_match(line, m, format)) return false;
    r = {std::stoull(m[1]), std::stoull(m[2]), std::stoull(m[3])};
    return true;
}

struct CoreEvent {
    std::string kind;  // "start" or "stop"
    int pid = 0;
    bool adapterAlreadyThere = false;
};

bool alive(int pid) {
    return tovra::test::processAlive(pid);
}

bool tunnelAdapterExists() {
    return tovra::test::tunnelAdapterExists();
}

std::string readAll(const fs::path& path) {
#ifdef _WIN32
    // Read as the service's files should be read there, letting the service rename the file
    // meanwhile (the log's rotation).
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string content;
    char buffer[65536];
    for (DWORD got = 0; ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0;)
        content.append(buffer, got);
    CloseHandle(file);
    return content;
#else
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
#endif
}

#ifndef _WIN32
unsigned mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info.st_mode & 07777U;
}

#endif

// Spins until `pred` holds; false only after `limit`, which is generous: a loaded machine only
// makes it take longer.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = 10s) {
    const auto end = Clock::now() + limit;
    while (!pred()) {
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

#ifndef _WIN32
// Packets through the tunnel's adapter so far, both ways (0 without one), from the kernel's
// counters of this namespace.
std::uint64_t tunnelPackets() {
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return 0;
    std::uint64_t packets = 0;
    for (const ifaddrs* a = all; a; a = a->ifa_next) {
        // The link's own entry carries the counters; a TUN device has no link address, so that
        // entry comes without one.
        const bool linkEntry = !a->ifa_addr || a->ifa_addr->sa_family == AF_PACKET;
        if (!linkEntry || !a->ifa_data || std::string_view(a->ifa_name) != "TovraVPN") continue;
        const auto* stats = static_cast<const rtnl_link_stats*>(a->ifa_data);
        packets = std::uint64_t{stats->rx_packets} + stats->tx_packets;
    }
    ::freeifaddrs(all);
    return packets;
}

#endif

// The engine's clock, moved only by the test.
class ManualClock {
public:
    EngineClock function() {
        return [this] { return m_start + m_offset.load(); };
    }
    void advance(Clock::duration by) { m_offset = m_offset.load() + by; }

private:
    const Clock::time_point m_start = Clock::now();
    std::atomic<Clock::duration> m_offset{Clock::duration::zero()};
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        TOVRA_REQUIRE(tovra::test::engineStageMissing(kFakeCore));
        // A copy of the core in the administrator's own folders: the engine runs nothing that
        // others can change.
        m_root = tovra::test::makeTrustedFolder("tovra-engine");
        ASSERT_FALSE(m_root.empty());
        m_paths = Paths::under(m_root / "pd", m_root / "core");
        tovra::test::installCore(kFakeCore, m_paths.singboxPath);
        for (const char* name : kSwitches) clearSwitch(name);
        setSwitch("TOVRA_FAKE_CORE_RECORD", (m_root / "record").string());
    }

    void TearDown() override {
        if (m_root.empty()) return;  // skipped
        for (const char* name : kSwitches) clearSwitch(name);
        clearSwitch("TOVRA_FAKE_CORE_RECORD");
        // A core is gone when its engine is; its adapter goes with it, if a little later under Wine.
        EXPECT_TRUE(eventually([] { return !tunnelAdapterExists(); }, 3s))
            << "a test left the tunnel adapter behind";
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    std::vector<CoreEvent> events() const {
        std::vector<CoreEvent> out;
        std::ifstream in(m_root / "record");
        CoreEvent e;
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            int present = 0;
            fields >> e.kind >> e.pid >> present;
            e.adapterAlreadyThere = present == 1;
            out.push_back(e);
        }
        return out;
    }

    std::vector<int> startedPids() const {
        std::vector<int> pids;
        for (const auto& e : events())
            if (e.kind == "start") pids.push_back(e.pid);
        return pids;
    }

    fs::path m_root;
    Paths m_paths;
};

TEST_F(EngineTest, StartReportsMovingCountersAndStopEndsTheCore) {
    setSwitch("TOVRA_FAKE_CORE_PUSH", "1");
    ManualClock clock;
    Engine engine(m_paths, fastTimings(), clock.function());
    EXPECT_EQ(engine.statusLine(), "STOPPED");
    ASSERT_EQ(engine.start(kBody), "OK");

    Running first;
    ASSERT_TRUE(parseRunning(engine.statusLine(), first)) << engine.statusLine();
    EXPECT_EQ(first.seconds, 0U);
    // Whole seconds since the adapter was seen, the fraction dropped.
    clock.advance(999ms);
    Running r;
    ASSERT_TRUE(parseRunning(engine.statusLine(), r)) << engine.statusLine();
    EXPECT_EQ(r.seconds, 0U);
    clock.advance(1001ms + 61s);
    ASSERT_TRUE(parseRunning(engine.statusLine(), r)) << engine.statusLine();
    EXPECT_EQ(r.seconds, 63U);

    // out: what the system sent into the tun (upload); in: what the tun delivered (download)
    Running later;
    const auto bothMoved = [&] {
        return parseRunning(engine.statusLine(), later) && later.out > first.out && later.in > first.in;
    };
    EXPECT_TRUE(eventually(bothMoved))
        << "out " << first.out << " -> " << later.out << ", in " << first.in << " -> " << later.in;

    const auto pids = startedPids();
    ASSERT_EQ(pids.size(), 1U);
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_EQ(engine.statusLine(), "STOPPED");
    EXPECT_FALSE(alive(pids[0]));
    EXPECT_FALSE(tunnelAdapterExists());
    // It ended on the console break, not by the kill.
    if (tovra::test::breakReachesCore()) {
        EXPECT_EQ(events().back().kind, "stop");
    }
}

TEST_F(EngineTest, CoreKilledFromOutsideLeavesTheEngineIdle) {
    Engine engine(m_paths, fastTimings());
    ASSERT_EQ(engine.start(kBody), "OK");
    ASSERT_EQ(startedPids().size(), 1U);
    ASSERT_TRUE(tovra::test::killProcess(startedPids()[0]));
    EXPECT_TRUE(eventually([&] { return engine.statusLine() == "STOPPED"; }));
    const auto before = Clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_LT(Clock::now() - before, 1000ms);
}

TEST_F(EngineTest, DestroyingTheEngineEndsItsCore) {
    {
        Engine engine(m_paths, fastTimings());
        ASSERT_EQ(engine.start(kBody), "OK");
    }
    ASSERT_EQ(startedPids().size(), 1U);
    EXPECT_FALSE(alive(startedPids()[0]));
}

TEST_F(EngineTest, FailedAttemptsAreRetriedAndNothingIsLeftRunning) {
    struct Case {
        const char* name;
        const char* switchName;
        const char* reply;
        std::chrono::milliseconds adapterWait;
    };
    const Case cases[] = {
        {"core never creates its adapter", "TOVRA_FAKE_CORE_NO_ADAPTER", "ERR tunnel_timeout", 500ms},
        // A long wait that the attempts must not sit out: the exit is noticed at once.
        {"core exits at once", "TOVRA_FAKE_CORE_EXIT", "ERR tunnel_exited", 5000ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(m_root / "record");
        setSwitch(c.switchName, "1");
        auto timings = fastTimings();
        timings.adapterWait = c.adapterWait;
        Engine engine(m_paths, timings);
        const auto before = Clock::now();
        EXPECT_EQ(engine.start(kBody), c.reply);
        const auto took = Clock::now() - before;
        clearSwitch(c.switchName);

        const auto pids = startedPids();
        EXPECT_EQ(pids.size(), 3U);
        for (const int pid : pids) EXPECT_FALSE(alive(pid)) << pid;
        EXPECT_EQ(engine.statusLine(), "STOPPED");
        EXPECT_GE(took, 3 * timings.retryPause);
        if (std::string(c.reply) == "ERR tunnel_timeout") {
            EXPECT_GE(took, 3 * (timings.adapterWait + timings.retryPause));
        } else {
            EXPECT_LT(took, timings.adapterWait);
        }
    }
}

TEST_F(EngineTest, NoCoreIsReportedAfterThreeAttempts) {
    fs::remove(m_paths.singboxPath);
    auto timings = fastTimings();
    timings.retryPause = 300ms;
    Engine engine(m_paths, timings);
    const auto before = Clock::now();
    EXPECT_EQ(engine.start(kBody), "ERR singbox_missing");
    EXPECT_GE(Clock::now() - before, 900ms);
    EXPECT_TRUE(fs::exists(m_paths.configPath));  // written before the core is looked for
    EXPECT_EQ(engine.statusLine(), "STOPPED");
}

TEST_F(EngineTest, BadOutboundTouchesNeitherFilesNorTheRunningCore) {
    Engine engine(m_paths, fastTimings());
    ASSERT_EQ(engine.start(kBody), "OK");
    const std::string config = readAll(m_paths.configPath);
    EXPECT_EQ(engine.start("[1]"), "ERR bad_outbound");
    EXPECT_EQ(engine.start(R"({"type":"socks"})"), "ERR outbound_type");
    EXPECT_EQ(readAll(m_paths.configPath), config);
    EXPECT_EQ(startedPids().size(), 1U);
    EXPECT_TRUE(alive(startedPids()[0]));
    EXPECT_EQ(engine.stop(), "OK");
}

TEST_F(EngineTest, StartWhileRunningReplacesTheCoreOnlyAfterItsAdapterIsGone) {
    // The old core keeps its adapter for a while after the console break.
    setSwitch("TOVRA_FAKE_CORE_EXIT_DELAY_MS", "400");
    Engine engine(m_paths, fastTimings());
    ASSERT_EQ(engine.start(kBody), "OK");
    ASSERT_EQ(engine.start(kBody), "OK");
    auto e = events();
    // Killed where the break cannot reach it, the old core records no stop of its own.
    if (!tovra::test::breakReachesCore()) e.insert(e.begin() + 1, CoreEvent{"stop", e.front().pid, false});
    ASSERT_EQ(e.size(), 3U);
    EXPECT_EQ(e[0].kind, "start");
    EXPECT_EQ(e[1].kind, "stop");
    EXPECT_EQ(e[1].pid, e[0].pid);
    EXPECT_EQ(e[2].kind, "start");
    EXPECT_FALSE(e[2].adapterAlreadyThere);
    EXPECT_FALSE(alive(e[0].pid));
    EXPECT_TRUE(alive(e[2].pid));
    EXPECT_EQ(engine.stop(), "OK");
}

TEST_F(EngineTest, CoreIgnoringTheBreakIsKilledAfterTheGracefulWait) {
    if (!tovra::test::breakReachesCore()) GTEST_SKIP() << "no console break can be sent here (Wine)";
    setSwitch("TOVRA_FAKE_CORE_IGNORE_SIGINT", "1");
    const auto timings = fastTimings();
    Engine engine(m_paths, timings);
    ASSERT_EQ(engine.start(kBody), "OK");
    const auto before = Clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_GE(Clock::now() - before, timings.gracefulWait);
    ASSERT_EQ(startedPids().size(), 1U);
    EXPECT_FALSE(alive(startedPids()[0]));
    EXPECT_EQ(events().back().kind, "start");  // killed: it never got to record its stop
}

TEST_F(EngineTest, LeftoverAdapterIsWaitedOutThenTakenForTheTunnel) {
    // An adapter of ours that an earlier core left behind: the tunnel's name and address.
    auto leftover = std::make_unique<tovra::test::ExtraInterface>("TovraVPN", "172.19.0.1/30");
    ASSERT_EQ(leftover->error(), "");
    const auto timings = fastTimings();
    Engine engine(m_paths, timings);
    auto before = Clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_GE(Clock::now() - before, timings.goneWait);

    // A core that never brings up an adapter of its own: the leftover answers for it.
    setSwitch("TOVRA_FAKE_CORE_NO_ADAPTER", "1");
    before = Clock::now();
    EXPECT_EQ(engine.start(kBody), "OK");
    const auto took = Clock::now() - before;
    EXPECT_GE(took, timings.goneWait);  // the teardown before the attempt waited it out again
    EXPECT_LT(took, timings.goneWait + timings.adapterWait);
    Running r;
    EXPECT_TRUE(parseRunning(engine.statusLine(), r)) << engine.statusLine();

    leftover.reset();
    before = Clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_LT(Clock::now() - before, timings.goneWait);
}

// Modes and links are POSIX matters; the Windows files' access lists have a test of their own.
#ifndef _WIN32
TEST_F(EngineTest, ConfigurationAndLogFilesAreOwnerOnlyAndNeverFollowLinks) {
    ::umask(022);
    fs::create_directories(m_paths.dataDir);
    // Stale files with wider modes get the service's modes and fresh content.
    std::ofstream(m_paths.configPath) << "stale";
    std::ofstream(m_paths.logPath) << "stale log line\n";
    setSwitch("TOVRA_FAKE_CORE_EXIT", "1");
    Engine engine(m_paths, fastTimings());
    EXPECT_EQ(engine.start(kBody), "ERR tunnel_exited");

    EXPECT_EQ(mode(m_paths.configPath), 0600U);
    EXPECT_EQ(readAll(m_paths.configPath), tovra::service::acceptOutbound(kBody).config);
    EXPECT_EQ(mode(m_paths.logPath), 0600U);
    // Truncated per attempt: only the third core's lines, both of its streams.
    const auto pids = startedPids();
    ASSERT_EQ(pids.size(), 3U);
    const std::string log = readAll(m_paths.logPath);
    const std::string third = "fake-core " + std::to_string(pids[2]) + ": ";
    EXPECT_EQ(log.find("stale"), std::string::npos);
    EXPECT_NE(log.find(third + "starting with " + m_paths.configPath.string()), std::string::npos) << log;
    EXPECT_NE(log.find(third + "this line goes to stderr"), std::string::npos) << log;
    EXPECT_EQ(log.find("fake-core " + std::to_string(pids[0])), std::string::npos) << log;
    clearSwitch("TOVRA_FAKE_CORE_EXIT");

    // Links planted in the data folder redirect nothing: the configuration replaces the link
    // itself, and the core's output is discarded rather than written through one.
    const fs::path outside = m_root / "outside";
    std::ofstream(outside) << "precious";
    fs::remove(m_paths.configPath);
    fs::create_symlink(outside, m_paths.configPath);
    fs::remove(m_paths.logPath);
    fs::create_symlink(outside, m_paths.logPath);
    EXPECT_EQ(engine.start(kBody), "OK");
    EXPECT_EQ(readAll(outside), "precious");
    EXPECT_FALSE(fs::is_symlink(m_paths.configPath));
    EXPECT_EQ(readAll(m_paths.configPath), tovra::service::acceptOutbound(kBody).config);
    EXPECT_TRUE(fs::is_symlink(m_paths.logPath));
    EXPECT_EQ(engine.stop(), "OK");

    // A configuration that cannot be put in place: no core, the old one untouched, nothing left over.
    fs::remove(m_paths.configPath);
    fs::create_directories(m_paths.configPath / "in-the-way");
    EXPECT_EQ(engine.start(kBody), "ERR write_config");
    EXPECT_EQ(startedPids().size(), 4U);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_paths.dataDir))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"active.json", "singbox.log"}));
}

// The service process dies without any chance to clean up: its core must die with it.
TEST_F(EngineTest, KillingTheOwningProcessTakesTheCoreWithIt) {
    const fs::path holder = kFakeCore.parent_path() / "tovra-engine-holder";
    ASSERT_TRUE(fs::exists(holder));
    setSwitch("TOVRA_FAKE_CORE_PUSH", "1");  // the sign of life that follows the thread's end
    // The orphaned core becomes our child, so its end can be observed and reaped here.
    ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);

    int out[2];
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string programData = (m_root / "pd").string();
    const std::string coreDir = (m_root / "core").string();
    std::vector<char*> argv{const_cast<char*>(holder.c_str()), const_cast<char*>(programData.c_str()),
                            const_cast<char*>(coreDir.c_str()), nullptr};
    pid_t holderPid = -1;
    ASSERT_EQ(::posix_spawn(&holderPid, holder.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::string reply;
    pollfd entry{out[0], POLLIN, 0};
    char buffer[64];
    while (reply.find('\n') == std::string::npos && ::poll(&entry, 1, 20000) > 0) {
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    EXPECT_EQ(reply, "OK\n");
    const auto pids = startedPids();
    ASSERT_EQ(pids.size(), 1U);
    const int core = pids[0];
    // Still there after the thread that started it has ended: that thread was gone before the
    // reply was printed, and the core pushes packets after it. A core that the thread's end had
    // killed (SIGKILL as the parent-death signal) would push nothing more.
    const std::uint64_t packetsAtReply = tunnelPackets();
    EXPECT_TRUE(eventually([&] { return tunnelPackets() > packetsAtReply; })) << "the core stopped pushing";
    int coreStatus = 0;
    EXPECT_EQ(::waitpid(core, &coreStatus, WNOHANG), -1);  // not even our child yet
    EXPECT_TRUE(alive(core));

    ASSERT_EQ(::kill(holderPid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holderPid, &status, 0), holderPid);

    const bool reaped = eventually([&] { return ::waitpid(core, &coreStatus, WNOHANG) == core; });
    if (!reaped) {
        ::kill(core, SIGKILL);
        ::waitpid(core, nullptr, 0);
    }
    ASSERT_TRUE(reaped) << "the core outlived the process that owned it";
    EXPECT_TRUE(WIFSIGNALED(coreStatus) && WTERMSIG(coreStatus) == SIGKILL);
    EXPECT_TRUE(eventually([] { return !tunnelAdapterExists(); }));
}

#endif  // POSIX files and processes

#ifdef _WIN32
// The service process dies without any chance to clean up: the system closes its handles, the
// job's last one among them, and the job's limit ends the core.
TEST_F(EngineTest, KillingTheOwningProcessTakesTheCoreWithIt) {
    const fs::path holder = kFakeCore.parent_path() / "tovra-engine-holder.exe";
    ASSERT_TRUE(fs::exists(holder)) << holder;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inherit, 0));
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    std::wstring command = L"\"" + holder.wstring() + L"\" \"" + (m_root / "pd").wstring() + L"\" \"" +
                           (m_root / "core").wstring() + L"\"";
    PROCESS_INFORMATION info{};
    const BOOL started = CreateProcessW(holder.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &info);
    CloseHandle(writeEnd);
    ASSERT_TRUE(started);
    CloseHandle(info.hThread);

    std::string reply;
    char c = 0;
    DWORD got = 0;
    while (reply.find('\n') == std::string::npos && ReadFile(readEnd, &c, 1, &got, nullptr) && got == 1)
        reply += c;
    CloseHandle(readEnd);
    EXPECT_EQ(reply, "OK\r\n");  // the holder's stdout is in text mode
    const auto pids = startedPids();
    ASSERT_EQ(pids.size(), 1U);
    EXPECT_TRUE(alive(pids[0]));

    TerminateProcess(info.hProcess, 9);
    WaitForSingleObject(info.hProcess, 10000);
    CloseHandle(info.hProcess);
    EXPECT_TRUE(eventually([&] { return !alive(pids[0]); })) << "the core outlived the process that owned it";
    EXPECT_TRUE(eventually([] { return !tunnelAdapterExists(); }));
}
#endif

// A Docker network's bridge often carries the tunnel's address as well; it is not the tunnel.
TEST_F(EngineTest, AnotherInterfaceWithTheTunnelAddressIsNotTheTunnel) {
    const tovra::test::ExtraInterface bridge("br-docker", "172.19.0.1/16");
    ASSERT_EQ(bridge.error(), "");
    auto timings = fastTimings();
    timings.adapterWait = 500ms;
    Engine engine(m_paths, timings);
    auto before = Clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_LT(Clock::now() - before, timings.goneWait) << "STOP waited for the bridge to go";

    // A core that never brings up its adapter does not pass for up.
    setSwitch("TOVRA_FAKE_CORE_NO_ADAPTER", "1");
    EXPECT_EQ(engine.start(kBody), "ERR tunnel_timeout");
    clearSwitch("TOVRA_FAKE_CORE_NO_ADAPTER");
    EXPECT_EQ(startedPids().size(), 3U);
    EXPECT_EQ(engine.statusLine(), "STOPPED");

    // With its own adapter up, STATUS counts the tunnel, and STOP waits only for the tunnel.
    setSwitch("TOVRA_FAKE_CORE_PUSH", "1");
    ASSERT_EQ(engine.start(kBody), "OK");
    const auto config = nlohmann::json::parse(readAll(m_paths.configPath));
    EXPECT_EQ(config["inbounds"][0]["interface_name"], tovra::service::platform::kTunAdapterName);
    EXPECT_NE(tovra::service::platform::findTunAdapter(), 0U);
    Running r;
    EXPECT_TRUE(eventually([&] { return parseRunning(engine.statusLine(), r) && r.in > 0; }))
        << engine.statusLine();
    before = Clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_LT(Clock::now() - before, timings.goneWait);
}

// Root runs only what root alone can change: anyone else who could edit the core would get
// root at the next START.
TEST_F(EngineTest, CoreOthersCanChangeIsNeverRun) {
    const fs::path core = m_paths.singboxPath;
    struct Case {
        const char* name;
        std::function<void()> plant;
        std::function<void()> undo;
        std::string reason;
    };
#ifdef _WIN32
    // An access list that lets Everyone change the item (Wine keeps it as the POSIX mode), and the
    // administrator's own one back.
    const auto setList = [](const fs::path& item, const wchar_t* sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor,
                                                                         nullptr));
        BOOL present = FALSE, defaulted = FALSE;
        PACL list = nullptr;
        GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted);
        std::wstring name = item.wstring();
        EXPECT_EQ(SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                        nullptr, list, nullptr),
                  static_cast<DWORD>(ERROR_SUCCESS));
        LocalFree(descriptor);
    };
    const wchar_t* everyone = L"D:(A;;FA;;;WD)";
    const wchar_t* ownerOnly = L"D:(A;;FA;;;SY)(A;;FA;;;OW)(A;;0x1200a9;;;WD)";
    const std::string why = ": users other than the system and the administrators may change it";
    const Case cases[] = {
        {"core that everyone may change", [&] { setList(core, everyone); }, [&] { setList(core, ownerOnly); },
         core.string() + why},
        {"core in a folder that everyone may change", [&] { setList(m_paths.coreDir, everyone); },
         [&] { setList(m_paths.coreDir, ownerOnly); }, m_paths.coreDir.string() + why},
    };
#else
    const Case cases[] = {
        {"group-writable core", [&] { ::chmod(core.c_str(), 0775); }, [&] { ::chmod(core.c_str(), 0755); },
         core.string() + ": writable by group or others (mode 0775)"},
        {"core in a folder of an unprivileged user",
         [&] { ASSERT_EQ(::chown(m_paths.coreDir.c_str(), 65534, 65534), 0); },
         [&] { ASSERT_EQ(::chown(m_paths.coreDir.c_str(), 0, 0), 0); },
         m_paths.coreDir.string() + ": owned by uid 65534, not by root"},
    };
#endif
    auto timings = fastTimings();
    timings.retryPause = 20ms;
    Engine engine(m_paths, timings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.plant();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(engine.start(kBody), "ERR singbox_missing");
        const std::string journal = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(journal.find("proxy core: " + c.reason + "\n"), std::string::npos) << journal;
        EXPECT_TRUE(startedPids().empty());
        c.undo();
    }
    EXPECT_EQ(engine.start(kBody), "OK");  // the same core, once only root can change it
    EXPECT_EQ(engine.stop(), "OK");
}

#ifndef _WIN32
// A link planted where the data folder (or a folder above it) should be: root neither writes
// nor reads through it. START answers "ERR mkdir", the token stays in memory only (clients
// reading the file find another token or none), and the journal says which link.
TEST_F(EngineTest, DataFolderBehindALinkIsNeverWritten) {
    struct Case {
        const char* name;
        fs::path link;    // where the link is planted
        fs::path target;  // the folder it points to
        fs::path reachedData;
    };
    const Case cases[] = {
        {"the data folder", m_paths.dataDir, m_root / "elsewhere", m_root / "elsewhere"},
        {"the folder above", m_paths.dataDir.parent_path(), m_root / "other-pd",
         m_root / "other-pd" / "TovraVPN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(m_root / "pd");
        fs::create_directories(c.link.parent_path());
        fs::create_directories(c.reachedData);
        std::ofstream(c.reachedData / "token") << "planted";
        fs::create_directory_symlink(c.target, c.link);

        ::testing::internal::CaptureStderr();
        Engine engine(m_paths, fastTimings());
        const std::string token = engine.ensureToken();
        EXPECT_EQ(engine.start(kBody), "ERR mkdir");
        const std::string journal = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(token.size(), 64U) << "the planted token was taken";
        EXPECT_NE(journal.find(c.link.string() + ": is a symbolic link"), std::string::npos) << journal;
        EXPECT_EQ(journal.find(token), std::string::npos);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(c.reachedData))
            names.push_back(entry.path().filename());
        EXPECT_EQ(names, std::vector<std::string>{"token"});
        EXPECT_EQ(readAll(c.reachedData / "token"), "planted");
        EXPECT_TRUE(startedPids().empty());
        fs::remove_all(c.target);
        fs::remove(c.link);
    }
}

#endif  // links

// The core's output is bounded for the life of a tunnel: singbox.log and singbox.log.1 only,
// each at most the limit, cut between lines, the newest output kept.
TEST_F(EngineTest, CoreLogIsRotatedPastItsLimit) {
    fs::create_directories(m_paths.dataDir);
    const fs::path older = m_paths.logPath.string() + ".1";
    std::ofstream(older) << "from an earlier tunnel\n";
    setSwitch("TOVRA_FAKE_CORE_SPEW", "100000");  // 1563 lines of 64 bytes
    auto timings = fastTimings();
    timings.logLimit = 10000;
    Engine engine(m_paths, timings);
    ASSERT_EQ(engine.start(kBody), "OK");
    EXPECT_TRUE(
        eventually([&] { return readAll(m_paths.logPath).find("spew done\n") != std::string::npos; }));
    EXPECT_EQ(engine.stop(), "OK");

    const std::string current = readAll(m_paths.logPath);
    const std::string previous = readAll(older);
    EXPECT_LE(current.size(), 10000U);
    EXPECT_EQ(previous.size(), 156U * 64U) << "a full file of whole lines";
#ifndef _WIN32
    EXPECT_EQ(mode(m_paths.logPath), 0600U);
    EXPECT_EQ(mode(older), 0600U);
#endif
    EXPECT_EQ(previous.find("earlier tunnel"), std::string::npos);
    ASSERT_EQ(previous.rfind("line ", 0), 0U) << previous.substr(0, 80);
    // Nothing lost at the cut: the current file goes on with the next line.
    const auto lastLine = previous.rfind("line ");
    const int last = std::stoi(previous.substr(lastLine + 5, 6));
    char next[32];
    std::snprintf(next, sizeof next, "line %06d", last + 1);
    EXPECT_EQ(current.rfind(next, 0), 0U) << current.substr(0, 80);
    EXPECT_NE(current.find("line 001563"), std::string::npos);
    if (tovra::test::breakReachesCore()) {
        EXPECT_NE(current.find("stopped\n"), std::string::npos) << "the core's last words are kept";
    }
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_paths.dataDir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"active.json", "singbox.log", "singbox.log.1"}));
}

// The product's own waits, once: three 6 s attempts and their pauses before the timeout.
TEST_F(EngineTest, ProductTimingsGiveUpAfterThreeSixSecondAttempts) {
    setSwitch("TOVRA_FAKE_CORE_NO_ADAPTER", "1");
    Engine engine(m_paths);
    const auto before = Clock::now();
    EXPECT_EQ(engine.start(kBody), "ERR tunnel_timeout");
    const auto took = Clock::now() - before;
    EXPECT_GE(took, 3 * (6000ms + 400ms));
    EXPECT_LT(took, 30s);
    EXPECT_EQ(startedPids().size(), 3U);
    for (const int pid : startedPids()) EXPECT_FALSE(alive(pid));
}

}  // namespace
