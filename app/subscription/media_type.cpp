/*
 * Parses a content-type value in one left-to-right pass. parseMediaType drives a small cursor,
 * Reader, whose methods take one piece of the grammar if it comes next and otherwise report that
 * it is absent. Type, subtype and parameter names are lower-cased as they are stored, which is
 * what lets parameter() compare exactly. `Text/HTML; Charset="UTF-8"` comes out as text, html and
 * charset with the value UTF-8.
 */
#include "subscription/media_type.hpp"

#include <algorithm>
#include <cctype>

#include "base/white_space.hpp"

namespace tovra::app {

namespace {

// The cast matters here and in lower(): passing a negative char to these functions is undefined
// behaviour.
bool isTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// m_pos never passes the end of the text, because each step forward follows an end test; atEnd()
// relies on that by testing for equality. The text is only viewed, so it must outlive the reader
// and the tokens taken from it.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    bool atEnd() const { return m_pos == m_text.size(); }
    bool peek(char c) const { return !atEnd() && m_text[m_pos] == c; }
    bool take(char c) {
        if (atEnd() || m_text[m_pos] != c) return false;
        ++m_pos;
        return true;
    }
    void skipOws() {
        while (!atEnd() && isHttpSpace(m_text[m_pos])) ++m_pos;
    }
    // An empty run counts as no token, which is how "/plain" and ";=x" come to be refused.
    std::optional<std::string_view> token() {
        const std::size_t start = m_pos;
        while (!atEnd() && isTokenChar(m_text[m_pos])) ++m_pos;
        if (m_pos == start) return std::nullopt;
        return m_text.substr(start, m_pos - start);
    }
    // Without an opening quote this returns none and leaves the position alone, so the caller can
    // try token() at the same place.
    std::optional<std::string> quotedString() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (!atEnd()) {
            const char c = m_text[m_pos++];
            if (c == '"') return out;
            // A backslash makes the next byte literal, even a quote: `"a\"b"` yields `a"b`.
            if (c == '\\') {
                if (atEnd()) return std::nullopt;
                out.push_back(m_text[m_pos++]);
                continue;
            }
            // Control characters other than tab have no place in a quoted string.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) return std::nullopt;
            out.push_back(c);
        }
        return std::nullopt;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

}  // namespace

// The comparison is case-sensitive against lower-cased keys, so asking for "Charset" finds
// nothing.
std::optional<std::string> MediaType::parameter(std::string_view name) const {
    for (const auto& [key, value] : parameters) {
        if (key == name) return value;
    }
    return std::nullopt;
}

std::optional<MediaType> parseMediaType(std::string_view value) {
    Reader in(value);
    in.skipOws();
    MediaType media;
    const auto type = in.token();
    if (!type || !in.take('/')) return std::nullopt;
    const auto subtype = in.token();
    if (!subtype) return std::nullopt;
    media.type = lower(*type);
    media.subtype = lower(*subtype);
    while (true) {
        in.skipOws();
        if (in.atEnd()) return media;
        // Only the end or a ";" may follow a complete piece: "text/plain x" is refused here, while
        // a trailing ";" is accepted below.
        if (!in.take(';')) return std::nullopt;
        in.skipOws();
        if (in.atEnd()) return media;
        if (in.peek(';')) continue;  // an empty parameter, as in "text/plain;;charset=utf-8"
        const auto name = in.token();
        if (!name) return std::nullopt;
        // White space is not skipped around "=", so "charset = utf-8" is refused.
        if (!in.take('=')) return std::nullopt;
        std::optional<std::string> parameterValue;
        if (auto quoted = in.quotedString()) {
            parameterValue = std::move(quoted);
        } else if (auto token = in.token()) {
            parameterValue = std::string(*token);
        } else {
            return std::nullopt;
        }
        media.parameters.emplace_back(lower(*name), std::move(*parameterValue));
    }
}

}  // namespace tovra::app
