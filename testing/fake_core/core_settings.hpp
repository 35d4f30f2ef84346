#pragma once

// What the Linux and the Windows stand-in cores share: the switches they read from the
// environment and the tun inbound they read from the configuration.

#ifdef _WIN32
// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
// clang-format on
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

namespace tovra::test {

// Whether the switch `name` is set to "1".
inline bool flag(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && std::strcmp(value, "1") == 0;
}

// The number the switch `name` holds; 0 when it is not set.
inline long millis(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? 0 : std::strtol(value, nullptr, 10);
}

struct TunSettings {
    std::string name;
    in_addr address{};
    int prefix = 32;
};

// Writes `bytes` of numbered lines of 64 bytes ("line " + six digits + padding + line end) to
// stdout, then "spew done"; nothing for 0 or less.
inline void spew(long bytes) {
    if (bytes <= 0) return;
    const std::string padding(52, '.');
    char line[80];
    for (long written = 0, n = 1; written < bytes; written += 64, ++n) {
        std::snprintf(line, sizeof line, "line %06ld%s\n", n, padding.c_str());
        std::fputs(line, stdout);
    }
    std::printf("spew done\n");
    std::fflush(stdout);
}

// The first inbound's interface name and its first IPv4 address; false with the reason in `error`.
inline bool readSettings(const char* path, TunSettings& out, std::string& error) {
    std::ifstream file(path);
    if (!file) {
        error = std::string("cannot read ") + path;
        return false;
    }
    const auto config = nlohmann::json::parse(file, nullptr, false);
    if (config.is_discarded()) {
        error = "configuration is not valid JSON";
        return false;
    }
    const auto inbounds = config.find("inbounds");
    if (inbounds == config.end() || !inbounds->is_array() || inbounds->empty() ||
        !(*inbounds)[0].is_object()) {
        error = "no inbounds[0]";
        return false;
    }
    const auto& tun = (*inbounds)[0];
    const auto name = tun.find("interface_name");
    if (name == tun.end() || !name->is_string()) {
        error = "inbounds[0].interface_name missing";
        return false;
    }
    out.name = name->get<std::string>();
    const auto addresses = tun.find("address");
    if (addresses != tun.end() && addresses->is_array()) {
        for (const auto& item : *addresses) {
            if (!item.is_string()) continue;
            const auto text = item.get<std::string>();
            const auto slash = text.find('/');
            const auto host = text.substr(0, slash);
            if (::inet_pton(AF_INET, host.c_str(), &out.address) != 1) continue;
            if (slash != std::string::npos) out.prefix = std::atoi(text.c_str() + slash + 1);
            return true;
        }
    }
    error = "inbounds[0].address has no IPv4 address";
    return false;
}

// What both cores do first: a line to stdout and one to stderr, the EXIT switch, and the tun
// inbound of the configuration at `config` into `tun`. False, with the reason on stderr, when the
// core is to exit with 1.
inline bool begin(const std::string& pid, const char* config, TunSettings& tun) {
    std::printf("fake-core %s: starting with %s\n", pid.c_str(), config);
    std::fflush(stdout);
    std::fprintf(stderr, "fake-core %s: this line goes to stderr\n", pid.c_str());
    if (flag("TOVRA_FAKE_CORE_EXIT")) {
        std::fprintf(stderr, "fake-core %s: exiting at once as asked\n", pid.c_str());
        return false;
    }
    std::string error;
    if (!readSettings(config, tun, error)) {
        std::fprintf(stderr, "fake-core %s: %s\n", pid.c_str(), error.c_str());
        return false;
    }
    return true;
}

}  // namespace tovra::test
