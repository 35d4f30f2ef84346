// Stand-in for the proxy core in the Windows build's tests: "sing-box run -c <config>". It
// behaves like the Linux one (fake_core.cpp), but a Windows program under Wine cannot make a
// Linux TUN device, so it asks the TUN helper named by TOVRA_TUN_HELPER ("127.0.0.1:PORT",
// scripts/lib/tun-helper) for the adapter, with the tun inbound's name and address. The adapter
// lives as long as that connection, so it goes when this program ends in any way. Runs until the
// console break (CTRL_C_EVENT or CTRL_BREAK_EVENT). Switches (environment):
//   TOVRA_FAKE_CORE_EXIT=1             exit at once with an error
//   TOVRA_FAKE_CORE_NO_ADAPTER=1       never ask for the adapter
//   TOVRA_FAKE_CORE_IGNORE_SIGINT=1    ignore the console break (TerminateProcess still ends it)
//   TOVRA_FAKE_CORE_DELAY_MS=<n>       wait before asking for the adapter
//   TOVRA_FAKE_CORE_EXIT_DELAY_MS=<n>  keep the adapter this long after the console break
//   TOVRA_FAKE_CORE_PUSH=1             have the helper push packets both ways so both counters move
//   TOVRA_FAKE_CORE_SPEW=<n>           once up, write n bytes of numbered lines
//                                      ("line 000001 ...") to stdout, then "spew done"
//   TOVRA_FAKE_CORE_RECORD=<file>      append "start <pid> <adapter already there: 0|1>" and
//                                      "stop <pid>" lines

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <windows.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core_settings.hpp"

namespace {

using tovra::test::flag;
using tovra::test::millis;
using tovra::test::spew;
using tovra::test::TunSettings;

std::atomic<bool> g_stop{false};
bool g_ignoreBreak = false;

BOOL WINAPI onConsoleEvent(DWORD event) {
    if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && g_ignoreBreak) return TRUE;
    g_stop = true;
    return TRUE;
}

void record(const std::string& line) {
    const char* path = std::getenv("TOVRA_FAKE_CORE_RECORD");
    if (path == nullptr) return;
    std::ofstream(path, std::ios::app) << line << '\n';
}

// Sleeps `ms` unless the console break comes first.
void pause(long ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!g_stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// Whether any adapter carries `address`.
bool addressPresent(in_addr address) {
    ULONG size = 65536;
    std::vector<unsigned char> buffer(size);
    auto* list = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data());
    if (GetAdaptersAddresses(AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST, nullptr, list,
                             &size) != NO_ERROR)
        return false;
    for (const auto* adapter = list; adapter != nullptr; adapter = adapter->Next) {
        for (const auto* entry = adapter->FirstUnicastAddress; entry != nullptr; entry = entry->Next) {
            if (entry->Address.lpSockaddr->sa_family != AF_INET) continue;
            sockaddr_in value{};
            std::memcpy(&value, entry->Address.lpSockaddr, sizeof value);
            if (value.sin_addr.s_addr == address.s_addr) return true;
        }
    }
    return false;
}

