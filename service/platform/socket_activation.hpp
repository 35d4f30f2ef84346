#pragma once

namespace tovra::service::platform {

// The listening socket the service manager handed over (socket activation: LISTEN_FDS with
// LISTEN_PID naming this process, the socket at descriptor 3), marked close-on-exec so the proxy
// core never inherits it; -1 when none was handed over or it is not an IPv4 TCP listener. The
// variables are removed from the environment either way.
int inheritedListener();

}  // namespace tovra::service::platform
