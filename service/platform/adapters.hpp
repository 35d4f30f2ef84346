#pragma once

#include <cstdint>

namespace tovra::service::platform {

// Traffic counters of one interface since it was created.
struct Octets {
    std::uint64_t in = 0;   // received by the system from the interface (download on a tun)
    std::uint64_t out = 0;  // sent by the system into the interface (upload on a tun)
};

// The name the configuration gives the tun inbound, and so the tunnel adapter.
inline constexpr const char* kTunAdapterName = "TovraVPN";

// Interface index of the tunnel adapter: the first interface, in the order the system lists them,
// that is named kTunAdapterName and carries the IPv4 address 172.19.0.1; 0 when there is none.
// Both must match: other software gives its own interfaces that address too (a Docker network's
// bridge, for one), and a leftover adapter of ours without the address carries no tunnel.
std::uint32_t findTunAdapter();

// The kernel's 64-bit counters of interface `index`; two zeros for index 0 or on any failure.
Octets adapterOctets(std::uint32_t index);

}  // namespace tovra::service::platform
