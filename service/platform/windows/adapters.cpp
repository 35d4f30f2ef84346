#include "platform/adapters.hpp"

// clang-format off
#include <winsock2.h>
#include <ws2tcpip.h>
#include <iphlpapi.h>
#include <netioapi.h>
// clang-format on

#include <cstring>
#include <string_view>
#include <vector>

namespace tovra::service::platform {

namespace {

constexpr unsigned char kTunAddress[4] = {172, 19, 0, 1};

// The adapter's name as the system shows it (FriendlyName, UTF-16); the name we give it is ASCII.
bool namedTunAdapter(const wchar_t* friendlyName) {
    if (friendlyName == nullptr) return false;
    const std::string_view expected = kTunAdapterName;
    const std::wstring_view name = friendlyName;
    if (name.size() != expected.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] != static_cast<wchar_t>(expected[i])) return false;
    return true;
}

bool carriesTunAddress(const IP_ADAPTER_ADDRESSES& adapter) {
    for (const IP_ADAPTER_UNICAST_ADDRESS* entry = adapter.FirstUnicastAddress; entry != nullptr;
         entry = entry->Next) {
        const SOCKADDR* address = entry->Address.lpSockaddr;
        if (address == nullptr || address->sa_family != AF_INET ||
            entry->Address.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in)))
            continue;
        sockaddr_in ipv4{};
        std::memcpy(&ipv4, address, sizeof ipv4);
        if (std::memcmp(&ipv4.sin_addr, kTunAddress, sizeof kTunAddress) == 0) return true;
    }
    return false;
}

}  // namespace

std::uint32_t findTunAdapter() {
    // The list's size is known only by asking; it may grow between two calls, so a few tries.
    constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
    ULONG size = 16384;
    std::vector<unsigned char> buffer;
    ULONG result = ERROR_BUFFER_OVERFLOW;
    for (int call = 0; call < 4 && result == ERROR_BUFFER_OVERFLOW; ++call) {
        buffer.assign(size, 0);
        result = GetAdaptersAddresses(AF_INET, kFlags, nullptr,
                                      reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
    }
    if (result != NO_ERROR) return 0;  // also when nothing is there (ERROR_NO_DATA)
    for (auto* adapter = reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter != nullptr;
         adapter = adapter->Next) {
        if (namedTunAdapter(adapter->FriendlyName) && carriesTunAddress(*adapter)) return adapter->IfIndex;
    }
    return 0;
}

Octets adapterOctets(std::uint32_t index) {
    if (index == 0) return {};
    MIB_IF_ROW2 row{};
    row.InterfaceIndex = index;
    if (GetIfEntry2(&row) != NO_ERROR) return {};
    return Octets{row.InOctets, row.OutOctets};
}

}  // namespace tovra::service::platform
