/*
 * Turns profile text into a JSON tree and reads its members as text, objects or integers. Bad text
 * is refused while parsing; the readers then share findMember, which treats a non-object, a
 * missing key and a null alike, so callers get none, a fallback or an empty object. Integers go
 * through text as well: integerOr works on what memberText returns, so 443 and "443" read the
 * same.
 */
#include "profiles/json_text.hpp"

#include <algorithm>
#include <charconv>

#include "profiles/singbox_config_exception.hpp"

namespace tovra::app {

namespace {

const nlohmann::json* findMember(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace

namespace {

// The deepest nesting of arrays and objects in a JSON text; exact for valid JSON, and only
// a bound for invalid JSON, which the parser refuses anyway.
int nestingDepth(std::string_view text) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so an escaped quote does not end the string and
                // brackets after it stay uncounted.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // An object that holds an array of numbers reaches 2.
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

}  // namespace

nlohmann::json parseProfileJson(std::string_view text) {
    // The depth is checked before the parser builds a tree; 256 levels pass, 257 are refused.
    if (nestingDepth(text) > kMaxProfileDepth) throw SingboxConfigException(config_error::kInvalidProfile);
    // With exceptions off, malformed text comes back as a discarded value instead of a parser
    // exception.
    auto root = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) throw SingboxConfigException(config_error::kInvalidProfile);
    return root;
}

std::string valueText(const nlohmann::json& value) {
    if (value.is_string()) return value.get_ref<const std::string&>();
    return value.dump();
}

std::optional<std::string> memberText(const nlohmann::json& object, std::string_view key) {
    const auto* member = findMember(object, key);
    if (member == nullptr) return std::nullopt;
    return valueText(*member);
}

std::string memberTextOr(const nlohmann::json& object, std::string_view key, std::string_view fallback) {
    const auto* member = findMember(object, key);
    return member != nullptr ? valueText(*member) : std::string(fallback);
}

const nlohmann::json& memberObject(const nlohmann::json& object, std::string_view key) {
    // Static because a reference is returned. When the member exists the reference points into the
    // given object, which must then outlive it.
    static const nlohmann::json kEmpty = nlohmann::json::object();
    const auto* member = findMember(object, key);
    return member != nullptr && member->is_object() ? *member : kEmpty;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    // from_chars accepts a minus sign but no plus, so "+443" loses its sign first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Both checks are needed: "443a" converts but stops before the end, and a number beyond 64
    // bits reports an error.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::int64_t integerOr(const std::optional<std::string>& text, std::int64_t fallback) {
    if (!text) return fallback;
    return parseInteger(*text).value_or(fallback);
}

}  // namespace tovra::app
