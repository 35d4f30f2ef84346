/*
 * Picks which of a profile's two sources is converted. Both texts are trimmed before the emptiness
 * test, so a link of blanks falls through to the configuration. A link that has text but cannot be
 * converted throws at once; the configuration is not tried in its place.
 */
#include "profiles/outbound_for_profile.hpp"

#include "base/white_space.hpp"
#include "profiles/outbound_converter.hpp"
#include "profiles/share_link_parser.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace tovra::app {

namespace {

Outbound convert(std::optional<std::string_view> shareLink, std::optional<std::string_view> xrayConfig) {
    if (shareLink) {
        const auto link = trimAsciiSpace(*shareLink);
        if (!link.empty()) return outboundFromLink(link);
    }
    if (xrayConfig) {
        const auto config = trimAsciiSpace(*xrayConfig);
        if (!config.empty()) return outboundFromXray(config);
    }
    throw SingboxConfigException(config_error::kEmptyProfile);
}

}  // namespace

Outbound outboundForProfile(std::optional<std::string_view> shareLink,
                            std::optional<std::string_view> xrayConfig) {
    try {
        return convert(shareLink, xrayConfig);
    } catch (const SingboxConfigException&) {
        // Caught ahead of the catch-all so that a specific code such as "missing_uuid" reaches the
        // caller unchanged.
        throw;
    } catch (...) {
        // Whatever else went wrong, the profile could not be read.
        throw SingboxConfigException(config_error::kInvalidProfile);
    }
}

std::string outboundText(const Outbound& outbound) {
    return outbound.dump();
}

}  // namespace tovra::app
