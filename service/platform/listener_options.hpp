#pragma once

#include <system_error>

// Optimised builds see possible null dereferences inside Asio's scheduler; not ours to fix.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnull-dereference"
#include <asio/ip/tcp.hpp>
#pragma GCC diagnostic pop

namespace tovra::service::platform {

// Sets what the channel's listener needs before it binds: a restart may bind the port while
// connections of the last run linger (SO_REUSEADDR here), and no one else may bind it while the
// service holds it. On Windows SO_REUSEADDR would let a second socket bind the held port and take
// some of its connections, so it gets SO_EXCLUSIVEADDRUSE instead.
void prepareListener(asio::ip::tcp::acceptor& acceptor, std::error_code& ec);

}  // namespace tovra::service::platform
