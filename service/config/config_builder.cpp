/*
 * Parses a received outbound, checks that it is an object of an accepted type, and embeds it in an
 * otherwise fixed tunnel configuration. The parsed value is moved through buildConfig into the
 * final tree, which appendJson then turns into text. A failed check returns a reply code with no
 * configuration.
 */
#include "config/config_builder.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "config/json_sanitizer.hpp"
#include "config/json_writer.hpp"

namespace tovra::service {
namespace {

using nlohmann::json;

// Compared exactly: "VLESS" or "socks" are not accepted.
constexpr std::array<std::string_view, 4> kOutboundTypes = {"vless", "vmess", "trojan", "shadowsocks"};

Acceptance refuse(const char* code) {
    return Acceptance{code, {}};
}

}  // namespace

Acceptance acceptOutbound(std::string_view body) {
    // A raw NUL is never valid JSON, but the parser takes it for the end of the input and would
    // ignore whatever follows it.
    if (body.find('\0') != std::string_view::npos) return refuse("ERR bad_outbound");
    const std::optional<std::string> sanitized = sanitizeJsonText(body);
    // Views the storage of sanitized when a change was needed, otherwise body itself, so both must
    // outlive the parse.
    const std::string_view text = sanitized ? std::string_view(*sanitized) : body;

    json outbound = json::parse(text.data(), text.data() + text.size(), nullptr, /*allow_exceptions=*/false);
    if (outbound.is_discarded()) return refuse("ERR bad_outbound");
    // A body of null counts as an empty object, so it fails the type check below and is answered
    // with ERR outbound_type.
    if (outbound.is_null()) outbound = json::object();
    if (!outbound.is_object()) return refuse("ERR bad_outbound");

    const auto type = outbound.find("type");
    if (type == outbound.end() || !type->is_string() ||
        std::find(kOutboundTypes.begin(), kOutboundTypes.end(), type->get_ref<const std::string&>()) ==
            kOutboundTypes.end()) {
        return refuse("ERR outbound_type");
    }
    // Replaces any tag the body brought: the remote DNS server's detour and the route's final
    // entry refer to this exact name.
    outbound["tag"] = "proxy";

    // Moved, never copied: copying a deeply nested outbound would recurse once per level.
    const json config = buildConfig(std::move(outbound));
    Acceptance accepted;
    accepted.config.reserve(body.size() + 1024);
    if (!appendJson(accepted.config, config)) return refuse("ERR build_config");
    return accepted;
}

json buildConfig(json outbound) {
    json config = json::object();
    config["log"] = {{"level", "warn"}};

    json servers = json::array();
    servers.push_back({{"tag", "remote"}, {"type", "https"}, {"server", "1.1.1.1"}, {"detour", "proxy"}});
    // Has no detour, unlike remote, and is the default_domain_resolver, so looking up the proxy
    // server's own name does not depend on the proxy.
    servers.push_back({{"tag", "local"}, {"type", "udp"}, {"server", "1.1.1.1"}});
    config["dns"] = {{"servers", std::move(servers)}, {"final", "remote"}, {"strategy", "prefer_ipv4"}};

    json tun = {{"type", "tun"},
                {"tag", "tun-in"},
                {"interface_name", "TovraVPN"},
                {"address", json::array({"172.19.0.1/30", "fdfe:dcba:9876::1/126"})},
                {"mtu", 1500},
                {"auto_route", true},
                {"strict_route", true},
                {"stack", "gvisor"}};
    config["inbounds"] = json::array();
    config["inbounds"].push_back(std::move(tun));

    json outbounds = json::array();
    outbounds.push_back(std::move(outbound));
    outbounds.push_back({{"type", "direct"}, {"tag", "direct"}});
    config["outbounds"] = std::move(outbounds);

    json rules = json::array();
    // Order matters, as rules are tried from the top: sniffing must come first for the protocol to
    // be known, and DNS is hijacked before the private-address rule can send such a query direct.
    rules.push_back({{"action", "sniff"}});
    rules.push_back({{"protocol", "dns"}, {"action", "hijack-dns"}});
    rules.push_back({{"ip_is_private", true}, {"outbound", "direct"}});
    config["route"] = {{"rules", std::move(rules)},
                       {"final", "proxy"},
                       {"default_domain_resolver", {{"server", "local"}}},
                       {"auto_detect_interface", true}};
    return config;
}

}  // namespace tovra::service
