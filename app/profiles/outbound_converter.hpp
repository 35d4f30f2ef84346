#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "profiles/outbound_builders.hpp"

namespace tovra::app {

// Converts the xray JSON configuration of one profile into the outbound object: the first
// outbound tagged "proxy" or with a protocol other than freedom and blackhole, in list order.
// Throws SingboxConfigException with the conversion codes; malformed JSON and members of the
// wrong type give "invalid_profile", and so does a chosen server or user without its
// "address", "id", "password" or "method".
Outbound outboundFromXray(std::string_view configText);

// Adds "tls" (TLS or REALITY) and "transport" from xray stream settings. `address` is the
// server address as written in the profile, the default TLS server name.
void applyStreamSettings(Outbound& outbound, const nlohmann::json& stream, std::string_view address);

}  // namespace tovra::app
