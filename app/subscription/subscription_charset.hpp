#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <QByteArray>
#include <QByteArrayView>

namespace tovra::app {

enum class BodyCharset { Utf8, Ascii, Latin1 };

// The charset a "content-type" value asks for: a UTF-8 or US-ASCII name (IANA names and aliases,
// any case) gives that; without a charset, application/json means UTF-8; anything else, an
// unknown name or no header at all means Latin-1. Throws SubscriptionException "parse_error: "
// when the value is not a valid media type.
BodyCharset bodyCharset(const std::optional<QByteArray>& contentType);

// The body as UTF-8 text by that charset: UTF-8 and US-ASCII strictly (a malformed sequence or
// a byte above 127 throws "parse_error: "), Latin-1 byte for byte.
std::string decodeSubscriptionText(QByteArrayView body, const std::optional<QByteArray>& contentType);

}  // namespace tovra::app
