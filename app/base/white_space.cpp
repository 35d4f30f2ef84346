#include "base/white_space.hpp"

#include <QChar>

#include <utility>

namespace tovra::app {

namespace {

template <typename IsSpace>
std::string_view trimBy(std::string_view text, IsSpace isSpace) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The code point of a well-formed UTF-8 sequence at the start of `text` and its length; a length
// of 0 for anything that is not one.
std::pair<char32_t, std::size_t> leadingCodePoint(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t cp = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        cp = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        cp = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        cp = lead & 0x07u;
    } else {
        return {0, 0};
    }
    if (text.size() < length) return {0, 0};
    for (std::size_t i = 1; i < length; ++i) {
        if (!isContinuation(byte(i))) return {0, 0};
        cp = (cp << 6) | (byte(i) & 0x3Fu);
    }
    return {cp, length};
}

// Length of the white-space character that starts `text`, 0 when it starts with anything else.
std::size_t spaceAtStart(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text.front());
    if (lead < 0x80) return isAsciiSpace(static_cast<char>(lead)) ? 1 : 0;
    const auto [cp, length] = leadingCodePoint(text);
    return length != 0 && QChar::isSpace(cp) ? length : 0;
}

// Length of the white-space character that ends `text`, 0 when it ends with anything else.
std::size_t spaceAtEnd(std::string_view text) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last < 0x80) return isAsciiSpace(static_cast<char>(last)) ? 1 : 0;
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    const auto [cp, length] = leadingCodePoint(text.substr(start));
    return length == text.size() - start && QChar::isSpace(cp) ? length : 0;
}

}  // namespace

std::string_view trimAsciiSpace(std::string_view text) {
    return trimBy(text, isAsciiSpace);
}

std::string_view trimHttpSpace(std::string_view text) {
    return trimBy(text, isHttpSpace);
}

std::string_view trimUnicodeSpaceStart(std::string_view utf8) {
    while (!utf8.empty()) {
        const std::size_t n = spaceAtStart(utf8);
        if (n == 0) break;
        utf8.remove_prefix(n);
    }
    return utf8;
}

std::string_view trimUnicodeSpace(std::string_view utf8) {
    utf8 = trimUnicodeSpaceStart(utf8);
    while (!utf8.empty()) {
        const std::size_t n = spaceAtEnd(utf8);
        if (n == 0) break;
        utf8.remove_suffix(n);
    }
    return utf8;
}

}  // namespace tovra::app
