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
#include <chrono>
#include <string>
#include <system_error>
#include <thread>

#include "engine/tunnel_engine.hpp"

namespace tovra::service {

struct ChannelOptions {
    // IPv4 loopback only; tests use port 0.
    asio::ip::tcp::endpoint endpoint{asio::ip::address_v4::loopback(), 47654};
    // One deadline for all reading and writing of a connection, counted from its acceptance.
    std::chrono::milliseconds deadline{90'000};
};

// The control channel: accepts loopback connections and performs one request/reply exchange on
// each, calling the tunnel engine. Every connection is a coroutine on one I/O thread; the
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

    TunnelEngine& m_engine;
    ChannelOptions m_options;
    asio::io_context m_io;
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    asio::ip::tcp::acceptor m_acceptor;
    asio::ip::tcp::endpoint m_bound;
    // One thread for start and stop: the engine serialises them anyway, and one thread keeps them
    // in arrival order.
    asio::thread_pool m_engineThread{1};
    std::thread m_ioThread;
};

}  // namespace tovra::service
