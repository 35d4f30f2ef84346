#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovra::service {

// Prepares a received JSON text for the strict parser so that the values read back are the ones
// a lenient decoder would produce, without making any invalid text valid:
// - inside strings, each byte that is not part of well-formed UTF-8 becomes U+FFFD;
// - inside strings, a \u escape of a surrogate that is not the first half of a proper
//   \uD8xx\uDCxx pair becomes \ufffd (a lone surrogate has no UTF-8 form);
// - outside strings, the number -0 becomes -0.0, so that it is read as the double -0 (the
//   parser would otherwise read it as the integer 0 and lose the sign).
// Bytes outside strings are never touched otherwise, so what was a syntax error stays one.
// Returns nothing when the text needs no change, which is the common case.
std::optional<std::string> sanitizeJsonText(std::string_view text);

}  // namespace tovra::service
