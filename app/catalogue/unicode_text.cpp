#include "profiles/unicode_text.hpp"

#include <algorithm>
#include <vector>

#include <QStringDecoder>

namespace tovra::app {

namespace {

bool isAsciiSpace(unsigned char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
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
    if (lead < 0x80) return isAsciiSpace(lead) ? 1 : 0;
    const auto [cp, length] = leadingCodePoint(text);
    return length != 0 && QChar::isSpace(cp) ? length : 0;
}

// Length of the white-space character that ends `text`, 0 when it ends with anything else.
std::size_t spaceAtEnd(std::string_view text) {
    const auto last = static_cast<unsigned char>(text.back());
    if (last < 0x80) return isAsciiSpace(last) ? 1 : 0;
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) {
        --start;
    }
    const auto [cp, length] = leadingCodePoint(text.substr(start));
    return length == text.size() - start && QChar::isSpace(cp) ? length : 0;
}

}  // namespace

std::string_view trimSpaceStart(std::string_view text) {
    while (!text.empty()) {
        const std::size_t n = spaceAtStart(text);
        if (n == 0) break;
        text.remove_prefix(n);
    }
    return text;
}

std::string_view trimSpace(std::string_view text) {
    text = trimSpaceStart(text);
    while (!text.empty()) {
        const std::size_t n = spaceAtEnd(text);
        if (n == 0) break;
        text.remove_suffix(n);
    }
    return text;
}

bool isStrictUtf8(QByteArrayView bytes) {
    constexpr qsizetype kSlice = 64 * 1024;
    qsizetype pos = 0;
    // Plain ASCII, the usual case for links and base64, needs no decoder.
    while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) < 0x80) ++pos;
    if (pos == bytes.size()) return true;

    std::vector<QChar> buffer;
    while (pos < bytes.size()) {
        qsizetype end = std::min(pos + kSlice, bytes.size());
        // End each slice before a character, never inside one; a run of more than three
        // continuation bytes is malformed and the decoder reports it in the next slice.
        for (int back = 0;
             end < bytes.size() && back < 3 && isContinuation(static_cast<unsigned char>(bytes[end]));
             ++back) {
            --end;
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QByteArrayView slice = bytes.sliced(pos, end - pos);
        buffer.resize(static_cast<std::size_t>(decoder.requiredSpace(slice.size())));
        decoder.appendToBuffer(buffer.data(), slice);
        if (decoder.hasError()) return false;
        pos = end;
    }
    return true;
}

QByteArrayView withoutUtf8Bom(QByteArrayView bytes) {
    return bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

std::string toStdString(QByteArrayView bytes) {
    return std::string(bytes.data(), static_cast<std::size_t>(bytes.size()));
}

QString lowerCased(std::string_view utf8) {
    return toQString(utf8).toLower();
}

}  // namespace tovra::app
