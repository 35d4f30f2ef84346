#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "profiles/outbound_builders.hpp"

namespace tovra::app {

// Reads "ss://" links in the SIP002 form (user part base64 or plain "method:password",
// "/?plugin=name;opts") and the legacy whole-base64 form. The last "@" separates the host, so
// passwords may contain "@". Throws "invalid_ss_uri", "invalid_ss_userinfo", "invalid_host",
// and "invalid_profile" for undecodable base64.
Outbound outboundFromShadowsocksLink(std::string_view link);

struct HostPort {
    std::string host;
    std::int64_t port = 443;
};

// "host:port", "[v6]:port" or a host alone (port 443); one trailing "/" is dropped. A port
// that is not an integer gives 443; a "[" without "]" throws "invalid_host".
HostPort parseHostPort(std::string_view text);

}  // namespace tovra::app
