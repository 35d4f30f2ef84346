#pragma once

#include <exception>
#include <string>

namespace tovra::app {

// The one failure of profile conversion. `code` is a lower-case code such as "missing_uuid" or
// "unsupported_scheme:socks"; callers keep the code, the screens turn it into a text.
class SingboxConfigException : public std::exception {
public:
    explicit SingboxConfigException(std::string code);

    const std::string& code() const noexcept { return m_code; }
    // "SingboxConfigException(" + code + ")".
    std::string toString() const;
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    std::string m_code;
    std::string m_text;
};

// Every code conversion raises; the ones with a colon take a detail after it.
namespace config_error {
inline constexpr const char* kXrayNoOutbound = "xray_no_outbound";
inline constexpr const char* kXrayUnsupportedProtocol = "xray_unsupported_protocol:";
inline constexpr const char* kXrayNoServer = "xray_no_server";
inline constexpr const char* kXrayNoVnext = "xray_no_vnext";
inline constexpr const char* kXrayNoUser = "xray_no_user";
inline constexpr const char* kMissingRealityKey = "missing_reality_key";
inline constexpr const char* kXrayUnsupportedNetwork = "xray_unsupported_network:";
inline constexpr const char* kUnsupportedScheme = "unsupported_scheme:";
inline constexpr const char* kMissingUuid = "missing_uuid";
inline constexpr const char* kMissingPassword = "missing_password";
inline constexpr const char* kInvalidSsUri = "invalid_ss_uri";
inline constexpr const char* kInvalidSsUserinfo = "invalid_ss_userinfo";
inline constexpr const char* kInvalidHost = "invalid_host";
inline constexpr const char* kEmptyProfile = "empty_profile";
inline constexpr const char* kInvalidProfile = "invalid_profile";
}  // namespace config_error

}  // namespace tovra::app
