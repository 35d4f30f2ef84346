/*
 * Keeps a listener's port from being shared with other sockets.
 */
#include "platform/listener_options.hpp"

#include <winsock2.h>

namespace tovra::service::platform {

void prepareListener(asio::ip::tcp::acceptor& acceptor, std::error_code& ec) {
    using ExclusiveAddressUse = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
    // Winsock needs this set before the bind; a failure lands in `ec`.
    acceptor.set_option(ExclusiveAddressUse(true), ec);
}

}  // namespace tovra::service::platform
