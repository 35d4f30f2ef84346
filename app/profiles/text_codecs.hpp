#pragma once

#include <string>
#include <string_view>

namespace tovra::app {

// Brings base64 in either alphabet, with or without padding and wrapped over lines, into the
// form a strict standard decoder takes: "-" to "+", "_" to "/", white space removed, "=" padding
// to a multiple of four.
std::string normalizeBase64(std::string_view text);

// Strict standard base64 of `normalizeBase64(text)`, decoded as UTF-8 text. Throws
// SingboxConfigException("invalid_profile") on any character outside the alphabet, misplaced
// padding or malformed UTF-8.
std::string decodeBase64Text(std::string_view text);

// Percent-decodes a URI component; with `plusIsSpace` (query names and values) "+" reads as a
// space, otherwise it stays "+". Throws "invalid_profile" when the result is not UTF-8.
std::string percentDecode(std::string_view text, bool plusIsSpace);

// Throws "invalid_profile" unless `bytes` is well-formed UTF-8; the outbound object is sent
// as JSON text, which must be.
void requireUtf8(std::string_view bytes);

}  // namespace tovra::app
