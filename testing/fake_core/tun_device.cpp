/*
 * Creates a configured TUN interface, builds raw packets to write into it, and checks which
 * addresses the system's interfaces carry. Creation first attaches a descriptor to the named
 * device, then sets address, netmask and up flags through a separate, short-lived control socket.
 * The caller owns the returned descriptor, and closing it removes the interface, since the device
 * is never made persistent.
 */
#include "tun_device.hpp"

#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tovra::test {

namespace {

// Reads errno, so call it right after the failed step, before a close can overwrite it.
std::string failure(const char* step) {
    return std::string(step) + ": " + std::strerror(errno);
}

// The address shares a union with the flags in ifreq: each call overwrites the previous value but
// keeps the interface name.
void putAddress(ifreq& request, in_addr address) {
    sockaddr_in value{};
    value.sin_family = AF_INET;
    value.sin_addr = address;
    std::memcpy(&request.ifr_addr, &value, sizeof value);
}

// Internet checksum: adds big-endian 16-bit words, folds the carries back in and inverts. A sum of
// 0x1FFFE folds to 0xFFFF and yields 0.
std::uint16_t checksum(const unsigned char* data, std::size_t len) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < len; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (len % 2 != 0) sum += static_cast<std::uint32_t>(data[len - 1] << 8);
    while (sum >> 16) sum = (sum & 0xFFFFU) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFFU);
}

}  // namespace

int createTun(const std::string& name, in_addr address, int prefix, std::string& error) {
    const int fd = ::open("/dev/net/tun", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        error = failure("open /dev/net/tun");
        return -1;
    }
    ifreq request{};
    // Without the packet-information prefix, reads and writes carry bare IP packets, which is how
    // udpPacket lays them out.
    request.ifr_flags = IFF_TUN | IFF_NO_PI;
    // The zeroed request keeps the name terminated; anything past 15 characters is cut.
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    if (::ioctl(fd, TUNSETIFF, &request) != 0) {
        error = failure("TUNSETIFF");
        ::close(fd);
        return -1;
    }
    const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    bool ok = control >= 0;
    if (!ok) error = failure("socket");
    if (ok) {
        putAddress(request, address);
        ok = ::ioctl(control, SIOCSIFADDR, &request) == 0;
        if (!ok) error = failure("SIOCSIFADDR");
    }
    if (ok) {
        in_addr mask{};
        // Prefix 30 gives 0xFFFFFFFC, or 255.255.255.252. Zero is handled apart because shifting a
        // 32-bit value by 32 is undefined.
        mask.s_addr = htonl(prefix == 0 ? 0U : ~0U << (32 - prefix));
        putAddress(request, mask);
        ok = ::ioctl(control, SIOCSIFNETMASK, &request) == 0;
        if (!ok) error = failure("SIOCSIFNETMASK");
    }
    if (ok) ok = ::ioctl(control, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        // SIOCSIFFLAGS replaces the whole set, so the new bits are added to the flags just read.
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP | IFF_RUNNING);
        ok = ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
        if (!ok) error = failure("SIOCSIFFLAGS");
    }
    if (control >= 0) ::close(control);
    if (!ok) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string udpPacket(in_addr from, in_addr to, std::size_t payload) {
    const std::size_t total = 20 + 8 + payload;
    std::string packet(total, '\0');
    auto* p = reinterpret_cast<unsigned char*>(packet.data());
    p[0] = 0x45;  // IPv4, 20-byte header
    p[2] = static_cast<unsigned char>(total >> 8);
    p[3] = static_cast<unsigned char>(total & 0xFFU);
    p[8] = 64;  // TTL
    p[9] = 17;  // UDP
    std::memcpy(p + 12, &from, 4);
    std::memcpy(p + 16, &to, 4);
    // Summed while bytes 10 and 11 are still zero and after every other header field is filled in.
    const std::uint16_t sum = checksum(p, 20);
    p[10] = static_cast<unsigned char>(sum >> 8);
    p[11] = static_cast<unsigned char>(sum & 0xFFU);
    unsigned char* udp = p + 20;
    udp[0] = 0x30;  // source port 12345
    udp[1] = 0x39;
    udp[3] = 9;  // discard port
    // The UDP length counts its own 8-byte header: a payload of 200 gives 208.
    udp[4] = static_cast<unsigned char>((8 + payload) >> 8);
    udp[5] = static_cast<unsigned char>((8 + payload) & 0xFFU);
    // A zero UDP checksum means "none" over IPv4.
    return packet;
}

bool addressPresent(in_addr address) {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return false;
    bool found = false;
    for (const ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        // Interfaces without an address are listed with a null pointer.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
        sockaddr_in value{};
        std::memcpy(&value, entry->ifa_addr, sizeof value);
        found = value.sin_addr.s_addr == address.s_addr;
    }
    ::freeifaddrs(list);
    return found;
}

}  // namespace tovra::test
