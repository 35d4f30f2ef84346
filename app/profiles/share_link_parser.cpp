/*
 * Routes a share link by its scheme and converts vless and trojan links here; vmess and ss links
 * go to their own parsers. For the two handled here, readUri splits the link into a LinkUri,
 * startOutbound writes the common members, and the credential, TLS and transport objects follow.
 * The link is checked for UTF-8 before anything else, and the later steps rely on that. linkTls
 * and linkTransport depend only on their arguments.
 */
#include "profiles/share_link_parser.hpp"

#include <QString>
#include <QUrl>

#include "profiles/shadowsocks_link_parser.hpp"
#include "profiles/singbox_config_exception.hpp"
#include "profiles/text_codecs.hpp"
#include "profiles/vmess_link_parser.hpp"

namespace tovra::app {

namespace {

constexpr std::int64_t kDefaultPort = 443;

[[noreturn]] void fail(std::string code) {
    throw SingboxConfigException(std::move(code));
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    // Works byte by byte without a locale; bytes of multi-byte UTF-8 characters fall outside A to
    // Z and pass unchanged.
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

std::string lowerScheme(std::string_view scheme) {
    for (const char c : scheme) {
        // One byte outside ASCII sends the whole scheme through Unicode lower-casing. Such a
        // scheme matches no supported name, but its lower-case form ends up in the error code.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return QString::fromUtf8(scheme.data(), static_cast<qsizetype>(scheme.size()))
                .toLower()
                .toStdString();
        }
    }
    return asciiLower(scheme);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// The parts of a vless or trojan link that the conversion reads.
struct LinkUri {
    std::string user;  // percent-decoded, "+" kept
    std::string host;  // IPv6 without brackets
    std::int64_t port = kDefaultPort;
    LinkQuery query;
};

LinkUri readUri(std::string_view link) {
    // The display name after "#" is not read, so it cannot make a link unreadable either:
    // subscriptions often write names with spaces that a strict parser refuses.
    const std::string_view beforeName = link.substr(0, link.find('#'));
    const QUrl url(QString::fromUtf8(beforeName.data(), static_cast<qsizetype>(beforeName.size())),
                   QUrl::StrictMode);
    // The parser's own error text repeats the link, secrets included; it is not kept.
    if (!url.isValid()) fail(config_error::kInvalidProfile);
    LinkUri uri;
    // userInfo covers everything before the "@", a colon included, so a trojan password "a:b"
    // survives whole. The fully encoded form is plain ASCII, so toLatin1 loses nothing, and the
    // decoding is left to percentDecode, which checks the result for UTF-8.
    const QByteArray user = url.userInfo(QUrl::FullyEncoded).toLatin1();
    uri.user = percentDecode({user.constData(), static_cast<std::size_t>(user.size())}, false);
    uri.host = utf8(url.host());
    // port(-1) returns -1 when the link names no port, which tells that case apart from a written
    // port.
    uri.port = url.port(-1) >= 0 ? url.port() : kDefaultPort;
    uri.query = LinkQuery::fromUrl(url);
    return uri;
}

Outbound startOutbound(const char* type, const LinkUri& uri) {
    Outbound outbound = objectWithRoom(8);
    appendMember(outbound, "type", type);
    appendMember(outbound, "tag", "proxy");
    appendMember(outbound, "server", stripBrackets(uri.host));
    appendMember(outbound, "server_port", uri.port);
    return outbound;
}

Outbound outboundFromVlessLink(std::string_view link) {
    const LinkUri uri = readUri(link);
    if (uri.user.empty()) fail(config_error::kMissingUuid);
    Outbound outbound = startOutbound("vless", uri);
    appendMember(outbound, "uuid", uri.user);
    if (auto tls = linkTls(uri.host, uri.query, false)) appendMember(outbound, "tls", std::move(*tls));
    auto transport = linkTransport(uri.query);
    // A flow is written only when the link yields no transport object; otherwise it is dropped
    // without an error.
    const bool plainTcp = !transport;
    if (transport) appendMember(outbound, "transport", std::move(*transport));
    const auto flow = uri.query.valueOr("flow");
    if (!flow.empty() && plainTcp) appendMember(outbound, "flow", flow);
    return outbound;
}

Outbound outboundFromTrojanLink(std::string_view link) {
    const LinkUri uri = readUri(link);
    if (uri.user.empty()) fail(config_error::kMissingPassword);
    Outbound outbound = startOutbound("trojan", uri);
    appendMember(outbound, "password", uri.user);
    // Trojan implies TLS: a link without "security" gets it, and "security=none" turns it off.
    // Vless passes false and gets TLS only on request.
    if (auto tls = linkTls(uri.host, uri.query, true)) appendMember(outbound, "tls", std::move(*tls));
    if (auto transport = linkTransport(uri.query)) appendMember(outbound, "transport", std::move(*transport));
    return outbound;
}

}  // namespace

std::optional<Outbound> linkTls(std::string_view host, const LinkQuery& query, bool tlsByDefault) {
    // The optional keeps an absent parameter, which takes the default, apart from one that was
    // given. The value is lower-cased, so "REALITY" is recognised too.
    const auto given = query.value("security");
    const std::string security = given ? asciiLower(*given) : std::string(tlsByDefault ? "tls" : "none");
    if (security.empty() || security == "none") return std::nullopt;
    // "sni" comes before "peer", and the server's own host, without IPv6 brackets, is the last
    // resort.
    const std::string serverName =
        firstNonEmpty({query.value("sni"), query.value("peer")}, stripBrackets(host));
    const auto fingerprint = query.valueOr("fp");
    // Every remaining value other than "reality" gives ordinary TLS, not just "tls". The ALPN list
    // is used on this path only.
    if (security != "reality") return buildTls(parseAlpn(query.valueOr("alpn")), fingerprint, serverName);

    const auto publicKey = query.valueOr("pbk");
    if (publicKey.empty()) fail(config_error::kMissingRealityKey);
    // REALITY gets "chrome" when the link names no fingerprint; the ordinary TLS path passes the
    // empty text on instead.
    return buildRealityTls(serverName, fingerprint.empty() ? "chrome" : fingerprint, publicKey,
                           query.valueOr("sid"));
}

std::optional<Outbound> linkTransport(const LinkQuery& query) {
    return buildTransport(query.valueOr("type", "tcp"), query.valueOr("host"), query.valueOr("path"),
                          query.valueOr("serviceName"));
}

Outbound outboundFromLink(std::string_view link) {
    // Must come first: QString::fromUtf8 would quietly replace malformed bytes, and a damaged
    // credential would then pass as a valid one.
    requireUtf8(link);
    const auto separator = link.find("://");
    const std::string scheme = lowerScheme(link.substr(0, separator));
    if (scheme == "vless") return outboundFromVlessLink(link);
    if (scheme == "vmess") return outboundFromVmessLink(link);
    if (scheme == "trojan") return outboundFromTrojanLink(link);
    if (scheme == "ss") return outboundFromShadowsocksLink(link);
    fail(config_error::kUnsupportedScheme + scheme);
}

}  // namespace tovra::app
