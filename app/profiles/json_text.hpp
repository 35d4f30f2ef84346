#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovra::app {

// Profiles are only read, so they are parsed into the plain (sorted) JSON type; outbound
// objects are written with nlohmann::ordered_json to keep their member order.

// Parses a profile's JSON text. Throws SingboxConfigException("invalid_profile") when it is not
// JSON or nests deeper than `kMaxProfileDepth`: writing a member's text recurses once per level,
// and a crafted profile must not exhaust the stack.
inline constexpr int kMaxProfileDepth = 256;
nlohmann::json parseProfileJson(std::string_view text);

// The text of a JSON value: a string unchanged, anything else as its compact JSON text
// (integers in decimal).
std::string valueText(const nlohmann::json& value);

// The text of a member of an object; none when the object lacks it or it is null.
std::optional<std::string> memberText(const nlohmann::json& object, std::string_view key);

// The text of a member, or `fallback` when it is absent or null.
std::string memberTextOr(const nlohmann::json& object, std::string_view key, std::string_view fallback = {});

// The member when it is an object, else an empty object.
const nlohmann::json& memberObject(const nlohmann::json& object, std::string_view key);

// A whole text read as a decimal integer with an optional sign; none for anything else,
// including white space and values outside 64 bits.
std::optional<std::int64_t> parseInteger(std::string_view text);

// The integer value of a text, or `fallback` when it is absent or not an integer.
std::int64_t integerOr(const std::optional<std::string>& text, std::int64_t fallback);

}  // namespace tovra::app
