#include "channel/control_channel.hpp"

#include <algorithm>
#include <array>
// Optimised builds see possible null dereferences inside Asio's scheduler; not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/dispatch.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#pragma GCC diagnostic pop
#include <future>
#include <memory>
#include <string_view>
#include <utility>

#include "channel/request.hpp"
#include "channel/request_line_reader.hpp"
#include "platform/listener_options.hpp"

namespace tovra::service {

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Runs a blocking engine call on `pool`; the awaiting coroutine resumes on its own executor
// with the reply.
template <typename Call>
auto onThread(asio::thread_pool& pool, Call call) {
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(std::string)>(
        [&pool](auto handler, Call work) {
            asio::post(pool, [handler = std::move(handler), work = std::move(work)]() mutable {
                std::string reply = work();
                const auto resumeOn = asio::get_associated_executor(handler);
                asio::dispatch(resumeOn, [handler = std::move(handler), reply = std::move(reply)]() mutable {
                    std::move(handler)(std::move(reply));
                });
            });
        },
        asio::use_awaitable, std::move(call));
}

}  // namespace

// One accepted connection and its deadline. The deadline, or the line budget cutting it off,
// cancels whatever wait is pending; `expired` tells the exchange not to start another one.
struct ControlChannel::Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)), deadline(socket.get_executor()) {}
    tcp::socket socket;
    asio::steady_timer deadline;
    bool expired = false;
    RequestLineReader reader;
    std::string body;  // START only
};

ControlChannel::ControlChannel(TunnelEngine& engine, ChannelOptions options)
    : m_engine(engine),
      m_options(std::move(options)),
      m_work(asio::make_work_guard(m_io)),
      m_acceptor(m_io),
      m_budget(m_options.lineBudget) {}

ControlChannel::~ControlChannel() {
    if (m_ioThread.joinable()) {
        close();
        m_work.reset();
        m_io.stop();
        m_ioThread.join();
    }
    // A start or stop under way finishes (the engine must not be left half-way); queued ones
    // are dropped.
    m_engineThread.stop();
    m_engineThread.join();
}

std::error_code ControlChannel::open() {
    std::error_code ec;
    if (const auto listener = std::exchange(m_options.inheritedListener, std::nullopt)) {
        // Already bound and listening: the service manager holds the port across restarts.
        m_acceptor.assign(tcp::v4(), *listener, ec);
    } else {
        m_acceptor.open(m_options.endpoint.protocol(), ec);
        if (!ec) platform::prepareListener(m_acceptor, ec);
        if (!ec) m_acceptor.bind(m_options.endpoint, ec);
        if (!ec) m_acceptor.listen(asio::socket_base::max_listen_connections, ec);
    }
    if (!ec) m_bound = m_acceptor.local_endpoint(ec);
    if (ec) {
        std::error_code ignored;
        m_acceptor.close(ignored);
        return ec;
    }
    asio::co_spawn(m_io, serve(), asio::detached);
    m_ioThread = std::thread([this] { m_io.run(); });
    return {};
}

void ControlChannel::close() {
    if (!m_ioThread.joinable()) {
        std::error_code ignored;
        m_acceptor.close(ignored);
        return;
    }
    // The acceptor belongs to the I/O thread; close it there and wait until it is closed.
    std::promise<void> closed;
    asio::post(m_io, [this, &closed] {
        std::error_code ignored;
        m_acceptor.close(ignored);
        closed.set_value();
    });
    closed.get_future().wait();
}

asio::awaitable<void> ControlChannel::serve() {
    for (;;) {
        std::error_code ec;
        tcp::socket socket = co_await m_acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (!ec) {
            const auto accepted = Clock::now();
            if (admits(socket)) {
                asio::co_spawn(m_io, handle(std::move(socket), accepted), asio::detached);
            } else {
                // Closed before anything is read: a stranger costs one reply attempt that cannot
                // wait, and nothing stays behind.
                const std::string_view refusal = "ERR unauthorized\n";
                socket.non_blocking(true, ec);
                if (!ec) socket.write_some(asio::buffer(refusal), ec);
                socket.close(ec);
            }
            continue;
        }
        if (ec == asio::error::operation_aborted || !m_acceptor.is_open()) co_return;
        // Out of descriptors, or a client gone before it was accepted: the listener itself is
        // fine, so pause briefly rather than stop answering for good.
        asio::steady_timer pause(m_io, std::chrono::milliseconds(50));
        co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    }
}

