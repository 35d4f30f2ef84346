#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/peers.hpp"

namespace tovra::service::platform {

// One row of the system's IPv4 TCP table: a connection's two ends (host byte order) and the
// process that holds the local one.
struct TcpRow {
    std::uint32_t localAddress = 0;
    std::uint16_t localPort = 0;
    std::uint32_t remoteAddress = 0;
    std::uint16_t remotePort = 0;
    std::uint32_t pid = 0;
};

// The system's IPv4 TCP table with the owning processes; empty when it cannot be read.
std::vector<TcpRow> tcpTable();

// The process that holds the client's end of `connection` (the service's end seen from the
// service), from `rows`; nothing when no row is that end.
std::optional<std::uint32_t> clientProcess(const std::vector<TcpRow>& rows, const Ipv4Connection& connection);

// Who the process `pid` runs as, for the channel: 0 for SYSTEM and for a token in which
// Administrators is an enabled group (an elevated one), otherwise the token's session id plus one;
// nothing when the process or its token cannot be read (pid 0, the idle process, is a closed end).
std::optional<std::uint32_t> userOfProcess(std::uint32_t pid);

}  // namespace tovra::service::platform
