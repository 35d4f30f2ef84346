/*
 * Serialises a JSON tree into compact text by walking it with an explicit stack instead of
 * recursion. appendJson writes scalars directly and keeps one Frame per open container; strings
 * and keys go through appendString, and numbers of every kind through appendJsonNumber. All of
 * them append to the same output string, so a failure part way leaves what was already written.
 * Key order comes from iterating the object's sorted map, so nothing is sorted here.
 */
#include "config/json_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#include "config/utf8.hpp"

namespace tovra::service {
namespace {

using nlohmann::json;

// How each ASCII byte is written inside a string: 0 as itself, 'u' as \u00xx, any other letter
// as that short escape. "<", ">" and "&" are escaped so the text is safe to embed anywhere.
constexpr std::array<char, 128> kAsciiEscapes = [] {
    std::array<char, 128> table{};
    // Fills all control characters first; the assignments below then overwrite those that have a
    // short form.
    for (std::size_t c = 0; c < 0x20; ++c) table[c] = 'u';
    table['\b'] = 'b';
    table['\f'] = 'f';
    table['\n'] = 'n';
    table['\r'] = 'r';
    table['\t'] = 't';
    table['"'] = '"';
    table['\\'] = '\\';
    table['<'] = 'u';
    table['>'] = 'u';
    table['&'] = 'u';
    return table;
}();

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Copies unchanged bytes in runs rather than one by one: flush appends everything from runStart up
// to i, and must be called before an escape is written and before i moves past the escaped bytes.
void appendString(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t runStart = 0;  // start of the bytes not yet copied
    std::size_t i = 0;
    const auto flush = [&] { out.append(s.data() + runStart, i - runStart); };
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            const char escape = kAsciiEscapes[c];
            if (escape == 0) {
                ++i;
                continue;
            }
            flush();
            if (escape == 'u') {
                constexpr std::string_view kHex = "0123456789abcdef";
                const char seq[] = {'\\', 'u', '0', '0', kHex[c >> 4U], kHex[c & 0xFU]};
                out.append(seq, sizeof seq);
            } else {
                const char seq[] = {'\\', escape};
                out.append(seq, sizeof seq);
            }
            runStart = ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(s.substr(i));
        if (length == 0) {
            flush();
            out.append(kReplacement);
            // Skips only the bad byte, so the byte after it is examined afresh and may start a
            // valid sequence.
            runStart = ++i;
            continue;
        }
        // U+2028 and U+2029 end lines in JavaScript; escape them like the other separators.
        if (c == 0xE2 && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
            (static_cast<unsigned char>(s[i + 2]) & 0xFEU) == 0xA8) {
            // The two characters are E2 80 A8 and E2 80 A9, which differ only in the lowest bit
            // that the mask drops. Reading s[i + 1] and s[i + 2] stays in range because a valid
            // sequence starting with E2 is three bytes long.
            flush();
            out.append(static_cast<unsigned char>(s[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029");
            i += 3;
            runStart = i;
            continue;
        }
        i += length;
    }
    flush();
    out.push_back('"');
}

// A container being written: where it stands and whether a comma is due.
struct Frame {
    // Selects which iterator pair is set: member and memberEnd for an object, element and
    // elementEnd for an array. They point into the tree being written, which must not change
    // meanwhile.
    bool isObject = false;
    bool first = true;
    json::object_t::const_iterator member;
    json::object_t::const_iterator memberEnd;
    json::array_t::const_iterator element;
    json::array_t::const_iterator elementEnd;
};

}  // namespace

bool appendJsonNumber(std::string& out, double value) {
    if (!std::isfinite(value)) return false;
    std::array<char, 64> buffer{};
    char* const first = buffer.data();
    char* const last = buffer.data() + buffer.size();
    // Integral values below 1e21 take this path, so 2^60 is written 1152921504606846976, where the
    // shortest digits padded with zeros would give 1152921504606847000.
    if (std::fabs(value) < 1e21 && std::trunc(value) == value) {
        // The exact integer the double holds (precision 0 prints every digit, not the
        // shortest ones); -0 keeps its sign.
        const auto result = std::to_chars(first, last, value, std::chars_format::fixed, 0);
        out.append(first, result.ptr);
        return result.ec == std::errc{};
    }
    // Shortest round-trip digits from the scientific form "[-]d[.ddd]e±XX", laid out as
    // ECMAScript's Number-to-string does.
    const auto result = std::to_chars(first, last, value, std::chars_format::scientific);
    if (result.ec != std::errc{}) return false;
    std::string_view text(first, static_cast<std::size_t>(result.ptr - first));
    if (text.front() == '-') {
        // The sign is written first and dropped from text, so the layout below deals with the
        // magnitude alone.
        out.push_back('-');
        text.remove_prefix(1);
    }
    const std::size_t ePos = text.find('e');
    std::array<char, 32> digitBuffer{};
    std::size_t k = 0;  // number of significant digits
    for (const char c : text.substr(0, ePos)) {
        // Dropping the point leaves the bare digits: 0.00015 arrives as 1.5e-04 and gives the
        // digits 15 with exponent -4, hence n = -3.
        if (c != '.') digitBuffer[k++] = c;
    }
    const std::string_view digits(digitBuffer.data(), k);
    std::string_view expText = text.substr(ePos + 1);
    const bool negativeExp = expText.front() == '-';
    // The exponent always carries a sign, and from_chars does not accept a plus, so the sign is
    // removed and applied by hand.
    expText.remove_prefix(1);
    int exponent = 0;
    std::from_chars(expText.data(), expText.data() + expText.size(), exponent);
    if (negativeExp) exponent = -exponent;

    const auto digitCount = static_cast<int>(k);
    const int n = exponent + 1;  // value = 0.digits × 10^n
    if (digitCount <= n && n <= 21) {
        out.append(digits);
        out.append(static_cast<std::size_t>(n - digitCount), '0');
    } else if (0 < n && n <= 21) {
        // The point falls inside the digits: 12.5 has digits 125 and n = 2, giving 12 and then 5.
        out.append(digits.substr(0, static_cast<std::size_t>(n)));
        out.push_back('.');
        out.append(digits.substr(static_cast<std::size_t>(n)));
    } else if (-6 < n && n <= 0) {
        // Small values get -n zeros after the point: digits 15 with n = -3 give 0.00015.
        out.append("0.");
        out.append(static_cast<std::size_t>(-n), '0');
        out.append(digits);
    } else {
        // Everything else keeps an exponent, written without padding: 1.5e-07 has n = -6 and
        // becomes 1.5e-7, while 1e21 has n = 22 and becomes 1e+21. A single digit gets no point.
        out.push_back(digits.front());
        if (k > 1) {
            out.push_back('.');
            out.append(digits.substr(1));
        }
        out.push_back('e');
        out.push_back(n - 1 < 0 ? '-' : '+');
        out.append(std::to_string(n - 1 < 0 ? 1 - n : n - 1));
    }
    return true;
}

// Each pass writes the value in next, if there is one, and then lets the innermost open container
// either close or supply the following value. For {"a":[1,2]} the first pass writes the opening
// brace and the key, the second the bracket and picks 1, the third writes 1 and a comma and picks
// 2, and the fourth writes 2 and the closing bracket and brace.
bool appendJson(std::string& out, const json& root) {
    std::vector<Frame> stack;
    const json* next = &root;
    for (;;) {
        if (next != nullptr) {
            const json& value = *next;
            next = nullptr;
            switch (value.type()) {
                case json::value_t::null:
                    out.append("null");
                    break;
                case json::value_t::boolean:
                    out.append(value.get<bool>() ? "true" : "false");
                    break;
                case json::value_t::string:
                    appendString(out, value.get_ref<const json::string_t&>());
                    break;
                case json::value_t::number_integer:
                    // Integers beyond 2^53 are rounded to the nearest double: 9007199254740993 is
                    // written as 9007199254740992.
                    if (!appendJsonNumber(out, static_cast<double>(value.get<std::int64_t>()))) return false;
                    break;
                case json::value_t::number_unsigned:
                    if (!appendJsonNumber(out, static_cast<double>(value.get<std::uint64_t>()))) return false;
                    break;
                case json::value_t::number_float:
                    if (!appendJsonNumber(out, value.get<double>())) return false;
                    break;
                case json::value_t::object: {
                    const auto& object = value.get_ref<const json::object_t&>();
                    if (object.empty()) {
                        out.append("{}");
                        break;
                    }
                    out.push_back('{');
                    Frame frame;
                    frame.isObject = true;
                    frame.member = object.begin();
                    frame.memberEnd = object.end();
                    stack.push_back(frame);
                    break;
                }
                case json::value_t::array: {
                    const auto& array = value.get_ref<const json::array_t&>();
                    if (array.empty()) {
                        out.append("[]");
                        break;
                    }
                    out.push_back('[');
                    Frame frame;
                    frame.element = array.begin();
                    frame.elementEnd = array.end();
                    stack.push_back(frame);
                    break;
                }
                case json::value_t::binary:
                case json::value_t::discarded:
                    return false;
            }
        }
        // Reached after a scalar root, or once the outermost container has been closed.
        if (stack.empty()) return true;
        Frame& frame = stack.back();
        if (frame.isObject ? frame.member == frame.memberEnd : frame.element == frame.elementEnd) {
            out.push_back(frame.isObject ? '}' : ']');
            stack.pop_back();
            // next is still null here, so the following pass goes straight to the parent
            // container.
            continue;
        }
        if (!frame.first) out.push_back(',');
        frame.first = false;
        if (frame.isObject) {
            appendString(out, frame.member->first);
            out.push_back(':');
            next = &frame.member->second;
            // Advanced before the child is written: a child container is pushed in the next pass,
            // which may reallocate the stack, and the parent must by then already point at its
            // following member.
            ++frame.member;
        } else {
            next = &*frame.element;
            ++frame.element;
        }
    }
}

std::optional<std::string> writeJson(const json& value) {
    std::string out;
    // The partial text of a failed write is dropped with the local string.
    if (!appendJson(out, value)) return std::nullopt;
    return out;
}

}  // namespace tovra::service
