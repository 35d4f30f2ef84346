#pragma once

#include <string_view>

#include "profiles/outbound_builders.hpp"

namespace tovra::app {

// "vmess://" followed by base64 (either alphabet, padding optional) of a JSON object with the
// members add, port, id, aid, scy, tls, sni, host, alpn, fp, net and path. An empty id is
// allowed. Throws "invalid_profile" for bad base64, UTF-8 or JSON, or a body that is not an
// object.
Outbound outboundFromVmessLink(std::string_view link);

}  // namespace tovra::app
