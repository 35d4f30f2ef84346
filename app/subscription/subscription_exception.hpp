#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace tovra::app {

// The one failure of loading a subscription. `code` is one of the codes below, those ending in
// ": " or "_" followed by a detail.
class SubscriptionException : public std::exception {
public:
    explicit SubscriptionException(std::string code);

    // "parse_error: " + detail.
    static SubscriptionException parseError(std::string_view detail);

    const std::string& code() const noexcept { return m_code; }
    // "SubscriptionException: " + code.
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_code;
    std::string m_text;
};

namespace subscription_error {
inline constexpr std::string_view kNetworkError = "network_error: ";  // + the failure's text
inline constexpr std::string_view kHttp = "http_";                    // + the decimal status
inline constexpr std::string_view kResponseTooLarge = "response_too_large";
inline constexpr std::string_view kParseError = "parse_error: ";  // + the failure's text
inline constexpr std::string_view kNoUsableProfiles = "no_usable_profiles";
inline constexpr std::string_view kEmptySubscription = "empty_subscription";
}  // namespace subscription_error

// The largest body the client accepts, in bytes (5 MiB); one byte more is "response_too_large".
inline constexpr std::int64_t kMaxSubscriptionBytes = 5 * 1024 * 1024;

}  // namespace tovra::app
