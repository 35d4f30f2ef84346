/*
 * Decodes the base64 and percent-encoded parts of links into strings that are known to be UTF-8.
 * Both decoders end in requireUtf8, so callers can put their results into JSON without a further
 * check.
 */
#include "profiles/text_codecs.hpp"

#include <QByteArray>
#include <QStringDecoder>

#include "base/white_space.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace tovra::app {

namespace {

[[noreturn]] void invalidProfile() {
    throw SingboxConfigException(config_error::kInvalidProfile);
}

QByteArray bytesOf(std::string_view text) {
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

bool isAscii(std::string_view bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
}

}  // namespace

std::string normalizeBase64(std::string_view text) {
    std::string out;
    // Padding adds at most three characters.
    out.reserve(text.size() + 3);
    for (const char c : text) {
        if (isAsciiSpace(c)) continue;
        // Characters outside both alphabets are kept, so the strict decoder can refuse them. With
        // padding, "YWI" becomes "YWI=", which decodes to "ab".
        out.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    }
    while (out.size() % 4 != 0) out.push_back('=');
    return out;
}

std::string decodeBase64Text(std::string_view text) {
    const auto result = QByteArray::fromBase64Encoding(
        bytesOf(normalizeBase64(text)), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result) invalidProfile();
    std::string decoded(result.decoded.constData(), static_cast<std::size_t>(result.decoded.size()));
    requireUtf8(decoded);
    return decoded;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    // Nothing needs decoding here, but the text must still pass the UTF-8 check.
    if (text.find('%') == std::string_view::npos &&
        (!plusIsSpace || text.find('+') == std::string_view::npos)) {
        std::string plain(text);
        requireUtf8(plain);
        return plain;
    }
    QByteArray encoded = bytesOf(text);
    // Has to precede percent-decoding, or an escaped plus would be lost as well: "a%2Bb+c" must
    // give "a+b c".
    if (plusIsSpace) encoded.replace('+', ' ');
    const QByteArray decoded = QByteArray::fromPercentEncoding(encoded);
    std::string out(decoded.constData(), static_cast<std::size_t>(decoded.size()));
    requireUtf8(out);
    return out;
}

void requireUtf8(std::string_view bytes) {
    if (isAscii(bytes)) return;
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would wait for
    // more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() does its work only when converted to a QString, so this unused variable is what
    // sets the error flag.
    const QString ignored = decoder.decode(bytesOf(bytes));
    if (decoder.hasError()) invalidProfile();
}

}  // namespace tovra::app
