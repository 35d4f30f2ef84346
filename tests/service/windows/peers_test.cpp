// The peer check's Windows pieces. Wine's TCP table names no owner (id 0) for a connection within one
// process, so the match is tested against rows made here, and the real table only for the connection's ends.
// clang-format off
#include <winsock2.h>
#include <windows.h>
// clang-format on

#include <gtest/gtest.h>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "platform/peers.hpp"
#include "platform/windows/peer_lookup.hpp"

namespace tovra::service::platform {
namespace {

bool underWine() {
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

constexpr std::uint32_t kLoopback = 0x7F000001;

TEST(WindowsPeersTest, TheClientsEndIsTheRowWhoseLocalSideIsTheServicesRemoteOne) {
    // The service at 127.0.0.1:47654, the client at 127.0.0.1:50000; both ends are in the table.
    const Ipv4Connection seen{kLoopback, 47654, kLoopback, 50000};
    const std::vector<TcpRow> rows = {
        {kLoopback, 47654, kLoopback, 50000, 100},   // the service's own end
        {kLoopback, 50001, kLoopback, 47654, 300},   // another client
        {kLoopback, 50000, kLoopback, 47654, 200},   // this client
        {0x0A000001, 50000, kLoopback, 47654, 400},  // the same port on another address
    };
    EXPECT_EQ(clientProcess(rows, seen), 200u);
    EXPECT_EQ(clientProcess({rows[0], rows[1], rows[3]}, seen), std::nullopt) << "gone from the table";
    EXPECT_EQ(clientProcess({}, seen), std::nullopt);
}

TEST(WindowsPeersTest, TheSystemsTableHoldsBothEndsOfALoopbackConnection) {
    asio::io_context io;
    asio::ip::tcp::acceptor listener(io, {asio::ip::address_v4::loopback(), 0});
    asio::ip::tcp::socket client(io);
    client.connect(listener.local_endpoint());
    asio::ip::tcp::socket served = listener.accept();
    const Ipv4Connection seen{kLoopback, served.local_endpoint().port(), kLoopback,
                              served.remote_endpoint().port()};
    const auto pid = clientProcess(tcpTable(), seen);
    ASSERT_TRUE(pid.has_value()) << "the client's end is not in the table (byte order?)";
    EXPECT_TRUE(*pid == GetCurrentProcessId() || (underWine() && *pid == 0)) << *pid;
}

TEST(WindowsPeersTest, AProcessIsKnownByItsToken) {
    // This process: under Wine every process is an administrator with the group enabled.
    const auto self = userOfProcess(GetCurrentProcessId());
    ASSERT_TRUE(self.has_value());
    if (underWine()) {
        EXPECT_EQ(*self, 0u);
    }
    EXPECT_EQ(userOfProcess(0), std::nullopt) << "the idle process stands for a closed end";
    EXPECT_EQ(userOfProcess(0xFFFFFFF0u), std::nullopt);
}

TEST(WindowsPeersTest, OnlyTheActiveConsoleSessionCountsAsASeat) {
    const auto policy = systemPeerPolicy();
    const DWORD console = WTSGetActiveConsoleSessionId();
    ASSERT_NE(console, 0xFFFFFFFFu) << "no console session";
    EXPECT_TRUE(policy->onActiveSeat(console + 1));
    EXPECT_FALSE(policy->onActiveSeat(console + 2));
    EXPECT_FALSE(policy->onActiveSeat(0)) << "0 is the system's own, not a session";
    EXPECT_FALSE(policy->inServiceGroup(console + 1));
    EXPECT_EQ(sudoInvoker(), std::nullopt);
}

}  // namespace
}  // namespace tovra::service::platform
