#include "config/json_sanitizer.hpp"

#include <cstddef>

#include "config/utf8.hpp"

namespace tovra::service {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The value of the escape "\uXXXX" at the start of `s`, or -1 when `s` does not start with one.
int unicodeEscapeAt(std::string_view s) {
    if (s.size() < 6 || s[0] != '\\' || s[1] != 'u') return -1;
    int value = 0;
    for (std::size_t i = 2; i < 6; ++i) {
        const char c = s[i];
        int digit = 0;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        } else {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

// Outside strings a '-' either starts a number or signs an exponent ("1e-0" must stay as it is).
bool startsNumber(std::string_view text, std::size_t minus) {
    return minus == 0 || (text[minus - 1] != 'e' && text[minus - 1] != 'E');
}

bool continuesNumber(char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E';
}

// Copies the text lazily: nothing is allocated until the first change.
class Rewriter {
public:
    explicit Rewriter(std::string_view text) : m_text(text) {}

    // Replaces m_text[at, at + length) with `replacement`.
    void replace(std::size_t at, std::size_t length, std::string_view replacement) {
        if (!m_changed) {
            m_out.reserve(m_text.size() + 64);
            m_changed = true;
        }
        m_out.append(m_text.substr(m_copied, at - m_copied));
        m_out.append(replacement);
        m_copied = at + length;
    }

    std::optional<std::string> finish() {
        if (!m_changed) return std::nullopt;
        m_out.append(m_text.substr(m_copied));
        return std::move(m_out);
    }

private:
    std::string_view m_text;
    std::string m_out;
    std::size_t m_copied = 0;  // m_text before this index is already in m_out
    bool m_changed = false;
};

}  // namespace

std::optional<std::string> sanitizeJsonText(std::string_view text) {
    Rewriter rewriter(text);
    bool inString = false;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (!inString) {
            if (c == '"') {
                inString = true;
            } else if (c == '-' && startsNumber(text, i) && i + 1 < text.size() && text[i + 1] == '0' &&
                       (i + 2 == text.size() || !continuesNumber(text[i + 2]))) {
                rewriter.replace(i, 2, "-0.0");
                i += 2;
                continue;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            ++i;
        } else if (c == '\\') {
            const int unit = unicodeEscapeAt(text.substr(i));
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                const int low = unit <= 0xDBFF ? unicodeEscapeAt(text.substr(i + 6)) : -1;
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 12;
                } else {
                    rewriter.replace(i, 6, "\\ufffd");
                    i += 6;
                }
            } else {
                // Any other escape is two bytes as far as string boundaries go (\" must not end
                // the string); the parser judges whether it is valid.
                i += 2;
            }
        } else if (static_cast<unsigned char>(c) < 0x80) {
            ++i;
        } else {
            const std::size_t length = utf8SequenceLength(text.substr(i));
            if (length == 0) {
                rewriter.replace(i, 1, kReplacement);
                ++i;
            } else {
                i += length;
            }
        }
    }
    return rewriter.finish();
}

}  // namespace tovra::service
