#include "platform/socket_activation.hpp"

namespace tovra::service::platform {

// The service control manager hands no sockets over: the service always opens its own.
std::optional<NativeSocket> inheritedListener() {
    return std::nullopt;
}

}  // namespace tovra::service::platform
