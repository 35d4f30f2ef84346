/*
 * Converts a server entry's profile to an outbound and takes the host and port from it; unusable
 * entries, malformed fields and conversion errors all give an empty optional.
 */
#include "server_endpoint.hpp"

#include "profiles/outbound_for_profile.hpp"

namespace tovra::app {

std::optional<ServerEndpoint> serverEndpoint(const ServerEntry& entry) {
    if (!entry.usable) return std::nullopt;
    try {
        const Outbound outbound = outboundForProfile(entry.shareLink, entry.xrayConfig);
        const auto host = outbound.find("server");
        const auto port = outbound.find("server_port");
        if (host == outbound.end() || port == outbound.end() || !host->is_string() ||
            !port->is_number_integer()) {
            return std::nullopt;
        }
        // Kept at 64 bits until the range check: cast straight to 16 bits, 65537 would pass as
        // port 1.
        const auto number = port->get<std::int64_t>();
        auto name = host->get<std::string>();
        if (name.empty() || number < 1 || number > 65535) return std::nullopt;
        return ServerEndpoint{std::move(name), static_cast<std::uint16_t>(number)};
    } catch (const std::exception&) {
        return std::nullopt;  // a profile that does not convert cannot be reached either
    }
}

}  // namespace tovra::app
