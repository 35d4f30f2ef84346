// The engine's stage under Wine, in the private network namespace of scripts/lib/wine-netns-run:
// the TUN helper named by TOVRA_TUN_HELPER makes interfaces there, and Wine's IP Helper lists them.
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
// clang-format on

#include <array>
#include <cstdlib>
#include <vector>

#include "engine_stage.hpp"
#include "platform/random.hpp"

namespace tovra::test {

struct ExtraInterface::Impl {
    SOCKET socket = INVALID_SOCKET;
};

std::string engineStageMissing(const std::filesystem::path& core) {
    if (std::getenv("TOVRA_TUN_HELPER") == nullptr)
        return "TOVRA_TUN_HELPER is not set: run through scripts/lib/wine-netns-run";
    if (!std::filesystem::exists(core)) return "the stand-in proxy core was not built: " + core.string();
    return {};
}

std::filesystem::path makeTrustedFolder(const std::string& prefix) {
    // Wine's C: drive is a folder of the prefix, which only its owner may change (Wine shows a
    // POSIX folder's mode as its access list).
    std::array<std::byte, 6> id{};
    if (!service::platform::cryptoRandom(id)) return {};
    std::string name = prefix + "-";
    for (std::byte b : id) name += std::to_string(static_cast<unsigned>(b));
    const std::filesystem::path folder = std::filesystem::path(L"C:\\") / name;
    std::error_code ec;
    return std::filesystem::create_directories(folder, ec) ? folder : std::filesystem::path();
}

void installCore(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::filesystem::create_directories(to.parent_path());
    std::filesystem::copy_file(from, to);
}

void setSwitch(const char* name, const std::string& value) {
    SetEnvironmentVariableA(name, value.c_str());
}

void clearSwitch(const char* name) {
    SetEnvironmentVariableA(name, nullptr);
}

bool processAlive(int pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

bool killProcess(int pid) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return false;
    const bool killed = TerminateProcess(process, 9) != FALSE;
    CloseHandle(process);
    return killed;
}

bool tunnelAdapterExists() {
    // Wine keeps an interface that has gone in its list, without addresses: only one with an
    // address counts.
    ULONG size = 65536;
    std::vector<unsigned char> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, 0, nullptr, list, &size) != NO_ERROR) return false;
    for (const auto* adapter = list; adapter != nullptr; adapter = adapter->Next)
        if (adapter->FriendlyName != nullptr && std::wstring_view(adapter->FriendlyName) == L"TovraVPN" &&
            adapter->FirstUnicastAddress != nullptr)
            return true;
    return false;
}

bool breakReachesCore() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll == nullptr || GetProcAddress(ntdll, "wine_get_version") == nullptr;
}

ExtraInterface::ExtraInterface(const std::string& name, const std::string& address)
    : m_impl(std::make_unique<Impl>()) {
    static const bool sockets = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!sockets) {
        m_error = "no sockets";
        return;
    }
    // The helper makes the interface and removes it when this connection closes.
    const char* endpoint = std::getenv("TOVRA_TUN_HELPER");
    if (endpoint == nullptr) {
        m_error = "TOVRA_TUN_HELPER is not set";
        return;
    }
    const std::string text = endpoint;
    const auto colon = text.rfind(':');
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(std::stoi(text.substr(colon + 1))));
    inet_pton(AF_INET, text.substr(0, colon).c_str(), &to.sin_addr);
    m_impl->socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (connect(m_impl->socket, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        m_error = "cannot reach the TUN helper at " + text;
        return;
    }
    const std::string line = name + " " + address + "\n";
    send(m_impl->socket, line.data(), static_cast<int>(line.size()), 0);
    std::string answer;
    char c = 0;
    while (recv(m_impl->socket, &c, 1, 0) == 1 && c != '\n') answer += c;
    if (answer != "ok") m_error = "the TUN helper answered: " + answer;
}

ExtraInterface::~ExtraInterface() {
    if (m_impl->socket != INVALID_SOCKET) closesocket(m_impl->socket);
}

}  // namespace tovra::test
