#pragma once

#include <string_view>

namespace tovra::app {

// The white space of each grammar the client reads, in one place. The sets differ on purpose:
// which one applies is part of the rule that trims, so each caller names its grammar.

// ASCII white space as C's isspace has it in the "C" locale: space, \t, \n, \v, \f, \r. Around
// profiles, inside their lists and inside base64.
constexpr bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
std::string_view trimAsciiSpace(std::string_view text);

// HTTP's optional white space around header values and media-type parameters: space and tab.
constexpr bool isHttpSpace(char c) {
    return c == ' ' || c == '\t';
}
std::string_view trimHttpSpace(std::string_view text);

// JSON's insignificant white space between tokens: space, \t, \n, \r.
constexpr bool isJsonSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// White space in the Unicode sense (Qt's QChar::isSpace) around UTF-8 text, so that a no-break
// space left around a line of a Latin-1 body is trimmed like an ASCII one. Bytes that are not
// well-formed UTF-8 are never white space.
std::string_view trimUnicodeSpace(std::string_view utf8);
std::string_view trimUnicodeSpaceStart(std::string_view utf8);

}  // namespace tovra::app
