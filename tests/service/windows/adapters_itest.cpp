// The tunnel adapter seen through IP Helper, under Wine in a private network namespace
// (scripts/lib/wine-netns-run): the Windows stand-in core gets its adapter from the TUN helper,
// which can also make look-alike adapters for the test.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine_stage.hpp"
#include "platform/adapter_watch.hpp"
#include "platform/adapters.hpp"

namespace tovra::service::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `done` until it holds or 10 s have passed; the adapter list follows the kernel at once,
// the processes behind it take their time under Wine.
bool eventually(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// The interface index of the first adapter named `name` that carries an IPv4 address (any), 0
// when there is none. Wine keeps an interface that has gone in its list, without addresses, and
// lists one made again under the same name with the first one's index.
std::uint32_t indexByName(const std::wstring& name) {
    ULONG size = 65536;
    std::vector<unsigned char> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, list, &size) != NO_ERROR) return 0;
    for (const auto* adapter = list; adapter != nullptr; adapter = adapter->Next)
        if (adapter->FriendlyName != nullptr && name == adapter->FriendlyName &&
            adapter->FirstUnicastAddress != nullptr)
            return adapter->IfIndex;
    return 0;
}

std::wstring aliasOf(std::uint32_t index) {
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = index;
    if (GetIfEntry2(&row) != NO_ERROR) return L"";
    return row.Alias;
}

// The Windows stand-in core, started as the engine starts sing-box.exe, with a configuration of
// the product's shape and the given switches; its output goes to a file shown when a test fails.
class Core {
public:
    Core(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& switches) {
        const fs::path config = folder / "config.json";
        std::ofstream(config) << R"({"inbounds":[{"type":"tun","tag":"tun-in","interface_name":"TovraVPN",)"
                              << R"("address":["172.19.0.1/30"],"auto_route":true}]})";
        m_log = folder / "core.log";
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE log = CreateFileW(m_log.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                 CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        for (const auto& [name, value] : switches) SetEnvironmentVariableA(name.c_str(), value.c_str());
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = log;
        startup.hStdError = log;
        std::wstring command =
            L"\"" + fs::path(TOVRA_FAKE_CORE_BINARY).wstring() + L"\" run -c \"" + config.wstring() + L"\"";
        m_started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP,
                                   nullptr, nullptr, &startup, &m_process) != 0;
        for (const auto& [name, value] : switches) SetEnvironmentVariableA(name.c_str(), nullptr);
        CloseHandle(log);
    }
    ~Core() {
        if (!m_started) return;
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, 5000);
        CloseHandle(m_process.hThread);
        CloseHandle(m_process.hProcess);
    }
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    bool started() const { return m_started; }
    bool kill() {
        return TerminateProcess(m_process.hProcess, 9) != 0 &&
               WaitForSingleObject(m_process.hProcess, 5000) == WAIT_OBJECT_0;
    }
    std::string output() const {
        std::ifstream file(m_log);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    bool m_started = false;
    PROCESS_INFORMATION m_process{};
    fs::path m_log;
};

class WindowsAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override {
        WSADATA wsa{};
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
        m_folder = fs::temp_directory_path() / ("tovra-adapters-" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(m_folder);
        // Every adapter of a test goes with its connection; none may be left from the previous one.
        ASSERT_TRUE(
            eventually([] { return indexByName(L"TovraVPN") == 0 && indexByName(L"tovra-other") == 0; }));
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
        WSACleanup();
    }

    fs::path m_folder;
};

TEST_F(WindowsAdaptersTest, NoAdapterNoIndexAndZeroCounters) {
    EXPECT_EQ(findTunAdapter(), 0U);
    const Octets none = adapterOctets(0);
    EXPECT_EQ(none.in, 0U);
    EXPECT_EQ(none.out, 0U);
    const Octets unknown = adapterOctets(4000000);
    EXPECT_EQ(unknown.in, 0U);
    EXPECT_EQ(unknown.out, 0U);
}

// Wine does not deliver the system's change notifications, so the engine polls.
TEST_F(WindowsAdaptersTest, WatchIsNotOfferedSoTheEnginePolls) {
    EXPECT_EQ(watchAdapters(), nullptr);
}

// The name without the address, and the address under another name, are not the tunnel adapter.
TEST_F(WindowsAdaptersTest, LookAlikesAreNotTheTunnelAdapter) {
    struct Case {
        const char* name;
        const char* address;
        const wchar_t* wideName;
    };
    for (const Case& lookAlike :
         {Case{"TovraVPN", "10.9.0.1/30", L"TovraVPN"}, Case{"tovra-other", "172.19.0.1/30", L"tovra-other"},
          Case{"tovravpn", "172.19.0.1/30", L"tovravpn"}}) {
        SCOPED_TRACE(std::string(lookAlike.name) + " " + lookAlike.address);
        const test::ExtraInterface adapter(lookAlike.name, lookAlike.address);
        ASSERT_EQ(adapter.error(), "");
        // Seen by the system first, so that its absence below means something.
        ASSERT_TRUE(eventually([&] { return indexByName(lookAlike.wideName) != 0; }));
        EXPECT_EQ(findTunAdapter(), 0U);
    }
}

