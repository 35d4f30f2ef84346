#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovra::app {

// One profile of a JSON subscription, as the body parser needs it.
struct XrayProfile {
    // "remarks" and "remark" whole, and of "outbounds" only what the placeholder check reads:
    // per element, "tag" and "settings"; of "settings", "vnext" and "servers"; of their
    // elements, "address" and "port". Values that are not read further are kept as an empty
    // container of the same kind, so every type check still sees the type that was sent. A
    // repeated member keeps its last value.
    nlohmann::json members;
    // The whole profile as compact JSON: white space between tokens dropped, every other byte as
    // sent, so members stay in the sender's order and a repeated member stays repeated (readers
    // of the text keep its last value, as `members` does).
    std::string text;
};

// Reads a JSON subscription one profile at a time in a single pass of nlohmann/json's event
// parser: a top-level array hands each element to `onProfile` as soon as it is complete, any
// other top-level value is the one profile. No profile is built as a tree; its text is cut from
// the body.
//
// Throws SubscriptionException "parse_error: " for malformed JSON, a profile that is not an
// object, or nesting deeper than `kMaxXrayNesting`; exceptions of `onProfile` pass through.
void readXrayProfiles(std::string_view body, const std::function<void(XrayProfile&)>& onProfile);

// Profiles nest a handful of levels; far deeper input only comes from a hostile server, and the
// converter, which reads the text again, writes members out recursively.
inline constexpr std::size_t kMaxXrayNesting = 256;

}  // namespace tovra::app
