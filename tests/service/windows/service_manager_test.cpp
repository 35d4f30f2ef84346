// The Windows service manager against the service control manager itself (Wine's services.exe
// under the tests), through service_host_probe: a copy of it per test, in a folder whose name has
// spaces, registered under a name no other test uses. Every test removes its registration, and
// stops or ends its service, whatever happened.

#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/windows/sc_handle.hpp"

namespace {

using tovra::service::platform::ScHandle;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path ownFolder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return fs::path(path).parent_path();
}

std::wstring wide(const std::string& text) {
    return fs::path(text).wstring();
}

struct ProbeResult {
    DWORD exitCode = 0;
    std::string output;  // standard output and standard error together
};

// A program the test started and waits for; ended if it is still running when dropped.
class Child {
public:
    Child(const fs::path& program, const std::wstring& arguments, DWORD flags) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr, writeEnd = nullptr;
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return;
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        m_output = readEnd;
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
        std::wstring command =
            L"\"" + program.wstring() + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
        PROCESS_INFORMATION info{};
        if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                           &startup, &info)) {
            m_process = info.hProcess;
            m_pid = info.dwProcessId;
            CloseHandle(info.hThread);
            // The output is read on a thread of its own, so that a full pipe never stalls the child.
            m_reader = std::thread([this] {
                std::array<char, 4096> buffer{};
                DWORD got = 0;
                while (ReadFile(m_output, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) &&
                       got > 0)
                    m_text.append(buffer.data(), got);
            });
        }
        CloseHandle(writeEnd);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() {
        if (m_process != nullptr) {
            TerminateProcess(m_process, 99);
            WaitForSingleObject(m_process, 10000);
            CloseHandle(m_process);
        }
        if (m_reader.joinable()) m_reader.join();
        if (m_output != nullptr) CloseHandle(m_output);
    }
    bool started() const { return m_process != nullptr; }
    DWORD pid() const { return m_pid; }
    // The exit code and output once the program has ended; nothing when it is still running
    // after `limit`.
    std::optional<ProbeResult> wait(std::chrono::milliseconds limit) {
        if (m_process == nullptr ||
            WaitForSingleObject(m_process, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
            return std::nullopt;
        ProbeResult result;
        GetExitCodeProcess(m_process, &result.exitCode);
        CloseHandle(m_process);
        m_process = nullptr;
        m_reader.join();
        // Standard output is in text mode: a line ends in CR LF.
        for (char c : m_text)
            if (c != '\r') result.output += c;
        return result;
    }

private:
    HANDLE m_process = nullptr;
    HANDLE m_output = nullptr;
    DWORD m_pid = 0;
    std::thread m_reader;
    std::string m_text;
};

class ServiceManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device random;
        m_name = std::string("TovraScmTest-") +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                 std::to_string(GetCurrentProcessId()) + "-" + std::to_string(random() % 1000000);
        m_folder = fs::temp_directory_path() / ("tovra scm test " + m_name);
        fs::create_directories(m_folder);
        m_probe = m_folder / "service host probe.exe";
        fs::copy_file(ownFolder() / "service_host_probe.exe", m_probe);
        std::ofstream(m_folder / "name.txt") << m_name << '\n';
        m_manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(m_manager, nullptr) << GetLastError();
    }

    void TearDown() override {
        if (m_manager != nullptr) {
            removeService();
            CloseServiceHandle(m_manager);
        }
        std::error_code ec;
        for (int i = 0; i < 50 && fs::exists(m_folder, ec); ++i) {
            fs::remove_all(m_folder, ec);  // the service's process may still hold its file a moment
            if (ec) std::this_thread::sleep_for(100ms);
        }
    }

    // Stops (or ends) the test's service and removes its registration, if there is one.
    void removeService() {
        const ScHandle service(OpenServiceW(m_manager, wide(m_name).c_str(), SERVICE_ALL_ACCESS));
        if (service.get() == nullptr) return;
        SERVICE_STATUS status{};
        ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
        if (!waitForState(service.get(), SERVICE_STOPPED, 10s)) {
            SERVICE_STATUS_PROCESS process{};
            DWORD needed = 0;
            if (QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process),
                                     sizeof process, &needed) &&
                process.dwProcessId != 0) {
                if (HANDLE h = OpenProcess(PROCESS_TERMINATE, FALSE, process.dwProcessId)) {
                    TerminateProcess(h, 99);
                    CloseHandle(h);
                }
            }
        }
        DeleteService(service.get());
    }

    ProbeResult probe(const std::wstring& arguments) {
        Child child(m_probe, arguments, 0);
        EXPECT_TRUE(child.started()) << GetLastError();
        auto result = child.wait(60s);
        EXPECT_TRUE(result.has_value()) << "the probe did not end";
        return result.value_or(ProbeResult{9999, {}});
    }

    SERVICE_STATUS_PROCESS status() const {
        SERVICE_STATUS_PROCESS process{};
        const ScHandle service(OpenServiceW(m_manager, wide(m_name).c_str(), SERVICE_QUERY_STATUS));
        DWORD needed = 0;
        if (service.get() == nullptr ||
            !QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process),
                                  sizeof process, &needed))
            ADD_FAILURE() << "no status for " << m_name << ": " << GetLastError();
        return process;
    }

    static bool waitForState(SC_HANDLE service, DWORD state, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            SERVICE_STATUS status{};
            if (QueryServiceStatus(service, &status) && status.dwCurrentState == state) return true;
            if (std::chrono::steady_clock::now() >= deadline) return false;
            std::this_thread::sleep_for(50ms);
        }
    }
    bool waitForState(DWORD state, std::chrono::milliseconds limit = 20s) const {
        const ScHandle service(OpenServiceW(m_manager, wide(m_name).c_str(), SERVICE_QUERY_STATUS));
        return service.get() != nullptr && waitForState(service.get(), state, limit);
    }

    std::vector<std::string> markers() const {
        std::ifstream in(m_folder / "markers.txt");
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Waits (bounded) until the markers file holds `count` lines.
    std::vector<std::string> markersOnce(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        auto lines = markers();
        while (lines.size() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(50ms);
            lines = markers();
        }
        return lines;
    }

    std::string m_name;
    fs::path m_folder;
    fs::path m_probe;
    SC_HANDLE m_manager = nullptr;
};

