#pragma once

#include <functional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovra::app {

// Reads a JSON subscription one profile at a time: a top-level array hands each element to
// `onProfile` as soon as it is complete, any other top-level value is the one profile. Only one
// profile is ever held in memory, so a 5 MiB body costs about one profile, not a whole tree.
// Objects keep members by name (the profile is only read again by name); a repeated name keeps
// the last value, as JSON readers commonly do.
//
// Throws SubscriptionException "parse_error: " for malformed JSON, a profile that is not an
// object, or nesting deeper than `kMaxXrayNesting`.
void readXrayProfiles(std::string_view body, const std::function<void(const nlohmann::json&)>& onProfile);

// Profiles nest a handful of levels; far deeper input would only exhaust the stack of the
// recursive JSON writer when a profile is written back as text.
inline constexpr std::size_t kMaxXrayNesting = 256;

}  // namespace tovra::app
