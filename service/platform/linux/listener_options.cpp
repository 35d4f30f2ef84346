/*
 * Lets the listening port be bound again while old connections linger in TIME_WAIT.
 */
#include "platform/listener_options.hpp"

namespace tovra::service::platform {

void prepareListener(asio::ip::tcp::acceptor& acceptor, std::error_code& ec) {
    acceptor.set_option(asio::ip::tcp::acceptor::reuse_address(true), ec);
}

}  // namespace tovra::service::platform