TEST_F(ServiceManagerTest, InstallRegistersTheServiceOnceAndUninstallRemovesIt) {
    const ProbeResult installed = probe(L"install");
    EXPECT_EQ(installed.exitCode, 0u);
    EXPECT_EQ(installed.output, "installed\n");

    const ProbeResult again = probe(L"install");
    EXPECT_EQ(again.exitCode, 1u);
    EXPECT_EQ(again.output, "install: service " + m_name + " already exists\n");

    {
        const ScHandle service(OpenServiceW(m_manager, wide(m_name).c_str(), SERVICE_QUERY_CONFIG));
        ASSERT_NE(service.get(), nullptr) << GetLastError();
        std::vector<BYTE> buffer(8192);
        DWORD needed = 0;
        ASSERT_TRUE(QueryServiceConfigW(service.get(),
                                        reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data()),
                                        static_cast<DWORD>(buffer.size()), &needed))
            << GetLastError();
        const auto* config = reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(buffer.data());
        EXPECT_EQ(config->dwServiceType, static_cast<DWORD>(SERVICE_WIN32_OWN_PROCESS));
        EXPECT_EQ(config->dwStartType, static_cast<DWORD>(SERVICE_AUTO_START));
        EXPECT_EQ(config->dwErrorControl, static_cast<DWORD>(SERVICE_ERROR_NORMAL));
        // Quoted: the folder's name has spaces.
        EXPECT_EQ(std::wstring(config->lpBinaryPathName), L"\"" + m_probe.wstring() + L"\"");
        EXPECT_EQ(std::wstring(config->lpServiceStartName), L"LocalSystem");
        EXPECT_EQ(std::wstring(config->lpDisplayName), wide(m_name + " display"));
        EXPECT_TRUE(config->lpDependencies == nullptr || config->lpDependencies[0] == L'\0');

        std::vector<BYTE> described(8192);
        ASSERT_TRUE(QueryServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, described.data(),
                                         static_cast<DWORD>(described.size()), &needed))
            << GetLastError();
        const auto* description = reinterpret_cast<const SERVICE_DESCRIPTIONW*>(described.data());
        ASSERT_NE(description->lpDescription, nullptr);
        EXPECT_EQ(std::wstring(description->lpDescription), wide("Probe " + m_name + " (a test)."));
    }

    const ProbeResult removed = probe(L"uninstall");
    EXPECT_EQ(removed.exitCode, 0u);
    EXPECT_EQ(removed.output, "uninstalled\n");
    const ScHandle gone(OpenServiceW(m_manager, wide(m_name).c_str(), SERVICE_QUERY_STATUS));
    EXPECT_EQ(gone.get(), nullptr);

    const ProbeResult twice = probe(L"uninstall");
    EXPECT_EQ(twice.exitCode, 1u);
    EXPECT_EQ(twice.output, "uninstall: service " + m_name + " is not installed\n");
}

