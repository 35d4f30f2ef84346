#pragma once

#include <cstdint>
#include <optional>

namespace tovra::service::platform {

// A socket as the system names it: a descriptor here, a SOCKET handle on Windows.
#ifdef _WIN32
using NativeSocket = std::uintptr_t;
#else
using NativeSocket = int;
#endif

// The listening socket the service manager handed over (socket activation: LISTEN_FDS with
// LISTEN_PID naming this process, the socket at descriptor 3), marked close-on-exec so the proxy
// core never inherits it; nothing when none was handed over or it is not an IPv4 TCP listener.
// The variables are removed from the environment either way. Windows's service manager hands
// over none.
std::optional<NativeSocket> inheritedListener();

}  // namespace tovra::service::platform
