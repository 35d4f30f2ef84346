/*
 * Converts an Xray configuration into a single outbound object for the proxy core.
 * outboundFromXray parses the text, chooses one outbound, writes the common members through
 * startOutbound, then the credentials, and lets applyStreamSettings add tls and transport. Members
 * are appended in output order, so the order of these calls is the order of the result. Structural
 * errors leave through fail as a SingboxConfigException with a code, while optional members fall
 * back to defaults.
 */
#include "profiles/outbound_converter.hpp"

#include <string>

#include "profiles/json_text.hpp"
#include "profiles/singbox_config_exception.hpp"

namespace tovra::app {

namespace {

constexpr std::int64_t kDefaultPort = 443;

[[noreturn]] void fail(std::string code) {
    throw SingboxConfigException(std::move(code));
}

// A list member that must be a list when present: absent (or null) gives none, any other type
// is a malformed profile.
const nlohmann::json* listMember(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) return nullptr;
    if (!it->is_array()) fail(config_error::kInvalidProfile);
    return &*it;
}

// The first element of a list member when the list is non-empty and that element is an object.
const nlohmann::json* firstObject(const nlohmann::json& object, const char* key, const char* code) {
    // A missing list, an empty one and a first element of another type share the caller's code; a
    // list member of the wrong type has already failed as an invalid profile. The result is
    // therefore never null, and callers dereference it directly.
    const auto* list = listMember(object, key);
    if (list == nullptr || list->empty() || !list->front().is_object()) fail(code);
    return &list->front();
}

// A member the proxy core cannot do without. Absent, it would be written as the text null and
// fail only when the tunnel starts, so the profile is refused now.
std::string requiredText(const nlohmann::json& object, std::string_view key) {
    auto text = memberText(object, key);
    // Only absence and null are refused; an empty text passes.
    if (!text) fail(config_error::kInvalidProfile);
    return std::move(*text);
}

// The tag "proxy" is enough by itself, whatever the protocol. Otherwise a protocol must be named,
// and "freedom" and "blackhole" are passed over. A protocol that cannot be converted may still be
// chosen here and is refused later.
bool isChosen(const nlohmann::json& candidate) {
    if (!candidate.is_object()) return false;
    const auto tag = candidate.find("tag");
    if (tag != candidate.end() && tag->is_string() && *tag == "proxy") return true;
    const auto protocol = memberText(candidate, "protocol");
    return protocol && *protocol != "freedom" && *protocol != "blackhole";
}

const nlohmann::json& chooseOutbound(const nlohmann::json& root) {
    if (root.is_object()) {
        if (const auto* outbounds = listMember(root, "outbounds")) {
            // The first match in list order wins: with "freedom", "vless" and then a "trojan"
            // tagged "proxy", the "vless" entry is taken.
            for (const auto& candidate : *outbounds) {
                if (isChosen(candidate)) return candidate;
            }
        }
    }
    fail(config_error::kXrayNoOutbound);
}

Outbound startOutbound(std::string_view type, const nlohmann::json& server) {
    const std::string address = requiredText(server, "address");
    // Nine is the vmess maximum: four members here, then uuid, tls, transport, alter_id and
    // security.
    Outbound outbound = objectWithRoom(9);
    appendMember(outbound, "type", type);
    appendMember(outbound, "tag", "proxy");
    appendMember(outbound, "server", stripBrackets(address));
    // The port may be a number or a text; 8443 and "8443" both work. An absent or non-integer port
    // becomes 443, and no range is checked here.
    appendMember(outbound, "server_port", integerOr(memberText(server, "port"), kDefaultPort));
    return outbound;
}

Outbound realityTls(const nlohmann::json& stream, std::string_view address) {
    const auto& settings = memberObject(stream, "realitySettings");
    const std::string publicKey = memberTextOr(settings, "publicKey");
    // The key has no usable default, so an absent or empty one ends the conversion, unlike the
    // server name and fingerprint below, which have fallbacks.
    if (publicKey.empty()) fail(config_error::kMissingRealityKey);
    return buildRealityTls(firstNonEmpty({memberText(settings, "serverName")}, address),
                           firstNonEmpty({memberText(settings, "fingerprint")}, "chrome"), publicKey,
                           memberTextOr(settings, "shortId"));
}

// None means plain TCP, which needs no transport member. An unknown network throws instead, so it
// cannot pass for TCP.
std::optional<Outbound> streamTransport(const nlohmann::json& stream, const std::string& network) {
    if (network == "tcp" || network == "raw") return std::nullopt;
    if (network == "ws") {
        const auto& ws = memberObject(stream, "wsSettings");
        // Only the exact key "Host" names the host header.
        const auto host = memberTextOr(memberObject(ws, "headers"), "Host");
        // Passing through buildTransport gives ws the same treatment of "?ed=" as the share-link
        // form: "/ray?ed=2048" becomes the path "/ray" with early data of 2048.
        return buildTransport("ws", host, memberTextOr(ws, "path", "/"));
    }
    if (network == "grpc") {
        return buildTransport("grpc", {}, {},
                              memberTextOr(memberObject(stream, "grpcSettings"), "serviceName"));
    }
    if (network == "http" || network == "h2") {
        const auto& settings = memberObject(stream, "httpSettings");
        // Built here rather than by buildTransport, which takes one host, so that several host
        // names survive.
        Outbound transport = objectWithRoom(3);
        appendMember(transport, "type", "http");
        appendMember(transport, "path", memberTextOr(settings, "path", "/"));
        const auto hosts = settings.find("host");
        if (hosts != settings.end() && hosts->is_array() && !hosts->empty()) {
            const nlohmann::json& names = *hosts;
            Outbound list = Outbound::array();
            for (std::size_t i = 0; i < names.size(); ++i) list.push_back(valueText(names[i]));
            appendMember(transport, "host", std::move(list));
        }
        return transport;
    }
    if (network == "httpupgrade") {
        const auto& settings = memberObject(stream, "httpupgradeSettings");
        // Unlike the share-link form, an explicit empty path stays empty here.
        Outbound transport = objectWithRoom(3);
        appendMember(transport, "type", "httpupgrade");
        appendMember(transport, "path", memberTextOr(settings, "path", "/"));
        const auto host = memberTextOr(settings, "host");
        if (!host.empty()) appendMember(transport, "host", host);
        return transport;
    }
    // The network name is appended to the code, so the error tells which one was refused.
    fail(config_error::kXrayUnsupportedNetwork + network);
}

}  // namespace

