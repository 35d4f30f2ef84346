#pragma once

#include <string>
#include <system_error>

namespace tovra::service::platform {

// The text of an error for a failure line: the system's own words for it, or "error <code>"
// where the system has none (Wine has no text for the socket errors; Asio would then say only
// "asio.system error").
std::string errorText(const std::error_code& error);

}  // namespace tovra::service::platform
