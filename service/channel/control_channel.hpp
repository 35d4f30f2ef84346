#pragma once

// Optimised builds see possible null dereferences inside Asio's scheduler; not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <asio/awaitable.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/thread_pool.hpp>
#pragma GCC diagnostic pop
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "channel/line_budget.hpp"
#include "engine/tunnel_engine.hpp"
#include "platform/peers.hpp"
#include "platform/socket_activation.hpp"

namespace tovra::service {

struct ChannelOptions {
    // IPv4 loopback only; tests use port 0.
    asio::ip::tcp::endpoint endpoint{asio::ip::address_v4::loopback(), 47654};
    // One deadline for all reading and writing of a connection, counted from its acceptance.
    std::chrono::milliseconds deadline{90'000};
    // Who may steer the service besides root: the seat and group questions.
    std::shared_ptr<const platform::PeerPolicy> peers = platform::systemPeerPolicy();
    // Who holds the client's end of a connection; the system's socket table when empty. Tests
    // give their own where the system cannot say (Wine's TCP table names no owner for a connection within one
    // process).
    std::function<std::optional<std::uint32_t>(const platform::Ipv4Connection&)> clientUser{};
    // One more user admitted: whoever started a foreground run through sudo.
    std::optional<std::uint32_t> invoker{};
    // Memory for unfinished request lines, all connections together.
    std::size_t lineBudget = std::size_t{16} << 20;
    // A listening socket handed over by the service manager, taken instead of opening one at
    // `endpoint`. The channel owns it from then on.
    std::optional<platform::NativeSocket> inheritedListener{};
};

// The control channel: accepts loopback connections and performs one request/reply exchange on
// each, calling the tunnel engine. Before anything is read, the user who holds the client's end
// must be root, the sudo invoker, on an active seat or in the service group; anyone else is
// answered "ERR unauthorized" at once and closed. Every connection is a coroutine on one I/O thread; the
// engine's start and stop, which may block for many seconds, run on a thread of their own so
// PING and STATUS keep answering meanwhile.
class ControlChannel {
public:
    explicit ControlChannel(TunnelEngine& engine, ChannelOptions options = {});
    // Closes the listener, drops the exchanges under way and waits for an engine call in progress.
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // Opens the listener and starts serving. On failure (the port is taken) nothing runs.
    std::error_code open();
    // Closes the listener, which ends serve; exchanges already under way go on.
    void close();
    // Where the listener is bound (the real port when the options asked for 0).
    asio::ip::tcp::endpoint localEndpoint() const { return m_bound; }

private:
    struct Connection;

    asio::awaitable<void> serve();
    asio::awaitable<void> handle(asio::ip::tcp::socket socket,
                                 std::chrono::steady_clock::time_point accepted);
    asio::awaitable<std::string> answer(Connection& connection);
    // Reads what has arrived into m_readBuffer once the socket is readable; 0 with `ec` set at
    // the end, on failure or when cut off.
    asio::awaitable<std::size_t> readSome(Connection& connection, std::error_code& ec);
    bool admits(const asio::ip::tcp::socket& socket);
    // Ends a connection's read as if its deadline had passed.
    static void cutOff(Connection& connection);

    TunnelEngine& m_engine;
    ChannelOptions m_options;
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::endpoint m_bound;
    platform::SocketOwners m_owners;   // I/O thread only
    LineBudget<Connection*> m_budget;  // I/O thread only
    // Every read lands here and is consumed before the next suspension, so a connection that is
    // waiting holds no buffer of its own. I/O thread only.
    std::array<char, 16384> m_readBuffer{};
    // One thread for start and stop: the engine serialises them anyway, and one thread keeps them
    // in arrival order.
    asio::thread_pool m_engineThread{1};
    std::thread m_ioThread;
};

}  // namespace tovra::service
