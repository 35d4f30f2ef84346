// The service executable as a child of the test on Windows (under Wine in the tests): CreateProcess
// with an environment block of its own and the output in inheritable files, Ctrl+C through the
// console it shares with the test, and the service control manager's view of a registration.
#include <userenv.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/windows/sc_handle.hpp"
#include "platform/windows/text.hpp"
#include "service_process.hpp"

namespace tovra::test {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the test passes to TerminateProcess; nothing else in the service exits with it.
const int kKilledExitCode = 0x7E57;

namespace {

using tovra::service::platform::ScHandle;
using tovra::service::platform::wide;

std::string utf8(const wchar_t* text) {
    return text == nullptr ? std::string() : tovra::service::platform::utf8(text);
}

std::wstring upper(std::wstring text) {
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An inheritable handle to a new file at `path` for the child's output.
HANDLE outputFile(const fs::path& path) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's environment without the variables that steer the service, plus `extra`, as a sorted
// block for CreateProcessW. Names compare without regard to case, as Windows does.
std::wstring environmentBlock(const std::map<std::string, std::string>& extra) {
    const std::array<std::wstring, 4> steering = {L"PROGRAMDATA", L"TOVRA_SYSTEMD_UNIT_DIR", L"NOTIFY_SOCKET",
                                                  L"INVOCATION_ID"};
    std::vector<std::wstring> entries;
    if (wchar_t* block = GetEnvironmentStringsW()) {
        for (const wchar_t* e = block; *e != L'\0'; e += std::wcslen(e) + 1) {
            const std::wstring entry = e;
            // Entries such as "=C:=C:\..." start with '='; their name runs to the second one.
            const std::wstring name = upper(entry.substr(0, entry.find(L'=', 1)));
            if (std::find(steering.begin(), steering.end(), name) == steering.end()) entries.push_back(entry);
        }
        FreeEnvironmentStringsW(block);
    }
    for (const auto& [name, value] : extra) entries.push_back(wide(name) + L"=" + wide(value));
    std::sort(entries.begin(), entries.end(),
              [](const std::wstring& a, const std::wstring& b) { return upper(a) < upper(b); });
    std::wstring block;
    for (const auto& e : entries) block += e + L'\0';
    block += L'\0';
    return block;
}

// A program under Windows takes one command line: each argument quoted, with its quotes and the
// backslashes before them escaped as the C runtime reads them back.
std::wstring quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// Gives the test a console of its own when it has none usable (under Wine a program started
// with its output in pipes has none), so that its children share one and Ctrl+C can reach them.
void ensureConsole() {
    static const bool made = [] {
        if (GetConsoleWindow() != nullptr) return true;
        FreeConsole();
        return AllocConsole() != FALSE;
    }();
    static_cast<void>(made);
}

}  // namespace

struct ServiceProcess::Impl {
    fs::path outPath, errPath;
    HANDLE process = nullptr;
    DWORD pid = 0;
};

ServiceProcess::ServiceProcess(const fs::path& scratch, ServiceLaunch launch) : m(std::make_unique<Impl>()) {
    ensureConsole();
    m->outPath = scratch / "stdout";
    m->errPath = scratch / "stderr";
    const HANDLE out = outputFile(m->outPath);
    const HANDLE err = outputFile(m->errPath);
    std::wstring command = quoted(launch.program.wstring());
    for (const auto& a : launch.args) command += L" " + quoted(wide(a));
    std::wstring environment = environmentBlock(launch.env);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION info{};
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE &&
        CreateProcessW(launch.program.c_str(), command.data(), nullptr, nullptr, TRUE,
                       CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                       &startup, &info)) {
        m->process = info.hProcess;
        m->pid = info.dwProcessId;
        CloseHandle(info.hThread);
    } else {
        ADD_FAILURE() << "could not start " << launch.program << ": error " << GetLastError();
    }
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    if (err != INVALID_HANDLE_VALUE) CloseHandle(err);
}

ServiceProcess::~ServiceProcess() {
    if (m->process != nullptr) {
        TerminateProcess(m->process, static_cast<UINT>(kKilledExitCode));
        WaitForSingleObject(m->process, 10000);
        CloseHandle(m->process);
    }
}

bool ServiceProcess::started() const {
    return m->process != nullptr;
}

bool ServiceProcess::interrupt() {
    // Ctrl+C, not Ctrl+Break: Wine's console refuses to send a break.
    return m->process != nullptr && GenerateConsoleCtrlEvent(CTRL_C_EVENT, m->pid) != FALSE;
}

void ServiceProcess::kill() {
    if (m->process != nullptr) TerminateProcess(m->process, static_cast<UINT>(kKilledExitCode));
}

Outcome ServiceProcess::wait(std::chrono::seconds limit) {
    Outcome o;
    if (m->process == nullptr) return o;
    if (WaitForSingleObject(m->process, static_cast<DWORD>(limit.count() * 1000)) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "the service did not exit in time";
        TerminateProcess(m->process, static_cast<UINT>(kKilledExitCode));
        WaitForSingleObject(m->process, 10000);
    }
    DWORD code = 0;
    GetExitCodeProcess(m->process, &code);
    CloseHandle(m->process);
    m->process = nullptr;
    o.exitCode = static_cast<int>(code);
    o.out = readText(m->outPath);
    o.err = readText(m->errPath);
    return o;
}

bool processEnded(std::uint32_t pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (process == nullptr) return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

void forceEnd(std::uint32_t pid) {
    if (const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
        TerminateProcess(process, 99);
        CloseHandle(process);
    }
}

fs::path makeScratchFolder(const std::string& prefix) {
    // Wine's C: drive is the prefix, which only this user may change: the service trusts a core
    // there. Spaces in the name: the registered program path must be quoted.
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const std::string name = prefix + " " + std::to_string(GetCurrentProcessId()) + " " +
                             std::to_string(now.QuadPart % 1000000007);
    const fs::path folder = fs::path(L"C:\\") / name;
    std::error_code ec;
    if (!fs::create_directories(folder, ec)) return {};
    return folder;
}

std::optional<ScmRegistration> scmRegistration(const std::string& name, std::string& error) {
    const ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.get() == nullptr) {
        error = "OpenSCManager: error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    const ScHandle service(OpenServiceW(manager.get(), wide(name).c_str(), SERVICE_QUERY_CONFIG));
    if (service.get() == nullptr) {
        error = "OpenService: error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    std::vector<BYTE> buffer(8192);
    DWORD needed = 0;
    if (!QueryServiceConfigW(service.get(), reinterpret_cast<QUERY_SERVICE_CONFIGW*>(buffer.data()),
                             static_cast<DWORD>(buffer.size()), &needed)) {
        error = "QueryServiceConfig: error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    const auto* config = reinterpret_cast<const QUERY_SERVICE_CONFIGW*>(buffer.data());
    ScmRegistration r;
    r.serviceType = config->dwServiceType;
    r.startType = config->dwStartType;
    r.errorControl = config->dwErrorControl;
    r.binaryPath = utf8(config->lpBinaryPathName);
    r.account = utf8(config->lpServiceStartName);
    r.displayName = utf8(config->lpDisplayName);
    // A list of names, each ending in a zero, ended by an empty one.
    for (const wchar_t* d = config->lpDependencies; d != nullptr && *d != L'\0'; d += std::wcslen(d) + 1)
        r.dependencies += (r.dependencies.empty() ? "" : "|") + utf8(d);

    std::vector<BYTE> described(8192);
    if (!QueryServiceConfig2W(service.get(), SERVICE_CONFIG_DESCRIPTION, described.data(),
                              static_cast<DWORD>(described.size()), &needed)) {
        error = "QueryServiceConfig2: error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    r.description = utf8(reinterpret_cast<const SERVICE_DESCRIPTIONW*>(described.data())->lpDescription);
    return r;
}

std::uint32_t scmState(const std::string& name) {
    const ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    const ScHandle service(manager.get() == nullptr
                               ? nullptr
                               : OpenServiceW(manager.get(), wide(name).c_str(), SERVICE_QUERY_STATUS));
    SERVICE_STATUS status{};
    if (service.get() == nullptr || !QueryServiceStatus(service.get(), &status)) return 0;
    return status.dwCurrentState;
}

std::string systemText(std::uint32_t code) {
    return tovra::service::platform::systemMessage(code);
}

fs::path serviceProgramData() {
    void* block = nullptr;
    if (!CreateEnvironmentBlock(&block, nullptr, FALSE)) return {};
    fs::path found;
    for (const auto* e = static_cast<const wchar_t*>(block); *e != L'\0'; e += std::wcslen(e) + 1) {
        const std::wstring entry = e;
        const auto equals = entry.find(L'=', 1);
        if (equals != std::wstring::npos && upper(entry.substr(0, equals)) == L"PROGRAMDATA")
            found = entry.substr(equals + 1);
    }
    DestroyEnvironmentBlock(block);
    return found;
}

void scmRemove(const std::string& name) {
    const ScHandle manager(OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (manager.get() == nullptr) return;
    const ScHandle service(OpenServiceW(manager.get(), wide(name).c_str(), SERVICE_ALL_ACCESS));
    if (service.get() == nullptr) return;
    SERVICE_STATUS status{};
    ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
    const auto until = std::chrono::steady_clock::now() + 10s;
    while (QueryServiceStatus(service.get(), &status) && status.dwCurrentState != SERVICE_STOPPED &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(50ms);
    if (status.dwCurrentState != SERVICE_STOPPED) {
        SERVICE_STATUS_PROCESS process{};
        DWORD needed = 0;
        if (QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&process),
                                 sizeof process, &needed) &&
            process.dwProcessId != 0)
            forceEnd(process.dwProcessId);
    }
    DeleteService(service.get());
}

}  // namespace tovra::test
