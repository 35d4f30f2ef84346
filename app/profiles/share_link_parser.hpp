#pragma once

#include <optional>
#include <string_view>

#include "profiles/link_query.hpp"
#include "profiles/outbound_builders.hpp"

namespace tovra::app {

// Converts one share link (vless://, vmess://, trojan:// or ss://, scheme in any case) into the
// outbound object. The link comes trimmed; its "#name" is not read. Throws
// SingboxConfigException: "unsupported_scheme:" + the lower-cased scheme, the scheme's own
// codes, and "invalid_profile" for a link that cannot be read.
Outbound outboundFromLink(std::string_view link);

// The tls object a link's query asks for: "security" (default "tls" when `tlsByDefault`, else
// none), "sni"/"peer", "fp", "alpn", and "pbk"/"sid" for REALITY. None for "none" or empty.
std::optional<Outbound> linkTls(std::string_view host, const LinkQuery& query, bool tlsByDefault);

// The transport a link's query asks for: "type", "host", "path", "serviceName".
std::optional<Outbound> linkTransport(const LinkQuery& query);

}  // namespace tovra::app
