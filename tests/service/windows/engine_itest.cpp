// The engine on Windows, under Wine in a private network namespace (scripts/lib/wine-netns-run):
// the real process plumbing (a job with kill-on-close, the console break, the output pump) and the
// real adapter look-up, with the Windows stand-in core, whose adapter the TUN helper makes.
#include <windows.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.hpp"
#include "platform/adapters.hpp"
#include "platform/random.hpp"

namespace tovra::service {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const fs::path kFakeCore = TOVRA_FAKE_CORE_PATH;
constexpr const char* kBody = R"({"type":"vless","server":"192.0.2.1","server_port":443,"uuid":"x"})";
constexpr std::array<const char*, 5> kSwitches = {"TOVRA_FAKE_CORE_EXIT", "TOVRA_FAKE_CORE_NO_ADAPTER",
                                                  "TOVRA_FAKE_CORE_IGNORE_SIGINT", "TOVRA_FAKE_CORE_PUSH",
                                                  "TOVRA_FAKE_CORE_EXIT_DELAY_MS"};

EngineTimings fastTimings() {
    EngineTimings t;
    t.adapterWait = 5000ms;
    t.adapterPoll = 50ms;
    t.retryPause = 100ms;
    t.gracefulWait = 1500ms;
    t.doneWait = 5000ms;
    t.goneWait = 3000ms;
    t.gonePoll = 50ms;
    return t;
}

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Wine 8 cannot send a console break to another console (GenerateConsoleCtrlEvent fails), so
// there the engine's stop always ends the core by killing it.
bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

void setSwitch(const char* name, const char* value) {
    SetEnvironmentVariableA(name, value);
}

// A folder of the test's own on Wine's C: drive (its prefix, which only this user may change, so
// the engine accepts the core there), removed afterwards.
class WindowsEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(kFakeCore)) << kFakeCore;
        std::array<std::byte, 6> id{};
        ASSERT_TRUE(platform::cryptoRandom(id));
        std::string name = "tovra-engine-";
        for (std::byte b : id) name += std::to_string(static_cast<unsigned>(b));
        m_root = fs::path(L"C:\\") / name;
        fs::create_directories(m_root / "core");
        fs::copy_file(kFakeCore, m_root / "core" / "sing-box.exe");
        m_paths = Paths::under(m_root / "pd", m_root / "core");
        for (const char* s : kSwitches) setSwitch(s, nullptr);
        setSwitch("TOVRA_FAKE_CORE_RECORD", (m_root / "record").string().c_str());
    }
    void TearDown() override {
        for (const char* s : kSwitches) setSwitch(s, nullptr);
        setSwitch("TOVRA_FAKE_CORE_RECORD", nullptr);
        EXPECT_TRUE(eventually([] { return platform::findTunAdapter() == 0; }))
            << "the adapter was left behind";
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }

    // The process ids the stand-in core recorded at its start.
    std::vector<DWORD> startedPids() const {
        std::vector<DWORD> pids;
        std::istringstream in(readAll(m_root / "record"));
        std::string kind;
        DWORD pid = 0;
        int present = 0;
        while (in >> kind >> pid >> present)
            if (kind == "start") pids.push_back(pid);
        return pids;
    }
    bool stopRecorded() const { return readAll(m_root / "record").find("stop ") != std::string::npos; }

    fs::path m_root;
    Paths m_paths;
};

TEST_F(WindowsEngineTest, StartBringsTheAdapterUpWithMovingCountersAndStopEndsTheCore) {
    setSwitch("TOVRA_FAKE_CORE_PUSH", "1");
    Engine engine(m_paths, fastTimings());
    ASSERT_EQ(engine.start(kBody), "OK");
    EXPECT_NE(platform::findTunAdapter(), 0u);
    EXPECT_TRUE(fs::exists(m_paths.configPath));

    // STATUS: RUNNING <up> <down> <seconds>, the counters read from the adapter.
    static const std::regex running(R"(RUNNING (\d+) (\d+) (\d+))");
    std::smatch m;
    std::string line;
    EXPECT_TRUE(eventually([&] {
        line = engine.statusLine();
        return std::regex_match(line, m, running) && std::stoull(m[1]) > 0 && std::stoull(m[2]) > 0;
    })) << line;

    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_EQ(platform::findTunAdapter(), 0u);
    EXPECT_EQ(engine.statusLine(), "STOPPED");
    // Ended by the console break, not killed: it recorded its own stop.
    if (!underWine()) {
        EXPECT_TRUE(stopRecorded());
    }
    // The core's output reached the log through the service.
    const std::string log = readAll(m_paths.logPath);
    EXPECT_NE(log.find('\n'), std::string::npos) << log;
}

