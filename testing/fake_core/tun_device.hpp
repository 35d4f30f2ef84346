#pragma once

#include <netinet/in.h>

#include <string>

namespace tovra::test {

// A Linux TUN device that lives as long as its descriptor. Returns the descriptor, or -1 with
// the reason in `error`.
int createTun(const std::string& name, in_addr address, int prefix, std::string& error);

// An IPv4/UDP packet from `from` to `to` with `payload` bytes, checksummed, for writing into a tun.
std::string udpPacket(in_addr from, in_addr to, std::size_t payload);

// Whether any interface carries `address`.
bool addressPresent(in_addr address);

}  // namespace tovra::test
