#include "platform/error_text.hpp"

#include <windows.h>

#include <string_view>

#include "platform/windows/text.hpp"

namespace tovra::service::platform {

std::string errorText(const std::error_code& error) {
    // Asio's errors and the standard library's system errors both carry Win32 and Winsock codes.
    const std::string_view category = error.category().name();
    if (category != "asio.system" && category != "system") return error.message();
    const auto code = static_cast<DWORD>(error.value());
    const std::string text = systemMessage(code);
    return text.empty() ? "error " + std::to_string(code) : text;
}

}  // namespace tovra::service::platform
