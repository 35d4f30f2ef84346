#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profiles/outbound_builders.hpp"

namespace tovra::app {

// The one entry point for converting a server profile: the share link when it is non-empty
// after trimming, else the xray configuration, else "empty_profile". Nothing but
// SingboxConfigException leaves it; any other failure becomes "invalid_profile".
Outbound outboundForProfile(std::optional<std::string_view> shareLink,
                            std::optional<std::string_view> xrayConfig);

// The compact JSON text of an outbound, exactly as the client sends it to the service.
std::string outboundText(const Outbound& outbound);

}  // namespace tovra::app
