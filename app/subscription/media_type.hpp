#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovra::app {

// A "content-type" value read by the HTTP grammar: type "/" subtype, then ";"-separated
// name=value parameters whose value is a token or a quoted string (empty parameters allowed).
// Type, subtype and parameter names come lower-cased; values as written, quotes removed.
struct MediaType {
    std::string type;
    std::string subtype;
    std::vector<std::pair<std::string, std::string>> parameters;

    // The first parameter of that (lower-case) name.
    std::optional<std::string> parameter(std::string_view name) const;
};

// None when `value` is not a valid media type.
std::optional<MediaType> parseMediaType(std::string_view value);

}  // namespace tovra::app
