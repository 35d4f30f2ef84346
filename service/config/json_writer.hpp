#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace tovra::service {

// The service's own JSON text form, the one the proxy-core configuration is written in:
// compact, object keys in ascending byte order at every level, "<" ">" "&" U+2028 U+2029
// escaped, invalid UTF-8 replaced by U+FFFD, every number written as the double it is carried
// as (integral values below 1e21 as plain integers, others in the shortest form that reads back
// the same, laid out as ECMAScript's Number-to-string does).
//
// Appends the text of `value` to `out`. Returns false when the value cannot be written (a
// number that is not finite, a binary or discarded value); `out` then holds a partial text.
// Nesting depth is limited only by memory: the writer keeps its own stack.
bool appendJson(std::string& out, const nlohmann::json& value);

// The text of `value`, or nothing when it cannot be written.
std::optional<std::string> writeJson(const nlohmann::json& value);

// Appends one number in the form described above; false when it is not finite.
bool appendJsonNumber(std::string& out, double value);

}  // namespace tovra::service
