#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "catalogue/server_entry.hpp"

namespace tovra::app {

// Where a server listens: the outbound's "server" and "server_port".
struct ServerEndpoint {
    std::string host;
    std::uint16_t port = 0;

    bool operator==(const ServerEndpoint&) const = default;
};

// The entry's endpoint, read from the outbound its profile converts to; none for a placeholder,
// a profile that does not convert, or an outbound without a host or with a port outside 1-65535.
std::optional<ServerEndpoint> serverEndpoint(const ServerEntry& entry);

}  // namespace tovra::app
