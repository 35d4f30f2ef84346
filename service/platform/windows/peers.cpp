// Who holds the client's end of a loopback connection, in Windows terms: the process that owns it
// in the TCP table, and that process's token. SYSTEM and members of Administrators count as the
// system's own (user 0); anyone else is known by their session, and is served when that session
// is the one at the console.
#include "platform/peers.hpp"

#include <iphlpapi.h>
#include <tcpmib.h>
#include <windows.h>
#include <winsock2.h>

#include <vector>

#include "platform/windows/handles.hpp"
#include "platform/windows/peer_lookup.hpp"
#include "platform/windows/security.hpp"

namespace tovra::service::platform {

std::optional<std::uint32_t> clientProcess(const std::vector<TcpRow>& rows,
                                           const Ipv4Connection& connection) {
    // The client's end: its local side is the service's remote one.
    for (const TcpRow& row : rows)
        if (row.localAddress == connection.remoteAddress && row.localPort == connection.remotePort &&
            row.remoteAddress == connection.localAddress && row.remotePort == connection.localPort)
            return row.pid;
    return std::nullopt;
}

std::vector<TcpRow> tcpTable() {
    std::vector<char> buffer;
    DWORD size = 0;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // The table may grow between the size question and the read.
    for (int tries = 0; tries < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++tries) {
        buffer.resize(size);
        result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE, AF_INET,
                                     TCP_TABLE_OWNER_PID_CONNECTIONS, 0);
    }
    std::vector<TcpRow> rows;
    if (result != NO_ERROR || buffer.empty()) return rows;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE_OWNER_PID*>(buffer.data());
    // Addresses and ports are in network byte order in the table, the port in a DWORD's low half.
    rows.reserve(table->dwNumEntries);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW_OWNER_PID& row = table->table[i];
        rows.push_back({ntohl(row.dwLocalAddr), ntohs(static_cast<u_short>(row.dwLocalPort & 0xFFFFU)),
                        ntohl(row.dwRemoteAddr), ntohs(static_cast<u_short>(row.dwRemotePort & 0xFFFFU)),
                        row.dwOwningPid});
    }
    return rows;
}

namespace {

template <typename T>
std::vector<char> tokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind) {
    DWORD size = 0;
    GetTokenInformation(token, kind, nullptr, 0, &size);
    std::vector<char> buffer(size >= sizeof(T) ? size : 0);
    if (buffer.empty() || !GetTokenInformation(token, kind, buffer.data(), size, &size)) buffer.clear();
    return buffer;
}

}  // namespace

std::optional<std::uint32_t> userOfProcess(std::uint32_t pid) {
    if (pid == 0) return std::nullopt;  // the system idle process: a closed end
    const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process.valid()) return std::nullopt;
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(process.get(), TOKEN_QUERY, &rawToken)) return std::nullopt;
    const Handle token(rawToken);

    const auto user = tokenInformation<TOKEN_USER>(token.get(), TokenUser);
    if (user.empty()) return std::nullopt;
    if (principalOf(reinterpret_cast<const TOKEN_USER*>(user.data())->User.Sid) == Principal::System)
        return 0;

    const auto groups = tokenInformation<TOKEN_GROUPS>(token.get(), TokenGroups);
    if (groups.empty()) return std::nullopt;
    const auto* list = reinterpret_cast<const TOKEN_GROUPS*>(groups.data());
    for (DWORD i = 0; i < list->GroupCount; ++i) {
        const SID_AND_ATTRIBUTES& group = list->Groups[i];
        const bool enabled = (group.Attributes & SE_GROUP_ENABLED) != 0 &&
                             (group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0;
        if (enabled && principalOf(group.Sid) == Principal::Administrators) return 0;
    }

    DWORD session = 0;
    DWORD size = 0;
    if (!GetTokenInformation(token.get(), TokenSessionId, &session, sizeof session, &size))
        return std::nullopt;
    return session + 1;
}

namespace {

class ConsoleSessionPolicy : public PeerPolicy {
public:
    bool onActiveSeat(std::uint32_t user) const override {
        const DWORD console = WTSGetActiveConsoleSessionId();
        return user != 0 && console != 0xFFFFFFFF && user - 1 == console;
    }
    // Windows has no service group: the console's user and the administrators are served.
    bool inServiceGroup(std::uint32_t) const override { return false; }
};

}  // namespace

SocketOwners::SocketOwners() = default;
SocketOwners::~SocketOwners() = default;

std::optional<std::uint32_t> SocketOwners::clientUser(const Ipv4Connection& connection) {
    const auto pid = clientProcess(tcpTable(), connection);
    if (!pid) return std::nullopt;
    return userOfProcess(*pid);
}

std::shared_ptr<const PeerPolicy> systemPeerPolicy() {
    return std::make_shared<ConsoleSessionPolicy>();
}

std::optional<std::uint32_t> sudoInvoker() {
    return std::nullopt;  // no sudo: an administrator's console is elevated or it is not
}

}  // namespace tovra::service::platform
