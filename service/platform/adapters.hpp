#pragma once

#include <cstdint>

namespace tovra::service::platform {

// Traffic counters of one interface since it was created.
struct Octets {
    std::uint64_t in = 0;   // received by the system from the interface (download on a tun)
    std::uint64_t out = 0;  // sent by the system into the interface (upload on a tun)
};

// Interface index of the first interface, in the order the system lists them, that carries
// the IPv4 address 172.19.0.1; 0 when there is none.
std::uint32_t findTunAdapter();

// The kernel's 64-bit counters of interface `index`; two zeros for index 0 or on any failure.
Octets adapterOctets(std::uint32_t index);

}  // namespace tovra::service::platform