TEST_F(ServiceManagerTest, StartRunsTheProgramAndStopReturnsOnceStopped) {
    ASSERT_EQ(probe(L"install").exitCode, 0u);
    const ProbeResult started = probe(L"start");
    EXPECT_EQ(started.exitCode, 0u);
    EXPECT_EQ(started.output, "");
    ASSERT_TRUE(waitForState(SERVICE_RUNNING)) << "state " << status().dwCurrentState;
    EXPECT_EQ(markers(), std::vector<std::string>{"start"});
    const SERVICE_STATUS_PROCESS running = status();
    EXPECT_EQ(running.dwControlsAccepted, static_cast<DWORD>(SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN));
    EXPECT_NE(running.dwProcessId, 0u);

    const ProbeResult stopped = probe(L"stop");
    EXPECT_EQ(stopped.exitCode, 0u);
    EXPECT_EQ(stopped.output, "");
    // stop returned only once the service reported stopped, after the program's stop.
    const SERVICE_STATUS_PROCESS after = status();
    EXPECT_EQ(after.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(after.dwWin32ExitCode, static_cast<DWORD>(NO_ERROR));
    EXPECT_EQ(markersOnce(3), (std::vector<std::string>{"start", "stop", "run: ok"}));

    // Stopping a stopped service, and starting or stopping an unknown one, return quietly.
    EXPECT_EQ(probe(L"stop").output, "");
    ASSERT_EQ(probe(L"uninstall").exitCode, 0u);
    for (const wchar_t* word : {L"start", L"stop"}) {
        const ProbeResult result = probe(word);
        EXPECT_EQ(result.exitCode, 0u);
        EXPECT_EQ(result.output, "");
    }
}

TEST_F(ServiceManagerTest, AFailedStartStopsTheServiceWithItsOwnExitCode) {
    std::ofstream(m_folder / "fail-start") << "";
    ASSERT_EQ(probe(L"install").exitCode, 0u);
    EXPECT_EQ(probe(L"start").exitCode, 0u);
    EXPECT_EQ(markersOnce(2), (std::vector<std::string>{"start", "run: probe start refused"}));
    ASSERT_TRUE(waitForState(SERVICE_STOPPED));
    const SERVICE_STATUS_PROCESS after = status();
    EXPECT_EQ(after.dwWin32ExitCode, static_cast<DWORD>(ERROR_SERVICE_SPECIFIC_ERROR));
    EXPECT_EQ(after.dwServiceSpecificExitCode, 1u);
}

// The run tries the service dispatcher first. Wine's services.exe takes a dispatcher that
// connects while any service's start is pending for that service, whatever process it is, so no
// other test that starts services may run beside this program (its RESOURCE_LOCK wine_services).
TEST_F(ServiceManagerTest, FromAConsoleItRunsUntilCtrlC) {
    // Ctrl+C goes through a console that the test and the probe share. Under Wine a test
    // started with its output in pipes has no usable one: it gets a new console of its own (its
    // output already open stays where it was).
    if (GetConsoleWindow() == nullptr) {
        FreeConsole();
        ASSERT_TRUE(AllocConsole()) << GetLastError();
    }
    // In a process group of its own (which starts with Ctrl+C ignored), so that Ctrl+C reaches
    // only the probe.
    Child child(m_probe, L"", CREATE_NEW_PROCESS_GROUP);
    ASSERT_TRUE(child.started()) << GetLastError();
    ASSERT_EQ(markersOnce(1), std::vector<std::string>{"start"});
    EXPECT_FALSE(child.wait(300ms).has_value()) << "the foreground run ended by itself";
    // Ctrl+C, not Ctrl+Break: Wine's console refuses to send a break (ERROR_INVALID_HANDLE).
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, child.pid())) << GetLastError();
    const auto result = child.wait(20s);
    ASSERT_TRUE(result.has_value()) << "the probe did not stop on Ctrl+C";
    EXPECT_EQ(result->exitCode, 0u) << result->output;
    EXPECT_EQ(markers(), (std::vector<std::string>{"start", "stop", "run: ok"}));
}

}  // namespace
