/*
 * Decodes the base64 body of a vmess link into a JSON object and copies its members, by name, into
 * an outbound. A body that cannot be read throws before any output is built. After that, optional
 * members fall back to defaults, and the TLS and transport objects are added only when they apply.
 */
#include "profiles/vmess_link_parser.hpp"

#include <string>

#include "profiles/json_text.hpp"
#include "profiles/singbox_config_exception.hpp"
#include "profiles/text_codecs.hpp"

namespace tovra::app {

namespace {

constexpr std::string_view kPrefix = "vmess://";

nlohmann::json readBody(std::string_view link) {
    const std::string_view encoded =
        link.size() > kPrefix.size() ? link.substr(kPrefix.size()) : std::string_view();
    auto body = parseProfileJson(decodeBase64Text(encoded));
    // Valid JSON such as "[1]" gets this far, but the lookups by name that follow need an object.
    if (!body.is_object()) throw SingboxConfigException(config_error::kInvalidProfile);
    return body;
}

}  // namespace

Outbound outboundFromVmessLink(std::string_view link) {
    const nlohmann::json body = readBody(link);
    const std::string address = memberTextOr(body, "add");
    Outbound outbound = objectWithRoom(9);
    appendMember(outbound, "type", "vmess");
    appendMember(outbound, "tag", "proxy");
    appendMember(outbound, "server", stripBrackets(address));
    appendMember(outbound, "server_port", integerOr(memberText(body, "port"), 443));
    appendMember(outbound, "uuid", memberTextOr(body, "id"));
    appendMember(outbound, "alter_id", integerOr(memberText(body, "aid"), 0));
    appendMember(outbound, "security", firstNonEmpty({memberText(body, "scy")}, "auto"));
    // Share links of this kind carry plain TLS only, never REALITY.
    if (memberTextOr(body, "tls") == "tls") {
        const auto alpn = body.find("alpn");
        appendMember(outbound, "tls",
                     buildTls(alpn != body.end() ? parseAlpn(*alpn) : std::nullopt, memberTextOr(body, "fp"),
                              firstNonEmpty({memberText(body, "sni"), memberText(body, "host")}, address)));
    }
    // The grpc service name of these links travels in "path".
    const std::string path = memberTextOr(body, "path");
    if (auto transport = buildTransport(firstNonEmpty({memberText(body, "net")}, "tcp"),
                                        memberTextOr(body, "host"), path, path)) {
        appendMember(outbound, "transport", std::move(*transport));
    }
    return outbound;
}

}  // namespace tovra::app
