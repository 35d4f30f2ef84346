/*
 * Cuts a shadowsocks link apart from the outside in: the "#name" goes first, then the query, and
 * the last "@" divides credentials from endpoint. Without an "@" the body is taken as base64 and
 * divided again after decoding. The plugin has to be read before the query is cut off, and it is
 * written last, after the endpoint and credentials.
 */
#include "profiles/shadowsocks_link_parser.hpp"

#include <optional>

#include "base/white_space.hpp"
#include "profiles/json_text.hpp"
#include "profiles/singbox_config_exception.hpp"
#include "profiles/text_codecs.hpp"

namespace tovra::app {

namespace {

constexpr std::string_view kPrefix = "ss://";
constexpr std::int64_t kDefaultPort = 443;

[[noreturn]] void fail(const char* code) {
    throw SingboxConfigException(code);
}

// The last "plugin" parameter of the query, percent-decoded with "+" kept.
std::optional<std::string> pluginOf(std::string_view query) {
    std::optional<std::string> plugin;
    while (true) {
        // Each round takes the piece up to the next "&", and a later match overwrites an earlier
        // one: "plugin=a&plugin=b" gives "b". The name is compared undecoded.
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        const auto equals = piece.find('=');
        if (equals != std::string_view::npos && equals > 0 && piece.substr(0, equals) == "plugin") {
            plugin = percentDecode(piece.substr(equals + 1), false);
        }
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    return plugin;
}

}  // namespace

HostPort parseHostPort(std::string_view text) {
    text = trimAsciiSpace(text);
    // In "host:8388/?plugin=x" the slash is still here after the query has been cut; left in
    // place, the port text would be "8388/" and not an integer.
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    HostPort result;
    // Brackets are handled before the search for a colon, because the address itself contains
    // colons: "[2001:db8::1]:8388" gives host "2001:db8::1" and port 8388. Text after "]" that
    // does not start with ":" leaves the port at 443.
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) fail(config_error::kInvalidHost);
        result.host = std::string(text.substr(1, close - 1));
        const std::string_view after = text.substr(close + 1);
        if (after.starts_with(':')) result.port = parseInteger(after.substr(1)).value_or(kDefaultPort);
        return result;
    }
    const auto colon = text.rfind(':');
    if (colon == std::string_view::npos) {
        result.host = std::string(text);
        return result;
    }
    result.host = std::string(text.substr(0, colon));
    result.port = parseInteger(text.substr(colon + 1)).value_or(kDefaultPort);
    return result;
}

Outbound outboundFromShadowsocksLink(std::string_view link) {
    std::string_view rest = link.size() > kPrefix.size() ? link.substr(kPrefix.size()) : std::string_view();
    rest = rest.substr(0, rest.find('#'));
    std::optional<std::string> plugin;
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        plugin = pluginOf(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }

    std::string decodedRest;  // the legacy form's body, which `rest` then views
    std::string userinfo;
    auto at = rest.rfind('@');
    if (at == std::string_view::npos) {
        decodedRest = decodeBase64Text(rest);
        // From here on `rest` points into decodedRest, so that string must stay alive and
        // unchanged until the endpoint has been parsed.
        rest = decodedRest;
        at = rest.rfind('@');
        if (at == std::string_view::npos) fail(config_error::kInvalidSsUri);
        userinfo = std::string(rest.substr(0, at));
    } else {
        userinfo = std::string(rest.substr(0, at));
        // The base64 alphabet has no ":", so a user part without one is taken as encoded, while
        // "method:password" is used as it stands.
        if (userinfo.find(':') == std::string::npos) userinfo = decodeBase64Text(userinfo);
    }

    // The first colon divides, so a password may contain more of them: "m:a:b" gives method "m"
    // and password "a:b".
    const auto colon = userinfo.find(':');
    if (colon == std::string::npos) fail(config_error::kInvalidSsUserinfo);
    HostPort endpoint = parseHostPort(rest.substr(at + 1));

    Outbound outbound = objectWithRoom(8);
    appendMember(outbound, "type", "shadowsocks");
    appendMember(outbound, "tag", "proxy");
    appendMember(outbound, "server", std::move(endpoint.host));
    appendMember(outbound, "server_port", endpoint.port);
    appendMember(outbound, "method", userinfo.substr(0, colon));
    appendMember(outbound, "password", userinfo.substr(colon + 1));
    if (plugin && !plugin->empty()) {
        // Only the first semicolon divides: "name;a=1;b=2" gives plugin "name" and options
        // "a=1;b=2".
        const auto semicolon = plugin->find(';');
        if (semicolon == std::string::npos) {
            appendMember(outbound, "plugin", *plugin);
        } else {
            appendMember(outbound, "plugin", plugin->substr(0, semicolon));
            appendMember(outbound, "plugin_opts", plugin->substr(semicolon + 1));
        }
    }
    return outbound;
}

}  // namespace tovra::app