TEST_F(WindowsEngineTest, CoreIgnoringTheBreakIsKilledAfterTheGracefulWait) {
    if (underWine()) GTEST_SKIP() << "Wine cannot send the console break: the stop kills at once";
    setSwitch("TOVRA_FAKE_CORE_IGNORE_SIGINT", "1");
    Engine engine(m_paths, fastTimings());
    ASSERT_EQ(engine.start(kBody), "OK");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(engine.stop(), "OK");
    EXPECT_GE(std::chrono::steady_clock::now() - t0, 1400ms) << "killed before the graceful wait";
    EXPECT_FALSE(stopRecorded());
    EXPECT_EQ(platform::findTunAdapter(), 0u);
}

TEST_F(WindowsEngineTest, CoreKilledFromOutsideLeavesTheEngineIdle) {
    Engine engine(m_paths, fastTimings());
    ASSERT_EQ(engine.start(kBody), "OK");
    const auto pids = startedPids();
    ASSERT_EQ(pids.size(), 1u);
    HANDLE core = OpenProcess(PROCESS_TERMINATE, FALSE, pids.front());
    ASSERT_NE(core, nullptr);
    TerminateProcess(core, 9);
    CloseHandle(core);
    EXPECT_TRUE(eventually([&] { return engine.statusLine() == "STOPPED"; }));
    EXPECT_EQ(engine.stop(), "OK");
}

TEST_F(WindowsEngineTest, DestroyingTheEngineEndsItsCore) {
    setSwitch("TOVRA_FAKE_CORE_IGNORE_SIGINT", "1");
    {
        Engine engine(m_paths, fastTimings());
        ASSERT_EQ(engine.start(kBody), "OK");
    }
    EXPECT_EQ(platform::findTunAdapter(), 0u);
}

TEST_F(WindowsEngineTest, FailuresAreAnsweredWithTheirCodes) {
    {
        setSwitch("TOVRA_FAKE_CORE_NO_ADAPTER", "1");
        EngineTimings t = fastTimings();
        t.adapterWait = 500ms;
        Engine engine(m_paths, t);
        EXPECT_EQ(engine.start(kBody), "ERR tunnel_timeout");
        EXPECT_EQ(startedPids().size(), 3u) << "three attempts";
        setSwitch("TOVRA_FAKE_CORE_NO_ADAPTER", nullptr);
    }
    {
        setSwitch("TOVRA_FAKE_CORE_EXIT", "1");
        Engine engine(m_paths, fastTimings());
        EXPECT_EQ(engine.start(kBody), "ERR tunnel_exited");
        setSwitch("TOVRA_FAKE_CORE_EXIT", nullptr);
    }
    {
        fs::remove(m_paths.singboxPath);
        Engine engine(m_paths, fastTimings());
        EXPECT_EQ(engine.start(kBody), "ERR singbox_missing");
    }
}

// Wine shows a POSIX folder that everyone may write (the machine's /tmp, its Z:\tmp) as one that
// Everyone may change: a core there is never run.
TEST_F(WindowsEngineTest, CoreOthersCanChangeIsNeverRun) {
    const fs::path shared = L"Z:\\tmp";
    if (!fs::exists(shared)) GTEST_SKIP() << "no shared temporary folder to put the core in";
    const fs::path folder = shared / m_root.filename();
    fs::create_directories(folder);
    fs::copy_file(kFakeCore, folder / "sing-box.exe");
    Engine engine(Paths::under(m_root / "pd", folder), fastTimings());
    EXPECT_EQ(engine.start(kBody), "ERR singbox_missing");
    EXPECT_TRUE(startedPids().empty());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace tovra::service
