/*
 * Maps the text to the standard alphabet, checks length, padding and letters itself, then leaves
 * the decoding to Qt. Empty input passes these checks and gives an empty array, not none.
 */
#include "subscription/strict_base64.hpp"

namespace tovra::app {

namespace {

bool isStandardLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::optional<QByteArray> decodeStrictBase64(std::string_view text, bool skipLineBreaks) {
    // One copy in the standard alphabet, which Qt then decodes in place.
    QByteArray letters(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    char* out = letters.data();
    for (const char c : text) {
        if (skipLineBreaks && (c == '\n' || c == '\r')) continue;
        *out++ = c == '-' ? '+' : c == '_' ? '/' : c;
    }
    // Skipped line breaks leave the tail of the buffer unwritten; it must go before the length is
    // checked.
    letters.truncate(out - letters.constData());

    // Qt accepts missing padding; we do not.
    if (letters.size() % 4 != 0) return std::nullopt;
    // Sets aside at most two trailing "=": for "QQ==" `end` stops at 2. Any further "=" then fails
    // the letter test, as in "A===" or "QQ==QQ==".
    qsizetype end = letters.size();
    while (end > 0 && letters[end - 1] == '=' && letters.size() - end < 2) --end;
    for (qsizetype i = 0; i < end; ++i) {
        if (!isStandardLetter(letters[i])) return std::nullopt;
    }
    auto result = QByteArray::fromBase64Encoding(
        std::move(letters), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) return std::nullopt;
    return std::move(result.decoded);
}

}  // namespace tovra::app