// One line from the helper, without its end; empty when the connection failed or closed.
std::string readLine(SOCKET helper) {
    std::string line;
    char c = 0;
    while (line.size() < 512 && recv(helper, &c, 1, 0) == 1) {
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

bool sendLine(SOCKET helper, const std::string& line) {
    const std::string text = line + "\n";
    return send(helper, text.data(), static_cast<int>(text.size()), 0) == static_cast<int>(text.size());
}

// Connects to the helper and asks for the adapter; the connection, or INVALID_SOCKET with the
// reason in `error`.
SOCKET askForAdapter(const TunSettings& tun, std::string& error) {
    const char* endpoint = std::getenv("TOVRA_TUN_HELPER");
    const char* colon = endpoint == nullptr ? nullptr : std::strrchr(endpoint, ':');
    if (colon == nullptr) {
        error = "TOVRA_TUN_HELPER is not set to HOST:PORT";
        return INVALID_SOCKET;
    }
    const std::string host(endpoint, colon);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<u_short>(std::atoi(colon + 1)));
    if (inet_pton(AF_INET, host.c_str(), &to.sin_addr) != 1) {
        error = std::string("TOVRA_TUN_HELPER has no IPv4 address: ") + endpoint;
        return INVALID_SOCKET;
    }
    const SOCKET helper = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (helper == INVALID_SOCKET) {
        error = "socket failed";
        return INVALID_SOCKET;
    }
    const DWORD timeoutMs = 10000;
    setsockopt(helper, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeoutMs), sizeof timeoutMs);
    char address[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &tun.address, address, sizeof address);
    const std::string request = tun.name + " " + address + "/" + std::to_string(tun.prefix);
    if (connect(helper, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        error = std::string("cannot reach the TUN helper at ") + endpoint;
    } else if (!sendLine(helper, request)) {
        error = "cannot send to the TUN helper";
    } else if (const std::string answer = readLine(helper); answer != "ok") {
        error = "the TUN helper refused \"" + request + "\": " + (answer.empty() ? "no answer" : answer);
    } else {
        return helper;
    }
    closesocket(helper);
    return INVALID_SOCKET;
}

}  // namespace

int main(int argc, char** argv) {
    // Bytes as written, as the real core's are: no CR before each line feed.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    if (argc != 4 || std::strcmp(argv[1], "run") != 0 || std::strcmp(argv[2], "-c") != 0) {
        std::fprintf(stderr, "usage: sing-box run -c <config>\n");
        return 2;
    }
    WSADATA wsa{};
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) {
        std::fprintf(stderr, "fake-core: WSAStartup failed\n");
        return 1;
    }
    const auto pid = std::to_string(GetCurrentProcessId());
    in_addr tunAddress{};
    inet_pton(AF_INET, "172.19.0.1", &tunAddress);
    record("start " + pid + " " + (addressPresent(tunAddress) ? "1" : "0"));

    TunSettings tun;
    if (!tovra::test::begin(pid, argv[3], tun)) return 1;
    std::string error;

    g_ignoreBreak = flag("TOVRA_FAKE_CORE_IGNORE_SIGINT");
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);

    pause(millis("TOVRA_FAKE_CORE_DELAY_MS"));
    SOCKET helper = INVALID_SOCKET;
    if (!g_stop && !flag("TOVRA_FAKE_CORE_NO_ADAPTER")) {
        helper = askForAdapter(tun, error);
        if (helper == INVALID_SOCKET) {
            std::fprintf(stderr, "fake-core %s: %s\n", pid.c_str(), error.c_str());
            return 1;
        }
        std::printf("fake-core %s: adapter %s up\n", pid.c_str(), tun.name.c_str());
        std::fflush(stdout);
    }

    spew(millis("TOVRA_FAKE_CORE_SPEW"));

    bool pushing = helper != INVALID_SOCKET && flag("TOVRA_FAKE_CORE_PUSH");
    auto nextPush = std::chrono::steady_clock::now();
    while (!g_stop) {
        if (pushing && std::chrono::steady_clock::now() >= nextPush) {
            if (!sendLine(helper, "push") || readLine(helper) != "ok") {
                std::fprintf(stderr, "fake-core %s: the TUN helper did not push\n", pid.c_str());
                pushing = false;
            }
            nextPush += std::chrono::milliseconds(100);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    const long linger = millis("TOVRA_FAKE_CORE_EXIT_DELAY_MS");
    if (linger > 0) std::this_thread::sleep_for(std::chrono::milliseconds(linger));
    if (helper != INVALID_SOCKET) closesocket(helper);
    record("stop " + pid);
    std::printf("fake-core %s: stopped\n", pid.c_str());
    WSACleanup();
    return 0;
}