// The core's adapter is found even after a look-alike listed before it, and goes when the core is
// killed outright, as a job object ends it.
TEST_F(WindowsAdaptersTest, FindsTheCoresAdapterUntilTheCoreIsKilled) {
    const test::ExtraInterface before("tovra-other", "172.19.0.1/30");
    ASSERT_EQ(before.error(), "");
    ASSERT_TRUE(eventually([] { return indexByName(L"tovra-other") != 0; }));

    Core core(m_folder, {});
    ASSERT_TRUE(core.started());
    std::uint32_t index = 0;
    ASSERT_TRUE(eventually([&] { return (index = findTunAdapter()) != 0; })) << core.output();
    EXPECT_EQ(aliasOf(index), L"TovraVPN");
    EXPECT_EQ(index, indexByName(L"TovraVPN"));
    EXPECT_NE(index, indexByName(L"tovra-other"));
    const std::string output = core.output();
    EXPECT_NE(output.find("this line goes to stderr"), std::string::npos) << output;
    EXPECT_NE(output.find("adapter TovraVPN up"), std::string::npos) << output;

    ASSERT_TRUE(core.kill());
    EXPECT_TRUE(eventually([] { return findTunAdapter() == 0 && indexByName(L"TovraVPN") == 0; }));
    EXPECT_NE(indexByName(L"tovra-other"), 0U);  // the helper's other connection is untouched
}

// What the system sends into the tunnel counts as out (upload), what comes from it as in.
TEST_F(WindowsAdaptersTest, CountersFollowEachDirection) {
    Core core(m_folder, {});
    ASSERT_TRUE(core.started());
    std::uint32_t index = 0;
    ASSERT_TRUE(eventually([&] { return (index = findTunAdapter()) != 0; })) << core.output();
    const Octets start = adapterOctets(index);

    // Twenty datagrams of 1000 bytes (1028 with their headers) to the tunnel's peer.
    const SOCKET udp = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(9);
    inet_pton(AF_INET, "172.19.0.2", &peer.sin_addr);
    const std::string payload(1000, 'x');
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(sendto(udp, payload.data(), static_cast<int>(payload.size()), 0,
                         reinterpret_cast<const sockaddr*>(&peer), sizeof peer),
                  1000);
    closesocket(udp);
    Octets sent{};
    EXPECT_TRUE(eventually([&] { return (sent = adapterOctets(index)).out >= start.out + 20 * 1028; }))
        << "out " << start.out << " -> " << sent.out;
    EXPECT_EQ(sent.in, start.in);  // nothing came in
}

TEST_F(WindowsAdaptersTest, CountersMoveWhenTheHelperPushes) {
    Core core(m_folder, {{"TOVRA_FAKE_CORE_PUSH", "1"}});
    ASSERT_TRUE(core.started());
    std::uint32_t index = 0;
    ASSERT_TRUE(eventually([&] { return (index = findTunAdapter()) != 0; })) << core.output();
    const Octets start = adapterOctets(index);
    // Each push brings 228 bytes in and sends 328 out; ten of them.
    Octets later{};
    EXPECT_TRUE(eventually([&] {
        later = adapterOctets(index);
        return later.in >= start.in + 10 * 228 && later.out >= start.out + 10 * 328;
    })) << "in "
        << start.in << " -> " << later.in << ", out " << start.out << " -> " << later.out << "\n"
        << core.output();
}

TEST_F(WindowsAdaptersTest, CoreWithoutAnAdapterOrRefusedOneSaysSo) {
    {
        Core core(m_folder, {{"TOVRA_FAKE_CORE_NO_ADAPTER", "1"}});
        ASSERT_TRUE(core.started());
        ASSERT_TRUE(eventually([&] { return core.output().find("stderr") != std::string::npos; }));
        std::this_thread::sleep_for(500ms);
        EXPECT_EQ(findTunAdapter(), 0U);
        EXPECT_EQ(core.output().find("adapter TovraVPN up"), std::string::npos) << core.output();
    }
    // The helper refuses a second adapter of the same name, and the core reports it.
    const test::ExtraInterface taken("TovraVPN", "10.9.0.1/30");
    ASSERT_EQ(taken.error(), "");
    Core core(m_folder, {});
    ASSERT_TRUE(core.started());
    EXPECT_TRUE(eventually([&] { return core.output().find("the TUN helper refused") != std::string::npos; }))
        << core.output();
}

}  // namespace
}  // namespace tovra::service::platform
