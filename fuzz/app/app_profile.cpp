// Share links and xray profiles as the subscription server sends them. Conversion may only ever
// fail with SingboxConfigException, and what it produces must be sendable to the service.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "profiles/outbound_converter.hpp"
#include "profiles/outbound_for_profile.hpp"
#include "profiles/share_link_parser.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace {

using tovra::app::Outbound;

void checkSendable(const Outbound& outbound) {
    const auto type = outbound.at("type").get<std::string>();
    if (type != "vless" && type != "vmess" && type != "trojan" && type != "shadowsocks") std::abort();
    if (outbound.at("tag") != "proxy" || !outbound.at("server_port").is_number_integer()) std::abort();
    // Throws (and so aborts below) when a text is not UTF-8.
    if (tovra::app::outboundText(outbound).empty()) std::abort();
}

template <typename Convert>
void convertOrAbort(Convert convert) {
    try {
        checkSendable(convert());
    } catch (const tovra::app::SingboxConfigException&) {
        // The expected failure.
    } catch (...) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // The two converters directly, so that a stray exception is not hidden by the catch-all of
    // the entry point, and the entry point itself for both fields.
    convertOrAbort([&] { return tovra::app::outboundFromLink(text); });
    convertOrAbort([&] { return tovra::app::outboundFromXray(text); });
    convertOrAbort([&] { return tovra::app::outboundForProfile(text, std::nullopt); });
    convertOrAbort([&] { return tovra::app::outboundForProfile(std::nullopt, text); });
    return 0;
}
