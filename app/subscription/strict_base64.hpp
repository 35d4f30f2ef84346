#pragma once

#include <optional>
#include <string_view>

#include <QByteArray>

namespace tovra::app {

// Base64 as subscriptions may send it, read strictly: the standard alphabet and the URL-safe
// letters "-" and "_" (mixed freely), "=" padding that makes the length a multiple of four, and
// nothing else. With `skipLineBreaks` every "\n" and "\r" is left out first; no other white
// space is. None when the text breaks a rule.
std::optional<QByteArray> decodeStrictBase64(std::string_view text, bool skipLineBreaks = false);

}  // namespace tovra::app