bool ControlChannel::admits(const tcp::socket& socket) {
    std::error_code ec;
    const auto local = socket.local_endpoint(ec);
    if (ec) return false;
    const auto remote = socket.remote_endpoint(ec);
    if (ec || !local.address().is_v4() || !remote.address().is_v4()) return false;
    const platform::Ipv4Connection connection{
        .localAddress = local.address().to_v4().to_uint(),
        .localPort = local.port(),
        .remoteAddress = remote.address().to_v4().to_uint(),
        .remotePort = remote.port(),
    };
    const auto user =
        m_options.clientUser ? m_options.clientUser(connection) : m_owners.clientUser(connection);
    if (!user) return false;  // not known: refused
    if (*user == 0 || user == m_options.invoker) return true;
    return m_options.peers &&
           (m_options.peers->onActiveSeat(*user) || m_options.peers->inServiceGroup(*user));
}

void ControlChannel::cutOff(Connection& c) {
    c.expired = true;
    c.reader.discard();
    std::error_code ignored;
    c.socket.cancel(ignored);
}

asio::awaitable<void> ControlChannel::handle(tcp::socket socket, Clock::time_point accepted) {
    auto connection = std::make_shared<Connection>(std::move(socket));
    connection->deadline.expires_at(accepted + m_options.deadline);
    connection->deadline.async_wait([weak = std::weak_ptr<Connection>(connection)](std::error_code ec) {
        const auto c = weak.lock();
        if (ec || !c) return;
        c->expired = true;
        std::error_code ignored;
        c->socket.cancel(ignored);
    });

    std::string line = co_await answer(*connection);
    m_budget.release(connection.get());
    connection->reader.discard();
    line += '\n';
    std::error_code ec;
    if (connection->expired) {
        // Past the deadline the reply gets one attempt that cannot wait.
        connection->socket.non_blocking(true, ec);
        if (!ec) connection->socket.write_some(asio::buffer(line), ec);
    } else {
        co_await asio::async_write(connection->socket, asio::buffer(line),
                                   asio::redirect_error(asio::use_awaitable, ec));
    }
    connection->socket.close(ec);
    connection->deadline.cancel();
}

asio::awaitable<std::size_t> ControlChannel::readSome(Connection& c, std::error_code& ec) {
    for (;;) {
        if (c.expired) {
            ec = asio::error::operation_aborted;
            co_return 0;
        }
        co_await c.socket.async_wait(tcp::socket::wait_read, asio::redirect_error(asio::use_awaitable, ec));
        if (ec) co_return 0;
        if (c.expired) {
            ec = asio::error::operation_aborted;
            co_return 0;
        }
        const std::size_t n = c.socket.read_some(asio::buffer(m_readBuffer), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) continue;
        co_return ec ? 0 : n;
    }
}

asio::awaitable<std::string> ControlChannel::answer(Connection& c) {
    std::error_code ec;
    // Reads never wait inside read_some: the socket only says what has arrived.
    c.socket.non_blocking(true, ec);
    if (ec) co_return std::string(reply::kNoCommand);

    std::string_view buffered;  // bytes read after the line feed: the start of a body
    while (c.reader.state() == RequestLineReader::State::Reading) {
        const std::size_t n = co_await readSome(c, ec);
        if (ec) co_return std::string(reply::kNoCommand);
        const std::size_t taken = c.reader.feed(std::string_view(m_readBuffer.data(), n));
        buffered = std::string_view(m_readBuffer.data() + taken, n - taken);
        // Past the budget the connections holding the most are cut off, as if their deadline
        // had passed; this one may be among them.
        for (Connection* cut : m_budget.charge(&c, c.reader.held())) {
            cutOff(*cut);
            if (cut == &c) co_return std::string(reply::kNoCommand);
        }
    }
    if (c.reader.state() == RequestLineReader::State::TooLong) co_return std::string(reply::kNoCommand);

    const Request request = decideRequest(c.reader.line(), m_engine.token());
    // The line is finished with; what it held goes back to the budget.
    m_budget.release(&c);
    c.reader.discard();
    switch (request.action) {
        case Request::Action::Reply:
            co_return std::string(request.reply);
        case Request::Action::Status:
            co_return m_engine.statusLine();
        case Request::Action::Stop:
            co_return co_await onThread(m_engineThread, [this] { return m_engine.stop(); });
        case Request::Action::Start:
            break;
    }

    // Body bytes that came with the request line are used first (the read buffer is shared, so
    // they are taken before the next wait). The body grows as bytes arrive: a START that
    // announces a large body and sends nothing holds nothing. It lives in the connection, so the
    // engine call captures nothing but pointers.
    std::string& body = c.body;
    body.assign(buffered.substr(0, std::min(buffered.size(), request.bodyLength)));
    while (body.size() < request.bodyLength) {
        const std::size_t n = co_await readSome(c, ec);
        if (ec || n == 0) co_return std::string(reply::kShortRead);
        body.append(m_readBuffer.data(), std::min(n, request.bodyLength - body.size()));
    }
    co_return co_await onThread(m_engineThread, [this, &c] { return m_engine.start(std::move(c.body)); });
}

}  // namespace tovra::service