// Appends "tls" first and "transport" second, each only when it applies. The address stands in for
// a server name that is absent or empty. A security value other than "reality" and "tls" adds no
// tls member.
void applyStreamSettings(Outbound& outbound, const nlohmann::json& stream, std::string_view address) {
    const std::string security = memberTextOr(stream, "security");
    // An absent or empty network counts as "tcp", which streamTransport turns into no transport.
    const std::string network = firstNonEmpty({memberText(stream, "network")}, "tcp");
    if (security == "reality") {
        appendMember(outbound, "tls", realityTls(stream, address));
    } else if (security == "tls") {
        const auto& settings = memberObject(stream, "tlsSettings");
        const auto alpn = settings.find("alpn");
        appendMember(outbound, "tls",
                     buildTls(alpn != settings.end() ? parseAlpn(*alpn) : std::nullopt,
                              memberTextOr(settings, "fingerprint"),
                              firstNonEmpty({memberText(settings, "serverName")}, address)));
    }
    if (auto transport = streamTransport(stream, network))
        appendMember(outbound, "transport", std::move(*transport));
}

Outbound outboundFromXray(std::string_view configText) {
    // The references below point into root, so it must live until the outbound is complete.
    const nlohmann::json root = parseProfileJson(configText);
    const auto& chosen = chooseOutbound(root);
    const std::string protocol = memberTextOr(chosen, "protocol");
    // Missing settings become an empty object, so the failure surfaces below as the code for the
    // absent server list.
    const auto& settings = memberObject(chosen, "settings");
    const auto& stream = memberObject(chosen, "streamSettings");

    if (protocol == "trojan" || protocol == "shadowsocks") {
        // Trojan and shadowsocks keep address and password together in one server entry; vless and
        // vmess, further down, split them between a vnext entry and its user.
        const auto& server = *firstObject(settings, "servers", config_error::kXrayNoServer);
        Outbound outbound = startOutbound(protocol, server);
        if (protocol == "shadowsocks") {
            // Stream settings do not apply to shadowsocks.
            appendMember(outbound, "method", requiredText(server, "method"));
            appendMember(outbound, "password", requiredText(server, "password"));
            return outbound;
        }
        appendMember(outbound, "password", requiredText(server, "password"));
        applyStreamSettings(outbound, stream, memberTextOr(server, "address"));
        return outbound;
    }
    // Checked before the vnext look-up, so an unsupported protocol is reported by name and not as
    // a missing server.
    if (protocol != "vless" && protocol != "vmess") fail(config_error::kXrayUnsupportedProtocol + protocol);

    const auto& vnext = *firstObject(settings, "vnext", config_error::kXrayNoVnext);
    const auto& user = *firstObject(vnext, "users", config_error::kXrayNoUser);
    Outbound outbound = startOutbound(protocol, vnext);
    appendMember(outbound, "uuid", requiredText(user, "id"));
    // Must run before the flow check, which looks for the transport member written here.
    applyStreamSettings(outbound, stream, memberTextOr(vnext, "address"));
    if (protocol == "vless") {
        const std::string flow = memberTextOr(user, "flow");
        // A flow such as vision applies to plain TCP only.
        if (!flow.empty() && !outbound.contains("transport")) appendMember(outbound, "flow", flow);
    } else {
        // The vmess defaults are 0 for an absent or non-integer alterId and "auto" for an absent
        // or empty security.
        appendMember(outbound, "alter_id", integerOr(memberText(user, "alterId"), 0));
        appendMember(outbound, "security", firstNonEmpty({memberText(user, "security")}, "auto"));
    }
    return outbound;
}

}  // namespace tovra::app
