#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace tovra::app {

// The subscription server answers a device over its limit (or an unsupported app) with
// placeholder entries instead of real servers; these tell them apart.

// True when the lower-cased name contains "app not supported", "not supported",
// "limit of devices", "devices reached" or "device limit reached".
bool isPlaceholderName(std::string_view name);

// True when a share-link line points at the placeholder endpoint "@0.0.0.0:1".
bool isPlaceholderLink(std::string_view line);

// True when an outbound tagged "proxy" of an xray profile has, in its settings' "vnext" or then
// "servers" list, an object with "address" "0.0.0.0" or "port" 1. Throws
// SubscriptionException "parse_error: " when "outbounds" is not a list, or, in such an outbound,
// "settings" is not an object or "vnext"/"servers" is not a list (absent or null is fine).
bool isPlaceholderProfile(const nlohmann::json& profile);

}  // namespace tovra::app
